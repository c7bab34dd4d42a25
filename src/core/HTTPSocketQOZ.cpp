#include "HTTPSocketQOZ.h"

#include "Dictionary.h"
#include "Logging.h"
#include "UniversalExtension.h"
#include "UserInputBlockerQOZ.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QLocale>
#include <QMetaMethod>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <climits>
#include <cstring>
#include <optional>

namespace {

QMutex& caMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<QSslCertificate>& extraCaCertificates()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

// The error Qt sets on an answer because of its HTTP status alone (an answer, not a failure).
QNetworkReply::NetworkError statusError(int status)
{
    switch (status) {
    case 400: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

// Seconds as a timer's milliseconds, kept within what a timer takes (some 24 days).
int milliseconds(int seconds)
{
    return int(qMin<qint64>(qint64(seconds) * 1000, INT_MAX));
}

int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// True when the reply holds a whole answer: no error, or only the one its status brings.
bool isAnswer(const QNetworkReply* reply)
{
    if (reply->error() == QNetworkReply::NoError)
        return true;
    const int status = statusOf(reply);
    return status >= 400 && reply->error() == statusError(status);
}

bool isRedirection(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Methods that may safely reach the server twice; every other one is sent at most once.
bool isIdempotent(const QByteArray& verb)
{
    return verb == "GET" || verb == "HEAD" || verb == "PUT" || verb == "DELETE" || verb == "OPTIONS" || verb == "TRACE";
}

// Request headers that carry a login, a key or a session, which only their own server may see.
bool isCredentialHeader(const QString& name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("authorization") || lower == QLatin1String("proxy-authorization")
        || lower == QLatin1String("cookie"))
        return true;
    static const char* const parts[] = {"key", "token", "auth", "secret", "session", "password", "signature", "credential"};
    for (const char* part : parts) {
        if (lower.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

QUrl originOf(const QUrl& url)
{
    QUrl origin;
    const QString scheme = url.scheme().toLower();
    origin.setScheme(scheme);
    origin.setHost(url.host().toLower());
    origin.setPort(url.port(scheme == QLatin1String("https") ? 443 : 80));
    return origin;
}

QString withoutQuery(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

// Text that came from a server, made fit for a message: one line without control or formatting
// characters, no angle brackets a label could take for markup, and at most maximum characters.
QString plainText(const QString& text, qsizetype maximum)
{
    QString out;
    out.reserve(qMin(text.size(), maximum + 1));
    for (QChar c : text) {
        if (out.size() > maximum * 2)
            break;
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            c = QLatin1Char(' ');
            break;
        default:
            if (c == QLatin1Char('<'))
                c = QChar(0x2039);
            else if (c == QLatin1Char('>'))
                c = QChar(0x203A);
        }
        out += c;
    }
    out = out.simplified();
    if (out.size() > maximum) {
        out.truncate(maximum - 1);
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
        out += QChar(0x2026);
    }
    return out;
}

} // namespace

// A request body that Qt can send only once: its reset fails, so a connection that closes before
// the answer ends the request with an error instead of a second sending. A login challenge (the
// server has not acted on the request) allows the resets Qt needs to send it again, until the
// body is handed out once more.
class HTTPSocketQOZ::OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(const QByteArray& data) : m_data(data) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    void allowRepeat() { m_repeatAllowed = true; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_offset; }
    bool atEnd() const override { return m_offset >= m_data.size(); }
    bool reset() override
    {
        if (!m_repeatAllowed)
            return false;
        m_offset = 0;
        return true;
    }

protected:
    qint64 readData(char* out, qint64 maximum) override
    {
        m_repeatAllowed = false;
        const qint64 count = qMin(maximum, qint64(m_data.size()) - m_offset);
        if (count <= 0)
            return -1;
        memcpy(out, m_data.constData() + m_offset, size_t(count));
        m_offset += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_offset = 0;
    bool m_repeatAllowed = false;
};

// The outcome of a synchronous request, on the waiting caller's stack.
struct HTTPSocketQOZ::SyncWait {
    QEventLoop loop;
    bool done = false;
    std::optional<RuntimeException> failure;
    QByteArray body;
};


HTTPSocketQOZ::HTTPSocketQOZ(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
            &HTTPSocketQOZ::onAuthenticationRequired);
    // Children, so that they follow the client to another thread.
    m_idleTimer.setParent(this);
    m_overallTimer.setParent(this);
    m_idleTimer.setSingleShot(true);
    m_overallTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        fail(RuntimeException(tr("The request timed out: the server sent nothing for %n second(s).", nullptr, m_idleSeconds),
                              ErrorTimedOut));
    });
    connect(&m_overallTimer, &QTimer::timeout, this, [this] {
        fail(RuntimeException(TookTooLongText(m_overallSeconds), ErrorTimedOut));
    });
}

QString HTTPSocketQOZ::TookTooLongText(int seconds)
{
    return tr("The request timed out: it took longer than %n second(s).", nullptr, seconds);
}

HTTPSocketQOZ::~HTTPSocketQOZ()
{
    if (!WillBeDestroyed)
        CloseQOZ();
}

void HTTPSocketQOZ::SetExtraCaCertificates(const QList<QSslCertificate>& certificates)
{
    const QMutexLocker lock(&caMutex());
    extraCaCertificates() = certificates;
}

void HTTPSocketQOZ::SetAuthenticationHandler(AuthenticationHandler handler)
{
    m_authenticationHandler = std::move(handler);
}

void HTTPSocketQOZ::ClearRequestHeaders()
{
    m_requestHeaders.clear();
}

void HTTPSocketQOZ::Disconnect()
{
    dropReply();
}

QString HTTPSocketQOZ::RequestHeader(const QString& name) const
{
    for (const auto& header : m_requestHeaders) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QString();
}

void HTTPSocketQOZ::RequestHeader(const QString& name, const QString& value)
{
    for (auto& header : m_requestHeaders) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_requestHeaders.append({name, value});
}

QString HTTPSocketQOZ::ResponseHeader(const QString& name) const
{
    for (const auto& header : m_responseHeaders) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QString();
}

HTTPSocketQOZ::HeaderList HTTPSocketQOZ::ResponseHeaders() const
{
    return m_responseHeaders;
}

void HTTPSocketQOZ::SetRequestContent(const QByteArray& content, const QString& mimeType)
{
    m_content = content;
    m_contentType = mimeType;
}

void HTTPSocketQOZ::startRequest(const QString& method, const QString& address, int timeout,
                                 std::unique_ptr<QSaveFile> file, SyncWait* wait)
{
    if (m_reply || m_syncWait)
        throw UnsupportedOperationException(QStringLiteral("A request is already in progress."));
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw UnsupportedOperationException(QStringLiteral("The address is not a valid web address."));

    m_verb = method.toUpper().toLatin1();
    m_requestBody = m_content;
    m_firstUrl = url;
    m_otherOrigin = false;
    m_redirects = 0;
    m_address = address;
    m_statusCode = 0;
    m_responseHeaders.clear();
    m_file = std::move(file);
    m_syncWait = wait;
    if (wait) {
        // A synchronous wait keeps the user out, so it always ends.
        m_idleSeconds = timeout > 0 ? timeout : DefaultTimeout;
        m_overallSeconds = m_overallTimeout > 0 ? m_overallTimeout : m_idleSeconds;
    } else {
        m_idleSeconds = qMax(timeout, 0);
        m_overallSeconds = m_overallTimeout > 0 ? m_overallTimeout : int(qMin<qint64>(qint64(m_idleSeconds) * 10, INT_MAX));
    }
    // A request sent at most once must not go out on a kept-alive connection that the server may
    // have closed meanwhile: that is the case Qt resends for.
    if (!isIdempotent(m_verb))
        m_manager->clearConnectionCache();
    if (m_overallSeconds > 0)
        m_overallTimer.start(milliseconds(m_overallSeconds));
    sendLeg(url);
}

void HTTPSocketQOZ::sendLeg(const QUrl& url)
{
    m_redirecting = false;
    m_headersPassed = false;
    m_received = 0;
    m_body = QByteArray();
    m_legUrl = url;

    QNetworkRequest request(url);
    for (const auto& header : m_requestHeaders) {
        if (m_otherOrigin && isCredentialHeader(header.first))
            continue;
        request.setRawHeader(header.first.toUtf8(), header.second.toUtf8());
    }
    if (!m_contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, m_contentType);
    // Redirections are followed here, so that credentials stay with their origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    {
        const QMutexLocker lock(&caMutex());
        if (!extraCaCertificates().isEmpty())
            ssl.addCaCertificates(extraCaCertificates());
    }
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);

