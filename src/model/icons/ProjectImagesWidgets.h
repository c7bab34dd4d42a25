#pragma once

#include <QImage>
#include <QString>

// The pictures of the drawn widgets. The small arrow and the resize grip are drawn in code on first
// use and kept; the program's icon is a file, "picAppIcon.png" (and "picAppIcon@2x.png"), in the
// program's image folder, loaded on the first call that finds it and then kept. While it cannot be
// loaded the accessor returns a null image and looks again at the next call.
namespace ProjectImages {

const QImage& imgDownArrow();
const QImage& imgDownArrow2x();
const QImage& picBorderlessResizer();
const QImage& picBorderlessResizer2x();
// The glyphs of the buttons under the collections sidebar (add, remove, actions), 16 points square.
const QImage& picModernSidebarAdd();
const QImage& picModernSidebarAdd2x();
const QImage& picModernSidebarTrash();
const QImage& picModernSidebarTrash2x();
const QImage& picModernSidebarGear();
const QImage& picModernSidebarGear2x();
QImage picAppIcon();
QImage picAppIcon2x();

// The folder of the program's picture files: "images" beside the executable unless set (tests set
// their own). An empty text restores the default.
void SetImageFolderQOZ(const QString& folder);
QString ImageFolderQOZ();

} // namespace ProjectImages
