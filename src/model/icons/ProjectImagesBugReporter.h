#pragma once

#include <QImage>

// The pictures of the bug reporter, drawn in code like the program's other pictures: made on the
// first call (safely from any thread) and then kept. A name ending in "2x" is the double-resolution
// twin of the name without it.
namespace ProjectImages {

const QImage& picReportABug();
const QImage& picReportABug2x();
const QImage& picReportReceived128px();
const QImage& picReportReceived128px2x();
const QImage& picBugReporterContactUs64px();
const QImage& picBugReporterContactUs64px2x();
const QImage& picBugReporterSendLogs64px();
const QImage& picBugReporterSendLogs64px2x();
const QImage& picBugReporterCrashed64px();
const QImage& picBugReporterCrashed64px2x();

} // namespace ProjectImages
