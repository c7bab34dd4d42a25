#include "PictureDifference.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "ThreadGetBorrowerIcons.h"
#include "ThreadGetItemIcons.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

namespace {

std::shared_ptr<TK3Record> makeItem(const QString& id, qint64 kind = TK3Record::KindMovie)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->UniqueID = id;
    item->Title = id;
    return item;
}

std::shared_ptr<TK3BorrowerAccount> makeBorrower(const QString& id)
{
    auto borrower = std::make_shared<TK3BorrowerAccount>();
    borrower->UniqueID = id;
    borrower->FirstName = id;
    return borrower;
}

// Polls a loader as a window's timer does, collecting every hand-over, until it ends.
struct Collected {
    QList<QStringList> itemBatches;
    QList<QStringList> accountBatches;
    QHash<QString, PictureQOZ> items;
    QHash<QString, PictureQOZ> accounts;
};

template <typename Handler>
bool pollUntilEnded(ThreadQOZ& thread, Handler handler)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        if (thread.ServicePause([&](qint64 reason) { handler(reason); }) == ThreadQOZ::ServiceResult::Ended)
            return true;
        QThread::msleep(2);
    }
    return false;
}

} // namespace

class tst_itemiconloaders : public QObject
{
    Q_OBJECT

private slots:
    void emptyQueuesHandOverOnce();
    void ensureCorrectSize();
    void galleryPictureSizes();
    void forcedDimensions();
    void singleDensityMakesThePictureAlone_data();
    void handOversStayBoundedInBytes();
    void singleDensityMakesThePictureAlone();
    void borrowedFlagOnlyWhenAsked();
    void sameRecordTwiceOneEntry();
    void snapshotsNotLiveRecords();
    void stopEndsWithoutLateWrite();
    void createPendingArraysInOrder();
    void borrowerLoader();
};

void tst_itemiconloaders::emptyQueuesHandOverOnce()
{
    ThreadGetItemIcons loader;
    QVERIFY(loader.Fresh);
    loader.start();
    int handOvers = 0;
    QVERIFY(pollUntilEnded(loader, [&](qint64 reason) {
        QCOMPARE(reason, qint64(-1));
        ++handOvers;
    }));
    QCOMPARE(handOvers, 1);
    QVERIFY(loader.Finished);
    QVERIFY(!loader.Fresh);

    ThreadGetBorrowerIcons borrowers;
    borrowers.start();
    handOvers = 0;
    QVERIFY(pollUntilEnded(borrowers, [&](qint64) { ++handOvers; }));
    QCOMPARE(handOvers, 1);
}

void tst_itemiconloaders::ensureCorrectSize()
{
    QImage same(16, 16, QImage::Format_ARGB32_Premultiplied);
    same.fill(Qt::red);
    const QImage kept = ThreadGetItemIcons::EnsureCorrectSize(same, 16, 16);
    QCOMPARE(kept.constBits(), same.constBits());

    QImage wide(20, 10, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::blue);
    const QImage cut = ThreadGetItemIcons::EnsureCorrectSize(wide, 16, 16);
    QCOMPARE(cut.size(), QSize(16, 16));
    QCOMPARE(qAlpha(cut.pixel(8, 1)), 0);            // above: transparent margin
    QCOMPARE(QColor(cut.pixel(0, 8)), QColor(Qt::blue)); // cut at the left edge, drawn to it
    QCOMPARE(QColor(cut.pixel(15, 8)), QColor(Qt::blue));
}

void tst_itemiconloaders::galleryPictureSizes()
{
    QImage front(100, 200, QImage::Format_ARGB32_Premultiplied);
    front.fill(Qt::green);
    const PictureQOZ pair = ThreadGetItemIcons::MakeGalleryPicture(
        front.size(), [&](QPainter& g, const QSize& size) { g.drawImage(QRect(QPoint(0, 0), size), front); }, 100,
        150.5);
    QCOMPARE(pair.Pic2x.size(), QSize(200, 301));
    QCOMPARE(pair.Pic.size(), QSize(100, 150));
}

void tst_itemiconloaders::forcedDimensions()
{
    for (bool force : {true, false}) {
        ThreadGetItemIcons loader;
        loader.SetParameters(0, 16, 16.0, force, false, {});
        loader.QueueItem(*makeItem(QStringLiteral("m"), TK3Record::KindMusic));
        loader.QueueItem(*makeItem(QStringLiteral("b"), TK3Record::KindBook));
        loader.start();
        QHash<QString, PictureQOZ> results;
        QVERIFY(pollUntilEnded(loader, [&](qint64) { results.insert(loader.TakeProcessedIconsItems()); }));
        QCOMPARE(results.size(), 2);
        const PictureQOZ book = results.value(QStringLiteral("b"));
        if (force) {
            for (const PictureQOZ& p : std::as_const(results)) {
                QCOMPARE(p.Pic.size(), QSize(16, 16));
                QCOMPARE(p.Pic2x.size(), QSize(32, 32));
            }
        } else {
            QVERIFY(book.Pic.width() < 16); // the cut book box is taller than wide
            QCOMPARE(book.Pic.height(), 16);
        }
    }
}

