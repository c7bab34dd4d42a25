#pragma once

#include "GenericImportRecord.h"
#include "LibraryContents.h"
#include "ThreadQOZ.h"

#include <QList>
#include <QStringList>

// Turns the rows of a borrower text file into new borrowers: the text of each field position goes
// to the borrower field chosen for that position (its key, or empty for none). Only positions 0 to
// 128 are read. The thread works on copies of the rows and destinations it is given, and its
// borrowers stay its own (no ID) until the owner takes them after the run.
class ThreadImportGeneral : public ThreadQOZ
{
    Q_OBJECT

public:
    explicit ThreadImportGeneral(QObject* parent = nullptr);
    ~ThreadImportGeneral() override;

    // The number of field positions that can be given a destination.
    static constexpr qsizetype kDestinations = 129;

    // -1 imports every row; otherwise the index of the one row to import.
    qint64 StartRecord = -1;
    QStringList FieldDestinations;
    QList<GenericImportRecord> LoadedRecords;

    // The borrowers built so far, in row order.
    QList<LibraryContents::BorrowerPtr> xImportedAccounts;

    // The text field of a borrower named by its key ("FirstName", "City", ...); none for another key.
    static QString TK3BorrowerAccount::*TextFieldOf(const QString& key);
    // Stores one field text in the borrower field of that destination key; other keys do nothing.
    // "PaidCredits" takes an optional leading sign, then the number the text holds ("-4.00" gives
    // -4, "$12.50" and "12.50" give 12.5), 0 for none.
    static void AssignField(TK3BorrowerAccount& borrower, const QString& destination, const QString& text);

protected:
    void Run() override;
};
