#pragma once

#include "FolderItem.h"
#include "RuntimeException.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>

class Dictionary;
class QAuthenticator;
class QMetaMethod;
class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// The HTTP and HTTPS client every web client derives from, over QNetworkAccessManager.
//
// Every address is sent over HTTPS (EnsureHTTPS) and certificates are always verified. Answers of
// the asynchronous requests arrive through the signals below, on the object's thread; the answer is
// kept in memory (ContentReceived, made into proper text) or written into a file (FileReceived; the
// file is replaced only once the whole answer has arrived). CloseQOZ silences every signal for good.
//
// Subclasses that want the connection's raw results override the protected Connection* handlers;
// the base versions pass them on to the signals.
class HTTPSocketQOZ : public QObject
{
    Q_OBJECT

public:
    using AuthenticationHandler = std::function<bool(const QString& realm, QString& user, QString& password)>;
    using HeaderList = QList<QPair<QString, QString>>;

    explicit HTTPSocketQOZ(QObject* parent = nullptr);
    ~HTTPSocketQOZ() override;

    // True while an asynchronous request is being handed to the connection.
    bool LikelyBusy = false;

    // The connection's own operations. Send refuses (UnsupportedOperationException) a request while
    // another one of this object runs, and an address that is not a valid http or https address.
    virtual void ClearRequestHeaders();
    virtual void Disconnect();
    virtual QString RequestHeader(const QString& name) const;
    virtual void RequestHeader(const QString& name, const QString& value);
    virtual QString ResponseHeader(const QString& name) const;
    virtual HeaderList ResponseHeaders() const;
    // Time-outs are in seconds; 0 or less waits without limit.
    virtual void Send(const QString& method, const QString& address, const FolderItem& file, int timeout);
    virtual void Send(const QString& method, const QString& address, int timeout);
    // Blocks (keeping user input out) until the answer is complete. Network failures throw
    // RuntimeException; an answer with any HTTP status is returned (see HTTPStatusCode).
    virtual void SendSync(const QString& method, const QString& address, const FolderItem& file, int timeout);
    virtual QByteArray SendSync(const QString& method, const QString& address, int timeout);
    virtual void SetRequestContent(const QByteArray& content, const QString& mimeType);
    // The status of the last answer; 0 before any.
    qint64 HTTPStatusCode() const { return m_statusCode; }

    // Silences every signal for good and drops the running request.
    virtual void CloseQOZ();

    virtual void Get(const QString& address);
    virtual void Get(const QString& address, const FolderItem& file);
    virtual void Get(const QString& address, const FolderItem& file, int timeout);
    // Synchronous: the body as it came; empty when the request is refused.
    virtual QByteArray Get(const QString& address, int timeout);

    virtual void Post(const QString& address);
    virtual void Post(const QString& address, const FolderItem& file);
    virtual void Post(const QString& address, const FolderItem& file, int timeout);
    virtual void Post(const QString& address, int timeout);

    // The request content becomes "key=value&..." in the dictionary's order, values percent-encoded
    // (keys are the program's own and sent as they are), MIME type application/x-www-form-urlencoded.
    virtual void SetFormData(const Dictionary& fields);
    // A leading "http:" (any letter case) becomes "https:"; nothing else changes.
    virtual QString EnsureHTTPS(const QString& address);

    // The answer to the AuthenticationRequested event: fills in user and password and returns true
    // to use them. Without a handler the request goes on without credentials.
    void SetAuthenticationHandler(AuthenticationHandler handler);

    // Certificates of further authorities trusted by every client of the process besides the
    // system's (tests use it for their own authority). An empty list removes them.
    static void SetExtraCaCertificates(const QList<QSslCertificate>& certificates);

signals:
    void Error(const RuntimeException& error);
    void HeadersReceived(const QString& address, qint64 status);
    void SendingProgressed(qint64 bytesSent, qint64 bytesLeft);
    void ReceivingProgressed(qint64 bytesReceived, qint64 totalBytes, const QByteArray& data);
    void ContentReceived(const QString& address, qint64 status, const QString& content);
    void FileReceived(const QString& address, qint64 status, const FolderItem& file);

protected:
    // The connection's events. The base versions pass them on to the signals unless the client is
    // closed or nothing listens.
    virtual void ConnectionError(const RuntimeException& error);
    virtual void ConnectionHeadersReceived(const QString& address, qint64 status);
    virtual bool ConnectionAuthenticationRequested(const QString& realm, QString& user, QString& password);
    virtual void ConnectionSendingProgressed(qint64 bytesSent, qint64 bytesLeft);
    virtual void ConnectionReceivingProgressed(qint64 bytesReceived, qint64 totalBytes, const QByteArray& data);
    virtual void ConnectionContentReceived(const QString& address, qint64 status, const QByteArray& content);
    virtual void ConnectionFileReceived(const QString& address, qint64 status, const FolderItem& file);

private:
    void sendAsync(const QString& method, const QString& address, const FolderItem* file, int timeout);
    QNetworkReply* startRequest(const QString& method, const QString& address, int timeout);
    // Takes over a started request: resets the answer state and wires the reply to our handlers.
    void attachReply(QNetworkReply* reply, const QString& address);
    void raiseRefused(const UnsupportedOperationException& error);
    bool IsEventImplemented(const QMetaMethod& signal) const;
    RuntimeException failureOf(QNetworkReply* reply) const;
    void onReadyRead();
    void onMetaDataChanged();
    void onFinished();
    void onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void dropReply();

    bool WillBeDestroyed = false;
    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    FolderItem m_fileItem;
    QString m_address;
    QByteArray m_body;
    qint64 m_received = 0;
    bool m_headersPassed = false;
    HeaderList m_requestHeaders;
    HeaderList m_responseHeaders;
    QByteArray m_content;
    QString m_contentType;
    qint64 m_statusCode = 0;
    AuthenticationHandler m_authenticationHandler;
};
