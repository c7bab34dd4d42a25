#include "WindowPrefsMain.h"

#include <algorithm>

WindowPrefsMain::WindowPrefsMain()
{
    Reset();
}

WindowPrefsMain::WindowPrefsMain(const Dictionary& dict)
{
    Reset();
    const auto integer = [&dict](const char* key, qint64 fallback) {
        return dict.value(QString::fromLatin1(key), fallback).toLongLong();
    };
    const auto flag = [&dict](const char* key, bool fallback) {
        return dict.value(QString::fromLatin1(key), fallback).toBool();
    };
    const auto text = [&dict](const char* key) { return dict.value(QString::fromLatin1(key), QString()).toString(); };
    DivLeft = integer("DivLeft", 0);
    DivMain = integer("DivMain", 0);
    DivVert = integer("DivVert", 0);
    Fresh = false;
    GallerySize = integer("GallerySize", 196);
    Height = integer("Height", 0);
    LibraryViewMode = integer("LibraryViewMode", 1);
    ToolbarHidden = flag("ToolbarHidden", false);
    ToolbarViewMode = integer("ToolbarViewMode", 0);
    ToolbarViewSize = integer("ToolbarViewSize", 0);
    ShowCollectionCounts = flag("ShowCollectionCounts", true);
    ShowDuplicates = flag("ShowDuplicates", false);
    ShowGridlines = flag("ShowGridlines", false);
    ShowCustomItemImages = flag("ShowCustomItemImages", true);
    ShowLinksToWeb = flag("ShowLinksToWeb", true);
    ShowStatusBar = flag("ShowStatusBar", true);
    FilePath = text("FilePath");
    UseSmallIconsCollections = flag("UseSmallIconsCollections", true);
    Width = integer("Width", 0);
    X = integer("X", 0);
    Y = integer("Y", 0);
    LastViewedCollectionUID = text("LastViewedCollectionUID");
    CalendarUID = text("CalendarUID");
    GallerySize = std::clamp<qint64>(GallerySize, 64, 512);
}

void WindowPrefsMain::Reset()
{
    LibraryViewMode = 1;
    GallerySize = 196;
    ShowCollectionCounts = true;
    ShowLinksToWeb = true;
    ShowStatusBar = true;
    ShowGridlines = true;
    ShowCustomItemImages = true;
    UseSmallIconsCollections = true;
    Fresh = true;
    CalendarUID.clear();
    LastViewedCollectionUID = QStringLiteral("MASTERLIBRARY");
}

Dictionary WindowPrefsMain::ExportAsDictionary() const
{
    Dictionary dict;
    dict.insert(QStringLiteral("DivLeft"), DivLeft);
    dict.insert(QStringLiteral("DivMain"), DivMain);
    dict.insert(QStringLiteral("DivVert"), DivVert);
    dict.insert(QStringLiteral("GallerySize"), GallerySize);
    dict.insert(QStringLiteral("Height"), Height);
    dict.insert(QStringLiteral("LibraryViewMode"), LibraryViewMode);
    dict.insert(QStringLiteral("ShowCollectionCounts"), ShowCollectionCounts);
    dict.insert(QStringLiteral("ShowDuplicates"), ShowDuplicates);
    dict.insert(QStringLiteral("ShowGridlines"), ShowGridlines);
    dict.insert(QStringLiteral("ShowCustomItemImages"), ShowCustomItemImages);
    dict.insert(QStringLiteral("ShowLinksToWeb"), ShowLinksToWeb);
    dict.insert(QStringLiteral("ShowStatusBar"), ShowStatusBar);
    dict.insert(QStringLiteral("ToolbarHidden"), ToolbarHidden);
    dict.insert(QStringLiteral("ToolbarViewSize"), ToolbarViewSize);
    dict.insert(QStringLiteral("ToolbarViewMode"), ToolbarViewMode);
    dict.insert(QStringLiteral("UseSmallIconsCollections"), UseSmallIconsCollections);
    dict.insert(QStringLiteral("FilePath"), FilePath);
    dict.insert(QStringLiteral("Width"), Width);
    dict.insert(QStringLiteral("X"), X);
    dict.insert(QStringLiteral("Y"), Y);
    dict.insert(QStringLiteral("CalendarUID"), CalendarUID);
    dict.insert(QStringLiteral("LastViewedCollectionUID"), LastViewedCollectionUID);
    return dict;
}
