#include "AppMenuBarQOZ.h"
#include "TextDrop.h"
#include "DefaultLocale.h"
#include "InputControlsQOZ.h"
#include "SpeechQOZ.h"
#include "TextFieldUndo.h"
#include "URLOpenerQOZ.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The enabled state of each item of a built context menu, by caption ("Speech/Start Speaking"
// for the submenu's items).
QMap<QString, bool> menuStates(QMenu* menu, const QString& prefix = QString())
{
    QMap<QString, bool> states;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->text() == QLatin1String("-"))
            continue;
        if (action->menu()) {
            states.insert(menuStates(action->menu(), action->text() + QLatin1Char('/')));
            continue;
        }
        states.insert(prefix + action->text(), action->isEnabled());
    }
    return states;
}

QMap<QString, bool> popupStates(TextFieldUndo& field)
{
    QMenu menu;
    field.CreatePopup(&menu);
    return menuStates(&menu);
}

// A window holding a field and another one that can take the focus from it.
struct FieldAndOther {
    QWidget window;
    TextFieldUndo* field = new TextFieldUndo;
    TextFieldUndo* other = new TextFieldUndo;
    FieldAndOther()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
    }
    bool showActive()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

void grabTo(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class tst_TextFieldUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void freshFieldHasOneEntry();
    void historyKeepsTwentyOne();
    void trailingLineEndIsDropped();
    void lastTextInsideTextChange();
    void normalisation_data();
    void normalisation();
    void normalisedOnFocusLoss();
    void pastedTextByTheFieldsMode_data();
    void pastedTextByTheFieldsMode();
    void keyFilter_data();
    void keyFilter();
    void decimalCommaKeyTypesAPoint_data();
    void decimalCommaKeyTypesAPoint();
    void noLengthLimitUnlessDigitsOnly();
    void storedDigitsShowWhole();
    void outsideTextTheLimitCannotHoldIsRefusedWhole_data();
    void outsideTextTheLimitCannotHoldIsRefusedWhole();
    void amountFromOutsideIsJudgedAsTheAmountHeld_data();
    void amountFromOutsideIsJudgedAsTheAmountHeld();
    void captureEnterKey();
    void contextMenuEnabling();
    void passwordIsNeverSpoken();
    void speechWithoutEngine();
    void contextMenuThroughRightClick();
    void applicationMenuEnabling();
    void readOnlyRefusesChanges();
    void passwordSwitchKeepsReadOnly();
    void cutInPasswordField_data();
    void cutInPasswordField();
    void linkMode_data();
    void linkMode();
    void plainClickInLinkFieldOpensNothing();
    void doubleClickFromTicks();
    void firstPressSoonAfterStartIsSingle();
    void replaceAll();
    void undoShortcutUsesOwnHistory();
    void look();

private:
    QStringList spoken;
    QList<QUrl> opened;
    double ticks = 0;
};

void tst_TextFieldUndo::init()
{
    spoken.clear();
    opened.clear();
    SpeechQOZ::SetSpeakerForTests([this](const QString& text) { spoken.append(text); });
    URLOpenerQOZ::SetURLOpener([this](const QUrl& url) { opened.append(url); });
    InputControlsQOZ::SetTickSourceForTests([this] { return ticks; });
    QApplication::clipboard()->clear();
}

void tst_TextFieldUndo::cleanup()
{
    SpeechQOZ::SetSpeakerForTests(nullptr);
    SpeechQOZ::SetAvailabilityForTests(-1);
    URLOpenerQOZ::SetURLOpener(nullptr);
    InputControlsQOZ::SetTickSourceForTests(nullptr);
}

void tst_TextFieldUndo::freshFieldHasOneEntry()
{
    TextFieldUndo field;
    field.setText(QStringLiteral("loaded"));
    field.show();
    QCOMPARE(field.HistoryCountQOZ(), 1);
    QCOMPARE(field.LastText(), QStringLiteral("loaded"));
    QVERIFY(!popupStates(field).value(QStringLiteral("Undo")));
}

void tst_TextFieldUndo::historyKeepsTwentyOne()
{
    TextFieldUndo field;
    field.show();
    for (int i = 1; i <= 25; ++i)
        field.setText(QString::number(i));
    QCOMPARE(field.HistoryCountQOZ(), 21);
    field.setCursorPosition(0);
    for (int i = 24; i >= 5; --i) {
        QVERIFY(field.HandleMenuItemQOZ(QStringLiteral("EditUndo")));
        QCOMPARE(field.text(), QString::number(i));
        QCOMPARE(field.cursorPosition(), field.text().size());
    }
    field.HandleMenuItemQOZ(QStringLiteral("EditUndo"));
    QCOMPARE(field.text(), QStringLiteral("5"));
    QCOMPARE(field.HistoryCountQOZ(), 1);
}

void tst_TextFieldUndo::trailingLineEndIsDropped()
{
    TextFieldUndo field;
    field.setText(QStringLiteral("a"));
    field.show();
    field.setText(QStringLiteral("ab\r\n"));
    QCOMPARE(field.text(), QStringLiteral("ab"));
    // The cut is made in the same step as the change: "a", "ab", and one Undo brings back "a".
    QCOMPARE(field.HistoryCountQOZ(), 2);
    field.HandleMenuItemQOZ(QStringLiteral("EditUndo"));
    QCOMPARE(field.text(), QStringLiteral("a"));
    // A change to no more than a line end is no step.
    field.setText(QStringLiteral("a\n"));
    QCOMPARE(field.text(), QStringLiteral("a"));
    QCOMPARE(field.HistoryCountQOZ(), 1);
}

