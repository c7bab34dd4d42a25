// The quick search over a library that looks like a real one (100,000 items, summaries of several
// hundred characters, web addresses, credits, tracks, accented and non-Latin text): one prepared
// search on one thread, and the search on every core as the library view runs it, for texts that
// miss, hit a few items, hit many, and for each keystroke of a word being typed; and a smart
// collection's any-field rule under each method on one thread, which the quick search's fields serve.
// STACKHAVEN_BENCH_PROFILE=collector searches the collector's library; the "steps" lines give each
// step's median wall and CPU time with the load average.
#include "BenchProcess.h"
#include "GlobalMethods.h"
#include "ItemQuickSearch.h"
#include "ItemSmartMatch.h"
#include "RealisticLibrary.h"
#include "TK3Collection.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

class BenchItemQuickSearch : public QObject
{
    Q_OBJECT

private:
    const int kItems = BenchProcess::itemCount();
    QList<std::shared_ptr<TK3Record>> items;
    std::vector<const TK3Record*> pointers;

    int oneThread(const QString& text) const
    {
        const ItemQuickSearch search(text);
        int found = 0;
        for (const auto& item : items)
            found += search.Matches(*item) ? 1 : 0;
        return found;
    }

    int everyCore(const QString& text) const
    {
        std::vector<char> answers;
        ItemQuickSearch::MatchEach(text, pointers, answers);
        return int(std::count(answers.begin(), answers.end(), 1));
    }

private slots:
    void initTestCase()
    {
        const RealisticLibrary::Profile profile = RealisticLibrary::profileFromEnvironment();
        items = RealisticLibrary::make(kItems, profile);
        for (const auto& item : items)
            pointers.push_back(item.get());
        qInfo("%d cores, %d items of the %s profile", QThread::idealThreadCount(), kItems,
            RealisticLibrary::profileName(profile));
        // What the items hold in memory, and what a first search adds to it.
        qInfo("items made: %s", BenchProcess::memoryBreakdown().constData());
        QElapsedTimer first;
        first.start();
        everyCore(QStringLiteral("zebra"));
        qInfo("first search (zebra) %lld ms, then: %s", qlonglong(first.elapsed()),
            BenchProcess::memoryBreakdown().constData());
    }

    // The steps of the search as the library view runs it (every core), median of several runs.
    void steps()
    {
        const int runs = BenchProcess::stepRuns(15);
        int found = 0;
        BenchProcess::step(
            "search, no match (zebra)", runs, [&] { found = everyCore(QStringLiteral("zebra")); });
        qInfo("  %d found", found);
        BenchProcess::step(
            "search, common word (the)", runs, [&] { found = everyCore(QStringLiteral("the")); });
        qInfo("  %d found", found);
        BenchProcess::step(
            "search, a few (García)", runs, [&] { found = everyCore(QStringLiteral("García")); });
        qInfo("  %d found", found);
        BenchProcess::step(
            "search, two words (shelf 3)", runs, [&] { found = everyCore(QStringLiteral("shelf 3")); });
        qInfo("  %d found", found);
        BenchProcess::step("search, one thread, no match", qMax(1, runs / 5),
            [&] { found = oneThread(QStringLiteral("zebra")); });
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parallel");
        for (const char* text : {"zebra", "shelf 7", "the", "Москва", "García"}) {
            QTest::addRow("%s, one thread", text) << QString::fromUtf8(text) << false;
            QTest::addRow("%s, every core", text) << QString::fromUtf8(text) << true;
        }
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, parallel);
        int found = -1;
        QBENCHMARK { found = parallel ? everyCore(text) : oneThread(text); }
        QCOMPARE(found, parallel ? oneThread(text) : everyCore(text));
    }

    void anyFieldRule_data()
    {
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("match");
        using C = TK3CollectionCondition;
        QTest::newRow("contains zebra") << qint64(C::Contains) << "zebra";
        QTest::newRow("is zebra") << qint64(C::Is) << "zebra";
        QTest::newRow("is the") << qint64(C::Is) << "the";
        QTest::newRow("starts with the") << qint64(C::StartsWith) << "the";
        QTest::newRow("ends with the") << qint64(C::EndsWith) << "the";
        QTest::newRow("is not Mint") << qint64(C::IsNot) << "Mint";
        QTest::newRow("greater than 5") << qint64(C::GreaterThan) << "5";
        QTest::newRow("less than 1") << qint64(C::LessThan) << "1";
        QTest::newRow("less than -1") << qint64(C::LessThan) << "-1";
    }

    // One smart collection of one any-field rule over every item, on one thread.
    void anyFieldRule()
    {
        QFETCH(qint64, method);
        QFETCH(QString, match);
        TK3Collection collection(QStringLiteral("bench"));
        collection.SmartCollection = true;
        collection.Conditions = {TK3CollectionCondition(QStringLiteral("kAbsValSearchOptionEverywhere"), method, match)};
        const ItemSmartMatch matcher(collection);
        int found = 0;
        QBENCHMARK {
            found = 0;
            for (const auto& item : items)
                found += matcher.Matches(*item, nullptr) ? 1 : 0;
        }
        qInfo("%d found", found);
    }

    // Each keystroke of "riverbank" typed into the search band: the slowest one counts.
    void typingEveryCore()
    {
        const QString word = QStringLiteral("riverbank");
        qint64 slowest = 0;
        QBENCHMARK_ONCE {
            for (int i = 1; i <= word.size(); ++i) {
                QElapsedTimer timer;
                timer.start();
                everyCore(word.left(i));
                slowest = qMax(slowest, timer.elapsed());
            }
        }
        qInfo("slowest keystroke: %lld ms", slowest);
    }
};

// Local times are converted as the program converts them: with the zone file named once in TZ
// (set before main, so before anything reads the zone).
[[maybe_unused]] static const bool kLocalTimeZonePinned = (GlobalMethods::PinLocalTimeZone(), true);

QTEST_MAIN(BenchItemQuickSearch)
#include "bench_ItemQuickSearch.moc"
