#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class TK3BorrowerAccount;
class TK3BorrowRecord;
class TK3Collection;
class TK3Record;

// What an open library document holds in memory: its items, loans, borrowers and collections, as
// the main window keeps them while the document is open. The window owns one of these; records
// ask it for items and loans (a borrower's count of borrowed items, their titles).
//
// It keeps two indexes so that a list of every borrower with their loans costs no walk over every
// item and loan per cell: items by UniqueID and open loans by borrower UniqueID (IDs compare
// without letter case). Change the lists, and the fields the indexes use (an item's ID; a loan's
// return date and borrower), only through the operations below: ChangeItemID, ReturnBorrowRecord,
// ReopenBorrowRecord, ReassignBorrowRecord. Code that changed such a field in place itself tells
// the contents (ItemIDChanged, BorrowRecordChanged).
//
// Main thread only: workers get copies, never this object.
class LibraryContents
{
public:
    using ItemPtr = std::shared_ptr<TK3Record>;
    using LoanPtr = std::shared_ptr<TK3BorrowRecord>;
    using BorrowerPtr = std::shared_ptr<TK3BorrowerAccount>;
    using CollectionPtr = std::shared_ptr<TK3Collection>;

    LibraryContents();
    virtual ~LibraryContents();
    LibraryContents(const LibraryContents&) = delete;
    LibraryContents& operator=(const LibraryContents&) = delete;

    // --- Items --------------------------------------------------------------------------------
    const QList<ItemPtr>& xInventoryItems() const { return mItems; }
    void SetItems(const QList<ItemPtr>& items);
    // The same, with each item's UniqueID case-folded already (keys.at(i) that of items.at(i), as
    // a document read gives them): the index then folds none again.
    void SetItems(const QList<ItemPtr>& items, const QList<QString>& keys);
    void AddItem(const ItemPtr& item);
    // Removes the item (by identity, not by ID); false when it is not held.
    bool RemoveItem(const ItemPtr& item);
    // Removes every held item for which the predicate is true, in one pass; the count removed.
    qsizetype RemoveItems(const std::function<bool(const ItemPtr&)>& predicate);
    // Gives a held item a new UniqueID (its loans keep theirs), the index following.
    void ChangeItemID(const ItemPtr& item, const QString& newID);
    // An item's UniqueID was changed in place.
    void ItemIDChanged(const ItemPtr& item);
    // The item with that ID; of several with the same ID the last in the list. Null when none.
    ItemPtr ItemWithID(const QString& uid) const;
    // Index of the item with that ID (the last of several), -1 when none.
    qint64 ReturnItemArrayPosFromUID(const QString& uid) const;
    // Whether no two held items share an ID (letter case ignored), read from the index: a walk
    // over the items then needs no check for repeated IDs.
    bool ItemIDsUnique() const { return mItemByID.size() == mItems.size(); }

    // --- Loans --------------------------------------------------------------------------------
    // Every loan, open and returned, in the order held.
    const QList<LoanPtr>& xBorrowRecords() const { return mLoans; }
    void SetBorrowRecords(const QList<LoanPtr>& loans);
    void AddBorrowRecord(const LoanPtr& loan);
    bool RemoveBorrowRecord(const LoanPtr& loan);
    // A return: DateReturned and NotesReturned set, the loan leaving its borrower's open loans.
    void ReturnBorrowRecord(const LoanPtr& loan, const QDateTime& returned, const QString& noteAtReturn);
    // The loan open again: DateReturned cleared with the text it was read from (the note at
    // return stays).
    void ReopenBorrowRecord(const LoanPtr& loan);
    // The loan moved to another borrower.
    void ReassignBorrowRecord(const LoanPtr& loan, const QString& borrowerUID);
    // A loan's DateReturned or ParentBorrowerUID was changed in place (a return, a reassignment).
    void BorrowRecordChanged(const LoanPtr& loan);
    // The open loans (TK3BorrowRecord::IsOpen) of a borrower, in no particular order.
    QList<LoanPtr> OpenLoansOfBorrower(const QString& borrowerUID) const;
    // Every loan of an item (open and returned; IDs compare without letter case), in the order
    // held. The first call after a change of the loan list builds an index of every loan by item.
    QList<LoanPtr> LoansOfItem(const QString& itemUID) const;
    // Index of the loan with that ID (the last of several), -1 when none.
    qint64 ReturnBorrowRecordArrayPosFromUID(const QString& uid) const;
    // Whether the item may have loans (LoansOfItem may find some): only such an item's loan fields
    // show anything. Ready for many items at a time once the index of loans by item is built.
    bool ItemMayHaveLoans(const TK3Record& item) const;

