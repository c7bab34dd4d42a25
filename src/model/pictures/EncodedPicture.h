#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QSize>

#include <memory>

class DocumentPictureSource;

// A picture as an item holds it: the image, or the encoded bytes it was read from when it came
// from a document. Saving an unchanged picture writes those bytes back untouched, so a picture is
// never re-encoded (and never degrades) from one save to the next.
//
// A picture loaded from a document holds no bytes at all: only where they lie in the document's
// working copy (DocumentPictureSource), from which they are read each time someone asks. A library
// of thousands of covers thus keeps none of them in memory, though the few on screen are read as
// they are shown. Bytes are decoded on every image() and the image is not kept: the callers make
// their own smaller pictures from it (icons, the item window), and a decoded cover is ten to
// twenty times the size of its bytes.
//
// A value type: copies share one immutable picture, so it may be read from several threads.
// Assigning a QImage replaces the picture (the bytes are then made as PNG when saved).
class EncodedPicture
{
public:
    EncodedPicture() = default;
    EncodedPicture(const QImage& image); // NOLINT: assigning an image is the ordinary way to set one

    // A picture from encoded bytes (PNG, JPEG, GIF, BMP, TIFF, WebP, ... whatever Qt reads). A
    // null picture when the bytes are empty. Bytes that cannot be decoded here are kept (image()
    // is then null) and saved back unchanged: a document's picture is never lost to a missing
    // reader.
    static EncodedPicture fromEncoded(const QByteArray& bytes);
    // A picture stored in a document's working copy: the blob of length bytes in the
    // "ValuePicture" of the "ItemFields" row row. A null picture when length is 0 or there is no
    // source. Nothing is read here.
    static EncodedPicture fromDocument(std::shared_ptr<DocumentPictureSource> source, qint64 row, qint64 length);

    bool isNull() const { return !m_data; }
    // The image, decoded within Qt's image allocation limit; a null image when decoding fails (or
    // the bytes cannot be read).
    QImage image() const;
    // The bytes to store: those the picture was read from, else the image as PNG. Empty when the
    // bytes of a stored picture cannot be read: a save uses readEncoded, which says so.
    QByteArray encoded() const;
    // The bytes as encoded() gives them; false, with the reason in error, when they cannot be read.
    // A null picture gives true and no bytes.
    bool readEncoded(QByteArray* bytes, QString* error = nullptr) const;
    // True when the picture came from encoded bytes and was not replaced since.
    bool hasSourceBytes() const;
    // True when the bytes are in a document's working copy rather than in memory.
    bool isInDocument() const;
    // The document the bytes are read from; null when they are not in one.
    std::shared_ptr<DocumentPictureSource> documentSource() const;

    // Same picture object (a copy of the same read or assignment).
    bool isSameAs(const EncodedPicture& other) const { return m_data == other.m_data; }

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

Q_DECLARE_METATYPE(EncodedPicture)
