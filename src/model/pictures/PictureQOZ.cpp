#include "PictureQOZ.h"

#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "RuntimeException.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QImage& require(const QImage& picture)
{
    if (picture.isNull())
        throw NilObjectException(QStringLiteral("PictureQOZ: no picture"));
    return picture;
}

// Makes sure a picture can be painted on in place (QPainter refuses some formats).
QImage& paintable(QImage& picture)
{
    require(picture);
    if (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_ARGB32
        && picture.format() != QImage::Format_RGB32) {
        const int dpmX = picture.dotsPerMeterX();
        const int dpmY = picture.dotsPerMeterY();
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        picture.setDotsPerMeterX(dpmX);
        picture.setDotsPerMeterY(dpmY);
    }
    return picture;
}

QFont fontOf(const PictureContextQOZ& context)
{
    return ExtensionGraphics::FontQOZ(context.TextFont, context.TextSize, context.Bold);
}

void drawText(QImage& picture, const PictureContextQOZ& context, const QString& text, qint64 x, qint64 y,
              qint64 wrapWidth, bool condense)
{
    QPainter painter(&paintable(picture));
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(fontOf(context));
    painter.setPen(context.ForeColor);
    ExtensionGraphics::DrawStringQOZ(painter, text, double(x), double(y), double(wrapWidth), condense);
}

void fillRectangle(QImage& picture, const PictureContextQOZ& context, qint64 x, qint64 y, qint64 width,
                   qint64 height)
{
    QPainter painter(&paintable(picture));
    painter.fillRect(QRectF(double(x), double(y), double(width), double(height)), context.ForeColor);
}

} // namespace

PictureQOZ::PictureQOZ(const QImage& pic, const QImage& pic2x)
    : Pic(pic)
    , Pic2x(pic2x)
{
    if (Pic.isNull() && Pic2x.isNull())
        return;
    if (Pic.isNull()) {
        Pic = ExtensionGraphics::ScaleQOZ(Pic2x, qint64(double(Pic2x.width()) / 2),
                                          qint64(double(Pic2x.height()) / 2), false, false, false, false);
    } else if (Pic2x.isNull()) {
        Pic2x = ExtensionGraphics::ScaleQOZ(Pic, qint64(Pic.width()) * 2, qint64(Pic.height()) * 2, true, false,
                                            false, false);
    }
    // The given pictures are kept as they are, resolution included: changing it would copy every
    // shared picture (project icons are shared by thousands of pairs), and drawing here always
    // gives sizes explicitly, so the resolution is never read.
}

qint64 PictureQOZ::WidthQOZ() const
{
    return require(Pic).width();
}

qint64 PictureQOZ::HeightQOZ() const
{
    return require(Pic).height();
}

void PictureQOZ::DrawTextQOZ(const QString& text, qint64 x, qint64 y, qint64 wrapWidth, bool condense)
{
    drawText(Pic, PicContext(), text, x, y, wrapWidth, condense);
    drawText(Pic2x, Pic2xContext(), text, x * 2, y * 2, wrapWidth * 2, condense);
}

void PictureQOZ::FillRectangleQOZ(qint64 x, qint64 y, qint64 width, qint64 height)
{
    fillRectangle(Pic, PicContext(), x, y, width, height);
    fillRectangle(Pic2x, Pic2xContext(), x * 2, y * 2, width * 2, height * 2);
}

const PictureContextQOZ& PictureQOZ::PicContext() const
{
    static const PictureContextQOZ defaults;
    return mContexts ? mContexts->normal : defaults;
}

const PictureContextQOZ& PictureQOZ::Pic2xContext() const
{
    static const PictureContextQOZ defaults;
    return mContexts ? mContexts->twin : defaults;
}

PictureQOZ::Contexts& PictureQOZ::EditContexts()
{
    if (!mContexts)
        mContexts = new Contexts;
    return *mContexts; // detaches a shared one
}

QString PictureQOZ::TextFontQOZ() const
{
    require(Pic);
    return PicContext().TextFont;
}

