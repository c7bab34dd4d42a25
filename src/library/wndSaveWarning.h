#pragma once

#include "WindowQOZ.h"

#include <QDateTime>
#include <QPointer>

class ApplicationIconCanvas;
class QLabel;
class QPushButton;
class wndLibrary;

// The warning, before a save, that the document's file was changed on disk after the document was
// opened. The opener fills in the two dates, shows it modally over the library window and reads
// iReply when it has closed: 0 no choice, 1 Do Not Save, 2 Save Anyway. Neither Return nor Escape
// chooses.
class wndSaveWarning : public WindowQOZ
{
    Q_OBJECT

public:
    enum Reply : qint64 { ReplyNone = 0, ReplyDoNotSave = 1, ReplySaveAnyway = 2 };

    explicit wndSaveWarning(QWidget* parent = nullptr);

    // The library window the warning belongs to; set by the opener.
    QPointer<wndLibrary> wParent;
    qint64 iReply = ReplyNone;

    ApplicationIconCanvas* cvsAppIcon() const { return mAppIcon; }
    QLabel* lblMessage() const { return mMessage; }
    QLabel* lblDetails() const { return mDetails; }
    QPushButton* btnSaveAnyway() const { return mSaveAnyway; }
    QPushButton* btnDoNotSave() const { return mDoNotSave; }

    // Puts the modification time of the document as it was opened and that of the file on disk
    // now in place of "[OPENMODDATE]" and "[CURRENTMODDATE]".
    void SetModificationDates(const QDateTime& whenOpened, const QDateTime& onDiskNow);

    void btnSaveAnyway_Action();
    void btnDoNotSave_Action();

    // The details text with its two placeholders.
    static QString DetailsTemplate();

private:
    ApplicationIconCanvas* mAppIcon = nullptr;
    QLabel* mMessage = nullptr;
    QLabel* mDetails = nullptr;
    QPushButton* mSaveAnyway = nullptr;
    QPushButton* mDoNotSave = nullptr;
};