    // --- Borrowers ------------------------------------------------------------------------------
    const QList<BorrowerPtr>& xBorrowers() const { return mBorrowers; }
    void SetBorrowers(const QList<BorrowerPtr>& borrowers);
    void AddBorrower(const BorrowerPtr& borrower);
    bool RemoveBorrower(const BorrowerPtr& borrower);
    // Index of the borrower with that ID (the last of several), -1 when none.
    qint64 ReturnBorrowerArrayPosFromUID(const QString& uid) const;

    // --- Collections ----------------------------------------------------------------------------
    const QList<CollectionPtr>& xCollections() const { return mCollections; }
    void SetCollections(const QList<CollectionPtr>& collections);
    void AddCollection(const CollectionPtr& collection);
    // Index of the collection with that ID (the last of several), -1 when none.
    qint64 ReturnCollectionArrayPosFromUID(const QString& uid) const;
    // A new random ID that no collection of the document has.
    virtual QString GenerateNewUIDCollection();
    // After the "Collections" rows are read: when two rows shared an ID, a new ID for every user
    // collection whose ID a later user collection also has (the last one read keeps it, and with it
    // its stored conditions, columns and the links to it); the missing built-in collections
    // appended in key order; and the rules and smart flag of every built-in collection renewed (its
    // name, columns and sorting stay as stored).
    void LoadFile_FinalizeCollections(bool duplicateIDsFound);

    // The UniqueID of a borrower, loan or collection was changed in place: the lookups by ID follow.
    void RecordIDsChanged();
    // The key a record's ID is looked up by: equal for IDs equal but for letter case. An ID that
    // is already case-folded is its own key (the same text, shared).
    static QString KeyFor(const QString& uid);
    // KeyFor(item.UniqueID), as the document's own index of the item holds it: the same text,
    // shared, so that an ID that is not case-folded (the IDs this program issues are upper-case)
    // is not folded into a new text again by every index made beside the document's.
    QString ItemKey(const TK3Record& item) const;

    // --- What records ask of the document -------------------------------------------------------
    // An item's title as a list shows it, on one line.
    virtual QString ItemTitleForDisplay(const TK3Record& item) const;

protected:
    // Called when LoadFile_FinalizeCollections has changed the collections; the window rebuilds its
    // sidebar here.
    virtual void CollectionsChanged() {}

private:
    void IndexItem(const ItemPtr& item, const QString& key);
    void UnindexItem(const TK3Record* item);
    void RebuildItemIndex(const QList<QString>* keys = nullptr);
    void IndexLoan(const LoanPtr& loan);
    void UnindexLoan(const TK3BorrowRecord* loan);
    void RebuildLoanIndex();
    void IndexLoansByItem() const;

    // ID -> position, for the lookups by ID. Built on first use after a change of its list; an
    // append adds its entry. A found entry is checked against the record before it is trusted.
    struct PositionIndex {
        QHash<QString, qsizetype> positions;
        bool valid = false;
        template <typename Ptr>
        qint64 find(const QList<Ptr>& list, const QString& uid);
        template <typename Ptr>
        void appended(const QList<Ptr>& list);
    };
    mutable PositionIndex mItemPositions;
    mutable PositionIndex mLoanPositions;
    mutable PositionIndex mBorrowerPositions;
    mutable PositionIndex mCollectionPositions;

    QList<ItemPtr> mItems;
    QList<LoanPtr> mLoans;
    QList<BorrowerPtr> mBorrowers;
    QList<CollectionPtr> mCollections;

    // Folded item ID -> the item of that ID (of several, the last in list order); IDs held by
    // more than one item also list all of them, in list order. Nearly every ID has one item, which
    // then costs no list of its own.
    QHash<QString, ItemPtr> mItemByID;
    QHash<QString, QList<ItemPtr>> mSharedItemIDs;
    QHash<const TK3Record*, QString> mItemKey;
    // Folded borrower ID -> that borrower's open loans.
    QHash<QString, QList<LoanPtr>> mOpenLoansByBorrower;
    QHash<const TK3BorrowRecord*, QString> mLoanKey;
    // Folded item ID -> its loans in list order, built on first use after the loan list changed.
    mutable QHash<QString, QList<LoanPtr>> mLoansByItem;
    mutable bool mLoansByItemValid = false;
};
