#include "Database.h"
#include "DatabaseRow.h"
#include "RowSet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

class tst_Database : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void openCreatesAndReopens();
    void boundValuesRoundTrip_data();
    void boundValuesRoundTrip();
    void boundTextIsNeverSql();
    void insertRowKeepsOrderAndQuotesNames();
    void rowSetIteratesAndFindsColumnsWithoutCase();
    void errorsCarryCodeAndMessage();
    void oneStatementAtATime();
    void readOnlyRefusesWrites();
    void notADatabaseFailsOnFirstStatement();
    void rowSetOutlivesClose();
    void sameStatementTwiceWhileOneIsOpen();
    void databaseRowReplacesWithoutCase();
    void temporaryRoomBoundsTemporaryFiles_data();
    void temporaryRoomBoundsTemporaryFiles();
};

void tst_Database::openCreatesAndReopens()
{
    QVERIFY(m_dir.isValid());
    {
        Database db;
        QVERIFY(!db.isOpen());
        QVERIFY(!db.open(path("missing.db"), Database::OpenMode::ReadWrite));
        QVERIFY(db.hasError());
        QVERIFY(db.open(path("a.db")));
        QVERIFY(db.isOpen());
        QVERIFY(db.execute("CREATE TABLE T (A INTEGER)"));
        QVERIFY(db.execute("INSERT INTO T (A) VALUES (?)", {42}));
        QCOMPARE(db.lastInsertRowId(), 1);
        QCOMPARE(db.changes(), 1);
    }
    Database db;
    QVERIFY(db.open(path("a.db"), Database::OpenMode::ReadWrite));
    QCOMPARE(db.selectValue("SELECT A FROM T").toLongLong(), 42);
    db.close();
    QVERIFY(!db.isOpen());
    QVERIFY(!db.execute("SELECT 1"));
    QCOMPARE(db.primaryErrorCode(), SQLITE_MISUSE);
}

void tst_Database::boundValuesRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("null") << QVariant() << int(RowSet::ColumnType::Null) << QVariant();
    QTest::newRow("int") << QVariant(7) << int(RowSet::ColumnType::Integer) << QVariant(qint64(7));
    QTest::newRow("int64") << QVariant(qint64(1) << 40) << int(RowSet::ColumnType::Integer)
                           << QVariant(qint64(1) << 40);
    QTest::newRow("bool") << QVariant(true) << int(RowSet::ColumnType::Integer) << QVariant(qint64(1));
    QTest::newRow("double") << QVariant(2.5) << int(RowSet::ColumnType::Double) << QVariant(2.5);
    QTest::newRow("text") << QVariant(QStringLiteral("Grüße ✓")) << int(RowSet::ColumnType::Text)
                          << QVariant(QStringLiteral("Grüße ✓"));
    QTest::newRow("empty text") << QVariant(QString()) << int(RowSet::ColumnType::Text)
                                << QVariant(QString(""));
    QTest::newRow("blob with zeros") << QVariant(QByteArray("a\0b\0", 4)) << int(RowSet::ColumnType::Blob)
                                     << QVariant(QByteArray("a\0b\0", 4));
    QTest::newRow("empty blob") << QVariant(QByteArray()) << int(RowSet::ColumnType::Blob)
                                << QVariant(QByteArray(""));
}

void tst_Database::boundValuesRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    Database db;
    QVERIFY(db.open(path("values.db")));
    QVERIFY(db.execute("CREATE TABLE IF NOT EXISTS V (X)"));
    QVERIFY(db.execute("DELETE FROM V"));
    QVERIFY(db.execute("INSERT INTO V (X) VALUES (?)", {value}));
    RowSet rows = db.select("SELECT X FROM V");
    QVERIFY(!rows.atEnd());
    QCOMPARE(int(rows.type("x")), type);
    QCOMPARE(rows.value("X"), expected);
    QCOMPARE(rows.isNull("X"), !expected.isValid());
    QVERIFY(!rows.next());
    QVERIFY(rows.atEnd());
    QVERIFY(!rows.hasError());
}

