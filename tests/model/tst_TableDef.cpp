#include "Database.h"
#include "DatabaseQOZ.h"
#include "TableDef.h"

#include <QtTest>

class tst_TableDef : public QObject
{
    Q_OBJECT

private:
    // A container whose working database holds BorrowerAccounts (RawID key, UniqueID) with two rows.
    static void makeBorrowers(DatabaseQOZ& db)
    {
        auto def = db.Table("BorrowerAccounts", true);
        def->AddColumn("RawID", "INTEGER PRIMARY KEY", true);
        def->AddColumn("UniqueID", "TEXT", false);
        QVERIFY(db.SQLExecuteMultiple(def->Save()));
        QVERIFY(db.WorkingDatabase->execute("INSERT INTO BorrowerAccounts (RawID, UniqueID) VALUES (7, 'a'), (9, 'b')"));
    }

private slots:
    void newTableStatements();
    void loadReadsWhatSaveWrote();
    void addColumnRebuildsCarryingRows();
    void renamedTable();
    void renameColumnCopiesOldValues();
    void noChangeNoStatements();
    void dropThenAddIsNewColumn();
    void columnDefinitionCut_data();
    void columnDefinitionCut();
    void loadMissingTableAndQuotes();
    void automaticIndexGivesNoEntry();
};

void tst_TableDef::newTableStatements()
{
    TableDef def;
    def.SetTableName("BorrowerAccounts");
    def.AddColumn("RawID", "INTEGER PRIMARY KEY", true);
    def.AddColumn("UniqueID", "TEXT", false);
    def.AddColumn("rawid", "INTEGER PRIMARY KEY", true); // present: no second column or index
    const QStringList expected{"CREATE TABLE BorrowerAccounts (RawID INTEGER PRIMARY KEY, UniqueID TEXT)",
                               "CREATE INDEX idx_BorrowerAccounts_RawID ON BorrowerAccounts (RawID)"};
    QCOMPARE(def.Save(), expected);
    QCOMPARE(def.Save(), expected);
    TableDef empty;
    empty.AddColumn("A", "TEXT", false);
    QVERIFY(empty.Save().isEmpty()); // no table name
}

void tst_TableDef::loadReadsWhatSaveWrote()
{
    DatabaseQOZ db;
    makeBorrowers(db);
    auto loaded = TableDef::Load("BorrowerAccounts", *db.WorkingDatabase);
    QVERIFY(loaded);
    QVERIFY(!loaded->IsModified());
    QCOMPARE(loaded->TableName(), QString("BorrowerAccounts"));
    QCOMPARE(int(loaded->Columns.size()), 2);
    QCOMPARE(loaded->Columns[0]->Name, QString("RawID"));
    QCOMPARE(loaded->Columns[0]->DataType, QString("INTEGER PRIMARY KEY"));
    QCOMPARE(loaded->Columns[0]->OriginalName(), QString("RawID"));
    QCOMPARE(loaded->Columns[1]->Name, QString("UniqueID"));
    QCOMPARE(loaded->IndexedColumns, QStringList{"RawID"});
    QVERIFY(loaded->Save().isEmpty());
    // The container's Table gives the stored definition whatever create says.
    QCOMPARE(int(db.Table("BorrowerAccounts", true)->Columns.size()), 2);
    QVERIFY(!db.Table("Nothing", false));
    auto fresh = db.Table("Nothing", true);
    QVERIFY(fresh && fresh->Columns.empty() && fresh->TableName() == "Nothing");
}

void tst_TableDef::addColumnRebuildsCarryingRows()
{
    DatabaseQOZ db;
    makeBorrowers(db);
    auto def = db.Table("BorrowerAccounts", false);
    def->AddColumn("ZipCode", "TEXT", false);
    const QStringList expected{
        "ALTER TABLE BorrowerAccounts RENAME TO BorrowerAccounts_original",
        "CREATE TABLE BorrowerAccounts (RawID INTEGER PRIMARY KEY, UniqueID TEXT, ZipCode TEXT)",
        "INSERT INTO BorrowerAccounts (RawID,UniqueID) SELECT RawID,UniqueID FROM BorrowerAccounts_original",
        "DROP TABLE BorrowerAccounts_original",
        "CREATE INDEX idx_BorrowerAccounts_RawID ON BorrowerAccounts (RawID)"};
    QCOMPARE(def->Save(), expected);
    QVERIFY(db.SQLExecuteMultiple(def->Save()));
    QCOMPARE(db.WorkingDatabase->selectValue("SELECT group_concat(RawID || UniqueID) FROM BorrowerAccounts").toString(),
             QString("7a,9b"));
    QCOMPARE(int(db.Table("BorrowerAccounts", false)->Columns.size()), 3);
}

void tst_TableDef::renamedTable()
{
    DatabaseQOZ db;
    makeBorrowers(db);
    auto def = db.Table("BorrowerAccounts", false);
    def->SetTableName("Borrowers");
    const QStringList expected{"CREATE TABLE Borrowers (RawID INTEGER PRIMARY KEY, UniqueID TEXT)",
                               "INSERT INTO Borrowers (RawID,UniqueID) SELECT RawID,UniqueID FROM BorrowerAccounts",
                               "DROP TABLE BorrowerAccounts",
                               "CREATE INDEX idx_Borrowers_RawID ON Borrowers (RawID)"};
    QCOMPARE(def->Save(), expected);
    QVERIFY(db.SQLExecuteMultiple(def->Save()));
    QCOMPARE(db.WorkingDatabase->selectValue("SELECT COUNT(*) FROM Borrowers").toInt(), 2);
}

