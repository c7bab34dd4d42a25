// The fifteen built-in collections, which of them may be hidden, their icons, and how a document
// load completes and renews them.
#include "LibraryContents.h"
#include "PictureQOZ.h"
#include "ProjectImages.h"
#include "TK3Collection.h"

#include <QtTest>

using Columns = QList<QPair<QString, qint64>>;
using ImageAccessor = const QImage& (*)();
Q_DECLARE_METATYPE(ImageAccessor)

class TestBuiltInCollections : public QObject
{
    Q_OBJECT

private slots:
    void textConstructor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ruleField");  // empty: not smart
        QTest::addColumn<QString>("ruleValue");
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<QString>("sortedBy");
        QTest::addColumn<bool>("isStatic");
        QTest::addColumn<bool>("canHide");

        const Columns plain{{"Title", 300}, {"Genre", 200}, {"RatingPersonal", 85}};
        const Columns loans{{"Title", 200},
                            {"BorrowerName", 100},
                            {"BorrowedDate", 100},
                            {"BorrowDueDate", 100},
                            {"BorrowLateFeeCalculated", 100}};
        auto kind = [](const char* field, const char* field2 = "Genre") {
            return Columns{{"Title", 300}, {field, 100}, {field2, 100}, {"RatingPersonal", 85}};
        };
        QTest::newRow("MASTERLIBRARY") << "MASTERLIBRARY" << "All Items" << "" << "" << plain << "Title" << true
                                       << false;
        QTest::newRow("BOOKS") << "BOOKS" << "Books" << "RecordType" << "Book" << kind("z_BookAuthor") << "Title"
                               << true << true;
        QTest::newRow("BORROWED") << "BORROWED" << "Borrowed" << "" << "" << loans << "Title" << true << false;
        QTest::newRow("BORROWERS") << "BORROWERS" << "Borrowers" << "" << ""
                                   << Columns{{"FirstName", 150}, {"LastName", 150}, {"kAbsValFieldBorrowedItems", 300}}
                                   << "LastName" << true << false;
        QTest::newRow("ELECTRONICS") << "ELECTRONICS" << "Electronics" << "RecordType" << "Electronics"
                                     << kind("z_HardwareBrand") << "Title" << true << true;
        QTest::newRow("GENERAL") << "GENERAL" << "Miscellaneous" << "RecordType" << "Miscellaneous" << plain
                                 << "Title" << true << true;
        QTest::newRow("MOVIES") << "MOVIES" << "Movies" << "RecordType" << "Movie" << kind("z_MovieStudio") << "Title"
                                << true << true;
        QTest::newRow("MUSIC") << "MUSIC" << "Music" << "RecordType" << "Music" << kind("z_MusicArtist") << "Title"
                               << true << true;
        QTest::newRow("OVERDUE") << "OVERDUE" << "Overdue" << "" << "" << loans << "Title" << true << false;
        QTest::newRow("SOFTWARE") << "SOFTWARE" << "Software" << "RecordType" << "Software"
                                  << kind("z_SoftwareDeveloper", "z_SoftwarePlatform") << "Title" << true << true;
        QTest::newRow("VIDEOGAMES") << "VIDEOGAMES" << "Video Games" << "RecordType" << "Video Game"
                                    << kind("z_VideoGameDeveloper", "z_VideoGamePlatform") << "Title" << true << true;
        QTest::newRow("LASTIMPORT") << "LASTIMPORT" << "Last Import" << "WasLastImport" << "Yes" << plain << "Title"
                                    << true << true;
        QTest::newRow("RECENTLYADDED") << "RECENTLYADDED" << "Recently Added" << "WasRecentlyAdded" << "Yes" << plain
                                       << "Title" << true << true;
        QTest::newRow("TRASH") << "TRASH" << "Trash" << "WasInTrash" << "Yes" << Columns{{"Title", 600}} << "Title"
                               << true << false;
        QTest::newRow("SUMMARY") << "SUMMARY" << "Summary" << "" << "" << Columns{{"Title", 600}} << "Title" << true
                                 << false;
        QTest::newRow("lower case key") << "books" << "Books" << "RecordType" << "Book" << kind("z_BookAuthor")
                                        << "Title" << true << true;
        QTest::newRow("mixed case Trash") << "Trash" << "Trash" << "WasInTrash" << "Yes" << Columns{{"Title", 600}}
                                          << "Title" << true << false;
        QTest::newRow("empty text") << "" << "" << "" << "" << plain << "Title" << false << true;
        QTest::newRow("untitled smart collection") << "untitled smart collection" << "untitled smart collection"
                                                   << "" << "" << plain << "Title" << false << true;
        QTest::newRow("leading blank") << " BOOKS" << " BOOKS" << "" << "" << plain << "Title" << false << true;
    }
    void textConstructor()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, ruleField);
        QFETCH(QString, ruleValue);
        QFETCH(Columns, columns);
        QFETCH(QString, sortedBy);
        QFETCH(bool, isStatic);
        QFETCH(bool, canHide);

        const TK3Collection collection(text);
        QCOMPARE(collection.UniqueID, text);
        QCOMPARE(collection.Name, name);
        QCOMPARE(collection.SmartCollection, !ruleField.isEmpty());
        if (ruleField.isEmpty()) {
            QVERIFY(collection.Conditions.isEmpty());
        } else {
            QCOMPARE(collection.Conditions.size(), 1);
            QCOMPARE(collection.Conditions.at(0).DataProvider, ruleField);
            QCOMPARE(collection.Conditions.at(0).Method, 2);
            QCOMPARE(collection.Conditions.at(0).MatchValue, ruleValue);
        }
        Columns actual;
        for (const TK3CollectionColumn& column : collection.Columns)
            actual.append({column.DataProvider, column.Width});
        QCOMPARE(actual, columns);
        QCOMPARE(collection.SortedColumnProvider, sortedBy);
        QCOMPARE(collection.SortedColumnDirection, 1);
        QCOMPARE(collection.SmartMatchAllConditions, true);
        QCOMPARE(collection.FontSize, 13);
        QCOMPARE(collection.Hidden, false);
        QVERIFY(collection.MemberUIDs.isEmpty());
        QCOMPARE(collection.IsStatic(), isStatic);
        QCOMPARE(collection.CanHide(), canHide);
    }

    void icons_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("smart");
        QTest::addColumn<ImageAccessor>("small");
        QTest::addColumn<ImageAccessor>("small2x");
        QTest::addColumn<ImageAccessor>("large");
        QTest::addColumn<ImageAccessor>("large2x");
        using namespace ProjectImages;
