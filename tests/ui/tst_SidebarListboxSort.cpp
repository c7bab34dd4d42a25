#include "SidebarListbox.h"
#include "SidebarListboxModel.h"

#include <QCollator>
#include <QDateTime>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<SidebarListbox> listOf(const QStringList& texts)
{
    auto list = std::make_unique<SidebarListbox>();
    list->resize(300, 220);
    list->SetDefaultRowHeight(22);
    for (const QString& t : texts)
        list->AddRow(t);
    return list;
}

QStringList column0(SidebarListbox& list)
{
    QStringList out;
    for (qint64 r = 0; r < list.ListCount(); ++r)
        out << list.Cell(r, 0);
    return out;
}

// -1, 0 or 1 as the sort sees it: the row comparison, else the texts themselves.
int compare(SidebarListbox& list, qint64 a, qint64 b)
{
    qint64 result = 0;
    if (list.Event_CompareRows(a, b, 0, result))
        return int(result);
    const int r = QString::compare(list.Cell(a, 0), list.Cell(b, 0), Qt::CaseInsensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace

class tst_SidebarListboxSort : public QObject
{
    Q_OBJECT

private slots:
    void compareTexts_data();
    void compareTexts();
    void mixedTextsFormAStrictWeakOrder();
    void compareTags_data();
    void compareTags();
    void holderComparisonComesFirst();
    void listHeaderStaysFirstBothWays();
    void scrolledRowIsNotTakenForTheHeader();
    void bothSortPathsAgree();
    void rowsAddedInSortOrderStandWhereASortPutsThem_data();
    void rowsAddedInSortOrderStandWhereASortPutsThem();
    void headerRowPressSortsAndReverses();
    void unsortableColumnIsOnlyRepainted();
    void headerClickReportsTheSortShown();
    void sortingColumnSetter();
    void selectionFollowsSortedRows();
};

void tst_SidebarListboxSort::compareTexts_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("result");
    QTest::newRow("10 vs 9") << "10" << "9" << true << 1;
    QTest::newRow("10 vs empty") << "10" << "" << true << 1;
    QTest::newRow("equal numbers") << "2.0" << "2" << true << 0;
    QTest::newRow("two texts") << "apple" << "Pear" << false << 0;
    // A number goes before a text; the old rule made "abc" a 0 here and so put it first.
    QTest::newRow("text vs number") << "abc" << "2" << true << 1;
    QTest::newRow("number vs text") << "2" << "10x" << true << -1;
    QTest::newRow("empty vs text") << "" << "abc" << true << -1;
}

void tst_SidebarListboxSort::compareTexts()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, answered);
    QFETCH(int, result);
    auto list = listOf({first, second});
    qint64 r = 99;
    QCOMPARE(list->Event_CompareRows(0, 1, 0, r), answered);
    if (answered)
        QCOMPARE(r, qint64(result));
    QVERIFY(!list->Event_CompareRows(0, 1, -1, r));
}

void tst_SidebarListboxSort::mixedTextsFormAStrictWeakOrder()
{
    // "abc" < "2" < "10x" < "abc" was the cycle; no triple may form one now.
    const QStringList values{"abc", "2", "10x", "", "10", "-3", "ABC", "9", "x9", "1e3", "Zebra", "0"};
    auto list = listOf(values);
    const int n = int(values.size());
    for (int a = 0; a < n; ++a) {
        QCOMPARE(compare(*list, a, a), 0);
        for (int b = 0; b < n; ++b) {
            QCOMPARE(compare(*list, a, b), -compare(*list, b, a));
            for (int c = 0; c < n; ++c) {
                if (compare(*list, a, b) < 0 && compare(*list, b, c) < 0)
                    QVERIFY2(compare(*list, a, c) < 0, qPrintable(values[a] + " " + values[b] + " " + values[c]));
                if (compare(*list, a, b) == 0 && compare(*list, b, c) == 0)
                    QCOMPARE(compare(*list, a, c), 0);
            }
        }
    }
    list->SetSortingColumn(0);
    QCOMPARE(column0(*list), (QStringList{"-3", "", "0", "2", "9", "10", "1e3", "10x", "abc", "ABC", "x9", "Zebra"}));
}

