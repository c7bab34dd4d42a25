#pragma once

#include "WindowQOZ.h"

#include <QPointer>

class PopupMenuQOZ;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The sheet "Inventory Configuration" of the scanning window: what a scan does for every code,
// for a code that matches items and for one that matches none. Every control writes its setting
// the moment it changes; the scanning window reads them anew for every code.
class wndInventoryManager_ScanningConfig : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndInventoryManager_ScanningConfig(QWidget* parent = nullptr);

    // The scanning window the sheet belongs to.
    QPointer<QWidget> wParent;
    bool assigning_values = false;

    // Puts the stored settings into the controls and fills the two menus, writing nothing.
    void ConfigureControls();

    QCheckBox* chkFlashName = nullptr;
    QCheckBox* chkSpeakName = nullptr;
    QCheckBox* chkLog = nullptr;
    QCheckBox* chkReturnAllBorrowers = nullptr;
    QCheckBox* chkConfirmReturning = nullptr;
    QCheckBox* chkReturnWithNote = nullptr;
    QLineEdit* txtReturnNote = nullptr;
    QCheckBox* chkDisplayBorrowRecords = nullptr;
    QCheckBox* chkMarkAsBorrowed = nullptr;
    QCheckBox* chkDisplayItem = nullptr;
    QCheckBox* chkDisplayItemDefaultToBorrowingTab = nullptr;
    QCheckBox* chkMissingAddToLibrary = nullptr;
    PopupMenuQOZ* popItemType = nullptr;
    PopupMenuQOZ* popBarcodeType = nullptr;
    QCheckBox* chkMissingAddDisplayItemWindow = nullptr;
    QCheckBox* chkMissingAddDisplayItemDefaultToBorrowingTab = nullptr;
    QCheckBox* chkAutoFillFromWeb = nullptr;
    QPushButton* btnDone = nullptr;

private:
    QCheckBox* settingBox(const QString& caption, const char* key);
    QList<std::pair<QCheckBox*, const char*>> mBoxes;
};
