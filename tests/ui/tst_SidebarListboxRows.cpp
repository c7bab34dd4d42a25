#include "RuntimeException.h"
#include "SidebarListbox.h"
#include "SidebarListboxModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<SidebarListbox> makeList(int rows = 0, int columns = 1)
{
    auto list = std::make_unique<SidebarListbox>();
    list->resize(300, 220);
    list->SetDefaultRowHeight(22);
    list->SetColumnCount(columns);
    for (int r = 0; r < rows; ++r)
        list->AddRowSmartQOZ(QStringLiteral("Row %1").arg(r), false, r, PictureQOZ(), 0);
    return list;
}

} // namespace

class tst_SidebarListboxRows : public QObject
{
    Q_OBJECT

private slots:
    void modelPassesTester();
    void recordsMoveWithInsertRemoveAndSort();
    void rowWithoutRecordGetsDefault();
    void addingFormsSetTheirFields();
    void boundsAndOutOfBounds();
    void columnsFormAndCellTags();
    void cellCheckboxRaisesCellActionEveryTime();
    void selectedRowIndexSetter_data();
    void selectedRowIndexSetter();
    void headerRowsNeverStaySelected();
    void lastListIndexIsThePreviousSelection();
    void setListboxSelectionFallsBack();
    void selEndIndex();
    void entireListHeaderFollowsScrollPosition();
    void upkeepRepaintsLeftAndCoveredRows();
    void removeKeepsScrollWithinList();
    void expandAddsChildrenAndCollapseRemovesThem();
    void rowPictureFetchedOnce();
    void columnCountSetter();
    void actualColumnWidths();
    void adjustColumnWidthsLimits();
    void adjustColumnWidthsEmptyListDoesNotGrow();
    void indents_data();
    void indents();
    void columnFromXY_data();
    void columnFromXY();
    void openGivesDefaultsWithoutTouchingFilledRows();
    void displaySettersRepaint();
};

