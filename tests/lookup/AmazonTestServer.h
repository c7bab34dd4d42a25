#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QMessageAuthenticationCode>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// A small HTTPS stand-in for the Amazon service on 127.0.0.1, with a certificate of the test
// authority (tests/data/core). It re-checks the signature of every request with the secret it is
// given, through Qt's own HMAC, so a request signed wrongly is answered 403 and counted.
class AmazonTestServer : public QTcpServer
{
public:
    struct Request {
        QByteArray path;        // "/onca/xml"
        QByteArray host;        // the Host header
        QByteArray query;       // the query without "&Signature=..."
        QMap<QString, QString> parameters; // decoded, without Signature
        bool signatureValid = false;
        bool sorted = false;    // the pairs stand in byte order
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/xml";
        bool hang = false; // accept, never answer
    };

    std::function<Response(const Request&)> handler;
    QList<Request> requests;
    QByteArray secret;
    int badSignatures = 0;
    int connections = 0;

    static QByteArray fixture(const QString& name)
    {
        QFile file(TestSupport::dataPath(QStringLiteral("core/") + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    AmazonTestServer()
        : m_certificate(fixture(QStringLiteral("test-server-cert.pem"))),
          m_key(fixture(QStringLiteral("test-server-key.pem")), QSsl::Ec)
    {
    }

    bool start() { return !m_certificate.isNull() && !m_key.isNull() && listen(QHostAddress::LocalHost); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }

    static Request parse(const QByteArray& target, const QByteArray& host, const QByteArray& secret)
    {
        Request request;
        const qsizetype mark = target.indexOf('?');
        request.path = target.left(mark < 0 ? target.size() : mark);
        request.host = host;
        const QByteArray full = mark < 0 ? QByteArray() : target.mid(mark + 1);
        const qsizetype signatureAt = full.lastIndexOf("&Signature=");
        request.query = signatureAt < 0 ? full : full.left(signatureAt);
        const QByteArray signature =
            signatureAt < 0 ? QByteArray() : QByteArray::fromPercentEncoding(full.mid(signatureAt + 11));
        const QList<QByteArray> pairs = request.query.split('&');
        request.sorted = true;
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            if (i > 0 && !(pairs.at(i - 1) < pairs.at(i)))
                request.sorted = false;
            const qsizetype eq = pairs.at(i).indexOf('=');
            request.parameters.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pairs.at(i).left(eq))),
                                      QString::fromUtf8(QByteArray::fromPercentEncoding(pairs.at(i).mid(eq + 1))));
        }
        const QByteArray toSign = "GET\n" + host.toLower() + "\n" + request.path + "\n" + request.query;
        const QByteArray expected =
            QMessageAuthenticationCode::hash(toSign, secret, QCryptographicHash::Sha256).toBase64();
        request.signatureValid = !signature.isEmpty() && signature == expected;
        return request;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ++connections;
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        auto* buffer = new QByteArray;
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            QByteArray host;
            for (const QByteArray& line : lines) {
                if (line.toLower().startsWith("host:"))
                    host = line.mid(5).trimmed();
            }
            buffer->clear();
            const Request request = parse(first.value(1), host, secret);
            // Only the service's path is signed; pictures are plain downloads.
            const bool signedPath = request.path == "/onca/xml";
            if (signedPath && (!request.signatureValid || !request.sorted))
                ++badSignatures;
            requests << request;
            Response response;
            if (signedPath && !request.signatureValid) {
                response.status = 403;
                response.body = "<ItemSearchErrorResponse><Error><Code>SignatureDoesNotMatch</Code>"
                                "<Message>bad signature</Message></Error></ItemSearchErrorResponse>";
            } else if (handler) {
                response = handler(request);
            }
            if (response.hang)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\nContent-Type: "
                             + response.contentType + "\r\nContent-Length: " + QByteArray::number(response.body.size())
                             + "\r\nConnection: close\r\n\r\n";
            socket->write(out + response.body);
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};
