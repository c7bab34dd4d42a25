#include "ExtensionGraphics.h"

#include "FolderItemExtension.h"
#include "OutsideFile.h"
#include "RuntimeException.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ExtensionGraphics {

namespace {

void requirePicture(const QImage& picture, const char* operation)
{
    if (picture.isNull())
        throw NilObjectException(QStringLiteral("%1: no picture").arg(QLatin1String(operation)));
}

void setResolution72(QImage& picture)
{
    if (picture.dotsPerMeterX() != DotsPerMeterAt72Dpi)
        picture.setDotsPerMeterX(DotsPerMeterAt72Dpi);
    if (picture.dotsPerMeterY() != DotsPerMeterAt72Dpi)
        picture.setDotsPerMeterY(DotsPerMeterAt72Dpi);
}

// A format that keeps transparency and that QPainter draws into directly.
QImage paintableCopy(const QImage& picture)
{
    QImage copy = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (copy.constBits() == picture.constBits())
        copy.detach();
    return copy;
}

quint8 byteAt(QByteArrayView data, qsizetype i)
{
    return quint8(data[i]);
}

// How a walk of a JPEG's segments ended: at the end-of-image marker, at the end of the data before
// it, or where the visitor stopped it.
enum class JpegWalkEnd { Whole, Cut, Stopped };

// Walks a JPEG from its start marker: each segment by its length, each scan's coded data up to the
// next marker that is not a stuffed 00 or a restart marker. Markers inside a segment (an EXIF
// thumbnail's own) are never seen. visit(marker, payload) is given each segment that has a length,
// payload being its bytes after the length; it returns false to stop the walk there (before the
// coded data of a scan). cutInside, when given, is set to the marker of a segment whose marker is
// among the bytes but which does not end within them (0 when the walk ends otherwise).
template <typename Visit>
JpegWalkEnd walkJpeg(QByteArrayView data, Visit visit, quint8* cutInside = nullptr)
{
    if (cutInside)
        *cutInside = 0;
    const qsizetype n = data.size();
    qsizetype p = 2;
    while (p < n) {
        if (byteAt(data, p) != 0xFF) {
            // Stray bytes between segments, which the decoder skips as well.
            ++p;
            continue;
        }
        while (p < n && byteAt(data, p) == 0xFF) // fill bytes before a marker
            ++p;
        if (p >= n)
            return JpegWalkEnd::Cut;
        const quint8 marker = byteAt(data, p++);
        if (marker == 0xD9)
            return JpegWalkEnd::Whole;
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        const bool lengthCut = n - p < 2;
        const qsizetype length = lengthCut ? 0 : (qsizetype(byteAt(data, p)) << 8) | byteAt(data, p + 1);
        if (lengthCut || (length >= 2 && n - p < length)) {
            if (cutInside)
                *cutInside = marker;
            return JpegWalkEnd::Cut;
        }
        if (length < 2)
            return JpegWalkEnd::Cut;
        if (!visit(marker, data.sliced(p + 2, length - 2)))
            return JpegWalkEnd::Stopped;
        p += length;
        if (marker != 0xDA)
            continue;
        // The scan's coded data.
        for (;;) {
            const void* found = std::memchr(data.data() + p, 0xFF, size_t(n - p));
            if (!found)
                return JpegWalkEnd::Cut;
            p = static_cast<const char*>(found) - data.data();
            if (p + 1 >= n)
                return JpegWalkEnd::Cut;
            const quint8 next = byteAt(data, p + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                p += 2;
            else if (next == 0xFF)
                ++p;
            else
                break; // the marker after the scan
        }
    }
    return JpegWalkEnd::Cut;
}

// Only reaching the end-of-image marker makes a JPEG whole: a file lacking just that marker cannot
// be told from one cut there. Whatever follows the marker does not count.
bool jpegIsWhole(QByteArrayView data)
{
    return walkJpeg(data, [](quint8, QByteArrayView) { return true; }) == JpegWalkEnd::Whole;
}

// The bytes libjpeg sets aside, and zeroes, for every coefficient of the frame before it gives a
// single row, as it does when it must see more than one scan first: for a progressive frame, or
// one whose first scan names fewer components than the frame has. It asks for them whatever size
// the picture is decoded at, so a header of a few bytes declaring a huge frame costs gigabytes.
// Counted from the first frame header, as libjpeg takes that one: per component, its 8 x 8 blocks
// at its sampling, rounded up to whole sampling units, at 64 coefficients of 2 bytes. 0 when none
// is needed, and for bytes in which no frame header or scan is found or whose frame the decoder
// refuses before it sets anything aside. A scan header lowers the count only when it is read
// whole: where the bytes end inside the first one, libjpeg reads the missing bytes from the
// end-of-image markers its source then gives, takes a scan of fewer components than the frame and
// sets the buffer aside all the same, so such a header counts as one (the bytes hold no coded data
// to lose).
qint64 jpegCoefficientBufferBytes(QByteArrayView data)
{
    if (data.size() < 2 || byteAt(data, 0) != 0xFF || byteAt(data, 1) != 0xD8)
        return 0;
    QByteArrayView frame;
    bool frameFound = false;
    bool progressive = false;
    int scanComponents = 0;
    quint8 cutInside = 0;
    walkJpeg(data, [&](quint8 marker, QByteArrayView payload) {
        // A scan ends the headers; a scan before any frame is refused by the decoder.
        if (marker == 0xDA) {
            scanComponents = payload.isEmpty() ? 0 : byteAt(payload, 0);
            return false;
        }
        // Every start-of-frame marker: C0 to CF but the Huffman tables (C4), the reserved C8 and
        // the arithmetic conditioning (CC).
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame && !frameFound) {
            frameFound = true;
            frame = payload;
            progressive = marker == 0xC2 || marker == 0xCA;
        }
        return true;
    }, &cutInside);
    const bool scanCut = frameFound && cutInside == 0xDA;
    if (!frameFound || (scanComponents == 0 && !scanCut) || frame.size() < 6)
        return 0;
    const qint64 height = (qint64(byteAt(frame, 1)) << 8) | byteAt(frame, 2);
    const qint64 width = (qint64(byteAt(frame, 3)) << 8) | byteAt(frame, 4);
    const int components = byteAt(frame, 5);
    if (components == 0 || frame.size() < 6 + 3 * components || width == 0 || height == 0)
        return 0;
    if (!progressive && !scanCut && scanComponents >= components)
        return 0;
    qint64 maxH = 1;
    qint64 maxV = 1;
    for (int c = 0; c < components; ++c) {
        const quint8 sampling = byteAt(frame, 6 + 3 * c + 1);
        const qint64 h = sampling >> 4;
        const qint64 v = sampling & 0x0F;
        if (h < 1 || h > 4 || v < 1 || v > 4)
            return 0;
        maxH = std::max(maxH, h);
        maxV = std::max(maxV, v);
    }
    const auto divideRoundingUp = [](qint64 a, qint64 b) { return (a + b - 1) / b; };
    const auto roundUp = [&](qint64 a, qint64 b) { return divideRoundingUp(a, b) * b; };
    qint64 blocks = 0;
    for (int c = 0; c < components; ++c) {
        const quint8 sampling = byteAt(frame, 6 + 3 * c + 1);
        const qint64 h = sampling >> 4;
        const qint64 v = sampling & 0x0F;
        const qint64 across = divideRoundingUp(width * h, maxH * 8);
        const qint64 down = divideRoundingUp(height * v, maxV * 8);
        blocks += roundUp(across, h) * roundUp(down, v);
    }
    constexpr qint64 kBlockBytes = 64 * 2;
    return blocks * kBlockBytes;
}

quint32 littleEndian(QByteArrayView data, qsizetype at, int bytes);

// A GIF's first image (the one shown) reaches the empty block that ends its data; the trailer
// byte after it may be missing, as the decoder does not need it. screen, when given, is set to the
// size of the picture the decoder builds: the logical screen, a side given as 0 being the first
// image's far edge on that side; invalid when the bytes end before that is known, or it is empty.
bool gifIsWhole(QByteArrayView data, QSize* screen = nullptr)
{
    const qsizetype n = data.size();
    if (screen)
        *screen = QSize();
    constexpr qsizetype kHeaderAndScreen = 13;
    if (n < kHeaderAndScreen)
        return false;
    const int screenWidth = int(littleEndian(data, 6, 2));
    const int screenHeight = int(littleEndian(data, 8, 2));
    if (screen && screenWidth > 0 && screenHeight > 0)
        *screen = QSize(screenWidth, screenHeight);
    const auto colourTable = [](quint8 flags) { return (flags & 0x80) ? 3 * (qsizetype(2) << (flags & 7)) : 0; };
    qsizetype p = kHeaderAndScreen + colourTable(byteAt(data, 10));
    // Skips data sub-blocks; true when the empty block that ends them is there.
    const auto subBlocksEnd = [&] {
        while (p < n) {
            const quint8 size = byteAt(data, p++);
            if (size == 0)
                return true;
            p += size;
        }
        return false;
    };
    while (p < n) {
        const quint8 block = byteAt(data, p++);
        if (block == 0x21) { // an extension: its label, then sub-blocks
            ++p;
            if (!subBlocksEnd())
                return false;
        } else if (block == 0x2C) { // the image: descriptor, colours, code size, data
            if (screen && (screenWidth == 0 || screenHeight == 0) && n - p >= 8) {
                const auto farEdge = [&](qsizetype at) {
                    return int(littleEndian(data, p + at, 2) + littleEndian(data, p + at + 4, 2));
                };
                const int width = screenWidth > 0 ? screenWidth : farEdge(0);
                const int height = screenHeight > 0 ? screenHeight : farEdge(2);
                if (width > 0 && height > 0)
                    *screen = QSize(width, height);
            }
            if (n - p < 9)
                return false;
            p += 9 + colourTable(byteAt(data, p + 8));
            ++p;
            return subBlocksEnd();
        } else {
            return false; // the trailer before any image, or no block at all
        }
    }
    return false;
}

quint32 littleEndian(QByteArrayView data, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | byteAt(data, at + i);
    return value;
}

// A BMP holds the pixel rows its header declares from its pixel offset on; a run-length one
// reaches its end-of-bitmap code. Headers and compressions the decoder does not know are left to
// it.
bool bmpIsWhole(QByteArrayView data, bool& judged)
{
    const qsizetype n = data.size();
    constexpr qsizetype kFileHeader = 14;
    if (n < kFileHeader + 4)
        return false;
    const qint64 offset = littleEndian(data, 10, 4);
    const quint32 infoSize = littleEndian(data, kFileHeader, 4);
    qint64 width = 0;
    qint64 height = 0;
    qint64 bits = 0;
    quint32 compression = 0;
    if (infoSize == 12) {
        if (n < kFileHeader + 12)
            return false;
        width = littleEndian(data, 18, 2);
        height = qint16(littleEndian(data, 20, 2));
        bits = littleEndian(data, 24, 2);
    } else if (infoSize >= 40) {
        if (n < kFileHeader + 40)
            return false;
        width = qint32(littleEndian(data, 18, 4));
        height = qint32(littleEndian(data, 22, 4));
        bits = littleEndian(data, 28, 2);
        compression = littleEndian(data, 30, 4);
    } else {
        judged = false;
        return true;
    }
    if (offset > n)
        return false;
    const qint64 rows = height < 0 ? -height : height;
    constexpr quint32 kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3, kAlphaBitFields = 6;
    if (compression == kRGB || compression == kBitFields || compression == kAlphaBitFields) {
        if (width <= 0 || bits <= 0) {
            judged = false;
            return true;
        }
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        return rows <= (n - offset) / rowBytes;
    }
    if (compression != kRLE8 && compression != kRLE4) {
        judged = false;
        return true;
    }
    qsizetype p = offset;
    while (n - p >= 2) {
        const quint8 count = byteAt(data, p);
        const quint8 code = byteAt(data, p + 1);
        p += 2;
        if (count != 0 || code == 0) // a run, or the end of a line
            continue;
        if (code == 1) // the end of the bitmap
            return true;
        if (code == 2) { // a move by the next two bytes
            p += 2;
            continue;
        }
        // code pixels given one by one, padded to a whole word.
        const qsizetype bytes = compression == kRLE8 ? code : (code + 1) / 2;
        p += bytes + (bytes & 1);
    }
    return false;
}

// Whether a picture of that size takes more than Qt's image allocation limit, counted as Qt
// counts it for a decoded picture: four bytes a pixel.
bool exceedsAllocationLimit(const QSize& size)
{
    const qint64 limit = QImageReader::allocationLimit();
    return limit > 0 && qint64(size.width()) * qint64(size.height()) * 4 > (limit << 20);
}

// The formats Qt reads here that the program does not decode. An MNG's reader builds each object
// the file holds at the size the object declares, whatever the canvas shown, and hands a JNG's data
// to a JPEG decoder of its own, so a file of a hundred bytes costs gigabytes and nothing outside
// the reader can bound it; no cover or photo comes in it.
bool decodedHere(const QByteArray& format)
{
    static const QList<QByteArray> notDecoded = {"mng"};
    return !notDecoded.contains(format.toLower());
}

// Whether a reader here is registered under the name. Given any other name, Qt picks the reader by
// the content and still answers the name as the format, so such a name says nothing of the reader
// that decodes.
bool isReaderName(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    // The readers are the plugins found at the first ask, lowered once: every decode asks.
    static const QList<QByteArray> formats = [] {
        QList<QByteArray> lowered = QImageReader::supportedImageFormats();
        for (QByteArray& format : lowered)
            format = format.toLower();
        return lowered;
    }();
    return formats.contains(name.toLower());
}

// Whether the reader made, by the name given or by the content, is one whose pictures are decoded
// here; nothing past the first bytes is read to tell.
bool decodedHere(QImageReader& reader)
{
    return decodedHere(reader.format());
}

bool isJpeg(const QByteArray& format)
{
    const QByteArray lower = format.toLower();
    return lower == "jpeg" || lower == "jpg";
}

bool isJpeg(QImageReader& reader)
{
    return isJpeg(reader.format());
}

quint32 bigEndian(QByteArrayView data, qsizetype at)
{
    return (quint32(byteAt(data, at)) << 24) | (quint32(byteAt(data, at + 1)) << 16) |
           (quint32(byteAt(data, at + 2)) << 8) | quint32(byteAt(data, at + 3));
}

// The most block headers an ICNS may hold here. Qt's reader scans every header of the file before it
// reads a single entry, at a cost of tens of microseconds each; an icon holds a few dozen, and this
// many cost it under 10 ms.
constexpr qint64 kMostIcnsHeaders = 256;

// Whether the bytes are an ICNS that is no picture here: one whose own header declares a length
// under a header's or past the bytes, which the reader refuses too, or one holding more block
// headers than the reader is let scan. Counted are each block of the top-level chain, each block
// inside an icon variant container and each entry of a table of contents. The reader bounds the
// top-level chain by the declared length, so the chain ends there, or at a length under a header's
// or past it, where the reader stops as well. Past the declared length the reader hardly checks a
// length and walks a container to the end of the bytes; after a table of contents that holds no
// whole number of entries it goes on from its last whole entry, off the chain walked here. From
// either point the bytes left count one header for every 8 of them: the reader reads its headers
// in order through the bytes, so it parses no more than that. The walk stops as soon as the count
// is over.
bool icnsHoldsTooManyHeaders(QByteArrayView data)
{
    constexpr qsizetype kHeader = 8;
    if (!data.startsWith("icns"))
        return false;
    if (data.size() < kHeader)
        return true;
    const qint64 declared = bigEndian(data, 4);
    if (declared < kHeader || declared > data.size())
        return true;
    qint64 count = 0;
    // Where the bytes left to the end stop being walked and are counted by their size.
    qsizetype counted = qsizetype(declared);
    // Walks the chain of blocks from at to end; false once the count is over.
    const auto walk = [&](qsizetype at, qsizetype end, bool top, const auto& self) -> bool {
        while (end - at >= kHeader) {
            const QByteArrayView type = data.sliced(at, 4);
            const qint64 length = bigEndian(data, at + 4);
            if (++count > kMostIcnsHeaders)
                return false;
            if (top && type == "TOC ") {
                if (length >= kHeader && (length - kHeader) % kHeader != 0) {
                    counted = at + kHeader;
                    return true;
                }
                // The reader takes the entries the table's length declares, whether or not the
                // bytes hold them.
                count += std::max<qint64>(length / kHeader - 1, 0);
                if (count > kMostIcnsHeaders)
                    return false;
            }
            if (length < kHeader || length > end - at)
                return true;
            const bool variants =
                type == "tile" || type == "over" || type == "open" || type == "drop" || type == "odrp";
            if (top && variants) {
                if (!self(at + kHeader, at + qsizetype(length), false, self))
                    return false;
            }
            at += qsizetype(length);
        }
        return true;
    };
    if (!walk(kHeader, qsizetype(declared), true, walk))
        return true;
    count += (data.size() - counted + kHeader - 1) / kHeader;
    return count > kMostIcnsHeaders;
}

// The readers whose header tells the size of the picture their decoder builds. Others answer a
// size their decoder does not follow: a GIF's first frame where the decoder builds its whole screen,
// an icon's directory entry where it decodes the embedded PNG at its own size.
bool headerGivesDecodedSize(const QByteArray& format)
{
    static const QList<QByteArray> sized = {"jpeg", "jpg",  "png", "bmp", "tif", "tiff",
                                            "webp", "pbm",  "pgm", "ppm", "xbm", "xpm", "wbmp"};
    return sized.contains(format.toLower());
}

// The one decoder of picture bytes: turned as the picture's orientation tag says, within Qt's
// image allocation limit.
QImage decode(const QByteArray& bytes, const QByteArray& format, const QSize& scaled)
{
    // A JPEG's buffer of coefficients is set aside before Qt asks its limit of the picture. Twice
    // the limit, as a pixel's coefficients take at most 8 bytes (4 components of 2) where Qt
    // counts a picture's pixel at 4: no JPEG that Qt decodes whole is refused here.
    if (const qint64 limit = QImageReader::allocationLimit();
        limit > 0 && jpegCoefficientBufferBytes(bytes) > 2 * (limit << 20))
        return QImage();
    if (icnsHoldsTooManyHeaders(bytes))
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    // A name no reader is registered under is dropped: the content decides, and the format judged
    // below is the decoding reader's.
    QImageReader reader(&buffer, isReaderName(format) ? format : QByteArray());
    if (!decodedHere(reader))
        return QImage();
    reader.setAutoTransform(true);
    // Qt scales before it turns, so the size asked is in the stored frame.
    if (scaled.isValid()) {
        reader.setScaledSize(scaled);
    } else if (const QSize size = reader.size(); size.isValid() && exceedsAllocationLimit(size) && isJpeg(reader)) {
        // A camera's full-sized photo is more than Qt lets a picture take. No picture keeps more
        // than 1024 x 1024, and the JPEG reader reaches that size while it decodes, never holding
        // the whole: other readers allocate the whole picture first, so they stay refused.
        reader.setScaledSize(FittedSizeQOZ(size, 1024, 1024));
    }
    return reader.read();
}

// The format of the reader that knows the picture at the device's start, judged on its first
// bytes: the one the name's extension gives when a reader is registered under it and can read them,
// else the one the content shows (a PNG saved under a ".jpg" name, any picture under a name no
// reader has); empty when no reader here knows them, or when the one that does is of a format not
// decoded here. The device is left at its start.
QByteArray pictureFormatOf(QIODevice& device, const QByteArray& extension)
{
    QByteArray format;
    if (isReaderName(extension)) {
        QImageReader named(&device, extension);
        if (named.canRead())
            format = extension;
    }
    if (format.isEmpty() && device.seek(0)) {
        QImageReader content(&device);
        content.setDecideFormatFromContent(true);
        if (content.canRead())
            format = content.format();
    }
    if (!device.seek(0) || !decodedHere(format))
        return QByteArray();
    return format;
}

} // namespace

