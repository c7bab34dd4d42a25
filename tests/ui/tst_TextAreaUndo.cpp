#include "InputControlsQOZ.h"
#include "MenuBarMain.h"
#include "SpeechQOZ.h"
#include "TextAreaUndo.h"
#include "WindowQOZ.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QStringList captions(TextAreaUndo& area)
{
    QMenu menu;
    area.CreatePopup(&menu);
    QStringList texts;
    for (QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

bool itemEnabled(TextAreaUndo& area, const QString& caption)
{
    QMenu menu;
    area.CreatePopup(&menu);
    for (QAction* action : menu.actions()) {
        if (action->text() == caption)
            return action->isEnabled();
    }
    return false;
}

void grabTo(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class tst_TextAreaUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void multiLineKeepsOneEntry();
    void singleLineHistory();
    void lineEndRaisesAction();
    void returnRaisesAction();
    void editCutAndClearRespectReadOnly();
    void editCommandsOnWritableArea();
    void cutAndCopyByKeyAndMenuBar_data();
    void cutAndCopyByKeyAndMenuBar();
    void contextMenu();
    void disableUndo();
    void keyFilter_data();
    void keyFilter();
    void pointTypedOverTheSelection();
    void normalisation_data();
    void normalisation();
    void selectionKeptOrDropped();
    void styleAndAlignment();
    void replaceAll();
    void doubleClickFromTicks();
    void look();

private:
    double ticks = 0;
};

void tst_TextAreaUndo::init()
{
    QApplication::clipboard()->clear();
}

void tst_TextAreaUndo::cleanup()
{
    InputControlsQOZ::SetTickSourceForTests(nullptr);
    MenuBarMain::DestroyShared();
}

void tst_TextAreaUndo::multiLineKeepsOneEntry()
{
    TextAreaUndo area;
    area.SetText(QStringLiteral("notes"));
    area.show();
    QTest::keyClicks(&area, QStringLiteral("abc"));
    QCOMPARE(area.HistoryCountQOZ(), 1);
    QCOMPARE(area.LastText(), QStringLiteral("notes"));
    QVERIFY(!itemEnabled(area, QStringLiteral("Undo")));
}

void tst_TextAreaUndo::singleLineHistory()
{
    TextAreaUndo area;
    area.SetMultiLine(false);
    area.show();
    for (int i = 1; i <= 21; ++i)
        area.SetText(QString::number(i));
    QCOMPARE(area.HistoryCountQOZ(), 21); // the entry of the reset was dropped
    for (int i = 20; i >= 1; --i) {
        area.HandleMenuItemQOZ(QStringLiteral("EditUndo"));
        QCOMPARE(area.Text(), QString::number(i));
        QCOMPARE(area.SelStart(), area.Text().size());
    }
    area.HandleMenuItemQOZ(QStringLiteral("EditUndo"));
    QCOMPARE(area.Text(), QStringLiteral("1"));
    // Changing only the selection records nothing.
    area.selectAll();
    QCOMPARE(area.HistoryCountQOZ(), 1);
}

void tst_TextAreaUndo::lineEndRaisesAction()
{
    TextAreaUndo area;
    area.SetMultiLine(false);
    area.show();
    QSignalSpy action(&area, &TextAreaUndo::Action);
    area.SetText(QStringLiteral("one\ntwo"));
    QCOMPARE(action.count(), 0); // a line end in the middle stays
    area.SetText(QStringLiteral("abc\n"));
    QCOMPARE(area.Text(), QStringLiteral("abc"));
    QCOMPARE(action.count(), 1);
    area.HandleMenuItemQOZ(QStringLiteral("EditUndo"));
    QCOMPARE(area.Text(), QStringLiteral("abc"));
    QCOMPARE(action.count(), 2);
    area.HandleMenuItemQOZ(QStringLiteral("EditUndo"));
    QCOMPARE(area.Text(), QStringLiteral("one\ntwo"));
}

void tst_TextAreaUndo::returnRaisesAction()
{
    TextAreaUndo area;
    area.SetMultiLine(false);
    area.show();
    QSignalSpy action(&area, &TextAreaUndo::Action);
    QTest::keyClicks(&area, QStringLiteral("ab"));
    QTest::keyClick(&area, Qt::Key_Return);
    // Once from the key, once from the line end it typed.
    QCOMPARE(action.count(), 2);
    QCOMPARE(area.Text(), QStringLiteral("ab"));
}

void tst_TextAreaUndo::editCutAndClearRespectReadOnly()
{
    TextAreaUndo area;
    area.SetText(QStringLiteral("keep this"));
    area.setReadOnly(true);
    area.selectAll();
    QVERIFY(area.HandleMenuItemQOZ(QStringLiteral("EditCut")));
    QVERIFY(area.HandleMenuItemQOZ(QStringLiteral("EditClear")));
    QApplication::clipboard()->setText(QStringLiteral("x"));
    QVERIFY(area.HandleMenuItemQOZ(QStringLiteral("EditPaste")));
    QCOMPARE(area.Text(), QStringLiteral("keep this"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("x"));
    // Copy still works on a read-only area.
    area.HandleMenuItemQOZ(QStringLiteral("EditCopy"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("keep this"));
}

void tst_TextAreaUndo::editCommandsOnWritableArea()
{
    TextAreaUndo area;
    area.SetText(QStringLiteral("cut me here"));
    area.SetSelStart(0);
    area.SetSelLength(7);
    area.HandleMenuItemQOZ(QStringLiteral("EditCut"));
    QCOMPARE(area.Text(), QStringLiteral("here"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("cut me "));
    area.SetSelStart(0);
    area.SetSelLength(2);
    area.HandleMenuItemQOZ(QStringLiteral("EditClear"));
    QCOMPARE(area.Text(), QStringLiteral("re"));
    area.SetSelStart(2);
    area.HandleMenuItemQOZ(QStringLiteral("EditPaste"));
    QCOMPARE(area.Text(), QStringLiteral("recut me "));
    QVERIFY(area.HandleMenuItemQOZ(QStringLiteral("EditFind")));
    QVERIFY(area.HandleMenuItemQOZ(QStringLiteral("FindNext")));
    QVERIFY(!area.HandleMenuItemQOZ(QStringLiteral("FileClose")));
}

void tst_TextAreaUndo::cutAndCopyByKeyAndMenuBar_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");
    const QString original = QStringLiteral("first line\nsecond line");
    const QString kept = QStringLiteral("copied elsewhere");
    for (const char* cut : {"Ctrl+X", "Edit > Cut"}) {
        // Nothing selected: the text and what the user copied elsewhere both stay.
        QTest::addRow("%s, nothing selected", cut) << cut << false << 5 << 0 << original << kept;
        QTest::addRow("%s, nothing selected at the end", cut) << cut << false << 22 << 0 << original << kept;
        QTest::addRow("%s, a word", cut) << cut << false << 0 << 6 << QStringLiteral("line\nsecond line")
                                         << QStringLiteral("first ");
        QTest::addRow("%s, across two lines", cut) << cut << false << 6 << 11 << QStringLiteral("first  line")
                                                   << QStringLiteral("line\nsecond");
        QTest::addRow("%s, read-only with a selection", cut) << cut << true << 0 << 6 << original << kept;
        QTest::addRow("%s, read-only, nothing selected", cut) << cut << true << 5 << 0 << original << kept;
    }
    QTest::newRow("Edit > Delete, read-only with a selection") << "Edit > Delete" << true << 0 << 6 << original << kept;
    for (const char* copy : {"Ctrl+C", "Edit > Copy"}) {
        QTest::addRow("%s, nothing selected", copy) << copy << false << 5 << 0 << original << kept;
        QTest::addRow("%s, across two lines", copy) << copy << false << 6 << 11 << original
                                                    << QStringLiteral("line\nsecond");
    }
}

// The keys and the menu bar's items, in a window as the program has them, reach the area that has
// the focus.
void tst_TextAreaUndo::cutAndCopyByKeyAndMenuBar()
{
    QFETCH(QString, gesture);
    QFETCH(bool, readOnly);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);

    MenuBarMain* bar = MenuBarMain::Shared();
    WindowQOZ window;
    bar->AttachTo(&window);
    auto* area = new TextAreaUndo(&window);
    window.setCentralWidget(area);
    area->SetText(QStringLiteral("first line\nsecond line"));
    area->setReadOnly(readOnly);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    area->setFocus();
    QTRY_VERIFY(area->hasFocus());
    area->SetSelStart(selStart);
    area->SetSelLength(selLength);
    QApplication::clipboard()->setText(QStringLiteral("copied elsewhere"));

    if (gesture == QLatin1String("Ctrl+X"))
        QTest::keyClick(area, Qt::Key_X, Qt::ControlModifier);
    else if (gesture == QLatin1String("Ctrl+C"))
        QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
    else if (gesture == QLatin1String("Edit > Cut"))
        QVERIFY(bar->Dispatch(QStringLiteral("EditCut")));
    else if (gesture == QLatin1String("Edit > Copy"))
        QVERIFY(bar->Dispatch(QStringLiteral("EditCopy")));
    else
        QVERIFY(bar->Dispatch(QStringLiteral("EditClear")));
    QCOMPARE(area->Text(), text);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void tst_TextAreaUndo::contextMenu()
{
    TextAreaUndo area;
    area.SetText(QStringLiteral("text"));
    area.show();
    QCOMPARE(captions(area), QStringList({"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All", "-",
                                          "Speech"}));
    area.SetSelStart(0);
    area.SetSelLength(2);
    area.setReadOnly(true);
    QApplication::clipboard()->setText(QStringLiteral("p"));
    QVERIFY(!itemEnabled(area, QStringLiteral("Cut")));
    QVERIFY(!itemEnabled(area, QStringLiteral("Paste")));
    QVERIFY(!itemEnabled(area, QStringLiteral("Delete")));
    QVERIFY(itemEnabled(area, QStringLiteral("Copy")));
    area.HandleMenuAction(QStringLiteral("Delete"));
    area.HandleMenuAction(QStringLiteral("Paste"));
    QCOMPARE(area.Text(), QStringLiteral("text"));
    area.setReadOnly(false);
    area.HandleMenuAction(QStringLiteral("Delete"));
    QCOMPARE(area.Text(), QStringLiteral("xt"));
    area.selectAll();
    QVERIFY(!itemEnabled(area, QStringLiteral("Select All")));
}

void tst_TextAreaUndo::disableUndo()
{
    TextAreaUndo area;
    area.DisableUndo = true;
    area.SetMultiLine(false);
    area.show();
    area.SetText(QStringLiteral("a"));
    area.SetText(QStringLiteral("b"));
    QCOMPARE(area.HistoryCountQOZ(), 0);
    QCOMPARE(captions(area).first(), QStringLiteral("-"));
    area.HandleMenuItemQOZ(QStringLiteral("EditUndo"));
    QCOMPARE(area.Text(), QStringLiteral("b"));
}

void tst_TextAreaUndo::keyFilter_data()
{
    QTest::addColumn<bool>("currency");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("currency") << true << false << false << "-1;2.5.0" << "12.50";
    QTest::newRow("number whole") << false << false << false << "1.5" << "15";
    QTest::newRow("number decimal") << false << true << false << "1.5.2" << "1.52";
    QTest::newRow("number negative at start") << false << false << true << "-4-" << "-4";
}

void tst_TextAreaUndo::keyFilter()
{
    QFETCH(bool, currency);
    QFETCH(bool, decimal);
    QFETCH(bool, negative);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    TextAreaUndo area;
    area.CurrencyField = currency;
    area.NumberField = !currency;
    area.NumberFieldAllowDecimal = decimal;
    area.NumberFieldAllowNegative = negative;
    area.show();
    QTest::keyClicks(&area, typed);
    QCOMPARE(area.Text(), expected);
    // Delete (127) is refused, Backspace (8) passes.
    area.SetSelStart(0);
    QTest::keyClick(&area, Qt::Key_Delete);
    QCOMPARE(area.Text(), expected);
    area.SetSelStart(area.Text().size());
    QTest::keyClick(&area, Qt::Key_Backspace);
    QCOMPARE(area.Text(), expected.left(expected.size() - 1));
}

// The filter judges the text a key makes: a point typed over a selection holding the only point
// is taken, a second point is not.
void tst_TextAreaUndo::pointTypedOverTheSelection()
{
    TextAreaUndo area;
    area.CurrencyField = true;
    area.show();
    area.SetText(QStringLiteral("0.00"));
    area.selectAll();
    QTest::keyClicks(&area, QStringLiteral(".99"));
    QCOMPARE(area.Text(), QStringLiteral(".99"));
    area.SetText(QStringLiteral("12.50"));
    area.SetSelStart(2);
    area.SetSelLength(3);
    QTest::keyClicks(&area, QStringLiteral(".75"));
    QCOMPARE(area.Text(), QStringLiteral("12.75"));
    area.SetSelStart(area.Text().size());
    QTest::keyClicks(&area, QStringLiteral("."));
    QCOMPARE(area.Text(), QStringLiteral("12.75"));
}

void tst_TextAreaUndo::normalisation_data()
{
    QTest::addColumn<bool>("currency");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("currency 12.5") << true << false << false << "12.5" << "12.50";
    QTest::newRow("currency grouped") << true << false << false << "1,299.00" << "1299.00";
    QTest::newRow("currency nothing") << true << false << false << "n/a" << "0.00";
    QTest::newRow("number 3.7") << false << false << false << "3.7" << "3";
    QTest::newRow("number -3") << false << false << false << "-3" << "3";
    QTest::newRow("number -2.5") << false << false << true << "-2.5" << "-3";
}

void tst_TextAreaUndo::normalisation()
{
    QFETCH(bool, currency);
    QFETCH(bool, decimal);
    QFETCH(bool, negative);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    TextAreaUndo area;
    area.CurrencyField = currency;
    area.NumberField = !currency;
    area.NumberFieldAllowDecimal = decimal;
    area.NumberFieldAllowNegative = negative;
    area.SetText(input);
    area.ValidateFieldQOZ();
    QCOMPARE(area.Text(), expected);
}

void tst_TextAreaUndo::selectionKeptOrDropped()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* area = new TextAreaUndo;
    auto* other = new TextAreaUndo;
    layout->addWidget(area);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    area->SetText(QStringLiteral("select me"));
    area->setFocus();
    QTRY_VERIFY(area->HasFocus);
    area->SetSelStart(0);
    area->SetSelLength(6);
    area->SaveSelectionQOZ();
    other->setFocus();
    QTRY_VERIFY(!area->HasFocus);
    QCOMPARE(area->SelLength(), 0);
    area->RestoreSelectionQOZ();
    QCOMPARE(area->SelectedText(), QStringLiteral("select"));
    area->SetKeepSelectionOnLosingFocus(true);
    area->setFocus();
    QTRY_VERIFY(area->HasFocus);
    area->RestoreSelectionQOZ();
    other->setFocus();
    QTRY_VERIFY(!area->HasFocus);
    QCOMPARE(area->SelLength(), 6);
}

void tst_TextAreaUndo::styleAndAlignment()
{
    TextAreaUndo area;
    area.SetAllowStyledText(true);
    area.SetText(QStringLiteral("first\nsecond\nthird"));
    QVERIFY(!area.SelBold());
    area.SetSelBold(true); // no selection: nothing
    QCOMPARE(area.SelAlignment(), Qt::Alignment(Qt::AlignLeft));
    area.SetSelStart(0);
    area.SetSelLength(5);
    area.SetSelBold(true);
    area.SetSelItalic(true);
    QVERIFY(area.SelBold());
    QVERIFY(area.SelItalic());
    QVERIFY(!area.SelUnderline());
    area.SetParaghraphAlignments({1, 2, 7});
    QTextBlock block = area.document()->begin();
    QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    block = block.next();
    QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QVERIFY(area.ParaghraphAlignments().isEmpty());
}

void tst_TextAreaUndo::replaceAll()
{
    TextAreaUndo area;
    area.SetText(QStringLiteral("banana"));
    area.StyleReplaceAll(QStringLiteral("a"), QStringLiteral("aa"));
    QCOMPARE(area.Text(), QStringLiteral("baanaanaa"));
    area.StyleReplace(QStringLiteral("NAA"), QStringLiteral("-"));
    QCOMPARE(area.Text(), QStringLiteral("baa-naa"));
    area.StyleReplaceAll(QString(), QStringLiteral("x"));
    area.setReadOnly(true);
    area.StyleReplaceAll(QStringLiteral("a"), QStringLiteral("o"));
    QCOMPARE(area.Text(), QStringLiteral("baa-naa"));
}

void tst_TextAreaUndo::doubleClickFromTicks()
{
    ticks = 10; // the tick clock starts with the program
    InputControlsQOZ::SetTickSourceForTests([this] { return ticks; });
    TextAreaUndo area;
    area.show();
    QSignalSpy doubles(&area, &TextAreaUndo::DoubleClick);
    const QPoint at(5, 5);
    QTest::mouseClick(area.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(doubles.count(), 0);
    ticks = 70; // 60 ticks later: the second press of a pair
    QTest::mouseClick(area.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(doubles.count(), 1);
    ticks = 80; // a third quick press starts a new pair
    QTest::mouseClick(area.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(doubles.count(), 1);
    ticks = 100;
    QTest::mouseClick(area.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(doubles.count(), 2);
}

void tst_TextAreaUndo::look()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* area = new TextAreaUndo;
    area->SetText(QStringLiteral("Borrowed for the summer.\nReturn with the case."));
    layout->addWidget(area);
    window.resize(260, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    grabTo(&window, QStringLiteral("TextAreaUndo"));
}

QTEST_MAIN(tst_TextAreaUndo)
#include "tst_TextAreaUndo.moc"
