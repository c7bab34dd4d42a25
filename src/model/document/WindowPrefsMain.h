#pragma once

#include "Dictionary.h"

#include <QString>

// The saved state of one document's main window: its place and size, the divider, how the library
// is shown, the View switches, the collection viewed last and the loan calendar's id. Kept in the
// settings per document path (setting "WindowMainData"), never in the document.
class WindowPrefsMain
{
public:
    // A fresh record: the values of Reset, everything else zero, empty or false.
    WindowPrefsMain();
    // A record read from one stored dictionary; a missing key keeps the value a stored record
    // without it stands for. Never fresh.
    explicit WindowPrefsMain(const Dictionary& dict);

    // Sets the fresh-record values; the geometry, path and toolbar fields are not touched.
    void Reset();
    // The 22 stored keys (every field but Fresh).
    Dictionary ExportAsDictionary() const;
    // An independent copy, Fresh included.
    WindowPrefsMain DuplicateMe() const { return *this; }

    qint64 Height = 0;
    qint64 Width = 0;
    qint64 X = 0;
    qint64 Y = 0;
    qint64 DivLeft = 0;
    qint64 DivMain = 0;
    qint64 DivVert = 0;
    QString FilePath;
    qint64 ToolbarViewMode = 0;
    bool ToolbarHidden = false;
    qint64 ToolbarViewSize = 0;
    qint64 LibraryViewMode = 0;
    bool Fresh = false;
    bool ShowCollectionCounts = false;
    bool ShowDuplicates = false;
    bool ShowGridlines = false;
    bool ShowLinksToWeb = false;
    bool UseSmallIconsCollections = false;
    bool ShowStatusBar = false;
    qint64 GallerySize = 0;
    QString LastViewedCollectionUID;
    QString CalendarUID;
    bool ShowCustomItemImages = false;
};
