#pragma once

#include <QColor>
#include <QImage>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

// The drawing settings of one picture: font name, size in points, bold and drawing colour. They
// last from one drawing call to the next, as a picture's own drawing context would.
struct PictureContextQOZ
{
    QString TextFont = QStringLiteral("System");
    double TextSize = 0; // 0: the font's default size
    bool Bold = false;
    QColor ForeColor = QColor(0, 0, 0);
};

// A picture at normal resolution and its double-resolution twin, the pair that every part of the
// program passes around for drawing on normal and high-density screens. A plain value: QImage
// shares its pixels implicitly, so copies are cheap, holders that only draw share one image, and a
// pair handed to a worker thread is never changed behind its back.
//
// Drawing calls act on both pictures, the normal one first, with every coordinate, length and font
// size doubled on the twin, so a caller draws once in points and gets both renderings. Measuring
// calls answer for the normal picture. Transforms return a new pair and leave this one alone.
// Calls that need a picture throw NilObjectException when it is missing; a drawing call that finds
// the twin missing has already drawn on the normal picture.
struct PictureQOZ
{
    PictureQOZ() = default;
    // Keeps both as passed (sharing them with the caller). When exactly one is null it is made from the
    // other: the normal picture fitted into half the twin's size, or the twin enlarged to twice the
    // normal picture's size. Two null pictures give an empty pair.
    PictureQOZ(const QImage& pic, const QImage& pic2x);

    bool isNull() const { return Pic.isNull() && Pic2x.isNull(); }

    // Size of the normal picture, in points.
    qint64 WidthQOZ() const;
    qint64 HeightQOZ() const;

    // Draws text with its baseline at y; a wrap width above 0 wraps it there, or with condense
    // keeps it on one line shortened with an ellipsis.
    void DrawTextQOZ(const QString& text, qint64 x, qint64 y, qint64 wrapWidth = 0, bool condense = false);
    void FillRectangleQOZ(qint64 x, qint64 y, qint64 width, qint64 height);

    QString TextFontQOZ() const;
    void SetTextFontQOZ(const QString& fontName);
    double FontSizeQOZ() const;
    void SetFontSizeQOZ(double size);
    QColor ForeColorQOZ() const;
    void SetForeColorQOZ(const QColor& colour);
    void SetBoldQOZ(bool bold);

    double TextWidthQOZ(const QString& text) const;
    qint64 TextHeightQOZ() const;
    qint64 StringHeightQOZ(const QString& text, qint64 wrapWidth) const;
    qint64 FontAscentQOZ() const;

    // Transforms: each returns a new pair built from the two transformed pictures.
    PictureQOZ CreateDisabledQOZ() const;
    PictureQOZ MakeDisabledQOZ() const;
    PictureQOZ HMirrorQOZ() const;
    // Each picture fitted into its own box (the twin into twice the size) by ExtensionGraphics::ScaleQOZ;
    // a picture that already fits is shared with this pair.
    PictureQOZ ScaleQOZ(qint64 width, qint64 height, bool enlarge = false, bool centre = false,
                        bool exactSize = false, bool unused = true) const;
    PictureQOZ InvertQOZ() const;
    PictureQOZ CloneQOZ() const;

    QImage Pic;
    QImage Pic2x;

    // The drawing settings of each picture; the setters above keep them in step. A pair nobody set
    // them on shares the defaults: the galleries and strips hold a pair per cover, by the hundred
    // thousand, and draw no text on it.
    const PictureContextQOZ& PicContext() const;
    const PictureContextQOZ& Pic2xContext() const;

private:
    struct Contexts : QSharedData {
        PictureContextQOZ normal;
        PictureContextQOZ twin;
    };
    // Null until a setter runs; shared between copies until one of them sets another value.
    QSharedDataPointer<Contexts> mContexts;
    Contexts& EditContexts();
};