void tst_Database::boundTextIsNeverSql()
{
    Database db;
    QVERIFY(db.open(path("inject.db")));
    QVERIFY(db.execute("CREATE TABLE T (Name TEXT)"));
    const QString evil = QStringLiteral("x'); DROP TABLE T; --");
    QVERIFY(db.execute("INSERT INTO T (Name) VALUES (?)", {evil}));
    DatabaseRow row;
    row.setText("Name", evil);
    QVERIFY(db.insertRow("T", row));
    QCOMPARE(db.selectValue("SELECT COUNT(*) FROM T WHERE Name = ?", {evil}).toLongLong(), 2);
}

void tst_Database::insertRowKeepsOrderAndQuotesNames()
{
    Database db;
    QVERIFY(db.open(path("insert.db")));
    QVERIFY(db.execute("CREATE TABLE \"Odd \"\"Table\" (RawID INTEGER PRIMARY KEY, \"Na\"\"me\" TEXT, Size DOUBLE, "
                       "Pic BLOB, Flag BOOLEAN, Gone TEXT)"));
    for (int i = 0; i < 3; ++i) {
        DatabaseRow row;
        row.setText("Na\"me", QStringLiteral("n%1").arg(i));
        row.setDouble("Size", i + 0.5);
        row.setBlob("Pic", QByteArray(3, char(i)));
        row.setBoolean("Flag", i == 1);
        row.setNull("Gone");
        QVERIFY2(db.insertRow("Odd \"Table", row), qPrintable(db.errorMessage()));
        QCOMPARE(db.lastInsertRowId(), i + 1);
    }
    RowSet rows = db.select("SELECT * FROM \"Odd \"\"Table\" ORDER BY RawID");
    QCOMPARE(rows.columnNames(), QStringList({"RawID", "Na\"me", "Size", "Pic", "Flag", "Gone"}));
    int i = 0;
    for (; !rows.atEnd(); rows.next(), ++i) {
        QCOMPARE(rows.text("na\"me"), QStringLiteral("n%1").arg(i));
        QCOMPARE(rows.real("size"), i + 0.5);
        QCOMPARE(rows.blob("PIC"), QByteArray(3, char(i)));
        QCOMPARE(rows.boolean("Flag"), i == 1);
        QVERIFY(rows.isNull("Gone"));
        QCOMPARE(rows.text("Gone"), QString(""));
    }
    QCOMPARE(i, 3);

    QVERIFY(!db.insertRow("NoSuchTable", DatabaseRow()));
    QVERIFY(db.errorMessage().contains("NoSuchTable"));
}

void tst_Database::rowSetIteratesAndFindsColumnsWithoutCase()
{
    Database db;
    QVERIFY(db.open(path("iter.db")));
    QVERIFY(db.execute("CREATE TABLE T (A INTEGER, B TEXT)"));
    QVERIFY(db.execute("BEGIN TRANSACTION"));
    QVERIFY(db.inTransaction());
    for (int i = 0; i < 100; ++i)
        QVERIFY(db.execute("INSERT INTO T (A, B) VALUES (?, ?)", {i, QString::number(i * 2)}));
    QVERIFY(db.execute("COMMIT TRANSACTION"));
    QVERIFY(!db.inTransaction());
    RowSet rows = db.select("SELECT A, B AS Twice FROM T WHERE A >= ? ORDER BY A", {90});
    QCOMPARE(rows.columnIndex("TWICE"), 1);
    QCOMPARE(rows.columnIndex("missing"), -1);
    qint64 sum = 0;
    int count = 0;
    for (; !rows.atEnd(); rows.next(), ++count) {
        sum += rows.integer("a");
        QCOMPARE(rows.text("twice").toInt(), int(rows.integer(0)) * 2);
        QCOMPARE(rows.text("missing"), QString(""));
    }
    QCOMPARE(count, 10);
    QCOMPARE(sum, 945);
    QVERIFY(db.select("SELECT A FROM T WHERE A < 0").atEnd());
}

