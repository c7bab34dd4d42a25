#include "ThreadImportBorrowers.h"

#include "TK3BorrowerAccount.h"
#include "ThreadImportGeneral.h"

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

void ThreadImportBorrowers::Update::ApplyTo(TK3BorrowerAccount& borrower) const
{
    for (const QString& key : Fields) {
        if (QString TK3BorrowerAccount::*field = ThreadImportGeneral::TextFieldOf(key)) {
            borrower.*field = (*Values).*field;
        } else if (key == QLatin1String("UserIcon")) {
            borrower.SetUserIcon(Values->UserIcon());
        }
    }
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
    // The place of each updated borrower in xUpdatedBorrowers.
    QHash<const TK3BorrowerAccount*, qsizetype> updated;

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
        QStringList written;
        auto set = [&target, &written](const char* key, const QString& value) {
            const QString name = QString::fromLatin1(key);
            target.get()->*ThreadImportGeneral::TextFieldOf(name) = value;
            written.append(name);
        };
        if (card.IsCompany()) {
            set("FirstName", card.Organization);
        } else {
            set("FirstName", card.FirstName);
            set("LastName", card.LastName);
        }
        if (!card.PhoneNumbers.isEmpty())
            set("PhoneNumber", card.PhoneNumbers.first());
        set("Notes", card.Note);
        if (!card.EMailAddresses.isEmpty())
            set("EMailAddress", card.EMailAddresses.first());
        if (card.PrimaryAddress >= 0 && card.PrimaryAddress < card.Addresses.size()) {
            const AddressBookQOZ::Address& address = card.Addresses.at(card.PrimaryAddress);
            set("AddressLine1", address.Street);
            set("State", address.State);
            set("ZipCode", address.ZIP);
            set("Country", address.Country);
            set("City", address.City);
        }
        if (ImportOptions_ImportContactIcons) {
            const bool hasIcon = target->HasUserIcon() || target->hasUndecodedUserIcon();
            // A picture that is there but cannot be read keeps the old one; a card without one
            // clears it, as it clears the notes.
            if (!(ImportOptions_ImportContactIconsDontOverwrite && hasIcon) && !card.ImageUnreadable) {
                target->SetUserIcon(card.Image);
                written.append(QStringLiteral("UserIcon"));
            }
        }
        if (found) {
            const auto at = updated.constFind(found.get());
            if (at == updated.constEnd()) {
                updated.insert(found.get(), xUpdatedBorrowers.size());
                xUpdatedBorrowers.append({found, written});
            } else {
                QStringList& fields = xUpdatedBorrowers[at.value()].Fields;
                for (const QString& name : std::as_const(written)) {
                    if (!fields.contains(name))
                        fields.append(name);
                }
            }
        } else {
            xNewBorrowers.append(target);
        }
        Finalize_HasUpdatedRecords = true;
    }
    ProgressValue = 100;
    RequestGUIUpdate(true);
}
