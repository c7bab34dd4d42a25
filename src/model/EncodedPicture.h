#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QSize>

#include <memory>

// A picture as an item holds it: the image, and the encoded bytes it was read from when it came
// from a document. Saving an unchanged picture writes those bytes back untouched, so a picture is
// never re-encoded (and never degrades) from one save to the next. Bytes read from a document are
// decoded on first use only, so loading a large library does not decode every picture up front.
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

    bool isNull() const { return !m_data; }
    // The image, decoded within Qt's image allocation limit; a null image when decoding fails.
    QImage image() const;
    // The bytes to store: those the picture was read from, else the image as PNG.
    QByteArray encoded() const;
    // True when the picture came from encoded bytes and was not replaced since.
    bool hasSourceBytes() const;

    // Same picture object (a copy of the same read or assignment).
    bool isSameAs(const EncodedPicture& other) const { return m_data == other.m_data; }

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

Q_DECLARE_METATYPE(EncodedPicture)