void tst_Database::errorsCarryCodeAndMessage()
{
    Database db;
    QVERIFY(db.open(path("errors.db")));
    QVERIFY(!db.execute("SELEC nonsense"));
    QCOMPARE(db.primaryErrorCode(), SQLITE_ERROR);
    QVERIFY(db.errorMessage().contains("syntax error"));
    QVERIFY(db.execute("CREATE TABLE U (A TEXT UNIQUE)"));
    QVERIFY(!db.hasError());
    QVERIFY(db.execute("INSERT INTO U VALUES (?)", {"x"}));
    QVERIFY(!db.execute("INSERT INTO U VALUES (?)", {"x"}));
    QCOMPARE(db.errorCode(), SQLITE_CONSTRAINT_UNIQUE);
    QVERIFY(db.errorMessage().contains("UNIQUE"));
    // The failed statement goes back to the cache clean and runs again.
    QVERIFY(db.execute("INSERT INTO U VALUES (?)", {"y"}));
    QVERIFY(!db.execute("INSERT INTO U VALUES (?)", {"a", "b"}));
    QCOMPARE(db.errorCode(), SQLITE_RANGE);
    RowSet bad = db.select("SELECT * FROM Nowhere");
    QVERIFY(bad.atEnd());
    QVERIFY(bad.hasError());
    QVERIFY(bad.errorMessage().contains("Nowhere"));
}

void tst_Database::oneStatementAtATime()
{
    Database db;
    QVERIFY(db.open(path("multi.db")));
    QVERIFY(!db.execute("CREATE TABLE A (X); CREATE TABLE B (X)"));
    QVERIFY(db.selectValue("SELECT COUNT(*) FROM sqlite_master").toLongLong() == 0);
    QVERIFY(db.execute("CREATE TABLE A (X);  "));
    QVERIFY(db.executeScript("CREATE TABLE B (X); CREATE TABLE C (X);"));
    QCOMPARE(db.selectValue("SELECT COUNT(*) FROM sqlite_master").toLongLong(), 3);
    QVERIFY(!db.executeScript("CREATE TABLE D (X); BOGUS;"));
    QVERIFY(db.errorMessage().contains("BOGUS"));
    QVERIFY(db.execute(""));
}

void tst_Database::readOnlyRefusesWrites()
{
    {
        Database db;
        QVERIFY(db.open(path("ro.db")));
        QVERIFY(db.execute("CREATE TABLE T (A)"));
    }
    Database db;
    QVERIFY(db.open(path("ro.db"), Database::OpenMode::ReadOnly));
    QVERIFY(!db.execute("INSERT INTO T VALUES (1)"));
    QCOMPARE(db.primaryErrorCode(), SQLITE_READONLY);
}

