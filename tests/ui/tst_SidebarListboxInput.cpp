#include "SidebarListbox.h"
#include "SidebarListboxModel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<SidebarListbox> shownList(const QStringList& texts, int columns = 1)
{
    auto list = std::make_unique<SidebarListbox>();
    list->resize(300, 224);
    list->SetDefaultRowHeight(22);
    list->SetColumnCount(columns);
    for (const QString& t : texts)
        list->AddRow(t.split(QLatin1Char('|')));
    list->show();
    list->activateWindow();
    list->setFocus();
    return list;
}

void typeKey(SidebarListbox& list, QChar c)
{
    QTest::keyClick(&list, c.toLatin1());
}

QPoint rowPoint(int row, int x = 20)
{
    return QPoint(x, row * 22 + 11);
}

} // namespace

class tst_SidebarListboxInput : public QObject
{
    Q_OBJECT

private slots:
    void typeAhead_data();
    void typeAhead();
    void autoRepeatIsIgnored();
    void noMatchWithRequiredSelectionKeepsIt();
    void lettersPassWhenSearchIsOff();
    void upArrowSkipsHeaders();
    void downArrowWithShiftExtendsAndScrolls();
    void rightArrowWithoutSelectionReachesHolder();
    void mouseDownColumnX_data();
    void mouseDownColumnX();
    void checkboxClickToggles();
    void shiftDragSelectsAroundHeaders();
    void columnEdgeDragResizes();
    void dragTextIsTabSeparated();
    void dragStartsWhenRowsMayMove_data();
    void dragStartsWhenRowsMayMove();
    void keysThatTypeNothingAreNoSearchText_data();
    void keysThatTypeNothingAreNoSearchText();
    void reorderAcrossHeaderIsRefused();
    void consumedWheelLeavesScroll();
    void doubleClickEditsTextFieldCell();
    void tabInARowOfTextCells_data();
    void tabInARowOfTextCells();
    void tabFollowsTheRowTheSortMoves();
    void returnThatEndsAnEditGoesNoFurther_data();
    void returnThatEndsAnEditGoesNoFurther();
    void typingInACellIsReported();
    void pasteIntoACellTakesNoLineEnd_data();
    void pasteIntoACellTakesNoLineEnd();
    void aCellsEditWidensWithItsText();
};

void tst_SidebarListboxInput::typeAhead_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<qint64>("selected");
    // A doubled letter typed quickly is two letters: "Alle" finds "Allen" (not "Ale", which finds nothing).
    QTest::newRow("double letter") << "Alle" << QList<int>{0, 5, 10, 15} << qint64(2);
    QTest::newRow("either case") << "aL" << QList<int>{0, 30} << qint64(1);
    QTest::newRow("restart after a second") << "ab" << QList<int>{0, 70} << qint64(4);
    QTest::newRow("same letter later") << "ll" << QList<int>{0, 25} << qint64(-1);
    QTest::newRow("no match clears") << "z" << QList<int>{0} << qint64(-1);
    QTest::newRow("headers skipped") << "p" << QList<int>{0} << qint64(5);
}

void tst_SidebarListboxInput::typeAhead()
{
    QFETCH(QString, keys);
    QFETCH(QList<int>, ticks);
    QFETCH(qint64, selected);
    auto list = shownList({"PEOPLE", "Alan", "Allen", "Alice", "Bob", "Pat"});
    list->SetRowIsHeader(0, true);
    list->SearchOnKeydown = true;
    double now = 1000;
    list->SetTickSourceQOZ([&] { return now; });
    list->SetSelectedRowIndex(3);
    for (int i = 0; i < keys.size(); ++i) {
        now = 1000 + ticks[i];
        typeKey(*list, keys[i]);
    }
    QCOMPARE(list->SelectedRowIndex(), selected);
}

