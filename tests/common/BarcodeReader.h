#pragma once

// The reader's text comes as UTF-8 (its older form is a wide string).
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QString>

namespace TestSupport {

// What a barcode reader makes of the UPC-A or EAN-13 symbol in a picture: its digits, or an empty
// text when it finds none.
inline QString readUpcOrEan(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::EAN13);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

} // namespace TestSupport
