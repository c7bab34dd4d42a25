// The shared picture loading of the lending lists: each finished picture reaches the rows whose
// tag carries its record, whatever kind of record, and none arrives after a stop.

#include "ListPictureLoad.h"
#include "SidebarListbox.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "ThreadQOZ.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

class tst_ListPictureLoad : public QObject
{
    Q_OBJECT

private slots:
    void picturesReachTheirRecordsRows_data();
    void picturesReachTheirRecordsRows();
    void nothingArrivesAfterAStop();
};

namespace {

// Rows: 0 Ann, 1 no record, 2 the item "X", 3 Ann again.
struct TaggedList {
    SidebarListbox list;
    std::shared_ptr<TK3BorrowerAccount> ann = std::make_shared<TK3BorrowerAccount>();
    std::shared_ptr<TK3Record> item = std::make_shared<TK3Record>(TK3Record::KindBook);
    ListPictureLoad load{&list, [this](qint64 row) { return list.RowTagAt(row); }, QStringLiteral("tmr"), nullptr};
    TaggedList()
    {
        ann->UniqueID = QStringLiteral("ANN");
        ann->FirstName = QStringLiteral("Ann");
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ann->SetUserIcon(red);
        item->UniqueID = QStringLiteral("X");
        item->Title = QStringLiteral("Ex");
        list.SetColumnCount(1);
        for (const QVariant& tag : {QVariant::fromValue(ann), QVariant(), QVariant::fromValue(item), QVariant::fromValue(ann)}) {
            list.AddRow(QStringLiteral("row"));
            list.SetRowTagAt(list.LastIndex(), tag);
        }
    }
    QString rowsWithPictures()
    {
        QStringList rows;
        for (qint64 row = 0; row < list.ListCount(); ++row) {
            if (!list.RowPictureRetina(row, false).isNull())
                rows.append(QString::number(row));
        }
        return rows.join(QLatin1Char(','));
    }
};

} // namespace

void tst_ListPictureLoad::picturesReachTheirRecordsRows_data()
{
    QTest::addColumn<bool>("borrowers");
    QTest::addColumn<QString>("rows");
    QTest::newRow("borrowers") << true << "0,3";
    QTest::newRow("items") << false << "2";
}

void tst_ListPictureLoad::picturesReachTheirRecordsRows()
{
    QFETCH(bool, borrowers);
    QFETCH(QString, rows);
    TaggedList tagged;
    QSignalSpy ended(&tagged.load, &ListPictureLoad::Ended);
    if (borrowers)
        tagged.load.LoadBorrowerPictures({tagged.ann});
    else
        tagged.load.LoadItemPictures({tagged.item});
    QVERIFY(tagged.load.Loading());
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(!tagged.load.Loading());
    QVERIFY(!tagged.load.Timer()->isActive());
    QCOMPARE(tagged.rowsWithPictures(), rows);
}

void tst_ListPictureLoad::nothingArrivesAfterAStop()
{
    TaggedList tagged;
    QSignalSpy ended(&tagged.load, &ListPictureLoad::Ended);
    tagged.load.LoadBorrowerPictures({tagged.ann});
    const QPointer<ThreadQOZ> loader = tagged.load.findChild<ThreadQOZ*>();
    QVERIFY(loader);
    tagged.load.Stop();
    QVERIFY(!tagged.load.Loading());
    // The loader has ended and is gone once Stop returns: one left running could outlive the
    // window, or the program at quit.
    QVERIFY(loader.isNull());
    QTest::qWait(100);
    QCOMPARE(tagged.rowsWithPictures(), QString());
    QCOMPARE(ended.count(), 0);
}

QTEST_MAIN(tst_ListPictureLoad)
#include "tst_ListPictureLoad.moc"
