#include "ImportCoverQOZ.h"

#include "EncodedPicture.h"
#include "FolderItem.h"
#include "TK3Record.h"
#include "TK3RecordPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

bool ImportCoverQOZ::AssignFromBytes(TK3Record& item, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The content decides, not the name: stores hold PNGs under ".jpg" names.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Decoded in full even when the bytes are kept, so a damaged file is never stored as a cover.
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    if (image.width() <= kMaximumSide && image.height() <= kMaximumSide)
        item.ProductImage = EncodedPicture::fromEncoded(bytes);
    else
        TK3RecordPictures::AssignNewImage(item, image);
    return !item.ProductImage.isNull();
}

bool ImportCoverQOZ::AssignFromFile(TK3Record& item, const FolderItem& file)
{
    if (file.isNull() || !file.exists() || file.isDirectory())
        return false;
    QFile in(file.path());
    // No cover is this large; a file that is would only be read into memory for nothing.
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaximumFileBytes)
        return false;
    return AssignFromBytes(item, in.readAll());
}
