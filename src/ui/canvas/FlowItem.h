#pragma once

#include "FlowViewModule.h"
#include "LibraryContents.h"
#include "PictureQOZ.h"

#include <QImage>
#include <QString>
#include <QUuid>

class QPainter;

// One cover of the cover flow: the record it stands for, its name, its cover once loaded, where the
// strip last drew it and an identity that survives sorting (items are equal when their UUIDs are).
class FlowItem
{
public:
    FlowItem();

    QString FlowName;
    // Where the strip's last paint put the item, drawn or not.
    FlowViewModule::Rect Bounds;
    // The cover; null until the view's picture loader supplies it.
    PictureQOZ Icon;
    // The record shown: an item or a borrower.
    LibraryContents::ItemPtr xSourceItem;
    LibraryContents::BorrowerPtr xSourceBorrower;
    // Set by the strip's paint once it has asked for the picture.
    bool HasRequestedLazyLoad = false;

    // The identity as 32 lower-case hex digits.
    QString UUID() const;
    const QUuid& Uuid() const { return mUUID; }
    // 1 for none; otherwise the byte-wise comparison of other's UUID with this one's (0: equal).
    qint64 Operator_Compare(const FlowItem* other) const;

    // The picture of one strip cell, width by height points at scale (pixels = points x scale):
    // the cover as a square on black above a 35-point band, framed by style (1, 2 highlight;
    // 4, 5 grey), darkened while pressed (2, 5), and its fading mirror image below when
    // showReflection. A cell too low for a cover (35 points or less), or a picture of no size,
    // gives the black ground alone.
    static QImage Draw(const PictureQOZ& pic, qint64 width, qint64 height, qint64 style, bool showReflection,
                       qint64 scale);
    // The same cell drawn straight onto a painter whose device maps scale pixels to a point, its
    // left edge at x: the same pixels as Draw's picture drawn there, without making that picture
    // (the height of the strip, a fresh block of memory for every cover of every frame).
    static void DrawOn(QPainter& g, qint64 x, const PictureQOZ& pic, qint64 width, qint64 height, qint64 style,
                       bool showReflection, qint64 scale);
    // A new picture of the source's size with the whole source drawn on it.
    static QImage ClonePicture(const QImage& source);

private:
    // A cell's cover (framed, pressed) and its mirror image, in pixels, and where they stand.
    struct Parts {
        QImage cover;
        QImage reflection;
        qint64 left = 0;
        qint64 top = 0;
        qint64 side = 0;
    };
    static bool MakeParts(const PictureQOZ& pic, qint64 width, qint64 height, qint64 style, bool showReflection,
                          qint64 s, Parts& parts);

    // Kept as its 16 bytes: a strip of a hundred thousand items makes no text for it.
    QUuid mUUID;
};
