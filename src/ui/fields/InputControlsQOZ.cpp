#include "InputControlsQOZ.h"

#include "Engine.h"
#include "UniversalExtension.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>

#include <algorithm>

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
        break;
    }
    // A chord types the control character of a named key (Ctrl+M a carriage return, Ctrl+H a
    // backspace): it stands for no such key. The line feed of Ctrl+J names none, and passes.
    const QString text = event->text();
    if (text.size() == 1) {
        switch (text.at(0).unicode()) {
        case 1: case 3: case 4: case 8: case 9: case 11: case 12: case 13: case 27:
        case 28: case 29: case 30: case 31: case 127:
            return QString();
        default:
            break;
        }
    }
    return text;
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
                              qsizetype selectionStart, qsizetype selectionLength)
{
    // The text that stays beside the key: the selection goes when the key is typed over it.
    QString rest = text;
    const qsizetype start = std::clamp<qsizetype>(selectionStart, 0, rest.size());
    rest.remove(start, std::clamp<qsizetype>(selectionLength, 0, rest.size() - start));
    const bool point = key == QLatin1String(".") && !rest.contains(QLatin1Char('.'));
    if (mode.currency) {
        if (key.isEmpty() || isControlKey(key))
            return true;
        // Where negatives are allowed, one "-" at the very start; nothing is typed before it.
        if (mode.allowNegative && start == 0 && rest.startsWith(QLatin1Char('-')))
            return false;
        const bool minus = mode.allowNegative && key == QLatin1String("-") && start == 0;
        // Where the decimal mark is ".", the "," key types itself, as the user writes groups or a
        // decimal comma: the field's reading takes the text as a paste of it is taken.
        const bool comma = key == QLatin1String(",") && QLocale().decimalPoint() != QLatin1String(",");
        return isDigitKey(key) || point || minus || comma;
    }
    if (mode.number) {
        return isDigitKey(key) || (point && mode.allowDecimal)
               || (mode.allowNegative && start == 0 && key == QLatin1String("-")) || key.isEmpty()
               || isControlKey(key) || (mode.allowFirstPlus && key == QLatin1String("+") && start == 0);
    }
    return true;
}

qsizetype GroupingPointQOZ(const QString& text, qsizetype position, const QString& commaPoint)
{
    const QLocale locale;
    if (locale.groupSeparator() != QLatin1String(".") || locale.decimalPoint() != QLatin1String(","))
        return -1;
    const qsizetype point = position - 4;
    if (point < 0 || position > text.size() || text.at(point) != QLatin1Char('.'))
        return -1;
    for (qsizetype i = point + 1; i < position; ++i) {
        if (!isAsciiDigit(text.at(i)))
            return -1;
    }
    if (position < text.size() && isAsciiDigit(text.at(position)))
        return -1;
    if (!commaPoint.isEmpty() && commaPoint.size() == point + 1 && text.startsWith(commaPoint))
        return -1;
    return point;
}

namespace {
const char* const kCommaPointProperty = "commaPointQOZ";
}

namespace {

// The field's text without its selection, where the selection starts, and the "." a "," typed
// there makes grouping (-1 for none).
qsizetype fieldGroupingPoint(const QLineEdit* field, QString* rest, qsizetype* start, qsizetype* length)
{
    *start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    *length = field->hasSelectedText() ? field->selectedText().size() : 0;
    *rest = field->text();
    rest->remove(*start, *length);
    return GroupingPointQOZ(*rest, *start, CommaPointQOZ(field));
}

} // namespace

bool GroupingCommaQOZ(const QLineEdit* field)
{
    QString rest;
    qsizetype start = 0, length = 0;
    return fieldGroupingPoint(field, &rest, &start, &length) >= 0;
}

void TypeGroupingCommaQOZ(QLineEdit* field)
{
    QString rest;
    qsizetype start = 0, length = 0;
    const qsizetype point = fieldGroupingPoint(field, &rest, &start, &length);
    if (point < 0)
        return;
    // One change from the "." to the end of the selection: the three digits, then the decimal mark.
    field->setSelection(int(point), int(start + length - point));
    field->insert(rest.mid(point + 1, start - point - 1) + QLatin1Char('.'));
    NoteCommaPointQOZ(field);
}

void NoteCommaPointQOZ(QLineEdit* field)
{
    NoteCommaPointQOZ(field, field->text().left(field->cursorPosition()));
}

void NoteCommaPointQOZ(QLineEdit* field, const QString& commaPoint)
{
    field->setProperty(kCommaPointProperty, commaPoint);
}

QString CommaPointQOZ(const QLineEdit* field)
{
    return field->property(kCommaPointProperty).toString();
}

QString CurrencyKeyQOZ(const QString& key)
{
    if (key == QLatin1String(",") && QLocale().decimalPoint() == QLatin1String(","))
        return QStringLiteral(".");
    return key;
}

