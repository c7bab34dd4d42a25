#include "ThreadImportBorrowers.h"

#include "TK3BorrowerAccount.h"

#include <QHash>

#include <cmath>

ThreadImportBorrowers::ThreadImportBorrowers(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadImportBorrowers::~ThreadImportBorrowers()
{
    StopAndWait();
}

void ThreadImportBorrowers::SetSourceBorrowers(const QList<LibraryContents::BorrowerPtr>& borrowers)
{
    xSourceBorrowersRef.clear();
    xSourceBorrowersRef.reserve(borrowers.size());
    for (const LibraryContents::BorrowerPtr& borrower : borrowers)
        xSourceBorrowersRef.append(std::make_shared<TK3BorrowerAccount>(borrower.get()));
}

void ThreadImportBorrowers::Run()
{
    ProgressMaximum = 100;
    ProgressValue = 0;
    RequestGUIUpdate(true);

    const QString ownerLastName = xOwnerCard ? xOwnerCard->LastName : QString();
    // The borrower an earlier import made from a card: the last one in the library's order.
    QHash<QString, LibraryContents::BorrowerPtr> imported;
    for (const LibraryContents::BorrowerPtr& borrower : std::as_const(xSourceBorrowersRef)) {
        if (!borrower->AddressBookUID.isEmpty())
            imported.insert(borrower->AddressBookUID.toCaseFolded(), borrower);
    }
    QSet<const TK3BorrowerAccount*> updated;

    const qint64 u = xAddressBookContactsRef.size() - 1;
    for (qint64 j = 0; j <= u; ++j) {
        ProgressValue = u > 0 ? qint64(std::ceil(double(j) / double(u) * 100.0)) : 0;
        RequestGUIUpdate(false);
        if (AskedToStop)
            return;
        const AddressBookQOZ::Card& card = xAddressBookContactsRef.at(j);
        if (card.IsCompany() && !ImportOptions_IncludeBusinesses)
            continue;
        if (!ImportOptions_IncludeNonFamily
            && (ownerLastName.isEmpty() || card.LastName.compare(ownerLastName, Qt::CaseInsensitive) != 0))
            continue;
        const LibraryContents::BorrowerPtr found = imported.value(card.UniqueID.toCaseFolded());
        if ((!found && !ImportOptions_AllowAddNew) || (found && !ImportOptions_UpdateExisting))
            continue;
        LibraryContents::BorrowerPtr target = found;
        if (!target) {
            target = std::make_shared<TK3BorrowerAccount>();
            target->AddressBookUID = card.UniqueID;
        }
        if (card.IsCompany()) {
            target->FirstName = card.Organization;
        } else {
            target->FirstName = card.FirstName;
            target->LastName = card.LastName;
        }
        if (!card.PhoneNumbers.isEmpty())
            target->PhoneNumber = card.PhoneNumbers.first();
        target->Notes = card.Note;
        if (!card.EMailAddresses.isEmpty())
            target->EMailAddress = card.EMailAddresses.first();
        if (card.PrimaryAddress >= 0 && card.PrimaryAddress < card.Addresses.size()) {
            const AddressBookQOZ::Address& address = card.Addresses.at(card.PrimaryAddress);
            target->AddressLine1 = address.Street;
            target->State = address.State;
            target->ZipCode = address.ZIP;
            target->Country = address.Country;
            target->City = address.City;
        }
        if (ImportOptions_ImportContactIcons) {
            const bool hasIcon = !target->UserIcon.isNull() || target->hasUndecodedUserIcon();
            // A picture that is there but cannot be read keeps the old one; a card without one
            // clears it, as it clears the notes.
            if (!(ImportOptions_ImportContactIconsDontOverwrite && hasIcon) && !card.ImageUnreadable) {
                if (card.Image.isNull())
                    target->RemoveUserIcon();
                else
                    target->UserIcon = card.Image;
            }
        }
        if (found) {
            if (!updated.contains(found.get())) {
                updated.insert(found.get());
                xUpdatedBorrowers.append(found);
            }
        } else {
            xNewBorrowers.append(target);
        }
        Finalize_HasUpdatedRecords = true;
    }
    ProgressValue = 100;
    RequestGUIUpdate(true);
}
