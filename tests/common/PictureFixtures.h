#pragma once

// Picture files as other programs and cameras write them, whole and cut short, for the tests of
// the roads a picture takes into the program. Every picture is a band of red along its top and one
// of blue along its bottom over white, so that a turn shows as the edge the red lies on and a cut
// as the blue band gone.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPainter>
#include <QSize>
#include <QString>

namespace PictureFixtures {

inline QImage banded(int width = 400, int height = 300)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    const int band = height / 10;
    painter.fillRect(0, 0, width, band, QColor(255, 0, 0));
    painter.fillRect(0, height - band, width, band, QColor(0, 0, 255));
    return picture;
}

inline QByteArray encode(const QImage& picture, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (progressive)
        writer.setProgressiveScanWrite(true);
    writer.write(picture);
    return bytes;
}

inline QByteArray bigEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

inline QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// An IFD entry of a big-endian TIFF: tag, type (3 SHORT, 4 LONG), count 1, value.
inline QByteArray ifdEntry(quint16 tag, quint16 type, quint32 value)
{
    return bigEndian(tag, 2) + bigEndian(type, 2) + bigEndian(1, 4) +
           (type == 3 ? bigEndian(value, 2) + QByteArray(2, '\0') : bigEndian(value, 4));
}

// The JPEG with an EXIF segment right after its start marker: orientation tag (1 to 8) in the
// first directory and, when given, a thumbnail (a JPEG of its own, markers and all) in the second.
inline QByteArray withExif(const QByteArray& jpeg, int orientation, const QByteArray& thumbnail = QByteArray())
{
    QByteArray tiff = QByteArray("MM\0\x2A", 4) + bigEndian(8, 4);
    constexpr quint32 kFirstEnd = 8 + 2 + 12 + 4;
    tiff += bigEndian(1, 2) + ifdEntry(0x0112, 3, quint32(orientation));
    if (thumbnail.isEmpty()) {
        tiff += bigEndian(0, 4);
    } else {
        constexpr quint32 kSecondEnd = kFirstEnd + 2 + 2 * 12 + 4;
        tiff += bigEndian(kFirstEnd, 4);
        tiff += bigEndian(2, 2) + ifdEntry(0x0201, 4, kSecondEnd) + ifdEntry(0x0202, 4, quint32(thumbnail.size()));
        tiff += bigEndian(0, 4) + thumbnail;
    }
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + bigEndian(quint32(payload.size() + 2), 2) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The offset of a JPEG's scan marker (the first is 1).
inline qsizetype scanOffset(const QByteArray& jpeg, int scan)
{
    qsizetype at = -1;
    for (int i = 0; i < scan; ++i) {
        at = jpeg.indexOf(QByteArray("\xFF\xDA", 2), at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

// The two bytes at that offset read as a big-endian number (a JPEG segment's length).
inline quint32 bigEndianAt(const QByteArray& bytes, qsizetype at)
{
    return (quint32(quint8(bytes.at(at))) << 8) | quint8(bytes.at(at + 1));
}

// The offset of a JPEG's first frame header, found segment by segment (so never one inside a
// segment, an EXIF thumbnail's); -1 when there is none before the first scan.
inline qsizetype frameOffset(const QByteArray& jpeg)
{
    qsizetype p = 2;
    while (p + 4 <= jpeg.size() && quint8(jpeg.at(p)) == 0xFF) {
        const quint8 marker = quint8(jpeg.at(p + 1));
        if (marker == 0xC0 || marker == 0xC2)
            return p;
        if (marker == 0xDA)
            return -1;
        p += 2 + bigEndianAt(jpeg, p + 2);
    }
    return -1;
}

// The JPEG with its frame header declaring another size, its coded data left as it was: a
// picture of a few hundred bytes that claims to be huge.
inline QByteArray declaring(QByteArray jpeg, int width, int height)
{
    const qsizetype frame = frameOffset(jpeg);
    if (frame < 0)
        return QByteArray();
    jpeg.replace(frame + 5, 4, bigEndian(quint32(height), 2) + bigEndian(quint32(width), 2));
    return jpeg;
}

// A grey JPEG made a colour one at 4:4:4 whose components are coded one scan each, as encoders
// that do not interleave write them: each of its scans is given once for every component (all
// three the same grey, on the grey's tables). Qt writes colour only interleaved at 4:2:0.
inline QByteArray threeComponents(const QByteArray& grey)
{
    QByteArray out = grey.left(2);
    qsizetype p = 2;
    while (p + 4 <= grey.size() && quint8(grey.at(p + 1)) != 0xD9) {
        const quint8 marker = quint8(grey.at(p + 1));
        const QByteArray segment = grey.mid(p, 2 + bigEndianAt(grey, p + 2));
        p += segment.size();
        if (marker == 0xC0 || marker == 0xC2) {
            // Marker, length, precision, height, width; then the components.
            QByteArray frame = segment.left(4 + 5);
            frame.replace(2, 2, bigEndian(8 + 3 * 3, 2));
            frame += char(3);
            for (const char id : {1, 2, 3})
                frame += QByteArray(1, id) + char(0x11) + segment.at(12);
            out += frame;
        } else if (marker == 0xDA) {
            // The coded data runs to the next marker that is no stuffed 00 or restart marker.
            qsizetype end = p;
            const auto markerAt = [&grey](qsizetype at) {
                const quint8 next = quint8(grey.at(at + 1));
                return quint8(grey.at(at)) == 0xFF && next != 0 && (next & 0xF8) != 0xD0;
            };
            while (end + 1 < grey.size() && !markerAt(end))
                ++end;
            const QByteArray coded = grey.mid(p, end - p);
            p = end;
            for (const char id : {1, 2, 3}) {
                QByteArray scan = segment;
                scan[5] = id;
                out += scan + coded;
            }
        } else {
            out += segment;
        }
    }
    return out + QByteArray("\xFF\xD9", 2);
}

// The JPEG cut one byte before the end of its first scan header (in its last byte, Ah/Al): the
// header begun among the bytes, and no coded data.
inline QByteArray cutInsideFirstScanHeader(const QByteArray& jpeg)
{
    const qsizetype scan = scanOffset(jpeg, 1);
    return scan < 0 ? QByteArray() : jpeg.left(scan + 2 + bigEndianAt(jpeg, scan + 2) - 1);
}

// A PNG or MNG chunk: length, type, data and the CRC of type and data.
inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : typed) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return bigEndian(quint32(data.size()), 4) + typed + bigEndian(crc ^ 0xFFFFFFFFu, 4);
}

// An MNG of a width x height canvas holding the chunks given: a format Qt's image plugins read
// here, whose reader builds every object inside at the size the object declares.
inline QByteArray mng(int width, int height, const QByteArray& chunks)
{
    const QByteArray header = bigEndian(quint32(width), 4) + bigEndian(quint32(height), 4) + bigEndian(1, 4) +
                              QByteArray(4 * 4, '\0');
    return QByteArray("\x8AMNG\r\n\x1A\n", 8) + pngChunk("MHDR", header) + chunks + pngChunk("MEND", QByteArray());
}

// An MNG's JNG object holding the JPEG, declaring the JPEG's own frame size.
inline QByteArray jng(const QByteArray& jpeg, int width, int height, bool progressive)
{
    const QByteArray header = bigEndian(quint32(width), 4) + bigEndian(quint32(height), 4) +
                              QByteArray("\x0A\x08\x08", 3) + char(progressive ? 8 : 0) + QByteArray(4, '\0');
    return pngChunk("JHDR", header) + pngChunk("JDAT", jpeg) + pngChunk("IEND", QByteArray());
}

// An MNG's PNG object of that size in 8-bit colour, its compressed data holding the rows given.
inline QByteArray pngObject(int width, int height, const QByteArray& rows)
{
    const QByteArray header = bigEndian(quint32(width), 4) + bigEndian(quint32(height), 4) + QByteArray("\x08\x02\0\0\0", 5);
    return pngChunk("IHDR", header) + pngChunk("IDAT", qCompress(rows).mid(4)) + pngChunk("IEND", QByteArray());
}

// A GIF89a of the picture in three colours (white, red, blue), its codes kept eight bits wide by
// a clear code every hundred pixels, which every decoder reads; Qt writes no GIF of its own.
inline QByteArray gif(const QImage& picture)
{
    QByteArray out("GIF89a");
    out += littleEndian(quint32(picture.width()), 2) + littleEndian(quint32(picture.height()), 2);
    out += char(0xF7); // a global table of 256 colours
    out += QByteArray(2, '\0');
    QByteArray table(256 * 3, '\0');
    const QList<QColor> colours = {Qt::white, QColor(255, 0, 0), QColor(0, 0, 255)};
    for (int i = 0; i < colours.size(); ++i) {
        table[3 * i] = char(colours.at(i).red());
        table[3 * i + 1] = char(colours.at(i).green());
        table[3 * i + 2] = char(colours.at(i).blue());
    }
    out += table;
    out += char(0x2C) + QByteArray(4, '\0') + littleEndian(quint32(picture.width()), 2) +
           littleEndian(quint32(picture.height()), 2) + char(0);
    constexpr char kMinimumCodeSize = 7;
    constexpr char kClear = char(1 << kMinimumCodeSize);
    constexpr char kEnd = char((1 << kMinimumCodeSize) + 1);
    out += kMinimumCodeSize;
    QByteArray codes;
    qsizetype count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (count++ % 100 == 0)
                codes += kClear;
            const QColor colour = picture.pixelColor(x, y);
            codes += char(colour.red() > 200 && colour.green() < 60 ? 1 : colour.blue() > 200 && colour.red() < 60 ? 2 : 0);
        }
    }
    codes += kEnd;
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out += char(block.size()) + block;
    }
    out += char(0);
    out += char(0x3B);
    return out;
}