void tst_SidebarListboxSort::compareTags_data()
{
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("result");
    const QVariant date(QDateTime(QDate(2020, 5, 1), QTime(10, 0)));
    const QVariant later(QDateTime(QDate(2021, 5, 1), QTime(10, 0)));
    QTest::newRow("date before text") << date << QVariant(QStringLiteral("zzz")) << true << -1;
    QTest::newRow("text after date") << QVariant(QStringLiteral("zzz")) << date << true << 1;
    QTest::newRow("dates") << later << date << true << 1;
    QTest::newRow("false before true") << QVariant(false) << QVariant(true) << true << -1;
    QTest::newRow("empty before text") << QVariant() << QVariant(QStringLiteral("abc")) << true << -1;
    QTest::newRow("empty vs number") << QVariant() << QVariant(5) << true << -1;
    QTest::newRow("number vs empty") << QVariant(-5) << QVariant() << true << -1;
    QTest::newRow("two empty") << QVariant() << QVariant() << false << 0;
    QTest::newRow("numeric text") << QVariant(QStringLiteral("12")) << QVariant(3.5) << true << 1;
    QTest::newRow("texts ignore case") << QVariant(QStringLiteral("apple")) << QVariant(QStringLiteral("APPLE")) << true << 0;
    QTest::newRow("text before other") << QVariant(QStringLiteral("b")) << QVariant(QStringList{"a"}) << true << -1;
    QTest::newRow("number before text") << QVariant(100) << QVariant(QStringLiteral("a")) << true << -1;
}

void tst_SidebarListboxSort::compareTags()
{
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(bool, answered);
    QFETCH(int, result);
    auto list = listOf({"one", "two"});
    list->CompareRowsCellTag = true;
    list->SetCellTagAt(0, 0, first);
    list->SetCellTagAt(1, 0, second);
    qint64 r = 99;
    QCOMPARE(list->Event_CompareRows(0, 1, 0, r), answered);
    if (answered)
        QCOMPARE(r, qint64(result));
}

void tst_SidebarListboxSort::holderComparisonComesFirst()
{
    auto list = listOf({"1", "2", "3"});
    list->events.CompareRows = [](qint64 a, qint64 b, qint64, qint64& result) {
        result = a < b ? 1 : (a > b ? -1 : 0); // reverse of the row order
        return true;
    };
    list->SetSortingColumn(0);
    QCOMPARE(column0(*list), (QStringList{"3", "2", "1"}));
}

void tst_SidebarListboxSort::listHeaderStaysFirstBothWays()
{
    auto list = listOf({"b", "a", "c"});
    list->InsertRowSmartQOZ(0, QStringLiteral("zz Title"), false, QVariant(), PictureQOZ(), 0, true);
    list->SetSortingColumn(0);
    QCOMPARE(column0(*list), (QStringList{"zz Title", "a", "b", "c"}));
    list->SetColumnSortDirection(0, -1);
    list->Sort();
    QCOMPARE(column0(*list), (QStringList{"zz Title", "c", "b", "a"}));
}

