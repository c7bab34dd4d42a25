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
// the updates of existing borrowers (xUpdatedBorrowers: the ID, the fields written and their new
// values), which the owner applies on the main thread once the run has gone through to its end.
// Only the fields written change then, so an edit made meanwhile to any other field stays.
class ThreadImportBorrowers : public ThreadQOZ
{
    Q_OBJECT

public:
    // One borrower's update: Values holds the new values (and the borrower's ID) of the fields
    // named in Fields, a borrower field key each, "UserIcon" for the picture.
    struct Update {
        LibraryContents::BorrowerPtr Values;
        QStringList Fields;
        // Puts the written fields into that borrower.
        void ApplyTo(TK3BorrowerAccount& borrower) const;
    };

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
    QList<Update> xUpdatedBorrowers;

    // Copies the library's borrowers for a run.
    void SetSourceBorrowers(const QList<LibraryContents::BorrowerPtr>& borrowers);

protected:
    void Run() override;
};
