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
// Hands the address to the opener in place: a test's takes every address; the system's answers
// whether it found a program to start (none on a machine without xdg-open or a known browser).
// Nothing is shown either way: the callers decide what a failure means.
bool handOn(const QUrl& url)
{
    Opener opener;
    {
        QMutexLocker lock(&openerMutex);
        opener = currentOpener();
    }
    if (opener) {
        opener(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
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
    return handOn(url);
}

bool OpenWebAddressQOZ(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcStackhaven) << "Refused to open an address with scheme" << url.scheme();
        return false;
    }
    return handOn(url);
}

bool OpenLocalFileQOZ(const QString& path)
{
    if (path.isEmpty())
        return false;
    return handOn(QUrl::fromLocalFile(path));
}

Opener SetURLOpener(const Opener& opener)
{
    QMutexLocker lock(&openerMutex);
    Opener previous = currentOpener();
    currentOpener() = opener;
    return previous;
}

} // namespace URLOpenerQOZ
