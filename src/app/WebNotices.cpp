#include "WebNotices.h"

#include "CorePreferences.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "UniversalExtension.h"
#include "XMLData.h"

#include <QApplication>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>

namespace {

WebNotices::NoticePresenter& presenter()
{
    static WebNotices::NoticePresenter p;
    return p;
}

void debugLine(const QString& text)
{
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven).noquote() << text;
}

} // namespace

WebNotices::WebNotices(QObject* parent)
    : HTTPSocketQOZ(parent)
{
    connect(this, &HTTPSocketQOZ::Error, this, &WebNotices::onError);
    connect(this, &HTTPSocketQOZ::HeadersReceived, this, &WebNotices::onHeaders);
    connect(this, &HTTPSocketQOZ::ContentReceived, this, &WebNotices::onContent);
}

void WebNotices::SetNoticePresenter(NoticePresenter p)
{
    presenter() = std::move(p);
}

qint64 WebNotices::NoticeID(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*[-+]?[0-9]+"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 id = match.captured(0).trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

QList<qint64> WebNotices::NoticeList(const QString& key)
{
    return UniversalExtension::SplitIntegerArrayQOZ(CorePreferences::GetPrefsStrValue(key), QStringLiteral(","));
}

void WebNotices::RecordNotice(const QString& key, qint64 id)
{
    QList<qint64> list = NoticeList(key);
    if (list.contains(id))
        return;
    list.append(id);
    CorePreferences::SetPrefsValue(key, UniversalExtension::JoinIntegerArrayQOZ(list, QStringLiteral(",")));
}

void WebNotices::onError(const RuntimeException& error)
{
    debugLine(QStringLiteral("WebNotices Error Code: %1").arg(error.ErrorNumber));
    debugLine(QStringLiteral("WebNotices Error Message: ") + error.Message);
}

void WebNotices::onHeaders(const QString& address, qint64 status)
{
    Q_UNUSED(address)
    Q_UNUSED(status)
    debugLine(QStringLiteral("WebNotices.HeadersReceived()"));
}

void WebNotices::onContent(const QString& address, qint64 status, const QString& content)
{
    Q_UNUSED(address)
    Q_UNUSED(status)
    PageReceived(content);
}

void WebNotices::PageReceived(const QString& content)
{
    debugLine(QStringLiteral("WebNotices.PageReceived()"));
    const XMLData document = XMLData::CreateFromString(UniversalExtension::EnsureUTF8EncodingQOZ(content), false);
    if (!document.Exists()) {
        qCWarning(lcStackhaven).noquote() << QStringLiteral("WebNotices.PageReceived(); Web Notice XML could not be parsed.");
        return;
    }
    const XMLData root(document.GetNode(QStringLiteral("/*")));
    const XMLData notice = root.Exists() ? root.GetXMLData(QStringLiteral("latestnotice")) : XMLData();
    if (!notice.Exists()) {
        debugLine(QStringLiteral("WebNotices.PageReceived(); There was no notice for this product in the Web Notice XML feed."));
        return;
    }
    const QList<qint64> acknowledged = NoticeList(QStringLiteral("WebNoticesAcknowledged"));
    const QList<qint64> ignored = NoticeList(QStringLiteral("WebNoticesIgnored"));
    const qint64 id = NoticeID(notice.GetRawString(QStringLiteral("UUID"), QString()));
    if (acknowledged.contains(id) || ignored.contains(id))
        return;
    debugLine(QStringLiteral("WebNotices.PageReceived(); Showing Notice..."));
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (qsizetype i = windows.size() - 1; i >= 0; --i) {
            QWidget* window = windows.at(i);
            if (window->objectName() == QLatin1String("wndWebNotice") && window->property("ThisUUID").toLongLong() == id)
                return;
        }
    }
    const QString message = notice.GetRawString(QStringLiteral("message"), QString());
    if (presenter())
        presenter()(id, message);
    else
        qCWarning(lcStackhaven).noquote() << QStringLiteral("No notice window to show notice %1.").arg(id);
}
