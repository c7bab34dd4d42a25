// Loans: overdue days and fees against a pinned clock, the row written and read, copies.
#include "Database.h"
#include "DatabaseRow.h"
#include "ExtensionDate.h"
#include "LibraryContents.h"
#include "LocalZone.h"
#include "RowSet.h"
#include "TK3BorrowRecord.h"
#include "TK3DatabaseQOZ.h"

#include <QtTest>

class TestBorrowRecord : public QObject
{
    Q_OBJECT

private:
    QDateTime pinnedNow;

    static QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
    }

private slots:
    void init()
    {
        TK3BorrowRecord::SetClockQOZ([this] { return pinnedNow; });
    }
    void cleanup()
    {
        TK3BorrowRecord::SetClockQOZ({});
    }

    void defaults()
    {
        const TK3BorrowRecord loan;
        QCOMPARE(loan.Legacy_BorrowerUID, -1);
        QCOMPARE(loan.Legacy_ItemUID, -1);
        QCOMPARE(loan.Legacy_UniqueID, -1);
        QVERIFY(!loan.DateBorrowed.isValid());
        QCOMPARE(loan.LateFeePerDay, 0.0);
    }

    void daysOverdue_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("days");
        // Due on 10 March at 18:00: the time of day never counts.
        QTest::newRow("23:59:59 of the due day") << local(2025, 3, 10, 23, 59, 59) << 0.0;
        QTest::newRow("midnight after it") << local(2025, 3, 11) << 0.0;
        QTest::newRow("one second later") << local(2025, 3, 11, 0, 0, 1) << 1.0;
        QTest::newRow("next midnight") << local(2025, 3, 12) << 1.0;
        QTest::newRow("09:00 two days on") << local(2025, 3, 12, 9) << 2.0;
        QTest::newRow("long before") << local(2025, 1, 1) << 0.0;
    }
    void daysOverdue()
    {
        QFETCH(QDateTime, now);
        QFETCH(double, days);
        pinnedNow = now;
        TK3BorrowRecord loan;
        loan.DateBorrowed = local(2025, 3, 1, 14, 35);
        loan.DateDue = local(2025, 3, 10, 18);
        loan.LateFeePerDay = 0.25;
        QCOMPARE(loan.DaysOverdue(), days);
        QCOMPARE(loan.IsOverdue(), days != 0);
        QCOMPARE(loan.CalculateOverdueFee(), 0.25 * days);
    }

    void fees()
    {
        pinnedNow = local(2025, 3, 12, 9);
        TK3BorrowRecord loan;
        loan.DateBorrowed = local(2025, 3, 1);
        loan.DateDue = local(2025, 3, 10);
        loan.LateFeePerDay = 0.25;
        QCOMPARE(loan.CalculateOverdueFee(), 0.5);

        pinnedNow = local(2025, 3, 13, 9);
        loan.LateFeePerDay = 0;
        QCOMPARE(loan.DaysOverdue(), 3.0);
        QVERIFY(loan.IsOverdue());
        QCOMPARE(loan.CalculateOverdueFee(), 0.0);

        // A returned loan owes nothing, however late it came back.
        loan.LateFeePerDay = 1;
        loan.DateReturned = local(2025, 3, 13, 8);
        QCOMPARE(loan.DaysOverdue(), 0.0);
        QVERIFY(!loan.IsOverdue());
        QCOMPARE(loan.CalculateOverdueFee(), 0.0);
    }

    void missingDatesAreNeverOverdue()
    {
        pinnedNow = local(2030, 1, 1);
        TK3BorrowRecord noBorrowDate;
        noBorrowDate.DateDue = local(2025, 3, 10);
        QCOMPARE(noBorrowDate.DaysOverdue(), 0.0);
        QVERIFY(!noBorrowDate.IsOverdue());
        TK3BorrowRecord noDueDate;
        noDueDate.DateBorrowed = local(2025, 3, 10);
        QCOMPARE(noDueDate.DaysOverdue(), 0.0);
    }

    void dueDateInOtherZone()
    {
        // The due day counts in the due date's own zone.
        const QTimeZone tokyo("Asia/Tokyo");
        if (!tokyo.isValid())
            QSKIP("no time zone data");
        TK3BorrowRecord loan;
        loan.DateBorrowed = QDateTime(QDate(2025, 3, 1), QTime(12, 0), tokyo);
        loan.DateDue = QDateTime(QDate(2025, 3, 10), QTime(12, 0), tokyo);
        pinnedNow = QDateTime(QDate(2025, 3, 11), QTime(0, 0, 1), tokyo).toUTC();
        QCOMPARE(loan.DaysOverdue(), 1.0);
    }

    void overdueDaysAreCalendarDays_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("days");
        // Due Saturday 26 October 2024 at 18:00 in Berlin; the 27th has 25 hours.
        const QTimeZone berlin("Europe/Berlin");
        QTest::newRow("00:00 of the 27th") << QDateTime(QDate(2024, 10, 27), QTime(0, 0), berlin) << 0.0;
        QTest::newRow("23:30 of the 27th") << QDateTime(QDate(2024, 10, 27), QTime(23, 30), berlin) << 1.0;
        QTest::newRow("00:00 of the 28th") << QDateTime(QDate(2024, 10, 28), QTime(0, 0), berlin) << 1.0;
        QTest::newRow("00:00:01 of the 28th") << QDateTime(QDate(2024, 10, 28), QTime(0, 0, 1), berlin) << 2.0;
        QTest::newRow("noon of the 30th") << QDateTime(QDate(2024, 10, 30), QTime(12, 0), berlin) << 4.0;
    }
    void overdueDaysAreCalendarDays()
    {
        QFETCH(QDateTime, now);
        QFETCH(double, days);
        const QTimeZone berlin("Europe/Berlin");
        if (!berlin.isValid())
            QSKIP("no time zone data");
        pinnedNow = now.toUTC();
        TK3BorrowRecord loan;
        loan.DateBorrowed = QDateTime(QDate(2024, 10, 1), QTime(12, 0), berlin);
        loan.DateDue = QDateTime(QDate(2024, 10, 26), QTime(18, 0), berlin);
        loan.LateFeePerDay = 0.5;
        QCOMPARE(loan.DaysOverdue(), days);
        QCOMPARE(loan.CalculateOverdueFee(), 0.5 * days);
    }

    // Days overdue count the days the zone had: Samoa skipped 30 December 2011 whole, and that
    // day owes no fee. A day of 23 or 25 hours, or one whose midnight is skipped, is one day.
    void overdueCountsOnlyTheDaysTheZoneHad_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("due"); // as the loan's column holds it
        QTest::addColumn<bool>("zoned");  // the due date in the zone's own time spec, not local time
        QTest::addColumn<QDate>("nowDay");
        QTest::addColumn<QTime>("nowTime");
        QTest::addColumn<double>("days");
        const QByteArray apia("Pacific/Apia");
        QTest::newRow("Apia, due 29th, 31st 00:00") << apia << "2011-12-29" << false << QDate(2011, 12, 31) << QTime(0, 0)
                                                    << 0.0;
        QTest::newRow("Apia, due 29th, 31st 00:00:01")
            << apia << "2011-12-29" << false << QDate(2011, 12, 31) << QTime(0, 0, 1) << 1.0;
        QTest::newRow("Apia, due 29th, 5 January") << apia << "2011-12-29" << false << QDate(2012, 1, 5) << QTime(12, 0)
                                                   << 6.0;
        QTest::newRow("Apia, due 28th, 5 January") << apia << "2011-12-28" << false << QDate(2012, 1, 5) << QTime(12, 0)
                                                   << 7.0;
        QTest::newRow("Apia, due the skipped day, 1 January 00:00:01")
            << apia << "2011-12-30" << false << QDate(2012, 1, 1) << QTime(0, 0, 1) << 1.0;
        QTest::newRow("Apia zone, due 29th, 5 January")
            << apia << "2011-12-29 12:00:00" << true << QDate(2012, 1, 5) << QTime(12, 0) << 6.0;
        // As before.
        QTest::newRow("Apia, due 27th, 29th noon") << apia << "2011-12-27" << false << QDate(2011, 12, 29) << QTime(12, 0)
                                                   << 2.0;
        QTest::newRow("Apia 2024, midnight") << apia << "2024-03-10" << false << QDate(2024, 3, 11) << QTime(0, 0) << 0.0;
        QTest::newRow("Apia 2024, a second on") << apia << "2024-03-10" << false << QDate(2024, 3, 11) << QTime(0, 0, 1)
                                                << 1.0;
        QTest::newRow("Apia 2024, 13th") << apia << "2024-03-10" << false << QDate(2024, 3, 13) << QTime(9, 0) << 3.0;
        QTest::newRow("UTC, due 29th, 5 January") << QByteArray("UTC") << "2011-12-29" << false << QDate(2012, 1, 5)
                                                  << QTime(12, 0) << 7.0;
        QTest::newRow("Lord Howe") << QByteArray("Australia/Lord_Howe") << "2024-04-06" << false << QDate(2024, 4, 7)
                                   << QTime(12, 0) << 1.0;
        const QByteArray saoPaulo("America/Sao_Paulo");
        QTest::newRow("Sao Paulo, 01:00:01") << saoPaulo << "2018-11-03" << false << QDate(2018, 11, 4) << QTime(1, 0, 1)
                                             << 1.0;
        QTest::newRow("Sao Paulo, 6th") << saoPaulo << "2018-11-03" << false << QDate(2018, 11, 6) << QTime(9, 0) << 3.0;
        const QByteArray tehran("Asia/Tehran");
        QTest::newRow("Tehran, 01:00") << tehran << "2021-03-21" << false << QDate(2021, 3, 22) << QTime(1, 0) << 0.0;
        QTest::newRow("Tehran, 01:00:01") << tehran << "2021-03-21" << false << QDate(2021, 3, 22) << QTime(1, 0, 1)
                                          << 1.0;
        QTest::newRow("Kathmandu") << QByteArray("Asia/Kathmandu") << "2024-02-28" << false << QDate(2024, 3, 1)
                                   << QTime(12, 0) << 2.0;
        QTest::newRow("London") << QByteArray("Europe/London") << "2024-12-31" << false << QDate(2025, 1, 1)
                                << QTime(0, 0, 1) << 1.0;
        QTest::newRow("Apia, years later") << apia << "2011-12-28" << false << QDate(2021, 12, 28) << QTime(12, 0)
                                           << double(QDate(2011, 12, 29).daysTo(QDate(2021, 12, 28)));
    }
    void overdueCountsOnlyTheDaysTheZoneHad()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, due);
        QFETCH(bool, zoned);
        QFETCH(QDate, nowDay);
        QFETCH(QTime, nowTime);
        QFETCH(double, days);
        const TestSupport::LocalZone local(zoned ? QByteArray("UTC") : zone);
        TK3BorrowRecord loan;
        loan.DateBorrowed = ExtensionDate::ParseTimeStampQOZ(QStringLiteral("2011-12-01"));
        if (zoned) {
            const QTimeZone own(zone);
            QVERIFY(own.isValid());
            const QDateTime wall = ExtensionDate::ParseWallClockQOZ(due);
            loan.DateDue = QDateTime(wall.date(), wall.time(), own);
            pinnedNow = QDateTime(nowDay, nowTime, own).toUTC();
        } else {
            loan.DateDue = ExtensionDate::ParseTimeStampQOZ(due);
            pinnedNow = QDateTime(nowDay, nowTime).toUTC();
        }
        QVERIFY(loan.DateDue.isValid());
        QVERIFY(pinnedNow.isValid());
        loan.LateFeePerDay = 0.25;
        QCOMPARE(loan.DaysOverdue(), days);
        QCOMPARE(loan.CalculateOverdueFee(), 0.25 * days);
    }

    void datesSurviveAZoneWhereMidnightIsSkipped()
    {
        // In Beirut daylight saving starts at 00:00 on 31 March 2024: that midnight does not exist.
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", "Asia/Beirut");
        tzset();
        const auto restore = qScopeGuard([&] {
            if (oldZone.isEmpty())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldZone);
            tzset();
        });
        if (QDateTime(QDate(2024, 3, 31), QTime(0, 0)).isValid())
            QSKIP("no time zone data for Asia/Beirut");
        // Loans read from a document print no warning about offsets on every overdue check.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        QVERIFY(db.WorkingDatabase->execute(QStringLiteral(
            "INSERT INTO BorrowRecords (DateBorrowed, DateDue, DateReturned, UniqueID) "
            "VALUES ('2024-03-20', '2024-03-31', '2024-03-31', 'L-1')")));
        RowSet rows = db.WorkingDatabase->select(QStringLiteral("SELECT * FROM BorrowRecords"));
        QVERIFY(!rows.atEnd());
        TK3BorrowRecord loan(db, rows);
        QVERIFY(loan.DateDue.isValid());
        QCOMPARE(loan.DateDue.date(), QDate(2024, 3, 31));
        QCOMPARE(loan.DateDue.time(), QTime(1, 0));
        QVERIFY(loan.DateReturned.isValid());
        pinnedNow = QDateTime(QDate(2024, 4, 10), QTime(12, 0));
        QCOMPARE(loan.CalculateOverdueFee(), 0.0); // returned: stays returned
        const DatabaseRow row = loan.ExportAsDBRecord_Basics();
        QCOMPARE(row.column("DateDue").toString(), QStringLiteral("2024-03-31"));
        QCOMPARE(row.column("DateReturned").toString(), QStringLiteral("2024-03-31"));

        // Open again: due on the skipped midnight's day, counted from the start of 1 April.
        loan.DateReturned = QDateTime();
        loan.LateFeePerDay = 1;
        pinnedNow = QDateTime(QDate(2024, 4, 1), QTime(0, 0, 1));
        QCOMPARE(loan.DaysOverdue(), 1.0);
        pinnedNow = QDateTime(QDate(2024, 3, 31), QTime(23, 0));
        QCOMPARE(loan.DaysOverdue(), 0.0);
    }

    void rowWrittenAndRead()
    {
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        TK3BorrowRecord loan;
        loan.DateBorrowed = local(2024, 2, 29, 14, 35);
        loan.DateDue = local(2024, 3, 15, 18);
        loan.LateFeePerDay = 1.75;
        loan.NotesBorrowed = QStringLiteral("It's \"mint\" — Ærø 東京");
        loan.ParentBorrowerUID = QStringLiteral("B-1");
        loan.ParentItemUID = QStringLiteral("I-1");
        loan.UniqueID = QStringLiteral("L-1");
        const DatabaseRow row = loan.ExportAsDBRecord_Basics();
        QVERIFY(!row.hasColumn("RawID"));
        QCOMPARE(row.column("DateBorrowed").toString(), QStringLiteral("2024-02-29"));
        QVERIFY(db.WorkingDatabase->insertRow("BorrowRecords", row));
        QVERIFY(db.WorkingDatabase->selectValue("SELECT DateReturned IS NULL FROM BorrowRecords").toBool());
        QVERIFY(db.WorkingDatabase->selectValue("SELECT RawID IS NULL FROM BorrowRecords").toBool());

        RowSet rows = db.WorkingDatabase->select("SELECT * FROM BorrowRecords");
        QVERIFY(!rows.atEnd());
        const TK3BorrowRecord back(db, rows);
        QCOMPARE(back.DateBorrowed, local(2024, 2, 29));
        QCOMPARE(back.DateDue, local(2024, 3, 15));
        QVERIFY(!back.DateReturned.isValid());
        QCOMPARE(back.LateFeePerDay, 1.75);
        QCOMPARE(back.NotesBorrowed, loan.NotesBorrowed);
        QCOMPARE(back.NotesReturned, QString());
        QCOMPARE(back.ParentBorrowerUID, loan.ParentBorrowerUID);
        QCOMPARE(back.ParentItemUID, loan.ParentItemUID);
        QCOMPARE(back.UniqueID, loan.UniqueID);
        QCOMPARE(back.Legacy_UniqueID, -1);
        // Midnight of the same days: the overdue days do not change.
        pinnedNow = local(2024, 3, 20, 10);
        QCOMPARE(back.DaysOverdue(), loan.DaysOverdue());
    }

    void oddRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QDateTime>("borrowed");
        QTest::addColumn<double>("fee");
        QTest::addColumn<QString>("noteAtReturn");
        QTest::newRow("seconds since 1970") << "SELECT '86400' AS DateBorrowed"
                                            << QDateTime::fromSecsSinceEpoch(86400) << 0.0 << "";
        QTest::newRow("empty text is no date") << "SELECT '' AS DateBorrowed, NULL AS LateFeePerDay" << QDateTime()
                                               << 0.0 << "";
        QTest::newRow("extra column and case") << "SELECT 'x' AS Other, 2.5 AS latefeeperday, 'ok' AS NOTEATRETURN"
                                               << QDateTime() << 2.5 << "ok";
    }
    void oddRows()
    {
        QFETCH(QString, sql);
        QFETCH(QDateTime, borrowed);
        QFETCH(double, fee);
        QFETCH(QString, noteAtReturn);
        TK3DatabaseQOZ db;
        RowSet rows = db.WorkingDatabase->select(sql);
        QVERIFY(!rows.atEnd());
        const TK3BorrowRecord loan(db, rows);
        QCOMPARE(loan.DateBorrowed.isValid(), borrowed.isValid());
        if (borrowed.isValid())
            QCOMPARE(loan.DateBorrowed.toSecsSinceEpoch(), borrowed.toSecsSinceEpoch());
        QCOMPARE(loan.LateFeePerDay, fee);
        QCOMPARE(loan.NotesReturned, noteAtReturn);
    }

    // A loan is open exactly while DateReturned holds no date and its column held no text but
    // blanks: a return whose text cannot be read is a return, owes nothing and goes back as read,
    // in a copy too. Opened again, it forgets the text and is written without one.
    void returnWithoutReadableDate_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QVariant>("written");
        QTest::newRow("unreadable") << "'2026-10-32'" << false << QVariant(QStringLiteral("2026-10-32"));
        QTest::newRow("another form") << "'2024-3-10'" << false << QVariant(QStringLiteral("2024-3-10"));
        QTest::newRow("readable") << "'2024-03-10'" << false << QVariant(QStringLiteral("2024-03-10"));
        QTest::newRow("blanks") << "'  '" << true << QVariant(QStringLiteral("  "));
        QTest::newRow("empty") << "''" << true << QVariant(QStringLiteral(""));
        QTest::newRow("NULL") << "NULL" << true << QVariant();
    }
    void returnWithoutReadableDate()
    {
        QFETCH(QString, sql);
        QFETCH(bool, open);
        QFETCH(QVariant, written);
        TK3DatabaseQOZ db;
        RowSet rows = db.WorkingDatabase->select(
            QStringLiteral("SELECT '2024-02-01' AS DateBorrowed, '2024-02-15' AS DateDue, %1 AS DateReturned,"
                           " 0.5 AS LateFeePerDay, 'B-1' AS ParentBorrowerUID, 'I-1' AS ParentItemUID,"
                           " 'L-1' AS UniqueID")
                .arg(sql));
        QVERIFY(!rows.atEnd());
        const auto loan = std::make_shared<TK3BorrowRecord>(db, rows);
        pinnedNow = local(2024, 3, 1, 12);
        const TK3BorrowRecord copy(*loan);
        for (const TK3BorrowRecord* each : {static_cast<const TK3BorrowRecord*>(loan.get()), &copy}) {
            QCOMPARE(each->IsOpen(), open);
            QCOMPARE(each->IsReturned(), !open);
            QCOMPARE(each->DaysOverdue(), open ? 15.0 : 0.0);
            QCOMPARE(each->CalculateOverdueFee(), open ? 7.5 : 0.0);
            const DatabaseRow row = each->ExportAsDBRecord_Basics();
            QCOMPARE(row.hasColumn("DateReturned"), written.isValid());
            QCOMPARE(row.column("DateReturned").toString(), written.toString());
        }
        LibraryContents contents;
        contents.AddBorrowRecord(loan);
        QCOMPARE(contents.OpenLoansOfBorrower(QStringLiteral("B-1")).size(), open ? 1 : 0);
        contents.ReopenBorrowRecord(loan);
        QVERIFY(loan->IsOpen());
        QVERIFY(!loan->ExportAsDBRecord_Basics().hasColumn("DateReturned"));
        QCOMPARE(contents.OpenLoansOfBorrower(QStringLiteral("B-1")).size(), 1);
    }

    void copyIsIndependent()
    {
        TK3BorrowRecord source;
        source.Legacy_UniqueID = 5;
        source.Legacy_ItemUID = 6;
        source.DateDue = local(2025, 1, 2, 3, 4, 5);
        source.NotesBorrowed = QStringLiteral("n");
        source.UniqueID = QStringLiteral("L");
        source.LateFeePerDay = 2;
        TK3BorrowRecord copy(source);
        QCOMPARE(copy.Legacy_UniqueID, -1);
        QCOMPARE(copy.Legacy_ItemUID, -1);
        QCOMPARE(copy.DateDue, source.DateDue);
        QCOMPARE(copy.UniqueID, source.UniqueID);
        copy.NotesBorrowed = QStringLiteral("changed");
        copy.LateFeePerDay = 9;
        copy.UniqueID = QStringLiteral("other");
        QCOMPARE(source.NotesBorrowed, QStringLiteral("n"));
        QCOMPARE(source.LateFeePerDay, 2.0);
        QCOMPARE(source.UniqueID, QStringLiteral("L"));
    }
};

QTEST_MAIN(TestBorrowRecord)
#include "tst_borrowrecord.moc"