#define ICONROW(tag, uid, smart, name)                                                                        \
    QTest::newRow(tag) << QStringLiteral(uid) << smart << ImageAccessor(picIconCollection##name##20px)          \
                       << ImageAccessor(picIconCollection##name##20px2x) << ImageAccessor(picIconCollection##name##32px) \
                       << ImageAccessor(picIconCollection##name##32px2x)
        ICONROW("all items", "MASTERLIBRARY", false, AllItems);
        ICONROW("books, smart but built in", "BOOKS", true, Book);
        ICONROW("books in lower case", "books", true, Book);
        ICONROW("general", "GENERAL", true, Miscellaneous);
        ICONROW("trash", "TRASH", true, TrashEmpty);
        ICONROW("borrowers", "BORROWERS", false, Borrowers);
        ICONROW("summary", "SUMMARY", false, Summary);
        ICONROW("user smart", "6F1C0D2E-0000-4000-8000-000000000001", true, Smart);
        ICONROW("user plain", "6F1C0D2E-0000-4000-8000-000000000002", false, );
#undef ICONROW
    }
    void icons()
    {
        QFETCH(QString, uid);
        QFETCH(bool, smart);
        QFETCH(ImageAccessor, small);
        QFETCH(ImageAccessor, small2x);
        QFETCH(ImageAccessor, large);
        QFETCH(ImageAccessor, large2x);
        TK3Collection collection(uid);
        collection.SmartCollection = smart;
        const std::shared_ptr<PictureQOZ> icon20 = collection.GetIcon(true);
        const std::shared_ptr<PictureQOZ> icon32 = collection.GetIcon(false);
        // The accessors' own pictures, not copies.
        QCOMPARE(icon20->Pic.cacheKey(), small().cacheKey());
        QCOMPARE(icon20->Pic2x.cacheKey(), small2x().cacheKey());
        QCOMPARE(icon32->Pic.cacheKey(), large().cacheKey());
        QCOMPARE(icon32->Pic2x.cacheKey(), large2x().cacheKey());
        QCOMPARE(icon20->Pic.size(), QSize(20, 20));
        QCOMPARE(icon20->Pic2x.size(), QSize(40, 40));
        QCOMPARE(icon32->Pic.size(), QSize(32, 32));
        QCOMPARE(icon32->Pic2x.size(), QSize(64, 64));
        QVERIFY(collection.GetIcon(true) != icon20);
    }

    void iconsAreDistinctAndDrawn()
    {
        // Every built-in key, the smart and the plain icon: a picture of its own with something on it.
        QSet<QByteArray> seen;
        QStringList uids = TK3Collection::BuiltInKeys();
        uids << "user-smart" << "user-plain";
        for (const QString& uid : uids) {
            TK3Collection collection(uid);
            collection.SmartCollection = uid == QLatin1String("user-smart");
            const QImage image = collection.GetIcon(false)->Pic;
            const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
            QVERIFY2(!seen.contains(pixels), qPrintable(uid));
            seen.insert(pixels);
            QVERIFY(image.pixelColor(16, 16).alpha() > 0 || image.pixelColor(10, 22).alpha() > 0);
        }
    }

    void finalizeCollections()
    {
        LibraryContents contents;
        // A document with a user collection, a renamed and re-ruled "BOOKS" and "TRASH" in lower case.
        auto user = std::make_shared<TK3Collection>(QStringLiteral("dup"));
        auto user2 = std::make_shared<TK3Collection>(QStringLiteral("dup"));
        auto books = std::make_shared<TK3Collection>(QStringLiteral("BOOKS"));
        books->Name = QStringLiteral("My Books");
        books->Columns = {TK3CollectionColumn("Title", 50)};
        books->Conditions = {TK3CollectionCondition("Genre", 0, "edited")};
        books->SmartCollection = false;
        books->Hidden = true;
        auto trash = std::make_shared<TK3Collection>(QStringLiteral("trash"));
        contents.SetCollections({user, books, trash, user2});

        contents.LoadFile_FinalizeCollections(true);

        QCOMPARE(contents.xCollections().size(), 2 + 15);
        // The last collection read with the shared ID keeps it; the earlier one gets a new ID.
        QVERIFY(user->UniqueID != QLatin1String("dup"));
        QVERIFY(!user->UniqueID.isEmpty());
        QCOMPARE(user2->UniqueID, QStringLiteral("dup"));
        QCOMPARE(books->UniqueID, QStringLiteral("BOOKS"));
        QCOMPARE(books->Name, QStringLiteral("My Books"));
        QCOMPARE(books->Columns.size(), 1);
        QVERIFY(books->Hidden);
        QVERIFY(books->SmartCollection);
        QCOMPARE(books->Conditions.size(), 1);
        QCOMPARE(books->Conditions.at(0).MatchValue, QStringLiteral("Book"));
        // The missing keys follow in key order; "BOOKS" and "TRASH" (any case) are not added twice.
        QStringList added;
        for (qsizetype i = 4; i < contents.xCollections().size(); ++i)
            added << contents.xCollections().at(i)->UniqueID;
        QStringList expected = TK3Collection::BuiltInKeys();
        expected.removeAll(QStringLiteral("BOOKS"));
        expected.removeAll(QStringLiteral("TRASH"));
        QCOMPARE(added, expected);
    }

    void newDocumentGetsFifteen()
    {
        LibraryContents contents;
        contents.LoadFile_FinalizeCollections(false);
        QStringList keys;
        for (const auto& collection : contents.xCollections())
            keys << collection->UniqueID;
        QCOMPARE(keys, TK3Collection::BuiltInKeys());
    }
};

QTEST_MAIN(TestBuiltInCollections)
#include "tst_builtincollections.moc"
