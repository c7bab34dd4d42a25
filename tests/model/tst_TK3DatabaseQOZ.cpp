#include "Database.h"
#include "TK3DBConfiguration.h"
#include "TK3DatabaseQOZ.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The library document's tables as a saved file must hold them, in creation order.
const QStringList kCreateTexts{
    "CREATE TABLE Configuration (UniqueID INTEGER PRIMARY KEY, CompatibilityVersion INTEGER, DateCreated TEXT, "
    "DateModified TEXT, UsedBorrowerAccountUIDs TEXT, UsedBorrowRecordUIDs TEXT, UsedCollectionUIDs TEXT, "
    "UsedItemUIDs TEXT)",
    "CREATE TABLE EntireInventory (RawID INTEGER PRIMARY KEY, UniqueID TEXT, RecordType INTEGER)",
    "CREATE TABLE ItemGeneralValues (RawID INTEGER PRIMARY KEY, UniqueID TEXT, ParentRecordUID TEXT, "
    "FieldOrder INTEGER, Name TEXT, Value TEXT)",
    "CREATE TABLE ItemMusicTracks (RawID INTEGER PRIMARY KEY, UniqueID TEXT, ParentRecordUID TEXT, "
    "FieldOrder INTEGER, Artist TEXT, Comments TEXT, Disc TEXT, Duration TEXT, Link TEXT, LinkComments TEXT, "
    "TrackName TEXT, TrackNumber TEXT)",
    "CREATE TABLE ItemFields (RawID INTEGER PRIMARY KEY, UniqueID TEXT, ParentRecordUID TEXT, Name TEXT, "
    "Value TEXT, ValuePicture PICTURE, Type INTEGER)",
    "CREATE TABLE ItemCredits (RawID INTEGER PRIMARY KEY, UniqueID TEXT, ParentRecordUID TEXT, "
    "FieldOrder INTEGER, Name TEXT, Role TEXT)",
    "CREATE TABLE ItemProperties (RawID INTEGER PRIMARY KEY, UniqueID TEXT, ParentRecordUID TEXT, "
    "FieldOrder INTEGER, Name TEXT, Value TEXT)",
    "CREATE TABLE ItemReviews (RawID INTEGER PRIMARY KEY, UniqueID TEXT, ParentRecordUID TEXT, "
    "FieldOrder INTEGER, Content TEXT, Date TEXT, Location TEXT, Nickname TEXT, Rating DOUBLE, Reviewer TEXT, "
    "Title TEXT)",
    "CREATE TABLE Collections (RawID INTEGER PRIMARY KEY, FieldOrder INTEGER, FontSize INTEGER, Hidden BOOLEAN, "
    "MemberUIDs TEXT, Name TEXT, SmartCollection BOOLEAN, SmartMatchAllConditions BOOLEAN, "
    "SortedColumnProvider TEXT, SortedColumnDirection INTEGER, UniqueID TEXT)",
    "CREATE TABLE CollectionConditions (RawID INTEGER PRIMARY KEY, UniqueID TEXT, ParentRecordUID TEXT, "
    "FieldOrder INTEGER, DataProvider TEXT, MatchValue TEXT, Method INTEGER)",
    "CREATE TABLE CollectionColumns (RawID INTEGER PRIMARY KEY, UniqueID TEXT, ParentRecordUID TEXT, "
    "FieldOrder INTEGER, ColumnDataProvider TEXT, ColumnWidth INTEGER)",
    "CREATE TABLE BorrowerAccounts (RawID INTEGER PRIMARY KEY, UniqueID TEXT, AddressBookUID TEXT, "
    "AddressLine1 TEXT, AddressLine2 TEXT, City TEXT, Country TEXT, EMailAddress TEXT, FirstName TEXT, "
    "ItemsSortColumn INTEGER, ItemsSortDirection INTEGER, LastName TEXT, Notes TEXT, PaidCredits DOUBLE, "
    "PhoneNumber TEXT, State TEXT, UserIcon PICTURE, ZipCode TEXT)",
    "CREATE TABLE BorrowRecords (RawID TEXT PRIMARY KEY, UniqueID TEXT, DateBorrowed DATE, DateDue DATE, "
    "DateReturned DATE, LateFeePerDay DOUBLE, NoteAtBorrow TEXT, NoteAtReturn TEXT, ParentBorrowerUID TEXT, "
    "ParentItemUID TEXT)",
};

QStringList schemaTexts(Database& db, const QString& type)
{
    QStringList texts;
    for (RowSet rows = db.select("SELECT name, sql FROM sqlite_master WHERE type = ? ORDER BY rowid", {type});
         !rows.atEnd(); rows.next())
        texts << (type == "table" ? rows.text("sql") : rows.text("name"));
    return texts;
}

} // namespace

class tst_TK3DatabaseQOZ : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void newDocumentHasTheSchema();
    void missingTablesAreAddedOthersKept();
    void secondSetupChangesNothing();
    void configurationRowFromNewRecord();
    void configurationReadsRow_data();
    void configurationReadsRow();
    void creationDateSurvivesSaves();
};