    QNetworkReply* reply = nullptr;
    if (m_verb == "GET") {
        reply = m_manager->get(request);
    } else if (m_verb == "HEAD") {
        reply = m_manager->head(request);
    } else if (isIdempotent(m_verb)) {
        reply = m_manager->sendCustomRequest(request, m_verb, m_requestBody);
    } else {
        request.setHeader(QNetworkRequest::ContentLengthHeader, m_requestBody.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* body = new OneShotBody(m_requestBody);
        reply = m_verb == "POST" ? m_manager->post(request, body) : m_manager->sendCustomRequest(request, m_verb, body);
        body->setParent(reply);
        m_oneShotBody = body;
    }
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &HTTPSocketQOZ::onReadyRead);
    connect(reply, &QNetworkReply::metaDataChanged, this, &HTTPSocketQOZ::onMetaDataChanged);
    connect(reply, &QNetworkReply::finished, this, &HTTPSocketQOZ::onFinished);
    connect(reply, &QNetworkReply::downloadProgress, this, &HTTPSocketQOZ::touch);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        touch();
        if (total > 0 && !m_syncWait)
            ConnectionSendingProgressed(sent, total - sent);
    });
    touch();
}

void HTTPSocketQOZ::touch()
{
    if (m_idleSeconds > 0 && m_reply)
        m_idleTimer.start(milliseconds(m_idleSeconds));
}

