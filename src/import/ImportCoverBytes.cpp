#include "ImportCoverBytes.h"

#include "EncodedPicture.h"
#include "ImportCoverQOZ.h"
#include "TK3Record.h"

namespace ImportCoverBytes {

void AssignCoverBytes(TK3Record& item, const QByteArray& bytes)
{
    // Decoded in full before the bytes are kept, as any cover is: a header alone does not tell a
    // file cut short, whose picture would show nothing below the cut.
    if (!ImportCoverQOZ::AssignFromBytes(item, bytes))
        item.ProductImage = EncodedPicture();
}

} // namespace ImportCoverBytes