void tst_SidebarListboxRows::modelPassesTester()
{
    auto list = makeList(0, 3);
    QAbstractItemModelTester tester(list->Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list->AddRow({QStringLiteral("b"), QStringLiteral("2")});
    list->AddRow({QStringLiteral("a"), QStringLiteral("1")});
    list->InsertRowSmartQOZ(1, QStringLiteral("c"), false, 7, PictureQOZ(), 0, false);
    list->AddExpandableRow(QStringLiteral("parent"));
    list->events.ExpandRow = [&](qint64) {
        list->AddRow(QStringLiteral("child 1"));
        list->AddRow(QStringLiteral("child 2"));
    };
    list->SetExpanded(3, true);
    list->SetSortingColumn(0);
    list->SetColumnCount(2);
    list->SetColumnCount(4);
    list->SetExpanded(list->ListCount() - 3, false);
    list->RemoveRowAt(0);
    list->BeginBulkLoadQOZ();
    for (int i = 0; i < 50; ++i)
        list->AddRow(QString::number(i));
    list->EndBulkLoadQOZ();
    list->Model()->moveRowsTo(0, 2, 10);
    list->SetCell(2, 1, QStringLiteral("x"));
    list->RemoveAllRows();
    QCOMPARE(list->ListCount(), 0);
}

void tst_SidebarListboxRows::recordsMoveWithInsertRemoveAndSort()
{
    auto list = makeList(5, 2);
    list->SetCellTagAt(2, 1, QStringLiteral("cell of row 2"));
    list->SetRowShowCount(2, true);
    list->InsertRowSmartQOZ(2, QStringLiteral("new"), false, QStringLiteral("new tag"), PictureQOZ(), 0, false);
    QCOMPARE(list->RowTagAt(3), QVariant(2));
    QCOMPARE(list->CellTagAt(3, 1), QVariant(QStringLiteral("cell of row 2")));
    QVERIFY(list->RowShowCount(3));
    list->RemoveRowAt(0);
    QCOMPARE(list->RowTagAt(2), QVariant(2));
    // Sort descending by text: every row keeps its record.
    list->SetColumnSortDirection(0, -1);
    list->SetSortingColumn(0);
    for (qint64 r = 0; r < list->ListCount(); ++r) {
        const QString text = list->Cell(r, 0);
        if (text.startsWith(QLatin1String("Row ")))
            QCOMPARE(list->RowTagAt(r).toInt(), text.mid(4).toInt());
        else
            QCOMPARE(list->RowTagAt(r), QVariant(QStringLiteral("new tag")));
    }
    QCOMPARE(list->Cell(0, 0), QStringLiteral("Row 4"));
}

void tst_SidebarListboxRows::rowWithoutRecordGetsDefault()
{
    auto list = makeList();
    list->AddRowWithoutRecord({QStringLiteral("bare")});
    QVERIFY(!list->Model()->row(0).record);
    QVERIFY(!list->RowIsHeader(0));
    QVERIFY(!list->RowTagAt(0).isValid());
    QCOMPARE(list->RowTypeForIndex(0), 0);
    QVERIFY(list->Model()->row(0).record);
}

void tst_SidebarListboxRows::addingFormsSetTheirFields()
{
    auto list = makeList();
    list->AddRowSmartQOZ(QStringLiteral("LIBRARY"), true, QVariant(), PictureQOZ(), 0);
    QVERIFY(list->RowIsHeader(0));
    QCOMPARE(list->RowTypeForIndex(0), 0);
    list->AddExpandableRowSmartQOZ(QStringLiteral("folder"), false, 1, PictureQOZ(), 0);
    QCOMPARE(list->RowTypeForIndex(1), 1);
    list->AddRowSmartQOZ(QStringLiteral("item"), false, 2, PictureQOZ(), 12);
    QCOMPARE(list->CellAlignmentOffset(2, 0), 12);
    QCOMPARE(list->CellAlignmentOffset(2, 1), 0);
    list->AddRow(QStringList());
    QCOMPARE(list->ListCount(), 3);
}

void tst_SidebarListboxRows::boundsAndOutOfBounds()
{
    auto list = makeList(0, 2);
    QVERIFY(!list->RowInBounds(0));
    list->AddRow(QStringLiteral("a"));
    QVERIFY(list->RowInBounds(0));
    QVERIFY(!list->CellInBounds(0, 2));
    QVERIFY(!list->RowIsHeader(-1));
    QVERIFY(!list->RowIsHeader(1));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list->RowTagAt(1));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list->SetRowTagAt(-1, 3));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list->CellTagAt(5, 0));
}

void tst_SidebarListboxRows::columnsFormAndCellTags()
{
    auto list = makeList(0, 3);
    QStringList texts;
    for (int i = 0; i < 70; ++i)
        texts << QString::number(i);
    list->AddRowWithColumnsQOZ(texts);
    QCOMPARE(list->Cell(0, 64), QStringLiteral("64"));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list->Cell(0, 65));
    list->AddRowWithColumnsQOZ({});
    QCOMPARE(list->ListCount(), 1);
    list->AddRowWithCellTagsQOZ(QStringLiteral("a"), {QStringLiteral("x"), 5});
    QCOMPARE(list->CellTagAt(1, 0), QVariant(QStringLiteral("x")));
    QCOMPARE(list->CellTagAt(1, 1), QVariant(5));
    QVERIFY(!list->CellTagAt(1, 2).isValid());
    list->AddRowWithRowTagAndCellTagsQOZ(QStringLiteral("b"), 99, {1});
    QCOMPARE(list->RowTagAt(2), QVariant(99));
}

void tst_SidebarListboxRows::cellCheckboxRaisesCellActionEveryTime()
{
    auto list = makeList(2, 2);
    QList<QPair<qint64, qint64>> actions;
    list->events.CellAction = [&](qint64 r, qint64 c) { actions.append({r, c}); };
    list->SetCellCheckboxValueAt(1, 1, true);
    list->SetCellCheckboxValueAt(1, 1, true);
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.first(), qMakePair(qint64(1), qint64(1)));
    QVERIFY(list->CellCheck(1, 1));
}

