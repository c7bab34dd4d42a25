// The prepared quick search and smart-collection matching answer exactly as asking every field's
// display text would, for items built to hit the short cuts: multi-line texts, leading articles,
// empty titles, odd prices and currencies, dates near midnight in a zone with a half-hour offset
// and summer time, flags, every kind, part lists and person names.
#include "CorePreferences.h"
#include "Database.h"
#include "DefaultLocale.h"
#include "FolderItem.h"
#include "GlobalMethods.h"
#include "ItemFieldArms.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldValues.h"
#include "ItemQuickSearch.h"
#include "ItemSmartMatch.h"
#include "LibraryContents.h"
#include "LibraryDocument.h"
#include "RecentlyAddedTest.h"
#include "ScratchPreferences.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "TK3RecordNaming.h"
#include "UnitFinder.h"
#include "UniversalExtension.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <ctime>
#include <memory>

#include <sanitizer/asan_interface.h>

namespace {

// Whether the text occurs in the single-line display text of any key a search offers for the item.
bool slowRoute(const TK3Record& item, const QString& text)
{
    for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(true, item.RecordType, false, true, false))
        if (ItemFieldValues::GetDataProviderValueAsDisplay(item, true, nullptr, key).contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

QDateTime local(int y, int m, int d, int h, int min, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::LocalTime);
}

TK3Record makeItem(const QString& name)
{
    TK3Record item(TK3Record::KindBook);
    item.DateAdded = QDateTime::currentDateTime().addDays(-10);
    if (name == QLatin1String("multi-line")) {
        item.Title = QStringLiteral("The Matrix");
        item.AdditionalNotes = QStringLiteral("first line ends\r\nsecond begins\rthird\nfourth\n\nfifth ");
        item.Summary = QStringLiteral("\r\nstarts with a line ending");
        item.Genre = QStringLiteral("Drama");
    } else if (name == QLatin1String("article A")) {
        item.RecordType = TK3Record::KindMovie;
        item.Title = QStringLiteral("a Tale\nof Two");
    } else if (name == QLatin1String("article only")) {
        item.Title = QStringLiteral("The ");
    } else if (name.startsWith(QLatin1String("untitled "))) {
        item.RecordType = name.mid(9).toLongLong();
        item.Title.clear();
    } else if (name == QLatin1String("prices")) {
        item.RecordType = TK3Record::KindElectronics;
        item.ListPrice = 0;
        item.NewValue = -3.5;
        item.NewValueCurrency = QStringLiteral("XYZ");
        item.PurchasePrice = 1234.5;
        item.PurchasePriceCurrency = QStringLiteral("GBP");
        item.EditSale().SalePrice = 0.99;
        item.EditSale().SalePriceCurrency = QStringLiteral("eur");
        item.UsedValue = 1e7;
        item.UsedValueCurrency = QStringLiteral(" JPY ");
    } else if (name == QLatin1String("dates")) {
        item.RecordType = TK3Record::KindMovie;
        item.PurchasedDate = local(2021, 3, 14, 23, 59, 59, 999);
        item.EditSale().SaleDate = QDateTime(QDate(2021, 6, 15), QTime(1, 0), Qt::UTC);
        item.LastUsed = QDateTime(QDate(2020, 12, 31), QTime(23, 30), Qt::OffsetFromUTC, 13 * 3600);
        item.EditMovie().z_MovieReleaseHome = local(2021, 11, 7, 0, 0, 0, 1);
        item.EditMovie().z_MovieReleaseTheatre = QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC);
        item.DateAdded = QDateTime::currentDateTime().addDays(-40);
    } else if (name == QLatin1String("old and odd dates")) {
        item.RecordType = TK3Record::KindMusic;
        item.EditMusic().z_MusicReleaseOriginal = local(1850, 1, 1, 0, 10);
        item.EditMusic().z_MusicReleaseAgain = QDateTime(QDate(2022, 1, 1), QTime(0, 15), Qt::OffsetFromUTC, -11 * 3600);
        item.DateAdded = QDateTime();
    } else if (name == QLatin1String("flags and numbers")) {
        item.RecordType = TK3Record::KindVideoGame;
        item.Rental = true;
        item.EditVideoGame().z_VideoGameCompleted = true;
        item.Quantity = -5;
        item.RatingPersonal = 3.5f;
        item.EditSale().SaleStatus = 2;
    } else if (name == QLatin1String("movie numbers")) {
        item.RecordType = TK3Record::KindMovie;
        item.EditMovie().z_MovieDuration = 1234567890123;
        item.EditMovie().z_MovieVideoFormat = 1;
        item.EditSale().SaleStatus = 7;
        item.Quantity = 0;
        item.RatingPersonal = 1e-7f;
    } else if (name == QLatin1String("parts")) {
        item.RecordType = TK3Record::KindMusic;
        TK3RecordCredits credit;
        credit.Name = QStringLiteral("Ann\r\nLee");
        credit.Role = QStringLiteral("Author");
        item.Credits = {credit, TK3RecordCredits()};
        TK3RecordAdditionalValue shelf;
        shelf.Name = QStringLiteral("Shelf");
        shelf.Value = QStringLiteral("3=4");
        item.AdditionalValues = {shelf};
        TK3RecordReview review;
        review.Title = QStringLiteral("Good; really");
        item.ProductReviews = {review, TK3RecordReview()};
        TK3RecordMusicTrack track;
        track.Artist = QStringLiteral("X");
        track.Name = QStringLiteral("One");
        item.z_MusicTracks = {track, TK3RecordMusicTrack()};
    } else if (name == QLatin1String("custom fields")) {
        item.RecordType = TK3Record::KindMiscellaneous;
        TK3RecordAdditionalValue colour;
        colour.Name = QStringLiteral("Colour");
        colour.Value = QStringLiteral("Deep\nBlue");
        item.z_MiscellaneousItemsCustomFields = {colour};
    } else if (name == QLatin1String("people")) {
        item.EditBook().z_BookAuthor = QStringLiteral("Jane Q Public");
        item.EditBook().z_BookEditor = QStringLiteral("Solo");
        item.EditBook().z_BookTranslator = QStringLiteral("Last, First");
        item.EditSale().SaleBuyerName = QStringLiteral("First Last");
    } else if (name == QLatin1String("case folding")) {
        item.Title = QStringLiteral("Stra\u00DFe \u017Fix \u212Aelvin");
        item.Genre = QStringLiteral("\u00C9t\u00E9");
    } else if (name == QLatin1String("long texts")) {
        // Summary and notes are held compactly: mostly Latin text as UTF-8, mostly Japanese as
        // UTF-16; letters with case folds outside ASCII, a character beyond the BMP, a line ending in
        // the notes (the summary has none: its UTF-8 is searched where it stands).
        item.Summary = QStringLiteral("Stra\u00DFe \u017Fix \u212Aelvin, \u00C9mile's caf\u00E9, next line \U0001F3B5 music ends");
        item.AdditionalNotes = QStringLiteral("\u6771\u4EAC\u7269\u8A9E\u306E\u9577\u3044\u611F\u60F3\u3001\u3068\u3066\u3082"
                                              "\u826F\u3044\u6620\u753B \u212Aelvin\nline");
    } else if (name == QLatin1String("numbers in texts")) {
        // Texts that begin with a number, a blank before one, a sign, a point, a digit of another
        // script, or look like time stamps; parts that begin with one.
        item.RecordType = TK3Record::KindMiscellaneous;
        item.Title = QStringLiteral("1984");
        item.Summary = QStringLiteral(" 12 monkeys");
        item.Genre = QStringLiteral("+5");
        item.Series = QStringLiteral(".5");
        item.Country = QStringLiteral("-3 degrees");
        item.NumberInSeries = QStringLiteral("7");
        item.EAN = QStringLiteral("9780000000001");
        item.UPC = QStringLiteral("100000000000");
        item.Languages = QStringLiteral("2021-03-14");
        item.Location = QStringLiteral("2021-03-14T03:00:00Z");
        item.MPN = QStringLiteral("1e3");
        item.Condition = QStringLiteral("\u00A012");
        item.Collection = QStringLiteral("\u0663");
        item.Awards = QStringLiteral("\t5");
        item.PurchasedFrom = QStringLiteral("M1");
        item.Credits = {TK3RecordCredits(QStringLiteral("2Pac"), QStringLiteral("Artist"))};
        item.AdditionalValues = {TK3RecordAdditionalValue(QString(), QStringLiteral("8"))};
        item.z_MiscellaneousItemsCustomFields = {TK3RecordAdditionalValue(QStringLiteral("3D"), QStringLiteral("yes"))};
        TK3RecordReview review;
        review.Title = QStringLiteral("10/10");
        item.ProductReviews = {review};
        item.PurchasePrice = -3;
        item.EditSale().SaleDate = local(1960, 5, 1, 8, 0);
    } else if (name == QLatin1String("article and number")) {
        item.Title = QStringLiteral("The 39 Steps");
        TK3RecordMusicTrack track;
        track.Name = QStringLiteral("99 Luftballons");
        item.RecordType = TK3Record::KindMusic;
        item.z_MusicTracks = {track};
    } else if (name == QLatin1String("picture")) {
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        item.ProductImage = image;
    }
    return item;
}

