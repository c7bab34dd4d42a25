#pragma once

#include "WindowQOZ.h"

#include <QPointer>

class ApplicationIconCanvas;
class QLabel;
class QPushButton;
class wndLibrary;

// The offer, made once per user, to import the libraries of other catalogue programs found on the
// computer. A sheet of its library window: Import opens that window's import window, Cancel only
// closes the offer.
class wndDetected : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndDetected(QWidget* parent = nullptr);

    // The library window the offer belongs to; set before it is shown.
    QPointer<wndLibrary> wParent;

    ApplicationIconCanvas* cvsAppIcon() const { return mAppIcon; }
    QLabel* lblMessage() const { return mMessage; }
    QLabel* lblDetails() const { return mDetails; }
    QPushButton* btnIgnore() const { return mIgnore; }
    QPushButton* btnClose() const { return mClose; }

    void btnIgnore_Action();
    void btnClose_Action();

private:
    ApplicationIconCanvas* mAppIcon = nullptr;
    QLabel* mMessage = nullptr;
    QLabel* mDetails = nullptr;
    QPushButton* mIgnore = nullptr;
    QPushButton* mClose = nullptr;
};
