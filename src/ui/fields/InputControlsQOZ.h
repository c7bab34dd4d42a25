#pragma once

#include <QString>

#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QMimeData;

// Rules shared by the program's edit controls: key texts, the tick clock of their double-click
// timing, and the number and currency entry filters. An amount field holds "." as its decimal mark
// in every locale once its text is taken; what is typed is read as a paste of it is
// (AmountFieldValueQOZ).
namespace InputControlsQOZ {

// The key as the controls' key handling sees it: one character, with the classic codes for keys
// that type nothing (Return 13, Enter 3, Tab 9, Backspace 8, Delete 127, Escape 27, Left 28,
// Right 29, Up 30, Down 31, Home 1, End 4, Page Up 11, Page Down 12); otherwise the typed text,
// which may be empty. Those codes come only from their keys: a key whose text is one of them (a
// Ctrl chord typing a control character) gives no text.
QString KeyTextQOZ(const QKeyEvent* event);

// Sixtieths of a second since the first call. Tests may install their own clock.
double TicksQOZ();
void SetTickSourceForTests(const std::function<double()>& source);

// Modes of number and currency entry.
struct NumberModeQOZ {
    bool currency = false;
    bool number = false;
    bool allowDecimal = false;
    bool allowEmpty = false;
    bool allowNegative = false;
    bool allowFirstPlus = false;
};

// True when the key may reach the field in that mode (currency wins over number), judged on the
// text it makes: the key typed over the selection (selectionLength characters from
// selectionStart) of text. A key whose first character code is 31 or less always passes; with
// neither mode every key passes. A currency field takes digits and one ".", and "," where the
// locale's decimal mark is not ","; with allowNegative also one "-" at the start, before which
// nothing is typed.
bool KeyPassesNumberFilterQOZ(const NumberModeQOZ& mode, const QString& key, const QString& text,
                              qsizetype selectionStart, qsizetype selectionLength = 0);

// Where the locale groups digits with "." (its "," key then types the decimal "."): the position
// of the "." in an amount's text that a "," typed at position makes a group separator, or -1.
// That is a "." with exactly three digits between it and position and no digit after position,
// which the "," key did not type itself: commaPoint is the text up to and including the "." the
// "," key typed last (empty for none), and a text that still begins with it holds that point.
qsizetype GroupingPointQOZ(const QString& text, qsizetype position, const QString& commaPoint);

// Whether the "," key typed into an amount field (over its selection) makes an earlier "."
// grouping, and typing it so: "1.299" becomes "1299." in one change, so "1.299,00" holds 1299.00.
// Elsewhere the key types "." under the usual rule. The field remembers the "." the "," key typed
// (NoteCommaPointQOZ), so that a second "," after "12,345" stays refused.
bool GroupingCommaQOZ(const QLineEdit* field);
void TypeGroupingCommaQOZ(QLineEdit* field);
// Called after the "," key typed "." into the field at its cursor.
void NoteCommaPointQOZ(QLineEdit* field);
// The field's note of the "." its "," key typed last (GroupingPointQOZ's commaPoint), and a new one.
QString CommaPointQOZ(const QLineEdit* field);
void NoteCommaPointQOZ(QLineEdit* field, const QString& commaPoint);

// The key an amount field takes for the key typed: where the locale's decimal mark is ",", the ","
// key (also the keypad's decimal key there) stands for ".", under the "." key's rule, so that a
// typed amount holds "." as its decimal mark and never ","; any other key stands for itself.
QString CurrencyKeyQOZ(const QString& key);

// The amount an amount field's text holds, read by the rule a paste of that text is read by
// (PastedAmountTextQOZ): "7,50" typed under English settings is 7.50, "1,234" 1234, a text in the
// field's own form as it stands ("1.234" 1.234), "" and "0,00" 0. None where that rule takes no
// amount from the text ("1,2,3", ",50", "abc"): the field refuses it, as it refuses the paste.
std::optional<double> AmountFieldValueQOZ(const QString& text);

// The text a field of that mode shows after losing the focus; the text itself with neither mode.
// In currency mode, the two decimals of AmountFieldValueQOZ; a text it refuses, which a field
// puts back as it held it before (TextFieldUndo::TakeAmountQOZ), by the plain reading.
QString NormalisedNumberTextQOZ(const NumberModeQOZ& mode, const QString& text);

// The text an amount field holds once a paste, a drop or typing has made its text "made" (its text
// with the selection replaced, as the key filter judges a key): the one rule of both. Made in the
// field's own form (ASCII digits, at most one ".", an optional leading "-"; also "", "0" and "-"),
// it stays as it is, as when typed; any other is read as the locale writes amounts
// (Engine::ReadLocaleNumberQOZ, which falls back to C's form) and held in the field's form at once,
// so that the value shown is the value kept with or without a change of focus: "12,50" under German
// settings gives "12.50", "1,299.50" "1299.50", "0,00" "0.00", while "1.234" stays for the
// normalisation to make "1.23". None where the locale's reading takes no amount from it, whatever
// another reading would take ("1234,5678" and ",50" under English settings, "abc", blanks alone):
// the field refuses it.
std::optional<QString> PastedAmountTextQOZ(const QString& made);

// The text an amount field holds once text from outside (a paste or a drop) has gone into its text
// over length characters from start, or none where the field refuses it. A field that shows no
// amount (empty, or "0.00") takes PastedAmountTextQOZ of the text that makes; with nothing
// selected in "0.00", it takes an amount (a text that reads as one) in place of its whole text,
// wherever it goes in, as a paste over the selected "0.00" does: "12.50" let go left of "0.00"
// holds 12.50, never "12.500.00". A field that holds an amount takes the text made only where it
// is in the field's own form, as typing makes it ("5" after "12.50" gives "12.505"), or reads
// whole as an amount in the locale (",50" after "12" under German settings, held as "12.50"); any
// other is refused, so that the amount stands: "12,50" after "34.99" is no amount, and "12.50"
// after "34.9" never "34.91". Where the text it keeps (outside the selection) holds the field's
// ".", no reading of the whole is taken, as it would read that "." as the locale's thousands mark
// ("1.234,50" after "20.99" is no 20991234.50): only a text that begins with a "," where the ","
// key makes that "." grouping, and digits after it, is taken as typing makes it (",50" after
// "1.234" under German settings gives "1234.50"). commaPoint, where given, holds the field's note
// of the "." its "," key typed last (CommaPointQOZ) and is set to the one such a "," types.
std::optional<QString> OutsideAmountTextQOZ(const QString& text, qsizetype start, qsizetype length,
                                            const QString& inserted, QString* commaPoint = nullptr);

// Whether a text area takes what a paste, a middle click or a drop brings: a text that is not
// empty, or in an area that takes styled text, HTML. Data with no formats at all (the X11
// clipboard or selection without an owner), with only a picture, or with only HTML for a plain
// area brings nothing.
bool TextAreaTakesQOZ(const QMimeData* data, bool styled);

} // namespace InputControlsQOZ
