// Collections, borrowers and loans written into a library document, saved to a file, reopened and
// read back as the document load reads them.
#include "Database.h"
#include "FolderItem.h"
#include "LibraryContents.h"
#include "RowSet.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3DatabaseQOZ.h"

#include <QTemporaryDir>
#include <QtTest>

class TestDocumentRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const FolderItem file(dir.filePath(QStringLiteral("Library.tk3")));

        // What a document holds in memory.
        QList<std::shared_ptr<TK3Collection>> collections;
        auto smart = std::make_shared<TK3Collection>(QStringLiteral("untitled smart collection"));
        smart->UniqueID = QStringLiteral("4C0FFEE0-0000-4000-8000-0000000000AA");
        smart->Name = QStringLiteral("Rock 'n' \"Roll\" — Ωμέγα 日本");
        smart->SmartCollection = true;
        smart->SmartMatchAllConditions = false;
        smart->Hidden = true;
        smart->FontSize = 18;
        smart->SortedColumnDirection = -1;
        smart->SortedColumnProvider = QStringLiteral("Genre");
        smart->Conditions = {TK3CollectionCondition("Genre", 2, "It's \"Rock\""),
                             TK3CollectionCondition("", 0, "")};
        auto plain = std::make_shared<TK3Collection>(QStringLiteral("Plain"));
        plain->MemberUIDs = {"item-1", "item-2"};
        plain->Columns.clear();
        collections << smart << plain << std::make_shared<TK3Collection>(QStringLiteral("BOOKS"));

        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->UniqueID = QStringLiteral("B-1");
        borrower->FirstName = QStringLiteral("Zoë");
        borrower->LastName = QStringLiteral("O'Brien \"Jr\"");
        borrower->Notes = QString();
        borrower->PaidCredits = 3.5;
        {
            QImage picture(24, 12, QImage::Format_ARGB32);
            picture.fill(QColor(20, 200, 40, 128));
            borrower->SetUserIcon(picture);
        }
        auto plainBorrower = std::make_shared<TK3BorrowerAccount>();
        plainBorrower->UniqueID = QStringLiteral("B-2");

        auto loan = std::make_shared<TK3BorrowRecord>();
        loan->UniqueID = QStringLiteral("L-1");
        loan->ParentBorrowerUID = borrower->UniqueID;
        loan->ParentItemUID = QStringLiteral("item-1");
        loan->DateBorrowed = QDateTime(QDate(2024, 12, 31), QTime(23, 30));
        loan->DateDue = QDateTime(QDate(2025, 1, 14), QTime(18, 0));
        loan->LateFeePerDay = 0.25;
        loan->NotesBorrowed = QStringLiteral("Handle with care: Ärger");
        auto returned = std::make_shared<TK3BorrowRecord>(*loan);
        returned->UniqueID = QStringLiteral("L-2");
        returned->DateReturned = QDateTime(QDate(2025, 1, 20), QTime(9, 15));
        returned->NotesReturned = QStringLiteral("back");

        // Save, as the document save does: every record anew into a fresh database.
        {
            TK3DatabaseQOZ db;
            QVERIFY(db.SetupDatabase());
            db.TransactionBegin();
            for (qsizetype i = 0; i < collections.size(); ++i) {
                QVERIFY(db.WorkingDatabase->insertRow("Collections", collections.at(i)->ExportAsDBRecord_Basics(i)));
                QVERIFY(collections.at(i)->ExportAsDBRecord_Fields(db));
            }
            for (const auto& b : {borrower, plainBorrower})
                QVERIFY(db.WorkingDatabase->insertRow("BorrowerAccounts", b->ExportAsDBRecord_Basics()));
            for (const auto& l : {loan, returned})
                QVERIFY(db.WorkingDatabase->insertRow("BorrowRecords", l->ExportAsDBRecord_Basics()));
            QVERIFY(db.TransactionCommit());
            QVERIFY(db.SaveAndCloseDatabase(false, file, QString(), true));
        }
        QVERIFY(QFileInfo::exists(file.nativePath()));

        // Reopen and read back, as the document load does.
        TK3DatabaseQOZ db;
        QCOMPARE(db.LoadFile(file, QString()), qint64(DatabaseQOZ::LoadOK));
        QVERIFY(db.SetupDatabase());
        LibraryContents contents;
        QList<std::shared_ptr<TK3Collection>> read;
        for (RowSet rows = db.WorkingDatabase->select("select * from Collections ORDER BY FieldOrder"); !rows.atEnd();
             rows.next())
            read << std::make_shared<TK3Collection>(db, rows);
        contents.SetCollections(read);
        for (RowSet rows = db.WorkingDatabase->select("SELECT * FROM CollectionConditions ORDER BY ParentRecordUID,FieldOrder");
             !rows.atEnd(); rows.next()) {
            const qint64 at = contents.ReturnCollectionArrayPosFromUID(rows.text("ParentRecordUID"));
            QVERIFY(at >= 0);
            read.at(at)->Conditions.append(TK3CollectionCondition(db, rows));
        }
        for (RowSet rows = db.WorkingDatabase->select("SELECT * FROM CollectionColumns ORDER BY ParentRecordUID,FieldOrder");
             !rows.atEnd(); rows.next()) {
            const qint64 at = contents.ReturnCollectionArrayPosFromUID(rows.text("ParentRecordUID"));
            QVERIFY(at >= 0);
            read.at(at)->Columns.append(TK3CollectionColumn(db, rows));
        }
        QCOMPARE(read.size(), collections.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            const TK3Collection& a = *collections.at(i);
            const TK3Collection& b = *read.at(i);
            QCOMPARE(b.UniqueID, a.UniqueID);
            QCOMPARE(b.Name, a.Name);
            QCOMPARE(b.Hidden, a.Hidden);
            QCOMPARE(b.FontSize, a.FontSize);
            QCOMPARE(b.MemberUIDs, a.MemberUIDs);
            QCOMPARE(b.SmartCollection, a.SmartCollection);
            QCOMPARE(b.SmartMatchAllConditions, a.SmartMatchAllConditions);
            QCOMPARE(b.SortedColumnProvider, a.SortedColumnProvider);
            QCOMPARE(b.SortedColumnDirection, a.SortedColumnDirection);
            QCOMPARE(b.Conditions.size(), a.Conditions.size());
            for (qsizetype c = 0; c < a.Conditions.size(); ++c) {
                QCOMPARE(b.Conditions.at(c).DataProvider, a.Conditions.at(c).DataProvider);
                QCOMPARE(b.Conditions.at(c).Method, a.Conditions.at(c).Method);
                QCOMPARE(b.Conditions.at(c).MatchValue, a.Conditions.at(c).MatchValue);
            }
            QCOMPARE(b.Columns.size(), a.Columns.size());
            for (qsizetype c = 0; c < a.Columns.size(); ++c) {
                QCOMPARE(b.Columns.at(c).DataProvider, a.Columns.at(c).DataProvider);
                QCOMPARE(b.Columns.at(c).Width, a.Columns.at(c).Width);
            }
        }

        QList<TK3BorrowerAccount> borrowers;
        for (RowSet rows = db.WorkingDatabase->select("select * from BorrowerAccounts"); !rows.atEnd(); rows.next())
            borrowers << TK3BorrowerAccount(db, rows);
        QCOMPARE(borrowers.size(), 2);
        QCOMPARE(borrowers.at(0).FirstName, borrower->FirstName);
        QCOMPARE(borrowers.at(0).LastName, borrower->LastName);
        QCOMPARE(borrowers.at(0).Notes, QString());
        QCOMPARE(borrowers.at(0).PaidCredits, 3.5);
        QCOMPARE(borrowers.at(0).UserIcon().size(), QSize(24, 12));
        QCOMPARE(borrowers.at(0).UserIcon().pixelColor(3, 3), QColor(20, 200, 40, 128));
        QVERIFY(borrowers.at(1).UserIcon().isNull());

        QList<TK3BorrowRecord> loans;
        for (RowSet rows = db.WorkingDatabase->select("select * from BorrowRecords"); !rows.atEnd(); rows.next())
            loans << TK3BorrowRecord(db, rows);
        QCOMPARE(loans.size(), 2);
        // Loan dates come back as midnight of their calendar day.
        QCOMPARE(loans.at(0).DateBorrowed, QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
        QCOMPARE(loans.at(0).DateDue, QDateTime(QDate(2025, 1, 14), QTime(0, 0)));
        QVERIFY(!loans.at(0).DateReturned.isValid());
        QCOMPARE(loans.at(0).NotesBorrowed, loan->NotesBorrowed);
        QCOMPARE(loans.at(0).LateFeePerDay, 0.25);
        QCOMPARE(loans.at(0).ParentBorrowerUID, QStringLiteral("B-1"));
        QCOMPARE(loans.at(0).ParentItemUID, QStringLiteral("item-1"));
        QCOMPARE(loans.at(1).DateReturned, QDateTime(QDate(2025, 1, 20), QTime(0, 0)));
        QCOMPARE(loans.at(1).NotesReturned, QStringLiteral("back"));
        QCOMPARE(loans.at(1).UniqueID, QStringLiteral("L-2"));
    }
};

QTEST_MAIN(TestDocumentRoundTrip)
#include "tst_documentroundtrip.moc"
