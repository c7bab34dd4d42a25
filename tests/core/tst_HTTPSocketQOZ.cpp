#include "Dictionary.h"
#include "HTTPSocketQOZ.h"
#include "TestSupport.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace {

QByteArray readFixture(const QString& name)
{
    QFile file(TestSupport::dataPath(QStringLiteral("core/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Request {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

struct Response {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool hang = false; // never answer
};

// A small HTTPS server on 127.0.0.1 with a certificate of the test authority.
class TlsServer : public QTcpServer
{
public:
    std::function<Response(const Request&)> handler;
    QList<Request> requests;
    int live = 0; // connections open at the moment

    TlsServer()
        : m_certificate(readFixture(QStringLiteral("test-server-cert.pem"))),
          m_key(readFixture(QStringLiteral("test-server-key.pem")), QSsl::Ec)
    {
    }

    bool start() { return !m_certificate.isNull() && !m_key.isNull() && listen(QHostAddress::LocalHost); }
    QString url(const QString& path, const QString& scheme = QStringLiteral("https")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(serverPort()).arg(path);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ++live;
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        auto* buffer = new QByteArray;
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            buffer->clear();
            requests << request;
            const Response response = handler ? handler(request) : Response();
            if (response.hang)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
            for (const auto& header : response.headers)
                out += header.first + ": " + header.second + "\r\n";
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
            socket->write(out + response.body);
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, [this, socket, buffer] {
            --live;
            delete buffer;
            socket->deleteLater();
        });
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// Collects what reaches a client's signals.
struct Recorder {
    QList<RuntimeException> errors;
    QList<QPair<QString, qint64>> headers;
    QList<QPair<qint64, QString>> contents;
    QList<FolderItem> files;
    QByteArray progressData;

    void attach(HTTPSocketQOZ& socket)
    {
        QObject::connect(&socket, &HTTPSocketQOZ::Error, &socket, [this](const RuntimeException& e) { errors << e; });
        QObject::connect(&socket, &HTTPSocketQOZ::HeadersReceived, &socket,
                         [this](const QString& a, qint64 s) { headers << qMakePair(a, s); });
        QObject::connect(&socket, &HTTPSocketQOZ::ContentReceived, &socket,
                         [this](const QString&, qint64 s, const QString& c) { contents << qMakePair(s, c); });
        QObject::connect(&socket, &HTTPSocketQOZ::FileReceived, &socket,
                         [this](const QString&, qint64, const FolderItem& f) { files << f; });
        QObject::connect(&socket, &HTTPSocketQOZ::ReceivingProgressed, &socket,
                         [this](qint64, qint64, const QByteArray& d) { progressData += d; });
    }
    int events() const { return int(errors.size() + contents.size() + files.size()); }
};

// Counts the key presses that reach it.
class KeyCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

// A subclass that takes the raw content itself.
class RawClient : public HTTPSocketQOZ
{
public:
    QByteArray raw;

protected:
    void ConnectionContentReceived(const QString&, qint64, const QByteArray& content) override { raw = content; }
};

} // namespace

class TestHTTPSocketQOZ : public QObject
{
    Q_OBJECT

private:
    TlsServer server;

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        server.handler = [](const Request& r) {
            Response response;
            if (r.path == "/latin1") {
                response.body = "Caf\xE9";
            } else if (r.path == "/missing") {
                response.status = 404;
                response.body = "nope";
            } else if (r.path == "/big") {
                response.body = QByteArray(300000, 'z');
            } else if (r.path == "/hang") {
                response.hang = true;
            } else if (r.path == "/auth") {
                if (r.headers.value("authorization") == "Basic " + QByteArray("reader:s3cret").toBase64()) {
                    response.body = "welcome";
                } else {
                    response.status = 401;
                    response.headers << qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"Vault\""));
                }
            } else {
                response.body = r.method + " " + r.path;
            }
            return response;
        };
        HTTPSocketQOZ::SetExtraCaCertificates(QSslCertificate::fromData(readFixture(QStringLiteral("test-ca.pem"))));
    }

    void init() { server.requests.clear(); }

    void ensureHTTPS_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http") << "http://a.example/x" << "https://a.example/x";
        QTest::newRow("upper case") << "HTTP://a.example/x" << "https://a.example/x";
        QTest::newRow("https unchanged") << "https://a.example/x" << "https://a.example/x";
        QTest::newRow("inner http kept") << "http://a.example/r?to=http://b.example/"
                                         << "https://a.example/r?to=http://b.example/";
        QTest::newRow("inner only") << "https://a.example/r?to=http:x" << "https://a.example/r?to=http:x";
        QTest::newRow("other scheme") << "ftp://a.example/http:" << "ftp://a.example/http:";
    }
    void ensureHTTPS()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        HTTPSocketQOZ socket;
        QCOMPARE(socket.EnsureHTTPS(address), expected);
        QCOMPARE(socket.EnsureHTTPS(socket.EnsureHTTPS(address)), expected);
    }

    void getOverHttpsWithUtf8Content()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        const QString address = server.url(QStringLiteral("/latin1"), QStringLiteral("HTTP"));
        socket.Get(address);
        QVERIFY(!socket.LikelyBusy);
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(recorder.contents.value(0).first, qint64(200));
        QCOMPARE(recorder.contents.value(0).second, QStringLiteral("Caf\u00E9"));
        QCOMPARE(recorder.headers.size(), 1);
        QVERIFY(recorder.headers.value(0).first.startsWith(QLatin1String("https://127.0.0.1:")));
        QCOMPARE(recorder.progressData, QByteArray("Caf\xE9"));
        QCOMPARE(socket.HTTPStatusCode(), qint64(200));
    }

    void httpStatusIsContentNotError()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.Get(server.url(QStringLiteral("/missing")));
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(recorder.contents.value(0), qMakePair(qint64(404), QStringLiteral("nope")));
    }

    void certificateIsVerified()
    {
        HTTPSocketQOZ::SetExtraCaCertificates({});
        const auto restore = qScopeGuard([] {
            HTTPSocketQOZ::SetExtraCaCertificates(QSslCertificate::fromData(readFixture(QStringLiteral("test-ca.pem"))));
        });
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.Get(server.url(QStringLiteral("/latin1?key=s3cret")));
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(recorder.errors.size(), 1);
        QVERIFY(recorder.contents.isEmpty());
        // Keys in the query never reach a message.
        QVERIFY(!recorder.errors.at(0).Message.contains(QLatin1String("s3cret")));
    }

    void postsFormData()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        Dictionary fields;
        fields.insert(QStringLiteral("a b&c"), QStringLiteral("x&y=z +"));
        fields.insert(QStringLiteral("k"), QStringLiteral("Caf\u00E9"));
        socket.SetFormData(fields);
        socket.Post(server.url(QStringLiteral("/form")));
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(server.requests.size(), 1);
        const Request& request = server.requests.at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.body, QByteArray("a b&c=x%26y%3Dz%20%2B&k=Caf%C3%A9"));
        QCOMPARE(recorder.contents.value(0).second, QStringLiteral("POST /form"));
    }

    void postReportsSendingProgress()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        qint64 lastLeft = -1;
        qint64 lastSent = 0;
        connect(&socket, &HTTPSocketQOZ::SendingProgressed, this, [&](qint64 sent, qint64 left) {
            lastSent = sent;
            lastLeft = left;
        });
        socket.SetRequestContent(QByteArray(200000, 'u'), QStringLiteral("application/octet-stream"));
        socket.RequestHeader(QStringLiteral("X-Probe"), QStringLiteral("1"));
        socket.Post(server.url(QStringLiteral("/upload")));
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(server.requests.value(0).body.size(), 200000);
        QCOMPARE(server.requests.value(0).headers.value("x-probe"), QByteArray("1"));
        QCOMPARE(lastSent, qint64(200000));
        QCOMPARE(lastLeft, qint64(0));
        QCOMPARE(socket.ResponseHeader(QStringLiteral("content-length")), QStringLiteral("12"));
    }

    void postsEmptyForm()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.SetFormData(Dictionary());
        socket.Post(server.url(QStringLiteral("/empty")), 30);
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(server.requests.value(0).body, QByteArray());
        QCOMPARE(server.requests.value(0).headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    }

    void getIntoFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const FolderItem target(dir.filePath(QStringLiteral("answer.bin")));
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.Get(server.url(QStringLiteral("/big")), target, 30);
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(recorder.files.size(), 1);
        QCOMPARE(recorder.files.at(0), target);
        QFile file(target.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(300000, 'z'));
        QCOMPARE(recorder.progressData.size(), 300000);
    }

    void fileThatCannotBeWrittenLeavesClientFree()
    {
        HTTPSocketQOZ socket;
        const FolderItem target(QStringLiteral("/nonexistent-folder-h3/answer.bin"));
        QVERIFY_THROWS_EXCEPTION(RuntimeException, socket.Get(server.url(QStringLiteral("/big")), target));
        QVERIFY(!socket.LikelyBusy);
    }

    void synchronousGetBlocksUserInput()
    {
        KeyCounter widget;
        widget.show();
        int pressesDuringWait = -1;
        const auto previous = server.handler;
        server.handler = [&](const Request& r) {
            QTest::keyClick(&widget, Qt::Key_A);
            pressesDuringWait = widget.presses;
            return previous(r);
        };
        HTTPSocketQOZ socket;
        const QByteArray body = socket.Get(server.url(QStringLiteral("/sync"), QStringLiteral("http")), 30);
        server.handler = previous;
        QCOMPARE(body, QByteArray("GET /sync"));
        QCOMPARE(pressesDuringWait, 0);
        QTest::keyClick(&widget, Qt::Key_A);
        QCOMPARE(widget.presses, 1);
    }

    void synchronousGetRefused()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        QCOMPARE(socket.Get(QStringLiteral("not an address"), 5), QByteArray());
        QCOMPARE(recorder.errors.size(), 1);
    }

    void asynchronousRefusedWhileBusy()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.Get(server.url(QStringLiteral("/hang")));
        socket.Get(server.url(QStringLiteral("/latin1")));
        QCOMPARE(recorder.errors.size(), 1);
        QVERIFY(!socket.LikelyBusy);
        socket.CloseQOZ();
    }

    void closeSilencesEvents()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.CloseQOZ();
        socket.Get(server.url(QStringLiteral("/latin1")));
        QTRY_COMPARE(server.requests.size(), 1);
        QTest::qWait(200);
        QCOMPARE(recorder.events(), 0);
        QVERIFY(recorder.headers.isEmpty());
    }

    void destroyingOpenClientDropsRequest()
    {
        QTRY_COMPARE(server.live, 0);
        auto* socket = new HTTPSocketQOZ;
        socket->Get(server.url(QStringLiteral("/hang")));
        QTRY_COMPARE(server.requests.size(), 1);
        QCOMPARE(server.live, 1);
        delete socket;
        QTRY_COMPARE(server.live, 0);
    }

    void authentication()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        QString realmSeen;
        socket.SetAuthenticationHandler([&](const QString& realm, QString& user, QString& password) {
            realmSeen = realm;
            user = QStringLiteral("reader");
            password = QStringLiteral("s3cret");
            return true;
        });
        socket.Get(server.url(QStringLiteral("/auth")));
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(realmSeen, QStringLiteral("Vault"));
        QCOMPARE(recorder.contents.value(0), qMakePair(qint64(200), QStringLiteral("welcome")));
    }

    void noAuthenticationHandlerGivesStatus()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.Get(server.url(QStringLiteral("/auth")));
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(recorder.contents.value(0).first, qint64(401));
    }

    void subclassGetsRawContent()
    {
        RawClient socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.Get(server.url(QStringLiteral("/latin1")));
        QTRY_COMPARE(socket.raw, QByteArray("Caf\xE9"));
        QVERIFY(recorder.contents.isEmpty());
    }

    void timeoutEndsWithError()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.Get(server.url(QStringLiteral("/hang")), FolderItem(QDir::temp().filePath(QStringLiteral("h3-never.bin"))), 1);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.events(), 1, 10000);
        QCOMPARE(recorder.errors.size(), 1);
        QVERIFY(!QFile::exists(QDir::temp().filePath(QStringLiteral("h3-never.bin"))));
    }
};

QTEST_MAIN(TestHTTPSocketQOZ)
#include "tst_HTTPSocketQOZ.moc"