void tst_TextFieldUndo::lastTextInsideTextChange()
{
    TextFieldUndo field;
    field.show();
    QString seen;
    connect(&field, &TextFieldUndo::TextChange, &field, [&] { seen = field.LastText(); });
    field.setText(QStringLiteral("now"));
    QCOMPARE(seen, QStringLiteral("now"));
}

void tst_TextFieldUndo::normalisation_data()
{
    QTest::addColumn<bool>("currency");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("currency 12.5") << true << false << false << false << "12.5" << "12.50";
    QTest::newRow("currency no number") << true << false << false << false << "abc" << "0.00";
    QTest::newRow("currency grouped") << true << false << false << false << "1,299.00" << "1299.00";
    QTest::newRow("currency comma decimal") << true << false << false << false << "12,50" << "12.50";
    QTest::newRow("currency empty") << true << false << false << false << "" << "0.00";
    QTest::newRow("currency negative") << true << false << true << false << "-7.25" << "-7.25";
    QTest::newRow("currency lone minus") << true << false << true << false << "-" << "0.00";
    QTest::newRow("number 3.7 whole") << false << false << false << false << "3.7" << "3";
    QTest::newRow("number 3.7 decimal") << false << true << false << false << "3.7" << "3.7";
    QTest::newRow("number -4 made positive") << false << false << false << false << "-4" << "4";
    QTest::newRow("number -2.5 floor") << false << false << true << false << "-2.5" << "-3";
    QTest::newRow("number 1,5") << false << false << false << false << "1,5" << "1";
    QTest::newRow("number grouped") << false << false << false << false << "12,345" << "12345";
    QTest::newRow("number empty kept") << false << false << false << true << "" << "";
    QTest::newRow("number empty") << false << false << false << false << "" << "0";
}

void tst_TextFieldUndo::normalisation()
{
    QFETCH(bool, currency);
    QFETCH(bool, decimal);
    QFETCH(bool, negative);
    QFETCH(bool, allowEmpty);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    TextFieldUndo field;
    field.CurrencyField = currency;
    field.NumberField = !currency;
    field.NumberFieldAllowDecimal = decimal;
    field.NumberFieldAllowNegative = negative;
    field.NumberFieldAllowEmpty = allowEmpty;
    field.setText(input);
    field.ValidateFieldQOZ();
    QCOMPARE(field.text(), expected);
}

void tst_TextFieldUndo::normalisedOnFocusLoss()
{
    FieldAndOther fields;
    TextFieldUndo* field = fields.field;
    TextFieldUndo* other = fields.other;
    field->CurrencyField = true;
    QVERIFY(fields.showActive());
    field->setFocus();
    QTRY_VERIFY(field->HasFocus);
    QSignalSpy lost(field, &TextFieldUndo::LostFocus);
    // Pasted in the field's own form, the text stays as it is until the focus leaves.
    QApplication::clipboard()->setText(QStringLiteral("1299.5"));
    QTest::keySequence(field, QKeySequence::Paste);
    QCOMPARE(field->text(), QStringLiteral("1299.5"));
    other->setFocus();
    QTRY_VERIFY(!field->HasFocus);
    QCOMPARE(field->text(), QStringLiteral("1299.50"));
    QCOMPARE(lost.count(), 1);
}

