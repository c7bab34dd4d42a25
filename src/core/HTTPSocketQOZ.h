#pragma once

#include "FolderItem.h"
#include "RuntimeException.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>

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
// An answer with any HTTP status (404 and 500 included) is content: its body and status arrive as
// for a 200. Only a failed transfer is an Error: no answer, an answer cut short or undecodable, a
// time-out, an answer over its size limit, a refused redirection. After a failure nothing of the
// answer is kept (in memory or on disk). Redirections are followed (at most MaximumRedirects, never
// from https to http); status and headers are those of the final answer. On a redirection to another
// origin (scheme, host or port), the request headers that carry credentials (Authorization,
// Proxy-Authorization, Cookie, and any header whose name contains "key", "token", "auth", "secret",
// "session", "password", "signature" or "credential") are not sent on, and a server there that asks
// for a login asks the authentication handler again (see AuthenticationAddress). A request other than
// GET, HEAD, PUT, DELETE and OPTIONS (a POST) reaches the server at most once, apart from the
// repeat that a login challenge asks for: when the connection closes before an answer, that is an
// Error (ErrorClosedWithoutAnswer), never a second sending.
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
    // Time-outs are in seconds and bound a silence: the request fails once nothing moved for that
    // long. Besides, the whole request has an overall limit (see SetOverallTimeout). For Send, 0 or
    // less sets neither limit unless SetOverallTimeout gave one.
    virtual void Send(const QString& method, const QString& address, const FolderItem& file, int timeout);
    virtual void Send(const QString& method, const QString& address, int timeout);
    // Blocks (keeping user input out) until the answer is complete. Network failures throw
    // RuntimeException; an answer with any HTTP status is returned (see HTTPStatusCode). The
    // time-out bounds both a silence and the whole request (unless SetOverallTimeout gave another
    // overall limit); 0 or less means DefaultTimeout. CloseQOZ or Disconnect, from a handler that
    // runs during the wait, end it with a RuntimeException (ErrorCancelled).
    virtual void SendSync(const QString& method, const QString& address, const FolderItem& file, int timeout);
    virtual QByteArray SendSync(const QString& method, const QString& address, int timeout);
    virtual void SetRequestContent(const QByteArray& content, const QString& mimeType);
    // The status of the last answer; 0 before any and while a request waits for its answer.
    qint64 HTTPStatusCode() const { return m_statusCode; }
    // The address the running or last request was last sent to: after redirections, the one that
    // delivered the answer (the events name the address first asked for).
    QUrl LastLegAddress() const { return m_legUrl; }
    // The method of that last leg: a POST answered with 301, 302 or 303 goes on as a GET without
    // its body, so the answer then is not the answer to what was posted. Empty before any request.
    QByteArray LastLegMethod() const { return m_verb; }

    // The time-out used where none is given (the forms without one, a synchronous 0), in seconds.
    static constexpr int DefaultTimeout = 60;
    // How many redirections one request follows before it fails (ErrorTooManyRedirects).
    static constexpr int MaximumRedirects = 10;
    // The default of MaximumContentSize: 32 MiB.
    static constexpr qint64 DefaultMaximumContentSize = 32 * 1024 * 1024;

    // Error numbers of the Error event and of thrown RuntimeExceptions: QNetworkReply::NetworkError
    // values for failures of the connection, and these for the failures this class itself decides.
    static constexpr qint64 ErrorTimedOut = 4;          // a time-out or the overall limit passed
    static constexpr qint64 ErrorCancelled = 5;         // CloseQOZ or Disconnect ended a synchronous wait
    static constexpr qint64 ErrorClosedWithoutAnswer = 2; // the server closed the connection before answering
    static constexpr qint64 ErrorTooManyRedirects = 10;
    static constexpr qint64 ErrorInsecureRedirect = 11; // a redirection from https to http, or to another scheme
    static constexpr qint64 ErrorAnswerTooLarge = 1001; // over MaximumContentSize or MaximumFileSize

    // The largest answer kept in memory, in bytes after decompression, for the requests started
    // afterwards; a larger one fails with ErrorAnswerTooLarge (0 or less: no limit). Raise it before
    // a large download held in memory (artwork), and set it back when the client goes on with others.
    void SetMaximumContentSize(qint64 bytes) { m_maximumContentSize = bytes; }
    qint64 MaximumContentSize() const { return m_maximumContentSize; }
    // The largest answer written into a file, in bytes, for the requests started afterwards; 0 or
    // less (the default) sets no limit. A larger one fails with ErrorAnswerTooLarge and the file is left as it was.
    void SetMaximumFileSize(qint64 bytes) { m_maximumFileSize = bytes; }
    qint64 MaximumFileSize() const { return m_maximumFileSize; }
    // The longest a whole request started afterwards may take, in seconds, however steadily data
    // flows; it fails with ErrorTimedOut. 0 (the default): ten times the time-out for an
    // asynchronous request (none when it has no time-out), the time-out itself for a synchronous one.
    void SetOverallTimeout(int seconds) { m_overallTimeout = seconds; }
    int OverallTimeout() const { return m_overallTimeout; }
    // While AuthenticationRequested runs (handler or overridden ConnectionAuthenticationRequested):
    // the origin (scheme, host and port) of the server that asks; hand credentials only to the
    // server they belong to. Empty otherwise.
    QUrl AuthenticationAddress() const { return m_authenticationAddress; }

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
    // The failure text of a request that took longer than its overall time limit.
    static QString TookTooLongText(int seconds);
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
    struct SyncWait;
    class OneShotBody;

    void sendAsync(const QString& method, const QString& address, const FolderItem* file, int timeout);
    // Checks the address and starts the request (the first leg; redirections start the others).
    void startRequest(const QString& method, const QString& address, int timeout, std::unique_ptr<QSaveFile> file,
                      SyncWait* wait);
    void sendLeg(const QUrl& url);
    bool followRedirect(QNetworkReply* reply);
    void fail(const RuntimeException& error);
    void succeed(QNetworkReply* reply);
    void takeResponseHeaders(QNetworkReply* reply);
    void touch();
    bool overLimit(qint64 size) const;
    RuntimeException tooLarge() const;
    void raiseRefused(const UnsupportedOperationException& error);
    bool IsEventImplemented(const QMetaMethod& signal) const;
    RuntimeException failureOf(QNetworkReply* reply) const;
    void onReadyRead();
    void onMetaDataChanged();
    void onFinished();
    void onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    // Ends the running request without an event (a synchronous wait ends with ErrorCancelled).
    void dropReply();
    // Lets go of the current reply: no more of its signals reach us and it is aborted.
    void releaseReply();

    bool WillBeDestroyed = false;
    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    FolderItem m_fileItem;
    QString m_address;
    QByteArray m_body;
    qint64 m_received = 0;
    bool m_headersPassed = false;
    // The running request, across its redirections.
    QByteArray m_verb;
    QByteArray m_requestBody;
    QUrl m_firstUrl;
    QUrl m_legUrl;
    bool m_otherOrigin = false; // a redirection left the first address's origin
    bool m_redirecting = false; // the current answer is a redirection to follow
    int m_redirects = 0;
    int m_idleSeconds = 0;
    int m_overallSeconds = 0;
    QTimer m_idleTimer;
    QTimer m_overallTimer;
    QPointer<QIODevice> m_oneShotBody; // the body of a request sent at most once
    SyncWait* m_syncWait = nullptr;
    qint64 m_maximumContentSize = DefaultMaximumContentSize;
    qint64 m_maximumFileSize = 0;
    int m_overallTimeout = 0;
    QUrl m_authenticationAddress;
    HeaderList m_requestHeaders;
    HeaderList m_responseHeaders;
    QByteArray m_content;
    QString m_contentType;
    qint64 m_statusCode = 0;
    AuthenticationHandler m_authenticationHandler;
};
