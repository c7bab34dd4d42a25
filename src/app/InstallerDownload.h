#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The rules of the update-available window's download: what "Download" does on this platform,
// the installer's file name, the redirects followed and the progress shown.
namespace InstallerDownload {

inline constexpr int kMaxRedirects = 10;
inline const QString kFallbackName = QStringLiteral("StackhavenInstaller");

// Downloaded code is run only after a check of the maker's signature. A build without such a
// check never downloads an installer: "Download" opens the maker's home page instead.
bool CanVerifyInstallerSignature();
// What "Download" does when no installer is to be fetched: opens the maker's home page through
// the program's one opener. True when the address was handed on.
bool OpenHomePageInstead();

// The installer's file name: the last segment of the address's path, percent-decoded, with no
// folder separators or parent references; the fixed name when nothing usable is left.
QString InstallerFileName(const QUrl& address);

// Whether the status is a redirect that is followed (301, 302, 303, 307, 308).
bool IsFollowedRedirect(int status);
// The next address of a redirect: the "Location" value resolved against the address that
// answered. Empty (nullopt) when the location is empty, not http or https after resolving, or
// when hopsSoFar has reached the limit.
std::optional<QUrl> RedirectTarget(const QUrl& from, const QString& location, int hopsSoFar);

// The percentage shown for bytes received of total: the connection's count alone (it already holds
// the latest chunk), at most 100; -1 when the total is not known.
int ProgressPercent(qint64 received, qint64 total);

} // namespace InstallerDownload
