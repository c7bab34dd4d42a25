#pragma once

#include "LendingHostLink.h"
#include "LibraryContents.h"
#include "ThreadImportBorrowers.h"
#include "ToolbarPagesWindowQOZ.h"

#include <memory>

class CrossToolbarItemQOZ;
class LendingHost;
class ViewImportBorrowersAddressBook;
class ViewImportBorrowersTextFile;

// The borrower import window of one library window: a text-file page and an address-book page,
// switched by two toolbar buttons. It imports nothing itself; each page hands its borrowers to the
// library window. It does not close while a page holds an import: a close request asks that import
// to stop, and the library window stays open meanwhile. A page whose import finished closes the
// window only when the other page does not import.
class wndBorrowImport : public ToolbarPagesWindowQOZ
{
    Q_OBJECT

public:
    explicit wndBorrowImport(QWidget* parent = nullptr);
    ~wndBorrowImport() override;

    // Creates, titles, sets up and shows the borrower import window of a library window.
    static wndBorrowImport* OpenBorrowImportWindow(LendingHost& host, const QString& title);

    // The library window; none once it is gone.
    LendingHost* wParent() const;
    void SetParent(LendingHost* host);

    // Builds the toolbar and shows the text page.
    void ConfigureControls();
    void ToolbarInitialize();
    // Shows page 1 (address book) or any other (text): highlights its button and configures it.
    void ChangeTitle(qint64 page, bool flag1, bool flag2);
    void xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item) override;

    // The end of a borrower import that ran to its end: each new borrower gets a new ID and joins
    // the library; each update's fields go to the library's borrower of the same ID (one no longer
    // there is skipped). When anything was added or updated the library is marked changed and
    // refreshed once.
    static void MergeBorrowers(LendingHost* host, const QList<LibraryContents::BorrowerPtr>& added,
                               const QList<ThreadImportBorrowers::Update>& updated);

    ViewImportBorrowersTextFile* vwImportBorrowersTextFile = nullptr;
    ViewImportBorrowersAddressBook* vwImportBorrowersAddressBook = nullptr;

protected:
    bool PageRuns(int index) const override;
    bool CancelClose(bool appQuitting) override;

private:
    LendingHostLink mHostLink;
};
