// Reloads of the library view of a shown main window over a library that looks like a real one
// (100,000 items: summaries of several hundred characters, web addresses, credits, tracks,
// accented and non-Latin text): all items sorted by title, a plain collection of half the items, a
// smart collection of three conditions, a search, and the list sorted again by a header click,
// each until the list is painted; and type-ahead over the list of all items.
// Run by hand: build/bench/library_bench_ViewLibrary (offscreen by default).
#include "GlobalMethods.h"
#include "../model/RealisticLibrary.h"

#include "LibraryDocument.h"
#include "SidebarListbox.h"
#include "TK3Collection.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QtTest>

class BenchViewLibrary : public QObject
{
    Q_OBJECT

private:
    static constexpr int kItems = 100000;
    std::unique_ptr<wndLibrary> window;
    double ticks = 0; // the type-ahead's clock

    void select(const LibraryContents::CollectionPtr& collection)
    {
        SidebarListbox* sidebar = window->wCollections->lstCollections();
        sidebar->RemoveAllRows();
        sidebar->AddRowSmartQOZ(collection->Name, false, QVariant::fromValue(collection), PictureQOZ(), 0);
        sidebar->SetSelectedRowIndex(0);
    }

    // Timed: the reload and the list painted with its new rows (the events that the reload leaves
    // waiting, the repaint among them, are handled inside the timed block).
    void reload(const LibraryContents::CollectionPtr& collection, const QString& search = QString())
    {
        select(collection);
        window->wLibrary->SetSearchText(search);
        window->wLibrary->Reload(false);
        QCoreApplication::processEvents(); // what the selection and the search text set off
        SidebarListbox* list = window->wLibrary->lstRecords();
        list->SetSelectedRowIndex(list->ListCount() > 3 ? 3 : -1); // a selection to keep
        QBENCHMARK {
            window->wLibrary->Reload(false);
            list->viewport()->repaint();
            QCoreApplication::processEvents();
        }
        qInfo("%lld rows", qlonglong(list->ListCount()));
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        window = std::make_unique<wndLibrary>();
        window->xConfigWindow.LibraryViewMode = 0;
        window->resize(1200, 800);
        window->show();
        window->Document().SetItems(RealisticLibrary::make(kItems));
    }

    void allItems() { reload(std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY"))); }

    void plainCollection()
    {
        auto plain = std::make_shared<TK3Collection>(QStringLiteral("Half the library"));
        plain->UniqueID = QStringLiteral("USER-1");
        const auto& items = window->Document().xInventoryItems();
        for (int i = 0; i < items.size(); i += 2)
            plain->MemberUIDs.append(items.at(i)->UniqueID);
        reload(plain);
    }

    void smartCollection()
    {
        auto smart = std::make_shared<TK3Collection>(QStringLiteral("Smart"));
        smart->UniqueID = QStringLiteral("USER-2");
        smart->SmartCollection = true;
        smart->SmartMatchAllConditions = true;
        smart->Conditions = {TK3CollectionCondition(QStringLiteral("Genre"), TK3CollectionCondition::DoesNotContain, QStringLiteral("storm")),
                             TK3CollectionCondition(QStringLiteral("RatingPersonal"), TK3CollectionCondition::GreaterThan, QStringLiteral("1")),
                             TK3CollectionCondition(QStringLiteral("Title"), TK3CollectionCondition::Contains, QStringLiteral("e"))};
        reload(smart);
    }

    void search() { reload(std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY")), QStringLiteral("river")); }

    void searchMiss() { reload(std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY")), QStringLiteral("zebra")); }

    // Type-ahead in the list of all items: two letters that find a row, and two that find none
    // (every row's title read).
    void typeAhead_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("found") << QStringLiteral("th");
        QTest::newRow("none") << QStringLiteral("zq");
    }
    void typeAhead()
    {
        QFETCH(QString, typed);
        select(std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY")));
        window->wLibrary->SetSearchText(QString());
        window->wLibrary->Reload(false);
        SidebarListbox* list = window->wLibrary->lstRecords();
        list->SetTickSourceQOZ([this] { return ticks; });
        QBENCHMARK {
            ticks += 100; // a new search each time
            for (const QChar c : typed) {
                list->Event_KeyDown(QString(c));
                ticks += 5;
            }
        }
        qInfo("%lld rows, row %lld selected", qlonglong(list->ListCount()), qlonglong(list->SelectedRowIndex()));
    }

    void headerSortByGenre()
    {
        select(std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY")));
        window->wLibrary->SetSearchText(QString());
        window->wLibrary->Reload(false);
        SidebarListbox* list = window->wLibrary->lstRecords();
        QBENCHMARK_ONCE {
            list->SetSortingColumn(1);
            list->viewport()->repaint();
        }
    }
};

// Local times are converted as the program converts them: with the zone file named once in TZ
// (set before main, so before anything reads the zone).
[[maybe_unused]] static const bool kLocalTimeZonePinned = (GlobalMethods::PinLocalTimeZone(), true);

QTEST_MAIN(BenchViewLibrary)
#include "bench_ViewLibrary.moc"
