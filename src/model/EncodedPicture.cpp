#include "EncodedPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <mutex>

struct EncodedPicture::Data {
    QByteArray bytes;     // as read, or made on first save of an assigned image
    bool fromBytes = false;
    mutable std::once_flag decodeOnce;
    mutable QImage image; // as assigned, or decoded on first use
    mutable std::once_flag encodeOnce;
    mutable QByteArray encodedImage;
};

EncodedPicture::EncodedPicture(const QImage& image)
{
    if (image.isNull())
        return;
    auto data = std::make_shared<Data>();
    data->image = image;
    std::call_once(data->decodeOnce, [] {});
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
    data->fromBytes = true;
    picture.m_data = std::move(data);
    return picture;
}

QImage EncodedPicture::image() const
{
    if (!m_data)
        return {};
    const Data& data = *m_data;
    std::call_once(data.decodeOnce, [&data] {
        QBuffer buffer;
        buffer.setData(data.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer); // honours QImageReader::allocationLimit()
        data.image = reader.read();
    });
    return data.image;
}

QByteArray EncodedPicture::encoded() const
{
    if (!m_data)
        return {};
    const Data& data = *m_data;
    if (data.fromBytes)
        return data.bytes;
    std::call_once(data.encodeOnce, [&data] {
        QBuffer buffer(&data.encodedImage);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.write(data.image);
    });
    return data.encodedImage;
}

bool EncodedPicture::hasSourceBytes() const
{
    return m_data && m_data->fromBytes;
}
