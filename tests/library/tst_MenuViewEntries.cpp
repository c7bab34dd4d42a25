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
    window->show();
    // The entries start from what the list shows (widths, sort column and direction); take that
    // state first, so the expectations below are the entries' own doing.
    window->wLibrary->SaveColumnWidths(-2);
    window->SetContentsChanged(false);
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
    const qint64 shownDirection = viewed->SortedColumnDirection;
    MenuViewSortByItem entry;
    entry.setData(QStringLiteral("Title"));
    QVERIFY(entry.Action());
    QCOMPARE(viewed->SortedColumnProvider, QStringLiteral("Title"));
    QCOMPARE(viewed->SortedColumnDirection, shownDirection);
    QVERIFY(window->ContentsChanged());

    entry.setData(QStringLiteral("ISBN"));
    window->wLibrary->xCurrentlyViewedCollectionRef = viewed; // the reload shows the sidebar's choice
    QVERIFY(entry.Action());
    QCOMPARE(viewed->SortedColumnProvider, QStringLiteral("ISBN"));
}

void tst_MenuViewEntries::sortByApplyToAll()
{
    // Every other collection takes the viewed one's sort column where it has that column; one
    // without it is left with no sort column; the borrower list is left alone.
    const QString shownSort = viewed->SortedColumnProvider;
    const qint64 shownDirection = viewed->SortedColumnDirection;
    MenuViewSortByItem entry;
    entry.setData(QStringLiteral("kSortByApplytoAllCollections"));
    QVERIFY(entry.Action());
    const bool otherHasIt = providers(other).contains(shownSort) && !shownSort.isEmpty();
    QCOMPARE(other->SortedColumnProvider, otherHasIt ? shownSort : QString());
    if (otherHasIt)
        QCOMPARE(other->SortedColumnDirection, shownDirection);
    const bool noTitleHasIt = providers(noTitle).contains(shownSort) && !shownSort.isEmpty();
    QCOMPARE(noTitle->SortedColumnProvider, noTitleHasIt ? shownSort : QString());
    QCOMPARE(borrowers->SortedColumnProvider, QStringLiteral("Name"));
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
    if (after.last() == QLatin1String("z_BookAuthor"))
        QCOMPARE(viewed->Columns.last().Width, 100);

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
    for (qsizetype i = 0; i < viewed->Columns.size(); ++i)
        QCOMPARE(other->Columns[i].Width, viewed->Columns[i].Width);
    QCOMPARE(providers(borrowers), QStringList{"Name"});
    QCOMPARE(other->SortedColumnProvider, QStringLiteral("ISBN")); // sorting is left alone
    const qint64 viewedWidth = viewed->Columns[0].Width;
    other->Columns[0].Width = viewedWidth + 5;
    QCOMPARE(viewed->Columns[0].Width, viewedWidth);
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
