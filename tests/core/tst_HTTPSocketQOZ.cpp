#include "Dictionary.h"
#include "HTTPSocketQOZ.h"
#include "TestSupport.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <malloc.h>
#include <optional>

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
    bool hang = false; // never answer (or, after a raw answer, never end it)
    QByteArray reason = "X";
    QByteArray raw;          // sent as it stands in place of an answer made of the fields above
    int trickleMs = 0;       // the body one byte at a time, this many milliseconds apart
    bool close = false;      // close the connection without answering
    bool keepAlive = false;  // keep the connection open after the answer, and close it shortly after
    bool endlessHeaders = false; // header lines without end
    bool noLength = false;   // no Content-Length: the end of the connection ends the body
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
            answer(socket, response);
        });
        connect(socket, &QSslSocket::disconnected, socket, [this, socket, buffer] {
            --live;
            delete buffer;
            socket->deleteLater();
        });
        socket->startServerEncryption();
    }

private:
    static void answer(QSslSocket* socket, const Response& response)
    {
        if (!response.raw.isEmpty()) {
            socket->write(response.raw);
            if (!response.hang)
                socket->disconnectFromHost();
            return;
        }
        if (response.hang)
            return;
        if (response.close) {
            socket->disconnectFromHost();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " " + response.reason + "\r\n";
        if (response.endlessHeaders) {
            socket->write(out);
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, n = 0]() mutable {
                if (socket->state() != QAbstractSocket::ConnectedState || n > 20000) {
                    timer->stop();
                    return;
                }
                if (socket->bytesToWrite() > 256 * 1024)
                    return;
                QByteArray lines;
                for (int i = 0; i < 200; ++i)
                    lines += "X-Filler-" + QByteArray::number(n++) + ": " + QByteArray(200, 'f') + "\r\n";
                socket->write(lines);
            });
            timer->start(1);
            return;
        }
        for (const auto& header : response.headers)
            out += header.first + ": " + header.second + "\r\n";
        if (!response.noLength)
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        out += response.keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        if (response.trickleMs > 0) {
            socket->write(out);
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body = response.body, n = 0]() mutable {
                if (n < body.size())
                    socket->write(body.mid(n++, 1));
                else {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            });
            timer->start(response.trickleMs);
            return;
        }
        socket->write(out + response.body);
        if (response.keepAlive)
            QTimer::singleShot(150, socket, [socket] { socket->disconnectFromHost(); });
        else
            socket->disconnectFromHost();
    }

    QSslCertificate m_certificate;
    QSslKey m_key;
};

// A TlsServer that serves from a thread of its own: an answer that must come steadily (a trickle)
// goes on while the test's thread waits, or is not run on a busy machine.
class ThreadedTlsServer
{
public:
    ThreadedTlsServer() = default;
    ~ThreadedTlsServer()
    {
        m_thread.quit();
        m_thread.wait();
    }
    ThreadedTlsServer(const ThreadedTlsServer&) = delete;
    ThreadedTlsServer& operator=(const ThreadedTlsServer&) = delete;

    // Listens, answering with handler on the server's thread.
    bool start(std::function<Response(const Request&)> handler)
    {
        m_server = new TlsServer;
        m_server->handler = std::move(handler);
        m_server->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
        m_thread.start();
        bool listening = false;
        QMetaObject::invokeMethod(
            m_server, [this, &listening] { listening = m_server->start(); }, Qt::BlockingQueuedConnection);
        return listening;
    }
    QString url(const QString& path) const { return m_server->url(path); }
    const TlsServer& server() const { return *m_server; }

private:
    QThread m_thread;
    TlsServer* m_server = nullptr;
};

QByteArray deflated(const QByteArray& data)
{
    return qCompress(data, 9).mid(4); // a zlib stream, as Content-Encoding: deflate sends it
}

const QByteArray hostileReason = "Teapot <b>bold</b>\x1b[2J" + QByteArray(5000, 'r');

