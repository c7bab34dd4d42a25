#include "XMLRPCClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Error numbers of the failures the client finds itself (connection failures keep Qt's numbers).
constexpr qint64 kErrorRefused = -1;
constexpr qint64 kErrorRedirect = -2;
constexpr qint64 kErrorTooLarge = -3;
constexpr qint64 kErrorNotXML = -4;
constexpr qint64 kErrorNoResponse = -5;
constexpr qint64 kErrorTimeOut = -6;

QString withoutQuery(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

} // namespace

XMLRPCClient::XMLRPCClient(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_deadline(new QTimer(this)),
      m_ssl(QSslConfiguration::defaultConfiguration())
{
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        Disconnect();
        fail(kErrorTimeOut, QStringLiteral("The server did not answer in time."));
    });
}

XMLRPCClient::~XMLRPCClient()
{
    Disconnect();
}

bool XMLRPCClient::IsConnectionOpen() const
{
    return !m_reply.isNull();
}

void XMLRPCClient::Disconnect()
{
    m_deadline->stop();
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void XMLRPCClient::SendMessage(const XMLRPCMessage& message)
{
    if (m_reply) {
        fail(kErrorRefused, QStringLiteral("A call is already in progress."));
        return;
    }
    QUrl url(RPCServer.trimmed(), QUrl::StrictMode);
    // The call carries the service's key: it never goes out in the clear.
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        url.setScheme(QStringLiteral("https"));
    if (!url.isValid() || url.host().isEmpty() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        fail(kErrorRefused, QStringLiteral("The server address is not a valid web address."));
        return;
    }
    m_origin = url;
    m_methodName = message.MethodName;
    m_body = message.ToXML();
    m_redirects = 0;
    post(url);
}

void XMLRPCClient::post(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml"));
    if (!UserAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    request.setSslConfiguration(m_ssl);
    m_reply = m_manager->post(request, m_body);
    connect(m_reply, &QNetworkReply::finished, this, &XMLRPCClient::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > MaxAnswerBytes && m_reply) {
            Disconnect();
            fail(kErrorTooLarge, QStringLiteral("The answer of the server is too large."));
        }
    });
    if (m_timeOutMs > 0)
        m_deadline->start(m_timeOutMs);
}

void XMLRPCClient::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    m_deadline->stop();
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int error = int(reply->error());
    // No answer, or one cut short: a connection failure whatever status came before.
    if (!status.isValid() || (error >= 1 && error <= 199)) {
        QString message = reply->errorString();
        message.replace(reply->url().toString(), withoutQuery(reply->url()));
        fail(qint64(reply->error()), message);
        return;
    }
    const int code = status.toInt();
    if (code == 301 || code == 302 || code == 307 || code == 308) {
        const QUrl target = reply->url().resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
        if (!target.isValid() || !sameOrigin(target, m_origin)) {
            fail(kErrorRedirect, QStringLiteral("The server sent the call to another address; it was not followed."));
            return;
        }
        if (++m_redirects > MaxRedirects) {
            fail(kErrorRedirect, QStringLiteral("The server sent the call on too many times."));
            return;
        }
        post(target);
        return;
    }
    if (code != 200) {
        fail(code, QStringLiteral("The server answered with the HTTP status %1.").arg(code));
        return;
    }
    const QByteArray body = reply->readAll();
    if (body.size() > MaxAnswerBytes) {
        fail(kErrorTooLarge, QStringLiteral("The answer of the server is too large."));
        return;
    }
    readAnswer(body);
}

void XMLRPCClient::readAnswer(const QByteArray& body)
{
    if (body.trimmed().isEmpty()) {
        fail(kErrorNoResponse, QStringLiteral("The server sent an empty answer."));
        return;
    }
    pugi::xml_document document;
    if (!document.load_buffer(body.constData(), size_t(body.size()))) {
        fail(kErrorNotXML, QStringLiteral("The answer of the server is not XML."));
        return;
    }
    const pugi::xml_node response = document.document_element();
    if (QString::fromUtf8(response.name()) != QLatin1String("methodResponse")) {
        fail(kErrorNoResponse, QStringLiteral("The answer of the server is no XML-RPC response."));
        return;
    }
    if (const pugi::xml_node fault = response.child("fault")) {
        // A fault is a struct of "faultCode" and "faultString".
        qint64 faultCode = 0;
        QString faultString;
        const pugi::xml_node structure = fault.child("value").child("struct");
        for (pugi::xml_node member = structure.child("member"); member; member = member.next_sibling("member")) {
            const QString name = QString::fromUtf8(member.child("name").text().get());
            QVariant value;
            XMLRPCMessage::DecodeValue(member.child("value"), value);
            if (name == QLatin1String("faultCode"))
                faultCode = value.toLongLong();
            else if (name == QLatin1String("faultString"))
                faultString = value.toString();
        }
        fail(faultCode, faultString);
        return;
    }
    const pugi::xml_node param = response.child("params").child("param");
    if (!param) {
        fail(kErrorNoResponse, QStringLiteral("The answer of the server holds no value."));
        return;
    }
    QVariant value;
    if (!XMLRPCMessage::DecodeValue(param.child("value"), value)) {
        fail(kErrorNotXML, QStringLiteral("The answer of the server is nested too deeply."));
        return;
    }
    Event_ResponseReceived(m_methodName, value);
    emit ResponseReceived(m_methodName, value);
}

void XMLRPCClient::fail(qint64 code, const QString& message)
{
    Event_Error(code, message);
    emit ErrorOccurred(code, message);
}

void XMLRPCClient::Event_ResponseReceived(const QString&, const QVariant&)
{
}

bool XMLRPCClient::Event_Error(qint64, const QString&)
{
    return false;
}