namespace {

// An amount as an amount field holds it.
QString amountFieldText(double value)
{
    return QString::number(value + 0.0, 'f', 2); // + 0.0 turns -0 into 0
}

// ASCII digits, at most one ".", and an optional "-" at the start: what typing makes.
bool inAmountFieldForm(const QString& text)
{
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('-') && i == 0)
            continue;
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> PastedAmountTextQOZ(const QString& made)
{
    if (inAmountFieldForm(made))
        return made;
    bool found = false;
    const double value = Engine::ReadLocaleNumberQOZ(made, QLocale(), &found, {.amount = true});
    if (found)
        return amountFieldText(value);
    // No amount: kept as it stands, the text would be read as 0 (",50", "abc") or by the plain
    // reading, which stops at the first mark it does not know ("1234,5678" as 1234), and either
    // would replace the amount the user meant without a word.
    return std::nullopt;
}

namespace {

// Whether the field's text holds an amount of its own: in its form, with a digit, and not the
// "0.00" of a field that shows none.
bool holdsAmount(const QString& text)
{
    return text != amountFieldText(0) && inAmountFieldForm(text)
           && std::any_of(text.cbegin(), text.cend(), isAsciiDigit);
}

// Whether the locale's reading of amounts takes the text whole: its number and nothing around it
// but blanks, a sign and a currency.
bool readsWholeAsAmount(const QString& text)
{
    bool found = false;
    Engine::ReadLocaleNumberQOZ(text, QLocale(), &found, {.amount = true, .whole = true});
    return found;
}

// What typing inserted into kept at position makes, where it begins with a "," that the "," key
// would type there making kept's "." grouping (GroupingPointQOZ) and goes on with digits alone,
// which are all that typing takes once the field holds its "."; none for any other text. The "."
// that "," types is noted in commaPoint.
std::optional<QString> typedAfterGroupingComma(const QString& kept, qsizetype position,
                                               const QString& inserted, QString* commaPoint)
{
    if (!inserted.startsWith(QLatin1Char(',')))
        return std::nullopt;
    const qsizetype point = GroupingPointQOZ(kept, position, commaPoint ? *commaPoint : QString());
    if (point < 0 || !std::all_of(inserted.cbegin() + 1, inserted.cend(), isAsciiDigit))
        return std::nullopt;
    // As the key types it: the three digits, then the decimal mark where the "," went in.
    const QString typed = kept.left(point) + kept.mid(point + 1, position - point - 1) + QLatin1Char('.');
    if (commaPoint)
        *commaPoint = typed;
    return typed + inserted.mid(1) + kept.mid(position);
}

} // namespace

std::optional<QString> OutsideAmountTextQOZ(const QString& text, qsizetype start, qsizetype length,
                                            const QString& inserted, QString* commaPoint)
{
    QString made = text;
    made.replace(start, length, inserted);
    if (holdsAmount(text)) {
        if (inAmountFieldForm(made))
            return made;
        // Where the text kept holds the field's ".", its decimal point, the locale's reading of the
        // text made would take that "." for a thousands mark: "20.99" and "1.234,50" are no
        // 20991234.50. Only the "," key's own grouping reads it so.
        QString kept = text;
        kept.remove(start, length);
        if (kept.contains(QLatin1Char('.')))
            return typedAfterGroupingComma(kept, start, inserted, commaPoint);
        if (!readsWholeAsAmount(made))
            return std::nullopt;
        return PastedAmountTextQOZ(made);
    }
    if (length == 0 && text == amountFieldText(0)) {
        const std::optional<QString> alone = PastedAmountTextQOZ(inserted);
        if (alone && inAmountFieldForm(*alone) && std::any_of(alone->cbegin(), alone->cend(), isAsciiDigit))
            return alone;
    }
    return PastedAmountTextQOZ(made);
}

bool TextAreaTakesQOZ(const QMimeData* data, bool styled)
{
    // Qt's text controls read the first format of what they are given without looking whether
    // there is one, so data without formats never reaches them.
    if (!data || data->formats().isEmpty())
        return false;
    if (data->hasText() && !data->text().isEmpty())
        return true;
    return styled && data->hasHtml() && !data->html().isEmpty();
}

std::optional<double> AmountFieldValueQOZ(const QString& text)
{
    const std::optional<QString> held = PastedAmountTextQOZ(text);
    if (!held)
        return std::nullopt;
    return Engine::ReadNumberQOZ(*held);
}

QString NormalisedNumberTextQOZ(const NumberModeQOZ& mode, const QString& text)
{
    if (mode.currency)
        return amountFieldText(AmountFieldValueQOZ(text).value_or(Engine::ReadNumberQOZ(text)));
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
