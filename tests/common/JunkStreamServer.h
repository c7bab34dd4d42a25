#pragma once

// An HTTPS server on 127.0.0.1, under a certificate of the test authority, that answers every
// request with "200" and a body of junk streamed without a length until the client lets go (or
// `cap` bytes are out): the address of a download that never ends. It serves from a thread of its
// own, as a server elsewhere would, so that its writing never waits on the client's event loop.
#include "TlsTestServer.h"

#include <QThread>

#include <atomic>

namespace JunkStream {

class Server
{
public:
    Server() = default;
    ~Server()
    {
        m_thread.quit();
        m_thread.wait();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens; at most cap bytes of body go out on a connection before the server closes it.
    bool start(qint64 cap)
    {
        m_listener = new Listener(*this, cap);
        m_listener->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
        m_thread.start();
        bool listening = false;
        QMetaObject::invokeMethod(
            m_listener, [this, &listening] { listening = m_listener->begin(); }, Qt::BlockingQueuedConnection);
        return listening;
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port.load()).arg(path);
    }
    // Bytes of body handed to connections so far, and connections ended by either side.
    qint64 sent() const { return m_sent.load(); }
    int closed() const { return m_closed.load(); }

private:
    class Listener : public QTcpServer
    {
    public:
        Listener(Server& owner, qint64 cap)
            : m_owner(owner), m_cap(cap), m_certificate(TlsTest::readFixture(QStringLiteral("test-server-cert.pem"))),
              m_key(TlsTest::readFixture(QStringLiteral("test-server-key.pem")), QSsl::Ec)
        {
        }
        bool begin()
        {
            if (m_certificate.isNull() || m_key.isNull() || !listen(QHostAddress::LocalHost))
                return false;
            m_owner.m_port = serverPort();
            return true;
        }

    protected:
        void incomingConnection(qintptr descriptor) override
        {
            QSslSocket* socket = TlsTest::acceptSocket(this, descriptor, m_certificate, m_key);
            if (!socket)
                return;
            struct State {
                QByteArray request;
                bool answered = false;
                qint64 sent = 0;
            };
            auto* state = new State;
            connect(socket, &QObject::destroyed, [state] { delete state; });
            // Keeps a few chunks queued: more follow as they go out.
            const auto pump = [this, socket, state] {
                static const QByteArray chunk(64 * 1024, 'j');
                while (state->answered && socket->state() == QAbstractSocket::ConnectedState
                       && socket->bytesToWrite() < 4 * chunk.size()) {
                    if (state->sent >= m_cap) {
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write(chunk);
                    state->sent += chunk.size();
                    m_owner.m_sent += chunk.size();
                }
            };
            connect(socket, &QSslSocket::readyRead, socket, [socket, state, pump] {
                state->request += socket->readAll();
                if (state->answered || !state->request.contains("\r\n\r\n"))
                    return;
                state->answered = true;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
                pump();
            });
            connect(socket, &QSslSocket::bytesWritten, socket, pump);
            connect(socket, &QSslSocket::encryptedBytesWritten, socket, pump);
            connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
                ++m_owner.m_closed;
                socket->deleteLater();
            });
            socket->startServerEncryption();
        }

    private:
        Server& m_owner;
        qint64 m_cap;
        QSslCertificate m_certificate;
        QSslKey m_key;
    };

    QThread m_thread;
    Listener* m_listener = nullptr;
    std::atomic<quint16> m_port{0};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_closed{0};
};

} // namespace JunkStream