// The GIF of the frame (as gif() writes it) on a logical screen of that size, the frame placed at
// (left, top): the decoder builds the whole screen, whatever the frame covers.
inline QByteArray gifOnScreen(const QImage& frame, int screenWidth, int screenHeight, int left = 0, int top = 0)
{
    QByteArray out = gif(frame);
    out.replace(6, 4, littleEndian(quint32(screenWidth), 2) + littleEndian(quint32(screenHeight), 2));
    constexpr qsizetype kDescriptor = 13 + 256 * 3; // after the screen and its table of 256 colours
    out.replace(kDescriptor + 1, 4, littleEndian(quint32(left), 2) + littleEndian(quint32(top), 2));
    return out;
}

// An ICO of one entry holding the PNG, its directory giving the side given (0 stands for 256),
// whatever size the PNG is.
inline QByteArray icoHolding(const QByteArray& png, int directorySide)
{
    QByteArray out = littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(1, 2);
    out += char(directorySide & 0xFF);
    out += char(directorySide & 0xFF);
    out += QByteArray(2, '\0');
    out += littleEndian(1, 2) + littleEndian(32, 2) + littleEndian(quint32(png.size()), 4) + littleEndian(22, 4);
    return out + png;
}

// A flat picture of that size as PNG: a few kilobytes for millions of pixels.
inline QByteArray flatPng(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    return encode(picture, "png");
}

