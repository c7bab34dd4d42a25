#include "wndBorrowImport.h"

#include "LendingHost.h"
#include "LendingWindowParts.h"
#include "ThreadImportBorrowers.h"
#include "ThreadImportGeneral.h"
#include "ViewImportBorrowersAddressBook.h"
#include "ViewImportBorrowersTextFile.h"

#include "CrossToolbarItemQOZ.h"
#include "CrossToolbarQOZ.h"
#include "LibraryDocument.h"
#include "PictureQOZ.h"
#include "PlToolbarQOZ.h"
#include "ProjectImagesToolbar.h"
#include "TK3BorrowerAccount.h"

#include <QStackedWidget>

namespace {

std::shared_ptr<CrossToolbarItemQOZ> flexibleSpace()
{
    return std::make_shared<CrossToolbarItemQOZ>(QString(), QString(), QVariant(), PictureQOZ(),
                                                 CrossToolbarItemQOZ::FlexibleSpace, true, false);
}

std::shared_ptr<CrossToolbarItemQOZ> button(const char* identifier, const char* caption,
                                            ProjectImages::ToolbarBase picture)
{
    return std::make_shared<CrossToolbarItemQOZ>(QString::fromLatin1(identifier), QString::fromLatin1(caption),
                                                 QVariant(), ProjectImages::ToolbarPairQOZ(picture, false),
                                                 ProjectImages::ToolbarPairQOZ(picture, true),
                                                 CrossToolbarItemQOZ::PushButton, true, false);
}

} // namespace

wndBorrowImport::wndBorrowImport(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
{
    LendingWindowParts::SetUpWindow(this, QStringLiteral("Import Borrowers"), true, false);
    // Read when the library window closes: this window refuses while an import runs, and the
    // library window then stays open.
    setProperty("GuardedCloseQOZ", true);

    panMain = new QStackedWidget(this);
    panMain->setFixedSize(550, 500);
    setCentralWidget(panMain);
    vwImportBorrowersTextFile = new ViewImportBorrowersTextFile(panMain);
    vwImportBorrowersAddressBook = new ViewImportBorrowersAddressBook(panMain);
    panMain->addWidget(vwImportBorrowersTextFile);
    panMain->addWidget(vwImportBorrowersAddressBook);
    panMain->setCurrentIndex(0);

    xToolbar = new CrossToolbarQOZ(this);
    xToolbar->setVisible(false);
    xToolbar->Scaling = 0;
    xWinToolbar = PlToolbarQOZ::AddToWindowQOZ(this);
    connect(xToolbar, &CrossToolbarQOZ::Action, this, &wndBorrowImport::xToolbar_Action);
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
    const QList<std::shared_ptr<CrossToolbarItemQOZ>> items{flexibleSpace(), button("btnText", "Text", ProjectImages::ToolbarBase::Text),
        button("btnAddressBook", "Address Book", ProjectImages::ToolbarBase::AddressBook), flexibleSpace()};
    xToolbar->CreateToolbar(xWinToolbar, QStringLiteral("wndBorrowImport.R1"), false, false, 0, 0, true, items);
    setFixedSize(sizeHint());
}

void wndBorrowImport::ChangeTitle(qint64 page, bool flag1, bool flag2)
{
    Q_UNUSED(flag1)
    Q_UNUSED(flag2)
    if (page == 1) {
        xToolbar->SetButtonHighlighted(QStringLiteral("btnAddressBook"), true);
        vwImportBorrowersAddressBook->ConfigureControls();
    } else {
        xToolbar->SetButtonHighlighted(QStringLiteral("btnText"), true);
        vwImportBorrowersTextFile->ConfigureControls();
    }
    panMain->setCurrentIndex(page == 1 ? 1 : 0);
}

void wndBorrowImport::xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item)
{
    if (!item)
        return;
    if (item->Identifier == QLatin1String("btnText"))
        ChangeTitle(0, true, false);
    else if (item->Identifier == QLatin1String("btnAddressBook"))
        ChangeTitle(1, true, false);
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