void tst_TextFieldUndo::pastedTextByTheFieldsMode_data()
{
    // Pasted over the whole of "before" through the context menu or Ctrl+V: "shown" at once,
    // "left" once the focus has left. An amount field holds a text of another form at once as the
    // amount it reads as in the locale; a number field keeps its rules.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("left");
    for (const char* locale : {"en_US", "de_DE"}) {
        QTest::addRow("credits -7.25 %s", locale) << locale << "credits" << "0.00" << "-7.25" << "-7.25" << "-7.25";
        QTest::addRow("amount -5 %s", locale) << locale << "amount" << "0.00" << "-5" << "-5" << "-5.00";
        // A text that gives no amount is refused: the field keeps the "0.00" it showed.
        QTest::addRow("amount abc %s", locale) << locale << "amount" << "0.00" << "abc" << "0.00" << "0.00";
        QTest::addRow("amount blanks %s", locale) << locale << "amount" << "0.00" << "   " << "0.00" << "0.00";
        QTest::addRow("amount nan %s", locale) << locale << "amount" << "0.00" << "nan" << "0.00" << "0.00";
        QTest::addRow("amount 0,0,0 %s", locale) << locale << "amount" << "0.00" << "0,0,0" << "0.00" << "0.00";
        // A text read as zero gives 0.
        QTest::addRow("amount $0 %s", locale) << locale << "amount" << "16.99" << "$0" << "0.00" << "0.00";
        QTest::addRow("amount blanks 0 %s", locale) << locale << "amount" << "16.99" << " 0 " << "0.00" << "0.00";
        QTest::addRow("whole 3.7 %s", locale) << locale << "whole" << "0" << "3.7" << "3.7" << "3";
        QTest::addRow("whole -4 %s", locale) << locale << "whole" << "0" << "-4" << "-4" << "4";
        QTest::addRow("amount 1,299.50 %s", locale) << locale << "amount" << "0.00" << "1,299.50" << "1299.50" << "1299.50";
    }
    QTest::newRow("credits -7,25 de") << "de_DE" << "credits" << "0.00" << "-7,25" << "-7.25" << "-7.25";
    QTest::newRow("credits (7,25) de") << "de_DE" << "credits" << "0.00" << "(7,25)" << "-7.25" << "-7.25";
    QTest::newRow("amount 12,50 de") << "de_DE" << "amount" << "0.00" << "12,50" << "12.50" << "12.50";
    QTest::newRow("amount 1.234 de") << "de_DE" << "amount" << "0.00" << "1.234" << "1.234" << "1.23";
    QTest::newRow("amount 12,50 en") << "en_US" << "amount" << "0.00" << "12,50" << "12.50" << "12.50";
    QTest::newRow("amount 12,50 euro en") << "en_US" << "amount" << "0.00" << QStringLiteral("12,50 €") << "12.50" << "12.50";
    QTest::newRow("amount 0,99 en") << "en_US" << "amount" << "0.00" << "0,99" << "0.99" << "0.99";
    QTest::newRow("amount 1 234 567 en") << "en_US" << "amount" << "0.00" << "1 234 567" << "1234567.00" << "1234567.00";
    QTest::newRow("credits 12,50- EUR de") << "de_DE" << "credits" << "0.00" << "12,50- EUR" << "-12.50" << "-12.50";
    QTest::newRow("amount 1234.567 FCFA es_GQ") << "es_GQ" << "amount" << "0.00" << "1234.567 FCFA" << "1234567.00" << "1234567.00";
    QTest::newRow("decimal 3,7 de") << "de_DE" << "decimal" << "0" << "3,7" << "3,7" << "3";
    QTest::newRow("text 12,50 de") << "de_DE" << "text" << "x" << "12,50" << "12,50" << "12,50";
    // A field typed in plain whose holder reads it as the locale writes amounts: an amount in the
    // field's own form that the locale reads otherwise is held in the form both read alike.
    QTest::newRow("fee 1.500 de") << "de_DE" << "fee" << "0.00" << "1.500" << "1.50" << "1.50";
    QTest::newRow("fee -1.500 de") << "de_DE" << "fee" << "0.00" << "-1.500" << "-1.50" << "-1.50";
    QTest::newRow("fee 1.234 de") << "de_DE" << "fee" << "0.00" << "1.234" << "1.23" << "1.23";
    QTest::newRow("fee 1.2345 de") << "de_DE" << "fee" << "0.00" << "1.2345" << "1.2345" << "1.2345";
    QTest::newRow("fee 12.50 de") << "de_DE" << "fee" << "0.00" << "12.50" << "12.50" << "12.50";
    QTest::newRow("fee 12,50 de") << "de_DE" << "fee" << "0.00" << "12,50" << "12.50" << "12.50";
    QTest::newRow("fee -2,50 de") << "de_DE" << "fee" << "0.00" << "-2,50" << "-2.50" << "-2.50";
    QTest::newRow("fee abc de") << "de_DE" << "fee" << "0.00" << "abc" << "0.00" << "0.00";
    QTest::newRow("fee ,50 en") << "en_US" << "fee" << "0.00" << ",50" << "0.00" << "0.00";
    QTest::newRow("fee ,50 de") << "de_DE" << "fee" << "0.00" << ",50" << "0.50" << "0.50";
    QTest::newRow("fee 1.500 en") << "en_US" << "fee" << "0.00" << "1.500" << "1.500" << "1.500";
    QTest::newRow("fee 1,500 en") << "en_US" << "fee" << "0.00" << "1,500" << "1500.00" << "1500.00";
    // An amount field reads its own form alike in every locale: it keeps it until the focus leaves.
    QTest::newRow("amount 1.500 de") << "de_DE" << "amount" << "0.00" << "1.500" << "1.500" << "1.50";
}

void tst_TextFieldUndo::pastedTextByTheFieldsMode()
{
    QFETCH(QString, locale);
    QFETCH(QString, mode);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(QString, left);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    for (const bool contextMenu : {true, false}) {
        FieldAndOther fields;
        TextFieldUndo* field = fields.field;
        TextFieldUndo* other = fields.other;
        field->CurrencyField = mode == QLatin1String("amount") || mode == QLatin1String("credits");
        field->NumberFieldAllowNegative = mode == QLatin1String("credits");
        field->NumberField = mode == QLatin1String("whole") || mode == QLatin1String("decimal");
        field->NumberFieldAllowDecimal = mode == QLatin1String("decimal");
        field->AmountFromOutsideQOZ = mode == QLatin1String("fee");
        QVERIFY(fields.showActive());
        field->setFocus();
        QTRY_VERIFY(field->HasFocus);
        field->setText(before);
        field->selectAll();
        QApplication::clipboard()->setText(pasted);
        if (contextMenu)
            field->HandleMenuAction(QStringLiteral("Paste"));
        else
            QTest::keySequence(field, QKeySequence::Paste);
        QCOMPARE(field->text(), shown);
        other->setFocus();
        QTRY_VERIFY(!field->HasFocus);
        QCOMPARE(field->text(), left);
    }
}