// An ICNS block: its type, its big-endian length counting the 8-byte header, and its data.
inline QByteArray icnsBlock(const char* type, const QByteArray& data)
{
    return QByteArray(type, 4) + bigEndian(quint32(8 + data.size()), 4) + data;
}

// A 16 x 16 ICNS: one PNG entry ('ic04') followed by that many empty 'is32' entries of 8 bytes,
// inside a 'tile' variant container when asked. Its reader scans every header before it reads
// the first entry.
inline QByteArray icnsOfEmptyEntries(int empty, bool inTile = false)
{
    QByteArray entries = icnsBlock("ic04", encode(banded(16, 16), "png"));
    const QByteArray none = icnsBlock("is32", QByteArray());
    entries.reserve(entries.size() + none.size() * empty);
    for (int i = 0; i < empty; ++i)
        entries += none;
    return icnsBlock("icns", inTile ? icnsBlock("tile", entries) : entries);
}

// An ICNS whose own header declares its 8 bytes alone, followed by a variant container whose
// length says 0xFFFFFFFF, holding a 16 x 16 PNG entry and that many entries of 8 bytes of the type:
// past the declared length, its reader walks the container to the end of the bytes.
inline QByteArray icnsPastItsDeclaredEnd(int entries, const char* entryType = "is32", const char* container = "tile")
{
    QByteArray bytes = QByteArray("icns") + bigEndian(8, 4) + QByteArray(container, 4) + bigEndian(0xFFFFFFFF, 4);
    bytes += icnsBlock("ic04", encode(banded(16, 16), "png"));
    const QByteArray entry = icnsBlock(entryType, QByteArray());
    bytes.reserve(bytes.size() + entry.size() * entries);
    for (int i = 0; i < entries; ++i)
        bytes += entry;
    return bytes;
}

