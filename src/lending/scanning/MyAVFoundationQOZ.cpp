#include "MyAVFoundationQOZ.h"

// Result::text() as UTF-8, as later releases of the library give it.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <exception>

QString MyAVFoundationQOZ::ScanForBarcode(const QImage& picture)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return QString();
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    try {
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::UPCA
                         | ZXing::BarcodeFormat::UPCE);
        hints.setBinarizer(ZXing::Binarizer::GlobalHistogram);
        hints.setTryHarder(false);
        const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                    int(grey.bytesPerLine()));
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid())
            return QString();
        return QString::fromStdString(result.text());
    } catch (const std::exception&) {
        // A reader failure is a frame without a code; the next frame is read all the same.
        return QString();
    }
}
