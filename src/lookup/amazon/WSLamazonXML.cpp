#include "WSLamazonXML.h"

#include "RuntimeException.h"

#include <QMutex>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace WSLamazonXML {

std::shared_ptr<pugi::xml_document> Load(const QByteArray& bytes, QString* error)
{
    auto document = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result =
        document->load_buffer(bytes.constData(), size_t(bytes.size()), kParseFlags, pugi::encoding_auto);
    if (!result || !document->document_element()) {
        if (error)
            *error = result ? QStringLiteral("The document has no root element.") : QString::fromUtf8(result.description());
        return nullptr;
    }
    return document;
}

const pugi::xpath_query& Query(const char* path)
{
    static QMutex mutex;
    static std::map<std::string, std::unique_ptr<pugi::xpath_query>> compiled;
    const QMutexLocker lock(&mutex);
    auto& slot = compiled[path];
    if (!slot) {
        try {
            slot = std::make_unique<pugi::xpath_query>(path);
        } catch (const pugi::xpath_exception& failure) {
            throw XMLException(QString::fromUtf8(failure.what()));
        }
    }
    return *slot;
}

QString Text(const pugi::char_t* text)
{
    return QString::fromUtf8(text);
}

bool IsTextNode(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata;
}

bool NameIs(const pugi::xml_node& node, const char* name)
{
    return qstricmp(node.name(), name) == 0;
}

QString ElementText(const pugi::xml_node& node)
{
    const pugi::xml_node child = node.first_child();
    if (child && !child.next_sibling() && IsTextNode(child))
        return Text(child.value());
    return QString();
}

QString FirstChildValue(const pugi::xml_node& node)
{
    return Text(node.first_child().value());
}

pugi::xml_node First(const pugi::xml_node& node, const char* path)
{
    if (!node)
        return pugi::xml_node();
    try {
        return Query(path).evaluate_node(node).node();
    } catch (const pugi::xpath_exception& failure) {
        throw XMLException(QString::fromUtf8(failure.what()));
    }
}

std::optional<QString> Read(const pugi::xml_node& node, const char* path)
{
    const pugi::xml_node first = First(node, path);
    if (!first)
        return std::nullopt;
    const pugi::xml_node child = first.first_child();
    if (!IsTextNode(child))
        return std::nullopt;
    return Text(child.value());
}

double LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    std::string number;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        number += char(text.at(i++).unicode());
    auto isDigit = [&](qsizetype k) { return k < n && text.at(k) >= QLatin1Char('0') && text.at(k) <= QLatin1Char('9'); };
    bool digits = false;
    while (isDigit(i)) {
        number += char(text.at(i++).unicode());
        digits = true;
    }
    if (i < n && text.at(i) == QLatin1Char('.') ) {
        std::string fraction = ".";
        qsizetype k = i + 1;
        while (isDigit(k))
            fraction += char(text.at(k++).unicode());
        if (fraction.size() > 1 || digits) {
            digits = digits || fraction.size() > 1;
            number += fraction;
            i = k;
        }
    }
    if (!digits)
        return 0.0;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype k = i + 1;
        std::string exponent = "e";
        if (k < n && (text.at(k) == QLatin1Char('-') || text.at(k) == QLatin1Char('+')))
            exponent += char(text.at(k++).unicode());
        if (isDigit(k)) {
            while (isDigit(k))
                exponent += char(text.at(k++).unicode());
            number += exponent;
        }
    }
    // from_chars ignores the process locale (Qt sets LC_NUMERIC from the user's at start-up).
    const char* begin = number.c_str();
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, number.c_str() + number.size(), value);
    Q_UNUSED(end);
    if (error == std::errc::result_out_of_range) {
        // Too large in magnitude gives an infinity of its sign, too small gives 0.
        const bool negative = number.front() == '-';
        const bool tiny = number.find("e-") != std::string::npos;
        return tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    return error == std::errc() && !std::isnan(value) ? value : 0.0;
}

qint64 ToInt64(const QString& text)
{
    const double value = std::trunc(LeadingNumber(text));
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

float ToFloat(const QString& text)
{
    const double value = LeadingNumber(text);
    constexpr double limit = double(std::numeric_limits<float>::max());
    if (value > limit)
        return std::numeric_limits<float>::max();
    if (value < -limit)
        return -std::numeric_limits<float>::max();
    return float(value);
}

} // namespace WSLamazonXML
