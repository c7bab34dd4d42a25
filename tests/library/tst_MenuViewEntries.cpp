#include "LibraryDocument.h"
#include "MenuViewColumnsItem.h"
#include "MenuViewSortByItem.h"
#include "TK3Collection.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

using CollectionPtr = LibraryContents::CollectionPtr;

CollectionPtr collection(const QString& uid, const QStringList& providers, const QString& sortedBy = QString(),
                         qint64 direction = 1)
{
    auto c = std::make_shared<TK3Collection>(uid);
    c->UniqueID = uid;
    c->Columns.clear();
    for (const QString& p : providers)
        c->Columns.append(TK3CollectionColumn(p, 120));
    c->SortedColumnProvider = sortedBy;
    c->SortedColumnDirection = direction;
    return c;
}

QStringList providers(const CollectionPtr& c)
{
    QStringList out;
    for (const TK3CollectionColumn& column : c->Columns)
        out.append(column.DataProvider);
    return out;
}

} // namespace

class tst_MenuViewEntries : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noLibraryWindowIsNotHandled();
    void sortByChosenColumnKeepsDirection();
    void sortByApplyToAll();
    void columnsToggle_data();
    void columnsToggle();
    void columnsApplyToAllCopiesIndependently();
    void borrowerListChangesNothing();

private:
    wndLibrary* window = nullptr;
    CollectionPtr viewed, other, noTitle, borrowers;
};

void tst_MenuViewEntries::init()
{
    window = new wndLibrary;
    viewed = collection(QStringLiteral("U1"), {"Title", "ISBN"}, QStringLiteral("Title"), -1);
    other = collection(QStringLiteral("U2"), {"ISBN", "Title"}, QStringLiteral("ISBN"), 1);
    noTitle = collection(QStringLiteral("U3"), {"ISBN"}, QStringLiteral("ISBN"), 1);
    borrowers = collection(QStringLiteral("BORROWERS"), {"Name"}, QStringLiteral("Name"), 1);
    window->Document().SetCollections({viewed, other, noTitle, borrowers});
    window->wLibrary->xCurrentlyViewedCollectionRef = viewed;
    window->SetContentsChanged(false);
    window->show();
}

void tst_MenuViewEntries::cleanup()
{
    delete window;
    window = nullptr;
}

void tst_MenuViewEntries::noLibraryWindowIsNotHandled()
{
    delete window;
    window = nullptr;
    MenuViewSortByItem sort;
    sort.setData(QStringLiteral("Title"));
    QVERIFY(!sort.Action());
    MenuViewColumnsItem columns;
    columns.setData(QStringLiteral("Title"));
    QVERIFY(!columns.Action());
}

void tst_MenuViewEntries::sortByChosenColumnKeepsDirection()
{
    MenuViewSortByItem entry;
    entry.setData(QStringLiteral("Title"));
    QVERIFY(entry.Action());
    QCOMPARE(viewed->SortedColumnProvider, QStringLiteral("Title"));
    QCOMPARE(viewed->SortedColumnDirection, -1);
    QVERIFY(window->ContentsChanged());

    entry.setData(QStringLiteral("ISBN"));
    entry.trigger(); // choosing the entry runs its action
    QCOMPARE(viewed->SortedColumnProvider, QStringLiteral("ISBN"));
}

void tst_MenuViewEntries::sortByApplyToAll()
{
    MenuViewSortByItem entry;
    entry.setData(QStringLiteral("kSortByApplytoAllCollections"));
    QVERIFY(entry.Action());
    QCOMPARE(other->SortedColumnProvider, QStringLiteral("Title"));
    QCOMPARE(other->SortedColumnDirection, -1);
    QCOMPARE(noTitle->SortedColumnProvider, QString()); // no such column: no sort column
    QCOMPARE(noTitle->SortedColumnDirection, 1);
    QCOMPARE(borrowers->SortedColumnProvider, QStringLiteral("Name"));
    QCOMPARE(viewed->SortedColumnProvider, QStringLiteral("Title"));
    QVERIFY(window->ContentsChanged());
}

void tst_MenuViewEntries::columnsToggle_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("shown column removed") << "ISBN" << QStringList{"Title"};
    QTest::newRow("new column appended") << "z_BookAuthor" << QStringList{"Title", "ISBN", "z_BookAuthor"};
}

void tst_MenuViewEntries::columnsToggle()
{
    QFETCH(QString, tag);
    QFETCH(QStringList, after);
    MenuViewColumnsItem entry;
    entry.setData(tag);
    QVERIFY(entry.Action());
    QCOMPARE(providers(viewed), after);
    QCOMPARE(viewed->Columns.last().Width, after.last() == QLatin1String("z_BookAuthor") ? 100 : 120);
    QCOMPARE(viewed->SortedColumnProvider, QStringLiteral("Title"));
    QVERIFY(window->ContentsChanged());
}

void tst_MenuViewEntries::columnsApplyToAllCopiesIndependently()
{
    viewed->Columns[1].Width = 77;
    MenuViewColumnsItem entry;
    entry.setData(QStringLiteral("kColumnsApplyToAllCollections"));
    QVERIFY(entry.Action());
    QCOMPARE(providers(other), providers(viewed));
    QCOMPARE(providers(noTitle), providers(viewed));
    QCOMPARE(other->Columns[1].Width, 77);
    QCOMPARE(providers(borrowers), QStringList{"Name"});
    QCOMPARE(other->SortedColumnProvider, QStringLiteral("ISBN")); // sorting is left alone
    other->Columns[0].Width = 5;
    QCOMPARE(viewed->Columns[0].Width, 120);
}

void tst_MenuViewEntries::borrowerListChangesNothing()
{
    window->wLibrary->xCurrentlyViewedCollectionRef = borrowers;
    MenuViewColumnsItem columns;
    columns.setData(QStringLiteral("Name"));
    QVERIFY(columns.Action());
    MenuViewSortByItem sort;
    sort.setData(QStringLiteral("Phone"));
    QVERIFY(sort.Action());
    QCOMPARE(providers(borrowers), QStringList{"Name"});
    QCOMPARE(borrowers->SortedColumnProvider, QStringLiteral("Name"));
    QVERIFY(!window->ContentsChanged());
}

QTEST_MAIN(tst_MenuViewEntries)
#include "tst_MenuViewEntries.moc"