void HTTPSocketQOZ::Send(const QString& method, const QString& address, const FolderItem& file, int timeout)
{
    if (file.isNull())
        throw NilObjectException(QStringLiteral("No file was given for the answer."));
    auto target = std::make_unique<QSaveFile>(file.path());
    if (!target->open(QIODevice::WriteOnly))
        throw RuntimeException(QStringLiteral("The file for the answer could not be created: ") + target->errorString());
    startRequest(method, address, timeout, std::move(target), nullptr);
    m_fileItem = file;
}

void HTTPSocketQOZ::Send(const QString& method, const QString& address, int timeout)
{
    startRequest(method, address, timeout, nullptr, nullptr);
    m_fileItem = FolderItem();
}

QByteArray HTTPSocketQOZ::SendSync(const QString& method, const QString& address, int timeout)
{
    SyncWait wait;
    startRequest(method, address, timeout, nullptr, &wait);
    m_fileItem = FolderItem();
    const QPointer<HTTPSocketQOZ> self(this);
    if (!wait.done)
        UserInputBlockerQOZ::ExecWithoutUserInput(wait.loop);
    if (!self || !wait.done) // destroyed during the wait: nothing of it may be touched any more
        throw RuntimeException(tr("The request was cancelled."), ErrorCancelled);
    if (wait.failure)
        throw *wait.failure;
    return wait.body;
}

void HTTPSocketQOZ::SendSync(const QString& method, const QString& address, const FolderItem& file, int timeout)
{
    if (file.isNull())
        throw NilObjectException(QStringLiteral("No file was given for the answer."));
    auto target = std::make_unique<QSaveFile>(file.path());
    if (!target->open(QIODevice::WriteOnly))
        throw RuntimeException(QStringLiteral("The file for the answer could not be created: ") + target->errorString());
    SyncWait wait;
    startRequest(method, address, timeout, std::move(target), &wait);
    m_fileItem = file;
    const QPointer<HTTPSocketQOZ> self(this);
    if (!wait.done)
        UserInputBlockerQOZ::ExecWithoutUserInput(wait.loop);
    if (!self || !wait.done)
        throw RuntimeException(tr("The request was cancelled."), ErrorCancelled);
    if (wait.failure)
        throw *wait.failure;
}