void tst_TextFieldUndo::keyFilter_data()
{
    QTest::addColumn<bool>("currency");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("currency") << true << false << false << false << "-1a2.5.0;" << "12.50";
    QTest::newRow("currency negative") << true << false << true << false << "-7.25" << "-7.25";
    QTest::newRow("currency negative, second minus") << true << false << true << false << "--7.25" << "-7.25";
    QTest::newRow("currency negative, minus after") << true << false << true << false << "7-" << "7";
    QTest::newRow("currency negative, minus inside") << true << false << true << false << "-7-.2-5" << "-7.25";
    QTest::newRow("currency negative, letters and points") << true << false << true << false << "-7a.2.5x" << "-7.25";
    QTest::newRow("number whole") << false << false << false << false << "1.5x" << "15";
    QTest::newRow("number decimal") << false << true << false << false << "1.5.2" << "1.52";
    QTest::newRow("number negative at start") << false << false << true << false << "-4-" << "-4";
    QTest::newRow("number negative refused") << false << false << false << false << "-4" << "4";
    QTest::newRow("number plus at start") << false << false << false << true << "+7+" << "+7";
}

void tst_TextFieldUndo::keyFilter()
{
    QFETCH(bool, currency);
    QFETCH(bool, decimal);
    QFETCH(bool, negative);
    QFETCH(bool, plus);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    TextFieldUndo field;
    field.CurrencyField = currency;
    field.NumberField = !currency;
    field.NumberFieldAllowDecimal = decimal;
    field.NumberFieldAllowNegative = negative;
    field.NumberFieldAllowFirstPlus = plus;
    field.show();
    QTest::keyClicks(&field, typed);
    QCOMPARE(field.text(), expected);
    // Backspace (code 8) always passes.
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.text(), expected.left(expected.size() - 1));
}

void tst_TextFieldUndo::decimalCommaKeyTypesAPoint_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("left"); // the text once the field lost the focus
    QTest::newRow("de 12,50") << "de_DE" << false << "12,50" << "12.50" << "12.50";
    QTest::newRow("de keypad") << "de_DE" << true << "2,5" << "2.5" << "2.50";
    QTest::newRow("de second comma") << "de_DE" << false << "2,5,0" << "2.50" << "2.50";
    QTest::newRow("de comma after a point") << "de_DE" << false << "1.2,3" << "1.23" << "1.23";
    QTest::newRow("de 1,234") << "de_DE" << false << "1,234" << "1.234" << "1.23";
    QTest::newRow("de 12.50") << "de_DE" << false << "12.50" << "12.50" << "12.50";
    QTest::newRow("en 12.50") << "en_US" << false << "12.50" << "12.50" << "12.50";
    // Where the decimal mark is a point, the comma key types itself, and the text is taken as its
    // paste would be; one that holds no amount gives back the amount the field held.
    QTest::newRow("en 1,234.50") << "en_US" << false << "1,234.50" << "1,234.50" << "1234.50";
    QTest::newRow("en 7,50") << "en_US" << false << "7,50" << "7,50" << "7.50";
    QTest::newRow("en 1,234") << "en_US" << false << "1,234" << "1,234" << "1234.00";
    QTest::newRow("en 12,500") << "en_US" << false << "12,500" << "12,500" << "12500.00";
    QTest::newRow("en 1,2,3") << "en_US" << false << "1,2,3" << "1,2,3" << "0.00";
    QTest::newRow("en keypad") << "en_US" << true << "2,5" << "2,5" << "2.50";
    QTest::newRow("C 12,50") << "C" << false << "12,50" << "12,50" << "12.50";
}

void tst_TextFieldUndo::decimalCommaKeyTypesAPoint()
{
    QFETCH(QString, locale);
    QFETCH(bool, keypad);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, left);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    TextFieldUndo field;
    field.CurrencyField = true;
    QStringList seen;
    field.KeyDownHandler = [&seen](const QString& key) {
        seen.append(key);
        return false;
    };
    field.show();
    for (const QChar c : typed)
        QTest::keyClick(&field, c.toLatin1(), keypad ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(field.text(), expected);
    QVERIFY(!seen.contains(QStringLiteral(",")) || QLocale().decimalPoint() != QLatin1String(","));
    field.ValidateFieldQOZ();
    QCOMPARE(field.text(), left);
    // A read-only amount takes no typing, the decimal comma key included.
    TextFieldUndo shown;
    shown.CurrencyField = true;
    shown.setText(QStringLiteral("1"));
    shown.setReadOnly(true);
    shown.show();
    QTest::keyClick(&shown, ',');
    QCOMPARE(shown.text(), QStringLiteral("1"));
    // A field in neither number mode takes the comma as it is.
    TextFieldUndo plain;
    plain.show();
    QTest::keyClicks(&plain, QStringLiteral("1,5"));
    QCOMPARE(plain.text(), QStringLiteral("1,5"));
}

void tst_TextFieldUndo::noLengthLimitUnlessDigitsOnly()
{
    const QString stored = QString(40003, QLatin1Char('a'));
    TextFieldUndo field;
    field.setText(stored);
    field.show();
    QCOMPARE(field.text().size(), stored.size());
    field.end(false);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, QStringLiteral("X"));
    QCOMPARE(field.text(), stored.chopped(1) + QLatin1Char('X'));
    QApplication::clipboard()->setText(QString(40000, QLatin1Char('b')));
    field.HandleMenuItemQOZ(QStringLiteral("EditPaste"));
    QCOMPARE(field.text().size(), 80003);
}

