#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class LibraryDocument;
class QWidget;
class TK3Record;

// What the lending windows (check-out, return, borrower editor, loan viewer, borrower import)
// need of the library window that opened them. The library window implements it; a lending
// window holds it only while that window lives.
class LendingHost
{
public:
    virtual ~LendingHost() = default;

    // The library window itself: a lending window is closed with it.
    virtual QWidget* LendingHostWindow() = 0;
    // The document in memory; loans and borrowers change only through its operations.
    virtual LibraryDocument& LendingLibrary() = 0;
    // The one refresh after a change of borrowers, items or loans (reloads every open lending
    // window too).
    virtual void LendingMassiveUpdate(bool borrowersChanged, bool itemsChanged, bool borrowRecordsChanged) = 0;
    // The same refresh after loans of these items alone were made or renewed; a host that does not
    // follow the items refreshes as after any change of loans.
    virtual void LendingLoansChanged(const QList<std::shared_ptr<TK3Record>>& items)
    {
        (void)items;
        LendingMassiveUpdate(false, false, true);
    }
    virtual void LendingSetContentsChanged(bool changed) = 0;
    // Opens the return window for these items and loans.
    virtual void LendingReturn(const QStringList& itemUIDs, const QStringList& loanUIDs, const QString& notes) = 0;
    // Opens a loan viewer per loan not already on view.
    virtual void LendingEditLoans(const QStringList& loanUIDs) = 0;
    // Opens the borrower editor on a new borrower.
    virtual void LendingBorrowerAdd() = 0;
    // The number of the library window in this run; drags from it carry it.
    virtual qint64 LendingDocumentNumber() const = 0;

    // ---- what the inventory scanner asks of the frontmost library window ----
    // The library window implements these; a host that is never scanned into keeps the defaults,
    // which do nothing.
    // Opens the item's editor (or brings an open one forward), on its Borrowing page when asked.
    virtual void LendingItemEdit(const std::shared_ptr<TK3Record>& item, bool showBorrowing)
    {
        (void)item;
        (void)showBorrowing;
    }
    // Opens the return confirmation for the open loans of these items, with the note.
    virtual void LendingReturnItems(const QStringList& itemUIDs, const QString& note)
    {
        (void)itemUIDs;
        (void)note;
    }
    // Returns every open loan of these items at once, with the note as return note.
    virtual void LendingReturnItemsNow(const QStringList& itemUIDs, const QString& note)
    {
        (void)itemUIDs;
        (void)note;
    }
    // Opens the lend confirmation for these items.
    virtual void LendingLendItems(const QStringList& itemUIDs) { (void)itemUIDs; }
};
