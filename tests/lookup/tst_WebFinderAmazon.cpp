#include "DefaultLocale.h"
#include "TK3Record.h"
#include "WSLamazonImage.h"
#include "WSLamazonItem.h"
#include "WSLamazonListItem.h"
#include "WSLamazonTrack.h"
#include "WebFinderAmazon.h"

#include <QtTest>

#include <limits>

namespace {

std::shared_ptr<WSLamazonTrack> amazonTrack(const QString& disc, const QString& number, const QString& title)
{
    auto track = std::make_shared<WSLamazonTrack>();
    track->Disc = disc;
    track->Number = number;
    track->Title = title;
    return track;
}

std::shared_ptr<WSLamazonImage> amazonImage(const QString& url)
{
    auto image = std::make_shared<WSLamazonImage>();
    image->URL = url;
    return image;
}

} // namespace

class TestWebFinderAmazon : public QObject
{
    Q_OBJECT

private slots:
    void productGroups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QString>("category");
        QTest::addColumn<qint64>("kind");
        QTest::newRow("book in lower case") << "book" << "" << "" << qint64(1);
        QTest::newRow("toy is a video game") << "Toy" << "" << "" << qint64(6);
        QTest::newRow("binding DVD") << "" << "DVD" << "" << qint64(0);
        QTest::newRow("category Software") << "Lawn" << "Paperback" << "Software" << qint64(5);
        QTest::newRow("nothing matches") << "Lawn" << "" << "" << qint64(7);
        QTest::newRow("digital music") << "Digital Music Album" << "" << "" << qint64(3);
        QTest::newRow("CE") << "ce" << "" << "" << qint64(4);
    }

    void productGroups()
    {
        QFETCH(QString, group);
        QFETCH(QString, binding);
        QFETCH(QString, category);
        QFETCH(qint64, kind);
        WSLamazonItem item;
        item.ProductGroup = group;
        item.Binding = binding;
        item.Category = category;
        WebFinderAmazon adapter;
        QCOMPARE(adapter.ConvertResult(item)->RecordType, kind);
    }

    void priceAndRunningTime()
    {
        WSLamazonItem item;
        item.ProductGroup = QStringLiteral("DVD");
        item.ListPrice = QStringLiteral("$1,299.99");
        item.RunningTime = QStringLiteral("120");
        WebFinderAmazon adapter;
        const auto record = adapter.ConvertResult(item);
        QCOMPARE(record->ListPrice, 1299.99);
        QCOMPARE(record->Movie().z_MovieDuration, qint64(120));
    }

    // A formatted price is read by the conventions of the answer's region or currency, whatever
    // the user's own locale.
    void priceInTheAnswersConventions_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("expected");
        QTest::newRow("US") << "US" << "USD" << "$1,299.00" << 1299.0;
        QTest::newRow("CA") << "CA" << "CAD" << "CDN$ 12.99" << 12.99;
        QTest::newRow("JP") << "JP" << "JPY" << QStringLiteral("￥ 1,500") << 1500.0;
        QTest::newRow("UK") << "UK" << "GBP" << QStringLiteral("£12.99") << 12.99;
        QTest::newRow("DE") << "DE" << "EUR" << "EUR 12,99" << 12.99;
        QTest::newRow("DE grouped") << "DE" << "EUR" << "EUR 1.299,00" << 1299.0;
        QTest::newRow("FR space") << "FR" << "EUR" << "EUR 1 299,00" << 1299.0;
        QTest::newRow("FR no-break space") << "FR" << "EUR" << QStringLiteral("EUR 1\u00A0299,00") << 1299.0;
        QTest::newRow("euro without a site") << "" << "EUR" << "EUR 12,99" << 12.99;
        QTest::newRow("euro grouped by a space, another site") << "ES" << "EUR" << "EUR 1 299,00" << 1299.0;
        QTest::newRow("euro grouped by U+202F, no site") << "" << "EUR" << QStringLiteral("EUR 1\u202F299,00") << 1299.0;
    }
    void priceInTheAnswersConventions()
    {
        QFETCH(QString, site);
        QFETCH(QString, currency);
        QFETCH(QString, price);
        QFETCH(double, expected);
        for (const QLocale& user : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
            const TestSupport::DefaultLocale scope{user};
            WSLamazonItem item;
            item.ProductGroup = QStringLiteral("Book");
            item.ListPrice = price;
            item.ListPriceCurrencyCode = currency;
            WebFinderAmazon adapter;
            adapter.NextSearchSite = site;
            const auto record = adapter.ConvertResult(item);
            QCOMPARE(record->ListPrice, expected);
            QCOMPARE(record->ListPriceCurrency.toString(), currency);
        }
    }

    // Counts are whole numbers of at least 1, read without overflow however large the text.
    void counts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("count");
        QTest::newRow("empty") << "" << qint64(1);
        QTest::newRow("three") << "3" << qint64(3);
        QTest::newRow("fraction") << "2.7" << qint64(2);
        QTest::newRow("zero") << "0" << qint64(1);
        QTest::newRow("no number") << "many" << qint64(1);
        QTest::newRow("huge") << "1e300" << std::numeric_limits<qint64>::max();
        QTest::newRow("many pages") << "1200000" << qint64(1200000);
    }

    void counts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, count);
        WebFinderAmazon adapter;
        WSLamazonItem movie;
        movie.ProductGroup = QStringLiteral("DVD");
        movie.NumberOfDiscs = text;
        QCOMPARE(adapter.ConvertResult(movie)->Movie().z_MovieDiscCount, count);
        WSLamazonItem book;
        book.ProductGroup = QStringLiteral("Book");
        book.NumberOfPages = text;
        QCOMPARE(adapter.ConvertResult(book)->Book().z_BookPages, count);
    }

    // Disc and track numbers stay within what the track pane can lay out.
    void trackNumbers_data()
    {
        QTest::addColumn<QString>("disc");
        QTest::addColumn<QString>("number");
        QTest::addColumn<qint64>("discOut");
        QTest::addColumn<qint64>("numberOut");
        QTest::newRow("plain") << "2" << "7" << qint64(2) << qint64(7);
        QTest::newRow("empty and odd") << "" << "x" << qint64(1) << qint64(1);
        QTest::newRow("huge") << "1e300" << "5000" << qint64(999) << qint64(999);
        QTest::newRow("largest kept") << "999" << "998" << qint64(999) << qint64(998);
    }

    void trackNumbers()
    {
        QFETCH(QString, disc);
        QFETCH(QString, number);
        QFETCH(qint64, discOut);
        QFETCH(qint64, numberOut);
        WSLamazonItem item;
        item.ProductGroup = QStringLiteral("Music");
        item.Track << amazonTrack(disc, number, QStringLiteral("Song"));
        WebFinderAmazon adapter;
        const auto record = adapter.ConvertResult(item);
        QCOMPARE(record->z_MusicTracks.size(), 1);
        QCOMPARE(record->z_MusicTracks.first().Disc, discOut);
        QCOMPARE(record->z_MusicTracks.first().Number, numberOut);
        QCOMPARE(record->z_MusicTracks.first().Name, QStringLiteral("Song"));
    }

    // A credit holds the person in Name and the role word in Role.
    void credits()
    {
        WSLamazonItem item;
        item.ProductGroup = QStringLiteral("Book");
        item.Actor << QStringLiteral("Ann Actor") << QStringLiteral("Bob Actor");
        item.Author << QStringLiteral("Cy Writer") << QStringLiteral("Di Writer");
        WebFinderAmazon adapter;
        const auto book = adapter.ConvertResult(item);
        QCOMPARE(book->Credits.size(), 2);
        QCOMPARE(book->Credits.at(0).Name, QStringLiteral("Ann Actor"));
        QCOMPARE(book->Credits.at(0).Role, QStringLiteral("Actor"));
        QCOMPARE(book->Credits.at(1).Name, QStringLiteral("Bob Actor"));
        QCOMPARE(book->Book().z_BookAuthor, QStringLiteral("Cy Writer, Di Writer"));
        item.ProductGroup = QStringLiteral("DVD");
        const auto movie = adapter.ConvertResult(item);
        QCOMPARE(movie->Movie().z_MovieStars, QStringLiteral("Ann Actor, Bob Actor"));
        QCOMPARE(movie->Credits.size(), 2); // the two authors
        QCOMPARE(movie->Credits.at(0).Role, QStringLiteral("Author"));
    }

    void formatsAndMiscellaneous()
    {
        WebFinderAmazon adapter;
        WSLamazonItem movie;
        movie.ProductGroup = QStringLiteral("DVD");
        movie.Format << QStringLiteral("DVD") << QStringLiteral("PAL");
        const auto m = adapter.ConvertResult(movie);
        QCOMPARE(m->MediaFormat, QStringLiteral("DVD, PAL"));
        QCOMPARE(m->Movie().z_MovieVideoFormat, qint64(1));
        QVERIFY(m->AdditionalValues.isEmpty());

        WSLamazonItem misc;
        misc.Brand = QStringLiteral("Acme");
        misc.Label = QStringLiteral("Lbl");
        misc.Manufacturer = QStringLiteral("Maker");
        misc.MainColor = QStringLiteral("COLOR");
        misc.Publisher = QStringLiteral("Pub");
        misc.Studio = QStringLiteral("Stu");
        const auto r = adapter.ConvertResult(misc);
        QCOMPARE(r->RecordType, qint64(7));
        QCOMPARE(r->z_MiscellaneousItemsCustomFields.size(), 1);
        QCOMPARE(r->z_MiscellaneousItemsCustomFields.first().Name, QStringLiteral("Brand"));
        QStringList names;
        for (const auto& value : r->AdditionalValues)
            names << value.Name;
        QCOMPARE(names, QStringList({"Label", "Manufacturer", "Publisher", "Studio"}));
    }

    void genreAndArtwork()
    {
        WSLamazonItem item;
        item.BrowseNodes.insert(QStringLiteral("1"), QStringLiteral("All Products"));
        item.BrowseNodes.insert(QStringLiteral("2"), QStringLiteral("Drama"));
        item.BrowseNodes.insert(QStringLiteral("3"), QStringLiteral("Comedy"));
        item.BrowseNodes.insert(QStringLiteral("4"), QStringLiteral("Drama"));
        item.ImageLarge = amazonImage(QString());
        item.ImageMedium = amazonImage(QStringLiteral("https://example.invalid/m.jpg"));
        item.ImageSmall = amazonImage(QStringLiteral("https://example.invalid/s.jpg"));
        WebFinderAmazon adapter;
        auto record = adapter.ConvertResult(item);
        QCOMPARE(record->Genre, QStringLiteral("Comedy, Drama"));
        QCOMPARE(record->ArtworkURL.toString(), QStringLiteral("https://example.invalid/m.jpg"));
        item.Genre = QStringLiteral("Noir");
        QCOMPARE(adapter.ConvertResult(item)->Genre, QStringLiteral("Noir"));
    }

    void summary()
    {
        WSLamazonItem item;
        item.Feature << QStringLiteral("<b>Feature</b> one");
        WebFinderAmazon adapter;
        QCOMPARE(adapter.ConvertResult(item)->Summary.toString(), QStringLiteral("Feature one"));
        auto review = std::make_shared<WSLamazonListItem>();
        review->Data = QStringLiteral("A review<br>on two lines");
        item.Editorial << review;
        QCOMPARE(adapter.ConvertResult(item)->Summary.toString(), QStringLiteral("A review\non two lines"));
    }
};

QTEST_MAIN(TestWebFinderAmazon)
#include "tst_WebFinderAmazon.moc"
