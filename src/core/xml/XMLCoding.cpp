#include "XMLCoding.h"

#include "GlobalMethods.h"
#include "UniversalExtension.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace XMLCoding {

QByteArray EncodingToURL(const QByteArray& bytes)
{
    return bytes.toPercentEncoding();
}

QString EncodingToURL(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QByteArray DecodingFromURL(const QByteArray& encoded)
{
    return QByteArray::fromPercentEncoding(encoded);
}

QByteArray DecodingFromURL(const QString& encoded)
{
    // Encoded text is ASCII; anything else that slipped in is kept as its UTF-8 bytes.
    return QByteArray::fromPercentEncoding(encoded.toUtf8());
}

qint64 LenientInteger(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 exact = t.toLongLong(&ok); // plain digits: no detour through a double
    if (ok)
        return exact;
    const double v = std::trunc(UniversalExtension::ValQOZ(text));
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}

QString NumberToStoredText(double value)
{
    return UniversalExtension::Double2StoreStrQOZ(value);
}

double StoredTextToNumber(const QString& text)
{
    // The texts that non-finite values are stored as.
    const QString t = text.trimmed();
    if (t.compare(u"nan", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (t.compare(u"inf", Qt::CaseInsensitive) == 0 || t.compare(u"+inf", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::infinity();
    if (t.compare(u"-inf", Qt::CaseInsensitive) == 0)
        return -std::numeric_limits<double>::infinity();
    if (text.contains(u',') && !text.contains(u'.')) {
        QString t = text;
        t.replace(t.indexOf(u','), 1, u'.');
        return UniversalExtension::ValQOZ(t);
    }
    return UniversalExtension::ValQOZ(text);
}

bool TextToBoolean(const QString& text)
{
    return GlobalMethods::CBool(text);
}

static const QHash<QString, char32_t>& htmlEntities()
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        // The Latin-1 entities, code points 160 to 255 in order.
        static const char* const latin1[] = {
            "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy",
            "ordf", "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute",
            "micro", "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12",
            "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig",
            "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml",
            "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash",
            "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute",
            "acirc", "atilde", "auml", "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc",
            "euml", "igrave", "iacute", "icirc", "iuml", "eth", "ntilde", "ograve", "oacute",
            "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute", "ucirc", "uuml",
            "yacute", "thorn", "yuml"};
        for (int i = 0; i < 96; ++i)
            t.insert(QString::fromLatin1(latin1[i]), char32_t(160 + i));
        const std::pair<const char*, char32_t> others[] = {
            {"amp", 38}, {"lt", 60}, {"gt", 62}, {"quot", 34}, {"apos", 39},
            {"OElig", 338}, {"oelig", 339}, {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376},
            {"fnof", 402}, {"circ", 710}, {"tilde", 732}, {"ensp", 8194}, {"emsp", 8195},
            {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207},
            {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218},
            {"ldquo", 8220}, {"rdquo", 8221}, {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225},
            {"bull", 8226}, {"hellip", 8230}, {"permil", 8240}, {"prime", 8242}, {"Prime", 8243},
            {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro", 8364}, {"trade", 8482}, {"larr", 8592},
            {"rarr", 8594}, {"minus", 8722},
            // Greek letters, and the symbols of HTML 4.
            {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917},
            {"Zeta", 918}, {"Eta", 919}, {"Theta", 920}, {"Iota", 921}, {"Kappa", 922},
            {"Lambda", 923}, {"Mu", 924}, {"Nu", 925}, {"Xi", 926}, {"Omicron", 927}, {"Pi", 928},
            {"Rho", 929}, {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933}, {"Phi", 934}, {"Chi", 935},
            {"Psi", 936}, {"Omega", 937}, {"alpha", 945}, {"beta", 946}, {"gamma", 947},
            {"delta", 948}, {"epsilon", 949}, {"zeta", 950}, {"eta", 951}, {"theta", 952},
            {"iota", 953}, {"kappa", 954}, {"lambda", 955}, {"mu", 956}, {"nu", 957}, {"xi", 958},
            {"omicron", 959}, {"pi", 960}, {"rho", 961}, {"sigmaf", 962}, {"sigma", 963},
            {"tau", 964}, {"upsilon", 965}, {"phi", 966}, {"chi", 967}, {"psi", 968},
            {"omega", 969}, {"thetasym", 977}, {"upsih", 978}, {"piv", 982},
            {"oline", 8254}, {"frasl", 8260}, {"weierp", 8472}, {"image", 8465}, {"real", 8476},
            {"alefsym", 8501}, {"uarr", 8593}, {"darr", 8595}, {"harr", 8596}, {"crarr", 8629},
            {"lArr", 8656}, {"uArr", 8657}, {"rArr", 8658}, {"dArr", 8659}, {"hArr", 8660},
            {"forall", 8704}, {"part", 8706}, {"exist", 8707}, {"empty", 8709}, {"nabla", 8711},
            {"isin", 8712}, {"notin", 8713}, {"ni", 8715}, {"prod", 8719}, {"sum", 8721},
            {"lowast", 8727}, {"radic", 8730}, {"prop", 8733}, {"infin", 8734}, {"ang", 8736},
            {"and", 8743}, {"or", 8744}, {"cap", 8745}, {"cup", 8746}, {"int", 8747},
            {"there4", 8756}, {"sim", 8764}, {"cong", 8773}, {"asymp", 8776}, {"ne", 8800},
            {"equiv", 8801}, {"le", 8804}, {"ge", 8805}, {"sub", 8834}, {"sup", 8835},
            {"nsub", 8836}, {"sube", 8838}, {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855},
            {"perp", 8869}, {"sdot", 8901}, {"lceil", 8968}, {"rceil", 8969}, {"lfloor", 8970},
            {"rfloor", 8971}, {"lang", 9001}, {"rang", 9002}, {"loz", 9674}, {"spades", 9824},
            {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830}};
        for (const auto& [name, cp] : others)
            t.insert(QString::fromLatin1(name), cp);
        return t;
    }();
    return table;
}

char32_t HTMLEntityCodePoint(const QString& name)
{
    return htmlEntities().value(name, 0);
}

QString EncodingToHTML(const QString& text)
{
    QString encoded;
    encoded.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            encoded.append(u"&amp;");
            break;
        case u'<':
            encoded.append(u"&lt;");
            break;
        case u'>':
            encoded.append(u"&gt;");
            break;
        case u'"':
            encoded.append(u"&quot;");
            break;
        case u'\'':
            encoded.append(u"&#39;");
            break;
        default:
            encoded.append(c);
        }
    }
    return encoded;
}

QString DecodingFromHTML(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i + 1);
        if (semi < 0 || semi - i > 12) {
            out += c;
            ++i;
            continue;
        }
        const QString ref = text.mid(i + 1, semi - i - 1);
        char32_t cp = 0;
        bool ok = false;
        if (ref.startsWith(u'#')) {
            if (ref.size() > 2 && (ref[1] == u'x' || ref[1] == u'X'))
                cp = ref.mid(2).toUInt(&ok, 16);
            else if (ref.size() > 1)
                cp = ref.mid(1).toUInt(&ok, 10);
            ok = ok && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        } else {
            const auto it = htmlEntities().constFind(ref);
            ok = it != htmlEntities().constEnd();
            if (ok)
                cp = it.value();
        }
        if (!ok) {
            out += c;
            ++i;
            continue;
        }
        out += QString::fromUcs4(&cp, 1);
        i = semi + 1;
    }
    return out;
}

static bool isNameStart(QChar c)
{
    return c == u'_' || c == u':' || c.isLetter();
}

static bool isNameChar(QChar c)
{
    if (isNameStart(c) || c.isDigit() || c == u'-' || c == u'.' || c == QChar(0xB7))
        return true;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return c.isSurrogate();
    }
}

bool IsXMLName(const QString& text)
{
    if (text.isEmpty() || !(isNameStart(text[0]) || text[0].isHighSurrogate()))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!isNameChar(text[i]))
            return false;
    }
    return true;
}

} // namespace XMLCoding
