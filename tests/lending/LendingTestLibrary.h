#pragma once

#include "LendingHost.h"
#include "LibraryDocument.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"

#include <QStringList>
#include <QWidget>

#include <memory>

// A small library for the lending windows' tests: a real document in memory behind a stand-in
// for the library window that records what the windows ask of it.
class LendingTestLibrary : public QWidget, public LendingHost
{
public:
    LibraryDocument doc;
    qint64 number = 7;
    bool changed = false;
    struct Update {
        bool borrowers, items, loans;
    };
    QList<Update> updates;
    QStringList returnsOpened;
    QStringList loansViewed;
    int borrowersAdded = 0;

    QWidget* LendingHostWindow() override { return this; }
    LibraryDocument& LendingLibrary() override { return doc; }
    void LendingMassiveUpdate(bool b, bool i, bool l) override { updates.append({b, i, l}); }
    void LendingSetContentsChanged(bool value) override { changed = value; }
    void LendingReturn(const QStringList& items, const QStringList& loans, const QString&) override
    {
        returnsOpened.append(items);
        returnsOpened.append(loans);
    }
    void LendingEditLoans(const QStringList& loans) override { loansViewed.append(loans); }
    void LendingBorrowerAdd() override { ++borrowersAdded; }
    qint64 LendingDocumentNumber() const override { return number; }

    // What the inventory scanner asked for: "edit:<id>:<borrowing>", "return:<ids>:<note>",
    // "returnNow:<ids>:<note>", "lend:<ids>".
    QStringList scannerCalls;
    void LendingItemEdit(const std::shared_ptr<TK3Record>& item, bool showBorrowing) override
    {
        scannerCalls.append(QStringLiteral("edit:%1:%2")
                                .arg(item->UniqueID, showBorrowing ? QStringLiteral("true") : QStringLiteral("false")));
    }
    void LendingReturnItems(const QStringList& items, const QString& note) override
    {
        scannerCalls.append(QStringLiteral("return:%1:%2").arg(items.join(QLatin1Char(',')), note));
    }
    void LendingReturnItemsNow(const QStringList& items, const QString& note) override
    {
        scannerCalls.append(QStringLiteral("returnNow:%1:%2").arg(items.join(QLatin1Char(',')), note));
    }
    void LendingLendItems(const QStringList& items) override
    {
        scannerCalls.append(QStringLiteral("lend:%1").arg(items.join(QLatin1Char(','))));
    }

    std::shared_ptr<TK3Record> addItem(const QString& uid, const QString& title, qint64 quantity = 1)
    {
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->UniqueID = uid;
        item->Title = title;
        item->Quantity = quantity;
        doc.AddItem(item);
        return item;
    }
    std::shared_ptr<TK3BorrowerAccount> addBorrower(const QString& uid, const QString& first, const QString& last)
    {
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->UniqueID = uid;
        borrower->FirstName = first;
        borrower->LastName = last;
        doc.AddBorrower(borrower);
        return borrower;
    }
    std::shared_ptr<TK3BorrowRecord> addLoan(const QString& uid, const QString& item, const QString& borrower,
                                             const QDateTime& due = QDateTime(), bool returned = false)
    {
        auto loan = std::make_shared<TK3BorrowRecord>();
        loan->UniqueID = uid;
        loan->ParentItemUID = item;
        loan->ParentBorrowerUID = borrower;
        loan->DateBorrowed = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
        loan->DateDue = due;
        if (returned)
            loan->DateReturned = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
        doc.AddBorrowRecord(loan);
        return loan;
    }
    QList<std::shared_ptr<TK3BorrowRecord>> openLoansOf(const QString& item) const
    {
        QList<std::shared_ptr<TK3BorrowRecord>> found;
        for (const auto& loan : doc.xBorrowRecords()) {
            if (!loan->DateReturned.isValid() && loan->ParentItemUID.compare(item, Qt::CaseInsensitive) == 0)
                found.append(loan);
        }
        return found;
    }
};