void tst_SidebarListboxInput::autoRepeatIsIgnored()
{
    auto list = shownList({"Lara", "Lloyd", "Luke"});
    list->SearchOnKeydown = true;
    double now = 0;
    list->SetTickSourceQOZ([&] { return now; });
    typeKey(*list, QLatin1Char('l'));
    QCOMPARE(list->SelectedRowIndex(), 0);
    // A held key: its repeats are not consumed and leave the search as it was.
    now = 3;
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"), true);
    QVERIFY(!list->Event_KeyDown(QStringLiteral("l"), true));
    QApplication::sendEvent(list.get(), &repeat);
    now = 6;
    typeKey(*list, QLatin1Char('o'));
    QCOMPARE(list->SelectedRowIndex(), -1); // "lo": nothing; the repeats added no "l"
    now = 200;
    typeKey(*list, QLatin1Char('l'));
    now = 205;
    typeKey(*list, QLatin1Char('l'));
    QCOMPARE(list->SelectedRowIndex(), 1); // "ll" typed, not held
}

void tst_SidebarListboxInput::noMatchWithRequiredSelectionKeepsIt()
{
    auto list = shownList({"Alan", "Bob"});
    list->SearchOnKeydown = true;
    list->RequiresSelection = true;
    list->SetSelectedRowIndex(1);
    QVERIFY(!list->Event_KeyDown(QStringLiteral("q")));
    QCOMPARE(list->SelectedRowIndex(), 1);
}

void tst_SidebarListboxInput::lettersPassWhenSearchIsOff()
{
    auto list = shownList({"Alan", "Bob"});
    QStringList seen;
    list->events.KeyDown = [&](const QString& key) {
        seen << key;
        return false;
    };
    QVERIFY(!list->Event_KeyDown(QStringLiteral("b")));
    QCOMPARE(list->SelectedRowIndex(), -1);
    QCOMPARE(seen, QStringList{"b"});
}

void tst_SidebarListboxInput::upArrowSkipsHeaders()
{
    auto list = shownList({"HEAD", "one", "two", "SECTION", "three"});
    list->SetRowIsHeader(0, true);
    list->SetRowIsHeader(3, true);
    QStringList holder;
    list->events.KeyDown = [&](const QString& key) {
        holder << key;
        return false;
    };
    list->SetSelectedRowIndex(4);
    QTest::keyClick(list.get(), Qt::Key_Up);
    QCOMPARE(list->SelectedRowIndex(), 2);
    list->SetSelectedRowIndex(1);
    QTest::keyClick(list.get(), Qt::Key_Up);
    QCOMPARE(list->SelectedRowIndex(), 1);
    QTest::keyClick(list.get(), Qt::Key_Down);
    QCOMPARE(list->SelectedRowIndex(), 2);
    QTest::keyClick(list.get(), Qt::Key_Down);
    QCOMPARE(list->SelectedRowIndex(), 4);
    QVERIFY(holder.isEmpty());
}

void tst_SidebarListboxInput::downArrowWithShiftExtendsAndScrolls()
{
    QStringList rows;
    for (int i = 0; i < 30; ++i)
        rows << QStringLiteral("row %1").arg(i);
    auto list = shownList(rows);
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetMultipleSelection(true);
    list->SetRowIsHeader(13, true);
    list->SetSelectedRowIndex(12);
    QTest::keyClick(list.get(), Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(list->Selected(12));
    QVERIFY(!list->Selected(13));
    QVERIFY(list->Selected(14));
    const qint64 visible = list->VisibleRowCountQOZ();
    QCOMPARE(list->ScrollPosition(), 14 - visible + 1);
}

void tst_SidebarListboxInput::rightArrowWithoutSelectionReachesHolder()
{
    auto list = shownList({"a"});
    list->SearchOnKeydown = true;
    QStringList holder;
    list->events.KeyDown = [&](const QString& key) {
        holder << key;
        return false;
    };
    QVERIFY(!list->Event_KeyDown(QString(QChar(29))));
    QCOMPARE(holder, QStringList{QString(QChar(29))});
}

void tst_SidebarListboxInput::mouseDownColumnX_data()
{
    QTest::addColumn<int>("scroll");
    QTest::addColumn<int>("x");
    QTest::addColumn<qint64>("column");
    QTest::addColumn<qint64>("columnX");
    QTest::newRow("unscrolled first") << 0 << 30 << qint64(0) << qint64(30);
    QTest::newRow("unscrolled second") << 0 << 230 << qint64(1) << qint64(30);
    // Scrolled 50 pixels: the second column is drawn from x 150, so x 170 lies 20 pixels into it.
    QTest::newRow("scrolled first") << 50 << 10 << qint64(0) << qint64(60);
    QTest::newRow("scrolled second") << 50 << 170 << qint64(1) << qint64(20);
}

void tst_SidebarListboxInput::mouseDownColumnX()
{
    QFETCH(int, scroll);
    QFETCH(int, x);
    QFETCH(qint64, column);
    QFETCH(qint64, columnX);
    auto list = shownList({"a|b", "c|d"}, 2);
    list->SetColumnWidths(QStringLiteral("200,200"));
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetScrollPositionX(scroll);
    QCOMPARE(list->ScrollPositionX(), scroll);
    qint64 gotColumn = -5, gotX = -5, gotRow = -5;
    list->events.MouseDown = [&](qint64, qint64, qint64 cx, qint64 row, qint64 c) {
        gotColumn = c;
        gotX = cx;
        gotRow = row;
        return true;
    };
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rowPoint(1, x));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rowPoint(1, x));
    QCOMPARE(gotRow, 1);
    QCOMPARE(gotColumn, column);
    QCOMPARE(gotX, columnX);
}