void tst_itemiconloaders::singleDensityMakesThePictureAlone_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<bool>("borrower");
    QTest::newRow("cover flow, item") << qint64(0) << false;
    QTest::newRow("gallery, item") << qint64(2) << false;
    QTest::newRow("cover flow, borrower") << qint64(0) << true;
    QTest::newRow("gallery, borrower") << qint64(2) << true;
}

// Asked for the picture alone, a loader makes no twin, and the picture is the pair's own.
void tst_itemiconloaders::singleDensityMakesThePictureAlone()
{
    QFETCH(qint64, mode);
    QFETCH(bool, borrower);
    PictureQOZ made[2];
    for (bool twin : {true, false}) {
        ThreadGetItemIcons loader;
        loader.SetParametersWithKeys(mode, 175, mode == 2 ? 131.25 : 175.0, true, true, {}, twin);
        if (borrower)
            loader.QueueAccount(*makeBorrower(QStringLiteral("b1")));
        else
            loader.QueueItem(*makeItem(QStringLiteral("i1"), TK3Record::KindBook));
        loader.start();
        QHash<QString, PictureQOZ> results;
        QVERIFY(pollUntilEnded(loader, [&](qint64) {
            results.insert(borrower ? loader.TakeProcessedIconsAccounts() : loader.TakeProcessedIconsItems());
        }));
        QCOMPARE(results.size(), 1);
        made[twin ? 0 : 1] = results.begin().value();
    }
    const PictureQOZ& pair = made[0];
    const PictureQOZ& alone = made[1];
    QVERIFY(!pair.Pic2x.isNull());
    QVERIFY(alone.Pic2x.isNull());
    QCOMPARE(alone.Pic.size(), pair.Pic.size());
    const double difference = TestSupport::MeanPictureDifference(alone.Pic, pair.Pic);
    QVERIFY2(difference >= 0 && difference < 2.0, qPrintable(QString::number(difference)));
}

// Pictures made faster than the owner polls wait in hand-overs of a bounded size, not in one
// batch of everything made since the last poll.
void tst_itemiconloaders::handOversStayBoundedInBytes()
{
    ThreadGetItemIcons loader;
    loader.SetParametersWithKeys(0, 400, 400.0, true, false, {});
    for (int i = 0; i < 24; ++i)
        loader.QueueItem(*makeItem(QStringLiteral("c%1").arg(i), TK3Record::KindBook));
    loader.start();
    qint64 largestBatch = 0;
    qint64 onePair = 0;
    int pictures = 0;
    QVERIFY(pollUntilEnded(loader, [&](qint64) {
        qint64 bytes = 0;
        for (const PictureQOZ& p : loader.TakeProcessedIconsItems()) {
            onePair = qint64(p.Pic.sizeInBytes()) + qint64(p.Pic2x.sizeInBytes());
            bytes += onePair;
            ++pictures;
        }
        largestBatch = std::max(largestBatch, bytes);
    }));
    QCOMPARE(pictures, 24);
    QVERIFY(onePair > 0 && 24 * onePair > 4 * ThreadGetItemIcons::kHandOverBytes);
    QVERIFY2(largestBatch < ThreadGetItemIcons::kHandOverBytes + onePair, qPrintable(QString::number(largestBatch)));
}

void tst_itemiconloaders::borrowedFlagOnlyWhenAsked()
{
    auto item = makeItem(QStringLiteral("lent"));
    QHash<QString, PictureQOZ> withFlag;
    QHash<QString, PictureQOZ> withoutFlag;
    QHash<QString, PictureQOZ> otherCase;
    for (int pass = 0; pass < 3; ++pass) {
        QHash<QString, PictureQOZ>& into = pass == 0 ? withFlag : pass == 1 ? withoutFlag : otherCase;
        ThreadGetItemIcons loader;
        // The loan's item ID may differ from the item's in letter case only.
        loader.SetParameters(2, 200, 150.0, true, pass != 1, {pass == 2 ? QStringLiteral("LENT") : QStringLiteral("lent")});
        loader.QueueItem(*item);
        loader.start();
        QVERIFY(pollUntilEnded(loader, [&](qint64) { into.insert(loader.TakeProcessedIconsItems()); }));
    }
    QVERIFY(withFlag.value(QStringLiteral("lent")).Pic2x != withoutFlag.value(QStringLiteral("lent")).Pic2x);
    QVERIFY(otherCase.value(QStringLiteral("lent")).Pic2x == withFlag.value(QStringLiteral("lent")).Pic2x);
}