RuntimeException HTTPSocketQOZ::failureOf(QNetworkReply* reply) const
{
    if (reply->error() == QNetworkReply::ContentReSendError && !isIdempotent(m_verb))
        return RuntimeException(tr("The server closed the connection before it answered; the request was not sent again."),
                                ErrorClosedWithoutAnswer);
    // The address may carry keys in its query; messages never show it. The server's own words
    // (its reason phrase) are shown as plain text of a sane length.
    QString message = reply->errorString();
    message.replace(reply->url().toString(), withoutQuery(reply->url()));
    message.replace(reply->request().url().toString(), withoutQuery(reply->request().url()));
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (!reason.isEmpty())
        message.replace(reason, plainText(reason, 80));
    return RuntimeException(plainText(message, 400), qint64(reply->error()));
}

bool HTTPSocketQOZ::overLimit(qint64 size) const
{
    const qint64 limit = m_file ? m_maximumFileSize : m_maximumContentSize;
    return limit > 0 && size > limit;
}

RuntimeException HTTPSocketQOZ::tooLarge() const
{
    const qint64 limit = m_file ? m_maximumFileSize : m_maximumContentSize;
    return RuntimeException(tr("The answer is larger than the %1 allowed for it.").arg(QLocale().formattedDataSize(limit)),
                            ErrorAnswerTooLarge);
}

void HTTPSocketQOZ::takeResponseHeaders(QNetworkReply* reply)
{
    m_responseHeaders.clear();
    for (const auto& pair : reply->rawHeaderPairs())
        m_responseHeaders.append({QString::fromLatin1(pair.first), QString::fromLatin1(pair.second)});
}

void HTTPSocketQOZ::releaseReply()
{
    m_idleTimer.stop();
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    m_oneShotBody = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

void HTTPSocketQOZ::fail(const RuntimeException& error)
{
    m_overallTimer.stop();
    releaseReply();
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    m_body = QByteArray(); // nothing of a failed answer stays held
    m_received = 0;
    if (SyncWait* wait = std::exchange(m_syncWait, nullptr)) {
        wait->failure = error;
        wait->done = true;
        wait->loop.quit();
        return;
    }
    ConnectionError(error);
}

void HTTPSocketQOZ::dropReply()
{
    if (m_syncWait) {
        fail(RuntimeException(tr("The request was cancelled."), ErrorCancelled));
        return;
    }
    m_overallTimer.stop();
    releaseReply();
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    m_body = QByteArray();
    m_received = 0;
}

void HTTPSocketQOZ::CloseQOZ()
{
    WillBeDestroyed = true;
    Disconnect();
}

void HTTPSocketQOZ::raiseRefused(const UnsupportedOperationException& error)
{
    if (IsEventImplemented(QMetaMethod::fromSignal(&HTTPSocketQOZ::Error)))
        emit Error(error);
}

void HTTPSocketQOZ::sendAsync(const QString& method, const QString& address, const FolderItem* file, int timeout)
{
    LikelyBusy = true;
    // Cleared however the hand-over ends, an unexpected failure included.
    const auto clearBusy = qScopeGuard([this] { LikelyBusy = false; });
    const QString secure = EnsureHTTPS(address);
    try {
        if (file)
            Send(method, secure, *file, timeout);
        else
            Send(method, secure, timeout);
    } catch (const UnsupportedOperationException& refused) {
        raiseRefused(refused);
    }
}

void HTTPSocketQOZ::Get(const QString& address)
{
    sendAsync(QStringLiteral("GET"), address, nullptr, 60);
}

void HTTPSocketQOZ::Get(const QString& address, const FolderItem& file)
{
    sendAsync(QStringLiteral("GET"), address, &file, 60);
}

void HTTPSocketQOZ::Get(const QString& address, const FolderItem& file, int timeout)
{
    sendAsync(QStringLiteral("GET"), address, &file, timeout);
}

QByteArray HTTPSocketQOZ::Get(const QString& address, int timeout)
{
    try {
        return SendSync(QStringLiteral("GET"), EnsureHTTPS(address), timeout);
    } catch (const UnsupportedOperationException& refused) {
        raiseRefused(refused);
        return QByteArray();
    }
}

void HTTPSocketQOZ::Post(const QString& address)
{
    sendAsync(QStringLiteral("POST"), address, nullptr, 60);
}

void HTTPSocketQOZ::Post(const QString& address, const FolderItem& file)
{
    sendAsync(QStringLiteral("POST"), address, &file, 60);
}

void HTTPSocketQOZ::Post(const QString& address, const FolderItem& file, int timeout)
{
    sendAsync(QStringLiteral("POST"), address, &file, timeout);
}

void HTTPSocketQOZ::Post(const QString& address, int timeout)
{
    sendAsync(QStringLiteral("POST"), address, nullptr, timeout);
}

void HTTPSocketQOZ::SetFormData(const Dictionary& fields)
{
    QByteArrayList parts;
    for (const Dictionary::Entry& entry : fields.entries())
        parts << entry.key.toString().toUtf8() + '=' + QUrl::toPercentEncoding(entry.value.toString());
    SetRequestContent(parts.join('&'), QStringLiteral("application/x-www-form-urlencoded"));
}

QString HTTPSocketQOZ::EnsureHTTPS(const QString& address)
{
    if (address.startsWith(QLatin1String("http:"), Qt::CaseInsensitive))
        return QStringLiteral("https:") + address.mid(5);
    return address;
}

bool HTTPSocketQOZ::IsEventImplemented(const QMetaMethod& signal) const
{
    return isSignalConnected(signal);
}

void HTTPSocketQOZ::onReadyRead()
{
    if (!m_reply || !m_reply->isOpen())
        return;
    touch();
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty() || m_redirecting) // a redirection's own body is not the answer
        return;
    if (overLimit(m_received + chunk.size())) {
        fail(tooLarge());
        return;
    }
    m_received += chunk.size();
    if (m_file)
        m_file->write(chunk);
    else
        m_body += chunk;
    if (m_syncWait)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    ConnectionReceivingProgressed(m_received, length.isValid() ? length.toLongLong() : -1, chunk);
}

