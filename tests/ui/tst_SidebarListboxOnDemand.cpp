// Rows made on demand: a list that keeps only each row's tag and asks its holder's cell provider for
// texts, cell tags, check boxes and pictures. What callers read back, what a caller sets on such a
// row, sorting against a list filled the usual way, the selection through a sort, and a repaint
// after the holder's values changed.
#include "RuntimeException.h"
#include "SidebarListbox.h"
#include "SidebarListboxModel.h"

#include <QDateTime>
#include <QtTest>

#include <memory>

namespace {

// The holder's values: a row of texts and a row of cell tags per tag.
struct Holder
{
    QList<QStringList> texts;
    QList<QVariantList> tags;

    SidebarListbox::CellProvider provider(bool withTags)
    {
        SidebarListbox::CellProvider p;
        p.Text = [this](qint64 tag, qint64 column) { return texts.value(int(tag)).value(int(column)); };
        if (withTags)
            p.Tag = [this](qint64 tag, qint64 column) { return tags.value(int(tag)).value(int(column)); };
        return p;
    }
};

std::unique_ptr<SidebarListbox> makeList()
{
    auto list = std::make_unique<SidebarListbox>();
    list->resize(300, 220);
    list->SetDefaultRowHeight(22);
    list->SetColumnCount(2);
    return list;
}

std::vector<qint64> tagsUpTo(qsizetype n)
{
    std::vector<qint64> tags(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        tags[size_t(i)] = i;
    return tags;
}

QStringList column(SidebarListbox& list, qint64 c)
{
    QStringList out;
    for (qint64 r = 0; r < list.ListCount(); ++r)
        out << list.Cell(r, c);
    return out;
}

QList<qint64> rowTags(SidebarListbox& list)
{
    QList<qint64> out;
    for (qint64 r = 0; r < list.ListCount(); ++r)
        out << list.RowTagAt(r).toLongLong();
    return out;
}

} // namespace

class tst_SidebarListboxOnDemand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Texts, tags, check boxes and pictures come from the provider, row by row's tag.
    void cellsReadBack()
    {
        auto list = makeList();
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        SidebarListbox::CellProvider p;
        p.Text = [](qint64 tag, qint64 column) { return QStringLiteral("t%1c%2").arg(tag).arg(column); };
        p.Tag = [](qint64 tag, qint64 column) { return QVariant(tag * 10 + column); };
        p.CheckBox = [](qint64 tag, qint64 column, bool& checked) {
            checked = tag % 2 == 1;
            return column == 1;
        };
        p.Picture = [image](qint64 tag) { return tag == 3 ? PictureQOZ(image, image) : PictureQOZ(); };
        list->SetCellProviderQOZ(p);
        list->AddRowsOnDemandQOZ({5, 3, 8});
        QCOMPARE(list->ListCount(), 3);
        QCOMPARE(list->LastIndex(), 2);
        QVERIFY(list->RowIsOnDemandQOZ(1));
        QCOMPARE(column(*list, 0), (QStringList{"t5c0", "t3c0", "t8c0"}));
        QCOMPARE(column(*list, 1), (QStringList{"t5c1", "t3c1", "t8c1"}));
        QCOMPARE(rowTags(*list), (QList<qint64>{5, 3, 8}));
        QCOMPARE(list->CellTagAt(1, 1).toLongLong(), 31);
        QVERIFY(list->CellHasCheckboxQOZ(0, 1));
        QVERIFY(!list->CellHasCheckboxQOZ(0, 0));
        QVERIFY(list->CellCheck(1, 1));
        QVERIFY(!list->CellCheck(2, 1));
        QVERIFY(!list->RowPictureRetina(1, true).isNull());
        QVERIFY(list->RowPictureRetina(0, true).isNull());
        QVERIFY(!list->RowIsHeader(0));
        QCOMPARE(list->RowLevelQOZ(0), 0);
        QCOMPARE(list->Model()->data(list->Model()->index(2, 1)).toString(), QStringLiteral("t8c1"));

        // What a caller sets is kept and wins; the rest still comes from the provider.
        list->SetCell(1, 0, QStringLiteral("mine"));
        QCOMPARE(column(*list, 0), (QStringList{"t5c0", "mine", "t8c0"}));
        list->SetCellCheck(1, 1, false);
        QVERIFY(!list->CellCheck(1, 1));
        list->SetRowTextColor(2, Qt::blue); // the row gets a record of its own: its tag stays
        QCOMPARE(list->RowTagAt(2).toLongLong(), 8);
        list->SetCellHasCheckBoxQOZ(2, 0, true); // the cell gets a record: its tag stays
        QCOMPARE(list->CellTagAt(2, 0).toLongLong(), 80);
        QVERIFY(list->CellHasCheckboxQOZ(2, 0));
        list->SetRowTagAt(0, QStringLiteral("own"));
        QCOMPARE(list->RowTagAt(0).toString(), QStringLiteral("own"));
        list->SetCellTagAt(0, 0, 7);
        QCOMPARE(list->CellTagAt(0, 0).toInt(), 7);

        // A row filled the usual way stands beside them as it always did.
        list->AddRow(QStringList{"plain", "row"});
        QVERIFY(!list->RowIsOnDemandQOZ(3));
        QCOMPARE(list->Cell(3, 1), QStringLiteral("row"));
        QVERIFY(!list->RowTagAt(3).isValid());
        QVERIFY(!list->CellTagAt(3, 1).isValid());

        // Out of range as for any row.
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list->Cell(4, 0));
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list->RowTagAt(-1));
        list->RemoveRowAt(1);
        QCOMPARE(rowTags(*list).mid(1, 1), (QList<qint64>{8}));
        list->RemoveAllRows();
        QCOMPARE(list->ListCount(), 0);
    }

    // Sorting rows made on demand orders them exactly as the same rows filled the usual way, in
    // both directions, by texts or by cell tags.
    void sortMatchesFilledRows_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QVariantList>("tags");
        QTest::addColumn<bool>("byTag");
        const QString e = QStringLiteral("\u00C9mile");
        QTest::newRow("texts, case and accents") << QStringList{"b", "B", e, "emile", "Zed", "apple", "b", "\u00E9mile"}
                                                 << QVariantList{} << false;
        QTest::newRow("numbers") << QStringList{"10", "9", "2.5", "-1", "0", "10", "1e3"} << QVariantList{} << false;
        QTest::newRow("numbers, texts and empty") << QStringList{"b", "10", "", "abc", "9", "0", "", "same", "same", "2.5"}
                                                  << QVariantList{} << false;
        QTest::newRow("non-Latin and ties") << QStringList{"\u6771\u4EAC", "\u041C\u043E\u0441\u043A\u0432\u0430", "a",
                                                           "\u6771\u4EAC", "\u039E\u03AD\u03BD\u03B9\u03B1", "a"}
                                            << QVariantList{} << false;
        const QDateTime t0(QDate(2020, 1, 1), QTime(12, 0));
        QTest::newRow("tags: dates, numbers, texts, empty")
            << QStringList{"d2", "n5", "x", "d1", "e1", "n1", "e0", "b"}
            << QVariantList{t0.addDays(3), 5, QStringLiteral("x"), t0, QVariant(), 1.5, QString(), true} << true;
    }
    void sortMatchesFilledRows()
    {
        QFETCH(QStringList, texts);
        QFETCH(QVariantList, tags);
        QFETCH(bool, byTag);
        Holder holder;
        auto filled = makeList();
        auto onDemand = makeList();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QStringList row{texts.at(i), QString::number(i)};
            holder.texts << row;
            holder.tags << QVariantList{tags.value(i), QVariant()};
            filled->AddRow(row);
            filled->SetRowTagAt(filled->LastIndex(), qint64(i));
            if (byTag)
                filled->SetCellTagAt(filled->LastIndex(), 0, tags.value(i));
        }
        onDemand->SetCellProviderQOZ(holder.provider(byTag));
        onDemand->AddRowsOnDemandQOZ(tagsUpTo(texts.size()));
        filled->CompareRowsCellTag = byTag;
        onDemand->CompareRowsCellTag = byTag;
        for (qint64 direction : {1, -1}) {
            for (SidebarListbox* list : {filled.get(), onDemand.get()}) {
                list->SetColumnSortDirection(0, direction);
                list->SetHeadingIndex(0);
                list->Sort();
            }
            QCOMPARE(rowTags(*onDemand), rowTags(*filled));
            QCOMPARE(column(*onDemand, 0), column(*filled, 0));
        }
    }

    // The selection stays on its rows through a sort.
    void selectionFollowsSortedRows()
    {
        Holder holder;
        for (const char* t : {"d", "a", "c", "b"})
            holder.texts << QStringList{QString::fromLatin1(t)};
        auto list = makeList();
        list->SetMultipleSelection(true);
        list->SetCellProviderQOZ(holder.provider(false));
        list->AddRowsOnDemandQOZ(tagsUpTo(4));
        list->SetSelected(0, true); // "d"
        list->SetSelected(2, true); // "c"
        list->SetSortingColumn(0);
        QCOMPARE(column(*list, 0), (QStringList{"a", "b", "c", "d"}));
        QVERIFY(list->Selected(2));
        QVERIFY(list->Selected(3));
        QCOMPARE(list->SelCount(), 2);
        list->SetListboxSelection(QVariant(qint64(1)), QVariant(), -1); // the row tagged 1: "a"
        QCOMPARE(list->ListIndex(), 0);
    }

    // The holder's value changed after the fill: read and painted anew, the row shows it.
    void repaintShowsTheHoldersNewText()
    {
        Holder holder;
        holder.texts << QStringList{"short"} << QStringList{"other"};
        auto list = makeList();
        list->SetColumnWidths(QStringLiteral("200,60"));
        list->SetCellProviderQOZ(holder.provider(false));
        list->AddRowsOnDemandQOZ(tagsUpTo(2));
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        const QImage before = list->viewport()->grab().toImage();
        holder.texts[0][0] = QStringLiteral("A much longer title WWWWWW");
        QCOMPARE(list->Cell(0, 0), QStringLiteral("A much longer title WWWWWW"));
        list->viewport()->update();
        const QImage after = list->viewport()->grab().toImage();
        const int rh = int(list->DefaultRowHeight());
        QVERIFY(before.copy(0, 0, 200, rh) != after.copy(0, 0, 200, rh)); // the first row changed
        QCOMPARE(before.copy(0, rh, 200, rh), after.copy(0, rh, 200, rh)); // the second did not
    }
};

QTEST_MAIN(tst_SidebarListboxOnDemand)
#include "tst_SidebarListboxOnDemand.moc"
