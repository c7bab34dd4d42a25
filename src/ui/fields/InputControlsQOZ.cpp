#include "InputControlsQOZ.h"

#include "Engine.h"
#include "UniversalExtension.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocale>

#include <cmath>

namespace InputControlsQOZ {

namespace {

std::function<double()>& tickSource()
{
    static std::function<double()> source;
    return source;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isDigitKey(const QString& key)
{
    return key.size() == 1 && isAsciiDigit(key.at(0));
}

bool isControlKey(const QString& key)
{
    return !key.isEmpty() && key.at(0).unicode() <= 31;
}

} // namespace

QString KeyTextQOZ(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QString(QChar(9));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Delete:
        return QString(QChar(127));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    case Qt::Key_Home:
        return QString(QChar(1));
    case Qt::Key_End:
        return QString(QChar(4));
    case Qt::Key_PageUp:
        return QString(QChar(11));
    case Qt::Key_PageDown:
        return QString(QChar(12));
    default:
        return event->text();
    }
}

double TicksQOZ()
{
    if (const auto& source = tickSource())
        return source();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return static_cast<double>(clock.elapsed()) * 60.0 / 1000.0;
}

void SetTickSourceForTests(const std::function<double()>& source)
{
    tickSource() = source;
}

bool KeyPassesNumberFilterQOZ(const NumberModeQOZ& mode, const QString& key, const QString& text,
                              qsizetype selectionStart)
{
    const bool point = key == QLatin1String(".") && !text.contains(QLatin1Char('.'));
    if (mode.currency)
        return isDigitKey(key) || point || key.isEmpty() || isControlKey(key);
    if (mode.number) {
        return isDigitKey(key) || (point && mode.allowDecimal)
               || (mode.allowNegative && selectionStart == 0 && key == QLatin1String("-")) || key.isEmpty()
               || isControlKey(key) || (mode.allowFirstPlus && key == QLatin1String("+") && selectionStart == 0);
    }
    return true;
}

QString CurrencyKeyQOZ(const QString& key)
{
    if (key == QLatin1String(",") && QLocale().decimalPoint() == QLatin1String(","))
        return QStringLiteral(".");
    return key;
}

QString NormalisedNumberTextQOZ(const NumberModeQOZ& mode, const QString& text)
{
    if (mode.currency)
        return QString::number(Engine::ReadNumberQOZ(text) + 0.0, 'f', 2); // + 0.0 turns -0 into 0
    if (mode.number) {
        double v = Engine::ReadNumberQOZ(text);
        if (mode.allowEmpty && v == 0.0 && text.isEmpty())
            return QString();
        if (!mode.allowNegative)
            v = std::abs(v);
        if (!mode.allowDecimal)
            v = std::floor(v);
        return UniversalExtension::Double2StrQOZ(v, false, -1);
    }
    return text;
}

} // namespace InputControlsQOZ