void HTTPSocketQOZ::onMetaDataChanged()
{
    if (!m_reply)
        return;
    touch();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const int code = status.toInt();
    // Any Location counts, a relative one included: the redirection is followed once it is complete.
    m_redirecting = isRedirection(code) && m_reply->hasRawHeader("Location");
    if (m_redirecting || m_headersPassed)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && overLimit(length.toLongLong())) {
        fail(tooLarge());
        return;
    }
    m_headersPassed = true;
    m_statusCode = code;
    takeResponseHeaders(m_reply);
    if (!m_syncWait)
        ConnectionHeadersReceived(m_address, code);
}

void HTTPSocketQOZ::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    onReadyRead();
    if (m_reply != reply)
        return; // the last data ended the request (a handler, a limit)
    if (!isAnswer(reply)) {
        fail(failureOf(reply));
        return;
    }
    if (m_redirecting) {
        followRedirect(reply);
        return;
    }
    succeed(reply);
}

bool HTTPSocketQOZ::followRedirect(QNetworkReply* reply)
{
    const int status = statusOf(reply);
    const QUrl from = reply->url();
    const QUrl target = from.resolved(QUrl::fromEncoded(reply->rawHeader("Location").trimmed()));
    releaseReply();
    if (++m_redirects > MaximumRedirects) {
        fail(RuntimeException(tr("The server redirected the request too many times."), ErrorTooManyRedirects));
        return false;
    }
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || target.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        fail(RuntimeException(tr("The server redirected the request to an address that is not a web address."),
                              ErrorInsecureRedirect));
        return false;
    }
    if (scheme == QLatin1String("http") && from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        fail(RuntimeException(tr("The server redirected the request from a secure to an insecure address, which was refused."),
                              ErrorInsecureRedirect));
        return false;
    }
    if (originOf(target) != originOf(m_firstUrl))
        m_otherOrigin = true;
    // As browsers do: 303 asks for the answer with GET, and so do 301 and 302 after a POST.
    if ((status == 303 && m_verb != "HEAD") || ((status == 301 || status == 302) && m_verb == "POST")) {
        m_verb = "GET";
        m_requestBody.clear();
    }
    sendLeg(target);
    return true;
}