void PictureQOZ::SetTextFontQOZ(const QString& fontName)
{
    require(Pic);
    EditContexts().normal.TextFont = fontName;
    require(Pic2x);
    EditContexts().twin.TextFont = fontName;
}

double PictureQOZ::FontSizeQOZ() const
{
    require(Pic);
    return PicContext().TextSize;
}

void PictureQOZ::SetFontSizeQOZ(double size)
{
    require(Pic);
    EditContexts().normal.TextSize = double(float(size));
    require(Pic2x);
    EditContexts().twin.TextSize = double(float(size * 2));
}

QColor PictureQOZ::ForeColorQOZ() const
{
    require(Pic);
    return PicContext().ForeColor;
}

void PictureQOZ::SetForeColorQOZ(const QColor& colour)
{
    require(Pic);
    EditContexts().normal.ForeColor = colour;
    require(Pic2x);
    EditContexts().twin.ForeColor = colour;
}

void PictureQOZ::SetBoldQOZ(bool bold)
{
    require(Pic);
    EditContexts().normal.Bold = bold;
    require(Pic2x);
    EditContexts().twin.Bold = bold;
}

double PictureQOZ::TextWidthQOZ(const QString& text) const
{
    require(Pic);
    return QFontMetricsF(fontOf(PicContext())).horizontalAdvance(text);
}

qint64 PictureQOZ::TextHeightQOZ() const
{
    require(Pic);
    return qint64(QFontMetricsF(fontOf(PicContext())).height());
}

qint64 PictureQOZ::StringHeightQOZ(const QString& text, qint64 wrapWidth) const
{
    require(Pic);
    return qint64(ExtensionGraphics::StringHeightQOZ(fontOf(PicContext()), text, double(wrapWidth)));
}

qint64 PictureQOZ::FontAscentQOZ() const
{
    require(Pic);
    return qint64(QFontMetricsF(fontOf(PicContext())).ascent());
}

PictureQOZ PictureQOZ::CreateDisabledQOZ() const
{
    require(Pic2x);
    const QImage normal = ExtensionGraphics::MakeDisabledQOZ(ExtensionGraphics::CloneQOZ(require(Pic)));
    return PictureQOZ(normal, ExtensionGraphics::MakeDisabledQOZ(ExtensionGraphics::CloneQOZ(Pic2x)));
}

PictureQOZ PictureQOZ::MakeDisabledQOZ() const
{
    require(Pic2x);
    const QImage normal = ExtensionGraphics::MakeDisabledQOZ(require(Pic));
    return PictureQOZ(normal, ExtensionGraphics::MakeDisabledQOZ(Pic2x));
}

PictureQOZ PictureQOZ::HMirrorQOZ() const
{
    require(Pic2x);
    const QImage normal = ExtensionGraphics::HMirrorQOZ(require(Pic));
    return PictureQOZ(normal, ExtensionGraphics::HMirrorQOZ(Pic2x));
}

PictureQOZ PictureQOZ::ScaleQOZ(qint64 width, qint64 height, bool enlarge, bool centre, bool exactSize,
                                bool unused) const
{
    require(Pic);
    require(Pic2x);
    const QImage normal = ExtensionGraphics::ScaleQOZ(Pic, width, height, enlarge, centre, exactSize, unused);
    return PictureQOZ(normal,
                      ExtensionGraphics::ScaleQOZ(Pic2x, width * 2, height * 2, enlarge, centre, exactSize, unused));
}

PictureQOZ PictureQOZ::InvertQOZ() const
{
    require(Pic2x);
    const QImage normal = ExtensionGraphics::InvertQOZ(require(Pic));
    return PictureQOZ(normal, ExtensionGraphics::InvertQOZ(Pic2x));
}

PictureQOZ PictureQOZ::CloneQOZ() const
{
    require(Pic2x);
    const QImage normal = ExtensionGraphics::CloneQOZ(require(Pic));
    return PictureQOZ(normal, ExtensionGraphics::CloneQOZ(Pic2x));
}