void tst_itemiconloaders::sameRecordTwiceOneEntry()
{
    ThreadGetItemIcons loader;
    loader.SetParameters(1, 16, 16, false, false, {});
    auto item = makeItem(QStringLiteral("x"));
    QVERIFY(loader.QueueItem(*item));
    QVERIFY(!loader.QueueItem(*item)); // already pending
    QCOMPARE(loader.PendingItemCount(), 1);
    loader.start();
    QHash<QString, PictureQOZ> results;
    QVERIFY(pollUntilEnded(loader, [&](qint64) { results.insert(loader.TakeProcessedIconsItems()); }));
    QCOMPARE(results.size(), 1);
    QCOMPARE(loader.PendingItemCount(), 0);
}

void tst_itemiconloaders::snapshotsNotLiveRecords()
{
    // The owner changes and drops its records while the loader runs: the loader works on its
    // snapshots (run under a sanitizer or valgrind, this shows no access to the freed records).
    QList<std::shared_ptr<TK3Record>> items;
    for (int i = 0; i < 20; ++i)
        items.append(makeItem(QStringLiteral("i%1").arg(i)));
    ThreadGetItemIcons loader;
    loader.SetParameters(0, 64, 64, false, false, {});
    loader.CreatePendingArrays(items, {});
    loader.start();
    for (auto& item : items) {
        item->Title = QStringLiteral("changed");
        item->RecordType = 2;
    }
    items.clear();
    QHash<QString, PictureQOZ> results;
    QVERIFY(pollUntilEnded(loader, [&](qint64) { results.insert(loader.TakeProcessedIconsItems()); }));
    QCOMPARE(results.size(), 20);
    for (const PictureQOZ& p : std::as_const(results))
        QVERIFY(!p.Pic.isNull()); // made from the queued kind, not the dropped kind 2
}

void tst_itemiconloaders::stopEndsWithoutLateWrite()
{
    QList<std::shared_ptr<TK3Record>> items;
    for (int i = 0; i < 200; ++i)
        items.append(makeItem(QStringLiteral("s%1").arg(i)));
    ThreadGetItemIcons loader;
    loader.SetParameters(0, 256, 256, false, false, {});
    loader.CreatePendingArrays(items, {});
    loader.start();
    // Wait for the first hand-over, and ask it to stop while it waits there.
    QElapsedTimer timer;
    timer.start();
    while (!loader.IsPaused() && timer.elapsed() < 30000)
        QThread::msleep(1);
    QVERIFY(loader.IsPaused());
    loader.AskToStop();
    QVERIFY(loader.wait(30000));
    QVERIFY(loader.PendingItemCount() > 0); // the rest was dropped
    const QHash<QString, PictureQOZ> left = loader.TakeProcessedIconsItems();
    QVERIFY2(left.size() <= 1, "nothing was made after the stop");
}

void tst_itemiconloaders::createPendingArraysInOrder()
{
    ThreadGetItemIcons loader;
    loader.QueueItem(*makeItem(QStringLiteral("old")));
    loader.CreatePendingArrays({makeItem(QStringLiteral("a")), makeItem(QStringLiteral("b")), makeItem(QStringLiteral("c"))},
                               {makeBorrower(QStringLiteral("p")), makeBorrower(QStringLiteral("q"))});
    QCOMPARE(loader.PendingItemCount(), 3);
    QCOMPARE(loader.PendingAccountCount(), 2);
    QVERIFY(!loader.IsPending(QStringLiteral("old")));
    QVERIFY(loader.IsPending(QStringLiteral("q")));
    loader.SetParameters(1, 16, 16, true, true, {QStringLiteral("p")});
    loader.start();
    QHash<QString, PictureQOZ> items;
    QHash<QString, PictureQOZ> accounts;
    QVERIFY(pollUntilEnded(loader, [&](qint64) {
        items.insert(loader.TakeProcessedIconsItems());
        accounts.insert(loader.TakeProcessedIconsAccounts());
    }));
    QCOMPARE(items.size(), 3);
    QCOMPARE(accounts.size(), 2);
    QCOMPARE(accounts.value(QStringLiteral("p")).Pic.size(), QSize(16, 16));
}

void tst_itemiconloaders::borrowerLoader()
{
    auto withPicture = makeBorrower(QStringLiteral("pic"));
    QImage face(64, 32, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::red);
    withPicture->SetUserIcon(face);
    auto plain = makeBorrower(QStringLiteral("plain"));
    QList<std::shared_ptr<TK3BorrowerAccount>> list{withPicture, plain};
    ThreadGetBorrowerIcons loader;
    loader.DestinationWidth = 16;
    loader.DestinationHeight = 16;
    loader.SetBorrowers(list);
    list.clear(); // the loader holds its own copies
    withPicture.reset();
    loader.start();
    QHash<QString, PictureQOZ> results;
    QVERIFY(pollUntilEnded(loader, [&](qint64) { results.insert(loader.TakeProcessedIcons()); }));
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.value(QStringLiteral("pic")).Pic.size(), QSize(16, 8));
    QVERIFY(!results.value(QStringLiteral("plain")).Pic.isNull()); // the generic picture
}

QTEST_MAIN(tst_itemiconloaders)
#include "tst_itemiconloaders.moc"