void tst_TextFieldUndo::storedDigitsShowWhole()
{
    TextFieldUndo field;
    field.SetDigitsOnlyQOZ(6);
    field.show();
    field.ShowStoredTextQOZ(QStringLiteral("1234567"));
    QCOMPARE(field.text(), QStringLiteral("1234567"));
    field.end(false);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.text(), QStringLiteral("123456"));
    QTest::keyClicks(&field, QStringLiteral("78"));
    QCOMPARE(field.text(), QStringLiteral("1234567")); // as long as the value shown, no longer
    // A value within the limit sets the typing limit back.
    field.ShowStoredTextQOZ(QStringLiteral("999999"));
    QCOMPARE(field.text(), QStringLiteral("999999"));
    field.end(false);
    QTest::keyClicks(&field, QStringLiteral("9"));
    QCOMPARE(field.text(), QStringLiteral("999999"));
    field.ShowStoredTextQOZ(QString());
    QTest::keyClicks(&field, QStringLiteral("1a-2 3456789"));
    QCOMPARE(field.text(), QStringLiteral("123456"));
}

// Text from outside that a digit field cannot hold whole is refused whole: the field keeps what it
// showed, and a drop is not taken. One that fits is taken, over the selection or at the cursor.
void tst_TextFieldUndo::outsideTextTheLimitCannotHoldIsRefusedWhole_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("stored");  // shown whole through ShowStoredTextQOZ
    QTest::addColumn<bool>("overAll");    // the whole text selected, or the cursor at position
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("shown");
    for (const char* road : {"Ctrl+V", "context menu", "drop"}) {
        const bool drop = qstrcmp(road, "drop") == 0;
        if (!drop) {
            QTest::addRow("5 digits, too long over the whole, %s", road) << 5 << "3" << true << 0 << "1234567" << road << "3";
            QTest::addRow("5 digits, the limit over the whole, %s", road) << 5 << "3" << true << 0 << "12345" << road << "12345";
            QTest::addRow("3 digits, with a line end over the whole, %s", road) << 3 << "7" << true << 0 << "14\n" << road << "14";
            QTest::addRow("3 digits, too long with a line end, %s", road) << 3 << "7" << true << 0 << "1400\r\n" << road << "7";
            QTest::addRow("stored 7 digits over 6, within its length, %s", road) << 6 << "1234567" << true << 0 << "7654321" << road << "7654321";
            QTest::addRow("stored 7 digits over 6, past its length, %s", road) << 6 << "1234567" << true << 0 << "87654321" << road << "1234567";
        }
        QTest::addRow("8 digits, too long at the cursor, %s", road) << 8 << "12" << false << 2 << "3456789" << road << "12";
        QTest::addRow("8 digits, the limit at the cursor, %s", road) << 8 << "12" << false << 2 << "345678" << road << "12345678";
        QTest::addRow("3 digits, fits at the end, %s", road) << 3 << "12" << false << 2 << "1" << road << "121";
        QTest::addRow("3 digits, fits at the start, %s", road) << 3 << "12" << false << 0 << "9" << road << "912";
        QTest::addRow("3 digits, a sign, %s", road) << 3 << "12" << false << 2 << "-5" << road << "12";
        QTest::addRow("3 digits, a sign that fits, %s", road) << 3 << "1" << false << 1 << "-5" << road << "1";
    }
}

void tst_TextFieldUndo::outsideTextTheLimitCannotHoldIsRefusedWhole()
{
    QFETCH(int, digits);
    QFETCH(QString, stored);
    QFETCH(bool, overAll);
    QFETCH(int, position);
    QFETCH(QString, pasted);
    QFETCH(QString, road);
    QFETCH(QString, shown);
    QWidget window;
    auto* field = new TextFieldUndo(&window);
    field->setGeometry(0, 0, 200, 24);
    field->SetDigitsOnlyQOZ(digits);
    field->ShowStoredTextQOZ(stored);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    if (overAll)
        field->selectAll();
    else
        field->setCursorPosition(position);
    const bool taken = TestSupport::PutTextFromOutside(field, road, pasted, position);
    if (road == QLatin1String("drop"))
        QCOMPARE(taken, shown != stored);
    QCOMPARE(field->text(), shown);
}

// An amount field with a length limit or a validator holding "0.00" (all of it selected, or the
// cursor at its end) takes an amount from outside as the amount it holds then: the limit and the
// validator judge that text ("12.50"), never the text the paste makes where it goes in
// ("0.0012,50"). A text longer than the field holds, or one the validator refuses, is refused
// whole, as is a text that gives no amount.
void tst_TextFieldUndo::amountFromOutsideIsJudgedAsTheAmountHeld_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("mode"); // "amount": currency mode; "fee": AmountFromOutsideQOZ; "late": NonNegativeAmountQOZ
    QTest::addColumn<QString>("limit"); // "5": a maximum length; "cents": a validator of two decimals
    QTest::addColumn<bool>("overAll");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("shown");
    const struct {
        const char* name;
        const char* locale;
        const char* mode;
        const char* limit;
        bool overAll;
        const char* pasted;
        const char* shown;
    } rows[] = {
        {"de 12,50 after 0.00", "de_DE", "amount", "5", false, "12,50", "12.50"},
        {"en 12.50 after 0.00", "en_US", "amount", "5", false, "12.50", "12.50"},
        {"de 12,50 after 0.00, fee", "de_DE", "fee", "5", false, "12,50", "12.50"},
        {"en 12.50 after 0.00, late fee", "en_US", "late", "5", false, "12.50", "12.50"},
        {"de 12,50 after 0.00, two decimals", "de_DE", "amount", "cents", false, "12,50", "12.50"},
        {"de 12,50 over 0.00", "de_DE", "amount", "5", true, "12,50", "12.50"},
        // Refused: longer than the field holds, more decimals than its validator takes, no
        // amount, a negative late fee.
        {"en 123.45 after 0.00", "en_US", "amount", "5", false, "123.45", "0.00"},
        {"de 1.234,50 over 0.00", "de_DE", "amount", "5", true, "1.234,50", "0.00"},
        {"en 12.505 over 0.00, two decimals", "en_US", "amount", "cents", true, "12.505", "0.00"},
        {"en abc over 0.00", "en_US", "amount", "5", true, "abc", "0.00"},
        {"en -1 over 0.00, late fee", "en_US", "late", "5", true, "-1", "0.00"},
    };
    for (const auto& row : rows) {
        for (const char* road : {"Ctrl+V", "context menu", "drop"}) {
            // A drop replaces nothing.
            if (row.overAll && qstrcmp(road, "drop") == 0)
                continue;
            QTest::addRow("%s, %s", row.name, road)
                << row.locale << row.mode << row.limit << row.overAll << row.pasted << road << row.shown;
        }
    }
}

