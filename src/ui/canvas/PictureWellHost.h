#pragma once

#include <QImage>

class ProductImageCanvasQOZ;
class QWidget;

// What a window or pane holding a picture well gives the well: the record it edits, whether it is
// filling its controls, and where a new picture is stored. The item editor's Basics panes and the
// borrower editor are such hosts; the well and the one placing routine know them only through it.
class PictureWellHost
{
public:
    virtual ~PictureWellHost() = default;

    // Puts a picture (a null one clears) into the well of target, fitted and framed, and, unless
    // target is filling its controls, into the record it edits, marking the editor changed. Every
    // way a picture enters or leaves an editor goes through here, so the well, the stored picture
    // and the change mark always agree. A target that is no host, or has no well, is ignored.
    static void HandlePasteImage(const QImage& picture, QWidget* target);
    // The host a well stands in: the nearest of its parents that is one; null when none is.
    static QWidget* HostOf(const QWidget* well);

    // The host's well (its first one); null when it has none.
    virtual ProductImageCanvasQOZ* PictureWellQOZ() const = 0;
    // The edited record's picture, whole; null when none.
    virtual QImage PictureWellRecordPictureQOZ() const = 0;
    // Whether the edited record has a picture (the contextual menu asks on every click).
    virtual bool PictureWellHasRecordPictureQOZ() const { return !PictureWellRecordPictureQOZ().isNull(); }

protected:
    // True while the host fills its controls: a picture shown then is not stored again.
    virtual bool PictureWellLoadingQOZ() const = 0;
    // Stores the caller's picture (null: none) in the edited record and marks the editor changed.
    virtual void PictureWellStoreQOZ(const QImage& picture) = 0;
};
