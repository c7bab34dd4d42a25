#include "LibraryContents.h"

#include "ItemFieldCatalogue.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "UniversalExtension.h"

#include <QUuid>

LibraryContents::LibraryContents() = default;
LibraryContents::~LibraryContents() = default;

QString LibraryContents::KeyFor(const QString& uid)
{
    return UniversalExtension::CaseFoldedQOZ(uid);
}

QString LibraryContents::ItemKey(const TK3Record& item) const
{
    const auto found = mItemKey.constFind(&item);
    // An ID changed in place since the item was indexed has a key of its own.
    if (found != mItemKey.cend() && found.value().compare(item.UniqueID, Qt::CaseInsensitive) == 0)
        return found.value();
    return KeyFor(item.UniqueID);
}

// --- Positions by ID -----------------------------------------------------------------------------

template <typename Ptr>
qint64 LibraryContents::PositionIndex::find(const QList<Ptr>& list, const QString& uid)
{
    const QString key = KeyFor(uid);
    if (valid) {
        const auto found = positions.constFind(key);
        if (found == positions.constEnd())
            return -1;
        const qsizetype at = *found;
        if (at < list.size() && KeyFor(list.at(at)->UniqueID) == key)
            return at;
    }
    // First use, or a record's ID changed in place without notice: index the list afresh.
    positions.clear();
    positions.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        positions.insert(KeyFor(list.at(i)->UniqueID), i); // the last of several counts
    valid = true;
    return positions.value(key, -1);
}

template <typename Ptr>
void LibraryContents::PositionIndex::appended(const QList<Ptr>& list)
{
    if (valid && !list.isEmpty())
        positions.insert(KeyFor(list.constLast()->UniqueID), list.size() - 1);
}

void LibraryContents::RecordIDsChanged()
{
    mLoanPositions.valid = false;
    mLoansByItemValid = false;
    mBorrowerPositions.valid = false;
    mCollectionPositions.valid = false;
}

qint64 LibraryContents::ReturnItemArrayPosFromUID(const QString& uid) const
{
    return mItemPositions.find(mItems, uid);
}

qint64 LibraryContents::ReturnBorrowRecordArrayPosFromUID(const QString& uid) const
{
    return mLoanPositions.find(mLoans, uid);
}

// --- Items ---------------------------------------------------------------------------------------

void LibraryContents::SetItems(const QList<ItemPtr>& items)
{
    mItems = items;
    mItems.removeAll(nullptr);
    mItemPositions.valid = false;
    RebuildItemIndex();
}

void LibraryContents::SetItems(const QList<ItemPtr>& items, const QList<QString>& keys)
{
    mItems = items;
    mItemPositions.valid = false;
    // The keys stand beside the items only while no item is left out.
    if (keys.size() == mItems.size() && mItems.removeAll(nullptr) == 0) {
        RebuildItemIndex(&keys);
        return;
    }
    mItems.removeAll(nullptr);
    RebuildItemIndex();
}

void LibraryContents::AddItem(const ItemPtr& item)
{
    if (!item)
        return;
    mItems.append(item);
    mItemPositions.appended(mItems);
    IndexItem(item, KeyFor(item->UniqueID));
}

bool LibraryContents::RemoveItem(const ItemPtr& item)
{
    if (!item || !mItems.removeOne(item))
        return false;
    mItemPositions.valid = false;
    // The same object may be held twice; keep it indexed while it is still held.
    if (!mItems.contains(item))
        UnindexItem(item.get());
    return true;
}

qsizetype LibraryContents::RemoveItems(const std::function<bool(const ItemPtr&)>& predicate)
{
    const qsizetype removed = mItems.removeIf(predicate);
    if (removed > 0) {
        mItemPositions.valid = false;
        RebuildItemIndex();
    }
    return removed;
}

void LibraryContents::ChangeItemID(const ItemPtr& item, const QString& newID)
{
    if (!item)
        return;
    item->UniqueID = newID;
    ItemIDChanged(item);
}

void LibraryContents::ItemIDChanged(const ItemPtr& item)
{
    if (!item || !mItemKey.contains(item.get()))
        return;
    mItemPositions.valid = false;
    const QString key = KeyFor(item->UniqueID);
    if (mItemKey.value(item.get()) == key)
        return;
    if (mItemByID.contains(key)) {
        // Another item has the new ID: list order decides which one counts, so index anew.
        RebuildItemIndex();
        return;
    }
    UnindexItem(item.get());
    IndexItem(item, key);
}

LibraryContents::ItemPtr LibraryContents::ItemWithID(const QString& uid) const
{
    return mItemByID.value(KeyFor(uid));
}

