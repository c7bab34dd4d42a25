#include "ExportSnapshot.h"

#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"

std::unique_ptr<LibraryContents> ExportSnapshot::Take(const LibraryContents& library,
                                                      const QList<LibraryContents::ItemPtr>& items)
{
    auto snapshot = std::make_unique<LibraryContents>();
    QList<LibraryContents::ItemPtr> itemCopies;
    itemCopies.reserve(items.size());
    for (const LibraryContents::ItemPtr& item : items)
        itemCopies.append(std::make_shared<TK3Record>(*item));
    snapshot->SetItems(itemCopies);
    QList<LibraryContents::LoanPtr> loans;
    loans.reserve(library.xBorrowRecords().size());
    for (const LibraryContents::LoanPtr& loan : library.xBorrowRecords())
        loans.append(std::make_shared<TK3BorrowRecord>(*loan));
    snapshot->SetBorrowRecords(loans);
    QList<LibraryContents::BorrowerPtr> borrowers;
    borrowers.reserve(library.xBorrowers().size());
    for (const LibraryContents::BorrowerPtr& borrower : library.xBorrowers())
        borrowers.append(std::make_shared<TK3BorrowerAccount>(*borrower));
    snapshot->SetBorrowers(borrowers);
    return snapshot;
}
