#pragma once

#include "WindowQOZ.h"

class HTMLViewerQOZ;
class QUrl;

// The program's release history, the page "versionhistory.html" that ships with it, in a floating
// window that the viewer fills. Links leave through the program's one opener.
class wndVersionHistory : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndVersionHistory(QWidget* parent = nullptr);

    HTMLViewerQOZ* htmlMessage = nullptr;

    // Shows the page of the file at url (a local file).
    void LoadURL(const QUrl& url);
};