void tst_TextFieldUndo::amountFromOutsideIsJudgedAsTheAmountHeld()
{
    QFETCH(QString, locale);
    QFETCH(QString, mode);
    QFETCH(QString, limit);
    QFETCH(bool, overAll);
    QFETCH(QString, pasted);
    QFETCH(QString, road);
    QFETCH(QString, shown);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    FieldAndOther fields;
    TextFieldUndo* field = fields.field;
    field->CurrencyField = mode == QLatin1String("amount");
    field->AmountFromOutsideQOZ = mode == QLatin1String("fee");
    field->NonNegativeAmountQOZ = mode == QLatin1String("late");
    if (limit == QLatin1String("cents"))
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]{0,2}")), field));
    else
        field->setMaxLength(limit.toInt());
    QVERIFY(fields.showActive());
    field->setFocus();
    QTRY_VERIFY(field->HasFocus);
    field->setText(QStringLiteral("0.00"));
    if (overAll)
        field->selectAll();
    else
        field->setCursorPosition(4);
    const bool taken = TestSupport::PutTextFromOutside(field, road, pasted, 4);
    QCOMPARE(field->text(), shown);
    if (road == QLatin1String("drop"))
        QCOMPARE(taken, shown != QLatin1String("0.00"));
}

void tst_TextFieldUndo::captureEnterKey()
{
    TextFieldUndo field;
    field.show();
    QSignalSpy action(&field, &TextFieldUndo::Action);
    QSignalSpy returnPressed(&field, &QLineEdit::returnPressed);
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(action.count(), 0);
    field.CaptureEnterKey = true;
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClick(&field, Qt::Key_Enter);
    QCOMPARE(action.count(), 2);
    QCOMPARE(returnPressed.count(), 1); // only the first reached the platform field
    field.KeyDownHandler = [](const QString& key) { return key == QString(QChar(13)); };
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(action.count(), 2);
}

void tst_TextFieldUndo::contextMenuEnabling()
{
    TextFieldUndo field;
    field.setText(QStringLiteral("hello"));
    field.show();
    field.setText(QStringLiteral("hello world"));
    field.setSelection(0, 5);
    QApplication::clipboard()->setText(QStringLiteral("x"));
    QMap<QString, bool> states = popupStates(field);
    const QStringList all = {"Undo", "Cut", "Copy", "Paste", "Delete", "Select All", "Speech/Start Speaking",
                             "Speech/Stop Speaking"};
    QStringList sortedAll = all;
    sortedAll.sort();
    QCOMPARE(states.keys(), sortedAll);
    for (const QString& item : all)
        QVERIFY2(states.value(item), qPrintable(item));

    field.selectAll();
    QVERIFY(!popupStates(field).value(QStringLiteral("Select All")));

    field.setReadOnly(true);
    states = popupStates(field);
    QVERIFY(!states.value(QStringLiteral("Undo")));
    QVERIFY(!states.value(QStringLiteral("Cut")));
    QVERIFY(!states.value(QStringLiteral("Paste")));
    QVERIFY(!states.value(QStringLiteral("Delete")));
    QVERIFY(states.value(QStringLiteral("Copy")));
}

void tst_TextFieldUndo::passwordIsNeverSpoken()
{
    TextFieldUndo field;
    field.show();
    field.setText(QStringLiteral("secret"));
    field.SetPassword1(true);
    field.setSelection(0, 3);
    const QMap<QString, bool> states = popupStates(field);
    QVERIFY(!states.value(QStringLiteral("Cut")));
    QVERIFY(!states.value(QStringLiteral("Copy")));
    QVERIFY(!states.value(QStringLiteral("Speech/Start Speaking")));
    QVERIFY(states.value(QStringLiteral("Speech/Stop Speaking")));
    QVERIFY(states.value(QStringLiteral("Delete")));
    field.HandleMenuAction(QStringLiteral("Start Speaking"));
    QVERIFY(field.HandleMenuItemQOZ(QStringLiteral("SpeechStartSpeaking")));
    field.HandleMenuAction(QStringLiteral("Copy"));
    QVERIFY(spoken.isEmpty());
    QVERIFY(QApplication::clipboard()->text().isEmpty());

    field.SetPassword1(false);
    field.HandleMenuAction(QStringLiteral("Start Speaking"));
    field.deselect();
    field.HandleMenuItemQOZ(QStringLiteral("SpeechStartSpeaking"));
    field.HandleMenuAction(QStringLiteral("Stop Speaking"));
    QCOMPARE(spoken, QStringList({"sec", "secret", " "}));
}

