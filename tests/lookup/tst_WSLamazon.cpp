#include "AmazonTestServer.h"
#include "CaseSensitiveStringComparator.h"
#include "CorePreferences.h"
#include "CredentialStore.h"
#include "ScratchPreferences.h"
#include "SortLibrary.h"
#include "TestCredentials.h"
#include "URLOpenerQOZ.h"
#include "WSLamazon.h"
#include "WSLamazonXML.h"
#include "WSLglobals.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

#include <algorithm>
#include <limits>

namespace {

const QString kSecret = QStringLiteral("test-secret/with+odd=chars");

// Everything a client reports, in order, as short texts.
struct EventLog {
    QStringList events;
    void attach(WSLamazon& client)
    {
        QObject::connect(&client, &WSLamazon::PageReceived, &client,
                         [this](bool offers) { events << QStringLiteral("PageReceived(%1)").arg(offers ? "true" : "false"); });
        QObject::connect(&client, &WSLamazon::DownloadComplete, &client, [this] { events << QStringLiteral("DownloadComplete"); });
        QObject::connect(&client, &WSLamazon::AmazonErrorMsg, &client, [this](const QString& code, const QString& message) {
            events << QStringLiteral("AmazonErrorMsg(%1|%2)").arg(code, message);
        });
        QObject::connect(&client, &WSLamazon::AmazonQueryMsg, &client, [this](const QString& code, const QString& message) {
            events << QStringLiteral("AmazonQueryMsg(%1|%2)").arg(code, message);
        });
        QObject::connect(&client, &WSLamazon::SearchComplete, &client, [this] { events << QStringLiteral("SearchComplete"); });
        QObject::connect(&client, &WSLamazon::Error, &client, [this](qint64) { events << QStringLiteral("Error"); });
    }
    int ends() const
    {
        return int(events.count(QStringLiteral("SearchComplete")) + events.count(QStringLiteral("Error")));
    }
    bool waitForEnd(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([this] { return ends() > 0; }, timeoutMs);
    }
};

QByteArray searchAnswer(const QByteArray& itemsInner, const QByteArray& rootAttributes = QByteArray())
{
    return "<?xml version=\"1.0\"?><ItemSearchResponse" + rootAttributes + "><Items>" + itemsInner
           + "</Items></ItemSearchResponse>";
}

QByteArray pngOfWidth(int width)
{
    QImage image(width, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestWSLamazon : public QObject
{
    Q_OBJECT

private:
    AmazonTestServer server;
    std::unique_ptr<TestSupport::ScratchPreferences> preferences;
    std::shared_ptr<TestCredentials> credentials;
    std::shared_ptr<CredentialStore::Backend> previousCredentials;
    QList<QPair<QString, QString>> reports;
    WSLglobals::DeveloperErrorReporter previousReporter;
    QDateTime fixedMoment;

    // With the program's own time-out: the test's server answers from this thread, which a busy
    // machine may leave unrun for seconds; only a row whose server never answers shortens it.
    std::unique_ptr<WSLamazon> newClient()
    {
        auto client = std::make_unique<WSLamazon>();
        client->SetClock([this] { return fixedMoment; });
        return client;
    }

    void pointRegionsAt(const QString& host)
    {
        for (const char* site : {"US", "UK", "DE", "FR", "CA", "JP"})
            CorePreferences::SetPrefsValue(WSLamazon::SettingKey(WSLamazon::RegionFor(QString::fromLatin1(site)),
                                                                 QStringLiteral("Host")),
                                           host);
    }

    // Runs a keyword search against an answer and returns the events.
    QStringList runSearch(WSLamazon& client, const AmazonTestServer::Response& response)
    {
        server.handler = [response](const AmazonTestServer::Request&) { return response; };
        EventLog log;
        log.attach(client);
        client.KeywordSearch(QStringLiteral("dune"), 0, QStringLiteral("US"), 1);
        if (!log.waitForEnd())
            return {QStringLiteral("timed out")};
        QTest::qWait(50); // nothing may follow the end
        return log.events;
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        server.secret = kSecret.toUtf8();
        HTTPSocketQOZ::SetExtraCaCertificates(
            QSslCertificate::fromData(AmazonTestServer::fixture(QStringLiteral("test-ca.pem"))));
        // A moment given in a zone two hours east of UTC: the time stamp must still be UTC.
        fixedMoment = QDateTime(QDate(2014, 8, 18), QTime(14, 0, 0), QTimeZone(7200));
    }

    void init()
    {
        preferences = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
        pointRegionsAt(server.host());
        CorePreferences::SetPrefsValue(QStringLiteral("WebFinderAmazonUnitedStatesTag"), QStringLiteral("tag-20"));
        credentials = std::make_shared<TestCredentials>();
        credentials->values.insert(QStringLiteral("WebFinderAmazonUnitedStatesKey"), QStringLiteral("AKUS"));
        credentials->values.insert(QStringLiteral("WebFinderAmazonUnitedStatesSecret"), kSecret);
        credentials->values.insert(QStringLiteral("WebFinderAmazonUnitedKingdomKey"), QStringLiteral("AKUK"));
        credentials->values.insert(QStringLiteral("WebFinderAmazonUnitedKingdomSecret"), kSecret);
        credentials->values.insert(QStringLiteral("WebFinderAmazonCanadaKey"), QStringLiteral("AKCA"));
        credentials->values.insert(QStringLiteral("WebFinderAmazonCanadaSecret"), kSecret);
        previousCredentials = CredentialStore::SetBackend(credentials);
        server.requests.clear();
        server.badSignatures = 0;
        server.connections = 0;
        server.handler = nullptr;
        reports.clear();
        previousReporter = WSLglobals::SetDeveloperErrorReporter(
            [this](const QString& title, const QString& message) { reports << qMakePair(title, message); });
    }

    void cleanup()
    {
        QCOMPARE(server.badSignatures, 0);
        WSLglobals::SetDeveloperErrorReporter(previousReporter);
        CredentialStore::SetBackend(previousCredentials);
        preferences.reset();
    }

    // ---- signing ----

    // The vector was computed outside the program (python3 hmac, and openssl dgst -sha256 -hmac).
    void signatureKnownAnswer()
    {
        const QStringList keys{QStringLiteral("Service"), QStringLiteral("AWSAccessKeyId"),
                               QStringLiteral("AssociateTag"), QStringLiteral("Operation"),
                               QStringLiteral("Keywords"), QStringLiteral("SearchIndex"),
                               QStringLiteral("Timestamp"), QStringLiteral("Version")};
        const QStringList values{QStringLiteral("AWSECommerceService"), QStringLiteral("AKIAIOSFODNN7EXAMPLE"),
                                 QStringLiteral("mytag-20"), QStringLiteral("ItemSearch"),
                                 QStringLiteral("Caf\u00e9 & Cr\u00e8me = 1+1"), QStringLiteral("All"),
                                 QStringLiteral("2014-08-18T12:00:00Z"), QStringLiteral("2013-08-01")};
        const QString query = WSLamazon::CanonicalQuery(keys, values);
        QCOMPARE(query, QStringLiteral("AWSAccessKeyId=AKIAIOSFODNN7EXAMPLE&AssociateTag=mytag-20&"
                                       "Keywords=Caf%C3%A9%20%26%20Cr%C3%A8me%20%3D%201%2B1&Operation=ItemSearch&"
                                       "SearchIndex=All&Service=AWSECommerceService&Timestamp=2014-08-18T12%3A00%3A00Z&"
                                       "Version=2013-08-01"));
        const QString toSign = WSLamazon::StringToSign(QStringLiteral("WebServices.Amazon.com"), query);
        QCOMPARE(toSign.count(QLatin1Char('\n')), 3);
        QVERIFY(toSign.startsWith(QStringLiteral("GET\nwebservices.amazon.com\n/onca/xml\nAWSAccessKeyId=")));
        QVERIFY(!toSign.endsWith(QLatin1Char('\n')));
        const QString signature = WSLamazon::Signature("1234567890", toSign);
        QCOMPARE(signature, QStringLiteral("VH0Q/Jwok3+TbNY3C9/8ubyi1fy5Q6GFACdp0dyDp3g="));
        QCOMPARE(signature.size(), 44);
        QCOMPARE(WSLamazon::URLEncode(signature), QStringLiteral("VH0Q%2FJwok3%2BTbNY3C9%2F8ubyi1fy5Q6GFACdp0dyDp3g%3D"));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException,
                                 WSLamazon::CanonicalQuery(keys, values.mid(0, 3)));
    }

    void encoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("space") << "a b" << "a%20b";
        QTest::newRow("ampersand") << "&" << "%26";
        QTest::newRow("equals") << "=" << "%3D";
        QTest::newRow("plus") << "+" << "%2B";
        QTest::newRow("e acute") << "\u00e9" << "%C3%A9";
        QTest::newRow("slash and colon") << "/:" << "%2F%3A";
        QTest::newRow("unreserved") << "AZaz09-._~" << "AZaz09-._~";
        QTest::newRow("star and comma") << "*," << "%2A%2C";
        QTest::newRow("empty") << "" << "";
    }

    void encoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(WSLamazon::URLEncode(text), encoded);
    }