// A run-length (RLE8) BMP of the picture in the same three colours, rows from the bottom up as
// such files hold them; Qt writes none.
inline QByteArray rleBmp(const QImage& picture)
{
    QByteArray data;
    for (int y = picture.height() - 1; y >= 0; --y) {
        const QColor colour = picture.pixelColor(picture.width() / 2, y);
        const char index = char(colour.red() > 200 && colour.green() < 60 ? 1 : colour.blue() > 200 && colour.red() < 60 ? 2 : 0);
        for (int left = picture.width(); left > 0; left -= 255)
            data += char(qMin(left, 255)) + QByteArray(1, index);
        data += QByteArray(2, '\0'); // the end of a line
    }
    data += QByteArray("\0\x01", 2); // the end of the bitmap
    constexpr quint32 kColours = 3;
    constexpr quint32 kOffset = 14 + 40 + 4 * kColours;
    QByteArray out("BM");
    out += littleEndian(quint32(kOffset + data.size()), 4) + QByteArray(4, '\0') + littleEndian(kOffset, 4);
    out += littleEndian(40, 4) + littleEndian(quint32(picture.width()), 4) + littleEndian(quint32(picture.height()), 4);
    out += littleEndian(1, 2) + littleEndian(8, 2) + littleEndian(1, 4) + littleEndian(quint32(data.size()), 4);
    out += littleEndian(2835, 4) + littleEndian(2835, 4) + littleEndian(kColours, 4) + littleEndian(0, 4);
    out += QByteArray("\xFF\xFF\xFF\0\0\0\xFF\0\xFF\0\0\0", 12); // white, red, blue as blue-green-red
    return out + data;
}

// An MNG of a 100 x 100 canvas holding a JNG whose header and JPEG frame declare side x side (a
// 16 x 16 progressive colour JPEG at 4:4:4): its reader builds the object at the size declared.
inline QByteArray mngOfAJngDeclaring(int side)
{
    const QImage grey = banded(16, 16).convertToFormat(QImage::Format_Grayscale8);
    return mng(100, 100, jng(declaring(threeComponents(encode(grey, "jpeg", true)), side, side), side, side, true));
}

// A fixture: its name, bytes, the MIME type and file extension it travels under, and what a
// reader must make of it.
struct Fixture {
    QString name;
    QByteArray bytes;
    QByteArray mimeType;
    QString extension;
    bool whole = true;
    QSize size;            // upright, as shown
    QString redEdge;       // the edge the red band lies on, upright
    QString blueEdge;
};

