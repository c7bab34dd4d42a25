#pragma once

#include "PictureQOZ.h"

#include <QFont>
#include <QImage>

class QPainter;
class TK3Record;

// An item as pictures: its kind icon, its box art with the product picture or its name on the
// cover and the "BORROWED" band, and the bounded storing of a new product picture. Safe on any
// thread: every call composes a new picture from the item and the shared artwork.
namespace TK3RecordPictures {

// Display modes: 0 the large box cut to its crop rectangle (cover flow, drag, print, HTML),
// 1 the small box (list rows), 2 the whole large box (gallery shelves).
enum DisplayMode : qint64 { ModeCoverFlow = 0, ModeList = 1, ModeGallery = 2 };

// The kind icon (16 pixels when small, else 32) with its twin; a null pair for no kind.
PictureQOZ GetGenericIcon(qint64 recordType, bool small);

// Stores pic as the item's product picture, reduced to fit 1024 by 1024 (never enlarged); a null
// picture clears it.
void AssignNewImage(TK3Record& item, const QImage& pic);

// The item's display picture fitted within width by height (-1, -1: natural size), never
// enlarged. selected asks for the bare box. A null image for a record without box art or a
// mode other than 0, 1 or 2. The gallery's and cover flow's pictures are drawn on a canvas of
// the fitted size (the box art, the product picture and the texts at that size); the list's small
// box is composed at its artwork size and scaled.
QImage GetItemImageForDisplay(const TK3Record& item, bool selected, qint64 width, qint64 height, qint64 mode,
                              bool borrowed);
// The picture fitted within twice the size (the twin), and the twin's size fitted within width
// by height; in the gallery and cover flow each is drawn at its own size, in the list the twin is
// reduced.
PictureQOZ GetItemImageForDisplayRetina(const TK3Record& item, bool selected, qint64 width, qint64 height,
                                        qint64 mode, bool borrowed);

// The artwork size of the item's picture in the cover flow (mode 0: the crop rectangle) or the
// gallery (mode 2: the whole large box); an empty size for other modes or a record without box art.
QSize LargeArtworkSize(const TK3Record& item, qint64 mode);
// Draws the item's cover-flow or gallery picture onto g at its origin, size pixels for the artwork
// size: the box, the product picture (decoded by the caller, null for none) straight at that size,
// and the extras laid out at that size. False (nothing drawn) for other modes or no box art.
bool PaintItemImage(const TK3Record& item, const QImage& product, QPainter& g, const QSize& size, qint64 mode,
                    bool selected, bool borrowed);

// Draws the title (drawTitle) and the "BORROWED" band (borrowed) into the cover area of the
// item's box drawn in g, whose pixels are scale times the artwork's. Leaves g clipped to the
// cover area with its origin at the area's corner. False (and nothing drawn) for a record without
// box art. The title's margins are 6 pixels times marginScale: a picture drawn at the size it is
// shown at passes its scale, so the title sits where it sat on the artwork-sized picture.
bool DrawExtras(const TK3Record& item, QPainter& g, double scale, qint64 mode, bool drawTitle, bool borrowed,
                double marginScale = 1.0);

// The bold face used for the texts on the cover: a sans-serif family that is installed wherever
// the program runs, at size pixels.
QFont CoverFont(int pixelSize);
// The pixel size the "BORROWED" band uses for a cover width: the smallest size at which the text
// is at least 0.9 of the width; never more than maxSize, also when the text measures nothing.
int BorrowedFontSize(double coverWidth, int maxSize);

} // namespace TK3RecordPictures