void tst_TK3DatabaseQOZ::newDocumentHasTheSchema()
{
    const QString file = path("new.tk3");
    {
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        QCOMPARE(db.TransactionLevel, 0);
        QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(file), QString(), true));
    }
    TK3DatabaseQOZ db;
    QCOMPARE(db.LoadFile(FolderItem(file), QString()), DatabaseQOZ::LoadOK);
    Database& sql = *db.WorkingDatabase;
    QCOMPARE(schemaTexts(sql, "table"), kCreateTexts);
    QStringList indexes;
    for (const QString& table : TK3DatabaseQOZ::TableNames())
        indexes << QStringLiteral("idx_%1_%2").arg(table, table == "Configuration" ? "UniqueID" : "RawID");
    QStringList stored = schemaTexts(sql, "index");
    QVERIFY(stored.removeOne("sqlite_autoindex_BorrowRecords_1")); // SQLite's own, for the TEXT key
    stored.sort();
    indexes.sort();
    QCOMPARE(stored, indexes);
    QCOMPARE(sql.selectValue("SELECT sql FROM sqlite_master WHERE name = 'idx_EntireInventory_RawID'").toString(),
             QString("CREATE INDEX idx_EntireInventory_RawID ON EntireInventory (RawID)"));
    // The stored texts read back as the definitions they came from.
    auto reviews = db.Table("ItemReviews", false);
    QCOMPARE(int(reviews->Columns.size()), 11);
    QCOMPARE(reviews->ColumnWithName("Rating")->DataType, QString("DOUBLE"));
    QCOMPARE(reviews->IndexedColumns, QStringList{"RawID"});

    RowSet config = sql.select("SELECT * FROM Configuration");
    QVERIFY(!config.atEnd());
    QCOMPARE(config.integer("UniqueID"), 0);
    QCOMPARE(config.integer("CompatibilityVersion"), 0);
    const QDateTime created = QDateTime::fromString(config.text("DateCreated"), "yyyy-MM-dd HH:mm:ss");
    QVERIFY(created.isValid());
    QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTime())) < 3600);
    QCOMPARE(config.text("UsedItemUIDs"), QString(""));
    QVERIFY(!config.isNull("UsedItemUIDs"));
    QVERIFY(!config.next());
}

void tst_TK3DatabaseQOZ::missingTablesAreAddedOthersKept()
{
    const QString file = path("partial.tk3");
    const QString inventory = "CREATE TABLE EntireInventory (RawID INTEGER, UniqueID TEXT, Extra TEXT)";
    {
        Database raw;
        QVERIFY(raw.open(file));
        QVERIFY(raw.execute(inventory));
        QVERIFY(raw.execute("INSERT INTO EntireInventory VALUES (1, 'u1', 'x')"));
        QVERIFY(raw.execute("CREATE TABLE Configuration (UniqueID INTEGER PRIMARY KEY, DateCreated TEXT)"));
    }
    TK3DatabaseQOZ db;
    QCOMPARE(db.LoadFile(FolderItem(file), QString()), DatabaseQOZ::LoadOK);
    QVERIFY(db.SetupDatabase());
    Database& sql = *db.WorkingDatabase;
    const QStringList tables = schemaTexts(sql, "table");
    QCOMPARE(tables.size(), 13);
    QCOMPARE(tables.at(0), inventory);
    QCOMPARE(tables.at(1), QString("CREATE TABLE Configuration (UniqueID INTEGER PRIMARY KEY, DateCreated TEXT)"));
    QCOMPARE(tables.mid(2), kCreateTexts.mid(2));
    QCOMPARE(sql.selectValue("SELECT Extra FROM EntireInventory WHERE UniqueID = 'u1'").toString(), QString("x"));
    // A Configuration table without a row gets none.
    QCOMPARE(sql.selectValue("SELECT COUNT(*) FROM Configuration").toInt(), 0);
    QCOMPARE(sql.selectValue("SELECT COUNT(*) FROM Collections").toInt(), 0);
}

void tst_TK3DatabaseQOZ::secondSetupChangesNothing()
{
    TK3DatabaseQOZ db;
    QVERIFY(db.SetupDatabase());
    const QStringList before = schemaTexts(*db.WorkingDatabase, "table");
    QVERIFY(db.SetupDatabase());
    QCOMPARE(schemaTexts(*db.WorkingDatabase, "table"), before);
    QCOMPARE(db.WorkingDatabase->selectValue("SELECT COUNT(*) FROM Configuration").toInt(), 1);
    db.CreateDefaultConfig(); // key 0 is taken: refused quietly
    QCOMPARE(db.WorkingDatabase->selectValue("SELECT COUNT(*) FROM Configuration").toInt(), 1);
    QVERIFY(db.RecordedFailure().isEmpty());
}

