#include "ExportSnapshot.h"

#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "UniversalExtension.h"

#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Below this many items one thread copies them all: starting threads would cost more.
constexpr qsizetype kItemsPerThread = 4096;

// Runs work(from, to) over [0, count) in contiguous chunks, on several threads when there is
// enough to do. Each index is handled by exactly one call.
template <typename Work>
void forChunks(qsizetype count, Work work)
{
    const qsizetype threads =
        std::clamp<qsizetype>(count / kItemsPerThread, 1, std::max(1, QThread::idealThreadCount()));
    if (threads <= 1) {
        work(0, count);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads - 1));
    const qsizetype chunk = (count + threads - 1) / threads;
    for (qsizetype t = 1; t < threads; ++t) {
        const qsizetype from = t * chunk;
        const qsizetype to = std::min(count, from + chunk);
        if (from < to)
            pool.emplace_back([&work, from, to] { work(from, to); });
    }
    work(0, std::min(count, chunk));
    for (std::thread& thread : pool)
        thread.join();
}

} // namespace

std::unique_ptr<LibraryContents> ExportSnapshot::Take(const LibraryContents& library,
                                                      const QList<LibraryContents::ItemPtr>& items)
{
    // The library is only read here, and the caller holds it still while the copy is made: the
    // items are copied on several threads, each item by one of them, together with the key the
    // snapshot's index files it under, which saves the index a pass of its own.
    auto snapshot = std::make_unique<LibraryContents>();
    const qsizetype count = items.size();
    QList<LibraryContents::ItemPtr> itemCopies(count);
    QList<QString> keys(count);
    LibraryContents::ItemPtr* copies = itemCopies.data();
    QString* keyData = keys.data();
    forChunks(count, [&items, copies, keyData](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const LibraryContents::ItemPtr& item = items.at(i);
            if (!item)
                continue;
            copies[i] = std::make_shared<TK3Record>(*item);
            keyData[i] = UniversalExtension::CaseFoldedQOZ(copies[i]->UniqueID);
        }
    });
    snapshot->SetItems(itemCopies, keys);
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
