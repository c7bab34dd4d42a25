#pragma once

#include <QImage>
#include <QString>

// The camera side of the scanning window that reads codes from pictures. Only the picture reader
// exists here: the capture session of the other platform's camera path is never made on this one.
class MyAVFoundationQOZ
{
public:
    // The retail product code (EAN-13, EAN-8, UPC-A, UPC-E) in the picture, as the reader gives
    // it (a UPC-A symbol as its 12 digits), or "" when there is none, the picture is null or the
    // reader fails. Runs on the caller's thread and shares nothing between calls.
    static QString ScanForBarcode(const QImage& picture);
};