void tst_TextFieldUndo::speechWithoutEngine()
{
    SpeechQOZ::SetAvailabilityForTests(0);
    TextFieldUndo field;
    field.setText(QStringLiteral("words"));
    field.show();
    const QMap<QString, bool> states = popupStates(field);
    QVERIFY(!states.value(QStringLiteral("Speech/Start Speaking")));
    QVERIFY(!states.value(QStringLiteral("Speech/Stop Speaking")));
    field.HandleMenuAction(QStringLiteral("Start Speaking"));
    QVERIFY(spoken.isEmpty());
}

void tst_TextFieldUndo::contextMenuThroughRightClick()
{
    TextFieldUndo field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.setText(QStringLiteral("one two"));
    field.setSelection(4, 3);
    bool sawMenu = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        sawMenu = true;
        grabTo(menu, QStringLiteral("TextFieldUndo-menu"));
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String("Cut"))
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&field, &event);
    QVERIFY(sawMenu);
    QCOMPARE(field.text(), QStringLiteral("one "));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("two"));
}

void tst_TextFieldUndo::applicationMenuEnabling()
{
    QMenuBar bar;
    QMenu* edit = bar.addMenu(QStringLiteral("Edit"));
    QHash<QString, QAction*> items;
    for (const char* name : {"EditUndo", "EditSelectAll", "SpeechStartSpeaking", "SpeechStopSpeaking"}) {
        QAction* item = edit->addAction(QString::fromLatin1(name));
        item->setObjectName(QString::fromLatin1(name));
        item->setEnabled(false);
        items.insert(QString::fromLatin1(name), item);
    }
    AppMenuBarQOZ::SetMenuBar(&bar);
    TextFieldUndo field;
    field.setText(QStringLiteral("pin"));
    field.show();
    QSignalSpy raised(&field, &TextFieldUndo::EnableMenuItems);
    field.SetPassword1(true);
    field.Event_EnableMenuItems();
    QVERIFY(!items.value(QStringLiteral("EditUndo"))->isEnabled());
    QVERIFY(items.value(QStringLiteral("EditSelectAll"))->isEnabled());
    QVERIFY(!items.value(QStringLiteral("SpeechStartSpeaking"))->isEnabled());
    QVERIFY(items.value(QStringLiteral("SpeechStopSpeaking"))->isEnabled());
    field.SetPassword1(false);
    field.setText(QStringLiteral("pin2"));
    field.selectAll();
    field.Event_EnableMenuItems();
    QVERIFY(items.value(QStringLiteral("EditUndo"))->isEnabled());
    QVERIFY(!items.value(QStringLiteral("EditSelectAll"))->isEnabled());
    QVERIFY(items.value(QStringLiteral("SpeechStartSpeaking"))->isEnabled());
    QCOMPARE(raised.count(), 2);
    AppMenuBarQOZ::SetMenuBar(nullptr);
}

