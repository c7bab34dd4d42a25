#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QImage>

class FolderItem;

// Picture helpers shared by the record pictures, the views and the worker threads that load and
// render pictures. None of them changes the picture it is given: a picture may be shared by other
// holders and other threads, so every result is a new picture (or, where stated, the argument itself).
// A picture with an alpha channel keeps its transparency there; a picture without one is opaque.
namespace ExtensionGraphics {

// 72 dots per inch in dots per metre, the resolution every picture helper gives its results.
constexpr int DotsPerMeterAt72Dpi = 2835;

// The picture in a file from outside (one the user chose or dropped, a download), read as
// ReadPictureBytesQOZ reads bytes with the name's extension tried first; null for anything that is
// not a regular file holding a whole picture. A named pipe or a device is refused before it is
// read: it would hold the program for ever. Nothing past the first bytes is read until a reader
// here knows them as a picture (the reader registered under the extension when it can read them,
// else the one the content shows: an extension no reader has, ".php" or ".jfif", says nothing),
// and a file over FolderItemExtension::kLargestTextFile is ignored unread.
QImage ReadPictureFileQOZ(const FolderItem& file);

// The picture in encoded bytes taken in from outside (a file, the clipboard, a drop, a download, an
// import's cover), turned as its orientation tag says; null when the bytes hold no picture or one
// that is not whole. The decoders here give a whole-sized picture for a JPEG, GIF or BMP cut short
// (its lower rows flat grey or black) and report nothing, so wholeness is read from the data's own
// structure: a JPEG's segments and scans reach its end-of-image marker, a GIF's first image reaches
// the empty block that ends its data, a BMP holds the pixel rows its header declares (a run-length
// one reaches its end-of-bitmap code). Other formats are left to their decoders, which refuse a
// cut file. An MNG is no picture here, whatever it holds: its reader sets aside what each object
// inside declares, which nothing outside it can bound. Nor is an ICNS holding more than 256 block
// headers, which its reader scans one by one before it reads a single entry. format, when it names
// a reader here, is tried before the content decides; any other is dropped, so the format judged is
// always the decoding reader's. A JPEG larger than Qt's image allocation limit (a camera's
// full-sized photo) is decoded straight at its size fitted within 1024 x 1024, the most an item
// keeps; other formats that large give null. So do the stored bytes below when no size is asked. A
// JPEG whose decoder must hold every coefficient of its frame before it gives a row (a progressive
// one, or one whose first scan holds fewer components than the frame, or whose first scan header
// the bytes end inside) gives null when those, counted from its frame header, would take more than twice Qt's
// image allocation limit, whatever size it is decoded at; so do the stored bytes below.
QImage ReadPictureBytesQOZ(const QByteArray& bytes, const QByteArray& format = QByteArray());

// Whether the data's own structure shows a JPEG, GIF or BMP to be whole, as ReadPictureBytesQOZ
// judges it; true for bytes it cannot judge (other formats, a BMP header or compression the walk
// does not know), and judged, when given, then says false.
bool isWholePictureData(QByteArrayView data, bool* judged = nullptr);

// The pixel size of the picture the decoder builds from the bytes, in the stored frame (before the
// turn an orientation tag asks), read from their header, whether or not the decode would then be
// refused for its cost; invalid when no reader here knows the bytes, for an MNG or an ICNS that
// ReadPictureBytesQOZ refuses, and when the format tells that size only by decoding, unless
// orDecoded: then such a format is decoded whole to learn it. A GIF's is its logical screen; an
// icon's (ICO, CUR, ICNS) is known only by decoding, its directory naming another size than the
// embedded picture may have.
QSize PictureHeaderSizeQOZ(const QByteArray& bytes, bool orDecoded = false);

// The picture in bytes already stored (a document's, a borrower's photo), turned as its
// orientation tag says, decoded as far as it goes: stored bytes are shown as they are, never
// refused for being cut. scaled, when valid, is the size to decode at, in the stored frame (before
// the turn), which a JPEG decoder reaches at a fraction of the cost. Null when nothing decodes,
// and for an MNG, as above.
QImage DecodeStoredPictureQOZ(const QByteArray& bytes, const QSize& scaled = QSize());

// A picture of the given size with an alpha channel, fully transparent, at 72 dots per inch.
QImage NewPictureQOZ(int width, int height);

// A copy of the picture at 72 dots per inch (returned as is when it already is).
QImage WithResolution72QOZ(const QImage& picture);

// A new picture of the same size and pixels (alpha included) that shares nothing with the source,
// at 72 dots per inch. A null picture gives null (the record pictures copy empty pictures freely).
QImage CloneQOZ(const QImage& picture);

// Fits a picture within width by height. A null picture gives null; a picture of exactly that size
// gives a copy (CloneQOZ); a picture that already fits is returned itself unless enlarge or
// exactSize is set; otherwise it is drawn scaled, keeping its proportions, into a new transparent
// picture of max(floor(W*f), 1) by max(floor(H*f), 1) pixels, f = min(width / max(W, 1),
// height / max(H, 1)). With exactSize the result is exactly width by height (each at least 1) with
// the source stretched over all of it; centre offsets the drawing by half the difference between
// the result and the drawn size, which is nothing while the two are equal. The last flag is read by
// nothing.
QImage ScaleQOZ(const QImage& picture, qint64 width, qint64 height, bool enlarge = false, bool centre = false,
                bool exactSize = false, bool unused = true);
// The size ScaleQOZ gives a picture of size natural for width by height without enlarge or
// exactSize, for pictures drawn straight at that size instead of scaled down to it.
QSize FittedSizeQOZ(const QSize& natural, qint64 width, qint64 height);

// A new picture with the source at a quarter of its opacity (the disabled look), keeping the
// source's resolution. Throws NilObjectException for a null picture.
QImage MakeDisabledQOZ(const QImage& picture);

// A new picture with the red, green and blue of every pixel lowered by 64 levels (at least 0) and
// the transparency kept (the pressed look). Throws NilObjectException for a null picture.
QImage MakePressedQOZ(const QImage& picture);

// A new picture with the same content and transparency, at 72 dots per inch, in the 32-bit format
// with an alpha channel that every drawing operation accepts. Throws NilObjectException for a null
// picture.
QImage MakeLegacyPictureQOZ(const QImage& picture);

// A new picture mirrored left to right. Throws NilObjectException for a null picture.
QImage HMirrorQOZ(const QImage& picture);

// A new picture with red, green and blue inverted and the transparency kept. Throws
// NilObjectException for a null picture.
QImage InvertQOZ(const QImage& picture);

// Whether the desktop shows dark windows, inferred from the application palette (false without a
// GUI application). Main thread only.
bool IsDarkModeQOZ();

} // namespace ExtensionGraphics