bool isWholePictureData(QByteArrayView data, bool* judged)
{
    bool walked = true;
    bool whole = true;
    if (data.size() >= 2 && byteAt(data, 0) == 0xFF && byteAt(data, 1) == 0xD8)
        whole = jpegIsWhole(data);
    else if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        whole = gifIsWhole(data);
    else if (data.startsWith("BM"))
        whole = bmpIsWhole(data, walked);
    else
        walked = false;
    if (judged)
        *judged = walked;
    return whole;
}

QSize PictureHeaderSizeQOZ(const QByteArray& bytes, bool orDecoded)
{
    if (bytes.isEmpty() || icnsHoldsTooManyHeaders(bytes))
        return QSize();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return QSize();
    // Asked before the size: Qt's icon reader answers no format once its size was read.
    const QByteArray format = reader.format().toLower();
    if (!decodedHere(format))
        return QSize();
    if (format == "gif") {
        // The decoder builds the whole logical screen, whatever the first frame covers.
        QSize screen;
        gifIsWhole(bytes, &screen);
        if (screen.isValid() || !orDecoded)
            return screen;
    } else if (headerGivesDecodedSize(format)) {
        const QSize size = reader.size();
        if (size.isValid() || !orDecoded)
            return size;
    } else if (!orDecoded) {
        return QSize();
    }
    const QImage whole = reader.read();
    return whole.isNull() ? QSize() : whole.size();
}