void tst_SidebarListboxSort::scrolledRowIsNotTakenForTheHeader()
{
    // The row scrolled to the top is drawn under the header, but sorts by its own text.
    QStringList texts;
    for (int i = 0; i < 40; ++i)
        texts << QStringLiteral("%1").arg(40 - i, 2, 10, QLatin1Char('0'));
    auto list = listOf(texts);
    list->InsertRowSmartQOZ(0, QStringLiteral("Title"), false, QVariant(), PictureQOZ(), 0, true);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->SetScrollPosition(10);
    QCOMPARE(list->ScrollPosition(), 10);
    list->SetSortingColumn(0);
    QCOMPARE(list->Cell(0, 0), QStringLiteral("Title"));
    for (int r = 1; r <= 40; ++r)
        QCOMPARE(list->Cell(r, 0), QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0')));
}

void tst_SidebarListboxSort::bothSortPathsAgree()
{
    QRandomGenerator rng(16);
    const QStringList words{"Émile", "emile", "Zoë", "Ångström", "東京", "apple", "Apple", "10", "9", "", "3.5", "-1",
                            "x", "1e2", "abc", "ABC", "Ölfarbe", "oil"};
    QStringList texts;
    QVariantList tags;
    for (int i = 0; i < 300; ++i) {
        texts << words[rng.bounded(int(words.size()))];
        switch (rng.bounded(6)) {
        case 0: tags << QVariant(); break;
        case 1: tags << QVariant(rng.bounded(5)); break;
        case 2: tags << QVariant(bool(rng.bounded(2))); break;
        case 3: tags << QVariant(QDateTime(QDate(2000 + rng.bounded(3), 1, 1), QTime(0, 0))); break;
        case 4: tags << QVariant(words[rng.bounded(int(words.size()))]); break;
        default: tags << QVariant(QStringList{QStringLiteral("l")}); break;
        }
    }
    for (bool byTags : {false, true}) {
        for (qint64 direction : {1, -1}) {
            auto fast = listOf(texts);
            auto asked = listOf(texts);
            for (int i = 0; i < texts.size(); ++i) {
                fast->SetCellTagAt(i, 0, tags[i]);
                fast->SetRowTagAt(i, i);
                asked->SetCellTagAt(i, 0, tags[i]);
                asked->SetRowTagAt(i, i);
            }
            for (auto* l : {fast.get(), asked.get()}) {
                l->CompareRowsCellTag = byTags;
                l->SetColumnSortDirection(0, direction);
            }
            // A holder that answers nothing still makes the list compare pair by pair.
            asked->events.CompareRows = [](qint64, qint64, qint64, qint64&) { return false; };
            fast->SetSortingColumn(0);
            asked->SetSortingColumn(0);
            for (int i = 0; i < texts.size(); ++i)
                QCOMPARE(fast->RowTagAt(i), asked->RowTagAt(i));
            // Neighbours stand in the order the row comparison gives, pair by pair.
            QCollator collator{QLocale()};
            for (int i = 0; i + 1 < texts.size(); ++i) {
                qint64 result = 0;
                if (!fast->Event_CompareRows(i, i + 1, 0, result)) {
                    const int c = collator.compare(fast->Cell(i, 0).toCaseFolded(), fast->Cell(i + 1, 0).toCaseFolded());
                    result = c < 0 ? -1 : (c > 0 ? 1 : 0);
                }
                QVERIFY2(direction * result <= 0, qPrintable(fast->Cell(i, 0) + QLatin1String(" / ") + fast->Cell(i + 1, 0)));
            }
        }
    }
}

void tst_SidebarListboxSort::rowsAddedInSortOrderStandWhereASortPutsThem_data()
{
    QTest::addColumn<qint64>("column"); // -1: no sort column
    QTest::addColumn<qint64>("direction");
    QTest::addColumn<bool>("listHeader");
    QTest::addColumn<bool>("holderCompares");
    QTest::newRow("unsorted: in order of arrival") << qint64(-1) << qint64(1) << false << false;
    QTest::newRow("ascending") << qint64(1) << qint64(1) << false << false;
    QTest::newRow("descending") << qint64(1) << qint64(-1) << false << false;
    QTest::newRow("first column, under a list header") << qint64(0) << qint64(1) << true << false;
    QTest::newRow("descending, under a list header") << qint64(0) << qint64(-1) << true << false;
    QTest::newRow("the holder's comparison") << qint64(1) << qint64(1) << false << true;
}

void tst_SidebarListboxSort::rowsAddedInSortOrderStandWhereASortPutsThem()
{
    QFETCH(qint64, column);
    QFETCH(qint64, direction);
    QFETCH(bool, listHeader);
    QFETCH(bool, holderCompares);
    // Equal texts in several cases and accents, numbers among texts, empty texts: the rows added
    // one by one stand where a sort of all of them (stable: equal rows in order of arrival) puts
    // them.
    QRandomGenerator rng(23);
    const QStringList words{"Émile", "emile", "Zoë", "Ångström", "東京", "apple", "Apple", "10", "9", "", "3.5", "-1",
                            "x", "1e2", "abc", "ABC", "Ölfarbe", "oil", "Missing Item", "Code Scanned"};
    QList<QStringList> rows;
    for (int i = 0; i < 400; ++i)
        rows.append({words[rng.bounded(int(words.size()))], words[rng.bounded(int(words.size()))]});
    auto inPlace = listOf({});
    auto sorted = listOf({});
    for (auto* l : {inPlace.get(), sorted.get()}) {
        l->SetColumnCount(2);
        if (listHeader)
            l->InsertRowSmartQOZ(0, QStringLiteral("Title"), false, QVariant(-1), PictureQOZ(), 0, true);
        if (holderCompares) {
            // By the length of the texts: equal lengths in order of arrival.
            l->events.CompareRows = [l](qint64 a, qint64 b, qint64 c, qint64& result) {
                const qsizetype la = l->Cell(a, c).size(), lb = l->Cell(b, c).size();
                result = la < lb ? -1 : (la > lb ? 1 : 0);
                return true;
            };
        }
        l->SetColumnSortDirection(qMax<qint64>(column, 0), direction);
        l->SetSortingColumn(column);
    }
    for (int i = 0; i < rows.size(); ++i) {
        inPlace->AddRowInSortOrderQOZ(rows[i]);
        inPlace->SetRowTagAt(inPlace->LastIndex(), i);
        QCOMPARE(inPlace->Cell(inPlace->LastIndex(), 1), rows[i][1]);
        sorted->AddRowWithColumnsQOZ(rows[i]);
        sorted->SetRowTagAt(sorted->LastIndex(), i);
    }
    sorted->Sort();
    QCOMPARE(inPlace->ListCount(), sorted->ListCount());
    for (qint64 r = 0; r < sorted->ListCount(); ++r)
        QCOMPARE(inPlace->RowTagAt(r), sorted->RowTagAt(r));
    if (column < 0) {
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(inPlace->RowTagAt(i + (listHeader ? 1 : 0)).toInt(), i);
    }
}

void tst_SidebarListboxSort::headerRowPressSortsAndReverses()
{
    auto list = listOf({});
    list->SetColumnCount(2);
    list->SetColumnWidths(QStringLiteral("100,100"));
    list->InsertRowSmartQOZ(0, QStringLiteral("Name"), false, QVariant(), PictureQOZ(), 0, true);
    list->SetCell(0, 1, QStringLiteral("Year"));
    list->AddRow({QStringLiteral("b"), QStringLiteral("2001")});
    list->AddRow({QStringLiteral("a"), QStringLiteral("1999")});
    list->AddRow({QStringLiteral("c"), QStringLiteral("2000")});
    QList<qint64> pressed;
    int mouseUps = 0;
    list->events.HeaderPressed = [&](qint64 c) {
        pressed << c;
        return false;
    };
    list->events.MouseUp = [&](qint64, qint64) { ++mouseUps; };
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QWidget* vp = list->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(150, 10));
    QVERIFY(list->CurrentlyPressingHeader());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(150, 10));
    QVERIFY(!list->CurrentlyPressingHeader());
    QCOMPARE(list->HeadingIndex(), 1);
    QCOMPARE(list->SortedColumn(), 1);
    QCOMPARE(pressed, QList<qint64>{1});
    QCOMPARE(column0(*list), (QStringList{"Name", "a", "c", "b"}));
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(150, 10));
    QCOMPARE(list->ColumnSortDirection(1), -1);
    QCOMPARE(column0(*list), (QStringList{"Name", "b", "c", "a"}));
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(150, 10));
    QCOMPARE(list->ColumnSortDirection(1), 1);
    QCOMPARE(mouseUps, 0);
}

