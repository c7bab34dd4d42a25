#include "ImportCoverQOZ.h"

#include "EncodedPicture.h"
#include "ExtensionGraphics.h"
#include "FolderItem.h"
#include "OutsideFile.h"
#include "TK3Record.h"
#include "TK3RecordPictures.h"

#include <QImage>

namespace {

bool fitsAsItIs(const QSize& size)
{
    return size.width() <= ImportCoverQOZ::kMaximumSide && size.height() <= ImportCoverQOZ::kMaximumSide;
}

} // namespace

bool ImportCoverQOZ::AssignFromBytes(TK3Record& item, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    // The content decides, not the name: stores hold PNGs under ".jpg" names. Decoded in full, and
    // its wholeness checked, even when the bytes are kept, so a damaged or cut file is never stored
    // as a cover.
    const QImage image = ExtensionGraphics::ReadPictureBytesQOZ(bytes);
    if (image.isNull())
        return false;
    // Fitting is judged on the picture's own size as well: a photo too large to decode whole comes
    // back already reduced, and its bytes are not the picture kept.
    const QSize natural = ExtensionGraphics::PictureHeaderSizeQOZ(bytes);
    if (fitsAsItIs(image.size()) && (!natural.isValid() || fitsAsItIs(natural)))
        item.ProductImage = EncodedPicture::fromEncoded(bytes);
    else
        TK3RecordPictures::AssignNewImage(item, image);
    return !item.ProductImage.isNull();
}

bool ImportCoverQOZ::AssignFromFile(TK3Record& item, const FolderItem& file)
{
    // Only a regular file: a named pipe would hold the import in open() for ever, and a device
    // reports no size and never ends.
    OutsideFile in(file);
    // No cover is this large; a file that is would only be read into memory for nothing.
    if (!in.isOpen() || in.size() > kMaximumFileBytes)
        return false;
    // The size the checked descriptor reported, and no more should the file grow: a read sets aside
    // all it is asked for before it reads.
    return AssignFromBytes(item, in.device().read(in.size()));
}
