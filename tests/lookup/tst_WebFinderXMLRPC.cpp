#include "LookupTestFixture.h"
#include "WebFinderXMLRPC.h"

#include <QtTest>

using namespace ServiceTest;

namespace {

const QString kKey = QStringLiteral("3b7d1e09c6f2a58e4d7b0c93e1f6a28d5c0b7e64");

QByteArray member(const QByteArray& name, const QByteArray& value)
{
    return "<member><name>" + name + "</name><value>" + value + "</value></member>";
}

QByteArray structOf(const QByteArray& members)
{
    return "<struct>" + members + "</struct>";
}

QByteArray response(const QByteArray& value)
{
    return "<?xml version='1.0'?><methodResponse><params><param><value>" + value
           + "</value></param></params></methodResponse>";
}

QByteArray fault(int code, const QByteArray& text)
{
    return "<?xml version='1.0'?><methodResponse><fault><value>"
           + structOf(member("faultCode", "<int>" + QByteArray::number(code) + "</int>")
                      + member("faultString", "<string>" + text + "</string>"))
           + "</value></fault></methodResponse>";
}

const QByteArray kItem = structOf(member("status", "<string>success</string>") + member("ean", "<string>0012345678905</string>")
                                  + member("upc", "<string>012345678905</string>")
                                  + member("description", "<string>Blue Mug</string>") + member("size", "<string>12 oz</string>")
                                  + member("found", "<boolean>0</boolean>"));

} // namespace

class TestWebFinderXMLRPC : public QObject
{
    Q_OBJECT

private:
    Server server;
    Server other;
    std::unique_ptr<LookupSettings> settings;
    std::function<Response(const Request&)> answer;

    // Runs one lookup the way the coordinator does; the number of ending events it saw. silent:
    // the server will not answer, and the call's time-out is short (see kSilenceSeconds).
    int lookup(WebFinderXMLRPC& adapter, const QString& text, const QString& scope, bool silent = false)
    {
        auto endings = std::make_shared<int>(0);
        connect(&adapter, &XMLRPCClient::ResponseReceived, &adapter, [endings](const QString&, const QVariant&) { ++*endings; });
        connect(&adapter, &XMLRPCClient::ErrorOccurred, &adapter, [endings](qint64, const QString&) { ++*endings; });
        adapter.SetSslConfiguration(trustingConfiguration());
        if (silent)
            adapter.SetTimeOut(kSilenceSeconds * 1000);
        adapter.NextSearchString = text;
        adapter.NextSearchScope = scope;
        adapter.BeginNextSearch();
        waitFor([&] { return adapter.CompletedSearch && !adapter.IsConnectionOpen(); });
        settle(150);
        return *endings;
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        QVERIFY(other.start());
        server.handler = [this](const Request& r) { return answer(r); };
        other.handler = [](const Request&) { Response r; r.body = response(kItem); return r; };
    }
    void init()
    {
        settings = std::make_unique<LookupSettings>();
        settings->pointServicesAt(server.base());
        server.requests.clear();
        other.requests.clear();
        answer = [](const Request&) { Response r; r.body = response(kItem); return r; };
    }
    void cleanup() { settings.reset(); }

