#pragma once

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

// A small HTTP(S) server on 127.0.0.1 for the web-service tests. It answers each request with what
// its handler returns and keeps every request it saw. With tls it speaks HTTPS under a certificate
// of the test authority (ServiceTestServer::Trust makes the clients trust that authority).
namespace ServiceTest {

struct Request {
    QByteArray method;
    QByteArray target; // path and query as sent
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;

    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    // The query's pairs, decoded, in order.
    QList<QPair<QString, QString>> pairs() const
    {
        QList<QPair<QString, QString>> out;
        const qsizetype mark = target.indexOf('?');
        if (mark < 0)
            return out;
        for (const QByteArray& pair : target.mid(mark + 1).split('&')) {
            const qsizetype eq = pair.indexOf('=');
            out << qMakePair(QUrl::fromPercentEncoding(pair.left(eq)), QUrl::fromPercentEncoding(eq < 0 ? QByteArray() : pair.mid(eq + 1)));
        }
        return out;
    }
};

struct Response {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool hang = false;     // never answer
    bool truncate = false; // announce more than is sent, then close
    // More than 0: a body of that many junk bytes without a length in place of body, written a few
    // chunks at a time as they go out, so that no answer of that size is ever held in memory.
    qint64 stream = 0;
};

inline QByteArray fixture(const QString& name)
{
    QFile file(TestSupport::dataPath(QStringLiteral("core/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QList<QSslCertificate> testAuthority()
{
    return QSslCertificate::fromData(fixture(QStringLiteral("test-ca.pem")));
}

// TLS settings that trust the test authority besides the system's.
inline QSslConfiguration trustingConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(testAuthority());
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

class Server : public QTcpServer
{
public:
    std::function<Response(const Request&)> handler;
    QList<Request> requests;
    int connections = 0; // every connection accepted, also one whose TLS handshake then failed

    explicit Server(bool tls = true)
        : m_tls(tls), m_certificate(fixture(QStringLiteral("test-server-cert.pem"))),
          m_key(fixture(QStringLiteral("test-server-key.pem")), QSsl::Ec)
    {
    }

    bool start() { return (!m_tls || (!m_certificate.isNull() && !m_key.isNull())) && listen(QHostAddress::LocalHost); }
    QString base() const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(serverPort());
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ++connections;
        auto* buffer = new QByteArray;
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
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
            if (response.stream > 0) {
                streamJunk(socket, response);
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
            for (const auto& header : response.headers)
                out += header.first + ": " + header.second + "\r\n";
            const qsizetype announced = response.body.size() + (response.truncate ? 100 : 0);
            out += "Content-Length: " + QByteArray::number(announced) + "\r\nConnection: close\r\n\r\n";
            socket->write(out + response.body);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        if (m_tls) {
            auto* secure = static_cast<QSslSocket*>(socket);
            secure->setLocalCertificate(m_certificate);
            secure->setPrivateKey(m_key);
            secure->startServerEncryption();
        }
    }

private:
    void streamJunk(QTcpSocket* socket, const Response& response)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
        for (const auto& header : response.headers)
            head += header.first + ": " + header.second + "\r\n";
        socket->write(head + "Connection: close\r\n\r\n");
        auto left = std::make_shared<qint64>(response.stream);
        const auto pump = [socket, left] {
            static const QByteArray chunk(64 * 1024, 'j');
            while (*left > 0 && socket->state() == QAbstractSocket::ConnectedState
                   && socket->bytesToWrite() < 4 * chunk.size()) {
                const qint64 size = std::min<qint64>(*left, chunk.size());
                socket->write(chunk.constData(), size);
                *left -= size;
            }
            if (*left == 0 && socket->state() == QAbstractSocket::ConnectedState)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        if (auto* secure = qobject_cast<QSslSocket*>(socket))
            connect(secure, &QSslSocket::encryptedBytesWritten, socket, pump);
        pump();
    }

    bool m_tls;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// A port on 127.0.0.1 where nothing listens.
inline quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Runs the event loop until done() holds or the time is up; true when it held. The loop sleeps
// until an event comes (the test's own servers answer from this thread, so each step of a
// connection is taken as soon as it arrives) and looks again at least every 10 ms: a wait costs
// no CPU while nothing happens.
inline bool waitFor(const std::function<bool()>& done, int milliseconds = 10000)
{
    const QDeadlineTimer deadline(milliseconds);
    QTimer tick;
    tick.start(10);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return done();
}

// Runs the event loop for a while (to see that no further event arrives), asleep between events.
inline void settle(int milliseconds = 300)
{
    waitFor([] { return false; }, milliseconds);
}

} // namespace ServiceTest
