// A collection's list layout (its sort column and direction, its column widths) through display
// modes, collection changes, saves and closes, in a real window over a document file: only what
// the user changed in the list changes it, and looking at collections in the gallery or the cover
// flow neither changes it nor marks the document changed.
#include "LibraryDocument.h"
#include "MenuBarMain.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The layout of every collection of a document, one line each.
QStringList layoutsOf(const QList<LibraryContents::CollectionPtr>& collections)
{
    QStringList lines;
    for (const auto& c : collections) {
        QStringList widths;
        for (const TK3CollectionColumn& column : c->Columns)
            widths << QStringLiteral("%1=%2").arg(column.DataProvider).arg(column.Width);
        lines << QStringLiteral("%1 sorted by \"%2\" %3, %4")
                     .arg(c->UniqueID, c->SortedColumnProvider)
                     .arg(c->SortedColumnDirection)
                     .arg(widths.join(QLatin1Char(' ')));
    }
    lines.sort();
    return lines;
}

QStringList layoutsInFile(const QString& path)
{
    LibraryDocument saved;
    if (!saved.LoadFile(FolderItem(path)))
        return {QStringLiteral("unreadable")};
    return layoutsOf(saved.xCollections());
}

} // namespace

class tst_CollectionLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::ScratchPreferences> mPrefs;
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<wndLibrary> mWindow;
    QString mPath;
    QString mShelfID;
    int mQuestions = 0;

    ViewLibrary* view() const { return mWindow->wLibrary; }
    SidebarListbox* list() const { return view()->lstRecords(); }

    // Books and movies, and a collection of them sorted by its second column, descending, with
    // widths of its own.
    bool writeDocument()
    {
        LibraryDocument doc;
        if (!doc.LoadFile(FolderItem()))
            return false;
        const QList<std::pair<qint64, QString>> items = {{TK3Record::KindBook, QStringLiteral("Emma")},
                                                         {TK3Record::KindBook, QStringLiteral("Dune")},
                                                         {TK3Record::KindBook, QStringLiteral("Ubik")},
                                                         {TK3Record::KindMovie, QStringLiteral("Alien")}};
        auto shelf = std::make_shared<TK3Collection>(QStringLiteral("Shelf"));
        shelf->UniqueID = doc.GenerateNewUIDCollection();
        int n = 0;
        for (const auto& [kind, title] : items) {
            auto item = std::make_shared<TK3Record>(kind);
            item->Title = title;
            item->UniqueID = doc.GenerateNewUIDItem();
            item->DateAdded = QDateTime::currentDateTime().addDays(-10 - n++);
            doc.AddItem(item);
            shelf->AddNewMember(item->UniqueID);
        }
        if (shelf->Columns.size() < 2)
            return false;
        shelf->SortedColumnProvider = shelf->Columns.at(1).DataProvider;
        shelf->SortedColumnDirection = -1;
        shelf->Columns[0].Width = 231;
        doc.AddCollection(shelf);
        mShelfID = shelf->UniqueID;
        return doc.WriteDocumentFile(FolderItem(mPath), {}, false);
    }

    // Opens the document as the program does and waits until the window stands set up. A new
    // window state shows the gallery; mode, when given, is set before the view is first filled.
    bool open(qint64 mode = -1)
    {
        mWindow = std::make_unique<wndLibrary>();
        mWindow->resize(1000, 640);
        QSignalSpy finished(mWindow.get(), &wndLibrary::OpeningFinished);
        mWindow->LoadFile(FolderItem(mPath));
        if (!mWindow->xConfigWindow.Fresh || mWindow->xConfigWindow.LibraryViewMode != 1)
            return false;
        if (mode >= 0)
            mWindow->xConfigWindow.LibraryViewMode = mode;
        return finished.wait(20000) || finished.count() > 0;
    }

    bool select(const QString& uid)
    {
        // As a click on its row: the sidebar's selection reloads the view.
        mWindow->wCollections->SelectCollectionWithUID(uid);
        return view()->xCurrentlyViewedCollectionRef && view()->xCurrentlyViewedCollectionRef->UniqueID == uid;
    }

    QStringList shownTitles() const
    {
        QStringList titles;
        for (const LibraryRecordRef& ref : view()->CurrentRecordRefs(false))
            titles << (ref.item ? ref.item->Title : QString());
        return titles;
    }