// The answers of the hostile and broken servers, by path.
std::optional<Response> brokenAnswer(const Request& r, const TlsServer& self, const TlsServer& other)
{
    Response response;
    const QByteArray path = r.path;
    const auto number = [&path] { return path.mid(path.lastIndexOf('/') + 1).toLongLong(); };
    if (path.startsWith("/status/")) {
        response.status = int(number());
        response.body = "body of " + QByteArray::number(response.status);
        response.reason = hostileReason;
    } else if (path == "/redirect-relative" || path == "/redirect-absolute" || path == "/redirect-303") {
        response.status = path == "/redirect-303" ? 303 : 302;
        response.body = "redirect body";
        response.headers << qMakePair(QByteArray("Location"),
                                      path == "/redirect-absolute" ? self.url(QStringLiteral("/final")).toLatin1() : QByteArray("/final"));
        response.headers << qMakePair(QByteArray("X-Redirect"), QByteArray("yes"));
    } else if (path == "/final") {
        response.body = r.method + " final";
        response.headers << qMakePair(QByteArray("X-Final"), QByteArray("yes"));
    } else if (path == "/to-other" || path == "/to-self") {
        response.status = 302;
        const QString target = QStringLiteral("/echo");
        response.headers << qMakePair(QByteArray("Location"),
                                      (path == "/to-other" ? other.url(target) : self.url(target)).toLatin1());
    } else if (path == "/to-http" || path == "/to-ftp" || path == "/loop") {
        response.status = 301;
        const QByteArray target = path == "/loop"     ? QByteArray("/loop")
                                  : path == "/to-ftp" ? QByteArray("ftp://127.0.0.1/file")
                                                      : self.url(QStringLiteral("/echo"), QStringLiteral("http")).toLatin1();
        response.headers << qMakePair(QByteArray("Location"), target);
    } else if (path == "/echo") {
        response.body = "auth=" + r.headers.value("authorization") + ";key=" + r.headers.value("x-api-key") + ";token="
                        + r.headers.value("x-session-token") + ";accept=" + r.headers.value("accept");
    } else if (path == "/auth-then-other") {
        if (r.headers.value("authorization") == "Basic " + QByteArray("reader:s3cret").toBase64()) {
            response.status = 302;
            response.headers << qMakePair(QByteArray("Location"), other.url(QStringLiteral("/auth")).toLatin1());
        } else {
            response.status = 401;
            response.headers << qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"Vault\""));
        }
    } else if (path == "/bomb") {
        response.body = deflated(QByteArray(20 * 1024 * 1024, '\0'));
        response.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate"));
    } else if (path == "/corrupt-deflate") {
        response.body = "\x78\x9c" + QByteArray(200, '\xff'); // a zlib header, then no valid block
        response.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate"));
    } else if (path == "/cut") {
        response.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n0123456789";
    } else if (path.startsWith("/declared/")) {
        response.raw = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(number()) + "\r\n\r\n0123456789";
        response.hang = true;
    } else if (path.startsWith("/size/")) {
        response.body = QByteArray(number(), 'b');
    } else if (path.startsWith("/size-unknown/")) {
        response.body = QByteArray(number(), 'b');
        response.noLength = true;
    } else if (path.startsWith("/deflate/")) {
        response.body = deflated(QByteArray(number(), 'd'));
        response.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate"));
    } else if (path.startsWith("/trickle/")) {
        response.body = QByteArray(number(), 't');
        response.trickleMs = 300;
    } else if (path == "/close") {
        response.close = true;
    } else if (path == "/keepalive") {
        response.body = "kept";
        response.keepAlive = true;
    } else if (path == "/endless-headers") {
        response.endlessHeaders = true;
    } else {
        return std::nullopt;
    }
    return response;
}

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
    TlsServer other; // a second origin: same host, another port
    ThreadedTlsServer steady; // the answers of server, from a thread of its own

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        QVERIFY(other.start());
        QVERIFY(steady.start([this](const Request& r) { return brokenAnswer(r, steady.server(), steady.server()).value_or(Response()); }));
        server.handler = [this](const Request& r) {
            if (const auto broken = brokenAnswer(r, server, other))
                return *broken;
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
        other.handler = [this](const Request& r) {
            if (r.path == "/auth")
                return server.handler(r);
            return *brokenAnswer(r, other, server);
        };
        HTTPSocketQOZ::SetExtraCaCertificates(QSslCertificate::fromData(readFixture(QStringLiteral("test-ca.pem"))));
    }

    void init()
    {
        server.requests.clear();
        other.requests.clear();
    }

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
        QCOMPARE(recorder.headers.size(), 1);
        QCOMPARE(recorder.headers.value(0).second, qint64(200));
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

    // An HTTP error status is an answer: its body and status arrive, in memory, in a file and
    // synchronously; the server's reason phrase never reaches a message.
    void errorStatusesAreAnswers_data()
    {
        QTest::addColumn<int>("status");
        for (int status : {400, 401, 403, 404, 410, 418, 429, 500, 503, 599})
            QTest::addRow("%d", status) << status;
    }
    void errorStatusesAreAnswers()
    {
        QFETCH(int, status);
        const QString address = server.url(QStringLiteral("/status/%1").arg(status));
        const QString body = QStringLiteral("body of %1").arg(status);
        {
            HTTPSocketQOZ socket;
            Recorder recorder;
            recorder.attach(socket);
            socket.Get(address);
            QTRY_COMPARE(recorder.events(), 1);
            QVERIFY(recorder.errors.isEmpty());
            QCOMPARE(recorder.contents.value(0), qMakePair(qint64(status), body));
            QCOMPARE(recorder.headers.value(0).second, qint64(status));
            QCOMPARE(socket.HTTPStatusCode(), qint64(status));
        }
        {
            QTemporaryDir dir;
            const FolderItem target(dir.filePath(QStringLiteral("answer.txt")));
            HTTPSocketQOZ socket;
            Recorder recorder;
            recorder.attach(socket);
            socket.Get(address, target);
            QTRY_COMPARE(recorder.events(), 1);
            QCOMPARE(recorder.files.size(), 1);
            QFile file(target.path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), body.toLatin1());
        }
        HTTPSocketQOZ socket;
        QCOMPARE(socket.Get(address, 10), body.toLatin1());
        QCOMPARE(socket.HTTPStatusCode(), qint64(status));
    }

    // Status and headers are the final answer's, after a relative or absolute redirection; the
    // redirection's own body is not part of the answer.
    void redirectionGivesFinalAnswer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative") << "/redirect-relative" << false << "GET final";
        QTest::newRow("absolute") << "/redirect-absolute" << false << "GET final";
        QTest::newRow("303 after POST") << "/redirect-303" << true << "GET final";
    }
    void redirectionGivesFinalAnswer()
    {
        QFETCH(QString, path);
        QFETCH(bool, post);
        QFETCH(QString, expected);
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.SetRequestContent("a=1", QStringLiteral("application/x-www-form-urlencoded"));
        if (post)
            socket.Post(server.url(path));
        else
            socket.Get(server.url(path));
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(recorder.contents.value(0), qMakePair(qint64(200), expected));
        QCOMPARE(recorder.headers.size(), 1);
        QCOMPARE(recorder.headers.value(0).second, qint64(200));
        QCOMPARE(socket.ResponseHeader(QStringLiteral("X-Final")), QStringLiteral("yes"));
        QVERIFY(socket.ResponseHeader(QStringLiteral("X-Redirect")).isEmpty());
        QCOMPARE(recorder.progressData, expected.toLatin1());
        QCOMPARE(server.requests.size(), 2);

        HTTPSocketQOZ sync;
        QCOMPARE(sync.Get(server.url(path), 10), QByteArray("GET final"));
        QCOMPARE(sync.ResponseHeader(QStringLiteral("X-Final")), QStringLiteral("yes"));
    }

    // An answer that Qt could not read whole (decompression refused or failed, cut short) is an
    // error, and nothing of it is delivered or written.
    void brokenAnswersAreErrors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("decompression bomb") << "/bomb";
        QTest::newRow("corrupt deflate") << "/corrupt-deflate";
        QTest::newRow("cut short") << "/cut";
        QTest::newRow("closed without answer") << "/close";
    }
    void brokenAnswersAreErrors()
    {
        QFETCH(QString, path);
        {
            HTTPSocketQOZ socket;
            Recorder recorder;
            recorder.attach(socket);
            socket.Get(server.url(path));
            QTRY_COMPARE_WITH_TIMEOUT(recorder.events(), 1, 10000);
            QCOMPARE(recorder.errors.size(), 1);
        }
        QTemporaryDir dir;
        const FolderItem target(dir.filePath(QStringLiteral("answer.bin")));
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.Get(server.url(path), target, 10);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.events(), 1, 10000);
        QCOMPARE(recorder.errors.size(), 1);
        QVERIFY(!QFile::exists(target.path()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
        QVERIFY_THROWS_EXCEPTION(RuntimeException, HTTPSocketQOZ().Get(server.url(path), 10));
    }

    // Answers held in memory stop at a cap (counted after decompression) unless the caller raises
    // it; file downloads stop at their own maximum when one is given. A declared length over the
    // limit ends the request at once.
    void sizeLimits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("intoFile");
        QTest::addColumn<qint64>("limit"); // -1: leave the default
        QTest::addColumn<qint64>("error"); // 0: the answer arrives
        const qint64 tooLarge = HTTPSocketQOZ::ErrorAnswerTooLarge;
        const qint64 over = HTTPSocketQOZ::DefaultMaximumContentSize + 1;
        const QString declared = QStringLiteral("/declared/%1").arg(over);
        QTest::newRow("declared over default cap") << declared << false << qint64(-1) << tooLarge;
        // Accepted, so the request goes on until the stalled server times it out.
        QTest::newRow("declared within raised cap") << declared << false << 2 * over << HTTPSocketQOZ::ErrorTimedOut;
        QTest::newRow("declared, file without maximum") << declared << true << qint64(-1) << HTTPSocketQOZ::ErrorTimedOut;
        QTest::newRow("declared over file maximum") << declared << true << over - 1 << tooLarge;
        QTest::newRow("at the cap") << "/size/65536" << false << qint64(65536) << qint64(0);
        QTest::newRow("one byte over") << "/size/65537" << false << qint64(65536) << tooLarge;
        QTest::newRow("no length given") << "/size-unknown/200000" << false << qint64(65536) << tooLarge;
        QTest::newRow("no length, within cap") << "/size-unknown/60000" << false << qint64(65536) << qint64(0);
        QTest::newRow("compressed below cap, inflated over") << "/deflate/4194304" << false << qint64(1048576) << tooLarge;
        QTest::newRow("compressed within cap") << "/deflate/1000000" << false << qint64(1048576) << qint64(0);
        QTest::newRow("file over maximum") << "/size-unknown/300000" << true << qint64(100000) << tooLarge;
        QTest::newRow("file at maximum") << "/size/100000" << true << qint64(100000) << qint64(0);
    }
    void sizeLimits()
    {
        QFETCH(QString, path);
        QFETCH(bool, intoFile);
        QFETCH(qint64, limit);
        QFETCH(qint64, error);
        QTemporaryDir dir;
        const FolderItem target(dir.filePath(QStringLiteral("answer.bin")));
        HTTPSocketQOZ socket;
        QCOMPARE(socket.MaximumContentSize(), HTTPSocketQOZ::DefaultMaximumContentSize);
        QCOMPARE(socket.MaximumFileSize(), qint64(0));
        if (limit >= 0) {
            if (intoFile)
                socket.SetMaximumFileSize(limit);
            else
                socket.SetMaximumContentSize(limit);
        }
        Recorder recorder;
        recorder.attach(socket);
        // A short silence limit only for the rows that end when the stalled server times them
        // out: the server answers from this thread, which a busy machine may leave unrun for a
        // second or more while it streams.
        const int silence = error == HTTPSocketQOZ::ErrorTimedOut ? 1 : HTTPSocketQOZ::DefaultTimeout;
        if (intoFile)
            socket.Send(QStringLiteral("GET"), server.url(path), target, silence);
        else
            socket.Send(QStringLiteral("GET"), server.url(path), silence);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.events(), 1, 10000);
        if (error == 0) {
            QVERIFY(recorder.errors.isEmpty());
            QCOMPARE(intoFile ? QFileInfo(target.path()).size() : qint64(recorder.contents.value(0).second.size()),
                     qint64(recorder.progressData.size()));
            return;
        }
        QCOMPARE(recorder.errors.size(), 1);
        QCOMPARE(recorder.errors.at(0).ErrorNumber, error);
        if (error == tooLargeError())
            QVERIFY2(recorder.errors.at(0).Message.contains(QLatin1String("larger than")), qPrintable(recorder.errors.at(0).Message));
        QVERIFY(!QFile::exists(target.path()));
    }
    static qint64 tooLargeError() { return HTTPSocketQOZ::ErrorAnswerTooLarge; }

    // Nothing of a failed answer stays held: the memory of an answer cut off by the cap is given back.
    void failedAnswerReleasesMemory()
    {
        HTTPSocketQOZ socket;
        socket.SetMaximumContentSize(24 * 1024 * 1024);
        QList<RuntimeException> errors; // no recorder: it would keep a copy of the data
        connect(&socket, &HTTPSocketQOZ::Error, this, [&](const RuntimeException& e) { errors << e; });
        const auto inUse = [] {
            const struct mallinfo2 info = mallinfo2();
            return qint64(info.uordblks + info.hblkhd);
        };
        const qint64 before = inUse();
        socket.Get(server.url(QStringLiteral("/size-unknown/%1").arg(25 * 1024 * 1024)));
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 20000);
        QCOMPARE(errors.at(0).ErrorNumber, HTTPSocketQOZ::ErrorAnswerTooLarge);
        QTRY_COMPARE(server.live, 0); // the server's copy of the answer goes with its connection
        QTest::qWait(100);
        QVERIFY2(inUse() - before < 8 * 1024 * 1024, qPrintable(QString::number(inUse() - before)));
    }

    // The time-out bounds a silence, the overall limit a trickle; both say that they timed out, and
    // a synchronous wait always ends. Each ends by the limit it was given, which its message names: a
    // longer limit than asked (the default minute, or ten times the time-out for the whole) would
    // name another.
    void timeLimits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("overall");
        QTest::addColumn<QString>("limit"); // what the message says of the limit that ended it
        const QString silence = QStringLiteral("the server sent nothing for %1 second(s).");
        const QString whole = QStringLiteral("it took longer than %1 second(s).");
        QTest::newRow("silent server") << "/hang" << false << 1 << 0 << silence.arg(1);
        QTest::newRow("trickling server") << "/trickle/100" << false << 1 << 2 << whole.arg(2);
        QTest::newRow("trickling, overall from the time-out") << "/trickle/100" << true << 2 << 0 << whole.arg(2);
        QTest::newRow("synchronous without time-out") << "/hang" << true << 0 << 1 << whole.arg(1);
        // Both limits are the one second: either may end it.
        QTest::newRow("silent server, synchronous") << "/hang" << true << 1 << 0 << QStringLiteral(" 1 second(s).");
        QTest::newRow("endless header lines") << "/endless-headers" << false << 1 << 2 << silence.arg(1);
    }
    void timeLimits()
    {
        QFETCH(QString, path);
        QFETCH(bool, sync);
        QFETCH(int, timeout);
        QFETCH(int, overall);
        QFETCH(QString, limit);
        HTTPSocketQOZ socket;
        socket.SetOverallTimeout(overall);
        // A trickle must not go silent while this thread waits: it comes from a thread of its own.
        const QString url = path.startsWith(QLatin1String("/trickle/")) ? steady.url(path) : server.url(path);
        QElapsedTimer clock;
        clock.start();
        RuntimeException error(QString{});
        if (sync) {
            try {
                socket.Get(url, timeout);
                QFAIL("no time-out");
            } catch (const RuntimeException& e) {
                error = e;
            }
        } else {
            Recorder recorder;
            recorder.attach(socket);
            socket.Get(url, FolderItem(QDir::temp().filePath(QStringLiteral("h3-timeout.bin"))), timeout);
            QTRY_COMPARE_WITH_TIMEOUT(recorder.events(), 1, 10000);
            QCOMPARE(recorder.errors.size(), 1);
            error = recorder.errors.at(0);
        }
        // Only a hang guard: quiet, each row takes its limit, 1 to 2 s; a limit longer than asked is
        // caught by the message, since a trickle's whole would then end after 10 s, under ten times 2 s.
        QVERIFY2(clock.elapsed() < TestSupport::TimeBound(20000), qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(error.ErrorNumber, HTTPSocketQOZ::ErrorTimedOut);
        QVERIFY2(error.Message.contains(QLatin1String("timed out")), qPrintable(error.Message));
        QVERIFY2(error.Message.endsWith(limit), qPrintable(error.Message));
        QVERIFY(!QFile::exists(QDir::temp().filePath(QStringLiteral("h3-timeout.bin"))));
    }

    void steadyAnswerWithinTimeLimits()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        // Each byte comes well within the time-out, and the whole within ten times it.
        socket.Get(steady.url(QStringLiteral("/trickle/8")), FolderItem(QDir::temp().filePath(QStringLiteral("h3-steady.bin"))), 2);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.events(), 1, 15000);
        QCOMPARE(recorder.files.size(), 1);
        QFile::remove(QDir::temp().filePath(QStringLiteral("h3-steady.bin")));
    }

    // CloseQOZ, Disconnect or the client's destruction, from a handler that runs during a
    // synchronous wait, end the wait.
    void closingEndsSynchronousWait_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("CloseQOZ") << 0;
        QTest::newRow("Disconnect") << 1;
        QTest::newRow("destroyed") << 2;
    }
    void closingEndsSynchronousWait()
    {
        QFETCH(int, how);
        auto* socket = new HTTPSocketQOZ;
        QPointer<HTTPSocketQOZ> guard(socket);
        QTimer::singleShot(300, this, [socket, how] {
            if (how == 0)
                socket->CloseQOZ();
            else if (how == 1)
                socket->Disconnect();
            else
                delete socket;
        });
        QElapsedTimer clock;
        clock.start();
        try {
            socket->Get(server.url(QStringLiteral("/hang")), 0);
            QFAIL("the wait was not ended");
        } catch (const RuntimeException& e) {
            QCOMPARE(e.ErrorNumber, HTTPSocketQOZ::ErrorCancelled);
        }
        // A wait that was not ended would run the default minute and end as a time-out; quiet,
        // this one ends with the 300 ms of the timer.
        QVERIFY2(clock.elapsed() < TestSupport::TimeBound(10000), qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(guard.isNull(), how == 2);
        delete guard.data();
    }

    // Credentials stay with their origin: headers that carry them are not sent on to another host
    // or port, and a server there that asks for a login asks the handler again, naming itself.
    void redirectionToOtherOriginDropsCredentials_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("otherOrigin");
        QTest::newRow("same origin") << "/to-self" << false;
        QTest::newRow("other port") << "/to-other" << true;
    }
    void redirectionToOtherOriginDropsCredentials()
    {
        QFETCH(QString, path);
        QFETCH(bool, otherOrigin);
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.RequestHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer t0ken"));
        socket.RequestHeader(QStringLiteral("X-Api-Key"), QStringLiteral("k3y"));
        socket.RequestHeader(QStringLiteral("X-Session-Token"), QStringLiteral("s3ss"));
        socket.RequestHeader(QStringLiteral("Accept"), QStringLiteral("text/plain"));
        socket.Get(server.url(path));
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(otherOrigin ? other.requests.size() : server.requests.size(), otherOrigin ? 1 : 2);
        const QString kept = QStringLiteral("auth=Bearer t0ken;key=k3y;token=s3ss;accept=text/plain");
        QCOMPARE(recorder.contents.value(0).second, otherOrigin ? QStringLiteral("auth=;key=;token=;accept=text/plain") : kept);
    }

    void authenticationAskedAgainForOtherOrigin()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        QList<QUrl> asked;
        socket.SetAuthenticationHandler([&](const QString&, QString& user, QString& password) {
            asked << socket.AuthenticationAddress();
            user = QStringLiteral("reader");
            password = QStringLiteral("s3cret");
            return true;
        });
        socket.Get(server.url(QStringLiteral("/auth-then-other")));
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(recorder.contents.value(0), qMakePair(qint64(200), QStringLiteral("welcome")));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).port(), int(server.serverPort()));
        QCOMPARE(asked.at(1).port(), int(other.serverPort()));
        QCOMPARE(asked.at(1).host(), QStringLiteral("127.0.0.1"));
        QVERIFY(socket.AuthenticationAddress().isEmpty());
    }

    void refusedRedirections_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("error");
        QTest::newRow("https to http") << "/to-http" << HTTPSocketQOZ::ErrorInsecureRedirect;
        QTest::newRow("not a web address") << "/to-ftp" << HTTPSocketQOZ::ErrorInsecureRedirect;
        QTest::newRow("loop") << "/loop" << HTTPSocketQOZ::ErrorTooManyRedirects;
    }
    void refusedRedirections()
    {
        QFETCH(QString, path);
        QFETCH(qint64, error);
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.Get(server.url(path));
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(recorder.errors.size(), 1);
        QCOMPARE(recorder.errors.at(0).ErrorNumber, error);
        QCOMPARE(server.requests.size(), path == "/loop" ? HTTPSocketQOZ::MaximumRedirects + 1 : 1);
    }

    // A POST reaches the server once: a connection closed before the answer is an error, not a
    // second sending. Kept-alive connections and login challenges still work.
    void postSentAtMostOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("with content") << QByteArray("report");
        QTest::newRow("empty") << QByteArray();
    }
    void postSentAtMostOnce()
    {
        QFETCH(QByteArray, content);
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.SetRequestContent(content, QStringLiteral("text/plain"));
        socket.Post(server.url(QStringLiteral("/close")));
        QTRY_COMPARE(recorder.events(), 1);
        QTest::qWait(300);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(recorder.errors.size(), 1);
        QCOMPARE(recorder.errors.at(0).ErrorNumber, HTTPSocketQOZ::ErrorClosedWithoutAnswer);
    }

    void postAfterKeptAliveConnectionClosed()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.SetRequestContent("one", QStringLiteral("text/plain"));
        socket.Post(server.url(QStringLiteral("/keepalive")));
        QTRY_COMPARE(recorder.events(), 1);
        QTRY_COMPARE(server.live, 0); // the server closed the kept-alive connection
        socket.Post(server.url(QStringLiteral("/keepalive")));
        QTRY_COMPARE(recorder.events(), 2);
        QCOMPARE(recorder.contents.size(), 2);
        QCOMPARE(server.requests.size(), 2);
    }

    void postWithLogin()
    {
        HTTPSocketQOZ socket;
        Recorder recorder;
        recorder.attach(socket);
        socket.SetAuthenticationHandler([](const QString&, QString& user, QString& password) {
            user = QStringLiteral("reader");
            password = QStringLiteral("s3cret");
            return true;
        });
        socket.SetRequestContent("report", QStringLiteral("text/plain"));
        socket.Post(server.url(QStringLiteral("/auth")));
        QTRY_COMPARE(recorder.events(), 1);
        QCOMPARE(recorder.contents.value(0), qMakePair(qint64(200), QStringLiteral("welcome")));
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests.at(1).body, QByteArray("report"));
    }
};

QTEST_MAIN(TestHTTPSocketQOZ)
#include "tst_HTTPSocketQOZ.moc"