    void sortLibrary_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("common parameters")
            << QStringList{"Version=2013-08-01", "AWSAccessKeyId=x", "AssociateTag=y"}
            << QStringList{"AWSAccessKeyId=x", "AssociateTag=y", "Version=2013-08-01"};
        QTest::newRow("dot before equals") << QStringList{"Item=x", "Item.1.ASIN=y"} << QStringList{"Item.1.ASIN=y", "Item=x"};
        QTest::newRow("capitals first") << QStringList{"apple", "Zebra"} << QStringList{"Zebra", "apple"};
        QTest::newRow("empty") << QStringList{} << QStringList{};
        QTest::newRow("one") << QStringList{"x"} << QStringList{"x"};
        QTest::newRow("prefix first") << QStringList{"ab", "a", "abc"} << QStringList{"a", "ab", "abc"};
    }

    void sortLibrary()
    {
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        SortLibrary::Sort(input, CaseSensitiveStringComparator());
        QCOMPARE(input, expected);
    }

    // Every path of the quicksort (insertion sort, median of three, median of medians, blocks of
    // equals) against a plain byte sort.
    void sortLibraryAgainstByteOrder_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("distinct");
        for (int size : {2, 11, 12, 41, 42, 43, 200, 1000}) {
            QTest::addRow("%d of 3", size) << size << 3;
            QTest::addRow("%d of many", size) << size << 100000;
        }
        QTest::newRow("all equal") << 100 << 1;
    }

    void sortLibraryAgainstByteOrder()
    {
        QFETCH(int, size);
        QFETCH(int, distinct);
        QRandomGenerator random(quint32(size * 31 + distinct));
        QStringList values;
        const QStringList alphabet{"a", "B", "=", "1", "\u00e9", ".", "z", "Z"};
        for (int i = 0; i < size; ++i) {
            const int n = int(random.bounded(distinct));
            values << alphabet.at(n % alphabet.size()) + QString::number(n);
        }
        QStringList expected = values;
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        SortLibrary::Sort(values, CaseSensitiveStringComparator());
        QCOMPARE(values, expected);
    }

    void sortLibraryRange()
    {
        QStringList values{"h", "g", "f", "e", "d", "c", "b", "a"};
        SortLibrary::Sort(values, CaseSensitiveStringComparator(), 2, 5);
        QCOMPARE(values, QStringList({"h", "g", "c", "d", "e", "f", "b", "a"}));
    }

    // ---- requests ----

    void requests_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<qint64>("kind");
        const QString withNodes = QStringLiteral("ItemAttributes,BrowseNodes,Images,EditorialReview,Reviews,SalesRank,"
                                                 "Tracks,Offers,Accessories,Similarities,Small,Request");
        QTest::newRow("keyword")
            << "keyword"
            << QVariantMap{{"Operation", "ItemSearch"}, {"SearchIndex", "All"}, {"Keywords", "the hunger games & co"},
                           {"Condition", "New"}, {"ResponseGroup", withNodes}, {"ItemPage", "3"},
                           {"Service", "AWSECommerceService"}, {"AWSAccessKeyId", "AKUS"}, {"AssociateTag", "tag-20"},
                           {"Version", "2013-08-01"}, {"Timestamp", "2014-08-18T12:00:00Z"}}
            << QStringList{"MerchantId"} << qint64(WSLamazon::kKeywords);
        QTest::newRow("author") << "author"
                                << QVariantMap{{"Operation", "ItemSearch"}, {"Author", "the hunger games & co"},
                                               {"MerchantId", "Amazon"}, {"ItemPage", "3"}}
                                << QStringList{"Keywords"} << qint64(WSLamazon::kAuthor);
        QTest::newRow("UPC in Canada")
            << "upc-ca" << QVariantMap{{"Operation", "ItemSearch"}, {"Keywords", "012345678905"}, {"ItemPage", "1"},
                                       {"AWSAccessKeyId", "AKCA"}}
            << QStringList{"IdType", "ItemId", "MerchantId"} << qint64(WSLamazon::kKeywords);
        QTest::newRow("UPC in the UK")
            << "upc-uk"
            << QVariantMap{{"Operation", "ItemLookup"}, {"IdType", "UPC"}, {"SearchIndex", "All"},
                           {"ItemId", "012345678905"}, {"ItemPage", "1"}, {"AWSAccessKeyId", "AKUK"}, {"AssociateTag", ""}}
            << QStringList{"MerchantId"} << qint64(WSLamazon::kUPC);
        QTest::newRow("ASIN after keyword") << "asin-after-keyword"
                                            << QVariantMap{{"Operation", "ItemLookup"}, {"IdType", "ASIN"}, {"ItemId", "B1"}}
                                            << QStringList{"MerchantId", "SearchIndex"} << qint64(WSLamazon::kASIN);
        QTest::newRow("ASIN first") << "asin" << QVariantMap{{"MerchantId", "Amazon"}} << QStringList{}
                                    << qint64(WSLamazon::kASIN);
        QTest::newRow("similarity") << "similarity"
                                    << QVariantMap{{"Operation", "SimilarityLookup"}, {"SimilarityType", "Random"}}
                                    << QStringList{"SearchIndex", "IdType"} << qint64(WSLamazon::kSimilarity);
        QTest::newRow("ISBN") << "isbn" << QVariantMap{{"IdType", "ISBN"}, {"ItemId", "9780441013593"}}
                              << QStringList{"MerchantId"} << qint64(WSLamazon::kISBN);
        QTest::newRow("EAN") << "ean" << QVariantMap{{"IdType", "EAN"}, {"ItemId", "9780441013593"}}
                             << QStringList{"MerchantId"} << qint64(WSLamazon::kUPC);
        QTest::newRow("offers") << "offers"
                                << QVariantMap{{"Operation", "ItemLookup"}, {"IdType", "ASIN"}, {"ItemId", "B9"},
                                               {"Condition", "All"}, {"MerchantId", "All"}, {"Availability", "Available"},
                                               {"ResponseGroup", "OfferFull,Request"}, {"ItemPage", "2"}}
                                << QStringList{} << qint64(WSLamazon::kOffers);
        QTest::newRow("cart create, several")
            << "cart-multi"
            << QVariantMap{{"Operation", "CartCreate"}, {"Item.1.OfferListingId", "a"}, {"Item.1.Quantity", "1"},
                           {"Item.2.OfferListingId", "b"}, {"Item.3.OfferListingId", "c"}, {"Item.4.OfferListingId", ""}}
            << QStringList{"CartId", "HMAC", "ResponseGroup"} << qint64(WSLamazon::kCartAddMulti);
    }

    void requests()
    {
        QFETCH(QString, operation);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, absent);
        QFETCH(qint64, kind);
        auto client = newClient();
        client->EnableBrowseNodes = true;
        EventLog log;
        log.attach(*client);
        server.handler = [](const AmazonTestServer::Request&) {
            return AmazonTestServer::Response{200, searchAnswer(""), "text/xml", false};
        };
        auto finish = [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!log.events.isEmpty() && log.events.last().startsWith(QStringLiteral("PageReceived")), 10000);
        };
        if (operation == "keyword") {
            client->KeywordSearch(QStringLiteral("the hunger games & co"), 0, QStringLiteral("US"), 3);
        } else if (operation == "author") {
            client->AuthorSearch(QStringLiteral("the hunger games & co"), 0, QStringLiteral("US"), 3);
        } else if (operation == "upc-ca") {
            client->UPCSearch(QStringLiteral("012345678905"), 0, QStringLiteral("ca"));
        } else if (operation == "upc-uk") {
            client->UPCSearch(QStringLiteral("012345678905"), 0, QStringLiteral("UK"));
        } else if (operation == "asin-after-keyword") {
            client->KeywordSearch(QStringLiteral("x"), 0, QStringLiteral("US"), 1);
            finish();
            server.requests.clear();
            log.events.clear();
            client->ASINSearch(QStringLiteral("B1"), QStringLiteral("US"));
        } else if (operation == "asin") {
            client->ASINSearch(QStringLiteral("B1"), QStringLiteral("US"));
        } else if (operation == "similarity") {
            client->SimilaritySearch(QStringLiteral("B1"), QStringLiteral("US"));
        } else if (operation == "isbn") {
            client->ISBNSearch(QStringLiteral("9780441013593"), QStringLiteral("US"));
        } else if (operation == "ean") {
            client->EANSearch(QStringLiteral("9780441013593"), 0, QStringLiteral("US"));
        } else if (operation == "offers") {
            client->GetOffers(QStringLiteral("B9"), QStringLiteral("US"), 3, 2);
        } else if (operation == "cart-multi") {
            client->ShoppingCart_AddMulti(QStringLiteral(" a , b ,c,"), QStringLiteral("US"));
        }
        QCOMPARE(client->ReqKind, kind);
        finish();
        QCOMPARE(server.requests.size(), 1);
        const AmazonTestServer::Request& request = server.requests.first();
        QCOMPARE(request.path, QByteArray("/onca/xml"));
        QVERIFY(request.signatureValid);
        QVERIFY(request.sorted);
        QVERIFY(request.query.indexOf("AWSAccessKeyId=") < request.query.indexOf("AssociateTag="));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(request.parameters.contains(it.key()), qPrintable(it.key()));
            QCOMPARE(request.parameters.value(it.key()), it.value().toString());
        }
        for (const QString& key : absent)
            QVERIFY2(!request.parameters.contains(key), qPrintable(key));
    }

    // ---- answers ----

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("items");
        QTest::addColumn<qint64>("totalResults");
        QTest::addColumn<qint64>("totalPages");
        QTest::addColumn<QString>("errorCode");

        const QByteArray twoItems = "<Item><ASIN>B1</ASIN></Item><Item><ASIN>B2</ASIN></Item>";
        QTest::newRow("items with totals")
            << 200 << searchAnswer("<TotalResults>523</TotalResults><TotalPages>53</TotalPages>" + twoItems)
            << QStringList{"SearchComplete", "PageReceived(false)"} << 2 << qint64(523) << qint64(53) << "";
        QTest::newRow("no exact matches")
            << 200
            << QByteArray("<ItemSearchErrorResponse><Error><Code>AWS.ECommerceService.NoExactMatches</Code>"
                          "<Message>none</Message></Error></ItemSearchErrorResponse>")
            << QStringList{"SearchComplete", "PageReceived(false)"} << 0 << qint64(0) << qint64(1) << "";
        QTest::newRow("another error")
            << 200
            << QByteArray("<ItemSearchErrorResponse><Error><Code>AWS.InvalidAccount</Code><Message>Bad account</Message>"
                          "</Error></ItemSearchErrorResponse>")
            << QStringList{"AmazonErrorMsg(AWS.InvalidAccount|Bad account)", "SearchComplete"} << 0 << qint64(0)
            << qint64(0) << "";
        QTest::newRow("error answer without Error")
            << 200 << QByteArray("<ItemSearchErrorResponse/>") << QStringList{"AmazonErrorMsg(|)", "SearchComplete"}
            << 0 << qint64(0) << qint64(0) << "";
        QTest::newRow("empty body") << 200 << QByteArray()
                                    << QStringList{"AmazonErrorMsg(errNoData|No data returned in PageReceived.)",
                                                   "SearchComplete"}
                                    << 0 << qint64(0) << qint64(0) << "";
        QTest::newRow("plain text") << 200 << QByteArray("Service Unavailable")
                                    << QStringList{"AmazonErrorMsg(xmlParseErr|XML data structure could not be parsed.)",
                                                   "SearchComplete"}
                                    << 0 << qint64(0) << qint64(0) << "";
        QTest::newRow("HTTP 500 with error XML")
            << 500
            << QByteArray("<ItemSearchErrorResponse><Error><Code>InternalError</Code><Message>Try later</Message>"
                          "</Error></ItemSearchErrorResponse>")
            << QStringList{"AmazonErrorMsg(InternalError|Try later)", "SearchComplete"} << 0 << qint64(0) << qint64(0)
            << "";
        QTest::newRow("error beside items")
            << 200
            << searchAnswer("<Request><Errors><Error><Code>AWS.RestrictedParameterValueCombination</Code>"
                            "<Message>Partly</Message></Error><Error><Code>Second</Code></Error></Errors></Request>"
                            + twoItems)
            << QStringList{"AmazonErrorMsg(AWS.RestrictedParameterValueCombination|Partly)", "SearchComplete",
                           "PageReceived(false)"}
            << 2 << qint64(0) << qint64(1) << "AWS.RestrictedParameterValueCombination";
        QTest::newRow("error with empty code")
            << 200 << searchAnswer("<Request><Errors><Error><Code/></Error></Errors></Request>")
            << QStringList{"AmazonErrorMsg(No Error Code Reported|No Error Message Details Reported)", "SearchComplete",
                           "PageReceived(false)"}
            << 0 << qint64(0) << qint64(1) << "No Error Code Reported";
        QTest::newRow("default namespace")
            << 200
            << searchAnswer("<TotalResults>2</TotalResults><TotalPages>1</TotalPages>" + twoItems,
                            " xmlns=\"http://webservices.amazon.com/AWSECommerceService/2013-08-01\"")
            << QStringList{"SearchComplete", "PageReceived(false)"} << 2 << qint64(2) << qint64(1) << "";
        QTest::newRow("corrected query")
            << 200 << searchAnswer("<CorrectedQuery><Keywords>dune</Keywords><Message>Did you mean</Message></CorrectedQuery>")
            << QStringList{"AmazonQueryMsg(dune|Did you mean)", "SearchComplete", "PageReceived(false)"} << 0 << qint64(0)
            << qint64(1) << "";
        QTest::newRow("counts clamped and leading numbers")
            << 200 << searchAnswer("<TotalResults>1e300</TotalResults><TotalPages>12 pages</TotalPages>")
            << QStringList{"SearchComplete", "PageReceived(false)"} << 0 << std::numeric_limits<qint64>::max()
            << qint64(12) << "";
        QTest::newRow("empty counts")
            << 200 << searchAnswer("<TotalResults/><TotalPages/>") << QStringList{"SearchComplete", "PageReceived(false)"}
            << 0 << qint64(0) << qint64(1) << "";
        // The request asks for no count: one answer adds at most a hundred items, and the totals stay
        // the service's.
        const auto items = [](int count) {
            QByteArray inner = "<TotalResults>" + QByteArray::number(count) + "</TotalResults><TotalPages>1</TotalPages>";
            for (int i = 0; i < count; ++i)
                inner += "<Item><ASIN>A" + QByteArray::number(i) + "</ASIN></Item>";
            return searchAnswer(inner);
        };
        QTest::newRow("100 items") << 200 << items(100) << QStringList{"SearchComplete", "PageReceived(false)"} << 100
                                   << qint64(100) << qint64(1) << "";
        QTest::newRow("101 items") << 200 << items(101) << QStringList{"SearchComplete", "PageReceived(false)"} << 100
                                   << qint64(101) << qint64(1) << "";
        QTest::newRow("100,000 items") << 200 << items(100'000) << QStringList{"SearchComplete", "PageReceived(false)"}
                                       << 100 << qint64(100'000) << qint64(1) << "";
        QTest::newRow("Latin-1 declared")
            << 200 << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ItemSearchResponse><Items><Item>"
                                 "<ItemAttributes><Title>Caf\xe9</Title></ItemAttributes></Item></Items></ItemSearchResponse>")
            << QStringList{"SearchComplete", "PageReceived(false)"} << 1 << qint64(0) << qint64(1) << "";
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, events);
        QFETCH(int, items);
        QFETCH(qint64, totalResults);
        QFETCH(qint64, totalPages);
        QFETCH(QString, errorCode);
        auto client = newClient();
        const QStringList seen = runSearch(*client, {status, body, "text/xml", false});
        QCOMPARE(seen, events);
        QCOMPARE(client->Item.size(), items);
        QCOMPARE(client->TotalResults, totalResults);
        QCOMPARE(client->TotalPages, totalPages);
        QCOMPARE(client->ErrorCodeString, errorCode);
        for (const auto& item : client->Item)
            QCOMPARE(item->FromSite, QStringLiteral("US"));
        for (qsizetype i = 0; items == 100 && i < items; ++i)
            QCOMPARE(client->Item.at(i)->ASIN, QStringLiteral("A%1").arg(i));
        if (QTest::currentDataTag() == QByteArray("Latin-1 declared"))
            QCOMPARE(client->Item.first()->Title, QStringLiteral("Caf\u00e9"));
        QVERIFY(reports.isEmpty());
    }

    // A reading that stops early is reported, marks the item, and the search still ends once.
    void failedReadingStillEndsOnce_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("incomplete");
        QTest::newRow("one item's reading") << "Item.Parse" << 2 << true;
        QTest::newRow("an attribute walk") << "Item.ParseAttributes" << 2 << true;
        QTest::newRow("the whole answer") << "ParseSearchItem" << 0 << false;
    }

    void failedReadingStillEndsOnce()
    {
        QFETCH(QString, place);
        QFETCH(int, items);
        QFETCH(bool, incomplete);
        WSLglobals::SetFaultInjectorForTesting([place](const QString& where) { return where == place; });
        auto client = newClient();
        const QStringList seen = runSearch(
            *client, {200,
                      searchAnswer("<Item><ASIN>B1</ASIN><ItemAttributes><Title>T</Title></ItemAttributes></Item>"
                                   "<Item><ASIN>B2</ASIN><ItemAttributes><Title>U</Title></ItemAttributes></Item>"),
                      "text/xml", false});
        WSLglobals::SetFaultInjectorForTesting({});
        QCOMPARE(seen, QStringList({QStringLiteral("SearchComplete"), QStringLiteral("PageReceived(false)")}));
        QCOMPARE(client->Item.size(), items);
        for (const auto& item : client->Item)
            QCOMPARE(item->Incomplete, incomplete);
        QCOMPARE(reports.size(), qMax(items, 1));
        QCOMPARE(reports.first().first, QStringLiteral("NOE Error in ") + place);
        reports.clear();
    }

    // ---- one end per search, whatever happens ----

    void exactlyOneEnd_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("refused port") << "refused";
        QTest::newRow("silent server") << "silent";
        QTest::newRow("not a host") << "bad host";
        QTest::newRow("answer") << "answer";
    }

    void exactlyOneEnd()
    {
        QFETCH(QString, situation);
        // Messages may come from the network thread too.
        static QMutex sinkMutex;
        static QStringList sink;
        {
            const QMutexLocker lock(&sinkMutex);
            sink.clear();
        }
        const QtMessageHandler previousHandler =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
                const QMutexLocker lock(&sinkMutex);
                sink.append(message);
            });

        auto client = newClient();
        if (situation == "silent")
            client->SetTimeoutSeconds(1);
        if (situation == "refused") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const quint16 port = probe.serverPort();
            probe.close();
            pointRegionsAt(QStringLiteral("127.0.0.1:%1").arg(port));
        } else if (situation == "silent") {
            server.handler = [](const AmazonTestServer::Request&) {
                AmazonTestServer::Response response;
                response.hang = true;
                return response;
            };
        } else if (situation == "bad host") {
            pointRegionsAt(QStringLiteral("exa mple"));
        } else {
            server.handler = [](const AmazonTestServer::Request&) {
                return AmazonTestServer::Response{200, searchAnswer(""), "text/xml", false};
            };
        }
        EventLog log;
        log.attach(*client);
        client->KeywordSearch(QStringLiteral("dune"), 0, QStringLiteral("US"), 1);
        QVERIFY(log.waitForEnd(15000));
        QTest::qWait(1500);
        qInstallMessageHandler(previousHandler);
        QStringList logged;
        {
            const QMutexLocker lock(&sinkMutex);
            logged = sink;
        }
        QCOMPARE(log.ends(), 1);
        QVERIFY(!client->LikelyBusy);
        if (situation != "answer") {
            QCOMPARE(log.events, QStringList{QStringLiteral("Error")});
            QCOMPARE(client->ErrorCodeString, QStringLiteral("errConnection"));
            QVERIFY(!client->ErrorMessage.isEmpty());
        }
        // Neither the message nor any log line carries the signed query or the secret.
        logged << client->ErrorMessage;
        for (const QString& text : std::as_const(logged)) {
            QVERIFY2(!text.contains(QStringLiteral("Signature")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("AWSAccessKeyId")), qPrintable(text));
            QVERIFY2(!text.contains(kSecret), qPrintable(text));
        }
    }

    void missingSecretOpensNoConnection()
    {
        credentials->values.remove(QStringLiteral("WebFinderAmazonUnitedKingdomSecret"));
        auto client = newClient();
        client->Item << std::make_shared<WSLamazonItem>();
        client->TotalPages = 4;
        EventLog log;
        log.attach(*client);
        client->KeywordSearch(QStringLiteral("dune"), 0, QStringLiteral("uk"), 1);
        QCOMPARE(log.events,
                 QStringList({QStringLiteral("AmazonErrorMsg(missingElements|Missing Amazon \"secret\" in Preferences. This "
                                             "is required.)"),
                              QStringLiteral("SearchComplete")}));
        QTest::qWait(200);
        QCOMPARE(server.connections, 0);
        QCOMPARE(log.ends(), 1);
        QVERIFY(client->Item.isEmpty());
        QCOMPARE(client->TotalPages, 0);
        QCOMPARE(client->ReqKind, WSLamazon::kKeywords);
        QCOMPARE(client->ReqSite, QStringLiteral("uk"));
    }

    void emptyAccessKeyIsSent()
    {
        credentials->values.insert(QStringLiteral("WebFinderAmazonUnitedStatesKey"), QString());
        auto client = newClient();
        runSearch(*client, {200, searchAnswer(""), "text/xml", false});
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.requests.first().query.startsWith("AWSAccessKeyId=&AssociateTag="));
    }

    void regionsAndSiteCodes_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("region");
        QTest::newRow("UK") << "UK" << "UnitedKingdom";
        QTest::newRow("uk") << "uk" << "UnitedKingdom";
        QTest::newRow("jp") << "jp" << "Japan";
        QTest::newRow("US") << "US" << "UnitedStates";
        QTest::newRow("empty") << "" << "UnitedStates";
        QTest::newRow("XX") << "XX" << "UnitedStates";
        QTest::newRow("mixed case is no code") << "Uk" << "UnitedStates";
    }

    void regionsAndSiteCodes()
    {
        QFETCH(QString, site);
        QFETCH(QString, region);
        QCOMPARE(WSLamazon::RegionFor(site).name, region);
    }

    // ---- offers, pictures, cart ----

    void offersAnswer()
    {
        auto client = newClient();
        for (int i = 0; i < 4; ++i)
            client->Item << std::make_shared<WSLamazonItem>();
        server.handler = [](const AmazonTestServer::Request&) {
            return AmazonTestServer::Response{
                200,
                "<ItemLookupResponse><Items><Item><OfferSummary><TotalNew>4</TotalNew></OfferSummary>"
                "<Offers><TotalOffers>2</TotalOffers><Offer><OfferListing><Price><FormattedPrice>$1</FormattedPrice>"
                "</Price></OfferListing></Offer><Offer/></Offers></Item></Items></ItemLookupResponse>",
                "text/xml", false};
        };
        EventLog log;
        log.attach(*client);
        client->GetOffers(QStringLiteral("B9"), QStringLiteral("US"), 3, 2);
        QCOMPARE(client->Item.size(), 4); // kept while the request runs
        QTRY_COMPARE_WITH_TIMEOUT(log.events, QStringList{QStringLiteral("PageReceived(true)")}, 10000);
        QCOMPARE(client->CurrentPage, 2);
        QCOMPARE(client->Item.at(3)->OffersTotalNew, 4);
        QCOMPARE(client->Item.at(3)->Offer.size(), 2);
        QCOMPARE(client->Item.at(3)->Offer.at(0)->Price, QStringLiteral("$1"));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("url");     // "%1" stands for the server's address
        QTest::addColumn<QString>("size");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("stored");
        QTest::newRow("medium, lower case") << "https://%1/pic2.png" << "medium" << QStringList{"DownloadComplete"} << true;
        QTest::newRow("plain http goes over https") << "http://%1/pic2.png" << "Medium" << QStringList{"DownloadComplete"}
                                                    << true;
        QTest::newRow("one pixel wide") << "https://%1/pic1.png" << "Medium" << QStringList{"DownloadComplete"} << false;
        QTest::newRow("not a picture") << "https://%1/text" << "Medium" << QStringList{"DownloadComplete"} << false;
        const QString refused = QStringLiteral("AmazonErrorMsg(errImageSizeInvalid|Amazon's Medium image data for the "
                                               "selected item does not contain a valid image URL. Please try a different "
                                               "image size.)");
        QTest::newRow("file address") << "file:///etc/passwd" << "Medium" << QStringList{refused} << false;
        QTest::newRow("other scheme") << "ftp://%1/pic2.png" << "Medium" << QStringList{refused} << false;
        QTest::newRow("empty") << "" << "Medium" << QStringList{refused} << false;
    }

    void pictures()
    {
        QFETCH(QString, url);
        QFETCH(QString, size);
        QFETCH(QStringList, events);
        QFETCH(bool, stored);
        server.handler = [](const AmazonTestServer::Request& request) {
            AmazonTestServer::Response response;
            response.contentType = "image/png";
            if (request.path == "/pic2.png")
                response.body = pngOfWidth(2);
            else if (request.path == "/pic1.png")
                response.body = pngOfWidth(1);
            else
                response.body = "not a picture";
            return response;
        };
        auto client = newClient();
        auto item = std::make_shared<WSLamazonItem>();
        item->ImageMedium = std::make_shared<WSLamazonImage>();
        item->ImageMedium->URL = url.contains(QLatin1String("%1")) ? url.arg(server.host()) : url;
        client->Item << item;
        const QDir temp(FolderItem::temporaryFolder().path());
        const qsizetype filesBefore = temp.entryList(QDir::Files).size();
        EventLog log;
        log.attach(*client);
        client->GetImage(size, 0);
        if (events.first() == QLatin1String("DownloadComplete"))
            QTRY_VERIFY_WITH_TIMEOUT(!log.events.isEmpty(), 10000);
        QTest::qWait(50);
        QCOMPARE(log.events, events);
        QCOMPARE(item->ImageMedium->Pict.isNull(), !stored);
        QCOMPARE(client->SelectedImage.isNull(), !stored);
        QCOMPARE(temp.entryList(QDir::Files).size(), filesBefore); // the temporary file is gone
        if (events.first() != QLatin1String("DownloadComplete"))
            QCOMPARE(server.connections, 0);
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, client->GetImage(QStringLiteral("Small"), 5));
    }

    void cartCreation_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("nextOperation");
        QTest::newRow("created")
            << QByteArray("<CartCreateResponse><Cart><CartId>C-1</CartId><HMAC>H+1</HMAC>"
                          "<PurchaseURL>https://www.amazon.com/gp/cart?id=1</PurchaseURL>"
                          "<SubTotal><FormattedPrice>$5</FormattedPrice><CurrencyCode>USD</CurrencyCode></SubTotal>"
                          "<CartItems><CartItem><CartItemId>L1</CartItemId><Quantity>1</Quantity></CartItem></CartItems>"
                          "</Cart></CartCreateResponse>")
            << true << "CartAdd";
        QTest::newRow("failed creation")
            << QByteArray("<CartCreateResponse><Cart><Request><Errors><Error><Code>AWS.InvalidParameterValue</Code>"
                          "<Message>bad offer</Message></Error></Errors></Request></Cart></CartCreateResponse>")
            << false << "CartCreate";
        QTest::newRow("id without HMAC")
            << QByteArray("<CartCreateResponse><Cart><CartId>C-1</CartId></Cart></CartCreateResponse>") << false
            << "CartCreate";
    }

    void cartCreation()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, exists);
        QFETCH(QString, nextOperation);
        server.handler = [answer](const AmazonTestServer::Request&) {
            return AmazonTestServer::Response{200, answer, "text/xml", false};
        };
        auto client = newClient();
        EventLog log;
        log.attach(*client);
        client->ShoppingCart_AddItemID(QStringLiteral("OFFER-1"), QStringLiteral("US"));
        QTRY_VERIFY_WITH_TIMEOUT(log.events.contains(QStringLiteral("PageReceived(false)")), 10000);
        QVERIFY(!log.events.contains(QStringLiteral("SearchComplete")));
        QCOMPARE(client->CartExists, exists);
        if (exists) {
            QCOMPARE(client->CartSubTotal, QStringLiteral("$5"));
            QCOMPARE(client->CartItem.size(), 1);
            QCOMPARE(client->CartItem.first()->ID, QStringLiteral("L1"));
        } else {
            QVERIFY(client->CartID.isEmpty() || client->CartHMAC.isEmpty());
        }

        log.events.clear();
        client->ShoppingCart_AddItemID(QStringLiteral("OFFER-2"), QStringLiteral("US"));
        QTRY_VERIFY_WITH_TIMEOUT(log.events.contains(QStringLiteral("PageReceived(false)")), 10000);
        QCOMPARE(server.requests.size(), 2);
        const auto& second = server.requests.at(1).parameters;
        QCOMPARE(second.value(QStringLiteral("Operation")), nextOperation);
        QCOMPARE(second.value(QStringLiteral("Item.1.OfferListingId")), QStringLiteral("OFFER-2"));
        if (exists) {
            QCOMPARE(second.value(QStringLiteral("CartId")), QStringLiteral("C-1"));
            QCOMPARE(second.value(QStringLiteral("HMAC")), QStringLiteral("H+1"));
            // The same create answer read as an add answer names nothing: the lines are gone, the
            // cart stays known.
            QVERIFY(client->CartItem.isEmpty());
            QVERIFY(client->CartExists);
        }
    }

    void cartNeedsCart()
    {
        auto client = newClient();
        EventLog log;
        log.attach(*client);
        client->ShoppingCart_ModifyQuantity(QStringLiteral("L1"), QStringLiteral("2"));
        client->ShoppingCart_Get(QStringLiteral("DE"));
        const QString refusal = QStringLiteral("AmazonErrorMsg(errCartDoesNotExist|A shopping cart for this country does "
                                               "not exist yet.)");
        QCOMPARE(log.events, QStringList({refusal, refusal}));
        QCOMPARE(client->CartCountry, QStringLiteral("DE"));
        QTest::qWait(100);
        QCOMPARE(server.connections, 0);
    }

    void checkout_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<bool>("opened");
        QTest::newRow("store page") << "US" << "https://www.amazon.com/gp/cart/aws-merge.html?cart-id=1" << true << true;
        QTest::newRow("UK store page") << "UK" << "https://WWW.AMAZON.CO.UK/gp/cart?x=1" << true << true;
        QTest::newRow("service host, not the store") << "UK" << "https://webservices.amazon.co.uk/x" << true << false;
        QTest::newRow("another region's store") << "UK" << "https://www.amazon.com/gp/cart" << true << false;
        QTest::newRow("plain http") << "US" << "http://www.amazon.com/gp/cart" << true << false;
        QTest::newRow("look-alike host") << "US" << "https://www.amazon.com.evil.example/gp/cart" << true << false;
        QTest::newRow("script") << "US" << "javascript:alert(1)" << true << false;
        QTest::newRow("no lines") << "US" << "https://www.amazon.com/gp/cart" << false << false;
    }

    void checkout()
    {
        QFETCH(QString, country);
        QFETCH(QString, address);
        QFETCH(bool, lines);
        QFETCH(bool, opened);
        QList<QUrl> openedUrls;
        const auto previousOpener = URLOpenerQOZ::SetURLOpener([&openedUrls](const QUrl& url) { openedUrls << url; });
        auto client = newClient();
        client->CartCountry = country;
        client->CartPurchaseURL = address;
        if (lines)
            client->CartItem << std::make_shared<WSLamazonCartItem>();
        QCOMPARE(client->ShoppingCart_Checkout(), opened);
        QCOMPARE(openedUrls.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(openedUrls.first(), QUrl(address));
        URLOpenerQOZ::SetURLOpener(previousOpener);
    }
};

QTEST_MAIN(TestWSLamazon)
#include "tst_WSLamazon.moc"
