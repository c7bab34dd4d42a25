#pragma once

#include "ThreadQOZ.h"

#include "FolderItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class Database;
class TK3Record;

// The worker of one import from the stores of the Bookpedia, CDpedia, DVDpedia and Gamepedia
// catalogue programs (version 5 SQLite files). It reads the stores it was given, in that order, into
// new items, one per row of each store's ZENTRY table, drops the items the library already holds when
// "ImportBrujiIgnoreDuplicates" is on (also from what was read before a stop or a store that
// failed), and leaves the rest in xNewRecords for the page that started it. It never touches the interface or the library: the duplicate check works on copies of the
// library's key texts, taken on the main thread before the start.
class ThreadBrujiImport : public ThreadQOZ
{
    Q_OBJECT

public:
    // The texts of one library item that the duplicate check compares.
    struct ItemKeys {
        qint64 kind = 0;
        QString EAN, UPC, ISBN, MPN, SKU, Title;
    };
    // The keys of one item, and of every item of a library, taken at the start of an import.
    static ItemKeys KeysOf(const TK3Record& item);
    static QList<ItemKeys> KeysOf(const QList<std::shared_ptr<TK3Record>>& items);
    // What an import page tells the user of the items it left out; empty when it left out none.
    static QString SkippedDuplicatesNote(qint64 skipped);

    // The library's items as the duplicate check sees them: within one kind, an item is a duplicate
    // when it shares a code (EAN, UPC, ISBN, MPN, SKU, compared without case, spaces and hyphens)
    // with a library item, or, when the two hold no code field in common, when their titles match
    // (compared without case and spaces).
    class DuplicateChecker
    {
    public:
        void Add(const ItemKeys& keys);
        bool IsDuplicate(const ItemKeys& keys) const;

    private:
        static constexpr int kKinds = 8;
        static int KindIndex(qint64 kind) { return kind >= 0 && kind < kKinds ? int(kind) : kKinds - 1; }
        // Per kind and code field, the codes held.
        QSet<QString> mCodes[kKinds][5];
        // Per kind, title -> the set of code-field masks (bit m: a library item whose filled code
        // fields are the mask m has this title).
        QHash<QString, quint32> mTitles[kKinds];
    };

    explicit ThreadBrujiImport(QObject* parent = nullptr);
    ~ThreadBrujiImport() override;

    // Inputs, set before start(). A null store is not read.
    FolderItem FBookpedia;
    FolderItem FCDpedia;
    FolderItem FDVDpedia;
    FolderItem FGamepedia;
    QList<ItemKeys> xExistingItemKeys;

    // Results, read once the thread has ended.
    QList<std::shared_ptr<TK3Record>> xNewRecords;
    // How many items read were left out as duplicates of library items.
    qint64 SkippedDuplicates = 0;

    qint64 TotalCategoriesComplete = 0;
    qint64 TotalCategories = 0;

    // The default places of the four stores in the user's application-data folder: null when the
    // program's folder does not exist there, else the store file, whether it exists or not.
    static FolderItem GetFile_Bookpedia();
    static FolderItem GetFile_CDPedia();
    static FolderItem GetFile_DVDPedia();
    static FolderItem GetFile_GamePedia();

    // The readers, one per store; each appends its items to xNewRecords and reports a store it
    // cannot find or read in HadErrors and ErrorMessage.
    void ImportBookpedia5x();
    void ImportCDpedia5x();
    void ImportDVDPedia5x();
    void ImportGamepedia5x();
    // Shows "Stopping..." before a run ends early.
    void CleanupEarly();

    // The four stores.
    enum class Store { Bookpedia, CDpedia, DVDpedia, Gamepedia };

protected:
    void Run() override;

private:
    void ReadStore(Store store, const FolderItem& file);
    void CompileDuplicateChecker(DuplicateChecker& checker);
    void RemoveDuplicates(const DuplicateChecker& checker);
};