void tst_TextFieldUndo::readOnlyRefusesChanges()
{
    TextFieldUndo field;
    field.setText(QStringLiteral("abc"));
    field.show();
    field.setText(QStringLiteral("abcd"));
    field.setReadOnly(true);
    field.selectAll();
    QApplication::clipboard()->setText(QStringLiteral("zz"));
    for (const char* tag : {"Undo", "Cut", "Paste", "Delete"})
        field.HandleMenuAction(QString::fromLatin1(tag));
    field.HandleMenuItemQOZ(QStringLiteral("EditUndo"));
    field.HandleMenuItemQOZ(QStringLiteral("EditClear"));
    field.StyleReplaceAll(QStringLiteral("a"), QStringLiteral("b"));
    QCOMPARE(field.text(), QStringLiteral("abcd"));
    field.HandleMenuAction(QStringLiteral("Copy"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abcd"));
}

void tst_TextFieldUndo::passwordSwitchKeepsReadOnly()
{
    TextFieldUndo field;
    field.setReadOnly(true);
    field.SetPassword1(true);
    QVERIFY(field.Password1());
    QVERIFY(field.isReadOnly());
    field.SetPassword1(false);
    QVERIFY(!field.Password1());
    QVERIFY(field.isReadOnly());
}

void tst_TextFieldUndo::cutInPasswordField_data()
{
    QTest::addColumn<bool>("password");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");
    for (const char* way : {"Edit menu", "Ctrl+X", "context menu"}) {
        QTest::addRow("password, %s", way) << true << way << "secret" << "";
        QTest::addRow("plain, %s", way) << false << way << "ret" << "sec";
    }
}

void tst_TextFieldUndo::cutInPasswordField()
{
    QFETCH(bool, password);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    TextFieldUndo field;
    field.setText(QStringLiteral("secret"));
    field.show();
    field.SetPassword1(password);
    field.setSelection(0, 3);
    if (way == QLatin1String("Edit menu"))
        QVERIFY(field.HandleMenuItemQOZ(QStringLiteral("EditCut")));
    else if (way == QLatin1String("Ctrl+X"))
        QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
    else
        field.HandleMenuAction(QStringLiteral("Cut"));
    QCOMPARE(field.text(), text);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void tst_TextFieldUndo::linkMode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // empty: nothing opened
    QTest::newRow("plain host") << "example.com/page" << "http://example.com/page";
    QTest::newRow("https") << "https://example.com/a?b=1" << "https://example.com/a?b=1";
    QTest::newRow("mail") << "jane.doe@example.com" << "mailto:jane.doe@example.com";
    // An address with a scheme opens as it stands, whatever "@" it holds.
    QTest::newRow("scheme wins over @") << "http://x@example.com" << "http://x@example.com";
    QTest::newRow("web page with @") << "https://www.youtube.com/@shop" << "https://www.youtube.com/@shop";
    QTest::newRow("mail with a scheme refused") << "mailto://jane@example.com" << "";
    QTest::newRow("file refused") << "file:///etc/passwd" << "";
    QTest::newRow("custom scheme refused") << "steam://run/12" << "";
    QTest::newRow("ftp refused") << "ftp://example.com/file" << "";
    // Blanks around an address are dropped; a blank or "|" inside one is encoded.
    QTest::newRow("blank in the path") << "https://example.org/a b" << "https://example.org/a%20b";
    QTest::newRow("trailing blank") << "https://example.org/ " << "https://example.org/";
    QTest::newRow("leading blank") << "  https://example.org/x" << "https://example.org/x";
    QTest::newRow("bar in the query") << "https://example.org/?q=a|b" << "https://example.org/?q=a|b";
    QTest::newRow("blank without a scheme") << "www.example.org/a b" << "http://www.example.org/a%20b";
    QTest::newRow("file with blanks refused") << " file:///etc/passwd " << "";
    QTest::newRow("studio page") << "https://studio.example/@team" << "https://studio.example/@team";
}

void tst_TextFieldUndo::linkMode()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TextFieldUndo field;
    field.URLField = true;
    field.setText(text);
    field.show();
    QCOMPARE(field.palette().color(QPalette::Text), QColor(0, 0, 255));
    QVERIFY(field.font().underline());
    QTest::mousePress(&field, Qt::LeftButton, Qt::AltModifier, QPoint(5, 5));
    QCOMPARE(field.palette().color(QPalette::Text), QColor(255, 0, 0));
    QTest::mouseRelease(&field, Qt::LeftButton, Qt::AltModifier, QPoint(5, 5));
    QCOMPARE(field.palette().color(QPalette::Text), QColor(0, 0, 255));
    if (expected.isEmpty())
        QVERIFY(opened.isEmpty());
    else
        QCOMPARE(opened, QList<QUrl>({QUrl(expected)}));
}

void tst_TextFieldUndo::plainClickInLinkFieldOpensNothing()
{
    TextFieldUndo field;
    field.URLField = true;
    field.setText(QStringLiteral("example.com"));
    field.show();
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(opened.isEmpty());
    // A press the holder consumes still opens the link on release.
    field.MouseDownHandler = [](qint64, qint64) { return true; };
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(opened.size(), 1);
}

void tst_TextFieldUndo::doubleClickFromTicks()
{
    TextFieldUndo field;
    field.show();
    QSignalSpy doubles(&field, &TextFieldUndo::DoubleClick);
    ticks = 1000;
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ticks = 1060;
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(field.LastMouseDownTicks, -1.0);
    ticks = 1070;
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(doubles.count(), 1);
    ticks = 1131;
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(doubles.count(), 1);
}

void tst_TextFieldUndo::firstPressSoonAfterStartIsSingle()
{
    // The tick clock starts with the program, so its first readings are small.
    TextFieldUndo field;
    field.show();
    QSignalSpy doubles(&field, &TextFieldUndo::DoubleClick);
    ticks = 10;
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(doubles.count(), 0);
    ticks = 40;
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(doubles.count(), 1);
    // The press after a double click starts a new pair, also this early.
    ticks = 50;
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(doubles.count(), 1);
    ticks = 70;
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(doubles.count(), 2);
}

void tst_TextFieldUndo::replaceAll()
{
    TextFieldUndo field;
    field.setText(QStringLiteral("banana"));
    field.show();
    field.StyleReplaceAll(QStringLiteral("A"), QStringLiteral("aa"));
    QCOMPARE(field.text(), QStringLiteral("baanaanaa"));
    field.StyleReplaceAll(QString(), QString()); // ends
    field.StyleReplace(QStringLiteral("AA"), QStringLiteral("o"));
    QCOMPARE(field.text(), QStringLiteral("bonaanaa"));
    field.HandleMenuItemQOZ(QStringLiteral("EditUndo"));
    QCOMPARE(field.text(), QStringLiteral("baanaanaa"));
}

void tst_TextFieldUndo::undoShortcutUsesOwnHistory()
{
    TextFieldUndo field;
    field.show();
    QTest::keyClicks(&field, QStringLiteral("ab"));
    QCOMPARE(field.HistoryCountQOZ(), 3);
    QTest::keySequence(&field, QKeySequence::Undo);
    QCOMPARE(field.text(), QStringLiteral("a"));
    QCOMPARE(field.HistoryCountQOZ(), 2);
    QTest::keySequence(&field, QKeySequence::Redo);
    QCOMPARE(field.text(), QStringLiteral("a"));
}

void tst_TextFieldUndo::look()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* plain = new TextFieldUndo;
    plain->setText(QStringLiteral("A plain entry"));
    auto* link = new TextFieldUndo;
    link->URLField = true;
    link->setText(QStringLiteral("www.example.com"));
    auto* money = new TextFieldUndo;
    money->CurrencyField = true;
    money->setText(QStringLiteral("12.5"));
    money->ValidateFieldQOZ();
    layout->addWidget(plain);
    layout->addWidget(link);
    layout->addWidget(money);
    window.resize(260, 110);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    grabTo(&window, QStringLiteral("TextFieldUndo"));
    QCOMPARE(money->text(), QStringLiteral("12.50"));
}

QTEST_MAIN(tst_TextFieldUndo)
#include "tst_TextFieldUndo.moc"
