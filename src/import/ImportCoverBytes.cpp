#include "ImportCoverBytes.h"

#include "EncodedPicture.h"
#include "ExtensionGraphics.h"
#include "ImportCoverQOZ.h"
#include "TK3Record.h"

namespace ImportCoverBytes {

void AssignCoverBytes(TK3Record& item, const QByteArray& bytes)
{
    // A JPEG, GIF or BMP is told whole by its structure, which costs a fraction of a decode: one
    // that is and that fits keeps its bytes undecoded, one cut short is no cover. Other formats are
    // told whole only by their decoders, and a larger picture is decoded to be reduced.
    bool judged = false;
    const bool whole = ExtensionGraphics::isWholePictureData(bytes, &judged);
    if (!bytes.isEmpty() && judged) {
        if (!whole) {
            item.ProductImage = EncodedPicture();
            return;
        }
        const QSize size = ExtensionGraphics::PictureHeaderSizeQOZ(bytes);
        if (size.isValid() && size.width() <= ImportCoverQOZ::kMaximumSide &&
            size.height() <= ImportCoverQOZ::kMaximumSide) {
            item.ProductImage = EncodedPicture::fromEncoded(bytes);
            return;
        }
    }
    if (!ImportCoverQOZ::AssignFromBytes(item, bytes))
        item.ProductImage = EncodedPicture();
}

} // namespace ImportCoverBytes