void tst_TK3DatabaseQOZ::configurationRowFromNewRecord()
{
    TK3DBConfiguration config;
    config.UsedItemUIDs = QStringList{"A1", "B2"};
    config.UsedCollectionUIDs = QStringList{"C"};
    config.CompatibilityVersion = 7;
    const DatabaseRow row = config.ExportAsDBRecord();
    QStringList names;
    for (const auto& column : row.columns())
        names << column.name;
    QCOMPARE(names, QStringList({"UniqueID", "CompatibilityVersion", "DateModified", "DateCreated",
                                 "UsedBorrowerAccountUIDs", "UsedBorrowRecordUIDs", "UsedCollectionUIDs",
                                 "UsedItemUIDs"}));
    QCOMPARE(row.column("UniqueID").toLongLong(), 0);
    QCOMPARE(row.column("CompatibilityVersion").toLongLong(), 0);
    QCOMPARE(row.column("UsedItemUIDs"), QVariant(QString("")));
    QCOMPARE(row.column("DateCreated").toString(), TK3DBConfiguration::SQLDateTimeText(config.DateCreated));
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                .match(row.column("DateModified").toString())
                .hasMatch());
    QVERIFY(config.UsedItemUIDs.isEmpty());
    QVERIFY(config.UsedCollectionUIDs.isEmpty());
    QCOMPARE(config.CompatibilityVersion, 0);
}

void tst_TK3DatabaseQOZ::configurationReadsRow_data()
{
    QTest::addColumn<QString>("columns"); // SELECT list
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("created");
    QTest::addColumn<qint64>("version");
    QTest::newRow("two IDs") << "'A1,B2' AS UsedItemUIDs" << QStringList{"A1", "B2"} << "" << qint64(0);
    QTest::newRow("empty entry") << "'A1,,B2' AS usediTEMuids" << QStringList{"A1", "", "B2"} << "" << qint64(0);
    QTest::newRow("date and version") << "'2024-03-05 14:07:09' AS DateCreated, 7 AS CompatibilityVersion, 1 AS Other"
                                      << QStringList{} << "2024-03-05 14:07:09" << qint64(7);
    QTest::newRow("null date") << "NULL AS DateCreated, NULL AS UsedItemUIDs" << QStringList{} << "" << qint64(0);
}

void tst_TK3DatabaseQOZ::configurationReadsRow()
{
    QFETCH(QString, columns);
    QFETCH(QStringList, items);
    QFETCH(QString, created);
    QFETCH(qint64, version);
    Database db;
    QVERIFY(db.open(path("config.db")));
    RowSet rows = db.select("SELECT " + columns);
    QVERIFY(!rows.atEnd());
    const TK3DBConfiguration config(rows);
    QCOMPARE(config.UsedItemUIDs, items);
    QCOMPARE(config.CompatibilityVersion, version);
    QVERIFY(!config.DateModified.isValid());
    if (created.isEmpty())
        QVERIFY(!config.DateCreated.isValid());
    else
        QCOMPARE(config.DateCreated, QDateTime::fromString(created, "yyyy-MM-dd HH:mm:ss"));
}

void tst_TK3DatabaseQOZ::creationDateSurvivesSaves()
{
    // The creation date read from a document is written back by every save; the modification date
    // becomes the time of the save.
    const QString file = path("dates.tk3");
    {
        Database raw;
        QVERIFY(raw.open(file));
        QVERIFY(raw.execute("CREATE TABLE Configuration (UniqueID INTEGER PRIMARY KEY, CompatibilityVersion "
                            "INTEGER, DateCreated TEXT, DateModified TEXT, UsedItemUIDs TEXT)"));
        QVERIFY(raw.execute("INSERT INTO Configuration VALUES (0, 3, '2019-06-01 08:30:00', '2019-06-02 09:00:00', 'X')"));
    }
    std::unique_ptr<TK3DBConfiguration> config;
    {
        TK3DatabaseQOZ load;
        QCOMPARE(load.LoadFile(FolderItem(file), QString()), DatabaseQOZ::LoadOK);
        QVERIFY(load.SetupDatabase());
        RowSet rows = load.WorkingDatabase->select("select * from Configuration");
        config = std::make_unique<TK3DBConfiguration>(rows);
    }
    QCOMPARE(config->UsedItemUIDs, QStringList{"X"});
    for (int save = 0; save < 2; ++save) {
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        db.TransactionBegin();
        QVERIFY(db.WorkingDatabase->execute("delete from Configuration"));
        QVERIFY(db.WorkingDatabase->insertRow("Configuration", config->ExportAsDBRecord()));
        QVERIFY(db.TransactionCommit());
        QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(file), QString(), true));
    }
    TK3DatabaseQOZ reopened;
    QCOMPARE(reopened.LoadFile(FolderItem(file), QString()), DatabaseQOZ::LoadOK);
    RowSet rows = reopened.WorkingDatabase->select("select * from Configuration");
    QCOMPARE(rows.text("DateCreated"), QString("2019-06-01 08:30:00"));
    QVERIFY(rows.text("DateModified") > QString("2020"));
    QCOMPARE(rows.text("UsedItemUIDs"), QString(""));
    QCOMPARE(rows.integer("CompatibilityVersion"), 0);
}

QTEST_MAIN(tst_TK3DatabaseQOZ)
#include "tst_TK3DatabaseQOZ.moc"