void LibraryContents::IndexItem(const ItemPtr& item, const QString& key)
{
    mItemKey.insert(item.get(), key);
    const auto found = mItemByID.find(key);
    if (found == mItemByID.end()) {
        mItemByID.insert(key, item);
        return;
    }
    QList<ItemPtr>& shared = mSharedItemIDs[key];
    if (shared.isEmpty())
        shared.append(found.value());
    shared.append(item);
    found.value() = item;
}

void LibraryContents::UnindexItem(const TK3Record* item)
{
    const auto keyIt = mItemKey.find(item);
    if (keyIt == mItemKey.end())
        return;
    const QString key = *keyIt;
    mItemKey.erase(keyIt);
    const auto sharedIt = mSharedItemIDs.find(key);
    if (sharedIt == mSharedItemIDs.end()) {
        const auto found = mItemByID.find(key);
        if (found != mItemByID.end() && found.value().get() == item)
            mItemByID.erase(found);
        return;
    }
    sharedIt->removeIf([item](const ItemPtr& held) { return held.get() == item; });
    if (sharedIt->isEmpty())
        mItemByID.remove(key);
    else
        mItemByID.insert(key, sharedIt->constLast());
    if (sharedIt->size() < 2)
        mSharedItemIDs.erase(sharedIt);
}

void LibraryContents::RebuildItemIndex(const QList<QString>* keys)
{
    mItemByID.clear();
    mSharedItemIDs.clear();
    mItemKey.clear();
    mItemByID.reserve(mItems.size());
    mItemKey.reserve(mItems.size());
    for (qsizetype i = 0; i < mItems.size(); ++i) {
        const ItemPtr& item = mItems.at(i);
        if (mItemKey.contains(item.get()))
            continue; // the same object held twice counts once
        IndexItem(item, keys ? keys->at(i) : KeyFor(item->UniqueID));
    }
}

// --- Loans ---------------------------------------------------------------------------------------

void LibraryContents::SetBorrowRecords(const QList<LoanPtr>& loans)
{
    mLoans = loans;
    mLoans.removeAll(nullptr);
    mLoanPositions.valid = false;
    mLoansByItemValid = false;
    RebuildLoanIndex();
}

void LibraryContents::AddBorrowRecord(const LoanPtr& loan)
{
    if (!loan)
        return;
    mLoans.append(loan);
    mLoanPositions.appended(mLoans);
    // The loans by item stay valid: the new loan comes last, where a rebuild would put it. A
    // check-out then looks its item's loans up without indexing every loan again.
    if (mLoansByItemValid)
        mLoansByItem[KeyFor(loan->ParentItemUID)].append(loan);
    if (!mLoanKey.contains(loan.get()))
        IndexLoan(loan);
}

bool LibraryContents::RemoveBorrowRecord(const LoanPtr& loan)
{
    if (!loan || !mLoans.removeOne(loan))
        return false;
    mLoanPositions.valid = false;
    mLoansByItemValid = false;
    if (!mLoans.contains(loan))
        UnindexLoan(loan.get());
    return true;
}

void LibraryContents::ReturnBorrowRecord(const LoanPtr& loan, const QDateTime& returned, const QString& noteAtReturn)
{
    if (!loan)
        return;
    loan->DateReturned = returned;
    loan->NotesReturned = noteAtReturn;
    BorrowRecordChanged(loan);
}

void LibraryContents::ReopenBorrowRecord(const LoanPtr& loan)
{
    if (!loan)
        return;
    loan->DateReturned = QDateTime();
    loan->DateReturnedText = {};
    BorrowRecordChanged(loan);
}

void LibraryContents::ReassignBorrowRecord(const LoanPtr& loan, const QString& borrowerUID)
{
    if (!loan)
        return;
    loan->ParentBorrowerUID = borrowerUID;
    BorrowRecordChanged(loan);
}

void LibraryContents::BorrowRecordChanged(const LoanPtr& loan)
{
    if (!loan || !mLoans.contains(loan))
        return;
    UnindexLoan(loan.get());
    IndexLoan(loan);
}

void LibraryContents::IndexLoansByItem() const
{
    if (mLoansByItemValid)
        return;
    mLoansByItem.clear();
    for (const LoanPtr& loan : mLoans)
        mLoansByItem[KeyFor(loan->ParentItemUID)].append(loan);
    mLoansByItemValid = true;
}

bool LibraryContents::ItemMayHaveLoans(const TK3Record& item) const
{
    if (mLoans.isEmpty())
        return false;
    IndexLoansByItem();
    return mLoansByItem.contains(ItemKey(item));
}

QList<LibraryContents::LoanPtr> LibraryContents::LoansOfItem(const QString& itemUID) const
{
    IndexLoansByItem();
    const QString key = KeyFor(itemUID);
    QList<LoanPtr> loans = mLoansByItem.value(key);
    // Checked again: a loan moved to another item in place is left out even before it is reported.
    loans.removeIf([&](const LoanPtr& loan) { return KeyFor(loan->ParentItemUID) != key; });
    return loans;
}

