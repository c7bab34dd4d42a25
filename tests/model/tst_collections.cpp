// Collections, their list columns and smart rules: defaults, rows written and read, copies and
// member lists.
#include "CoreBasicUI.h"
#include "Database.h"
#include "DatabaseRow.h"
#include "RowSet.h"
#include "TK3Collection.h"
#include "TK3DatabaseQOZ.h"
#include "TableDef.h"

#include <QtTest>

class TestCollections : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TK3DatabaseQOZ> db;
    QList<CoreBasicUI::MsgBoxMessage> messages;
    CoreBasicUI::MsgBoxPresenter previousPresenter;

    RowSet select(const QString& sql) { return db->WorkingDatabase->select(sql); }

private slots:
    void init()
    {
        db = std::make_unique<TK3DatabaseQOZ>();
        QVERIFY(db->WorkingDatabase);
        messages.clear();
        previousPresenter =
            CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m); });
    }
    void cleanup()
    {
        CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
        db.reset();
    }

    void columnAndConditionDefaults()
    {
        const TK3CollectionColumn column;
        QCOMPARE(column.Width, 100);
        QVERIFY(column.DataProvider.isEmpty());
        const TK3CollectionCondition condition;
        QCOMPARE(condition.DataProvider, QStringLiteral("Title"));
        QCOMPARE(condition.Method, 0);
        QVERIFY(condition.MatchValue.isEmpty());

        const TK3CollectionColumn twoValues(QStringLiteral("Genre"), 250);
        QCOMPARE(twoValues.DataProvider, QStringLiteral("Genre"));
        QCOMPARE(twoValues.Width, 250);
        const TK3CollectionCondition threeValues(QStringLiteral("City"), 42, QStringLiteral("Oslo"));
        QCOMPARE(threeValues.DataProvider, QStringLiteral("City"));
        QCOMPARE(threeValues.Method, 42); // unknown codes are kept
        QCOMPARE(threeValues.MatchValue, QStringLiteral("Oslo"));
    }

    void columnFromRow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<qint64>("width");
        QTest::newRow("both") << "SELECT 'Genre' AS ColumnDataProvider, 120 AS ColumnWidth" << "Genre" << qint64(120);
        QTest::newRow("no width column keeps 100") << "SELECT 'Genre' AS ColumnDataProvider" << "Genre" << qint64(100);
        QTest::newRow("NULL width reads 0") << "SELECT 'Genre' AS ColumnDataProvider, NULL AS ColumnWidth" << "Genre"
                                            << qint64(0);
        QTest::newRow("NULL provider reads empty") << "SELECT NULL AS ColumnDataProvider, 5 AS ColumnWidth" << ""
                                                   << qint64(5);
        QTest::newRow("other columns change nothing")
            << "SELECT 1 AS RawID, 'u' AS UniqueID, 'p' AS ParentRecordUID, 3 AS FieldOrder, 'Title' AS "
               "ColumnDataProvider"
            << "Title" << qint64(100);
        QTest::newRow("name case ignored") << "SELECT 'Title' AS columndataprovider, 77 AS columnwidth" << "Title"
                                           << qint64(77);
    }
    void columnFromRow()
    {
        QFETCH(QString, sql);
        RowSet rows = select(sql);
        QVERIFY(!rows.atEnd());
        QFETCH(QString, provider);
        QFETCH(qint64, width);
        const TK3CollectionColumn column(*db, rows);
        QCOMPARE(column.DataProvider, provider);
        QCOMPARE(column.Width, width);
    }

    void conditionFromRow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("match");
        QTest::newRow("all") << "SELECT 'Genre' AS DataProvider, 3 AS Method, 'Jazz' AS MatchValue" << "Genre"
                             << qint64(3) << "Jazz";
        QTest::newRow("no provider column keeps Title") << "SELECT 1 AS Method" << "Title" << qint64(1) << "";
        QTest::newRow("NULL provider is any field")
            << "SELECT NULL AS DataProvider, NULL AS Method, NULL AS MatchValue" << "" << qint64(0) << "";
        QTest::newRow("non-Latin value") << "SELECT 'Title' AS DATAPROVIDER, 'Ωμέγα \"x\" 日本' AS matchvalue"
                                         << "Title" << qint64(0) << "Ωμέγα \"x\" 日本";
    }
    void conditionFromRow()
    {
        QFETCH(QString, sql);
        RowSet rows = select(sql);
        QVERIFY(!rows.atEnd());
        QFETCH(QString, provider);
        QFETCH(qint64, method);
        QFETCH(QString, match);
        const TK3CollectionCondition condition(*db, rows);
        QCOMPARE(condition.DataProvider, provider);
        QCOMPARE(condition.Method, method);
        QCOMPARE(condition.MatchValue, match);
    }

    void matchMethods()
    {
        const QStringList names = {"contains",    "does not contain", "is",           "is not",
                                   "starts with", "ends with",        "greater than", "less than"};
        QList<qint64> methods = TK3CollectionCondition::GetAllMethods();
        QCOMPARE(methods, (QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7}));
        for (qint64 code : methods)
            QCOMPARE(TK3CollectionCondition::MatchMethod2English(code), names.at(code));
        QCOMPARE(TK3CollectionCondition::MatchMethod2English(8), QStringLiteral("8"));
        QCOMPARE(TK3CollectionCondition::MatchMethod2English(-1), QStringLiteral("-1"));
        methods.clear();
        QCOMPARE(TK3CollectionCondition::GetAllMethods().size(), 8);
    }

    void defaultsAfterReset()
    {
        // The text constructor starts from Reset; a row with no known column shows Reset alone.
        RowSet rows = select(QStringLiteral("SELECT 1 AS RawID"));
        const TK3Collection collection(*db, rows);
        QCOMPARE(collection.FontSize, 13);
        QCOMPARE(collection.SmartMatchAllConditions, true);
        QCOMPARE(collection.SortedColumnProvider, QStringLiteral("Title"));
        QCOMPARE(collection.SortedColumnDirection, 1);
        QCOMPARE(collection.Legacy_UniqueID, -1);
        QVERIFY(collection.Name.isEmpty());
        QVERIFY(collection.UniqueID.isEmpty());
        QCOMPARE(collection.Hidden, false);
        QCOMPARE(collection.SmartCollection, false);
        QVERIFY(collection.MemberUIDs.isEmpty());
        QVERIFY(collection.Columns.isEmpty());
        QVERIFY(collection.Conditions.isEmpty());
    }

    void basicsRow()
    {
        TK3Collection collection(QStringLiteral("u1"));
        collection.MemberUIDs = QStringList{"a", "b", "c"};
        collection.SortedColumnDirection = 5;
        const DatabaseRow row = collection.ExportAsDBRecord_Basics(7);
        QCOMPARE(row.column("FieldOrder").toLongLong(), 7);
        QVERIFY(!row.hasColumn("RawID"));
        QCOMPARE(row.column("MemberUIDs").toString(), QStringLiteral("a,b,c"));
        QCOMPARE(row.column("SortedColumnDirection").toLongLong(), 0);

        collection.MemberUIDs = QStringList{"only"};
        QCOMPARE(collection.ExportAsDBRecord_Basics(0).column("MemberUIDs").toString(), QStringLiteral("only"));
        collection.MemberUIDs.clear();
        QCOMPARE(collection.ExportAsDBRecord_Basics(0).column("MemberUIDs").toString(), QString());
    }

    void readRow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<qint64>("direction");
        QTest::addColumn<qint64>("fontSize");
        QTest::newRow("empty members") << "SELECT '' AS MemberUIDs" << QStringList() << qint64(1) << qint64(13);
        QTest::newRow("NULL members") << "SELECT NULL AS MemberUIDs" << QStringList() << qint64(1) << qint64(13);
        QTest::newRow("two members") << "SELECT 'x,y' AS MemberUIDs" << QStringList{"x", "y"} << qint64(1)
                                     << qint64(13);
        QTest::newRow("duplicates kept") << "SELECT 'x,x' AS MemberUIDs" << QStringList{"x", "x"} << qint64(1)
                                         << qint64(13);
        QTest::newRow("empty middle") << "SELECT 'x,,y' AS MemberUIDs" << QStringList{"x", "", "y"} << qint64(1)
                                      << qint64(13);
        QTest::newRow("descending") << "SELECT -1 AS SortedColumnDirection" << QStringList() << qint64(-1)
                                    << qint64(13);
        QTest::newRow("odd direction is none") << "SELECT 2 AS SortedColumnDirection" << QStringList() << qint64(0)
                                               << qint64(13);
        QTest::newRow("name case ignored, RawID and FieldOrder skipped")
            << "SELECT 9 AS rawid, 4 AS fieldorder, 20 AS FONTSIZE" << QStringList() << qint64(1) << qint64(20);
    }
    void readRow()
    {
        QFETCH(QString, sql);
        RowSet rows = select(sql);
        QFETCH(QStringList, members);
        QFETCH(qint64, direction);
        QFETCH(qint64, fontSize);
        const TK3Collection collection(*db, rows);
        QCOMPARE(collection.MemberUIDs, members);
        QCOMPARE(collection.SortedColumnDirection, direction);
        QCOMPARE(collection.FontSize, fontSize);
    }

    void childRows()
    {
        QVERIFY(db->SetupDatabase());
        TK3Collection collection(QStringLiteral("C-1"));
        QVERIFY(collection.ExportAsDBRecord_Fields(*db)); // three default columns
        QCOMPARE(db->WorkingDatabase->selectValue("SELECT COUNT(*) FROM CollectionColumns").toInt(), 3);
        QCOMPARE(db->WorkingDatabase->selectValue("SELECT COUNT(*) FROM CollectionConditions").toInt(), 0);
        db->WorkingDatabase->execute("DELETE FROM CollectionColumns");

        collection.Columns = {TK3CollectionColumn("Title", 1), TK3CollectionColumn("Genre", 2),
                              TK3CollectionColumn("Notes", 3)};
        collection.Conditions = {TK3CollectionCondition("Title", 0, "a"), TK3CollectionCondition("Genre", 6, "b")};
        QVERIFY(collection.ExportAsDBRecord_Fields(*db));
        RowSet conditions = select("SELECT * FROM CollectionConditions ORDER BY FieldOrder");
        for (int p = 0; p < 2; ++p, conditions.next()) {
            QVERIFY(!conditions.atEnd());
            QCOMPARE(conditions.integer("FieldOrder"), p);
            QCOMPARE(conditions.text("ParentRecordUID"), QStringLiteral("C-1"));
            QVERIFY(conditions.isNull("UniqueID"));
            const TK3CollectionCondition back(*db, conditions);
            QCOMPARE(back.DataProvider, collection.Conditions.at(p).DataProvider);
            QCOMPARE(back.Method, collection.Conditions.at(p).Method);
            QCOMPARE(back.MatchValue, collection.Conditions.at(p).MatchValue);
        }
        QVERIFY(conditions.atEnd());
        RowSet columns = select("SELECT * FROM CollectionColumns ORDER BY FieldOrder");
        for (int p = 0; p < 3; ++p, columns.next()) {
            QVERIFY(!columns.atEnd());
            QCOMPARE(columns.integer("FieldOrder"), p);
            QCOMPARE(columns.text("ParentRecordUID"), QStringLiteral("C-1"));
            QVERIFY(columns.isNull("UniqueID"));
            const TK3CollectionColumn back(*db, columns);
            QCOMPARE(back.DataProvider, collection.Columns.at(p).DataProvider);
            QCOMPARE(back.Width, collection.Columns.at(p).Width);
        }
        QVERIFY(messages.isEmpty());
    }

    void refusedRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("conditionsWritten");
        QTest::addColumn<int>("columnsWritten");
        QTest::newRow("second condition") << "CollectionConditions"
                                          << "Error Location: MasterCollection.ExportRecordFields.xSaveCondition."
                                             "InsertRecord()"
                                          << 1 << 0;
        QTest::newRow("second column") << "CollectionColumns"
                                       << "Error Location: xSaveColumn.InsertRecord()" << 2 << 1;
    }
    void refusedRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, location);
        QFETCH(int, conditionsWritten);
        QFETCH(int, columnsWritten);
        QVERIFY(db->SetupDatabase());
        QVERIFY(db->WorkingDatabase->execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.FieldOrder = 1 "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                .arg(table)));
        TK3Collection collection(QStringLiteral("C-2"));
        collection.Conditions = {TK3CollectionCondition("Title", 0, "a"), TK3CollectionCondition("Genre", 0, "b")};
        QVERIFY(!collection.ExportAsDBRecord_Fields(*db));
        QCOMPARE(db->WorkingDatabase->selectValue("SELECT COUNT(*) FROM CollectionConditions").toInt(),
                 conditionsWritten);
        QCOMPARE(db->WorkingDatabase->selectValue("SELECT COUNT(*) FROM CollectionColumns").toInt(),
                 columnsWritten);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).headline, QStringLiteral("Failed to save database as the database returned an error."));
        QVERIFY(messages.at(0).detail.startsWith(location + QStringLiteral("\nError Message: ")));
        QVERIFY(messages.at(0).detail.contains(QStringLiteral("refused by the test")));
        QVERIFY(messages.at(0).modal);
        QVERIFY(!db->RecordedFailure().isEmpty());
    }

    void copyIsIndependent()
    {
        TK3Collection source(QStringLiteral("BOOKS"));
        source.Conditions.append(TK3CollectionCondition("Genre", 1, "x"));
        source.Conditions.append(TK3CollectionCondition("Notes", 0, "y"));
        source.MemberUIDs = {"m1", "m2"};
        source.Legacy_UniqueID = 99;
        source.Legacy_MemberUIDs = {1, 2};
        TK3Collection copy(source);
        QCOMPARE(copy.UniqueID, source.UniqueID);
        QCOMPARE(copy.Name, source.Name);
        QCOMPARE(copy.MemberUIDs, source.MemberUIDs);
        QCOMPARE(copy.Conditions.size(), 3);
        QCOMPARE(copy.Columns.size(), 4);
        QCOMPARE(copy.Legacy_UniqueID, -1);
        QVERIFY(copy.Legacy_MemberUIDs.isEmpty());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(copy.Conditions.at(i).MatchValue, source.Conditions.at(i).MatchValue);
            QCOMPARE(copy.Conditions.at(i).Method, source.Conditions.at(i).Method);
        }
        for (int i = 0; i < 4; ++i)
            QCOMPARE(copy.Columns.at(i).Width, source.Columns.at(i).Width);
        copy.Conditions[0].MatchValue = QStringLiteral("changed");
        copy.Columns[0].Width = 1;
        copy.MemberUIDs.append("m3");
        QCOMPARE(source.Conditions.at(0).MatchValue, QStringLiteral("Book"));
        QCOMPARE(source.Columns.at(0).Width, 300);
        QCOMPARE(source.MemberUIDs.size(), 2);
    }

    void members()
    {
        TK3Collection collection(QStringLiteral("plain"));
        QVERIFY(collection.AddNewMember("id-1"));
        QVERIFY(!collection.AddNewMember("id-1"));
        QVERIFY(!collection.AddNewMember("ID-1"));
        QCOMPARE(collection.MemberUIDs, QStringList{"id-1"});

        collection.MemberUIDs = {"a", "b", "A"};
        QVERIFY(collection.RemoveUID("a"));
        QCOMPARE(collection.MemberUIDs, QStringList{"b"});
        QVERIFY(!collection.RemoveUID("zzz"));
        QCOMPARE(collection.MemberUIDs, QStringList{"b"});
        collection.MemberUIDs.clear();
        QVERIFY(!collection.RemoveUID("b"));
    }

    void tableDefinition()
    {
        const std::shared_ptr<TableDef> def = TK3Collection::ExportAsDBSpec(*db);
        QVERIFY(def);
        QStringList names;
        for (const auto& column : def->Columns)
            names << column->Name;
        QCOMPARE(names, (QStringList{"RawID", "FieldOrder", "FontSize", "Hidden", "MemberUIDs", "Name",
                                     "SmartCollection", "SmartMatchAllConditions", "SortedColumnProvider",
                                     "SortedColumnDirection", "UniqueID"}));
        QCOMPARE(def->Columns.front()->DataType, QStringLiteral("INTEGER PRIMARY KEY"));
        QCOMPARE(def->IndexedColumns, QStringList{"RawID"});
        QCOMPARE(db->WorkingDatabase->selectValue("SELECT COUNT(*) FROM sqlite_master WHERE name='Collections'").toInt(),
                 0);
    }
};

QTEST_MAIN(TestCollections)
#include "tst_collections.moc"
