#include "ViewImportBorrowersAddressBook.h"

#include "AddressBookQOZ.h"
#include "LendingHost.h"
#include "LendingWindowParts.h"
#include "ThreadImportBorrowers.h"
#include "wndBorrowImport.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "LibraryDocument.h"
#include "SidebarListbox.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {

const QString kFailed = QStringLiteral("Failed to important Address Book contacts.");

struct Option {
    QCheckBox* ViewImportBorrowersAddressBook::*box;
    const char* key;
};
// The check boxes and their settings, in the order they are loaded. The settings hold each box's
// state as shown, whatever their names say.
constexpr Option kOptions[] = {
    {&ViewImportBorrowersAddressBook::chkIncludeBusiness, "ImportIncludeBusinesses"},
    {&ViewImportBorrowersAddressBook::chkAllowAddingNew, "ImportDoNotAddNew"},
    {&ViewImportBorrowersAddressBook::chkIncludeNonFamily, "ImportExcludeNonFamily"},
    {&ViewImportBorrowersAddressBook::chkIcons, "ImportContactIcons"},
    {&ViewImportBorrowersAddressBook::chkIconsDoNotOver, "ImportDoNotOverwriteIcons"},
    {&ViewImportBorrowersAddressBook::chkSync, "ImportUpdateDetails"},
};

QLabel* label(QWidget* parent, const QString& text, const QRect& frame, Qt::Alignment alignment, int pointSize = 0)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(frame);
    l->setAlignment(alignment | Qt::AlignVCenter);
    QFont f = l->font();
    f.setBold(true);
    // Sizes here are the layout's pixels, as the frames are.
    if (pointSize > 0)
        f.setPixelSize(pointSize);
    l->setFont(f);
    return l;
}

} // namespace

ViewImportBorrowersAddressBook::ViewImportBorrowersAddressBook(QWidget* parent)
    : ContainerQOZ(parent)
{
    resize(550, 500);
    panMain = new QStackedWidget(this);
    panMain->setGeometry(0, 0, 550, 500);
    auto* optionsPage = new QWidget(panMain);
    auto* progress = new QWidget(panMain);
    panMain->addWidget(optionsPage);
    panMain->addWidget(progress);

    lblBigInfo1 = label(optionsPage, QStringLiteral("Import contacts from the selected groups:"), QRect(20, 14, 360, 17),
                        Qt::AlignLeft);
    lstGroups = new SidebarListbox(optionsPage);
    lstGroups->setGeometry(20, 50, 510, 230);
    lstGroups->SetColumnCount(1);
    lstGroups->SetHasHeader(false);
    lstGroups->SetDefaultRowHeight(22);
    lstGroups->SetMultipleSelection(true);
    lstGroups->SetBackgroundStyle(1);
    LendingWindowParts::KeepColumnWidths(lstGroups, QStringLiteral("*"));
    lstGroups->events.Change = [this] { lstGroups_Change(); };

    auto check = [optionsPage](const char* caption, int x, int y, int w) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), optionsPage);
        box->setGeometry(x, y, w, 20);
        return box;
    };
    chkIcons = check("Import contact icons", 20, 292, 403);
    chkIconsDoNotOver = check("Do not overwrite existing icons", 38, 316, 385);
    chkIconsDoNotOver->setEnabled(false);
    chkIncludeBusiness = check("Include businesses as well as individuals", 20, 340, 403);
    chkIncludeNonFamily = check("Include individuals who are not family", 20, 364, 403);
    chkSync = check("Update details for borrowers previously imported", 20, 388, 403);
    chkAllowAddingNew = check("Allow adding new borrowers", 20, 412, 403);
    auto* line = new QFrame(optionsPage);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(20, 444, 510, 4);
    btnImport = new QPushButton(QStringLiteral("Import"), optionsPage);
    btnImport->setGeometry(450, 460, 80, 20);
    btnImport->setDefault(true);
    btnImport->setEnabled(false);

    lblBigText = label(progress, QStringLiteral("Importing Borrowers..."), QRect(50, 171, 449, 19), Qt::AlignHCenter, 16);
    progImporting = new QProgressBar(progress);
    progImporting->setGeometry(50, 202, 449, 20);
    progImporting->setRange(0, 0);
    progImporting->setTextVisible(false);
    btnImportStop = new QPushButton(QStringLiteral("Stop"), progress);
    btnImportStop->setGeometry(235, 234, 80, 20);
    panMain->setCurrentIndex(0);

    tmrThreadCheckFinished = new QTimer(this);
    tmrThreadCheckFinished->setInterval(1);

    for (const Option& option : kOptions) {
        QCheckBox* box = this->*(option.box);
        const QString key = QString::fromLatin1(option.key);
        connect(box, &QCheckBox::toggled, this, [this, box, key] {
            if (box == chkIcons)
                chkIconsDoNotOver->setEnabled(chkIcons->isChecked());
            if (!assigningValues)
                CorePreferences::SetPrefsValue(key, box->isChecked());
        });
    }
    connect(btnImport, &QPushButton::clicked, this, &ViewImportBorrowersAddressBook::btnImport_Action);
    connect(btnImportStop, &QPushButton::clicked, this, &ViewImportBorrowersAddressBook::btnImportStop_Action);
    connect(tmrThreadCheckFinished, &QTimer::timeout, this, &ViewImportBorrowersAddressBook::tmrThreadCheckFinished_Action);
}

ViewImportBorrowersAddressBook::~ViewImportBorrowersAddressBook() = default;

