#include "EncodedPicture.h"

#include "DocumentPictureSource.h"
#include "ExtensionGraphics.h"

#include <QBuffer>
#include <QImageWriter>

#include <mutex>

struct EncodedPicture::Data {
    // One of three forms, fixed when made: bytes in memory, bytes in a document (source), or an
    // assigned image.
    QByteArray bytes;
    std::shared_ptr<DocumentPictureSource> source;
    qint64 row = 0;
    qint64 length = 0;
    QImage image;
    mutable std::once_flag encodeOnce;
    mutable QByteArray encodedImage; // the assigned image as PNG, made on first save
};

namespace {

// Shown as far as the bytes decode and turned as their orientation tag says; the bytes themselves
// stay as they came.
QImage decodePicture(const QByteArray& bytes)
{
    return ExtensionGraphics::DecodeStoredPictureQOZ(bytes);
}

} // namespace

EncodedPicture::EncodedPicture(const QImage& image)
{
    if (image.isNull())
        return;
    auto data = std::make_shared<Data>();
    data->image = image;
    m_data = std::move(data);
}

EncodedPicture EncodedPicture::fromEncoded(const QByteArray& bytes)
{
    EncodedPicture picture;
    if (bytes.isEmpty())
        return picture;
    // Nothing is decoded here: the pixels are decoded when someone asks for them. Bytes that no
    // image reader here understands (a format without a reader, a damaged file) are kept all the
    // same, so that saving the document writes them back as they were.
    auto data = std::make_shared<Data>();
    data->bytes = bytes;
    picture.m_data = std::move(data);
    return picture;
}

EncodedPicture EncodedPicture::fromDocument(std::shared_ptr<DocumentPictureSource> source, qint64 row, qint64 length)
{
    EncodedPicture picture;
    if (!source || length <= 0)
        return picture;
    auto data = std::make_shared<Data>();
    data->source = std::move(source);
    data->row = row;
    data->length = length;
    picture.m_data = std::move(data);
    return picture;
}

QImage EncodedPicture::image() const
{
    if (!m_data)
        return {};
    const Data& data = *m_data;
    if (data.source) {
        QByteArray bytes;
        return data.source->read(data.row, data.length, &bytes, nullptr) ? decodePicture(bytes) : QImage();
    }
    if (!data.bytes.isEmpty())
        return decodePicture(data.bytes);
    return data.image;
}

bool EncodedPicture::readEncoded(QByteArray* bytes, QString* error) const
{
    if (!m_data) {
        bytes->clear();
        return true;
    }
    const Data& data = *m_data;
    if (data.source)
        return data.source->read(data.row, data.length, bytes, error);
    if (!data.bytes.isEmpty()) {
        *bytes = data.bytes;
        return true;
    }
    std::call_once(data.encodeOnce, [&data] {
        QBuffer buffer(&data.encodedImage);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.write(data.image);
    });
    *bytes = data.encodedImage;
    if (bytes->isEmpty()) {
        if (error)
            *error = QStringLiteral("A picture could not be encoded as PNG.");
        return false;
    }
    return true;
}

QByteArray EncodedPicture::encoded() const
{
    QByteArray bytes;
    readEncoded(&bytes);
    return bytes;
}

bool EncodedPicture::hasSourceBytes() const
{
    return m_data && (m_data->source || !m_data->bytes.isEmpty());
}

bool EncodedPicture::isInDocument() const
{
    return m_data && m_data->source;
}

std::shared_ptr<DocumentPictureSource> EncodedPicture::documentSource() const
{
    return m_data ? m_data->source : nullptr;
}