// Every fixture: JPEGs whole and cut in the ways a download breaks off, tagged to be turned, with
// an EXIF thumbnail, whole and cut files of the other formats whose decoders give a picture for a
// cut file (GIF, BMP) or not (PNG), an MNG and an ICNS of too many headers.
inline QList<Fixture> all()
{
    const QImage picture = banded();
    const QByteArray jpeg = encode(picture, "jpeg");
    const QByteArray progressive = encode(picture, "jpeg", true);
    const QByteArray thumbnailed = withExif(jpeg, 1, encode(banded(40, 30), "jpeg"));
    const qsizetype thumbnailEnd = 4 + thumbnailed.mid(4, 2).toHex().toInt(nullptr, 16);
    const QByteArray png = encode(picture, "png");
    const QByteArray gifBytes = gif(picture);
    const QByteArray bmp = encode(picture, "bmp");
    const QByteArray rle = rleBmp(picture);
    const QSize wide(400, 300);
    const QSize tall(300, 400);
    const auto taken = [&](const QString& name, const QByteArray& bytes, const char* type, const char* extension,
                           const QSize& size = QSize(400, 300), const char* red = "top", const char* blue = "bottom") {
        return Fixture{name, bytes, type, QString::fromLatin1(extension), true, size, QString::fromLatin1(red),
                       QString::fromLatin1(blue)};
    };
    const auto refused = [&](const QString& name, const QByteArray& bytes, const char* type, const char* extension) {
        return Fixture{name, bytes, type, QString::fromLatin1(extension), false, wide, QString(), QString()};
    };
    QList<Fixture> fixtures = {
        taken("jpeg", jpeg, "image/jpeg", "jpg"),
        refused("jpeg cut at half", jpeg.left(jpeg.size() / 2), "image/jpeg", "jpg"),
        refused("jpeg cut at 90%", jpeg.left(jpeg.size() * 9 / 10), "image/jpeg", "jpg"),
        refused("jpeg lacking only its end marker", jpeg.chopped(2), "image/jpeg", "jpg"),
        taken("jpeg with 5000 bytes after its end", jpeg + QByteArray(5000, '\x5A'), "image/jpeg", "jpg"),
        taken("progressive jpeg", progressive, "image/jpeg", "jpg"),
        refused("progressive jpeg cut before its third scan", progressive.left(scanOffset(progressive, 3)),
                "image/jpeg", "jpg"),
        taken("jpeg with an exif thumbnail", thumbnailed, "image/jpeg", "jpg"),
        refused("jpeg with an exif thumbnail, its main image cut",
                thumbnailed.left(thumbnailEnd + (thumbnailed.size() - thumbnailEnd) / 2), "image/jpeg", "jpg"),
        taken("jpeg tagged 1", withExif(jpeg, 1), "image/jpeg", "jpg"),
        taken("jpeg tagged 3", withExif(jpeg, 3), "image/jpeg", "jpg", wide, "bottom", "top"),
        taken("jpeg tagged 6", withExif(jpeg, 6), "image/jpeg", "jpg", tall, "right", "left"),
        taken("jpeg tagged 8", withExif(jpeg, 8), "image/jpeg", "jpg", tall, "left", "right"),
        taken("png", png, "image/png", "png"),
        refused("png cut", png.left(png.size() / 2), "image/png", "png"),
        taken("gif", gifBytes, "image/gif", "gif"),
        refused("gif cut", gifBytes.left(gifBytes.size() / 2), "image/gif", "gif"),
        taken("gif without its trailer", gifBytes.chopped(1), "image/gif", "gif"),
        taken("bmp", bmp, "image/bmp", "bmp"),
        refused("bmp cut", bmp.left(bmp.size() / 2), "image/bmp", "bmp"),
        taken("run-length bmp", rle, "image/bmp", "bmp"),
        refused("run-length bmp cut", rle.left(rle.size() / 2), "image/bmp", "bmp"),
    };
    // A photo larger than an item keeps, turned: its reduced forms are made in the frame it is
    // stored in.
    fixtures.append(taken("large jpeg tagged 6", withExif(encode(banded(1280, 960), "jpeg"), 6), "image/jpeg", "jpg",
                          QSize(960, 1280), "right", "left"));
    if (QImageWriter::supportedImageFormats().contains("webp"))
        fixtures.append(taken("webp", encode(picture, "webp"), "image/webp", "webp"));
    // Whole, and read by Qt's plugins here, but a format the program does not decode.
    const QImage grey = banded(16, 16).convertToFormat(QImage::Format_Grayscale8);
    fixtures.append(refused("mng", mng(16, 16, jng(threeComponents(encode(grey, "jpeg", true)), 16, 16, true)),
                            "image/x-mng", "mng"));
    // Whole, but holding more headers than its reader is let scan before it reads an entry.
    fixtures.append(refused("icns of 100000 empty entries", icnsOfEmptyEntries(100000), "image/x-icns", "icns"));
    return fixtures;
}

// The fixture of that name; an empty one when there is none.
inline Fixture named(const QString& name)
{
    for (const Fixture& fixture : all())
        if (fixture.name == name)
            return fixture;
    return Fixture();
}

// The edge of an upright picture whose middle holds the colour (red or blue): "top", "right",
// "bottom", "left", or "none".
inline QString edgeHolding(const QImage& picture, const QColor& colour)
{
    if (picture.isNull())
        return QStringLiteral("none");
    const int w = picture.width();
    const int h = picture.height();
    const int inset = qMax(1, qMin(w, h) / 60);
    const auto holds = [&](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        const int own = colour.red() > colour.blue() ? c.red() : c.blue();
        return own > 180 && c.green() < 80 && (colour.red() > colour.blue() ? c.blue() : c.red()) < 80;
    };
    if (holds(w / 2, inset))
        return QStringLiteral("top");
    if (holds(w - 1 - inset, h / 2))
        return QStringLiteral("right");
    if (holds(w / 2, h - 1 - inset))
        return QStringLiteral("bottom");
    if (holds(inset, h / 2))
        return QStringLiteral("left");
    return QStringLiteral("none");
}

} // namespace PictureFixtures