// The local zone set to another for the length of a scope, then set back.
class LocalZone
{
public:
    explicit LocalZone(const QByteArray& zone) : mBefore(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        qputenv("TZ", mBefore);
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    QByteArray mBefore;
};

// Items whose dates a document read gives back at the offset of their own day: release dates,
// purchase, sale and last-used dates near midnight and either side of a change of the clocks, and
// dates added either side of the 30-day boundary of "recently added".
QList<std::shared_ptr<TK3Record>> itemsWithDates()
{
    QList<std::shared_ptr<TK3Record>> items;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate days[] = {QDate(2021, 3, 27), QDate(2021, 3, 28), QDate(2021, 10, 31), QDate(1999, 12, 31),
                          QDate(1955, 7, 4), QDate(2024, 2, 29)};
    const QTime times[] = {QTime(0, 0), QTime(0, 30), QTime(23, 59, 59), QTime(12, 0)};
    int n = 0;
    for (const QDate& day : days) {
        for (const QTime& time : times) {
            const QDateTime at(day, time, Qt::LocalTime);
            const qint64 kinds[] = {TK3Record::KindBook, TK3Record::KindMovie, TK3Record::KindMusic};
            auto item = std::make_shared<TK3Record>(kinds[n % 3]);
            item->UniqueID = QStringLiteral("%1").arg(n + 1, 32, 10, QLatin1Char('0'));
            item->Title = QStringLiteral("Dated %1").arg(n);
            item->PurchasedDate = at;
            item->LastUsed = at.addDays(1);
            item->EditSale().SaleDate = at.addDays(-1);
            item->EditBook().z_BookReleasePublication = at;
            item->EditMovie().z_MovieReleaseTheatre = at;
            item->EditMovie().z_MovieReleaseHome = at.addSecs(-1);
            item->EditMusic().z_MusicReleaseOriginal = at;
            // Either side of the boundary by a minute, and a day.
            const qint64 seconds[] = {-86400, -60, 60, 86400};
            item->DateAdded = now.addDays(-30).addSecs(seconds[n % 4]);
            items.append(item);
            ++n;
        }
    }
    return items;
}

// How a rule of the method on one field answers, except that a date field is judged by its
// display text, as an any-field rule reads it: a rule on the date field itself judges the date.
bool fieldRuleAsShown(const TK3Record& record, const QString& key, qint64 method, const QString& needle)
{
    using C = TK3CollectionCondition;
    const ItemFieldArms::Arm& arm = ItemFieldArms::ArmFor(key);
    const bool date = arm.kind == ItemFieldArms::ArmKind::Stored && arm.property
                      && arm.property->kind == TK3Record::PropertyKind::Date;
    if (!date || method == C::GreaterThan || method == C::LessThan || needle.isEmpty()) {
        TK3Collection collection(QStringLiteral("smart"));
        collection.SmartCollection = true;
        collection.Conditions = {C(key, method, needle)};
        return ItemSmartMatch::ItemMatchesCriteria(record, nullptr, collection);
    }
    const QString shown = ItemFieldValues::GetDataProviderValueAsDisplay(record, false, nullptr, key);
    if (method == C::StartsWith)
        return GlobalMethods::LeftMatchQOZ(shown, needle);
    if (method == C::EndsWith)
        return GlobalMethods::RightMatchQOZ(shown, needle);
    return (shown.compare(needle, Qt::CaseInsensitive) == 0) == (method == C::Is);
}

// A text of size units placed offset bytes past a 16-byte boundary in a buffer of its own. Every
// unit around it is the wanted one, so a unit read from outside the text and not left out shows as
// a wrong place; under the address sanitizer the bytes around it are also out of bounds.
template <typename Unit>
class PlacedText
{
public:
    static constexpr qsizetype kBytes = 96;
    PlacedText(qsizetype offset, qsizetype size, Unit outside)
        : mBuffer(std::make_unique<char[]>(kBytes + 16))
    {
        char* const start = mBuffer.get();
        char* const base = start + (16 - reinterpret_cast<quintptr>(start) % 16) % 16;
        mUnits = reinterpret_cast<Unit*>(base + offset);
        std::fill(reinterpret_cast<Unit*>(start), reinterpret_cast<Unit*>(start + kBytes + 16), outside);
        char* const end = reinterpret_cast<char*>(mUnits + size);
        ASAN_POISON_MEMORY_REGION(start, size_t(base + offset - start));
        ASAN_POISON_MEMORY_REGION(end, size_t(start + kBytes + 16 - end));
    }
    ~PlacedText() { ASAN_UNPOISON_MEMORY_REGION(mBuffer.get(), size_t(kBytes + 16)); }
    PlacedText(const PlacedText&) = delete;
    PlacedText& operator=(const PlacedText&) = delete;
    Unit* units() const { return mUnits; }

private:
    std::unique_ptr<char[]> mBuffer;
    Unit* mUnits = nullptr;
};

// For texts of 1 to 17 units at every alignment, with the wanted units (two of them) first,
// last, everywhere, nowhere and scattered: UnitFinder::FindEach gives the places a unit-by-unit
// look gives, in order, and stops at the first place found answers true for.
template <typename Unit>
void findEachAsUnitByUnit(qsizetype size)
{
    const Unit wanted[] = {Unit('e'), Unit(sizeof(Unit) == 2 ? 0x00C9 : 'E')};
    // In UTF-16 a unit both of whose bytes are those of 'e': it is not 'e'.
    const Unit other = Unit(sizeof(Unit) == 2 ? 0x6565 : 'x');
    for (qsizetype offset = 0; offset < 16; offset += qsizetype(sizeof(Unit))) {
        for (int pattern = 0; pattern < 5; ++pattern) {
            const PlacedText<Unit> text(offset, size, wanted[0]);
            Unit* units = text.units();
            QList<qsizetype> expected;
            for (qsizetype i = 0; i < size; ++i) {
                const bool placed = pattern == 0 ? i == 0 : pattern == 1 ? i == size - 1 : pattern == 2 ? true
                                    : pattern == 3 ? false : (i * 7 + offset) % 3 == 0;
                units[i] = placed ? wanted[i % 2] : other;
                if (placed)
                    expected << i;
            }
            const QString where = QStringLiteral("size %1, offset %2, pattern %3").arg(size).arg(offset).arg(pattern);
            QList<qsizetype> places;
            const bool stopped = UnitFinder::FindEach(units, size, wanted, 2, [&](qsizetype at) {
                places << at;
                return false;
            });
            QVERIFY2(!stopped, qPrintable(where));
            QVERIFY2(places == expected, qPrintable(where));
            qsizetype first = -1;
            const bool found = UnitFinder::FindEach(units, size, wanted, 2, [&](qsizetype at) {
                first = at;
                return true;
            });
            QVERIFY2(found == !expected.isEmpty(), qPrintable(where));
            QVERIFY2(first == (found ? expected.first() : -1), qPrintable(where));
        }
    }
}

} // namespace

class tst_ItemQuickSearch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;

    // The zones the date rules are judged in: west and east of the library's own, with half-hour
    // and quarter-hour offsets, and one whose clocks skip midnight.
    static void zonesOfTheDateRules()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
        QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles");
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata");
        QTest::newRow("Chatham") << QByteArray("Pacific/Chatham");
        QTest::newRow("Santiago") << QByteArray("America/Santiago");
    }

