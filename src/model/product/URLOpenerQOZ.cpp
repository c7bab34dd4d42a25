#include "URLOpenerQOZ.h"

#include "Logging.h"

#include <QDesktopServices>
#include <QMutex>

namespace URLOpenerQOZ {

namespace {
QMutex openerMutex;
Opener& currentOpener()
{
    static Opener opener;
    return opener;
}
} // namespace

bool IsAllowedScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

bool OpenURLQOZ(const QUrl& url)
{
    if (!IsAllowedScheme(url)) {
        // The address itself may hold item text: log only its scheme.
        qCWarning(lcStackhaven) << "Refused to open an address with scheme" << url.scheme();
        return false;
    }
    Opener opener;
    {
        QMutexLocker lock(&openerMutex);
        opener = currentOpener();
    }
    if (opener)
        opener(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

bool OpenLocalFileQOZ(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QUrl url = QUrl::fromLocalFile(path);
    Opener opener;
    {
        QMutexLocker lock(&openerMutex);
        opener = currentOpener();
    }
    if (opener)
        opener(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

Opener SetURLOpener(const Opener& opener)
{
    QMutexLocker lock(&openerMutex);
    Opener previous = currentOpener();
    currentOpener() = opener;
    return previous;
}

} // namespace URLOpenerQOZ