void HTTPSocketQOZ::succeed(QNetworkReply* reply)
{
    m_overallTimer.stop();
    m_statusCode = statusOf(reply);
    takeResponseHeaders(reply);
    releaseReply();
    std::unique_ptr<QSaveFile> file = std::move(m_file);
    const QByteArray body = std::exchange(m_body, QByteArray());
    m_received = 0;
    SyncWait* wait = std::exchange(m_syncWait, nullptr);
    if (file && !file->commit()) {
        const RuntimeException error(QStringLiteral("The answer could not be written into the file: ") + file->errorString());
        if (!wait) {
            ConnectionError(error);
            return;
        }
        wait->failure = error;
    }
    if (wait) {
        wait->body = body;
        wait->done = true;
        wait->loop.quit();
        return;
    }
    // Copies: a handler may start the next request.
    const QString address = m_address;
    const qint64 status = m_statusCode;
    if (file)
        ConnectionFileReceived(address, status, FolderItem(m_fileItem));
    else
        ConnectionContentReceived(address, status, body);
}

void HTTPSocketQOZ::onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    // The handler is told which server asks, so that credentials go only where they belong.
    m_authenticationAddress = originOf(reply->url());
    const auto clear = qScopeGuard([this] { m_authenticationAddress.clear(); });
    QString user = authenticator->user();
    QString password = authenticator->password();
    if (ConnectionAuthenticationRequested(authenticator->realm(), user, password)) {
        authenticator->setUser(user);
        authenticator->setPassword(password);
        // The server has not acted on a challenged request: it may be sent once more, with the login.
        if (reply == m_reply && m_oneShotBody)
            static_cast<OneShotBody*>(m_oneShotBody.data())->allowRepeat();
    }
}

void HTTPSocketQOZ::ConnectionError(const RuntimeException& error)
{
    if (WillBeDestroyed || !IsEventImplemented(QMetaMethod::fromSignal(&HTTPSocketQOZ::Error)))
        return;
    emit Error(error);
}

void HTTPSocketQOZ::ConnectionHeadersReceived(const QString& address, qint64 status)
{
    if (WillBeDestroyed || !IsEventImplemented(QMetaMethod::fromSignal(&HTTPSocketQOZ::HeadersReceived)))
        return;
    emit HeadersReceived(address, status);
}

bool HTTPSocketQOZ::ConnectionAuthenticationRequested(const QString& realm, QString& user, QString& password)
{
    if (WillBeDestroyed || !m_authenticationHandler)
        return false;
    return m_authenticationHandler(realm, user, password);
}

void HTTPSocketQOZ::ConnectionSendingProgressed(qint64 bytesSent, qint64 bytesLeft)
{
    if (WillBeDestroyed || !IsEventImplemented(QMetaMethod::fromSignal(&HTTPSocketQOZ::SendingProgressed)))
        return;
    emit SendingProgressed(bytesSent, bytesLeft);
}

void HTTPSocketQOZ::ConnectionReceivingProgressed(qint64 bytesReceived, qint64 totalBytes, const QByteArray& data)
{
    if (WillBeDestroyed || !IsEventImplemented(QMetaMethod::fromSignal(&HTTPSocketQOZ::ReceivingProgressed)))
        return;
    emit ReceivingProgressed(bytesReceived, totalBytes, data);
}

void HTTPSocketQOZ::ConnectionContentReceived(const QString& address, qint64 status, const QByteArray& content)
{
    if (WillBeDestroyed || !IsEventImplemented(QMetaMethod::fromSignal(&HTTPSocketQOZ::ContentReceived)))
        return;
    emit ContentReceived(address, status, UniversalExtension::EnsureUTF8EncodingQOZ(content));
}

void HTTPSocketQOZ::ConnectionFileReceived(const QString& address, qint64 status, const FolderItem& file)
{
    if (WillBeDestroyed || !IsEventImplemented(QMetaMethod::fromSignal(&HTTPSocketQOZ::FileReceived)))
        return;
    emit FileReceived(address, status, file);
}
