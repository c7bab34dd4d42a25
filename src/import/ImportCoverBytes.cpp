#include "ImportCoverBytes.h"

#include "EncodedPicture.h"
#include "TK3Record.h"

#include <QBuffer>
#include <QImageReader>

namespace ImportCoverBytes {

void AssignCoverBytes(TK3Record& item, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (bytes.isEmpty() || !reader.canRead()) {
        item.ProductImage = EncodedPicture();
        return;
    }
    const QSize size = reader.size();
    if (size.isValid() && size.width() <= 1024 && size.height() <= 1024) {
        item.ProductImage = EncodedPicture::fromEncoded(bytes);
        return;
    }
    // Too large, or a format that tells its size only by decoding: decode and reduce.
    item.AssignNewImage(reader.read());
}

} // namespace ImportCoverBytes