QList<LibraryContents::LoanPtr> LibraryContents::OpenLoansOfBorrower(const QString& borrowerUID) const
{
    const QString key = KeyFor(borrowerUID);
    QList<LoanPtr> open;
    const auto found = mOpenLoansByBorrower.constFind(key);
    if (found == mOpenLoansByBorrower.constEnd())
        return open;
    // Checked again: a loan returned in place is left out even before it is reported.
    for (const LoanPtr& loan : *found) {
        if (loan->IsOpen() && KeyFor(loan->ParentBorrowerUID) == key)
            open.append(loan);
    }
    return open;
}

void LibraryContents::IndexLoan(const LoanPtr& loan)
{
    if (loan->IsReturned())
        return;
    const QString key = KeyFor(loan->ParentBorrowerUID);
    mOpenLoansByBorrower[key].append(loan);
    mLoanKey.insert(loan.get(), key);
}

void LibraryContents::UnindexLoan(const TK3BorrowRecord* loan)
{
    const auto keyIt = mLoanKey.find(loan);
    if (keyIt == mLoanKey.end())
        return;
    const auto listIt = mOpenLoansByBorrower.find(*keyIt);
    if (listIt != mOpenLoansByBorrower.end()) {
        listIt->removeIf([loan](const LoanPtr& held) { return held.get() == loan; });
        if (listIt->isEmpty())
            mOpenLoansByBorrower.erase(listIt);
    }
    mLoanKey.erase(keyIt);
}

void LibraryContents::RebuildLoanIndex()
{
    mOpenLoansByBorrower.clear();
    mLoanKey.clear();
    for (const LoanPtr& loan : std::as_const(mLoans)) {
        if (!mLoanKey.contains(loan.get()))
            IndexLoan(loan);
    }
}

// --- Borrowers -----------------------------------------------------------------------------------

void LibraryContents::SetBorrowers(const QList<BorrowerPtr>& borrowers)
{
    mBorrowers = borrowers;
    mBorrowers.removeAll(nullptr);
    mBorrowerPositions.valid = false;
}

void LibraryContents::AddBorrower(const BorrowerPtr& borrower)
{
    if (borrower) {
        mBorrowers.append(borrower);
        mBorrowerPositions.appended(mBorrowers);
    }
}

bool LibraryContents::RemoveBorrower(const BorrowerPtr& borrower)
{
    if (!borrower || !mBorrowers.removeOne(borrower))
        return false;
    mBorrowerPositions.valid = false;
    return true;
}

qint64 LibraryContents::ReturnBorrowerArrayPosFromUID(const QString& uid) const
{
    return mBorrowerPositions.find(mBorrowers, uid);
}

// --- Collections ---------------------------------------------------------------------------------

void LibraryContents::SetCollections(const QList<CollectionPtr>& collections)
{
    mCollections = collections;
    mCollections.removeAll(nullptr);
    mCollectionPositions.valid = false;
}

void LibraryContents::AddCollection(const CollectionPtr& collection)
{
    if (collection) {
        mCollections.append(collection);
        mCollectionPositions.appended(mCollections);
    }
}

qint64 LibraryContents::ReturnCollectionArrayPosFromUID(const QString& uid) const
{
    return mCollectionPositions.find(mCollections, uid);
}

QString LibraryContents::GenerateNewUIDCollection()
{
    for (;;) {
        const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (ReturnCollectionArrayPosFromUID(uid) < 0)
            return uid;
    }
}

void LibraryContents::LoadFile_FinalizeCollections(bool duplicateIDsFound)
{
    if (duplicateIDsFound) {
        // Walked from the end: the last collection read with an ID keeps it.
        QSet<QString> later;
        for (qsizetype i = mCollections.size() - 1; i >= 0; --i) {
            const CollectionPtr& collection = mCollections.at(i);
            if (collection->IsStatic())
                continue;
            const QString key = KeyFor(collection->UniqueID);
            if (later.contains(key))
                collection->UniqueID = GenerateNewUIDCollection();
            else
                later.insert(key);
        }
        mCollectionPositions.valid = false;
    }
    for (const QString& key : TK3Collection::BuiltInKeys()) {
        if (ReturnCollectionArrayPosFromUID(key) == -1)
            AddCollection(std::make_shared<TK3Collection>(key));
    }
    for (const CollectionPtr& collection : std::as_const(mCollections)) {
        if (collection->IsStatic()) {
            const TK3Collection fresh(collection->UniqueID);
            collection->Conditions = fresh.Conditions;
            collection->SmartCollection = fresh.SmartCollection;
        }
    }
    CollectionsChanged();
}

QString LibraryContents::ItemTitleForDisplay(const TK3Record& item) const
{
    return ItemFieldCatalogue::TitleForDisplay(item);
}