QImage ReadPictureFileQOZ(const FolderItem& file)
{
    OutsideFile source(file);
    if (!source.isOpen())
        return QImage();
    // Only the first bytes are read until a reader here knows them as a picture: a film or a disk
    // image chosen by mistake is ignored unread.
    const QByteArray format = pictureFormatOf(source.device(), QFileInfo(file.path()).suffix().toLatin1());
    // The pixels of any picture the allocation limit lets through fit in far less than this, so a
    // larger file is mostly something else.
    if (format.isEmpty() || source.size() > FolderItemExtension::kLargestTextFile || !source.device().seek(0))
        return QImage();
    // The size the checked descriptor reported, and no more should the file grow: a read sets aside
    // all it is asked for before it reads.
    return ReadPictureBytesQOZ(source.device().read(source.size()), format);
}

QImage ReadPictureBytesQOZ(const QByteArray& bytes, const QByteArray& format)
{
    if (bytes.isEmpty() || !isWholePictureData(bytes))
        return QImage();
    return decode(bytes, format, QSize());
}

QImage DecodeStoredPictureQOZ(const QByteArray& bytes, const QSize& scaled)
{
    if (bytes.isEmpty())
        return QImage();
    return decode(bytes, QByteArray(), scaled);
}

QImage NewPictureQOZ(int width, int height)
{
    QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    setResolution72(picture);
    return picture;
}

