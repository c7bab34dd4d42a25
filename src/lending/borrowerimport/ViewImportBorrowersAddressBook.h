#pragma once

#include "ContainerQOZ.h"

#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class SidebarListbox;
class ThreadImportBorrowers;

// The Address Book page of the borrower import window: the address book's groups (or all cards),
// six options kept as settings, and the import on a worker thread with a progress page and Stop.
// Without an address book (AddressBookQOZ::Open answers nothing) the group list stays empty and
// Import stays unavailable; the options still load and save.
class ViewImportBorrowersAddressBook : public ContainerQOZ
{
    Q_OBJECT

public:
    explicit ViewImportBorrowersAddressBook(QWidget* parent = nullptr);
    ~ViewImportBorrowersAddressBook() override;

    // Called each time the window shows this page: the group list filled again from the address
    // book with "All Groups" selected, the options loaded from the settings.
    void ConfigureControls();

    void lstGroups_Change();
    void btnImport_Action();
    void btnImportStop_Action();
    void tmrThreadCheckFinished_Action();

    bool assigningValues = false;
    std::unique_ptr<ThreadImportBorrowers> xThreadImport;

    QStackedWidget* panMain = nullptr;
    QLabel* lblBigInfo1 = nullptr;
    SidebarListbox* lstGroups = nullptr;
    QCheckBox* chkIcons = nullptr;
    QCheckBox* chkIconsDoNotOver = nullptr;
    QCheckBox* chkIncludeBusiness = nullptr;
    QCheckBox* chkIncludeNonFamily = nullptr;
    QCheckBox* chkSync = nullptr;
    QCheckBox* chkAllowAddingNew = nullptr;
    QPushButton* btnImport = nullptr;
    QLabel* lblBigText = nullptr;
    QProgressBar* progImporting = nullptr;
    QPushButton* btnImportStop = nullptr;
    QTimer* tmrThreadCheckFinished = nullptr;

private:
    void finishImport();
};
