// Quick search and smart-collection matching over a generated library of 100,000 items of every
// kind, with titles, people, notes, prices and dates filled in.
#include "GlobalMethods.h"
#include "ItemFieldValues.h"
#include "ItemQuickSearch.h"
#include "ItemSmartMatch.h"
#include "TK3Collection.h"
#include "TK3Record.h"

#include <QtTest>

class BenchItemFieldCatalogue : public QObject
{
    Q_OBJECT

private:
    static constexpr int kItems = 100000;
    QList<std::shared_ptr<TK3Record>> items;

    // One search as the library view runs it: prepared once for the text.
    int quickSearch(const QString& text) const
    {
        const ItemQuickSearch search(text);
        int found = 0;
        for (const auto& item : items)
            found += search.Matches(*item) ? 1 : 0;
        return found;
    }

private slots:
    void initTestCase()
    {
        const qint64 kinds[] = {0, 1, 3, 4, 5, 6, 7};
        items.reserve(kItems);
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<TK3Record>(kinds[i % 7]);
            item->UniqueID = QStringLiteral("ITEM-%1").arg(i);
            item->Title = QStringLiteral("The Title Number %1").arg((i * 7919) % kItems);
            item->Genre = i % 3 ? QStringLiteral("Drama") : QStringLiteral("Comedy");
            item->AdditionalNotes = QStringLiteral("Bought at the fair\nshelf %1").arg(i % 50);
            item->ListPrice = (i % 100) + 0.99;
            item->ListPriceCurrency = QStringLiteral("USD");
            item->PurchasedDate = QDateTime(QDate(2000, 1, 1).addDays(i % 8000), QTime(12, 0));
            item->DateAdded = QDateTime::currentDateTime().addDays(-(i % 60));
            item->EditBook().z_BookAuthor = QStringLiteral("Jane Author%1").arg(i % 900);
            item->EditMovie().z_MovieDirector = QStringLiteral("John Director%1").arg(i % 700);
            item->EditMusic().z_MusicArtist = QStringLiteral("Band %1").arg(i % 500);
            item->EditBook().z_BookPages = 100 + i % 700;
            item->EditMovie().z_MovieReleaseHome = QDateTime(QDate(1990, 1, 1).addDays(i % 9000), QTime(0, 0));
            items.append(item);
        }
    }

    void quickSearchMiss()
    {
        int found = -1;
        QBENCHMARK { found = quickSearch(QStringLiteral("zebra")); }
        QCOMPARE(found, 0);
    }

    void quickSearchHit()
    {
        int found = -1;
        QBENCHMARK { found = quickSearch(QStringLiteral("shelf 7")); }
        QVERIFY(found > 0);
    }

    // The one-item form, prepared afresh for every item.
    void containsStringPerItem()
    {
        int found = -1;
        QBENCHMARK {
            found = 0;
            for (const auto& item : items)
                found += ItemFieldValues::ContainsString(*item, QStringLiteral("zebra")) ? 1 : 0;
        }
        QCOMPARE(found, 0);
    }

    void smartThreeConditions()
    {
        TK3Collection collection(QStringLiteral("bench"));
        collection.SmartCollection = true;
        collection.SmartMatchAllConditions = true;
        collection.Conditions = {TK3CollectionCondition(QStringLiteral("Genre"), 2, QStringLiteral("drama")),
                                 TK3CollectionCondition(QStringLiteral("ListPrice"), 6, QStringLiteral("20")),
                                 TK3CollectionCondition(QStringLiteral("PurchasedDate"), 7, QStringLiteral("2015-01-01"))};
        const ItemSmartMatch matcher(collection);
        int found = -1;
        QBENCHMARK {
            found = 0;
            for (const auto& item : items)
                found += matcher.Matches(*item, nullptr) ? 1 : 0;
        }
        QVERIFY(found > 0);
    }

    void smartAnyField()
    {
        TK3Collection collection(QStringLiteral("bench"));
        collection.SmartCollection = true;
        collection.SmartMatchAllConditions = false;
        collection.Conditions = {TK3CollectionCondition(QStringLiteral("Title"), 0, QStringLiteral("number 99")),
                                 TK3CollectionCondition(QString(), 0, QStringLiteral("zebra")),
                                 TK3CollectionCondition(QStringLiteral("z_BookPages"), 6, QStringLiteral("750"))};
        const ItemSmartMatch matcher(collection);
        int found = -1;
        QBENCHMARK {
            found = 0;
            for (const auto& item : items)
                found += matcher.Matches(*item, nullptr) ? 1 : 0;
        }
        QVERIFY(found > 0);
    }
};

// Local times are converted as the program converts them: with the zone file named once in TZ
// (set before main, so before anything reads the zone).
[[maybe_unused]] static const bool kLocalTimeZonePinned = (GlobalMethods::PinLocalTimeZone(), true);

QTEST_MAIN(BenchItemFieldCatalogue)
#include "bench_ItemFieldCatalogue.moc"
