#include "WebSearcherBase.h"

#include "FolderItemExtension.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QUrl>

#include <cmath>

WebSearcherBase::WebSearcherBase(QObject* parent)
    : HTTPSocketQOZ(parent), m_keyReader(SearcherHelpers::SettingsKeyReader())
{
    connect(this, &HTTPSocketQOZ::ContentReceived, this,
            [this](const QString& address, qint64 status, const QString& content) {
                Event_ContentReceived(address, status, content);
            });
    connect(this, &HTTPSocketQOZ::FileReceived, this,
            [this](const QString& address, qint64 status, const FolderItem& file) {
                Event_FileReceived(address, status, file);
            });
}

void WebSearcherBase::SetKeyReader(SearcherHelpers::KeyReader reader)
{
    m_keyReader = reader ? std::move(reader) : SearcherHelpers::SettingsKeyReader();
}

QString WebSearcherBase::ReadKey(const QString& settingName) const
{
    return m_keyReader(settingName);
}

void WebSearcherBase::SendGet(const QString& address)
{
    send(address, nullptr);
}

void WebSearcherBase::DownloadPicture(const QString& address)
{
    const QString name = FolderItemExtension::FileExtension(QUrl(address).path());
    const FolderItem file = FolderItemExtension::GetTempFolderItemQOZ(true, name);
    if (file.isNull()) {
        ConnectionError(RuntimeException(QStringLiteral("No temporary file could be made for the picture.")));
        return;
    }
    send(address, &file);
}

void WebSearcherBase::send(const QString& address, const FolderItem* file)
{
    LikelyBusy = true;
    const auto clearBusy = qScopeGuard([this] { LikelyBusy = false; });
    try {
        if (file)
            Send(QStringLiteral("GET"), EnsureHTTPS(address), *file, m_timeOutSeconds);
        else
            Send(QStringLiteral("GET"), EnsureHTTPS(address), m_timeOutSeconds);
    } catch (const RuntimeException& failure) {
        // Refused before anything was sent (an address that is no web address, a request already
        // running): the search must still end, so the failure takes the road of a failed answer.
        ConnectionError(failure);
    }
}

void WebSearcherBase::Event_FileReceived(const QString&, qint64, const FolderItem&)
{
}

QString WebSearcherBase::JsonText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: {
        QStringList parts;
        for (const QJsonValue& element : value.toArray())
            parts << JsonText(element);
        return parts.join(QStringLiteral(", "));
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

qint64 WebSearcherBase::JsonInteger(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return 0;
        return qint64(std::clamp(std::trunc(number), -9e18, 9e18));
    }
    if (value.isString())
        return value.toString().trimmed().toLongLong();
    return 0;
}

bool WebSearcherBase::ParseJsonObject(const QString& content, QJsonObject& object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    object = document.object();
    return true;
}
