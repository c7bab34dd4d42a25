#include "InstallerDownload.h"

#include "CoreWhiteLabel.h"
#include "URLOpenerQOZ.h"

#include <QtGlobal>

namespace InstallerDownload {

bool CanVerifyInstallerSignature()
{
    // No platform trust check for executables is available to this build.
    return false;
}

bool OpenHomePageInstead()
{
    return URLOpenerQOZ::OpenURLQOZ(CoreWhiteLabel::HomePageURL());
}

QString InstallerFileName(const QUrl& address)
{
    // The decoded path, so that an encoded separator is seen as one; the query never counts.
    const QString path = address.path(QUrl::FullyDecoded);
    QString name = path.section(QLatin1Char('/'), -1);
    if (name.contains(QLatin1Char('\\')))
        name = name.section(QLatin1Char('\\'), -1);
    name.remove(QChar(0));
    name = name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(QLatin1Char('.')))
        return kFallbackName;
    return name;
}

bool IsFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<QUrl> RedirectTarget(const QUrl& from, const QString& location, int hopsSoFar)
{
    if (hopsSoFar >= kMaxRedirects || location.trimmed().isEmpty())
        return std::nullopt;
    const QUrl target = from.resolved(QUrl(location.trimmed()));
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || target.host().isEmpty())
        return std::nullopt;
    return target;
}

int ProgressPercent(qint64 received, qint64 total)
{
    if (total <= 0)
        return -1;
    return int(qBound(qint64(0), qint64(double(received) / double(total) * 100.0), qint64(100)));
}

} // namespace InstallerDownload