void tst_SidebarListboxRows::selectedRowIndexSetter_data()
{
    QTest::addColumn<qint64>("index");
    QTest::addColumn<qint64>("selected");
    QTest::addColumn<int>("changes");
    QTest::newRow("past the end") << qint64(3) << qint64(0) << 0;
    QTest::newRow("far past") << qint64(7) << qint64(0) << 0;
    QTest::newRow("minus two") << qint64(-2) << qint64(0) << 0;
    QTest::newRow("header row") << qint64(1) << qint64(0) << 0;
    QTest::newRow("last row") << qint64(2) << qint64(2) << 1;
    QTest::newRow("same row again") << qint64(0) << qint64(0) << 1;
    QTest::newRow("none") << qint64(-1) << qint64(-1) << 1;
}

void tst_SidebarListboxRows::selectedRowIndexSetter()
{
    QFETCH(qint64, index);
    QFETCH(qint64, selected);
    QFETCH(int, changes);
    auto list = makeList(3);
    list->SetRowIsHeader(1, true);
    list->SetSelectedRowIndex(0);
    int changed = 0;
    list->events.Change = [&] { ++changed; };
    list->SetSelectedRowIndex(index);
    QCOMPARE(list->SelectedRowIndex(), selected);
    QCOMPARE(changed, changes);
}