private slots:
    void initTestCase()
    {
        // Half-hour offset and summer time: local and UTC days differ near midnight.
        qputenv("TZ", "America/St_Johns");
        tzset();
    }
    void init()
    {
        m_prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
    }
    void cleanup()
    {
        m_prefs.reset();
    }

    void sameAnswers_data()
    {
        QTest::addColumn<QString>("item");
        for (const char* name : {"multi-line", "article A", "article only", "prices", "dates", "old and odd dates",
                                 "flags and numbers", "movie numbers", "parts", "custom fields", "people",
                                 "case folding", "long texts", "picture"})
            QTest::newRow(name) << QString::fromLatin1(name);
        for (qint64 kind : {0, 1, 2, 3, 4, 5, 6, 7, -1, 99})
            QTest::addRow("untitled %lld", qlonglong(kind)) << QStringLiteral("untitled %1").arg(kind);
    }
    void sameAnswers()
    {
        QFETCH(QString, item);
        const TK3Record record = makeItem(item);
        QStringList needles = {
            "no", "0", "book", "$", ",", "", " ", "matrix", "the matrix", "matrix, the", "tale of", "tale, a", ", a",
            "unnamed", "ends second", "line ends\r\nsecond", "\n", "fifth ", "  fifth", "e", "yes", "y", "1", "-", "-5",
            "3.5", "e-07", "\u00A3", "\u20AC", "\u00A5", "0.99", "1,234", "s", "\u017F", "k", "\u212A", "STRASSE",
            "\u00E9t\u00C9", "2021", "jan", "dec", "; ", "=", ":", "3=4", "ann lee", "lee: author", "public, jane",
            "q public", "solo", "first last", "last, first", "for sale", "pal", "ntsc", "sold", "none", "movie",
            "video game", "x - one", "one; ", "deep blue", "colour=deep", "unknown", "inf", "nan", "zebra",
            "\u017Fix", "kelvin", "KELVIN", "caf\u00C9, next", "\U0001F3B5", "\U0001F3B5 music", "\u6771\u4EAC",
            "\u611F\u60F3\u3001", "kelvin line", "\u00E9mile's", "ends", "line \U0001F3B5", "x kelvin", "e six",
            ", \u00E9mile",
        };
        // Every field's own text, and a piece of it, must be found.
        for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(true, record.RecordType, false, true, false)) {
            const QString shown = ItemFieldValues::GetDataProviderValueAsDisplay(record, true, nullptr, key);
            if (!shown.isEmpty())
                needles << shown << shown.mid(1, 4).toUpper() << shown.right(3);
        }
        for (bool humanNames : {false, true}) {
            CorePreferences::SetPrefsValue(QStringLiteral("ParseHumanNames"), humanNames, false);
            for (const QString& needle : std::as_const(needles)) {
                const bool expected = slowRoute(record, needle);
                const ItemQuickSearch search(needle);
                QVERIFY2(search.Matches(record) == expected,
                         qPrintable(QStringLiteral("needle \"%1\", names %2: expected %3").arg(needle).arg(humanNames).arg(expected)));
                QCOMPARE(ItemFieldValues::ContainsString(record, needle), expected);
                // A second item through the same search: what it remembers is keyed by values.
                QCOMPARE(search.Matches(record), expected);
            }
        }
    }

    // The search on every core answers for each item exactly as one prepared search does, over
    // enough items to be cut into ranges for several threads.
    void everyCoreSameAnswers()
    {
        QStringList names = {"multi-line", "article A", "article only", "prices", "dates", "old and odd dates",
                             "flags and numbers", "movie numbers", "parts", "custom fields", "people",
                             "case folding", "long texts", "picture", "untitled 1", "untitled 99"};
        std::vector<TK3Record> records;
        for (int i = 0; i < 5000; ++i) {
            records.push_back(makeItem(names.at(i % names.size())));
            records.back().Genre = QStringLiteral("genre %1").arg(i);
        }
        std::vector<const TK3Record*> items;
        for (const TK3Record& record : records)
            items.push_back(&record);
        for (const QString& needle : {QStringLiteral("genre 4321"), QStringLiteral("matrix"), QStringLiteral("STRASSE"),
                                      QStringLiteral("ends second"), QString(), QStringLiteral("\u212A"),
                                      QStringLiteral("zebra"), QStringLiteral("kelvin line")}) {
            std::vector<char> answers;
            QVERIFY(ItemQuickSearch::MatchEach(needle, items, answers));
            QCOMPARE(answers.size(), items.size());
            const ItemQuickSearch search(needle);
            for (size_t i = 0; i < items.size(); ++i)
                QVERIFY2(bool(answers[i]) == search.Matches(*items[i]), qPrintable(needle));
        }
        std::vector<char> none;
        QVERIFY(ItemQuickSearch::MatchEach(QStringLiteral("x"), {}, none));
        QVERIFY(none.empty());
    }

    // A search whose generation has moved on (a newer keystroke) stops and says so.
    void supersededSearchStops()
    {
        std::vector<TK3Record> records(20000, makeItem(QStringLiteral("people")));
        std::vector<const TK3Record*> items;
        for (const TK3Record& record : records)
            items.push_back(&record);
        std::atomic<quint64> generation{5};
        std::vector<char> answers;
        QVERIFY(ItemQuickSearch::MatchEach(QStringLiteral("solo"), items, answers, &generation, 5));
        QCOMPARE(std::count(answers.begin(), answers.end(), 1), qsizetype(items.size()));
        generation = 6;
        QVERIFY(!ItemQuickSearch::MatchEach(QStringLiteral("solo"), items, answers, &generation, 5));
        QVERIFY(std::count(answers.begin(), answers.end(), 1) < qsizetype(items.size()));
    }

    // One search over items that change between calls answers for each item as it stands.
    void nothingStale()
    {
        TK3Record item(TK3Record::KindBook);
        item.Title = QStringLiteral("Plain");
        item.ListPrice = 12;
        item.PurchasedDate = local(2021, 3, 14, 12, 0);
        const ItemQuickSearch price(QStringLiteral("$12.00"));
        const ItemQuickSearch day(QStringLiteral("2021"));
        const ItemQuickSearch article(QStringLiteral("plain, the"));
        QVERIFY(price.Matches(item));
        QVERIFY(day.Matches(item));
        QVERIFY(!article.Matches(item));
        item.ListPrice = 5;
        item.PurchasedDate = local(2019, 3, 14, 12, 0);
        item.Title = QStringLiteral("The Plain");
        QVERIFY(!price.Matches(item));
        QCOMPARE(day.Matches(item), slowRoute(item, QStringLiteral("2021")));
        QVERIFY(article.Matches(item));
        item.ListPriceCurrency = QStringLiteral("GBP");
        item.ListPrice = 12;
        QVERIFY(!price.Matches(item));
        QVERIFY(ItemQuickSearch(QStringLiteral("\u00A312.00")).Matches(item));

        // The one-item form keeps its prepared search between calls for the same text.
        QVERIFY(ItemFieldValues::ContainsString(item, QStringLiteral("\u00A312.00")));
        item.ListPriceCurrency.clear();
        QVERIFY(!ItemFieldValues::ContainsString(item, QStringLiteral("\u00A312.00")));
        QVERIFY(ItemFieldValues::ContainsString(item, QStringLiteral("$12.00")));
        item.DateAdded = QDateTime::currentDateTime().addDays(-40);
        QVERIFY(!ItemFieldValues::ContainsString(item, QStringLiteral("yes")));
        item.DateAdded = QDateTime::currentDateTime();
        QVERIFY(ItemFieldValues::ContainsString(item, QStringLiteral("yes")));
    }

    // The units a match may begin with are found in texts of every length up to beyond a block,
    // at every alignment, first and last units included, and nothing outside a text is read.
    void findsUnitsInTheTextAlone_data()
    {
        QTest::addColumn<bool>("utf16");
        QTest::addColumn<int>("size");
        for (bool utf16 : {false, true})
            for (int size = 1; size <= 17; ++size)
                QTest::addRow("%s, %d units", utf16 ? "UTF-16" : "UTF-8", size) << utf16 << size;
    }
    void findsUnitsInTheTextAlone()
    {
        QFETCH(bool, utf16);
        QFETCH(int, size);
        if (utf16)
            findEachAsUnitByUnit<char16_t>(size);
        else
            findEachAsUnitByUnit<char>(size);
    }

    // Answers the search has always given: letter case folded character by character (no
    // diacritics taken away, no characters put together), each field searched on its own, line
    // endings read as blanks, texts held as UTF-8, as UTF-16, and in lists of parts.
    void answersAsAlways_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("found");
        const auto row = [](const char* name, const char* needle, bool found) {
            QTest::newRow(name) << QString::fromUtf8(needle) << found;
        };
        row("accented, as written", "crème", true);
        row("accented, upper case", "CRÈME BRÛLÉE", true);
        row("accent left out", "creme", false);
        row("umlaut, upper case", "ZÜRICH", true);
        row("umlaut left out", "zurich", false);
        row("angstrom sign for a ring", "\u212Bngstr\u00F6m", true);
        row("ring, upper case", "ÅNGSTRÖM", true);
        row("ring left out", "angstrom", false);
        row("sharp s as written", "straße", true);
        row("sharp s, capital form", "STRA\u1E9EE", true);
        row("sharp s as ss", "strasse", false);
        row("dotted capital i as written", "İSTANBUL", true);
        row("dotted capital i as a plain i", "istanbul", false);
        row("final sigma folds to sigma", "σίσυφοσ", true);
        row("greek capitals", "ΣΊΣΥΦΟΣ", true);
        row("greek without its tonos", "σισυφος", false);
        row("combining accent as written", "cafe\u0301 noir", true);
        row("combining accent against a precomposed one", "café noir", false);
        row("cjk in utf-16", "物語の長い感想", true);
        row("a line ending read as a blank", "映画 second", true);
        row("a line ending in the text searched for", "映画\nsecond", false);
        row("across the title and the summary", "zürich ångström", false);
        row("across a credit's name and role", "dvořák: composer", true);
        row("across two credits, as the list shows them", "composer; ann", true);
        row("across a track's artist and name", "björk - jóga", true);
        row("across the title and a credit", "zürich antonín", false);
        row("a price with its symbol", "€12.50", true);
        row("a price's currency code, a field of its own", "eur", true);
        row("beyond the basic plane, as written", "\U0001F3B5 notes", true);
        row("beyond the basic plane, folded", "\U00010428\U00010429", true);
        row("a code", "shelf 3", true);
        row("a word in no field", "zebra", false);
    }
    void answersAsAlways()
    {
        QFETCH(QString, needle);
        QFETCH(bool, found);
        TK3Record item(TK3Record::KindMusic);
        item.Title = QStringLiteral("Crème Brûlée à Zürich");
        item.Summary = QStringLiteral("Ångström units in the Straße near İstanbul; ΣΊΣΥΦΟΣ σίσυφος, music \U0001F3B5 notes");
        item.AdditionalNotes = QStringLiteral("東京物語の長い感想、とても良い映画\nsecond");
        item.Genre = QStringLiteral("Naïve");
        item.Series = QStringLiteral("Cafe\u0301 noir");
        item.Location = QStringLiteral("Study, shelf 3 \U00010400\U00010401");
        item.ListPrice = 12.5;
        item.ListPriceCurrency = QStringLiteral("EUR");
        item.Credits = {TK3RecordCredits(QStringLiteral("Antonín Dvořák"), QStringLiteral("Composer")),
                        TK3RecordCredits(QStringLiteral("Ann Lee"), QStringLiteral("Author"))};
        TK3RecordMusicTrack track;
        track.Artist = QStringLiteral("Björk");
        track.Name = QStringLiteral("Jóga");
        item.z_MusicTracks = {track};
        QCOMPARE(item.AdditionalNotes.isUtf8(), false);
        QCOMPARE(item.Summary.isUtf8(), true);
        const ItemQuickSearch search(needle);
        QCOMPARE(search.Matches(item), found);
        QCOMPARE(slowRoute(item, needle), found);
        std::vector<TK3Record> many(3000, item);
        std::vector<const TK3Record*> items;
        for (const TK3Record& each : many)
            items.push_back(&each);
        std::vector<char> answers;
        QVERIFY(ItemQuickSearch::MatchEach(needle, items, answers));
        QCOMPARE(std::count(answers.begin(), answers.end(), char(found)), qsizetype(items.size()));
    }

    // An any-field rule other than "contains" answers as its method applied to each field one by
    // one would: "is not" when every field is not the text, the others when some field passes.
    void anyFieldRulesAsEachField_data()
    {
        QTest::addColumn<QString>("item");
        for (const char* name : {"multi-line", "article A", "article only", "prices", "dates", "old and odd dates",
                                 "flags and numbers", "movie numbers", "parts", "custom fields", "people",
                                 "case folding", "long texts", "picture", "numbers in texts", "article and number",
                                 "untitled 2", "untitled 99"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void anyFieldRulesAsEachField()
    {
        QFETCH(QString, item);
        const TK3Record record = makeItem(item);
        QStringList needles = {"", " ", "e", "drama", "the matrix", "matrix, the", "tale of", "yes", "no", "book",
                               "unnamed book", "$", "0", "-1", "5", "9", "1e3", "3.5", "-5", "1000000", ".5", "+2",
                               "1984", "2021-03-14", "2021-03-14 12:00:00", "2021-03-14T03:00:00-02:30", "1e12",
                               "99999999999999", "STRASSE", "\u017Fix", "\u212Aelvin", "first line ends\r\nsecond",
                               "\n", "a\nb", "ann lee", "ann\r\nlee: author", "x - one", "solo", "public, jane",
                               "first last", "\u00E9t\u00C9", "\U0001F3B5", "zebra"};
        const QStringList keys = ItemFieldCatalogue::GetAllDataProviders(true, record.RecordType, false, true, false);
        // Every field's own text, whole (as it shows, line endings and all) and in pieces.
        for (const QString& key : keys) {
            const QString shown = ItemFieldValues::GetDataProviderValueAsDisplay(record, false, nullptr, key);
            if (!shown.isEmpty())
                needles << shown << shown.toUpper() << shown.left(3) << shown.right(3);
        }
        needles.removeDuplicates();
        using C = TK3CollectionCondition;
        for (bool humanNames : {false, true}) {
            if (humanNames && item != QLatin1String("people"))
                continue;
            CorePreferences::SetPrefsValue(QStringLiteral("ParseHumanNames"), humanNames, false);
            for (const QString& needle : std::as_const(needles)) {
                for (qint64 method : {C::Is, C::IsNot, C::StartsWith, C::EndsWith, C::GreaterThan, C::LessThan}) {
                    bool expected = method == C::IsNot;
                    for (const QString& key : keys) {
                        if (fieldRuleAsShown(record, key, method, needle) != (method == C::IsNot)) {
                            expected = !expected;
                            break;
                        }
                    }
                    for (const QString& anyKey : {QString(), QStringLiteral("kAbsValSearchOptionEverywhere")})
                        QVERIFY2(fieldRuleAsShown(record, anyKey, method, needle) == expected,
                                 qPrintable(QStringLiteral("method %1, needle \"%2\", names %3: expected %4")
                                                .arg(method)
                                                .arg(needle)
                                                .arg(humanNames)
                                                .arg(expected)));
                }
            }
        }
    }

    // The loan fields show only with the document, which gives an item with loans its borrower's
    // name, due date and fees: an any-field rule finds them there, and not without it.
    void anyFieldRulesSeeLoansWithTheDocument_data()
    {
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("match");
        QTest::newRow("is the borrower") << qint64(TK3CollectionCondition::Is) << "jazz club";
        QTest::newRow("starts as the borrower") << qint64(TK3CollectionCondition::StartsWith) << "jazz";
        QTest::newRow("ends as the borrower") << qint64(TK3CollectionCondition::EndsWith) << "CLUB";
        QTest::newRow("is not the borrower") << qint64(TK3CollectionCondition::IsNot) << "Jazz Club";
        QTest::newRow("due long ago") << qint64(TK3CollectionCondition::LessThan) << "-1";
        QTest::newRow("a fee beyond every other number") << qint64(TK3CollectionCondition::GreaterThan)
                                                   << "1000000000000000";
    }
    void anyFieldRulesSeeLoansWithTheDocument()
    {
        QFETCH(qint64, method);
        QFETCH(QString, match);
        LibraryContents library;
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->UniqueID = QStringLiteral("ITEM1");
        item->Title = QStringLiteral("Blue Train");
        library.SetItems({item});
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->UniqueID = QStringLiteral("B1");
        borrower->FirstName = QStringLiteral("Jazz");
        borrower->LastName = QStringLiteral("Club");
        library.SetBorrowers({borrower});
        auto loan = std::make_shared<TK3BorrowRecord>();
        loan->UniqueID = QStringLiteral("L1");
        loan->ParentItemUID = QStringLiteral("item1");
        loan->ParentBorrowerUID = borrower->UniqueID;
        loan->DateBorrowed = local(1960, 1, 1, 12, 0);
        loan->DateDue = local(1960, 2, 1, 12, 0);
        loan->LateFeePerDay = 1e16;
        library.SetBorrowRecords({loan});
        QVERIFY(library.ItemMayHaveLoans(*item));
        TK3Collection collection(QStringLiteral("smart"));
        collection.SmartCollection = true;
        collection.Conditions = {TK3CollectionCondition(QStringLiteral("kAbsValSearchOptionEverywhere"), method, match)};
        QVERIFY(ItemSmartMatch::RulesReadLoans(collection));
        // The fee owing among the fields it walks grows by the day: its members may change with it.
        QVERIFY(ItemSmartMatch::RulesReadTheDay(collection));
        const bool isNot = method == TK3CollectionCondition::IsNot;
        QCOMPARE(ItemSmartMatch::ItemMatchesCriteria(*item, &library, collection), !isNot);
        QCOMPARE(ItemSmartMatch::ItemMatchesCriteria(*item, nullptr, collection), isNot);
        // An item without loans reads the same with the document and without.
        auto other = std::make_shared<TK3Record>(TK3Record::KindBook);
        other->UniqueID = QStringLiteral("ITEM2");
        library.AddItem(other);
        QVERIFY(!library.ItemMayHaveLoans(*other));
        QCOMPARE(ItemSmartMatch::ItemMatchesCriteria(*other, &library, collection), isNot);
    }

    // "greater than" and "less than" on dates around the match value, across a change to summer
    // time: a local date by its clock, which here agrees with its moment since 1970, and a "Z" date
    // by the clock it shows, whatever its moment.
    void datesAroundTheMatchMoment_data()
    {
        QTest::addColumn<QDateTime>("field");
        QTest::addColumn<bool>("greater");
        const QDateTime moment = local(2021, 3, 14, 3, 0); // just after the clocks go forward
        QTest::newRow("one second later") << moment.addSecs(1) << true;
        QTest::newRow("one second earlier") << moment.addSecs(-1) << false;
        QTest::newRow("one hour earlier, across the change") << moment.addSecs(-3600) << false;
        QTest::newRow("two days later") << moment.addDays(2) << true;
        QTest::newRow("four days earlier") << moment.addDays(-4) << false;
        QTest::newRow("years later") << moment.addYears(30) << true;
        QTest::newRow("utc, two hours later") << moment.toUTC().addSecs(7200) << true;
        QTest::newRow("utc, an earlier moment at a later time of day") << moment.toUTC().addSecs(-60) << true;
        QTest::newRow("utc, one minute earlier by its clock") << QDateTime(QDate(2021, 3, 14), QTime(2, 59), Qt::UTC) << false;
    }
    void datesAroundTheMatchMoment()
    {
        QFETCH(QDateTime, field);
        QFETCH(bool, greater);
        TK3Record item(TK3Record::KindBook);
        item.PurchasedDate = field;
        const QString match = QStringLiteral("2021-03-14T03:00:00-02:30");
        for (qint64 method : {qint64(6), qint64(7)}) {
            TK3Collection collection(QStringLiteral("smart"));
            collection.SmartCollection = true;
            collection.Conditions = {TK3CollectionCondition(QStringLiteral("PurchasedDate"), method, match)};
            QCOMPARE(ItemSmartMatch::ItemMatchesCriteria(item, nullptr, collection), method == 6 ? greater : !greater);
        }
    }

    // "greater than" and "less than" read a release date's number from its sort value, as every
    // caller of the field values gets it.
    void releaseDatesCompareBySortValue_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::newRow("local") << local(2021, 3, 14, 23, 59, 59);
        QTest::newRow("local, in the gap of summer time") << local(2021, 3, 14, 2, 30);
        QTest::newRow("utc") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC);
        QTest::newRow("fixed offset") << QDateTime(QDate(2022, 1, 1), QTime(0, 15), Qt::OffsetFromUTC, -11 * 3600);
        QTest::newRow("long ago") << local(1850, 1, 1, 0, 10);
        QTest::newRow("year 12000") << QDateTime(QDate(12000, 6, 1), QTime(12, 0), Qt::UTC);
        QTest::newRow("unset") << QDateTime();
    }
    void releaseDatesCompareBySortValue()
    {
        QFETCH(QDateTime, date);
        TK3Record item(TK3Record::KindMovie);
        item.EditMovie().z_MovieReleaseHome = date;
        const QVariant sort = ItemFieldValues::GetDataProviderValueAsClass(item, false, nullptr, QStringLiteral("z_MovieReleaseHome")).SortValue;
        for (const QString& match : {QStringLiteral("2021-03-14 23:59:59"), QStringLiteral("2021-03-15"), QStringLiteral("0"),
                                     QStringLiteral("-4000000000"), QStringLiteral("1e12")}) {
            for (qint64 method : {qint64(TK3CollectionCondition::GreaterThan), qint64(TK3CollectionCondition::LessThan)}) {
                const double number = ItemSmartMatch::NumberOfText(match);
                const bool expected = sort.typeId() == QMetaType::Double
                                      && (method == TK3CollectionCondition::GreaterThan ? sort.toDouble() > number
                                                                                        : sort.toDouble() < number);
                TK3Collection collection(QStringLiteral("smart"));
                collection.SmartCollection = true;
                collection.Conditions = {TK3CollectionCondition(QStringLiteral("z_MovieReleaseHome"), method, match)};
                QVERIFY2(ItemSmartMatch::ItemMatchesCriteria(item, nullptr, collection) == expected, qPrintable(match));
            }
        }
    }

    // "greater than" and "less than" read a text's number as NumberOfText does, the plain numbers
    // read without a pattern among them, in a text held compactly (read in place) and in one that
    // is read through its display text.
    void numbersReadFromTexts_data()
    {
        QTest::addColumn<QString>("text");
        for (const char* text : {"7", "-7", "0", "-0", "007", "1.5", "1.", ".5", "-.5", "1e3", "12 monkeys", " 12", "+5",
                                 "1.2.3", "--1", "1-2", "-", ".", "2021-03-14", "2021-03-14T03:00:00Z", "100000000000",
                                 "253402300799", "253402300800", "-62135596800", "-62135596801", "9780000000001",
                                 "99999999999999999999999", "12345.678901234567890123", "\u0663", "1\u00A0"})
            QTest::newRow(text) << QString::fromUtf8(text);
        QTest::newRow("300 digits") << QStringLiteral("1").repeated(300);
        QTest::newRow("301 digits") << QStringLiteral("1").repeated(301);
        QTest::newRow("held as UTF-16") << QStringLiteral("42\u6771\u4EAC\u7269");
    }
    void numbersReadFromTexts()
    {
        QFETCH(QString, text);
        const double number = ItemSmartMatch::NumberOfText(text);
        const bool hasNumber = !text.isEmpty() && (number != 0 || UniversalExtension::IsNumericQOZ(text));
        TK3Record item(TK3Record::KindBook);
        item.Genre = text;
        item.EditBook().z_BookAuthor = text;
        for (const QString& match : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("-1"),
                                     QStringLiteral("100000000000"), QStringLiteral("253402300799.5"),
                                     QStringLiteral("9780000000000"), QStringLiteral("1e300"), QStringLiteral("abc")}) {
            const double matchNumber = ItemSmartMatch::NumberOfText(match);
            for (qint64 method : {qint64(TK3CollectionCondition::GreaterThan), qint64(TK3CollectionCondition::LessThan)}) {
                const bool expected = hasNumber
                                      && (method == TK3CollectionCondition::GreaterThan ? number > matchNumber
                                                                                        : number < matchNumber);
                for (const QString& key : {QStringLiteral("Genre"), QStringLiteral("z_BookAuthor")}) {
                    TK3Collection collection(QStringLiteral("smart"));
                    collection.SmartCollection = true;
                    collection.Conditions = {TK3CollectionCondition(key, method, match)};
                    QVERIFY2(ItemSmartMatch::ItemMatchesCriteria(item, nullptr, collection) == expected,
                             qPrintable(QStringLiteral("%1 %2 %3").arg(key).arg(method).arg(match)));
                }
            }
        }
    }

    // The number a rule's value is compared with, shown by items just above and just below it:
    // on a field of numbers, what the program's own reading takes from the value where C's
    // conventions read the same number from it whole, else none (0), a time stamp its seconds; on
    // a text field the number at the value's start, but where that number goes on past a comma
    // only the one both readings agree on. The same under every locale.
    void matchValuesOfNumberRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("number");
        const QString price = QStringLiteral("ListPrice");
        const QString pages = QStringLiteral("z_BookPages");
        const QString genre = QStringLiteral("Genre");
        const struct {
            const QString& key;
            const char16_t* value;
            double number;
        } rows[] = {
            {price, u"1360,00", 1360},
            {price, u"\u00A51360,00", 1360},
            {price, u"\u20AC12,00", 12},
            {price, u"1,234", 1234},
            {price, u"0.125", 0.125},
            {price, u"1.500", 1.5},
            {price, u"-0.5", -0.5},
            {price, u"1234567.25", 1234567.25},
            {price, u"100000000000000000000000", 1e23},
            {price, u"12 pages", 12},
            {price, u"$12.50", 12.5},
            {price, u" 150", 150},
            {price, u"12 34", 12},
            {price, u"0,123", 0},
            {price, u"0,999.99", 0},
            {price, u"0,123,456", 0},
            {price, u"$0,123.45", 0},
            {price, u"00,123", 0},
            {price, u"192.168.1.1", 0},
            {price, u"555 123 4567", 0},
            {price, u"1.234.5", 0},
            {price, u"1 234", 0},
            {price, u"1.234.567", 0},
            {price, u"1'234", 0},
            {price, u"1234,5678", 0},
            {price, u"1,2,3", 0},
            {price, u"12,50", 0},
            {price, u"abc", 0},
            {price, u"", 0},
            {pages, u"1e3", 1000},
            {pages, u"150", 150},
            {pages, u"0,123", 0},
            {pages, u"1,00,000", 0},
            {QStringLiteral("RatingPersonal"), u"0,4", 0},
            {QStringLiteral("RatingPersonal"), u"2.5", 2.5},
            {genre, u"2.0.1", 2},
            {genre, u"0,123", 123},
            {genre, u"192.168.1.1", 192.168},
            {genre, u"1 234", 1},
            {genre, u"1234,5678", 0},
            {genre, u"1,2,3", 0},
            {genre, u"12,50", 0},
            {genre, u"1360,00", 1360},
            {genre, u"\u20AC12,00", 12},
        };
        for (const auto& row : rows) {
            const QString value = QString::fromUtf16(row.value);
            QTest::addRow("%s %s", qPrintable(row.key), qPrintable(value)) << row.key << value << row.number;
        }
    }
    void matchValuesOfNumberRules()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(double, number);
        const bool integral = key == QLatin1String("z_BookPages");
        const double delta = integral ? 1.0 : qMax(0.01, std::abs(number) * 1e-9);
        for (const char* locale : {"en_US", "de_DE", "fr_FR", "de_CH"}) {
            const TestSupport::DefaultLocale scope{QLocale(QString::fromLatin1(locale))};
            for (const double side : {-1.0, 1.0}) {
                const double held = number + side * delta;
                TK3Record item(TK3Record::KindBook);
                item.ListPrice = held;
                item.EditBook().z_BookPages = qint64(held);
                item.RatingPersonal = float(held);
                item.Genre = QString::number(held, 'f', 4);
                for (const qint64 method : {qint64(TK3CollectionCondition::GreaterThan), qint64(TK3CollectionCondition::LessThan)}) {
                    TK3Collection collection(QStringLiteral("smart"));
                    collection.SmartCollection = true;
                    collection.Conditions = {TK3CollectionCondition(key, method, value)};
                    const bool expected = (method == TK3CollectionCondition::GreaterThan) == (side > 0);
                    QVERIFY2(ItemSmartMatch::ItemMatchesCriteria(item, nullptr, collection) == expected,
                             qPrintable(QStringLiteral("%1 %2 %3").arg(locale).arg(method).arg(held, 0, 'g', 17)));
                }
            }
        }
    }

    // Text conditions see the same display text as the field values, names rewritten included.
    void textConditions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("match");
        QTest::addColumn<bool>("humanNames");
        QTest::addColumn<bool>("expected");
        QTest::newRow("title display name") << "Title" << qint64(4) << "matrix, " << false << true;
        QTest::newRow("text keeps line endings") << "Summary" << qint64(0) << "a\nb" << false << true;
        QTest::newRow("name as stored") << "z_BookAuthor" << qint64(2) << "jane q public" << false << true;
        QTest::newRow("name rewritten") << "z_BookAuthor" << qint64(2) << "q public, jane" << true << true;
        QTest::newRow("name rewritten, old form") << "z_BookAuthor" << qint64(2) << "jane q public" << true << false;
        QTest::newRow("flag") << "Rental" << qint64(2) << "no" << false << true;
        QTest::newRow("price ends") << "ListPrice" << qint64(5) << ".50" << false << true;
        QTest::newRow("text number gt") << "z_HardwareDimHeight" << qint64(6) << "9" << false << true;
        QTest::newRow("rating lt") << "RatingPersonal" << qint64(7) << "4" << false << true;
        QTest::newRow("track count gt") << "MusicTrackCount" << qint64(6) << "0" << false << false;
        QTest::newRow("unset date gt") << "SaleDate" << qint64(6) << "-5" << false << false;
        QTest::newRow("release date gt") << "z_MovieReleaseHome" << qint64(6) << "2021-06-15" << false << true;
    }
    void textConditions()
    {
        QFETCH(QString, key);
        QFETCH(qint64, method);
        QFETCH(QString, match);
        QFETCH(bool, humanNames);
        QFETCH(bool, expected);
        CorePreferences::SetPrefsValue(QStringLiteral("ParseHumanNames"), humanNames, false);
        TK3Record item(TK3Record::KindBook);
        item.Title = QStringLiteral("The Matrix");
        item.Summary = QStringLiteral("a\nb");
        item.EditBook().z_BookAuthor = QStringLiteral("Jane Q Public");
        item.ListPrice = 2.5;
        item.EditElectronics().z_HardwareDimHeight = QStringLiteral("10 cm");
        item.RatingPersonal = 3.5f;
        item.EditMovie().z_MovieReleaseHome = QDateTime(QDate(2021, 6, 16), QTime(0, 0), Qt::UTC);
        TK3Collection collection(QStringLiteral("smart"));
        collection.SmartCollection = true;
        collection.Conditions = {TK3CollectionCondition(key, method, match)};
        QCOMPARE(ItemSmartMatch::ItemMatchesCriteria(item, nullptr, collection), expected);
    }

    // A library saved and read back in a zone east of UTC holds its dates at fixed offsets: the
    // search answers for them as their display texts do, in English and German, and the
    // any-field rules as each field does.
    void readBackDatesAsShown_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("Berlin, English") << QByteArray("Europe/Berlin") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("Berlin, German") << QByteArray("Europe/Berlin") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("Kolkata, English") << QByteArray("Asia/Kolkata") << QLocale(QLocale::English, QLocale::UnitedKingdom);
    }
    void readBackDatesAsShown()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QLocale, locale);
        const LocalZone localZone(zone);
        const TestSupport::DefaultLocale defaultLocale(locale);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const FolderItem file(folder.filePath(QStringLiteral("dates.tk3")));
        {
            LibraryDocument made;
            QVERIFY(made.LoadFile(FolderItem()));
            made.SetItems(itemsWithDates());
            QVERIFY(made.WriteDocumentFile(file, {}, false));
        }
        LibraryDocument document;
        QVERIFY(document.LoadFile(file));
        std::vector<const TK3Record*> items;
        for (const auto& item : document.xInventoryItems())
            items.push_back(item.get());
        QVERIFY(!items.empty());
        // The shape a read gives: release dates at the offset of their day, not in local time.
        QCOMPARE(items.front()->Book().z_BookReleasePublication.timeSpec(), Qt::OffsetFromUTC);

        const QStringList fixed = {"yes", "no", "2021", "1999", "mar", "m\u00E4r", "okt", "oct", "31.", ", 19", "29",
                                   "feb", "jul", "zebra", "27.03.2021", "s"};
        QStringList needles = fixed;
        for (const TK3Record* item : items)
            for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(true, item->RecordType, false, true, false))
                if (const auto& arm = ItemFieldArms::ArmFor(key);
                    arm.property && arm.property->kind == TK3Record::PropertyKind::Date) {
                    const QString shown = ItemFieldValues::GetDataProviderValueAsDisplay(*item, true, nullptr, key);
                    if (!shown.isEmpty())
                        needles << shown << shown.left(5) << shown.right(6);
                }
        needles.removeDuplicates();
        QVERIFY(needles.size() > 30);
        using C = TK3CollectionCondition;
        for (const QString& needle : std::as_const(needles)) {
            std::vector<char> answers;
            QVERIFY(ItemQuickSearch::MatchEach(needle, items, answers));
            const ItemQuickSearch search(needle);
            for (size_t i = 0; i < items.size(); ++i) {
                const bool expected = slowRoute(*items[i], needle);
                QVERIFY2(search.Matches(*items[i]) == expected && bool(answers[i]) == expected,
                         qPrintable(QStringLiteral("item %1, needle \"%2\": expected %3").arg(i).arg(needle).arg(expected)));
                // The any-field rules that judge field by field, for the fixed texts.
                for (qint64 method : {C::Is, C::EndsWith}) {
                    if (!fixed.contains(needle))
                        break;
                    const auto rule = [&](const QString& key) {
                        TK3Collection collection(QStringLiteral("smart"));
                        collection.SmartCollection = true;
                        collection.Conditions = {C(key, method, needle)};
                        return ItemSmartMatch::ItemMatchesCriteria(*items[i], nullptr, collection);
                    };
                    bool anyField = false;
                    for (const QString& key :
                         ItemFieldCatalogue::GetAllDataProviders(true, items[i]->RecordType, false, true, false))
                        anyField = anyField || fieldRuleAsShown(*items[i], key, method, needle);
                    QVERIFY2(rule(QStringLiteral("kAbsValSearchOptionEverywhere")) == anyField,
                             qPrintable(QStringLiteral("item %1, method %2, needle \"%3\"").arg(i).arg(method).arg(needle)));
                }
            }
        }
    }

    // The date rules judge the day and time each date holds and the list shows, in whichever
    // zone the library is opened: dates typed in Berlin (read back at their offsets, one of them
    // at an offset Berlin had left by then), a "Z" date, a date at a far eastern offset, and one
    // held without an offset, as the editor makes them; "greater than" and "less than" by the
    // time of day shown, to the second.
    void dateRulesJudgeTheDayShown_data() { zonesOfTheDateRules(); }
    void dateRulesJudgeTheDayShown()
    {
        QFETCH(QByteArray, zone);
        using C = TK3CollectionCondition;
        const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const FolderItem file(folder.filePath(QStringLiteral("typed in Berlin.tk3")));
        struct Row {
            const char* name;
            QDateTime stored;
            QDate day;
            QString shown;
        };
        QList<Row> rows;
        {
            const LocalZone berlin("Europe/Berlin");
            // Typed here in Berlin (held in local time until saved), and the moment it stands for.
            const QDateTime typed = local(2021, 3, 4, 0, 0);
            QCOMPARE(typed.offsetFromUtc(), 3600);
            rows = {{"typed in Berlin", QDateTime(QDate(2021, 3, 4), QTime(0, 0), Qt::OffsetFromUTC, 3600), QDate(2021, 3, 4),
                     QStringLiteral("Mar 4, 2021")},
                    {"summer offset in winter", QDateTime(QDate(1994, 10, 19), QTime(0, 0), Qt::OffsetFromUTC, 7200),
                     QDate(1994, 10, 19), QStringLiteral("Oct 19, 1994")},
                    {"Z", QDateTime(QDate(2021, 3, 4), QTime(0, 0), Qt::UTC), QDate(2021, 3, 4), QStringLiteral("Mar 4, 2021")},
                    {"Chatham midnight", QDateTime(QDate(2021, 3, 4), QTime(0, 0), Qt::OffsetFromUTC, 13 * 3600 + 45 * 60),
                     QDate(2021, 3, 4), QStringLiteral("Mar 4, 2021")}};
            LibraryDocument made;
            QVERIFY(made.LoadFile(FolderItem()));
            QList<std::shared_ptr<TK3Record>> items;
            for (const Row& row : std::as_const(rows)) {
                auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
                item->UniqueID = made.GenerateNewUIDItem();
                item->Title = QString::fromLatin1(row.name);
                item->PurchasedDate = items.isEmpty() ? typed : row.stored;
                items.append(item);
            }
            made.SetItems(items);
            QVERIFY(made.WriteDocumentFile(file, {}, false));
        }
        const LocalZone localZone(zone);
        LibraryDocument document;
        QVERIFY(document.LoadFile(file));
        std::vector<std::shared_ptr<TK3Record>> items(document.xInventoryItems().begin(), document.xInventoryItems().end());
        QCOMPARE(qsizetype(items.size()), rows.size());
        // Made since the document was opened: held in local time, without an offset.
        auto typedHere = std::make_shared<TK3Record>(TK3Record::KindBook);
        typedHere->Title = QStringLiteral("typed here");
        typedHere->PurchasedDate = local(2021, 3, 4, 0, 0);
        QCOMPARE(typedHere->PurchasedDate.timeSpec(), Qt::LocalTime);
        items.push_back(typedHere);
        rows.append({"typed here", typedHere->PurchasedDate, QDate(2021, 3, 4), QStringLiteral("Mar 4, 2021")});

        const auto matches = [](const TK3Record& item, qint64 method, const QString& value) {
            TK3Collection collection(QStringLiteral("smart"));
            collection.SmartCollection = true;
            collection.Conditions = {C(QStringLiteral("PurchasedDate"), method, value)};
            return ItemSmartMatch::ItemMatchesCriteria(item, nullptr, collection);
        };
        for (const auto& item : items) {
            const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const Row& r) { return item->Title == QLatin1String(r.name); });
            QVERIFY(row != rows.cend());
            const QString what = QStringLiteral("%1 (%2)").arg(item->Title, item->PurchasedDate.toString(Qt::ISODate));
            QVERIFY2(row->stored == item->PurchasedDate, qPrintable(what));
            QVERIFY2(row->stored.timeSpec() != Qt::UTC || item->PurchasedDate.timeSpec() == Qt::UTC, qPrintable(what));
            QCOMPARE(ItemFieldValues::GetDataProviderValueAsDisplay(*item, true, nullptr, QStringLiteral("PurchasedDate")),
                     row->shown);
            const QString day = row->day.toString(Qt::ISODate);
            const QString dayBefore = row->day.addDays(-1).toString(Qt::ISODate);
            QVERIFY2(matches(*item, C::Is, day), qPrintable(what));
            QVERIFY2(!matches(*item, C::IsNot, day), qPrintable(what));
            QVERIFY2(matches(*item, C::Is, QString::number(row->day.year())), qPrintable(what));
            QVERIFY2(!matches(*item, C::Is, dayBefore), qPrintable(what));
            QVERIFY2(matches(*item, C::IsNot, dayBefore), qPrintable(what));
            QVERIFY2(matches(*item, C::Contains, day), qPrintable(what));
            QVERIFY2(!matches(*item, C::DoesNotContain, day), qPrintable(what));
            QVERIFY2(matches(*item, C::Contains, day + QStringLiteral(" 00:00")), qPrintable(what));
            QVERIFY2(matches(*item, C::StartsWith, day), qPrintable(what));
            QVERIFY2(matches(*item, C::EndsWith, QStringLiteral(" 00:00:00")), qPrintable(what));
            // The time shown, whatever the zone; a value at an offset by the time it writes.
            const QDateTime shown = item->PurchasedDate;
            const auto sql = [](const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
            QVERIFY2(matches(*item, C::GreaterThan, sql(shown.addSecs(-1))), qPrintable(what));
            QVERIFY2(!matches(*item, C::GreaterThan, sql(shown)), qPrintable(what));
            QVERIFY2(!matches(*item, C::GreaterThan, sql(shown.addSecs(1))), qPrintable(what));
            QVERIFY2(matches(*item, C::LessThan, sql(shown.addSecs(1))), qPrintable(what));
            QVERIFY2(!matches(*item, C::LessThan, sql(shown)), qPrintable(what));
            QVERIFY2(!matches(*item, C::LessThan, sql(shown.addSecs(-1))), qPrintable(what));
            const QString atFarOffset = shown.addSecs(1).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'-11:00'"));
            QVERIFY2(matches(*item, C::LessThan, atFarOffset), qPrintable(what));
            QVERIFY2(!matches(*item, C::GreaterThan, atFarOffset), qPrintable(what));
        }
    }

    // The badges of smart collections on date fields count the same in every zone, each as the
    // dates show: a library written in Berlin (typed winter and summer dates, a Date Added with a
    // time of day, a "Z" midnight, an imported time at +05:30, a summer offset on a winter day,
    // a book typed on a day whose midnight Santiago skips, and a date another program stored in
    // SQL form without an offset), with rules stored as the smart-collection editor stores them.
    // Opened in each zone, then saved there and opened again.
    void dateRuleBadgesCountAlikeInEveryZone_data() { zonesOfTheDateRules(); }
    void dateRuleBadgesCountAlikeInEveryZone()
    {
        QFETCH(QByteArray, zone);
        using C = TK3CollectionCondition;
        const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
        struct Badge {
            const char* field;
            qint64 method;
            const char* value;
            qsizetype count;
        };
        const QList<Badge> badges = {
            {"PurchasedDate", C::LessThan, "2021-03-04 00:00:00", 1},
            {"PurchasedDate", C::GreaterThan, "2021-03-04 00:00:00", 4},
            {"PurchasedDate", C::LessThan, "2021-03-05 00:00:00", 4},
            {"PurchasedDate", C::GreaterThan, "2021-03-03 00:00:00", 6},
            {"PurchasedDate", C::Is, "2021-03-04 00:00:00", 3},
            {"PurchasedDate", C::LessThan, "1994-10-19 00:00:00", 0},
            {"PurchasedDate", C::Is, "1994-10-19 00:00:00", 1},
            {"PurchasedDate", C::Is, "2024-09-08 00:00:00", 2},
            {"PurchasedDate", C::GreaterThan, "2024-09-07 00:00:00", 2},
            {"PurchasedDate", C::LessThan, "2024-09-09 00:00:00", 7},
            {"PurchasedDate", C::GreaterThan, "2021-07-03 23:59:59", 3},
            {"PurchasedDate", C::LessThan, "2021-07-04 00:00:01", 5},
            {"PurchasedDate", C::GreaterThan, "2021", 6},
            {"DateAdded", C::GreaterThan, "2021-03-04 23:00:00", 1},
            {"DateAdded", C::Is, "2021-03-04 00:00:00", 1},
            {"DateAdded", C::LessThan, "2021-03-04 23:30:00", 7},
        };
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("written in Berlin.tk3"));
        {
            const LocalZone berlin("Europe/Berlin");
            struct Made {
                const char* title;
                QDateTime purchased;
                QDateTime added;
            };
            const QDateTime addedBefore = local(2020, 6, 1, 10, 0);
            const QList<Made> made = {
                {"winter", local(2021, 3, 4, 0, 0), addedBefore},
                {"summer", local(2021, 7, 4, 0, 0), addedBefore},
                {"added late", QDateTime(), local(2021, 3, 4, 23, 30)},
                {"Z", QDateTime(QDate(2021, 3, 4), QTime(0, 0), Qt::UTC), addedBefore},
                {"imported", QDateTime(QDate(2021, 3, 4), QTime(2, 0), Qt::OffsetFromUTC, 19800), addedBefore},
                {"summer offset in winter", QDateTime(QDate(1994, 10, 19), QTime(0, 0), Qt::OffsetFromUTC, 7200), addedBefore},
                {"stored by another program", local(2000, 1, 1, 0, 0), addedBefore},
                {"skipped midnight", local(2024, 9, 8, 0, 0), addedBefore},
            };
            LibraryDocument document;
            QVERIFY(document.LoadFile(FolderItem()));
            QList<std::shared_ptr<TK3Record>> items;
            for (const Made& m : made) {
                auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
                item->UniqueID = QString::fromLatin1(m.title);
                item->Title = QString::fromLatin1(m.title);
                item->PurchasedDate = m.purchased;
                item->DateAdded = m.added;
                items.append(item);
            }
            document.SetItems(items);
            for (qsizetype i = 0; i < badges.size(); ++i) {
                auto collection = std::make_shared<TK3Collection>(QStringLiteral("rule %1").arg(i));
                collection->UniqueID = document.GenerateNewUIDCollection();
                collection->SmartCollection = true;
                collection->Conditions = {C(QString::fromLatin1(badges[i].field), badges[i].method,
                                            QString::fromLatin1(badges[i].value))};
                document.AddCollection(collection);
            }
            QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
            // Databases and other writers keep a day as an SQL date-time in local time.
            Database raw;
            QVERIFY(raw.open(path));
            QVERIFY(raw.execute(QStringLiteral("UPDATE ItemFields SET Value = '2024-09-08 00:00:00' "
                                               "WHERE Name = 'PurchasedDate' AND ParentRecordUID = 'stored by another program'")));
        }
        const LocalZone localZone(zone);
        const auto check = [&](const QString& file, const QString& saveTo) {
            LibraryDocument document;
            QVERIFY(document.LoadFile(FolderItem(file)));
            QCOMPARE(document.xInventoryItems().size(), 8);
            for (const auto& item : document.xInventoryItems())
                if (item->Title == QLatin1String("stored by another program")) {
                    QCOMPARE(item->PurchasedDate.date(), QDate(2024, 9, 8));
                    QCOMPARE(ItemFieldValues::GetDataProviderValueAsDisplay(*item, true, nullptr, QStringLiteral("PurchasedDate")),
                             QStringLiteral("Sep 8, 2024"));
                }
            QCOMPARE(document.xCollections().size() >= badges.size(), true);
            QStringList wrong;
            for (const auto& collection : document.xCollections()) {
                if (!collection->SmartCollection || !collection->Name.startsWith(QLatin1String("rule ")))
                    continue;
                const Badge& badge = badges.at(collection->Name.mid(5).toInt());
                const ItemSmartMatch match(*collection);
                qsizetype count = 0;
                for (const auto& item : document.xInventoryItems())
                    count += match.Matches(*item, &document) ? 1 : 0;
                if (count != badge.count)
                    wrong << QStringLiteral("%1 %2 %3: %4, expected %5")
                                 .arg(QLatin1String(badge.field), C::MatchMethod2English(badge.method),
                                      QLatin1String(badge.value))
                                 .arg(count)
                                 .arg(badge.count);
            }
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
            if (!saveTo.isEmpty())
                QVERIFY(document.WriteDocumentFile(FolderItem(saveTo), {}, false));
        };
        // Saved here and opened again, the dates keep their days.
        const QString savedHere = folder.filePath(QStringLiteral("saved here.tk3"));
        check(path, savedHere);
        if (QTest::currentTestFailed())
            return;
        check(savedHere, QString());
    }

    // "Recently added" holds for a date added strictly after the moment 30 calendar days before
    // now in local time, to the second, for dates held in local time (decided by their day where it
    // is far from the cutoff's), in UTC and at fixed offsets, across a change of the clocks.
    void recentlyAddedAtTheBoundary_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
        QTest::newRow("St. John's") << QByteArray("America/St_Johns");
    }
    void recentlyAddedAtTheBoundary()
    {
        QFETCH(QByteArray, zone);
        const LocalZone localZone(zone);
        // The cutoff lies before both zones' spring change of the clocks, now after it.
        const QDateTime now(QDate(2024, 4, 5), QTime(12, 0), Qt::LocalTime);
        const QDateTime cutoff = now.addDays(-30);
        QCOMPARE(cutoff, QDateTime(QDate(2024, 3, 6), QTime(12, 0), Qt::LocalTime));
        const RecentlyAddedTest test(now);
        TK3Record item(TK3Record::KindBook);
        item.DateAdded = QDateTime();
        QVERIFY(!test.Test(item));
        for (qint64 shift : {-4 * 86400, -3 * 86400 - 1, -3 * 86400, -2 * 86400, -86400, -3600, -1, 0, 1, 3600, 86400,
                             2 * 86400, 3 * 86400, 3 * 86400 + 1, 4 * 86400}) {
            const QDateTime moment = cutoff.addSecs(shift);
            const bool expected = shift > 0;
            for (const QDateTime& added : {moment, moment.toUTC(), moment.toOffsetFromUtc(7200),
                                           moment.toOffsetFromUtc(-9000), moment.toOffsetFromUtc(14 * 3600)}) {
                item.DateAdded = added;
                QVERIFY2(test.Test(item) == expected && TK3RecordNaming::WasRecentlyAdded(item, now) == expected,
                         qPrintable(QStringLiteral("%1 (%2 s from the cutoff)").arg(added.toString(Qt::ISODate)).arg(shift)));
            }
        }
        // The search and an any-field rule judge by the clock: a minute either side of its cutoff.
        for (qint64 shift : {-60, 60}) {
            TK3Record plain(TK3Record::KindBook);
            plain.Title = QStringLiteral("Plain");
            for (const QDateTime& added : {QDateTime::currentDateTime().addDays(-30).addSecs(shift),
                                           QDateTime::currentDateTime().addDays(-30).addSecs(shift).toOffsetFromUtc(7200)}) {
                plain.DateAdded = added;
                const bool expected = shift > 0;
                QCOMPARE(ItemQuickSearch(QStringLiteral("yes")).Matches(plain), expected);
                std::vector<char> answers;
                QVERIFY(ItemQuickSearch::MatchEach(QStringLiteral("yes"), {&plain}, answers));
                QCOMPARE(bool(answers.front()), expected);
                TK3Collection collection(QStringLiteral("smart"));
                collection.SmartCollection = true;
                collection.Conditions = {TK3CollectionCondition(QStringLiteral("kAbsValSearchOptionEverywhere"),
                                                                TK3CollectionCondition::EndsWith, QStringLiteral("s"))};
                QCOMPARE(ItemSmartMatch::ItemMatchesCriteria(plain, nullptr, collection), expected);
            }
        }
    }
};

QTEST_MAIN(tst_ItemQuickSearch)
#include "tst_ItemQuickSearch.moc"
