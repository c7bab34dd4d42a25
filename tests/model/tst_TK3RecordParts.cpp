#include "Database.h"
#include "DatabaseRow.h"
#include "RowSet.h"
#include "SmartFolderItemQOZ.h"
#include "TK3DatabaseQOZ.h"
#include "TK3RecordAdditionalValue.h"
#include "TK3RecordCredits.h"
#include "TK3RecordMusicTrack.h"
#include "TK3RecordReview.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <cmath>

// The part classes of an item: their rows in the document's part tables and back.
class tst_TK3RecordParts : public QObject
{
    Q_OBJECT

private:
    // Writes the row into the table of a fresh library database and reads it back as a part.
    template <typename Part>
    static Part roundTrip(const Part& part, const QString& table)
    {
        TK3DatabaseQOZ db;
        if (!db.SetupDatabase() || !db.WorkingDatabase->insertRow(table, part.ExportAsDBRecord(QStringLiteral("owner"), 4)))
            qFatal("cannot write the row");
        RowSet rs = db.WorkingDatabase->select(QStringLiteral("SELECT * FROM %1").arg(table));
        if (rs.atEnd())
            qFatal("row missing");
        return Part(db, rs);
    }

private slots:
    void initTestCase()
    {
        // A local zone with an offset, so that a date written in its own zone would move.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void creditAndAdditionalValueRows()
    {
        const TK3RecordCredits credit(QStringLiteral("Ann Lee"), QStringLiteral("Director"));
        const DatabaseRow row = credit.ExportAsDBRecord(QStringLiteral("item-1"), 3);
        QStringList names;
        for (const auto& column : row.columns())
            names << column.name;
        QCOMPARE(names, (QStringList{"ParentRecordUID", "FieldOrder", "Name", "Role"}));
        QCOMPARE(row.column("ParentRecordUID").toString(), QStringLiteral("item-1"));
        QCOMPARE(row.column("FieldOrder").toLongLong(), 3);
        QCOMPARE(roundTrip(credit, QStringLiteral("ItemCredits")), credit);

        const TK3RecordAdditionalValue value(QStringLiteral("Shelf"), QStringLiteral("B4\nlower"));
        QCOMPARE(roundTrip(value, QStringLiteral("ItemProperties")), value);
        QCOMPARE(roundTrip(value, QStringLiteral("ItemGeneralValues")), value);
        QCOMPARE(roundTrip(TK3RecordAdditionalValue(), QStringLiteral("ItemProperties")), TK3RecordAdditionalValue());
    }

    void nullAndUnknownColumns()
    {
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        Database& wd = *db.WorkingDatabase;
        QVERIFY(wd.execute("INSERT INTO ItemReviews (ParentRecordUID, FieldOrder) VALUES ('x', 0)"));
        RowSet rs = wd.select("SELECT *, 'extra' AS Unknown FROM ItemReviews");
        const TK3RecordReview review(db, rs);
        QVERIFY(review.Content.isEmpty());
        QVERIFY(!review.ReviewDate.isValid());
        QCOMPARE(review.Rating, 0.0);

        QVERIFY(wd.execute("INSERT INTO ItemMusicTracks (ParentRecordUID, FieldOrder) VALUES ('x', 0)"));
        RowSet tracks = wd.select("SELECT * FROM ItemMusicTracks");
        const TK3RecordMusicTrack track(db, tracks);
        // A NULL disc or number reads as 0 (only a new track starts at 1).
        QCOMPARE(track.Disc, 0);
        QCOMPARE(track.Number, 0);
        QVERIFY(!track.Extras().Link);
        QVERIFY(track.Name.isEmpty());
    }

    void reviewRoundTrip_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("stored"); // the column's text, local time in Europe/Berlin
        QTest::newRow("no date") << QDateTime() << QString();
        QTest::newRow("local") << QDateTime(QDate(2019, 3, 4), QTime(5, 6, 7)) << "2019-03-04 05:06:07";
        // A moment from another zone comes back as the same moment, not the same wall clock.
        QTest::newRow("other zone") << QDateTime(QDate(2021, 7, 8), QTime(23, 30, 59), QTimeZone(9 * 3600))
                                    << "2021-07-08 16:30:59";
        QTest::newRow("utc") << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 1), QTimeZone::utc()) << "2000-01-01 01:00:01";
    }

    void reviewRoundTrip()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, stored);
        TK3RecordReview review;
        review.Content = QStringLiteral("Great ♫");
        review.ReviewDate = date;
        review.Location = QStringLiteral("Lyon");
        review.Nickname = QStringLiteral("ann");
        review.Title = QStringLiteral("Five stars");
        review.Reviewer = QStringLiteral("Ann");
        review.Rating = 4.5;
        const DatabaseRow row = review.ExportAsDBRecord(QStringLiteral("o"), 0);
        if (date.isValid()) {
            QCOMPARE(row.column("Date").toString(), stored);
        } else {
            QVERIFY(row.column("Date").isNull());
        }

        const TK3RecordReview back = roundTrip(review, QStringLiteral("ItemReviews"));
        QCOMPARE(back.Content, review.Content);
        QCOMPARE(back.ReviewDate.isValid(), date.isValid());
        if (date.isValid())
            QCOMPARE(back.ReviewDate.toSecsSinceEpoch(), date.toSecsSinceEpoch());
        QCOMPARE(back.Location, review.Location);
        QCOMPARE(back.Nickname, review.Nickname);
        QCOMPARE(back.Title, review.Title);
        QCOMPARE(back.Reviewer, review.Reviewer);
        QCOMPARE(back.Rating, review.Rating);
    }

    void trackDefaultsAndCopy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("song.mp3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        TK3RecordMusicTrack track;
        QCOMPARE(track.Disc, 1);
        QCOMPARE(track.Number, 1);
        QCOMPARE(track.Duration, 0.0);
        QVERIFY(!track.Extras().Link);

        track.EditExtras().Link = SmartFolderItemQOZ::Create(FolderItem(path));
        QVERIFY(track.Extras().Link);
        const TK3RecordMusicTrack copy(track);
        QVERIFY(copy.Extras().Link);
        QVERIFY(copy.Extras().Link.get() != track.Extras().Link.get());
        QCOMPARE(copy.Extras().Link->GetXML(), track.Extras().Link->GetXML());
    }

    void trackRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("song.mp3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        TK3RecordMusicTrack track;
        track.Artist = QStringLiteral("Band");
        track.EditExtras().Comments = QStringLiteral("live");
        track.Disc = 2;
        track.Duration = 3 + 20.0 / 60; // 3:20, not exactly representable
        track.Name = QStringLiteral("Song");
        track.Number = 7;
        track.EditExtras().LinkComments = QStringLiteral("mp3");
        track.EditExtras().Link = SmartFolderItemQOZ::Create(FolderItem(path));
        const QString xml = track.Extras().Link->GetXML();

        const TK3RecordMusicTrack back = roundTrip(track, QStringLiteral("ItemMusicTracks"));
        QCOMPARE(back.Artist, track.Artist);
        QCOMPARE(back.Extras().Comments, track.Extras().Comments);
        QCOMPARE(back.Disc, 2);
        QCOMPARE(back.Duration, track.Duration); // exactly, not to 15 digits
        QCOMPARE(back.GetDisplayDuration(), QStringLiteral("0hr 3min 20sec"));
        QCOMPARE(back.Name, track.Name);
        QCOMPARE(back.Number, 7);
        QCOMPARE(back.Extras().LinkComments, track.Extras().LinkComments);
        QVERIFY(back.Extras().Link);
        QCOMPARE(back.Extras().Link->GetXML(), xml);

        track.EditExtras().Link.reset();
        track.Duration = 3.5;
        const DatabaseRow row = track.ExportAsDBRecord(QStringLiteral("o"), 0);
        QVERIFY(row.column("Link").isNull());
        QCOMPARE(row.column("Duration").toString(), QStringLiteral("3.5"));
        QVERIFY(!roundTrip(track, QStringLiteral("ItemMusicTracks")).Extras().Link);

        // A track with none of the rarely filled fields reads back without their block, and its
        // row holds the same empty texts and no link as before.
        TK3RecordMusicTrack plain;
        plain.Name = QStringLiteral("Ἀθῆναι");
        const TK3RecordMusicTrack plainBack = roundTrip(plain, QStringLiteral("ItemMusicTracks"));
        QVERIFY(!plainBack.HasExtras());
        QCOMPARE(plainBack.Name, plain.Name);
        const DatabaseRow plainRow = plain.ExportAsDBRecord(QStringLiteral("o"), 0);
        QCOMPARE(plainRow.column("Comments").toString(), QString(""));
        QVERIFY(!plainRow.column("Comments").isNull());
        QCOMPARE(plainRow.column("LinkComments").toString(), QString(""));
        QVERIFY(plainRow.column("Link").isNull());
        // Comments alone make the block; a copy owns its own and stays as it was.
        plain.EditExtras().Comments = QStringLiteral("bonus");
        TK3RecordMusicTrack copy(plain);
        plain.EditExtras().Comments = QStringLiteral("changed");
        QCOMPARE(copy.Extras().Comments, QStringLiteral("bonus"));
        QCOMPARE(roundTrip(copy, QStringLiteral("ItemMusicTracks")).Extras().Comments, QStringLiteral("bonus"));
        copy = TK3RecordMusicTrack();
        QVERIFY(!copy.HasExtras());
    }

    void olderDurationText()
    {
        // Older documents hold the minutes with 15 significant digits; 3:20 still shows as 3:20.
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        QVERIFY(db.WorkingDatabase->execute(
            "INSERT INTO ItemMusicTracks (ParentRecordUID, FieldOrder, Duration) VALUES ('x', 0, ?)", {3 + 20.0 / 60}));
        RowSet rs = db.WorkingDatabase->select("SELECT * FROM ItemMusicTracks");
        QCOMPARE(rs.text("Duration"), QStringLiteral("3.33333333333333"));
        QCOMPARE(TK3RecordMusicTrack(db, rs).GetDisplayDuration(), QStringLiteral("0hr 3min 20sec"));
    }

    void displayDuration_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0 seconds";
        QTest::newRow("half minute") << 0.5 << "0hr 0min 30sec";
        QTest::newRow("3.5") << 3.5 << "0hr 3min 30sec";
        QTest::newRow("61.25") << 61.25 << "1hr 1min 15sec";
        QTest::newRow("truncated") << 2.999 << "0hr 2min 59sec";
        QTest::newRow("59.999") << 59.999 << "0hr 59min 59sec";
        QTest::newRow("tiny") << 0.001 << "0hr 0min 0sec";
        QTest::newRow("3:20") << 3 + 20.0 / 60 << "0hr 3min 20sec";
        QTest::newRow("3:20 in 15 digits") << 3.33333333333333 << "0hr 3min 20sec";
        QTest::newRow("negative") << -1.5 << "0hr";
        // Counted in 64 bits, as the track editor splits a duration.
        QTest::newRow("huge") << 1e12 << "16666666666hr 40min 0sec";
        QTest::newRow("beyond 64 bits") << 1e18 << "2562047788015215hr 30min 7sec";
        QTest::newRow("nan") << std::nan("") << "0hr 0min 0sec";
    }

    void displayDuration()
    {
        QFETCH(double, minutes);
        QFETCH(QString, text);
        TK3RecordMusicTrack track;
        track.Duration = minutes;
        QCOMPARE(track.GetDisplayDuration(), text);
    }
};

QTEST_MAIN(tst_TK3RecordParts)
#include "tst_TK3RecordParts.moc"