QImage WithResolution72QOZ(const QImage& picture)
{
    if (picture.isNull())
        return picture;
    QImage result = picture;
    setResolution72(result);
    return result;
}

QImage CloneQOZ(const QImage& picture)
{
    if (picture.isNull())
        return QImage();
    QImage copy = picture.copy();
    setResolution72(copy);
    return copy;
}

QImage ScaleQOZ(const QImage& picture, qint64 width, qint64 height, bool enlarge, bool centre, bool exactSize,
                bool unused)
{
    Q_UNUSED(unused);
    if (picture.isNull())
        return QImage();
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    if (w == width && h == height)
        return CloneQOZ(picture);

    const double f = std::min(double(width) / double(std::max<qint64>(w, 1)),
                              double(height) / double(std::max<qint64>(h, 1)));
    // Sizes are worked out in floating point: a wild request must not overflow an integer.
    double sizeX = 0;
    double sizeY = 0;
    if (w <= width && h <= height && !enlarge) {
        if (!exactSize)
            return picture;
        sizeX = double(w);
        sizeY = double(h);
    } else {
        sizeX = std::max(std::floor(double(w) * f), 1.0);
        sizeY = std::max(std::floor(double(h) * f), 1.0);
    }
    if (exactSize) {
        // The source is stretched over the whole result.
        sizeX = std::max(double(width), 1.0);
        sizeY = std::max(double(height), 1.0);
    }
    // Results are bounded by the request; clamp so a wild request cannot ask for gigabytes. Both
    // sides shrink by one factor, so the picture keeps its shape.
    constexpr double limit = 32768;
    if (sizeX >= sizeY && sizeX > limit) {
        sizeY = std::max(std::floor(sizeY * limit / sizeX), 1.0);
        sizeX = limit;
    } else if (sizeY > limit) {
        sizeX = std::max(std::floor(sizeX * limit / sizeY), 1.0);
        sizeY = limit;
    }
    const qint64 drawnWidth = qint64(sizeX);
    const qint64 drawnHeight = qint64(sizeY);
    const int resultWidth = int(drawnWidth);
    const int resultHeight = int(drawnHeight);

    QImage result(resultWidth, resultHeight, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int offsetX = centre ? (resultWidth - int(drawnWidth)) / 2 : 0;
    const int offsetY = centre ? (resultHeight - int(drawnHeight)) / 2 : 0;
    painter.drawImage(QRect(offsetX, offsetY, int(drawnWidth), int(drawnHeight)), picture);
    painter.end();
    return result;
}

QSize FittedSizeQOZ(const QSize& natural, qint64 width, qint64 height)
{
    if (natural.isEmpty())
        return QSize();
    const qint64 w = natural.width();
    const qint64 h = natural.height();
    if ((w == width && h == height) || (w <= width && h <= height))
        return natural;
    const double f = std::min(double(width) / double(w), double(height) / double(h));
    return QSize(int(std::max(std::floor(double(w) * f), 1.0)), int(std::max(std::floor(double(h) * f), 1.0)));
}

QImage MakeDisabledQOZ(const QImage& picture)
{
    requirePicture(picture, "MakeDisabledQOZ");
    QImage result(picture.width(), picture.height(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    result.setDotsPerMeterX(picture.dotsPerMeterX());
    result.setDotsPerMeterY(picture.dotsPerMeterY());
    QPainter painter(&result);
    painter.setOpacity(0.25);
    painter.drawImage(QRect(0, 0, picture.width(), picture.height()), picture);
    painter.end();
    return result;
}

QImage MakePressedQOZ(const QImage& picture)
{
    requirePicture(picture, "MakePressedQOZ");
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    if (result.constBits() == picture.constBits())
        result.detach();
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(std::max(qRed(p) - 64, 0), std::max(qGreen(p) - 64, 0), std::max(qBlue(p) - 64, 0),
                            qAlpha(p));
        }
    }
    result = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    setResolution72(result);
    return result;
}

QImage MakeLegacyPictureQOZ(const QImage& picture)
{
    requirePicture(picture, "MakeLegacyPictureQOZ");
    QImage result = paintableCopy(picture);
    setResolution72(result);
    return result;
}

QImage HMirrorQOZ(const QImage& picture)
{
    requirePicture(picture, "HMirrorQOZ");
    QImage result = picture.mirrored(true, false);
    setResolution72(result);
    return result;
}

QImage InvertQOZ(const QImage& picture)
{
    requirePicture(picture, "InvertQOZ");
    QImage result = picture.copy();
    // Inverting a premultiplied picture works on its unpremultiplied colours, so transparent and
    // translucent areas keep their transparency.
    result.invertPixels(QImage::InvertRgb);
    setResolution72(result);
    return result;
}

bool IsDarkModeQOZ()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace ExtensionGraphics
