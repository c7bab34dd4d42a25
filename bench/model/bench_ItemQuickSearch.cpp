// The quick search over a library that looks like a real one (100,000 items, summaries of several
// hundred characters, web addresses, credits, tracks, accented and non-Latin text): one prepared
// search on one thread, and the search on every core as the library view runs it, for texts that
// miss, hit a few items, hit many, and for each keystroke of a word being typed; and a smart
// collection's any-field rule under each method on one thread, which the quick search's fields serve.
// STACKHAVEN_BENCH_PROFILE=collector searches the collector's library; the "steps" lines give each
// step's median wall and CPU time with the load average.
//
// "readBackSteps" searches what a user searches: a collector's library with borrowers and loans,
// saved by the program and read back through LibraryDocument::LoadFile, so its dates (Date Added on
// every item; purchase, release and loan dates on many) are as a read gives them. Beside each
// search, the recount of two smart collections with any-field rules ("contains yes", "ends with s")
// on every core, as the sidebar counts them, and the highest resident memory each step adds. The
// zone is the program's (TZ pinned below); run it under another, e.g.
//     TZ=:/usr/share/zoneinfo/Europe/Berlin build/bench/model_bench_ItemQuickSearch readBackSteps
// and on fewer cores with taskset. STACKHAVEN_BENCH_ONLY=<part of a step's name> runs only those.
#include "BenchProcess.h"
#include "FolderItem.h"
#include "GlobalMethods.h"
#include "ItemQuickSearch.h"
#include "ItemSmartMatch.h"
#include "LibraryDocument.h"
#include "RealisticLibrary.h"
#include "TK3Collection.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <thread>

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

    int everyCore(const QString& text) const { return everyCore(text, pointers); }

    static int everyCore(const QString& text, const std::vector<const TK3Record*>& over)
    {
        std::vector<char> answers;
        ItemQuickSearch::MatchEach(text, over, answers);
        return int(std::count(answers.begin(), answers.end(), 1));
    }

    // The read-back library and its items outside the Trash.
    LibraryDocument document;
    std::vector<const TK3Record*> readBack;

    // A collector's library with a few items in the Trash, borrowers and loans (some returned,
    // some overdue), written by the program into path.
    bool writeCollectorsDocument(const QString& path) const
    {
        LibraryDocument made;
        if (!made.LoadFile(FolderItem()))
            return false;
        const QList<std::shared_ptr<TK3Record>> madeItems = RealisticLibrary::make(kItems, RealisticLibrary::Profile::Collector);
        for (qsizetype i = 0; i < madeItems.size(); i += 97)
            madeItems[i]->WasInTrash = true;
        made.SetItems(madeItems);
        RealisticLibrary::lendSome(made, madeItems);
        return made.WriteDocumentFile(FolderItem(path), {}, false);
    }

    // The counts of collections over the items on every core (one matcher per thread, blocks of
    // items handed out as they finish), each item with loans matched again with the document on the
    // calling thread meanwhile,
    // as the sidebar's recount does.
    static QList<qint64> recount(const std::vector<const TK3Record*>& over, const QList<TK3Collection>& collections,
                                 const LibraryContents& contents)
    {
        const int threads = qMax(1, QThread::idealThreadCount());
        std::vector<std::vector<ItemSmartMatch>> matchers;
        matchers.resize(size_t(threads));
        for (auto& own : matchers)
            for (const TK3Collection& collection : collections)
                own.emplace_back(collection);
        std::vector<std::vector<qint64>> tallies(size_t(threads), std::vector<qint64>(size_t(collections.size()), 0));
        std::atomic<size_t> next{0};
        const auto count = [&](size_t t) {
            for (;;) {
                const size_t from = next.fetch_add(1024);
                if (from >= over.size())
                    return;
                for (size_t i = from; i < qMin(over.size(), from + 1024); ++i)
                    for (size_t c = 0; c < matchers[t].size(); ++c)
                        tallies[t][c] += matchers[t][c].Matches(*over[i], nullptr) ? 1 : 0;
            }
        };
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back(count, size_t(t));
        // Meanwhile, on this thread: each item with loans matched again with the document.
        QList<qint64> counts(collections.size(), 0);
        for (qsizetype c = 0; c < collections.size(); ++c) {
            if (!ItemSmartMatch::RulesReadLoans(collections.at(c)))
                continue;
            const ItemSmartMatch matcher(collections.at(c));
            for (const TK3Record* item : over)
                if (contents.ItemMayHaveLoans(*item))
                    counts[c] += qint64(matcher.Matches(*item, &contents)) - qint64(matcher.Matches(*item, nullptr));
        }
        count(0);
        for (std::thread& worker : workers)
            worker.join();
        for (const auto& tally : tallies)
            for (qsizetype c = 0; c < counts.size(); ++c)
                counts[c] += tally[size_t(c)];
        return counts;
    }

    // A step, with the highest resident memory it adds to what the process held before it.
    template <typename Work> static void stepWithPeak(const char* name, int runs, Work&& work)
    {
        // STACKHAVEN_BENCH_ONLY=<part of a step's name> runs only those steps (for profiling).
        if (!QString::fromUtf8(name).contains(qEnvironmentVariable("STACKHAVEN_BENCH_ONLY")))
            return;
        const qint64 before = BenchProcess::residentMB();
        const bool reset = BenchProcess::resetPeakResident();
        BenchProcess::step(name, runs, work);
        if (reset)
            qInfo("  peak resident +%lld MB over %lld MB", BenchProcess::peakResidentMB() - before, before);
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

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("collector.tk3"));
        QVERIFY(writeCollectorsDocument(path));
        QElapsedTimer reading;
        reading.start();
        QVERIFY(document.LoadFile(FolderItem(path)));
        for (const auto& item : document.xInventoryItems())
            if (!item->WasInTrash)
                readBack.push_back(item.get());
        qInfo("read back %d items of a collector's library (TZ %s) in %lld ms: %s", int(readBack.size()),
            qgetenv("TZ").constData(), qlonglong(reading.elapsed()), BenchProcess::memoryBreakdown().constData());
        everyCore(QStringLiteral("zebra"), readBack);
    }

    // The searches and the recount on the library read back from its document.
    void readBackSteps()
    {
        const int runs = BenchProcess::stepRuns(15);
        qInfo("%d cores", QThread::idealThreadCount());
        int found = 0;
        for (const char* text : {"zqxjvw", "zebra", "the", "yes", "García"}) {
            const QString word = QString::fromUtf8(text);
            const QByteArray name = "read back, search " + QByteArray(text);
            stepWithPeak(name.constData(), runs, [&] { found = everyCore(word, readBack); });
            qInfo("  %d found", found);
        }
        using C = TK3CollectionCondition;
        const QString everywhere = QStringLiteral("kAbsValSearchOptionEverywhere");
        QList<TK3Collection> collections;
        for (const auto& [method, match] : {std::pair(C::Contains, "yes"), std::pair(C::EndsWith, "s")}) {
            TK3Collection collection(QStringLiteral("bench"));
            collection.SmartCollection = true;
            collection.Conditions = {TK3CollectionCondition(everywhere, method, QString::fromLatin1(match))};
            collections.append(collection);
        }
        QList<qint64> counts;
        stepWithPeak("read back, recount (contains yes, ends with s)", runs,
            [&] { counts = recount(readBack, collections, document); });
        qInfo("  %lld and %lld", qlonglong(counts.value(0)), qlonglong(counts.value(1)));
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

QTEST_MAIN(BenchItemQuickSearch)
#include "bench_ItemQuickSearch.moc"