void tst_Database::notADatabaseFailsOnFirstStatement()
{
    QFile file(path("text.db"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    Database db;
    QVERIFY(db.open(path("text.db"), Database::OpenMode::ReadWrite));
    RowSet rows = db.select("SELECT name FROM sqlite_master");
    QVERIFY(rows.atEnd());
    QVERIFY(rows.hasError());
    QCOMPARE(db.primaryErrorCode(), SQLITE_NOTADB);
}

void tst_Database::rowSetOutlivesClose()
{
    RowSet rows;
    {
        Database db;
        QVERIFY(db.open(path("close.db")));
        QVERIFY(db.execute("CREATE TABLE T (A)"));
        QVERIFY(db.execute("INSERT INTO T VALUES (1)"));
        QVERIFY(db.execute("INSERT INTO T VALUES (2)"));
        rows = db.select("SELECT A FROM T");
        QVERIFY(!rows.atEnd());
    }
    QCOMPARE(rows.integer("A"), 0);
    QVERIFY(!rows.next());
    QVERIFY(rows.atEnd());
}

void tst_Database::sameStatementTwiceWhileOneIsOpen()
{
    Database db;
    QVERIFY(db.open(path("nested.db")));
    QVERIFY(db.execute("CREATE TABLE T (A)"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(db.execute("INSERT INTO T VALUES (?)", {i}));
    const QString sql = QStringLiteral("SELECT A FROM T WHERE A >= ? ORDER BY A");
    int pairs = 0;
    for (RowSet outer = db.select(sql, {0}); !outer.atEnd(); outer.next())
        for (RowSet inner = db.select(sql, {outer.integer(0)}); !inner.atEnd(); inner.next())
            ++pairs;
    QCOMPARE(pairs, 6);
    // The cached statement came back reset and runs again.
    QCOMPARE(db.selectValue(sql, {2}).toLongLong(), 2);
}

void tst_Database::databaseRowReplacesWithoutCase()
{
    DatabaseRow row;
    row.setText("Name", "a");
    row.setInteger("Size", 3);
    row.setText("NAME", "b");
    QCOMPARE(row.columnCount(), 2);
    QCOMPARE(row.columnAt(0).name, QString("Name"));
    QCOMPARE(row.column("name").toString(), QString("b"));
    QVERIFY(!row.column("other").isValid());
    QCOMPARE(row.indexOf("size"), 1);
}

void tst_Database::temporaryRoomBoundsTemporaryFiles_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("dataMB");  // the bytes sorted or materialized
    QTest::addColumn<int>("boundMB"); // the room
    QTest::addColumn<bool>("counted"); // the connection opened Counted
    const QString sort = QStringLiteral("SELECT length(b) FROM T ORDER BY b");
    const QString materialized
        = QStringLiteral("WITH m AS MATERIALIZED (SELECT b FROM T) SELECT length(m.b) FROM m, (SELECT 1 UNION ALL SELECT 2)");
    for (const auto& [name, sql] : {std::pair{"sort", sort}, std::pair{"materialized subquery", materialized}}) {
        QTest::addRow("%s of 4 MB, room of 16 MB", name) << sql << 4 << 16 << true;
        QTest::addRow("%s of 16 MB, room of 4 MB", name) << sql << 16 << 4 << true;
        QTest::addRow("%s of 16 MB, room of 32 MB", name) << sql << 16 << 32 << true;
        QTest::addRow("%s of 16 MB, room of 15 MB", name) << sql << 16 << 15 << true;
        QTest::addRow("%s of 16 MB, room of 4 MB, uncounted", name) << sql << 16 << 4 << false;
    }
}

// A connection opened Counted charges its temporary files to the room set with its interrupt
// check: a read whose files would pass the room fails with SQLITE_FULL, one whose files fit
// reads whole, right up to the byte, and a finished read gives its room back.
void tst_Database::temporaryRoomBoundsTemporaryFiles()
{
    QFETCH(QString, sql);
    QFETCH(int, dataMB);
    QFETCH(int, boundMB);
    QFETCH(bool, counted);
    constexpr qint64 MB = qint64(1) << 20;
    const QString file = path(QStringLiteral("room-%1.db").arg(dataMB));
    if (!QFile::exists(file)) {
        Database made;
        QVERIFY(made.open(file));
        QVERIFY(made.executeScript(QStringLiteral(
            "CREATE TABLE T (b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO T SELECT randomblob(1024) FROM n;").arg(dataMB * 1024)));
    }
    const int rows = dataMB * 1024 * (sql.contains(QLatin1String("UNION ALL")) ? 2 : 1);

    // How the read ends ("whole", "full" for want of room, or its error), and the room its files
    // hold once it gives its first row (by then every row is sorted or materialized).
    const auto readUnder = [&](qint64 bound, qint64* held) -> QString {
        Database db;
        if (!db.open(file, Database::OpenMode::ReadOnly,
                     counted ? Database::Temporaries::Counted : Database::Temporaries::Uncounted))
            return db.errorMessage();
        auto room = std::make_shared<TemporaryRoom>(bound);
        db.setInterruptCheck({}, room);
        RowSet read = db.select(sql);
        *held = room->held();
        int count = 0;
        for (; !read.atEnd(); read.next())
            ++count;
        if (room->held() != 0)
            return QStringLiteral("%1 bytes of room not given back").arg(room->held());
        if (read.hasError())
            return (read.errorCode() & 0xff) == SQLITE_FULL && room->refused() ? QStringLiteral("full")
                                                                                 : read.errorMessage();
        return count == rows && !room->refused() ? QStringLiteral("whole") : QStringLiteral("%1 rows").arg(count);
    };
    qint64 held = 0;
    const bool fits = !counted || dataMB <= boundMB;
    QCOMPARE(readUnder(boundMB * MB, &held), fits ? QStringLiteral("whole") : QStringLiteral("full"));
    if (!counted) {
        QCOMPARE(held, 0);
        return;
    }
    if (!fits)
        return;
    // The files hold about the bytes read: SQLite keeps a couple of MB in memory before it writes,
    // and a table's pages are not full.
    QVERIFY2(held > (dataMB - 3) * MB && held < dataMB * MB * 3 / 2, qPrintable(QString::number(held)));
    // Exactly to the byte: the room that the files reach is enough, a byte less is not.
    qint64 again = 0;
    QCOMPARE(readUnder(held, &again), QStringLiteral("whole"));
    QCOMPARE(again, held);
    QCOMPARE(readUnder(held - 1, &again), QStringLiteral("full"));
}

QTEST_MAIN(tst_Database)
#include "tst_Database.moc"
