#pragma once

#include "XMLRPCMessage.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QVariant>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// A small asynchronous XML-RPC client over QNetworkAccessManager and pugixml. SendMessage posts one
// call to RPCServer (always over HTTPS) and returns; every call then ends in exactly one event:
// Event_ResponseReceived for an answer with the status 200 whose "methodResponse" holds params,
// Event_Error for everything else (no connection, a time-out, another status, an empty, oversized
// or unreadable body, a root that is not "methodResponse", a fault with its code and string).
//
// Redirections (301, 302, 307, 308) are followed only to the same origin over HTTPS, three at
// most: the call carries the service's key, which must not go anywhere else. Messages never hold
// the address's query or the body.
class XMLRPCClient : public QObject
{
    Q_OBJECT

public:
    explicit XMLRPCClient(QObject* parent = nullptr);
    ~XMLRPCClient() override;

    static constexpr int MaxRedirects = 3;
    static constexpr qint64 MaxAnswerBytes = 4 * 1024 * 1024;

    QString RPCServer;
    // Sent as the "user-agent" header.
    QString UserAgent;

    // Time-out of a call in milliseconds (60 000 unless changed); 0 or less waits without limit.
    void SetTimeOut(int milliseconds) { m_timeOutMs = milliseconds; }
    // The TLS settings of the calls (tests trust their own authority through it).
    void SetSslConfiguration(const QSslConfiguration& configuration) { m_ssl = configuration; }

    void SendMessage(const XMLRPCMessage& message);
    // Whether a call is still on its way.
    bool IsConnectionOpen() const;
    // Drops the call in flight; no event follows for it.
    void Disconnect();

signals:
    void ResponseReceived(const QString& methodName, const QVariant& value);
    void ErrorOccurred(qint64 code, const QString& message);

protected:
    virtual void Event_ResponseReceived(const QString& methodName, const QVariant& value);
    // Answers whether the failure was dealt with; the client abandons the answer either way.
    virtual bool Event_Error(qint64 code, const QString& message);

private:
    void post(const QUrl& url);
    void onFinished();
    void fail(qint64 code, const QString& message);
    void readAnswer(const QByteArray& body);

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_deadline = nullptr;
    QSslConfiguration m_ssl;
    QUrl m_origin;
    QByteArray m_body;
    QString m_methodName;
    int m_redirects = 0;
    int m_timeOutMs = 60000;
};
