#include "CoreBasicUI.h"
#include "Database.h"
#include "GlobalMethods.h"
#include "RowSet.h"
#include "RuntimeException.h"
#include "TestSupport.h"
#include "WSLamazonCartItem.h"
#include "WSLamazonItem.h"
#include "WSLamazonXML.h"
#include "WSLglobals.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

struct Report {
    QString title;
    QString message;
};

// Parses a fragment and keeps the document alive with the node.
struct Fragment {
    std::shared_ptr<pugi::xml_document> document;
    pugi::xml_node root;
    explicit Fragment(const QByteArray& xml) : document(WSLamazonXML::Load(xml))
    {
        if (document)
            root = document->document_element();
    }
};

// A realistic lookup answer, with the service's default namespace.
QByteArray lookupAnswer()
{
    QFile file(TestSupport::dataPath(QStringLiteral("lookup/item-lookup.xml")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


} // namespace

class TestWSLamazonItem : public QObject
{
    Q_OBJECT

private:
    QList<Report> reports;
    WSLglobals::DeveloperErrorReporter previousReporter;

    std::shared_ptr<WSLamazonItem> parsedItem(const QByteArray& itemXml)
    {
        Fragment fragment(itemXml);
        auto item = std::make_shared<WSLamazonItem>();
        item->Parse(fragment.root, false);
        return item;
    }

private slots:
    void init()
    {
        reports.clear();
        previousReporter = WSLglobals::SetDeveloperErrorReporter(
            [this](const QString& title, const QString& message) { reports << Report{title, message}; });
    }

    void cleanup()
    {
        WSLglobals::SetDeveloperErrorReporter(previousReporter);
        WSLglobals::SetFaultInjectorForTesting({});
    }

    // Both read rules over the same element contents.
    void readRules_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("walked");     // the walk by name, which replaces the field
        QTest::addColumn<QString>("singleRead"); // the single-value read, which keeps "old" when it yields nothing

        QTest::newRow("plain text") << QByteArray("Dune") << "Dune" << "Dune";
        QTest::newRow("nested element") << QByteArray("<b>Dune</b>") << "" << "old";
        QTest::newRow("text then element") << QByteArray("Du<b>ne</b>") << "" << "Du";
        QTest::newRow("CDATA") << QByteArray("<![CDATA[Dune]]>") << "" << "old";
        QTest::newRow("comment first") << QByteArray("<!--note-->Dune") << "" << "old";
        QTest::newRow("blanks only") << QByteArray("   ") << "   " << "   ";
        QTest::newRow("entity") << QByteArray("Tom &amp; Jerry") << "Tom & Jerry" << "Tom & Jerry";
        QTest::newRow("blanks kept") << QByteArray(" Dune ") << " Dune " << " Dune ";
        QTest::newRow("empty") << QByteArray("") << "" << "old";
    }

    void readRules()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, walked);
        QFETCH(QString, singleRead);

        // Walk by name: the item's own "ASIN" and an attribute, names in any letter case.
        auto item = parsedItem("<Item><asin>" + content + "</asin><ItemAttributes><TITLE>" + content
                               + "</TITLE></ItemAttributes></Item>");
        QCOMPARE(item->ASIN, walked);
        QCOMPARE(item->Title, walked);
        QCOMPARE(item->LookupDictionary.value(QStringLiteral("TITLE")).toString(), walked);

        // Single-value read: exact names, first match.
        Fragment similar("<SimilarProduct><Title>" + content + "</Title><Title>Second</Title><title>lower</title>"
                         "</SimilarProduct>");
        WSLamazonListItem entry;
        entry.Data = QStringLiteral("old");
        QVERIFY(entry.ParseSimilar(similar.root));
        QCOMPARE(entry.Data, singleRead);
        QVERIFY(reports.isEmpty());
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<float>("real");
        constexpr qint64 maxInt = std::numeric_limits<qint64>::max();
        constexpr qint64 minInt = std::numeric_limits<qint64>::min();
        constexpr float maxFloat = std::numeric_limits<float>::max();
        QTest::newRow("3") << "3" << qint64(3) << 3.0f;
        QTest::newRow("2.9") << "2.9" << qint64(2) << 2.9f;
        QTest::newRow("-1.5") << "-1.5" << qint64(-1) << -1.5f;
        QTest::newRow("abc") << "abc" << qint64(0) << 0.0f;
        QTest::newRow("empty") << "" << qint64(0) << 0.0f;
        QTest::newRow("leading number") << "12 reviews" << qint64(12) << 12.0f;
        QTest::newRow("leading blanks and sign") << "  +4" << qint64(4) << 4.0f;
        QTest::newRow("exponent") << "1.5e3" << qint64(1500) << 1500.0f;
        QTest::newRow("e without digits") << "7e" << qint64(7) << 7.0f;
        QTest::newRow("huge") << "1e300" << maxInt << maxFloat;
        QTest::newRow("huge negative") << "-1e300" << minInt << -maxFloat;
        QTest::newRow("beyond double") << "1e400" << maxInt << maxFloat;
        QTest::newRow("tiny") << "1e-400" << qint64(0) << 0.0f;
        QTest::newRow("int64 max text") << "9223372036854775807" << maxInt << 9223372036854775807.0f;
        QTest::newRow("nan") << "nan" << qint64(0) << 0.0f;
        QTest::newRow("inf") << "inf" << qint64(0) << 0.0f;
        QTest::newRow("decimal comma") << "4,5" << qint64(4) << 4.0f;
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(qint64, whole);
        QFETCH(float, real);
        QCOMPARE(WSLamazonXML::ToInt64(text), whole);
        QCOMPARE(WSLamazonXML::ToFloat(text), real);

        // The same rule reaches the records.
        Fragment review("<Review><TotalVotes>" + text.toUtf8() + "</TotalVotes><Rating>" + text.toUtf8()
                        + "</Rating></Review>");
        ZAVAmazonReview record;
        record.Parse(review.root);
        QCOMPARE(record.VotesTotal, text.isEmpty() ? qint64(0) : whole);
        QCOMPARE(record.Rating, text.isEmpty() ? 0.0f : real);
    }

    void realisticLookupAnswer()
    {
        const auto document = WSLamazonXML::Load(lookupAnswer());
        QVERIFY(document);
        const pugi::xml_node node = WSLamazonXML::First(*document, "ItemLookupResponse/Items/Item");
        QVERIFY(node);
        WSLamazonItem item;
        item.Format << QStringLiteral("kept"); // the parse keeps Format and appends
        item.Parse(node, false);

        QVERIFY(reports.isEmpty());
        QVERIFY(!item.Incomplete);
        QCOMPARE(item.ASIN, QStringLiteral("B00005JNOG"));
        QCOMPARE(item.URL, QStringLiteral("https://www.amazon.com/dp/B00005JNOG?tag=x&linkCode=y"));
        QCOMPARE(item.SalesRank, QStringLiteral("1,234"));
        QVERIFY(item.ImageSmall && item.ImageMedium && item.ImageLarge);
        QCOMPARE(item.ImageSmall->URL, QStringLiteral("https://images.example/s.jpg"));
        QCOMPARE(item.ImageSmall->Height, 75);
        QCOMPARE(item.ImageLarge->Width, 353);
        QVERIFY(item.ImageLarge->Pict.isNull());
        QCOMPARE(item.Title, QStringLiteral("Tom & Jerry's Movie"));
        QCOMPARE(item.UPC, QStringLiteral("012345678905"));
        QCOMPARE(item.EAN, QStringLiteral("0012345678905"));
        QCOMPARE(item.Binding, QStringLiteral("DVD"));
        QCOMPARE(item.ProductGroup, QStringLiteral("DVD"));
        QCOMPARE(item.RunningTime, QStringLiteral("148"));
        QCOMPARE(item.NumberOfDiscs, QStringLiteral("2"));
        QCOMPARE(item.ListPrice, QStringLiteral("$19.99"));
        QCOMPARE(item.ListPriceCurrencyCode, QStringLiteral("USD"));
        QCOMPARE(item.LookupDictionary.value(QStringLiteral("ListPrice")).toString(), QString());
        QCOMPARE(item.LookupDictionary.value(QStringLiteral("PublicationDate")).toString(), QStringLiteral("2004-06-01"));
        QCOMPARE(item.LookupDictionary.keyAt(0).toString(), QStringLiteral("Actor"));
        QCOMPARE(item.ItemHeight, QStringLiteral("750 hundredths-inches"));
        QCOMPARE(item.ItemWeight, QStringLiteral("25 hundredths-pounds"));
        QCOMPARE(item.ItemWidth, QString());
        QCOMPARE(item.PackageLength, QStringLiteral("750 hundredths-inches"));
        QCOMPARE(item.Format, QStringList({QStringLiteral("kept"), QStringLiteral("Color"), QStringLiteral("NTSC")}));
        QCOMPARE(item.Language, QStringList({QStringLiteral("English"), QStringLiteral("French")}));
        // The own offer (not blended) overwrites the attribute's quantity.
        QCOMPARE(item.Quantity, 5);
        QCOMPARE(item.OurPrice, QStringLiteral("$12.99"));
        QCOMPARE(item.OfferListingID, QStringLiteral("LISTING-1"));
        QCOMPARE(item.SavedAmount, QStringLiteral("$7.00"));
        QCOMPARE(item.SavedPercentage, QStringLiteral("35%"));
        QCOMPARE(item.Availability, QStringLiteral("Usually ships in 24 hours"));
        QCOMPARE(item.OffersTotal, 1);
        QVERIFY(item.Offer.isEmpty());
        QCOMPARE(item.OffersLowestNew, QStringLiteral("$9.99"));
        QCOMPARE(item.OffersLowestUsed, QStringLiteral("$4.50"));
        QCOMPARE(item.OffersCurrency, QStringLiteral("USD"));
        QCOMPARE(item.OffersTotalNew, 12);
        QCOMPARE(item.OffersTotalRefurb, 1);
        QCOMPARE(item.ReviewsAverageRating, 4.5f);
        QCOMPARE(item.ReviewsTotal, 120);
        QCOMPARE(item.ReviewsTotalPages, 12);
        QCOMPARE(item.Review.size(), 2);
        QCOMPARE(item.Review.at(0)->Reviewer, QStringLiteral("Rae"));
        QCOMPARE(item.Review.at(0)->VotesTotal, 12);
        QCOMPARE(item.Review.at(1)->Title, QStringLiteral("Meh"));
        QCOMPARE(item.Similar.size(), 2);
        QCOMPARE(item.Similar.at(1)->ID, QStringLiteral("B2"));
        QCOMPARE(item.Accessory.at(0)->Data, QStringLiteral("Case"));

        // The joiners.
        QCOMPARE(item.GetAllActors(QStringLiteral(", ")), QStringLiteral("Actor One, Actor Two"));
        QCOMPARE(item.GetAllDirectors(QStringLiteral(", ")), QStringLiteral("Dee Director"));
        QCOMPARE(item.GetAllCreators(QStringLiteral("; "), false), QStringLiteral("Pat Producer; Wendy Writer"));
        QCOMPARE(item.GetAllCreators(QStringLiteral("; "), true),
                 QStringLiteral("Pat Producer (Producer); Wendy Writer (Writer)"));
        QCOMPARE(item.GetAllEditorials(QStringLiteral("|")),
                 QStringLiteral("<B>Product Description:</B> A <i>fine</i> film."));
        QCOMPARE(item.GetAllTracks(QStringLiteral(" / ")), QStringLiteral("1. Intro / 2. Song & Dance / 1. Encore"));
        QCOMPARE(item.Track.at(2)->Disc, QStringLiteral("2"));
        QCOMPARE(item.GetAllLanguages(QString()), QStringLiteral("EnglishFrench"));
        QCOMPARE(item.GetAllFormats(QStringLiteral(",")), QStringLiteral("kept,Color,NTSC"));
        QCOMPARE(item.GetAllFeatures(QStringLiteral(",")), QStringLiteral("Widescreen"));
        QCOMPARE(item.GetAllPlatforms(QStringLiteral(",")), QString());
        // Browse nodes: first-seen order, a repeated id takes the later name, nested and unnamed skipped.
        QCOMPARE(item.BrowseNodes.count(), 2);
        QCOMPARE(item.GetAllBrowseNodeNames(QStringLiteral(", ")), QStringLiteral("Films, Comedy"));
    }

    void joinersOnEdges()
    {
        WSLamazonItem item;
        QCOMPARE(item.GetAllActors(QStringLiteral(", ")), QString());
        QCOMPARE(item.GetAllBrowseNodeNames(QStringLiteral(", ")), QString());
        QVERIFY(!item.ImageSmall && !item.ImageMedium && !item.ImageLarge);
        item.Actor = {QStringLiteral("A"), QString(), QStringLiteral("B")};
        QCOMPARE(item.GetAllActors(QStringLiteral(", ")), QStringLiteral("A, , B"));
        auto track = std::make_shared<WSLamazonTrack>();
        track->Title = QStringLiteral("T");
        item.Track << track;
        QCOMPARE(item.GetAllTracks(QStringLiteral(", ")), QStringLiteral(". T"));
        auto creator = std::make_shared<WSLamazonListItem>();
        creator->Data = QStringLiteral("N");
        item.Creator << creator;
        QCOMPARE(item.GetAllCreators(QStringLiteral(", "), true), QStringLiteral("N ()"));
    }

    // An empty price or language name used to end the attribute walk and lose every later attribute.
    void emptyElementsDoNotEndTheWalk_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("listPrice");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("languages");
        QTest::newRow("empty FormattedPrice")
            << QByteArray("<ListPrice><CurrencyCode>EUR</CurrencyCode><FormattedPrice/></ListPrice>") << "" << "EUR"
            << QStringList();
        QTest::newRow("empty CurrencyCode")
            << QByteArray("<ListPrice><CurrencyCode></CurrencyCode><FormattedPrice>EUR 5</FormattedPrice></ListPrice>")
            << "EUR 5" << "" << QStringList();
        QTest::newRow("empty language Name")
            << QByteArray("<Languages><Language><Name>German</Name></Language><Language><Name/></Language>"
                          "</Languages>")
            << "old" << "old" << QStringList({QStringLiteral("German")});
        QTest::newRow("empty language Name first")
            << QByteArray("<Languages><Language><Name></Name></Language><Language><Name>English</Name></Language>"
                          "<Language><Name>German</Name></Language></Languages>")
            << "old" << "old" << QStringList({QStringLiteral("English"), QStringLiteral("German")});
        QTest::newRow("English and German")
            << QByteArray("<Languages><Language><Name>English</Name><Type>Original</Type></Language>"
                          "<Language><Name>English</Name><Type>Subtitled</Type></Language>"
                          "<Language><Name>German</Name></Language></Languages>")
            << "old" << "old" << QStringList({QStringLiteral("English"), QStringLiteral("German")});
        // Must not change: a full price and full names.
        QTest::newRow("full price")
            << QByteArray("<ListPrice><CurrencyCode>EUR</CurrencyCode><FormattedPrice>EUR 5</FormattedPrice></ListPrice>")
            << "EUR 5" << "EUR" << QStringList();
    }

    void emptyElementsDoNotEndTheWalk()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, listPrice);
        QFETCH(QString, currency);
        QFETCH(QStringList, languages);
        Fragment item("<Item><ItemAttributes>" + before
                      + "<Title>After</Title><UPC>123</UPC><Author>Ann</Author></ItemAttributes></Item>");
        WSLamazonItem record;
        record.ListPrice = QStringLiteral("old");
        record.ListPriceCurrencyCode = QStringLiteral("old");
        record.Parse(item.root, false);
        QCOMPARE(record.ListPrice, listPrice);
        QCOMPARE(record.ListPriceCurrencyCode, currency);
        QCOMPARE(record.Language, languages);
        QCOMPARE(record.GetAllLanguages(QStringLiteral(", ")), languages.join(QStringLiteral(", ")));
        QCOMPARE(record.Title, QStringLiteral("After"));
        QCOMPARE(record.UPC, QStringLiteral("123"));
        QCOMPARE(record.Author, QStringList{QStringLiteral("Ann")});
        QVERIFY(reports.isEmpty());
        QVERIFY(!record.Incomplete);
    }

    void attributesEdgeCases()
    {
        Fragment item("<Item><ItemAttributes><Author>A1</Author><Author/><Author>A2</Author><Height>250</Height>"
                      "<Language><Name>Direct</Name></Language><Quantity>2.9</Quantity>"
                      "<ItemDimensions><Width Units=\"inches\"/><Width>9</Width></ItemDimensions>"
                      "</ItemAttributes><SmallImage/><LargeImage/></Item>");
        WSLamazonItem record;
        record.ItemWidth = QStringLiteral("3");
        record.Parse(item.root, false);
        QCOMPARE(record.Author, QStringList({QStringLiteral("A1"), QString(), QStringLiteral("A2")}));
        QCOMPARE(record.LookupDictionary.value(QStringLiteral("Author")).toString(), QStringLiteral("A2"));
        QCOMPARE(record.ItemHeight, QStringLiteral("250"));
        QVERIFY(record.Language.isEmpty());
        QCOMPARE(record.Quantity, 2);
        QCOMPARE(record.ItemWidth, QStringLiteral("3 inches")); // units without text append to what was there
        QVERIFY(!record.ImageSmall);
        QVERIFY(record.ImageLarge);
        QCOMPARE(record.ImageLarge->URL, QString());
    }

    void offers_data()
    {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<qint64>("totalNew");
        QTest::newRow("new currency wins") << QByteArray("<LowestNewPrice><CurrencyCode>USD</CurrencyCode></LowestNewPrice>"
                                                         "<LowestUsedPrice><CurrencyCode>CAD</CurrencyCode></LowestUsedPrice>"
                                                         "<TotalNew>3</TotalNew>")
                                           << "USD" << qint64(3);
        QTest::newRow("used currency when no new price")
            << QByteArray("<LowestUsedPrice><CurrencyCode>CAD</CurrencyCode></LowestUsedPrice><TotalNew>2.9</TotalNew>")
            << "CAD" << qint64(2);
        QTest::newRow("empty new currency blocks the used one")
            << QByteArray("<LowestNewPrice><CurrencyCode/></LowestNewPrice>"
                          "<LowestUsedPrice><CurrencyCode>CAD</CurrencyCode></LowestUsedPrice><TotalNew>x</TotalNew>")
            << "" << qint64(0);
        QTest::newRow("empty count keeps value") << QByteArray("<TotalNew/>") << "" << qint64(0);
    }

    void offers()
    {
        QFETCH(QByteArray, summary);
        QFETCH(QString, currency);
        QFETCH(qint64, totalNew);
        Fragment summaryNode("<OfferSummary>" + summary + "</OfferSummary>");
        Fragment offersNode(
            "<Offers><TotalOffers>2</TotalOffers><TotalOfferPages>1e300</TotalOfferPages>"
            "<Offer><Merchant><MerchantId>M1</MerchantId><Name>Shop</Name><AverageFeedbackRating>4.7</AverageFeedbackRating>"
            "<TotalFeedback>152</TotalFeedback></Merchant><Seller><SellerId>S1</SellerId>"
            "<Location><State>WA</State><Country>US</Country></Location></Seller>"
            "<OfferAttributes><Condition><b>x</b>New</Condition><SubCondition>mint</SubCondition></OfferAttributes>"
            "<OfferListing><Price><Amount>5</Amount><CurrencyCode>USD</CurrencyCode><FormattedPrice>$0.05</FormattedPrice>"
            "</Price><PercentageSaved>25%</PercentageSaved><Quantity>2.9</Quantity></OfferListing></Offer>"
            "<Offer><Merchant><Name>No id</Name></Merchant><Seller><Nickname>nick</Nickname></Seller></Offer></Offers>");
        WSLamazonItem item;
        item.OurPrice = QStringLiteral("kept");
        item.ParseOfferSummary(summaryNode.root);
        item.ParseOffers(offersNode.root);
        QCOMPARE(item.OffersCurrency, currency);
        QCOMPARE(item.OffersTotalNew, totalNew);
        QCOMPARE(item.OffersTotal, 2);
        QCOMPARE(item.OffersTotalPages, std::numeric_limits<qint64>::max());
        QCOMPARE(item.OurPrice, QStringLiteral("kept"));
        QCOMPARE(item.Offer.size(), 2);
        const WSLamazonOffer& first = *item.Offer.at(0);
        QCOMPARE(first.SellerID, QStringLiteral("S1"));
        QCOMPARE(first.SellerName, QStringLiteral("Shop"));
        QCOMPARE(first.SellerRating, 4.7f);
        QCOMPARE(first.SellerFeedback, 152);
        QCOMPARE(first.SellerState, QStringLiteral("WA"));
        QCOMPARE(first.Condition, QString());
        QCOMPARE(first.ConditionSub, QStringLiteral("mint"));
        QCOMPARE(first.Price, QStringLiteral("$0.05"));
        QCOMPARE(first.PriceCurrency, QStringLiteral("USD"));
        QCOMPARE(first.SavedPercentage, QStringLiteral("25%%"));
        QCOMPARE(first.Quantity, 2);
        const WSLamazonOffer& second = *item.Offer.at(1);
        QCOMPARE(second.SellerName, QString()); // groups without their id contribute nothing
        item.ClearOffers();
        QVERIFY(item.Offer.isEmpty());
        QCOMPARE(item.OffersTotalNew, 0);
        QCOMPARE(item.OurPrice, QStringLiteral("kept"));
    }

    void cartItems_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("merchant");
        QTest::newRow("whole line")
            << QByteArray("<CartItem><CartItemId>L1</CartItemId><ASIN>A</ASIN><MerchantId>M</MerchantId>"
                          "<SellerId>S</SellerId><Quantity>3</Quantity><Title>T</Title><ProductGroup>Book</ProductGroup>"
                          "<Price><Amount>1</Amount><CurrencyCode>EUR</CurrencyCode><FormattedPrice>EUR 0,01</FormattedPrice>"
                          "</Price></CartItem>")
            << "L1" << qint64(3) << "EUR 0,01" << "M";
        QTest::newRow("fractional quantity") << QByteArray("<CartItem><Quantity>2.7</Quantity></CartItem>") << ""
                                             << qint64(2) << "" << "";
        QTest::newRow("letters") << QByteArray("<CartItem><Quantity>many</Quantity></CartItem>") << "" << qint64(0) << "" << "";
        QTest::newRow("empty quantity kept") << QByteArray("<CartItem><Quantity/></CartItem>") << "" << qint64(0) << ""
                                             << "";
        QTest::newRow("price text without child") << QByteArray("<CartItem><Price>5</Price><MerchantID>X</MerchantID>"
                                                                "</CartItem>")
                                                  << "" << qint64(0) << "" << "";
    }

    void cartItems()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, id);
        QFETCH(qint64, quantity);
        QFETCH(QString, price);
        QFETCH(QString, merchant);
        Fragment line(xml);
        WSLamazonCartItem record;
        QVERIFY(record.Parse(line.root));
        QCOMPARE(record.ID, id);
        QCOMPARE(record.Quantity, quantity);
        QCOMPARE(record.Price, price);
        QCOMPARE(record.MerchantID, merchant);
        QVERIFY(!record.Incomplete);
        QVERIFY(record.Parse(pugi::xml_node()));
    }

    void reviewRows_data()
    {
        QTest::addColumn<QVariant>("content");
        QTest::addColumn<QVariant>("rating");
        QTest::addColumn<QString>("expectedContent");
        QTest::addColumn<float>("expectedRating");
        QTest::newRow("text") << QVariant(QStringLiteral("Gr\u00e9at")) << QVariant(4.5) << QStringLiteral("Gr\u00e9at") << 4.5f;
        QTest::newRow("NULL content") << QVariant() << QVariant(3) << QString() << 3.0f;
        QTest::newRow("NULL rating") << QVariant(QStringLiteral("x")) << QVariant() << QStringLiteral("x") << 0.0f;
        QTest::newRow("huge rating") << QVariant(QStringLiteral("x")) << QVariant(1e300) << QStringLiteral("x")
                                     << std::numeric_limits<float>::max();
    }

    void reviewRows()
    {
        QFETCH(QVariant, content);
        QFETCH(QVariant, rating);
        QFETCH(QString, expectedContent);
        QFETCH(float, expectedRating);
        QTemporaryDir dir;
        Database db;
        QVERIFY(db.open(dir.filePath(QStringLiteral("reviews.sqlite"))));
        QVERIFY(db.execute(QStringLiteral(
            "CREATE TABLE Reviews (ASIN TEXT, Content TEXT, Date TEXT, CustomerID TEXT, Location TEXT, Nickname TEXT, "
            "Rating REAL, Reviewer TEXT, Title TEXT, VotesHelpful INTEGER, VotesTotal INTEGER)")));
        QVERIFY(db.execute(QStringLiteral("INSERT INTO Reviews VALUES ('B1', ?, '2005-01-02', 'C1', 'Oslo', 'rae', ?, "
                                          "'Rae', 'Great', 10, 12)"),
                           {content, rating}));
        RowSet rows = db.select(QStringLiteral("SELECT * FROM Reviews"));
        QVERIFY(!rows.atEnd());
        const ZAVAmazonReview review(&rows);
        QCOMPARE(review.Content, expectedContent);
        QCOMPARE(review.Rating, expectedRating);
        QCOMPARE(review.ASIN, QStringLiteral("B1"));
        QCOMPARE(review.DateString, QStringLiteral("2005-01-02"));
        QCOMPARE(review.VotesHelpful, 10);
        QCOMPARE(review.VotesTotal, 12);
        QVERIFY(!rows.atEnd()); // not moved

        const ZAVAmazonReview copy(&review);
        QCOMPARE(copy.Title, review.Title);
        QCOMPARE(ZAVAmazonReview(static_cast<const ZAVAmazonReview*>(nullptr)).Title, QString());
        QVERIFY_THROWS_EXCEPTION(NilObjectException, ZAVAmazonReview(static_cast<const RowSet*>(nullptr)));
        RowSet partial = db.select(QStringLiteral("SELECT ASIN FROM Reviews"));
        QVERIFY_THROWS_EXCEPTION(NilObjectException, ZAVAmazonReview{&partial});
    }

    // A reading that stops early marks the item, reports through the installed reporter and keeps
    // the rest of the item.
    void partialItemIsMarked_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("reviews") << "Item.ParseReviews";
        QTest::newRow("one review") << "Item.Review.Parse";
        QTest::newRow("attributes") << "Item.ParseAttributes";
        QTest::newRow("image") << "Item.Image.Parse";
    }

    void partialItemIsMarked()
    {
        QFETCH(QString, place);
        WSLglobals::SetFaultInjectorForTesting([place](const QString& where) { return where == place; });
        const auto document = WSLamazonXML::Load(lookupAnswer());
        WSLamazonItem item;
        item.Parse(WSLamazonXML::First(*document, "ItemLookupResponse/Items/Item"), false);
        QVERIFY(item.Incomplete);
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.first().title, QStringLiteral("NOE Error in ") + place);
        QCOMPARE(reports.first().message,
                 QStringLiteral("The XML data received by Amazon could not be properly read.  Please try again."));
        QCOMPARE(item.ASIN, QStringLiteral("B00005JNOG")); // the walk went on
        QCOMPARE(item.Track.size(), 3);
    }

    // The program's own reporter: a log line always, beep and box only while debugging.
    void programReporterShowsOnlyWhileDebugging()
    {
        WSLglobals::SetDeveloperErrorReporter({});
        QList<CoreBasicUI::MsgBoxMessage> boxes;
        const auto previousPresenter =
            CoreBasicUI::SetMsgBoxPresenter([&boxes](const CoreBasicUI::MsgBoxMessage& m) { boxes << m; });
        const bool wasDebugging = GlobalMethods::DebuggingEnabledQOZ();

        GlobalMethods::SetDebuggingEnabledQOZ(false);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("XML Error in ParseOffers")));
        WSLglobals::DeveloperErrorMsg(QStringLiteral("XML Error in ParseOffers"), WSLglobals::XMLErrorMessage());
        QVERIFY(boxes.isEmpty());

        GlobalMethods::SetDebuggingEnabledQOZ(true);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("XML Error in ParseOffers")));
        WSLglobals::DeveloperErrorMsg(QStringLiteral("XML Error in ParseOffers"), WSLglobals::XMLErrorMessage());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).headline, QStringLiteral("XML Error in ParseOffers: "));
        QCOMPARE(boxes.at(0).detail, WSLglobals::XMLErrorMessage());
        QVERIFY(boxes.at(0).modal);
        QVERIFY(!boxes.at(0).parent);

        GlobalMethods::SetDebuggingEnabledQOZ(wasDebugging);
        CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    }

    void nullNodesChangeNothing()
    {
        WSLamazonItem item;
        item.ASIN = QStringLiteral("x");
        item.Actor << QStringLiteral("kept");
        item.Parse(pugi::xml_node(), false);
        item.ParseOffers(pugi::xml_node());
        item.ParseOfferSummary(pugi::xml_node());
        QCOMPARE(item.ASIN, QStringLiteral("x"));
        QCOMPARE(item.Actor.size(), 1);
        WSLamazonTrack track;
        track.Disc = QStringLiteral("d");
        QVERIFY(track.Parse(pugi::xml_node(), QStringLiteral("9")));
        QCOMPARE(track.Disc, QStringLiteral("d"));
        QVERIFY(reports.isEmpty());
    }
};

QTEST_MAIN(TestWSLamazonItem)
#include "tst_WSLamazonItem.moc"
