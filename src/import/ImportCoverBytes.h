#pragma once

#include <QByteArray>

class TK3Record;

// An item's cover from image bytes that another program stored, taken as ImportCoverQOZ takes
// them. Bytes whose whole picture fits 1024 x 1024 are kept as they are: the item holds its bytes
// rather than a decoded image, so a large import costs the covers' bytes, not ten times that. A
// larger picture is reduced as any new item picture is (AssignNewImage). Bytes that hold no whole
// picture leave the item without one: a JPEG, GIF or BMP is told whole by its structure and kept
// undecoded, other formats are decoded to be told so.
namespace ImportCoverBytes {

void AssignCoverBytes(TK3Record& item, const QByteArray& bytes);

} // namespace ImportCoverBytes