void tst_SidebarListboxSort::unsortableColumnIsOnlyRepainted()
{
    auto list = listOf({"b", "a"});
    list->InsertRowSmartQOZ(0, QStringLiteral("Name"), false, QVariant(), PictureQOZ(), 0, true);
    list->SetColumnSortType(0, 1);
    int pressed = 0;
    list->events.HeaderPressed = [&](qint64) {
        ++pressed;
        return false;
    };
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(pressed, 0);
    QCOMPARE(list->HeadingIndex(), -1);
    QCOMPARE(column0(*list), (QStringList{"Name", "b", "a"}));
}

// A click on the view's header tells the holder before the list sorts (it may take the click)
// and again after, when the column and direction are the ones shown.
void tst_SidebarListboxSort::headerClickReportsTheSortShown()
{
    auto list = listOf({"b", "a", "c"});
    list->SetHasHeader(true);
    list->SetHeaderAt(0, QStringLiteral("Name"));
    list->SetColumnSortDirection(0, 1);
    QStringList seen;
    list->events.HeaderPressed = [&](qint64 c) {
        seen << QStringLiteral("pressed %1 %2").arg(c).arg(list->ColumnSortDirection(c));
        return false;
    };
    list->events.HeaderSorted = [&](qint64 c) {
        seen << QStringLiteral("sorted %1 %2 %3").arg(c).arg(list->ColumnSortDirection(c)).arg(column0(*list).join(QString()));
    };
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QWidget* header = list->header()->viewport();
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(10, list->header()->height() / 2));
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(10, list->header()->height() / 2));
    QCOMPARE(seen, (QStringList{"pressed 0 1", "sorted 0 1 abc", "pressed 0 1", "sorted 0 -1 cba"}));
    // Taken by the holder: no sort, nothing sorted to report.
    seen.clear();
    list->events.HeaderPressed = [&](qint64) { return true; };
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(10, list->header()->height() / 2));
    QVERIFY(seen.isEmpty());
    QCOMPARE(column0(*list), (QStringList{"c", "b", "a"}));
    // Pressed from code: reported sorted as well.
    list->SetColumnCount(2);
    list->PressHeader(1);
    QCOMPARE(seen, QStringList{"sorted 1 1 cba"});
}