void tst_SidebarListboxRows::headerRowsNeverStaySelected()
{
    auto list = makeList(5);
    list->SetMultipleSelection(true);
    list->SetRowIsHeader(1, true);
    int changed = 0;
    list->events.Change = [&] { ++changed; };
    // What a click does: the view selects the header row alone.
    list->selectionModel()->select(list->Model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(list->SelCount(), 0);
    QCOMPARE(list->SelectedRowIndex(), -1);
    changed = 0;
    QItemSelection sel;
    sel.select(list->Model()->index(0, 0), list->Model()->index(2, 0));
    list->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(list->SelCount(), 2);
    QVERIFY(list->Selected(0));
    QVERIFY(!list->Selected(1));
    QVERIFY(list->Selected(2));
    QCOMPARE(changed, 1);
    list->MouseStillDown = true;
    changed = 0;
    list->selectionModel()->select(list->Model()->index(4, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(changed, 0);
}

void tst_SidebarListboxRows::lastListIndexIsThePreviousSelection()
{
    auto list = makeList(4);
    QList<qint64> seen;
    list->events.Change = [&] { seen << list->LastListIndex(); };
    list->selectionModel()->select(list->Model()->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->Model()->index(3, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(seen, (QList<qint64>{-1, 2}));
}

void tst_SidebarListboxRows::setListboxSelectionFallsBack()
{
    auto list = makeList(5);
    list->SetRowTagAt(3, QStringLiteral("second"));
    list->SetRowIsHeader(1, true);
    list->SetListboxSelection(QStringLiteral("absent"), QStringLiteral("second"), 0);
    QCOMPARE(list->SelectedRowIndex(), 3);
    list->SetListboxSelection(QStringLiteral("absent"), QStringLiteral("also absent"), 4);
    QCOMPARE(list->SelectedRowIndex(), 4);
    list->SetListboxSelection(QStringLiteral("absent"), QStringLiteral("also absent"), 1);
    QCOMPARE(list->SelectedRowIndex(), 4);
}

void tst_SidebarListboxRows::selEndIndex()
{
    auto list = makeList(6);
    QCOMPARE(list->SelEndIndex(), -1);
    list->SetMultipleSelection(true);
    list->SetSelected(1, true);
    list->SetSelected(4, true);
    QCOMPARE(list->SelEndIndex(), 4);
    QCOMPARE(list->SelectedRowIndex(), 1);
}

void tst_SidebarListboxRows::entireListHeaderFollowsScrollPosition()
{
    auto list = makeList(0, 2);
    list->InsertRowSmartQOZ(0, QStringLiteral("Title"), false, QVariant(), PictureQOZ(), 0, true);
    for (int i = 0; i < 40; ++i)
        list->AddRow(QString::number(i));
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetScrollPosition(5);
    QCOMPARE(list->ScrollPosition(), 5);
    QVERIFY(list->VisualRowIsEntireListHeaderQOZ(5));
    QVERIFY(list->ActualRowIsEntireListHeaderQOZ(5));
    QVERIFY(!list->VisualRowIsEntireListHeaderQOZ(6));
    QVERIFY(!list->ActualRowIsEntireListHeaderQOZ(6));
}

void tst_SidebarListboxRows::upkeepRepaintsLeftAndCoveredRows()
{
    auto list = makeList(0, 1);
    list->InsertRowSmartQOZ(0, QStringLiteral("Title"), false, QVariant(), PictureQOZ(), 0, true);
    for (int i = 0; i < 40; ++i)
        list->AddRow(QString::number(i));
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->UpdateScrollbar();
    QCOMPARE(list->LastCustomHeaderRowDrawnAs(), 0);
    list->SetScrollPosition(3);
    list->UpdateScrollbar();
    QCOMPARE(list->LastCustomHeaderRowDrawnAs(), 3);
}

void tst_SidebarListboxRows::removeKeepsScrollWithinList()
{
    auto list = makeList(30);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetScrollPosition(30);
    const qint64 before = list->ScrollPosition();
    QVERIFY(before > 0);
    list->RemoveRowAt(29);
    QVERIFY(list->ScrollPosition() <= list->ListCount());
    list->RemoveRow(0);
    QCOMPARE(list->ListCount(), 28);
    list->RemoveAllRows();
    QCOMPARE(list->ScrollPosition(), 0);
    QCOMPARE(list->ListCount(), 0);
}

void tst_SidebarListboxRows::expandAddsChildrenAndCollapseRemovesThem()
{
    auto list = makeList();
    list->AllowExpandableRows = true;
    list->AddExpandableRowSmartQOZ(QStringLiteral("B folder"), false, QStringLiteral("b"), PictureQOZ(), 0);
    list->AddExpandableRowSmartQOZ(QStringLiteral("A folder"), false, QStringLiteral("a"), PictureQOZ(), 0);
    QStringList events;
    list->events.ExpandRow = [&](qint64 row) {
        events << QStringLiteral("expand %1").arg(row);
        const QString tag = list->RowTagAt(row).toString();
        list->AddRowSmartQOZ(tag + QStringLiteral(" child 2"), false, tag + QStringLiteral("2"), PictureQOZ(), 0);
        list->AddRowSmartQOZ(tag + QStringLiteral(" child 1"), false, tag + QStringLiteral("1"), PictureQOZ(), 0);
    };
    list->events.CollapseRow = [&](qint64 row) { events << QStringLiteral("collapse %1").arg(row); };
    list->SetExpanded(0, true);
    QCOMPARE(list->ListCount(), 4);
    QCOMPARE(list->Cell(1, 0), QStringLiteral("b child 2"));
    QCOMPARE(list->Cell(3, 0), QStringLiteral("A folder"));
    // Sorting orders the folders; children travel under their parent in their own order.
    list->SetSortingColumn(0);
    QCOMPARE(list->Cell(0, 0), QStringLiteral("A folder"));
    QCOMPARE(list->Cell(1, 0), QStringLiteral("B folder"));
    QCOMPARE(list->Cell(2, 0), QStringLiteral("b child 2"));
    QCOMPARE(list->RowTagAt(3), QVariant(QStringLiteral("b1")));
    list->SetSelectedRowIndex(1);
    list->Event_DoubleClick();
    QCOMPARE(list->ListCount(), 2);
    QCOMPARE(events, (QStringList{QStringLiteral("expand 0"), QStringLiteral("collapse 1")}));
    // Removing an expanded row collapses it first.
    list->SetExpanded(1, true);
    QCOMPARE(list->ListCount(), 4);
    list->RemoveRowAt(1);
    QCOMPARE(list->ListCount(), 1);
    QCOMPARE(events.last(), QStringLiteral("collapse 1"));
}

void tst_SidebarListboxRows::rowPictureFetchedOnce()
{
    auto list = makeList(2);
    int asked = 0;
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    list->events.GetCustomRowIcon = [&](qint64) {
        ++asked;
        return PictureQOZ(img, QImage());
    };
    QVERIFY(list->RowPictureRetina(0, false).isNull());
    QCOMPARE(asked, 0);
    QVERIFY(!list->RowPictureRetina(0, true).isNull());
    QVERIFY(!list->RowPictureRetina(0, true).isNull());
    QCOMPARE(asked, 1);
}

void tst_SidebarListboxRows::columnCountSetter()
{
    auto list = makeList(3, 4);
    list->SetHeadingIndex(3);
    list->SetColumnCount(2);
    QCOMPARE(list->HeadingIndex(), -1);
    QCOMPARE(list->SortedColumn(), -1);
    list->SetHeadingIndex(1);
    list->SetColumnCount(2);
    QCOMPARE(list->HeadingIndex(), 1);
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list->SetColumnCount(0));
    QCOMPARE(list->ColumnCount(), 2);
    QCOMPARE(list->HeadingIndex(), 1);
}

void tst_SidebarListboxRows::actualColumnWidths()
{
    auto list = makeList(0, 3);
    list->SetColumnWidths(QStringLiteral("10,200,16"));
    QCOMPARE(list->GetActualColumnWidths(16), QStringLiteral("16,200,16"));
    QCOMPARE(list->ColumnWidths(), QStringLiteral("10,200,16"));
    auto empty = makeList(0, 1);
    empty->SetColumnCount(1);
    QCOMPARE(empty->GetActualColumnWidths(0).count(QLatin1Char(',')), 0);
}

void tst_SidebarListboxRows::adjustColumnWidthsLimits()
{
    auto list = makeList(0, 2);
    list->AddRow({QStringLiteral("short"), QString(60, QLatin1Char('W'))});
    list->SetColumnMaxWidthActual(1, 100);
    list->AdjustColumnWidths();
    QCOMPARE(list->ColumnWidthActual(1), 100);
    list->SetColumnMinWidthActual(1, 120);
    list->AdjustColumnWidths();
    QCOMPARE(list->ColumnWidthActual(1), 120);
    // A holder's width counts for its rows.
    list->SetColumnMinWidthActual(1, -1);
    list->SetColumnMaxWidthActual(1, -1);
    list->events.GetCustomCellWidth = [](qint64, qint64 column, qint64& width) {
        width = 300;
        return column == 0;
    };
    list->AdjustColumnWidths();
    QCOMPARE(list->ColumnWidthActual(0), 304);
}

void tst_SidebarListboxRows::adjustColumnWidthsEmptyListDoesNotGrow()
{
    auto list = makeList(0, 2);
    list->AllowExpandableRows = true;
    list->SetColumnWidths(QStringLiteral("150,80"));
    list->AdjustColumnWidths();
    list->AdjustColumnWidths();
    list->AdjustColumnWidths();
    QCOMPARE(list->ColumnWidthActual(0), 150);
    QCOMPARE(list->ColumnWidthActual(1), 80);
    // With rows, column 0 gets the room for the disclosure triangle on top of what it measured.
    list->AddRow({QStringLiteral("a"), QStringLiteral("b")});
    list->AllowExpandableRows = false;
    list->AdjustColumnWidths();
    const qint64 plain = list->ColumnWidthActual(0);
    list->AllowExpandableRows = true;
    list->AdjustColumnWidths();
    QCOMPARE(list->ColumnWidthActual(0), plain + 13 + 16); // 16: the expandable indent
}

void tst_SidebarListboxRows::indents_data()
{
    QTest::addColumn<qint64>("style");
    QTest::addColumn<qint64>("level");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("skipIndent");
    QTest::addColumn<bool>("expandable");
    QTest::addColumn<qint64>("column");
    QTest::addColumn<qint64>("indent");
    QTest::newRow("plain") << qint64(1) << qint64(0) << false << false << false << qint64(0) << qint64(4);
    QTest::newRow("level 2 sidebar") << qint64(2) << qint64(2) << false << false << false << qint64(0) << qint64(40);
    QTest::newRow("level 2 sidebar header") << qint64(2) << qint64(2) << true << false << false << qint64(0) << qint64(28);
    QTest::newRow("level 2 sidebar skip") << qint64(2) << qint64(2) << false << true << false << qint64(0) << qint64(28);
    QTest::newRow("expandable col 0") << qint64(1) << qint64(0) << false << false << true << qint64(0) << qint64(20);
    QTest::newRow("expandable col 1") << qint64(1) << qint64(0) << false << false << true << qint64(1) << qint64(4);
}

void tst_SidebarListboxRows::indents()
{
    QFETCH(qint64, style);
    QFETCH(qint64, level);
    QFETCH(bool, header);
    QFETCH(bool, skipIndent);
    QFETCH(bool, expandable);
    QFETCH(qint64, column);
    QFETCH(qint64, indent);
    auto list = makeList(2, 2);
    list->SetBackgroundStyle(style);
    list->SetRowLevelQOZ(1, level);
    list->SetRowIsHeader(1, header);
    list->SkipDefaultIndent = skipIndent;
    list->AllowExpandableRows = expandable;
    QCOMPARE(list->AbsoluteCellIndentQOZ(1, column), indent);
    QCOMPARE(list->AbsoluteCellExtrasWidthQOZ(1, column), 0);
    QCOMPARE(list->AbsoluteCellIndentQOZ(2, column), 0);
}

void tst_SidebarListboxRows::columnFromXY_data()
{
    QTest::addColumn<qint64>("scroll");
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("column");
    QTest::newRow("left edge") << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("boundary") << qint64(0) << qint64(100) << qint64(0);
    QTest::newRow("next") << qint64(0) << qint64(101) << qint64(1);
    QTest::newRow("beyond") << qint64(0) << qint64(301) << qint64(-1);
    QTest::newRow("scrolled 49") << qint64(50) << qint64(49) << qint64(0);
    QTest::newRow("scrolled 51") << qint64(50) << qint64(51) << qint64(1);
}

void tst_SidebarListboxRows::columnFromXY()
{
    QFETCH(qint64, scroll);
    QFETCH(qint64, x);
    QFETCH(qint64, column);
    auto list = makeList(3, 3);
    list->resize(200, 150);
    list->SetColumnWidths(QStringLiteral("100,100,100"));
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetScrollPositionX(scroll);
    QCOMPARE(list->ScrollPositionX(), scroll);
    QCOMPARE(list->ColumnFromXY(x, 0, false), column);
}

void tst_SidebarListboxRows::openGivesDefaultsWithoutTouchingFilledRows()
{
    auto list = makeList(0, 3);
    list->SetHasHeader(true);
    list->AddRowWithoutRecord({QStringLiteral("from layout")});
    list->AddRowSmartQOZ(QStringLiteral("filled"), true, 5, PictureQOZ(), 0);
    int opened = 0;
    list->events.Open = [&] { ++opened; };
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QCOMPARE(opened, 1);
    QVERIFY(list->Model()->row(0).record);
    QCOMPARE(list->RowTagAt(1), QVariant(5));
    QVERIFY(list->RowIsHeader(1));
    QCOMPARE(list->ColumnMinWidthActual(2), 20);
    QCOMPARE(list->CellTextFont(), list->font().family());
    list->SetFontSize(13.9);
    QCOMPARE(list->CellFontSize(), 13);
}

void tst_SidebarListboxRows::displaySettersRepaint()
{
    auto list = makeList(3);
    list->SetBackgroundStyle(2);
    QCOMPARE(list->BackgroundStyle(), 2);
    list->SetShowGridLines(true);
    QVERIFY(list->ShowGridLines());
    list->SetAllowResizableColumnsFromRows(true);
    QVERIFY(list->AllowResizableColumnsFromRows());
    list->SetCellTextFont(QStringLiteral("Serif"));
    QCOMPARE(list->CellTextFont(), QStringLiteral("Serif"));
}

QTEST_MAIN(tst_SidebarListboxRows)
#include "tst_SidebarListboxRows.moc"
