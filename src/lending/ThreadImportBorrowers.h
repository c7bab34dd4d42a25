#pragma once

#include "AddressBookQOZ.h"
#include "LibraryContents.h"
#include "ThreadQOZ.h"

#include <QList>

#include <optional>

// Turns address-book cards into borrowers. A card that an earlier import made into a borrower (the
// borrower's AddressBookUID is the card's ID) updates that borrower; any other becomes a new one;
// the six options decide which cards are taken and whether pictures come along.
//
// The thread works on copies: of the owner card, of the cards and of the library's borrowers. It
// changes nothing of the library: its results are the new borrowers (xNewBorrowers, no ID yet) and
// the updated copies of existing borrowers (xUpdatedBorrowers, with their IDs), which the owner
// applies on the main thread once the run has gone through to its end.
class ThreadImportBorrowers : public ThreadQOZ
{
    Q_OBJECT

public:
    explicit ThreadImportBorrowers(QObject* parent = nullptr);
    ~ThreadImportBorrowers() override;

    // ---- input ----
    std::optional<AddressBookQOZ::Card> xOwnerCard;
    QList<AddressBookQOZ::Card> xAddressBookContactsRef;
    // Copies of the library's borrowers, in the library's order.
    QList<LibraryContents::BorrowerPtr> xSourceBorrowersRef;
    bool ImportOptions_IncludeBusinesses = false;
    bool ImportOptions_IncludeNonFamily = false;
    bool ImportOptions_AllowAddNew = false;
    bool ImportOptions_UpdateExisting = false;
    bool ImportOptions_ImportContactIcons = false;
    bool ImportOptions_ImportContactIconsDontOverwrite = false;

    // ---- output ----
    bool Finalize_HasUpdatedRecords = false;
    QList<LibraryContents::BorrowerPtr> xNewBorrowers;
    QList<LibraryContents::BorrowerPtr> xUpdatedBorrowers;

    // Copies the library's borrowers for a run.
    void SetSourceBorrowers(const QList<LibraryContents::BorrowerPtr>& borrowers);

protected:
    void Run() override;
};