void tst_SidebarListboxSort::sortingColumnSetter()
{
    auto list = listOf({"b", "a"});
    list->SetColumnCount(3);
    list->SetSortingColumn(2);
    QCOMPARE(list->HeadingIndex(), 2);
    list->SetSortingColumn(7);
    QCOMPARE(list->HeadingIndex(), -1);
    list->PressHeader(0);
    QCOMPARE(list->HeadingIndex(), 0);
    list->PressHeader(0);
    QCOMPARE(list->ColumnSortDirection(0), 1);
    QCOMPARE(column0(*list), (QStringList{"a", "b"}));
}

void tst_SidebarListboxSort::selectionFollowsSortedRows()
{
    auto list = listOf({"d", "b", "a", "c"});
    list->SetSelectedRowIndex(1);
    list->SetSortingColumn(0);
    QCOMPARE(list->SelectedRowIndex(), 1);
    QCOMPARE(list->Cell(list->SelectedRowIndex(), 0), QStringLiteral("b"));
    list->SetColumnSortDirection(0, -1);
    list->Sort();
    QCOMPARE(list->Cell(list->SelectedRowIndex(), 0), QStringLiteral("b"));
}

QTEST_MAIN(tst_SidebarListboxSort)
#include "tst_SidebarListboxSort.moc"
