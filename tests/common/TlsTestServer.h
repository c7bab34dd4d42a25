#pragma once

// A small HTTPS server on 127.0.0.1 with a certificate of the test authority, for the web checks.
#include "TestSupport.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QMap>
#include <functional>
#include <memory>

namespace TlsTest {

inline QByteArray readFixture(const QString& name)
{
    QFile file(TestSupport::dataPath(QStringLiteral("core/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A server-side TLS socket for a connection just accepted, with the test authority's certificate
// and key; nullptr when the descriptor cannot be taken.
inline QSslSocket* acceptSocket(QObject* parent, qintptr descriptor, const QSslCertificate& certificate,
                                const QSslKey& key)
{
    auto* socket = new QSslSocket(parent);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return nullptr;
    }
    socket->setLocalCertificate(certificate);
    socket->setPrivateKey(key);
    return socket;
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

    // The sockets' handlers count this server's connections: they end with the server, before its
    // QObject part deletes the sockets (a socket's end would otherwise run them on a part gone).
    ~TlsServer() override
    {
        const QList<QSslSocket*> sockets = findChildren<QSslSocket*>(Qt::FindDirectChildrenOnly);
        for (QSslSocket* socket : sockets) {
            socket->disconnect();
            delete socket;
        }
    }

    bool start() { return !m_certificate.isNull() && !m_key.isNull() && listen(QHostAddress::LocalHost); }
    QString url(const QString& path, const QString& scheme = QStringLiteral("https")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(serverPort()).arg(path);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QSslSocket* socket = acceptSocket(this, descriptor, m_certificate, m_key);
        if (!socket)
            return;
        ++live;
        auto buffer = std::make_shared<QByteArray>();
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
            buffer->clear();
            socket->deleteLater();
        });
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

} // namespace TlsTest
