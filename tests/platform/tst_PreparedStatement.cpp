// The bulk writer's statement: values bound as given, run again and again, failures reported.
#include "Database.h"
#include "PreparedStatement.h"
#include "RowSet.h"

#include <QTemporaryDir>
#include <QtTest>

class TestPreparedStatement : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    Database mDb;

private slots:
    void init()
    {
        QVERIFY(mDir.isValid());
        QVERIFY(mDb.open(mDir.filePath(QStringLiteral("t.db"))));
        QVERIFY(mDb.execute(QStringLiteral("DROP TABLE IF EXISTS t")));
        QVERIFY(mDb.execute(QStringLiteral("CREATE TABLE t (n INTEGER, r REAL, s TEXT, b BLOB, u TEXT UNIQUE)")));
    }
    void cleanup() { mDb.close(); }

    // Each value keeps its type; text is stored exactly as QString::toUtf8 gives it; an empty text
    // or blob is not NULL; a parameter left unbound after a run is NULL again.
    void valuesAsBound()
    {
        const QString lone = QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b €");
        {
            PreparedStatement insert(mDb, QStringLiteral("INSERT INTO t (n, r, s, b, u) VALUES (?, ?, ?, ?, ?)"));
            QVERIFY(insert.isValid());
            insert.bindInteger(1, -9007199254740993LL);
            insert.bindDouble(2, 0.1);
            insert.bindText(3, QStringLiteral("Zoë 東京"));
            // Blobs and UTF-8 are not copied: they stay alive until the run.
            const QByteArray blob("\0\1", 2);
            const QByteArray utf8("x");
            insert.bindBlob(4, blob);
            insert.bindUtf8(5, utf8);
            QVERIFY(insert.run());
            insert.bindText(3, QString());
            insert.bindBlob(4, QByteArray());
            QVERIFY(insert.run());
            insert.bindText(3, lone);
            QVERIFY(insert.run());
        }
        RowSet rows = mDb.select(QStringLiteral("SELECT typeof(n), n, typeof(r), r, typeof(s), s, typeof(b), b, "
                                                "typeof(u), u FROM t ORDER BY rowid"));
        QCOMPARE(rows.text(0), QStringLiteral("integer"));
        QCOMPARE(rows.integer(1), -9007199254740993LL);
        QCOMPARE(rows.text(2), QStringLiteral("real"));
        QCOMPARE(rows.value(3).toDouble(), 0.1);
        QCOMPARE(rows.text(5), QStringLiteral("Zoë 東京"));
        QCOMPARE(rows.value(7).toByteArray(), QByteArray("\0\1", 2));
        QCOMPARE(rows.text(9), QStringLiteral("x"));
        rows.next();
        QCOMPARE(rows.text(0), QStringLiteral("null"));
        QCOMPARE(rows.text(4), QStringLiteral("text"));
        QCOMPARE(rows.text(5), QString());
        QCOMPARE(rows.text(6), QStringLiteral("blob"));
        QCOMPARE(rows.text(8), QStringLiteral("null"));
        rows.next();
        QCOMPARE(rows.utf8(5).toByteArray(), lone.toUtf8());
    }

    // A refused row fails the run with the database's error; the statement runs on afterwards.
    void refusedRowReported()
    {
        PreparedStatement insert(mDb, QStringLiteral("INSERT INTO t (u) VALUES (?)"));
        insert.bindText(1, QStringLiteral("same"));
        QVERIFY(insert.run());
        insert.bindText(1, QStringLiteral("same"));
        QVERIFY(!insert.run());
        QCOMPARE(mDb.primaryErrorCode(), 19); // SQLITE_CONSTRAINT
        QVERIFY(mDb.errorMessage().contains(QStringLiteral("UNIQUE")));
        insert.bindText(1, QStringLiteral("other"));
        QVERIFY(insert.run());
        // A parameter the statement does not have.
        insert.bindInteger(2, 1);
        QVERIFY(!insert.run());
        QVERIFY(mDb.hasError());
        QCOMPARE(mDb.selectValue(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 2);
    }

    void badSqlIsInvalid()
    {
        PreparedStatement insert(mDb, QStringLiteral("INSERT INTO missing (a) VALUES (?)"));
        QVERIFY(!insert.isValid());
        QVERIFY(mDb.errorMessage().contains(QStringLiteral("missing")));
        QVERIFY(!insert.run());
    }
};

QTEST_MAIN(TestPreparedStatement)
#include "tst_PreparedStatement.moc"
