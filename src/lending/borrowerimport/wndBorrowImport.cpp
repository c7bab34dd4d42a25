#include "wndBorrowImport.h"

#include "LendingHost.h"
#include "LendingWindowParts.h"
#include "ThreadImportBorrowers.h"
#include "ThreadImportGeneral.h"
#include "ViewImportBorrowersAddressBook.h"
#include "ViewImportBorrowersTextFile.h"

#include "LibraryDocument.h"
#include "TK3BorrowerAccount.h"

#include <QStackedWidget>

wndBorrowImport::wndBorrowImport(QWidget* parent)
    : ToolbarPagesWindowQOZ(parent, QStringLiteral("Import Borrowers"),
                            {{"btnText", "Text", ProjectImages::ToolbarBase::Text},
                             {"btnAddressBook", "Address Book", ProjectImages::ToolbarBase::AddressBook}})
{
    LendingWindowParts::SetUpWindow(this, QStringLiteral("Import Borrowers"), true, false);
    vwImportBorrowersTextFile = new ViewImportBorrowersTextFile(panMain);
    vwImportBorrowersAddressBook = new ViewImportBorrowersAddressBook(panMain);
    panMain->addWidget(vwImportBorrowersTextFile);
    panMain->addWidget(vwImportBorrowersAddressBook);
    panMain->setCurrentIndex(0);
    // Return presses the default button of the page shown.
    ReturnPressesDefaultQOZ = true;
}

wndBorrowImport::~wndBorrowImport() = default;

wndBorrowImport* wndBorrowImport::OpenBorrowImportWindow(LendingHost& host, const QString& title)
{
    auto* window = new wndBorrowImport();
    window->setWindowTitle(title);
    window->SetParent(&host);
    window->ConfigureControls();
    window->Show(QString(), false);
    return window;
}

LendingHost* wndBorrowImport::wParent() const
{
    return mHostLink.Host();
}

void wndBorrowImport::SetParent(LendingHost* host)
{
    mHostLink.Set(host, this);
}

void wndBorrowImport::ConfigureControls()
{
    ToolbarInitialize();
    ChangeTitle(0, false, true);
}

void wndBorrowImport::ToolbarInitialize()
{
    BuildPageToolbar(QStringLiteral("wndBorrowImport.R1"), 0, 0);
}

void wndBorrowImport::ChangeTitle(qint64 page, bool flag1, bool flag2)
{
    Q_UNUSED(flag1)
    Q_UNUSED(flag2)
    HighlightPageButton(page == 1 ? 1 : 0);
    if (page == 1)
        vwImportBorrowersAddressBook->ConfigureControls();
    else
        vwImportBorrowersTextFile->ConfigureControls();
    panMain->setCurrentIndex(page == 1 ? 1 : 0);
}

void wndBorrowImport::xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item)
{
    if (const qint64 page = PageIndexOf(item); page >= 0)
        ChangeTitle(page, true, false);
}

bool wndBorrowImport::PageRuns(int index) const
{
    if (index == 0)
        return vwImportBorrowersTextFile->xThreadImportText != nullptr;
    return index == 1 && vwImportBorrowersAddressBook->xThreadImport != nullptr;
}

bool wndBorrowImport::CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting)
    if (vwImportBorrowersTextFile->xThreadImportText) {
        vwImportBorrowersTextFile->xThreadImportText->AskedToStop = true;
        return true;
    }
    if (vwImportBorrowersAddressBook->xThreadImport) {
        vwImportBorrowersAddressBook->xThreadImport->AskedToStop = true;
        return true;
    }
    return false;
}

void wndBorrowImport::MergeBorrowers(LendingHost* host, const QList<LibraryContents::BorrowerPtr>& added,
                                     const QList<ThreadImportBorrowers::Update>& updated)
{
    if (!host || (added.isEmpty() && updated.isEmpty()))
        return;
    LibraryDocument& document = host->LendingLibrary();
    for (const ThreadImportBorrowers::Update& update : updated) {
        const qint64 pos = document.ReturnBorrowerArrayPosFromUID(update.Values->UniqueID);
        if (pos >= 0)
            update.ApplyTo(*document.xBorrowers().at(pos));
    }
    for (const LibraryContents::BorrowerPtr& borrower : added) {
        borrower->UniqueID = document.GenerateNewUIDBorrowerAccount();
        document.AddBorrower(borrower);
    }
    host->LendingSetContentsChanged(true);
    host->LendingMassiveUpdate(true, false, false);
}
