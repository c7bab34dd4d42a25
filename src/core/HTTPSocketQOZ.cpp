#include "HTTPSocketQOZ.h"

#include "Dictionary.h"
#include "Logging.h"
#include "UniversalExtension.h"
#include "UserInputBlockerQOZ.h"

#include <QAuthenticator>
#include <QEventLoop>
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

// Network-level failures (no answer, or an answer cut short) as opposed to an HTTP status that
// Qt also reports as an error.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 1 && code <= 199) || (code >= 301 && code <= 399);
}

QString withoutQuery(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

} // namespace

HTTPSocketQOZ::HTTPSocketQOZ(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
            &HTTPSocketQOZ::onAuthenticationRequired);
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

QNetworkReply* HTTPSocketQOZ::startRequest(const QString& method, const QString& address, int timeout)
{
    if (m_reply)
        throw UnsupportedOperationException(QStringLiteral("A request is already in progress."));
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw UnsupportedOperationException(QStringLiteral("The address is not a valid web address."));

    QNetworkRequest request(url);
    for (const auto& header : m_requestHeaders)
        request.setRawHeader(header.first.toUtf8(), header.second.toUtf8());
    if (!m_contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, m_contentType);
    if (timeout > 0)
        request.setTransferTimeout(timeout * 1000);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    {
        const QMutexLocker lock(&caMutex());
        if (!extraCaCertificates().isEmpty())
            ssl.addCaCertificates(extraCaCertificates());
    }
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);

    const QByteArray verb = method.toUpper().toLatin1();
    if (verb == "GET")
        return m_manager->get(request);
    if (verb == "POST")
        return m_manager->post(request, m_content);
    return m_manager->sendCustomRequest(request, verb, m_content);
}

void HTTPSocketQOZ::Send(const QString& method, const QString& address, const FolderItem& file, int timeout)
{
    if (file.isNull())
        throw NilObjectException(QStringLiteral("No file was given for the answer."));
    auto target = std::make_unique<QSaveFile>(file.path());
    if (!target->open(QIODevice::WriteOnly))
        throw RuntimeException(QStringLiteral("The file for the answer could not be created: ") + target->errorString());
    QNetworkReply* reply = startRequest(method, address, timeout);
    m_file = std::move(target);
    m_fileItem = file;
    attachReply(reply, address);
}

void HTTPSocketQOZ::attachReply(QNetworkReply* reply, const QString& address)
{
    m_reply = reply;
    m_address = address;
    m_body.clear();
    m_received = 0;
    m_headersPassed = false;
    connect(reply, &QNetworkReply::readyRead, this, &HTTPSocketQOZ::onReadyRead);
    connect(reply, &QNetworkReply::metaDataChanged, this, &HTTPSocketQOZ::onMetaDataChanged);
    connect(reply, &QNetworkReply::finished, this, &HTTPSocketQOZ::onFinished);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (total > 0)
            ConnectionSendingProgressed(sent, total - sent);
    });
}

void HTTPSocketQOZ::Send(const QString& method, const QString& address, int timeout)
{
    QNetworkReply* reply = startRequest(method, address, timeout);
    m_file.reset();
    m_fileItem = FolderItem();
    attachReply(reply, address);
}

QByteArray HTTPSocketQOZ::SendSync(const QString& method, const QString& address, int timeout)
{
    QNetworkReply* reply = startRequest(method, address, timeout);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    if (timeout > 0) {
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
        deadline.start(timeout * 1000);
    }
    if (!reply->isFinished())
        UserInputBlockerQOZ::ExecWithoutUserInput(loop);
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError && (!status.isValid() || isTransportFailure(reply->error())))
        throw failureOf(reply);
    m_statusCode = status.toLongLong();
    m_responseHeaders.clear();
    for (const auto& pair : reply->rawHeaderPairs())
        m_responseHeaders.append({QString::fromLatin1(pair.first), QString::fromLatin1(pair.second)});
    return reply->readAll();
}

void HTTPSocketQOZ::SendSync(const QString& method, const QString& address, const FolderItem& file, int timeout)
{
    if (file.isNull())
        throw NilObjectException(QStringLiteral("No file was given for the answer."));
    QSaveFile target(file.path());
    if (!target.open(QIODevice::WriteOnly))
        throw RuntimeException(QStringLiteral("The file for the answer could not be created: ") + target.errorString());
    const QByteArray body = SendSync(method, address, timeout);
    if (target.write(body) != body.size() || !target.commit())
        throw RuntimeException(QStringLiteral("The answer could not be written into the file: ") + target.errorString());
}

RuntimeException HTTPSocketQOZ::failureOf(QNetworkReply* reply) const
{
    // The address may carry keys in its query; messages never show it.
    QString message = reply->errorString();
    message.replace(reply->url().toString(), withoutQuery(reply->url()));
    message.replace(reply->request().url().toString(), withoutQuery(reply->request().url()));
    return RuntimeException(message, qint64(reply->error()));
}

void HTTPSocketQOZ::dropReply()
{
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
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
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    m_received += chunk.size();
    if (m_file)
        m_file->write(chunk);
    else
        m_body += chunk;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    ConnectionReceivingProgressed(m_received, length.isValid() ? length.toLongLong() : -1, chunk);
}

void HTTPSocketQOZ::onMetaDataChanged()
{
    if (!m_reply || m_headersPassed)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const qint64 code = status.toLongLong();
    if (code >= 300 && code < 400 && m_reply->header(QNetworkRequest::LocationHeader).isValid())
        return; // a redirection that the manager follows
    m_headersPassed = true;
    m_statusCode = code;
    m_responseHeaders.clear();
    for (const auto& pair : m_reply->rawHeaderPairs())
        m_responseHeaders.append({QString::fromLatin1(pair.first), QString::fromLatin1(pair.second)});
    ConnectionHeadersReceived(m_address, code);
}

void HTTPSocketQOZ::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    onReadyRead();
    if (m_reply != reply)
        return; // a handler of the last data dropped the request
    m_reply = nullptr;
    reply->deleteLater();
    std::unique_ptr<QSaveFile> file = std::move(m_file);
    const QString address = m_address;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError && (!status.isValid() || isTransportFailure(reply->error()))) {
        if (file)
            file->cancelWriting();
        ConnectionError(failureOf(reply));
        return;
    }
    m_statusCode = status.toLongLong();
    if (file) {
        if (!file->commit()) {
            ConnectionError(RuntimeException(QStringLiteral("The answer could not be written into the file: ")
                                             + file->errorString()));
            return;
        }
        ConnectionFileReceived(address, m_statusCode, m_fileItem);
        return;
    }
    const QByteArray body = std::exchange(m_body, QByteArray());
    ConnectionContentReceived(address, m_statusCode, body);
}

void HTTPSocketQOZ::onAuthenticationRequired(QNetworkReply* /*reply*/, QAuthenticator* authenticator)
{
    QString user = authenticator->user();
    QString password = authenticator->password();
    if (ConnectionAuthenticationRequested(authenticator->realm(), user, password)) {
        authenticator->setUser(user);
        authenticator->setPassword(password);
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