void tst_SidebarListboxInput::checkboxClickToggles()
{
    auto list = shownList({"first", "second"});
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetCellHasCheckBoxQOZ(1, 0, true);
    int actions = 0;
    QList<qint64> clicks;
    list->events.CellAction = [&](qint64, qint64) { ++actions; };
    list->events.CellClick = [&](qint64 row, qint64, qint64, qint64) {
        clicks << row;
        return false;
    };
    // The box starts at the cell indent (4) and is 14 wide: 4 pixels past it still hit.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(1, 21));
    QVERIFY(list->CellCheck(1, 0));
    QCOMPARE(actions, 1);
    QVERIFY(clicks.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(1, 60));
    QVERIFY(list->CellCheck(1, 0));
    QCOMPARE(clicks, QList<qint64>{1});
}

void tst_SidebarListboxInput::shiftDragSelectsAroundHeaders()
{
    auto list = shownList({"0", "1", "2", "3", "HEAD", "5", "6", "7"});
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetMultipleSelection(true);
    list->SetRowIsHeader(4, true);
    list->events.MouseDown = [](qint64, qint64, qint64, qint64, qint64) { return true; };
    list->SetSelectedRowIndex(2);
    QWidget* vp = list->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::ShiftModifier, rowPoint(2));
    QTest::mouseEvent(QTest::MouseMove, vp, Qt::LeftButton, Qt::ShiftModifier, rowPoint(6));
    QMouseEvent move(QEvent::MouseMove, rowPoint(6), vp->mapToGlobal(rowPoint(6)), Qt::NoButton, Qt::LeftButton,
                     Qt::ShiftModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::ShiftModifier, rowPoint(6));
    QList<qint64> selected;
    for (qint64 r = 0; r < list->ListCount(); ++r) {
        if (list->Selected(r))
            selected << r;
    }
    QCOMPARE(selected, (QList<qint64>{2, 3, 5, 6}));
}

