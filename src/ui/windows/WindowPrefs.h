#pragma once

#include <QString>

// The saved state of one window as read back from the settings store. The geometry stays text,
// exactly as stored; an empty text means that no value is known.
class WindowPrefs
{
public:
    QString Top;
    QString Left;
    QString Width;
    QString Height;
    bool ToolbarVisible = true;
    qint64 ToolbarViewMode = 1;
    qint64 LastPanel = 0;
    qint64 ToolbarViewSize = 1;
};
