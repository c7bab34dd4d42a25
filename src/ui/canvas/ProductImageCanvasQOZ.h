#pragma once

#include "CanvasQOZ.h"

#include <QImage>
#include <functional>

class QAction;
class QMenu;
class QMimeData;

// The picture well of an editor (an item editor's Basics pane, the borrower editor): shows the
// record's picture as its backdrop, "Drop Image Here" while empty, and lets the user drop, paste,
// choose, copy and clear the picture. It never writes a record itself: every change goes through
// PictureWellHost::HandlePasteImage with the well's host (the pane or window it stands in); only
// "Copy Image" acts alone.
class ProductImageCanvasQOZ : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit ProductImageCanvasQOZ(QWidget* parent = nullptr);

    // The contextual menu's entries for the record's present picture and the clipboard, in order.
    QStringList MenuCaptionsQOZ() const;
    // Carries out a menu entry by its caption, as a choice in the contextual menu does.
    void HandleMenuChoiceQOZ(const QString& caption);
    // Shows the contextual menu at a screen position and answers the choice or none; tests put
    // their own chooser here.
    std::function<QAction*(QMenu* menu, const QPoint& position)> PopUpMenuQOZ;
    // Answers the file chosen in "Choose an Image"; tests put their own here (the default is the
    // open dialog with every file type).
    std::function<QString()> ChooseFileQOZ;

    // "Choose Image...": the picture of a chosen file, placed through the host.
    void ChooseImageQOZ();

    // Takes what a drop delivers: a picture (its encoded bytes when it holds them, as Paste Image
    // reads the clipboard's), else the first file read as a picture; anything else, and bytes or a
    // file that hold no whole picture, is ignored. True when the data was a picture or a file.
    bool DropMimeDataQOZ(const QMimeData* data);

    // The picture the well's host holds for its record (null when none).
    QImage CurrentRecordPictureQOZ() const;

protected:
    void Paint(QPainter& g) override;
    bool MouseDown(qint64 x, qint64 y) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void place(const QImage& picture);
};