    void calls_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("member");
        QTest::newRow("EAN keeps leading zeros") << "EAN" << "0012345678905" << QByteArray("lookup") << QByteArray("ean");
        QTest::newRow("upc in any case") << "upc" << "012345678905" << QByteArray("lookup") << QByteArray("upc");
        QTest::newRow("ISBN searches") << "ISBN" << "0345391802" << QByteArray("search") << QByteArray("search");
        QTest::newRow("keyword with markup") << "Keyword" << "mugs & <cups>" << QByteArray("search") << QByteArray("search");
        QTest::newRow("empty text still sent") << "" << "" << QByteArray("search") << QByteArray("search");
    }

    void calls()
    {
        QFETCH(QString, scope);
        QFETCH(QString, text);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, member);
        WebFinderXMLRPC adapter;
        QCOMPARE(lookup(adapter, text, scope), 1);
        QCOMPARE(server.requests.size(), 1);
        const Request& sent = server.requests.first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.target, QByteArray("/xmlrpc"));
        QCOMPARE(sent.headers.value("content-type"), QByteArray("text/xml"));
        QVERIFY(sent.headers.value("user-agent").startsWith("Stackhaven"));
        QByteArray escaped = text.toUtf8();
        escaped.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
        const QByteArray expected = "<?xml version=\"1.0\"?><methodCall><methodName>" + method
                                    + "</methodName><params><param><value><struct><member><name>rpc_key</name><value><string>"
                                    + kKey.toUtf8() + "</string></value></member><member><name>" + member
                                    + "</name><value><string>" + escaped
                                    + "</string></value></member></struct></value></param></params></methodCall>";
        QCOMPARE(sent.body, expected);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("hits");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("message");
        const QByteArray results = structOf(member("status", "<string>Success</string>")
                                            + member("results", "<array><data><value>" + kItem + "</value><value><string>x</string></value><value>"
                                                                    + kItem + "</value></data></array>"));
        QTest::newRow("lookup success") << "EAN" << response(kItem) << 200 << 1 << false << "";
        QTest::newRow("lookup without description")
            << "UPC" << response(structOf(member("status", "<string>success</string>"))) << 200 << 1 << false << "";
        QTest::newRow("search: non-structs skipped") << "Keyword" << response(results) << 200 << 2 << false << "";
        QTest::newRow("search: one struct")
            << "Keyword" << response(structOf(member("status", "<string>success</string>") + member("results", kItem))) << 200
            << 1 << false << "";
        QTest::newRow("search: no results")
            << "Keyword" << response(structOf(member("status", "<string>success</string>"))) << 200 << 0 << false << "";
        // The request asks for no count: one answer adds at most a hundred hits.
        const auto hits = [](int count) {
            QByteArray values;
            for (int i = 0; i < count; ++i)
                values += "<value>" + structOf(member("description", "<string>H" + QByteArray::number(i) + "</string>")) + "</value>";
            return response(structOf(member("status", "<string>success</string>")
                                     + member("results", "<array><data>" + values + "</data></array>")));
        };
        QTest::newRow("search: 100 hits") << "Keyword" << hits(100) << 200 << 100 << false << "";
        QTest::newRow("search: 101 hits") << "Keyword" << hits(101) << 200 << 100 << false << "";
        QTest::newRow("search: 30,000 hits (under the answer size limit)") << "Keyword" << hits(30'000) << 200 << 100 << false << "";
        QTest::newRow("status not success")
            << "EAN" << response(structOf(member("status", "<string>fail</string>") + member("message", "<string>Invalid code</string>")))
            << 200 << 0 << true << "Invalid code";
        QTest::newRow("status not success, no message")
            << "EAN" << response(structOf(member("status", "<string>fail</string>"))) << 200 << 0 << true << "";
        QTest::newRow("array value") << "EAN" << response("<array><data></data></array>") << 200 << 0 << true
                                     << "Response not dictionary!";
        QTest::newRow("text value") << "EAN" << response("<string>ok</string>") << 200 << 0 << true
                                    << "Response not dictionary!";
        QTest::newRow("fault") << "EAN" << fault(3, "Invalid rpc_key " + kKey.toUtf8()) << 200 << 0 << true
                               << "Invalid rpc_key (key)";
        QTest::newRow("HTTP status") << "EAN" << response(kItem) << 503 << 0 << true
                                     << "The server answered with the HTTP status 503.";
        QTest::newRow("not XML") << "EAN" << QByteArray("<html><body>down<br></body></html>") << 200 << 0 << true
                                 << "The answer of the server is not XML.";
        QTest::newRow("empty body") << "EAN" << QByteArray() << 200 << 0 << true << "The server sent an empty answer.";
        QTest::newRow("not a methodResponse") << "EAN" << QByteArray("<html/>") << 200 << 0 << true
                                              << "The answer of the server is no XML-RPC response.";
    }

    void answers()
    {
        QFETCH(QString, scope);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, hits);
        QFETCH(bool, error);
        QFETCH(QString, message);
        answer = [body, status](const Request&) {
            Response r;
            r.status = status;
            r.body = body;
            return r;
        };
        WebFinderXMLRPC adapter;
        QCOMPARE(lookup(adapter, QStringLiteral("0012345678905"), scope), 1);
        QVERIFY(adapter.CompletedSearch);
        QCOMPARE(adapter.FoundResults.size(), hits);
        QCOMPARE(adapter.LocalErrorExisted, error);
        QCOMPARE(adapter.LocalErrorMessage, message);
        // The long answers: the first hundred are the ones kept.
        for (qsizetype i = 0; hits == 100 && i < hits; ++i)
            QCOMPARE(adapter.FoundResults.at(i)->Title, QStringLiteral("H%1").arg(i));
    }

    void hitFields()
    {
        WebFinderXMLRPC adapter;
        lookup(adapter, QStringLiteral("0012345678905"), QStringLiteral("EAN"));
        QCOMPARE(adapter.FoundResults.size(), 1);
        const TK3Record& record = *adapter.FoundResults.first();
        QCOMPARE(record.RecordType, qint64(TK3Record::KindMiscellaneous));
        QCOMPARE(record.EAN, QStringLiteral("0012345678905"));
        QCOMPARE(record.UPC, QStringLiteral("012345678905"));
        QCOMPARE(record.Title, QStringLiteral("Blue Mug"));
        QCOMPARE(record.Electronics().z_HardwareDimHeight, QString());
    }

    void failedCalls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("refused port") << "refused port";
        QTest::newRow("silent server") << "silent server";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("redirect elsewhere") << "redirect elsewhere";
        QTest::newRow("redirect to http") << "redirect to http";
        QTest::newRow("four redirects") << "four redirects";
    }

    // A failed call is an error the lookup shows, never a search without hits; the call never
    // follows the server anywhere but its own origin over HTTPS.
    void failedCalls()
    {
        QFETCH(QString, kind);
        const QString otherBase = other.base();
        const QString plainOther = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
        answer = [kind, otherBase, plainOther](const Request& r) {
            Response response;
            if (kind == QLatin1String("silent server")) {
                response.hang = true;
            } else if (kind == QLatin1String("truncated")) {
                response.body = "<?xml version='1.0'?><methodResp";
                response.truncate = true;
            } else if (kind == QLatin1String("redirect elsewhere")) {
                response.status = 302;
                response.headers << qMakePair(QByteArray("Location"), (otherBase + QStringLiteral("/xmlrpc")).toUtf8());
            } else if (kind == QLatin1String("redirect to http")) {
                response.status = 301;
                response.headers << qMakePair(QByteArray("Location"), (plainOther + QStringLiteral("/xmlrpc")).toUtf8());
            } else if (kind == QLatin1String("four redirects")) {
                response.status = 307;
                response.headers << qMakePair(QByteArray("Location"), QByteArray("/xmlrpc?hop=") + r.target.right(1));
            }
            return response;
        };
        if (kind == QLatin1String("refused port"))
            settings->pointServicesAt(QStringLiteral("https://127.0.0.1:%1").arg(refusedPort()));
        WebFinderXMLRPC adapter;
        QCOMPARE(lookup(adapter, QStringLiteral("0012345678905"), QStringLiteral("EAN"), kind == QLatin1String("silent server")), 1);
        QVERIFY(adapter.CompletedSearch);
        QVERIFY(adapter.LocalErrorExisted);
        QVERIFY(!adapter.LocalErrorMessage.isEmpty());
        QVERIFY(!adapter.LocalErrorMessage.contains(kKey));
        QCOMPARE(adapter.FoundResults.size(), 0);
        QCOMPARE(other.requests.size(), 0);
        if (kind == QLatin1String("four redirects"))
            QCOMPARE(server.requests.size(), 1 + XMLRPCClient::MaxRedirects);
    }

    void sameOriginRedirectIsFollowed()
    {
        answer = [](const Request& r) {
            Response out;
            if (r.target == "/xmlrpc") {
                out.status = 302;
                out.headers << qMakePair(QByteArray("Location"), QByteArray("/v2/xmlrpc"));
            } else {
                // A value without a type element is a string.
                out.body = response("<struct><member><name>status</name><value>success</value></member></struct>");
            }
            return out;
        };
        WebFinderXMLRPC adapter;
        QCOMPARE(lookup(adapter, QStringLiteral("012345678905"), QStringLiteral("UPC")), 1);
        QVERIFY(!adapter.LocalErrorExisted);
        QCOMPARE(adapter.FoundResults.size(), 1);
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests.at(1).method, QByteArray("POST"));
        QCOMPARE(server.requests.at(1).body, server.requests.at(0).body);
    }

    void beginAgainClearsHitsAndError()
    {
        WebFinderXMLRPC adapter;
        lookup(adapter, QStringLiteral("1"), QStringLiteral("EAN"));
        QCOMPARE(adapter.FoundResults.size(), 1);
        answer = [](const Request&) { Response r; r.body = fault(1, "nope"); return r; };
        lookup(adapter, QStringLiteral("1"), QStringLiteral("EAN"));
        QCOMPARE(adapter.FoundResults.size(), 0);
        QVERIFY(adapter.LocalErrorExisted);
        answer = [](const Request&) { Response r; r.body = response(kItem); return r; };
        lookup(adapter, QStringLiteral("1"), QStringLiteral("EAN"));
        QVERIFY(!adapter.LocalErrorExisted);
        QCOMPARE(adapter.LocalErrorMessage, QString());
        QCOMPARE(adapter.FoundResults.size(), 1);
    }
};

QTEST_MAIN(TestWebFinderXMLRPC)
#include "tst_WebFinderXMLRPC.moc"