void ViewImportBorrowersAddressBook::ConfigureControls()
{
    const bool was = assigningValues;
    assigningValues = true;
    if (const std::optional<AddressBookQOZ> book = AddressBookQOZ::Open()) {
        lstGroups->RemoveAllRows();
        lstGroups->AddRow(QStringLiteral("All Groups"));
        for (const AddressBookQOZ::Group& group : book->Groups) {
            if (group.Name.isEmpty())
                continue;
            lstGroups->AddRow(group.Name);
            lstGroups->SetCellTagAt(lstGroups->LastIndex(), 0, group.UniqueID);
        }
        lstGroups->SetListIndex(0);
        lstGroups_Change();
    }
    for (const Option& option : kOptions) {
        QCheckBox* box = this->*(option.box);
        box->setChecked(CorePreferences::GetPrefsBoolValue(QString::fromLatin1(option.key)));
    }
    chkIconsDoNotOver->setEnabled(chkIcons->isChecked());
    assigningValues = was;
}

void ViewImportBorrowersAddressBook::lstGroups_Change()
{
    btnImport->setEnabled(lstGroups->SelCount() > 0 && !xThreadImport);
}

void ViewImportBorrowersAddressBook::btnImport_Action()
{
    if (xThreadImport)
        return;
    const std::optional<AddressBookQOZ> book = AddressBookQOZ::Open();
    if (!book) {
        CoreBasicUI::MsgBoxQOZ(kFailed + QStringLiteral("\n\nAccess to the internal Mac OS X address book could not be obtained."),
                               false, true, false, nullptr);
        return;
    }
    QList<AddressBookQOZ::Card> contacts;
    const qint64 first = lstGroups->SelectedRowIndex();
    if (first < 0)
        return;
    if (lstGroups->Selected(0)) {
        contacts = book->Cards;
    } else {
        const QString id = lstGroups->CellTagAt(first, 0).toString();
        const AddressBookQOZ::Group* chosen = nullptr;
        for (const AddressBookQOZ::Group& group : book->Groups) {
            if (group.UniqueID == id) {
                chosen = &group;
                break;
            }
        }
        if (!chosen) {
            CoreBasicUI::MsgBoxQOZ(kFailed + QStringLiteral("\n\nThe selected group could not be found!"), false, true,
                                   false, nullptr);
            return;
        }
        contacts = book->MembersOf(*chosen);
    }
    auto* window = qobject_cast<wndBorrowImport*>(this->window());
    LendingHost* host = window ? window->wParent() : nullptr;
    if (!host)
        return;

    panMain->setCurrentIndex(1);
    btnImportStop->setEnabled(true);
    xThreadImport = std::make_unique<ThreadImportBorrowers>();
    xThreadImport->xOwnerCard = book->Owner;
    xThreadImport->xAddressBookContactsRef = contacts;
    xThreadImport->SetSourceBorrowers(host->LendingLibrary().xBorrowers());
    xThreadImport->ImportOptions_ImportContactIcons = chkIcons->isChecked();
    xThreadImport->ImportOptions_ImportContactIconsDontOverwrite = chkIconsDoNotOver->isChecked();
    xThreadImport->ImportOptions_IncludeBusinesses = chkIncludeBusiness->isChecked();
    xThreadImport->ImportOptions_IncludeNonFamily = chkIncludeNonFamily->isChecked();
    xThreadImport->ImportOptions_UpdateExisting = chkSync->isChecked();
    xThreadImport->ImportOptions_AllowAddNew = chkAllowAddingNew->isChecked();
    progImporting->setRange(0, 0);
    xThreadImport->start();
    tmrThreadCheckFinished->start();
}

void ViewImportBorrowersAddressBook::btnImportStop_Action()
{
    btnImportStop->setEnabled(false);
    if (xThreadImport)
        xThreadImport->AskedToStop = true;
}

void ViewImportBorrowersAddressBook::tmrThreadCheckFinished_Action()
{
    if (!xThreadImport) {
        tmrThreadCheckFinished->stop();
        return;
    }
    ThreadImportBorrowers* thread = xThreadImport.get();
    const auto result = thread->ServicePause([this, thread](qint64 reason) {
        if (reason != -1)
            return;
        progImporting->setVisible(true);
        if (progImporting->maximum() != thread->ProgressMaximum)
            progImporting->setMaximum(int(thread->ProgressMaximum));
        if (progImporting->value() != thread->ProgressValue)
            progImporting->setValue(int(thread->ProgressValue));
    });
    if (result == ThreadQOZ::ServiceResult::Ended)
        finishImport();
}

void ViewImportBorrowersAddressBook::finishImport()
{
    tmrThreadCheckFinished->stop();
    std::unique_ptr<ThreadImportBorrowers> thread = std::move(xThreadImport);
    auto* window = qobject_cast<wndBorrowImport*>(this->window());
    // Only a run that went through to its end is applied; a stopped or failed one changes nothing.
    if (thread->Finished && !thread->AskedToStop) {
        if (thread->Finalize_HasUpdatedRecords)
            wndBorrowImport::MergeBorrowers(window ? window->wParent() : nullptr, thread->xNewBorrowers,
                                            thread->xUpdatedBorrowers);
        if (window)
            window->CloseAfterFinishedRun();
        return;
    }
    panMain->setCurrentIndex(0);
    lstGroups_Change();
    if (thread->HadErrors)
        CoreBasicUI::MsgBoxQOZ(thread->ErrorMessage, false, true, false, nullptr);
}