void tst_SidebarListboxInput::columnEdgeDragResizes()
{
    auto list = shownList({"a|b", "c|d"}, 2);
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetColumnWidths(QStringLiteral("100,100"));
    list->SetAllowResizableColumns(true);
    list->SetAllowResizableColumnsFromRows(true);
    list->SetColumnMinWidthActual(0, 40);
    QWidget* vp = list->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, rowPoint(1, 98), vp->mapToGlobal(rowPoint(1, 98)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    QMouseEvent drag(QEvent::MouseMove, rowPoint(1, 150), vp->mapToGlobal(rowPoint(1, 150)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &drag);
    QCOMPARE(list->ColumnWidthActual(0), 152);
    QMouseEvent tooFar(QEvent::MouseMove, rowPoint(1, 5), vp->mapToGlobal(rowPoint(1, 5)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &tooFar);
    QCOMPARE(list->ColumnWidthActual(0), 40);
    QMouseEvent release(QEvent::MouseButtonRelease, rowPoint(1, 5), vp->mapToGlobal(rowPoint(1, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    // Three pixels left of the edge is inside the column, not on its edge.
    int downs = 0;
    list->events.MouseDown = [&](qint64, qint64, qint64, qint64, qint64) {
        ++downs;
        return false;
    };
    QTest::mouseClick(vp, Qt::LeftButton, {}, rowPoint(1, 37));
    QCOMPARE(downs, 1);
    QCOMPARE(list->ColumnWidthActual(0), 40);
}

void tst_SidebarListboxInput::dragTextIsTabSeparated()
{
    auto list = shownList({"a|b|c", "d||f", "g|h|i"}, 3);
    list->SetHasHeader(true);
    list->SetHeaderAt(0, QStringLiteral("One"));
    list->SetHeaderAt(1, QStringLiteral("Two"));
    list->SetHeaderAt(2, QStringLiteral("Three"));
    list->AllowRowDragging = true;
    list->SetMultipleSelection(true);
    list->SetSelected(1, true);
    list->SetSelected(2, true);
    QMimeData some;
    QVERIFY(list->Event_DragRow(some, 1));
    const QString eol = QStringLiteral("\n");
    QCOMPARE(some.text(), QStringLiteral("d\t\tf") + eol + QStringLiteral("g\th\ti"));
    list->SetSelected(0, true);
    QMimeData all;
    QVERIFY(list->Event_DragRow(all, 0));
    QVERIFY(all.text().startsWith(QStringLiteral("One\tTwo\tThree") + eol + QStringLiteral("a\tb\tc")));
    list->AllowRowDragging = false;
    QMimeData none;
    QVERIFY(!list->Event_DragRow(none, 0));
    list->events.DragRow = [](QMimeData& d, qint64) {
        d.setText(QStringLiteral("mine"));
        return true;
    };
    QMimeData holders;
    QVERIFY(list->Event_DragRow(holders, 0));
    QCOMPARE(holders.text(), QStringLiteral("mine"));
}

void tst_SidebarListboxInput::dragStartsWhenRowsMayMove_data()
{
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<bool>("reorder");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("text");
    QTest::newRow("neither") << false << false << false << QString();
    QTest::newRow("reorder only (the collections sidebar)") << false << true << true << QString();
    QTest::newRow("dragging") << true << false << true << QStringLiteral("b");
    QTest::newRow("both") << true << true << true << QStringLiteral("b");
}

// A press on a row and a move of the mouse with the button held: a drag starts when rows may be
// dragged out or moved within the list, carrying the row's text only when they may leave it.
void tst_SidebarListboxInput::dragStartsWhenRowsMayMove()
{
    QFETCH(bool, dragging);
    QFETCH(bool, reorder);
    QFETCH(bool, started);
    QFETCH(QString, text);
    auto list = shownList({"a", "b", "c", "d"});
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->AllowRowDragging = dragging;
    list->AllowRowReorder = reorder;
    QWidget* vp = list->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(1));
    QCOMPARE(list->SelectedRowIndex(), 1);
    // The first move past the drag distance readies the drag, the next one starts it.
    for (int step = 1; step <= 3; ++step) {
        const QPoint at = rowPoint(1) + QPoint(0, step * (QApplication::startDragDistance() + 2));
        QMouseEvent move(QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    // The drag (over at once offscreen) is deleted when control returns to the event loop.
    const QList<QDrag*> drags = list->findChildren<QDrag*>();
    QCOMPARE(!drags.isEmpty(), started);
    if (started) {
        QVERIFY(drags.last()->mimeData());
        QCOMPARE(drags.last()->mimeData()->text(), text);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowPoint(3));
}

void tst_SidebarListboxInput::keysThatTypeNothingAreNoSearchText_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("tab") << QString(QChar(9));
    QTest::newRow("escape") << QString(QChar(27));
}

// A key that types nothing, between two letters, neither clears the selection nor joins the typed
// text; a letter that matches nothing still clears it.
void tst_SidebarListboxInput::keysThatTypeNothingAreNoSearchText()
{
    QFETCH(QString, key);
    auto list = shownList({"Alpha", "Beta", "Gamma", "Gold", "Delta"});
    list->SearchOnKeydown = true;
    double now = 1000;
    list->SetTickSourceQOZ([&] { return now; });
    typeKey(*list, QLatin1Char('g'));
    QCOMPARE(list->SelectedRowIndex(), 2);
    now += 5;
    QVERIFY(!list->Event_KeyDown(key));
    QCOMPARE(list->SelectedRowIndex(), 2);
    now += 5;
    typeKey(*list, QLatin1Char('o'));
    QCOMPARE(list->SelectedRowIndex(), 3); // "go": Gold
    now += 100;
    typeKey(*list, QLatin1Char('q'));
    QCOMPARE(list->SelectedRowIndex(), -1);
    // The same through the key itself.
    now += 100;
    typeKey(*list, QLatin1Char('b'));
    QCOMPARE(list->SelectedRowIndex(), 1);
    QTest::keyClick(list.get(), Qt::Key_Escape);
    QCOMPARE(list->SelectedRowIndex(), 1);
}

void tst_SidebarListboxInput::reorderAcrossHeaderIsRefused()
{
    auto list = shownList({"0", "1", "2", "3", "HEAD", "5", "6"});
    list->SetRowIsHeader(4, true);
    QSignalSpy beeps(list.get(), &SidebarListbox::beeped);
    QList<qint64> passed;
    list->events.DragReorderRows = [&](qint64 position, qint64) {
        passed << position;
        return false;
    };
    list->SetSelectedRowIndex(6);
    QVERIFY(list->Event_DragReorderRows(2, -1));
    QCOMPARE(beeps.count(), 1);
    QVERIFY(!list->Event_DragReorderRows(5, -1));
    QCOMPARE(passed, QList<qint64>{5});
    list->SetHighlightRow(3);
    QCOMPARE(list->GetHighlightRow(), 3);
    list->SetHighlightRow(-1);
    QCOMPARE(list->GetHighlightRow(), -1);
}

void tst_SidebarListboxInput::consumedWheelLeavesScroll()
{
    QStringList rows;
    for (int i = 0; i < 50; ++i)
        rows << QString::number(i);
    auto list = shownList(rows);
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->events.MouseWheel = [](qint64, qint64, qint64, qint64) { return true; };
    QVERIFY(list->Event_MouseWheel(5, 5, 0, 4));
    QCOMPARE(list->ScrollPosition(), 0);
    list->events.MouseWheel = nullptr;
    QVERIFY(list->Event_MouseWheel(5, 5, 0, 4));
    QCOMPARE(list->ScrollPosition(), 4);
}

void tst_SidebarListboxInput::doubleClickEditsTextFieldCell()
{
    auto list = shownList({"edit me", "other"});
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetCellTypeAt(0, 0, 3);
    list->SetSelectedRowIndex(0);
    int doubles = 0;
    list->events.DoubleClick = [&] { ++doubles; };
    QVERIFY(!list->Event_CellClick(0, 0, 30, 5));
    list->Event_DoubleClick();
    QCOMPARE(doubles, 1);
    QVERIFY(list->isPersistentEditorOpen(list->Model()->index(0, 0)) ||
            list->viewport()->findChild<QLineEdit*>() != nullptr);
}

void tst_SidebarListboxInput::tabInARowOfTextCells_data()
{
    QTest::addColumn<QList<int>>("textColumns"); // the text cells of every row
    QTest::addColumn<int>("column");             // the cell edited in row 0
    QTest::addColumn<bool>("back");              // Shift+Tab
    QTest::addColumn<int>("nextRow");            // the cell edited after the key; -1: none
    QTest::addColumn<int>("nextColumn");
    QTest::newRow("name, Tab: its value") << QList<int>{0, 1} << 0 << false << 0 << 1;
    QTest::newRow("value, Shift+Tab: its name") << QList<int>{0, 1} << 1 << true << 0 << 0;
    QTest::newRow("value, Tab: the edit ends") << QList<int>{0, 1} << 1 << false << -1 << -1;
    QTest::newRow("name, Shift+Tab: the edit ends") << QList<int>{0, 1} << 0 << true << -1 << -1;
    QTest::newRow("skips a cell that is no text") << QList<int>{0, 2} << 0 << false << 0 << 2;
    // One text cell a row: Tab goes on as the view takes it, to the row below.
    QTest::newRow("one text cell a row") << QList<int>{0} << 0 << false << 1 << 0;
}

void tst_SidebarListboxInput::tabInARowOfTextCells()
{
    QFETCH(QList<int>, textColumns);
    QFETCH(int, column);
    QFETCH(bool, back);
    QFETCH(int, nextRow);
    QFETCH(int, nextColumn);
    auto list = shownList({"|||", "|||"}, 3);
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    for (int row = 0; row < 2; ++row)
        for (int c : textColumns)
            list->SetCellTypeAt(row, c, 3);
    list->EditCell(0, column);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    const QPointer<QWidget> first = QApplication::focusWidget();
    QTest::keyClicks(first, QStringLiteral("Color"));
    QTest::keyClick(first, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    // The text typed is kept in its own cell, and no other.
    QCOMPARE(list->Cell(0, column), QStringLiteral("Color"));
    for (int c = 0; c < 3; ++c)
        QCOMPARE(list->Cell(0, c).isEmpty(), c != column);
    if (nextRow == -1) {
        QVERIFY(!list->IsEditingQOZ());
        return;
    }
    QVERIFY(list->IsEditingQOZ());
    QCOMPARE(list->currentIndex().row(), nextRow);
    QCOMPARE(list->currentIndex().column(), nextColumn);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) && QApplication::focusWidget() != first);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Brown"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return ends the edit once the key is handled.
    QTRY_VERIFY(!list->IsEditingQOZ());
    QCOMPARE(list->Cell(nextRow, nextColumn), QStringLiteral("Brown"));
    QCOMPARE(list->Cell(0, column), QStringLiteral("Color"));
}

void tst_SidebarListboxInput::returnThatEndsAnEditGoesNoFurther_data()
{
    QTest::addColumn<bool>("throughTheEditor"); // typed into the open cell, or sent to the list
    QTest::addColumn<int>("key");
    QTest::newRow("Return in the cell") << true << int(Qt::Key_Return);
    QTest::newRow("keypad Enter in the cell") << true << int(Qt::Key_Enter);
    QTest::newRow("Return to the list") << false << int(Qt::Key_Return);
    QTest::newRow("keypad Enter to the list") << false << int(Qt::Key_Enter);
}

// A Return while a cell is open ends the edit, keeping its text, and reaches neither the holder's
// keys (which start an edit on Return) nor the window.
void tst_SidebarListboxInput::returnThatEndsAnEditGoesNoFurther()
{
    QFETCH(bool, throughTheEditor);
    QFETCH(int, key);
    auto list = shownList({"Brown", "Green"});
    QVERIFY(QTest::qWaitForWindowActive(list.get()));
    list->SetCellTypeAt(0, 0, 3);
    QStringList keys;
    list->events.KeyDown = [&keys](const QString& pressed) {
        keys << pressed;
        return true;
    };
    list->EditCell(0, 0);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QPointer<QWidget> editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Color"));
    QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QApplication::sendEvent(throughTheEditor ? editor.data() : static_cast<QWidget*>(list.get()), &press);
    QVERIFY(press.isAccepted());
    QTRY_VERIFY(!list->IsEditingQOZ());
    QCOMPARE(list->Cell(0, 0), QStringLiteral("Color"));
    QCOMPARE(QApplication::focusWidget(), list.get());
    QVERIFY(keys.isEmpty());
}

// A holder that sorts when a cell's edit ends (the item editor's credits) moves the row: Tab
// still goes on to that row's next cell.
void tst_SidebarListboxInput::tabFollowsTheRowTheSortMoves()
{
    auto list = shownList({"m|1", "x|2"}, 2);
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 2; ++c)
            list->SetCellTypeAt(row, c, 3);
    list->SetSortingColumn(0);
    list->events.CellAction = [&list](qint64, qint64) { list->Sort(); };
    list->EditCell(0, 0);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    const QPointer<QWidget> first = QApplication::focusWidget();
    QTest::keyClicks(first, QStringLiteral("z"));
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(list->Cell(1, 0), QStringLiteral("z"));
    QVERIFY(list->IsEditingQOZ());
    QCOMPARE(list->currentIndex().row(), 1);
    QCOMPARE(list->currentIndex().column(), 1);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) && QApplication::focusWidget() != first);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Brown"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!list->IsEditingQOZ());
    QCOMPARE(list->Cell(0, 0) + QLatin1Char('|') + list->Cell(0, 1), QStringLiteral("x|2"));
    QCOMPARE(list->Cell(1, 0) + QLatin1Char('|') + list->Cell(1, 1), QStringLiteral("z|Brown"));
}

void tst_SidebarListboxInput::typingInACellIsReported()
{
    auto list = shownList({"Alice|Author"}, 2);
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetCellTypeAt(0, 1, 3);
    QSignalSpy typed(list.get(), &SidebarListbox::cellTextEdited);
    list->EditCell(0, 1);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    // Opening the cell is no typing.
    QCOMPARE(typed.count(), 0);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ed"));
    QCOMPARE(typed.count(), 2);
    QCOMPARE(typed.last().at(0).toLongLong(), 0);
    QCOMPARE(typed.last().at(1).toLongLong(), 1);
    // The cell takes the text only when the edit ends.
    QCOMPARE(list->Cell(0, 1), QStringLiteral("Author"));
    list->CommitOpenEditQOZ();
    QCOMPARE(list->Cell(0, 1), QStringLiteral("Ed"));
    QVERIFY(!list->IsEditingQOZ());
}

// A cell's edit takes a pasted text as the program's one-line fields do, by its keys and its own
// context menu: without the line end at its end, reported as typing, and one Undo brings back the
// text before it.
void tst_SidebarListboxInput::pasteIntoACellTakesNoLineEnd_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    for (const char* road : {"Ctrl+V", "Shift+Insert", "context menu"}) {
        QTest::addRow("%s, a word with LF", road) << road << "Ed\n" << "AlEd";
        QTest::addRow("%s, a word with CR LF", road) << road << "Ed\r\n" << "AlEd";
        QTest::addRow("%s, a word and a blank", road) << road << "Ed " << "AlEd ";
        QTest::addRow("%s, only LF", road) << road << "\n" << "Al";
    }
}

void tst_SidebarListboxInput::pasteIntoACellTakesNoLineEnd()
{
    QFETCH(QString, road);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    auto list = shownList({"Alice|Author"}, 2);
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetCellTypeAt(0, 1, 3);
    QSignalSpy typed(list.get(), &SidebarListbox::cellTextEdited);
    list->EditCell(0, 1);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    cell->selectAll();
    QTest::keyClicks(cell, QStringLiteral("Al"));
    const int typing = int(typed.count());
    QApplication::clipboard()->setText(pasted);
    if (road == QLatin1String("Ctrl+V")) {
        QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    } else if (road == QLatin1String("Shift+Insert")) {
        QTest::keyClick(cell, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2), cell->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(cell, &menuKey);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* paste = nullptr;
        for (QAction* action : menu->actions())
            if (QString(action->text()).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == QLatin1String("Paste"))
                paste = action;
        QVERIFY(paste && paste->isEnabled());
        paste->trigger();
        menu->close();
    }
    QCOMPARE(cell->text(), shown);
    QCOMPARE(typed.count() > typing, shown != QLatin1String("Al"));
    if (shown != QLatin1String("Al")) {
        QTest::keyClick(cell, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell->text(), QStringLiteral("Al"));
        QTest::keyClick(cell, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell->text(), QStringLiteral("Author"));
        cell->redo();
        QCOMPARE(cell->text(), QStringLiteral("Al"));
        cell->redo();
    }
    list->CommitOpenEditQOZ();
    QCOMPARE(list->Cell(0, 1), shown);
}

// A cell's edit widens with a long text, as far as the list's right edge, and keeps the cell's
// width for a short one.
void tst_SidebarListboxInput::aCellsEditWidensWithItsText()
{
    auto list = shownList({"Alice|Author"}, 2);
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetCellTypeAt(0, 0, 3);
    list->EditCell(0, 0);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const int shortWidth = cell->width();
    QVERIFY(shortWidth < list->viewport()->width());
    QTest::keyClicks(cell, QString(60, QLatin1Char('w')));
    QVERIFY(cell->width() > shortWidth);
    QVERIFY(cell->geometry().right() < list->viewport()->width());
    cell->setText(QStringLiteral("A"));
    QCOMPARE(cell->width(), shortWidth);
}

QTEST_MAIN(tst_SidebarListboxInput)
#include "tst_SidebarListboxInput.moc"