private slots:
    void init()
    {
        mPrefs = std::make_unique<TestSupport::ScratchPreferences>();
        MenuBarMain::Shared();
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        mPath = mDir->filePath(QStringLiteral("Shelves.tk3"));
        QVERIFY(writeDocument());
        mQuestions = 0;
        // A close that asks is counted and cancelled, so the window stays to be looked at.
        wndLibrary::SetSaveQuestionPresenter([this](wndLibrary*) {
            ++mQuestions;
            return wndLibrary::SaveQuestionAnswer::Cancel;
        });
    }
    void cleanup()
    {
        wndLibrary::SetSaveQuestionPresenter([](wndLibrary*) { return wndLibrary::SaveQuestionAnswer::DontSave; });
        mWindow.reset();
        wndLibrary::SetSaveQuestionPresenter(nullptr);
        MenuBarMain::DestroyShared();
        mDir.reset();
        mPrefs.reset();
    }

    void galleryAndCoverFlowLeaveTheLayoutAlone_data()
    {
        QTest::addColumn<qint64>("mode");
        QTest::addColumn<QStringList>("steps");
        for (const qint64 mode : {qint64(1), qint64(2)}) {
            const QString other = QString::number(3 - mode);
            const QString self = QString::number(mode);
            const char* name = mode == 1 ? "gallery" : "cover flow";
            QTest::addRow("%s: opened and closed", name) << mode << QStringList{"close"};
            QTest::addRow("%s: a collection chosen, saved", name) << mode << QStringList{"select BOOKS", "save"};
            QTest::addRow("%s: collections chosen, saved, closed", name)
                << mode << QStringList{"select BOOKS", "select shelf", "select MASTERLIBRARY", "save", "close"};
            QTest::addRow("%s: to the other display and back, saved", name)
                << mode << QStringList{"select shelf", "mode " + other, "mode " + self, "save", "close"};
            QTest::addRow("%s: to the list and back, saved", name)
                << mode << QStringList{"select shelf", "mode 0", "mode " + self, "select BOOKS", "save", "close"};
        }
    }
    void galleryAndCoverFlowLeaveTheLayoutAlone()
    {
        QFETCH(qint64, mode);
        QFETCH(QStringList, steps);
        const QStringList stored = layoutsInFile(mPath);
        QVERIFY(open(mode));
        QCOMPARE(view()->DisplayMode(), mode);
        QVERIFY(!mWindow->ContentsChanged());
        for (const QString& step : std::as_const(steps)) {
            const QString argument = step.section(QLatin1Char(' '), 1);
            if (step.startsWith(QLatin1String("select"))) {
                QVERIFY(select(argument == QLatin1String("shelf") ? mShelfID : argument));
            } else if (step.startsWith(QLatin1String("mode"))) {
                mWindow->ChangeLibraryView(argument.toLongLong());
                QCOMPARE(view()->DisplayMode(), argument.toLongLong());
                if (argument == QLatin1String("0")) {
                    // The list comes back sorted by the collection's column, and shows it.
                    const TK3Collection& viewed = *view()->xCurrentlyViewedCollectionRef;
                    QCOMPARE(list()->HeadingIndex(), 1);
                    QCOMPARE(list()->ColumnSortDirection(1), viewed.SortedColumnDirection);
                }
            } else if (step == QLatin1String("save")) {
                mWindow->PerformSaveDBAction();
                QCOMPARE(layoutsInFile(mPath), stored);
            } else if (step == QLatin1String("close")) {
                mWindow->close();
                QCOMPARE(mQuestions, 0);
                QVERIFY(!mWindow->isVisible());
            }
            QVERIFY2(!mWindow->ContentsChanged(), qPrintable(step));
        }
        QCOMPARE(layoutsOf(mWindow->Document().xCollections()), stored);
    }

    // What the user changes in the list stays: a header click stores the new sort at once, a
    // widened column its width, and the gallery then shows the list's order. Choosing collections
    // in the list changes nothing.
    void changesInTheListAreKept()
    {
        QVERIFY(open(0));
        QVERIFY(select(QStringLiteral("BOOKS")));
        QVERIFY(select(mShelfID));
        QVERIFY(select(QStringLiteral("MASTERLIBRARY")));
        QVERIFY(!mWindow->ContentsChanged());

        QVERIFY(select(QStringLiteral("BOOKS")));
        const auto books = view()->xCurrentlyViewedCollectionRef;
        QVERIFY(books->Columns.size() >= 2);
        // Sorted by date added, newest last: the order the items were written in, reversed.
        const qint64 dateColumn = [&] {
            for (qsizetype i = 0; i < books->Columns.size(); ++i)
                if (books->Columns.at(i).DataProvider == QLatin1String("DateAdded"))
                    return qint64(i);
            return qint64(-1);
        }();
        if (dateColumn < 0) {
            books->Columns.append(TK3CollectionColumn(QStringLiteral("DateAdded"), 120));
            view()->Reload(false);
        }
        const qint64 column = dateColumn < 0 ? books->Columns.size() - 1 : dateColumn;
        list()->PressHeader(column);
        QCOMPARE(books->SortedColumnProvider, QStringLiteral("DateAdded"));
        QVERIFY(mWindow->ContentsChanged());
        const int wider = int(list()->ColumnWidthActual(0)) + 37;
        list()->SetColumnWidthActual(0, wider);

        mWindow->ChangeLibraryView(1);
        QCOMPARE(shownTitles(), (QStringList{"Ubik", "Dune", "Emma"}));
        mWindow->PerformSaveDBAction();
        QVERIFY(!mWindow->ContentsChanged());
        mWindow->ChangeLibraryView(0);
        QCOMPARE(list()->HeadingIndex(), column);
        QCOMPARE(list()->ColumnWidthActual(0), wider);
        QVERIFY(!mWindow->ContentsChanged());

        LibraryDocument saved;
        QVERIFY(saved.LoadFile(FolderItem(mPath)));
        for (const auto& c : saved.xCollections()) {
            if (c->UniqueID != QLatin1String("BOOKS"))
                continue;
            QCOMPARE(c->SortedColumnProvider, QStringLiteral("DateAdded"));
            QCOMPARE(c->Columns.at(0).Width, wider);
        }
    }
};

QTEST_MAIN(tst_CollectionLayout)
#include "tst_CollectionLayout.moc"