void tst_TableDef::renameColumnCopiesOldValues()
{
    DatabaseQOZ db;
    makeBorrowers(db);
    auto def = db.Table("BorrowerAccounts", false);
    def->RenameColumn("UniqueID", "UID");
    def->AddColumn("Extra", "TEXT", false);
    def->RenameColumn("Extra", "Other"); // added since: stays a new column
    const QStringList statements = def->Save();
    QCOMPARE(statements.at(2), QString("INSERT INTO BorrowerAccounts (RawID,UID) SELECT RawID,UniqueID FROM "
                                       "BorrowerAccounts_original"));
    QVERIFY(db.SQLExecuteMultiple(statements));
    QCOMPARE(db.WorkingDatabase->selectValue("SELECT UID FROM BorrowerAccounts WHERE RawID = 9").toString(),
             QString("b"));
}

void tst_TableDef::noChangeNoStatements()
{
    DatabaseQOZ db;
    makeBorrowers(db);
    auto def = db.Table("BorrowerAccounts", false);
    def->AddColumn("rawid", "integer primary key", true);
    def->AddColumn("UNIQUEID", "text", true);
    def->AddIndex("UniqueID");
    def->DropIndex("RawID");
    def->RenameColumn("NoColumn", "X");
    def->SetTableName("borrowerACCOUNTS");
    QVERIFY(def->Save().isEmpty());
    def->AddColumn("UniqueID", "INTEGER", false); // another type: a change of that column only
    QCOMPARE(def->ColumnWithName("uniqueid")->DataType, QString("INTEGER"));
    QCOMPARE(def->Save().at(1), QString("CREATE TABLE BorrowerAccounts (RawID INTEGER PRIMARY KEY, UniqueID INTEGER)"));
}

void tst_TableDef::dropThenAddIsNewColumn()
{
    DatabaseQOZ db;
    makeBorrowers(db);
    auto def = db.Table("BorrowerAccounts", false);
    def->DropColumn("UniqueID");
    def->AddColumn("UniqueID", "TEXT", false);
    const QStringList statements = def->Save();
    QCOMPARE(statements.at(2), QString("INSERT INTO BorrowerAccounts (RawID) SELECT RawID FROM BorrowerAccounts_original"));
    QVERIFY(db.SQLExecuteMultiple(statements));
    QCOMPARE(db.WorkingDatabase->selectValue("SELECT COUNT(*) FROM BorrowerAccounts WHERE UniqueID IS NULL").toInt(), 2);
    // A dropped column takes its index entry along, so the rebuild's index statements still run.
    auto again = db.Table("BorrowerAccounts", false);
    again->DropColumn("RawID");
    QVERIFY(again->IndexedColumns.isEmpty());
}

void tst_TableDef::columnDefinitionCut_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::newRow("key") << "RawID INTEGER PRIMARY KEY" << "RawID" << "INTEGER PRIMARY KEY";
    QTest::newRow("no type") << "Name" << "Name" << "";
    QTest::newRow("two blanks") << "Name  TEXT" << "Name" << " TEXT";
    QTest::newRow("parentheses") << "Code CHAR(3)" << "Code" << "CHAR(3)";
}

void tst_TableDef::columnDefinitionCut()
{
    QFETCH(QString, definition);
    QFETCH(QString, name);
    QFETCH(QString, type);
    ColumnDef column(definition);
    QCOMPARE(column.Name, name);
    QCOMPARE(column.DataType, type);
    QCOMPARE(column.OriginalName(), name);
    ColumnDef added(name, type);
    QVERIFY(added.OriginalName().isEmpty());
}

void tst_TableDef::loadMissingTableAndQuotes()
{
    DatabaseQOZ db;
    QVERIFY(!TableDef::Load("Missing", *db.WorkingDatabase));
    QVERIFY(!TableDef::Load("x' OR '1'='1", *db.WorkingDatabase));
    QVERIFY(db.WorkingDatabase->execute("CREATE TABLE Prices (A TEXT, B DECIMAL(10,2))"));
    auto def = TableDef::Load("Prices", *db.WorkingDatabase);
    QVERIFY(def);
    QCOMPARE(int(def->Columns.size()), 3); // the comma in DECIMAL(10,2) cuts it in two
    QCOMPARE(def->Columns[0]->Name, QString("A"));
    QCOMPARE(def->Columns[1]->DataType, QString("DECIMAL(10"));
    QCOMPARE(DatabaseQOZ::Sanitize(nullptr, "O'Brien's"), QString("O''Brien''s"));
    QCOMPARE(DatabaseQOZ::Sanitize(nullptr, ""), QString(""));
}

void tst_TableDef::automaticIndexGivesNoEntry()
{
    DatabaseQOZ db;
    QVERIFY(db.WorkingDatabase->execute("CREATE TABLE BorrowRecords (RawID TEXT PRIMARY KEY, UniqueID TEXT)"));
    QVERIFY(db.WorkingDatabase->execute("CREATE INDEX idx_BorrowRecords_RawID ON BorrowRecords (RawID)"));
    auto def = db.Table("BorrowRecords", false);
    QCOMPARE(def->IndexedColumns, QStringList{"RawID"});
    def->AddColumn("Note", "TEXT", false);
    QVERIFY(db.SQLExecuteMultiple(def->Save()));
    QVERIFY(db.RecordedFailure().isEmpty());
}

QTEST_MAIN(tst_TableDef)
#include "tst_TableDef.moc"
