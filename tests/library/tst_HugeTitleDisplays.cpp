// A library whose first item has a title of 50,000,000 characters (a whole file imported as one
// cell), saved and opened again in a real library window: the window stays responsive in each of
// its displays, and the title stays whole in the document.

#include "TestSupport.h"
#include "FlowView.h"
#include "LibraryWindowFixture.h"
#include "GalleryViewCanvas.h"
#include "LibraryDocument.h"
#include "MenuBarMain.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "ViewLibraryDisplays.h"
#include "wndLibrary.h"

#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qsizetype kHugeTitle = 50'000'000;

// Words of ordinary length, so that the title wraps over every line of a cover.
QString hugeTitle()
{
    const QString word = QStringLiteral("Amet lorem ipsum dolor sit ");
    QString title = word.repeated(kHugeTitle / word.size() + 1);
    title.truncate(kHugeTitle);
    return title;
}

} // namespace

class tst_HugeTitleDisplays : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<wndLibrary> window;

    ViewLibrary* view() const { return window->wLibrary; }
    ViewLibraryDisplays* displays() const { return view()->findChild<ViewLibraryDisplays*>(); }

    void show(qint64 mode)
    {
        auto collection = std::make_shared<TK3Collection>(QStringLiteral("BOOKS"));
        window->xConfigWindow.LibraryViewMode = mode;
        LibraryWindowFixture::ShowCollection(*window, collection);
    }

    // The cheapest of a few repaints of the widget, in this thread's CPU time: the work one repaint
    // takes, whatever else the machine is doing.
    static TestSupport::WorkSpan repaintCost(QWidget* widget)
    {
        TestSupport::WorkSpan best{std::numeric_limits<qint64>::max(), 0};
        for (int i = 0; i < 3; ++i) {
            const TestSupport::WorkClock clock;
            widget->repaint();
            const TestSupport::WorkSpan took = clock.taken();
            if (took.cpuMs < best.cpuMs)
                best = took;
        }
        return best;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Huge.tk3"));
        TestSupport::ScratchPreferences prefs;
        MenuBarMain::Shared();
        wndLibrary saving;
        saving.LoadFile(FolderItem());
        auto huge = std::make_shared<TK3Record>(TK3Record::KindBook);
        huge->Title = hugeTitle();
        huge->UniqueID = saving.Document().GenerateNewUIDItem();
        saving.Document().AddItem(huge);
        auto emma = std::make_shared<TK3Record>(TK3Record::KindBook);
        emma->Title = QStringLiteral("Emma");
        emma->UniqueID = saving.Document().GenerateNewUIDItem();
        saving.Document().AddItem(emma);
        QVERIFY(saving.SaveDocument(FolderItem(m_path), false));
        MenuBarMain::DestroyShared();
    }

    void init()
    {
        m_prefs = std::make_unique<TestSupport::ScratchPreferences>();
        MenuBarMain::Shared();
        window = std::make_unique<wndLibrary>();
        window->resize(900, 600);
        window->LoadFile(FolderItem(m_path));
        QCOMPARE(window->Document().xInventoryItems().size(), 2);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        window.reset();
        MenuBarMain::DestroyShared();
        m_prefs.reset();
    }

    // Both items are there and the title is whole: the displays cut only what they draw.
    void theDocumentHoldsTheWholeTitle()
    {
        QStringList titles;
        for (const LibraryContents::ItemPtr& item : window->Document().xInventoryItems())
            titles << item->Title;
        titles.sort();
        QCOMPARE(titles.size(), 2);
        QCOMPARE(titles.last(), QStringLiteral("Emma"));
        QCOMPARE(titles.first().size(), kHugeTitle);
        QVERIFY(titles.first() == hugeTitle());
    }

    // Each repaint lays out only what a cover, a caption or a cell can show (before, the gallery
    // laid out the whole title with word wrap on every paint, seconds each time).
    void aRepaintStaysQuick_data()
    {
        QTest::addColumn<qint64>("mode");
        QTest::newRow("list") << qint64(0);
        QTest::newRow("gallery") << qint64(1);
        QTest::newRow("cover flow") << qint64(2);
    }
    void aRepaintStaysQuick()
    {
        QFETCH(qint64, mode);
        show(mode);
        QCOMPARE(view()->DisplayMode(), mode);
        QWidget* page = view()->panMain()->currentWidget();
        QWidget* canvas = mode == 1 ? static_cast<QWidget*>(displays()->Gallery())
                                    : mode == 2 ? static_cast<QWidget*>(displays()->CoverFlow()) : page;
        QVERIFY(canvas);
        QVERIFY(canvas->isVisible());
        canvas->repaint();
        if (mode == 1) {
            // The huge title is in view and drawn on its cover.
            GalleryViewCanvas* gallery = displays()->Gallery();
            QCOMPARE(gallery->StartAtCell(), 0);
            QVERIFY(gallery->EndAtCell() >= 1);
            QCOMPARE(gallery->ItemAtIndex(0)->xSourceItem->Title.size(), kHugeTitle);
        }
        if (mode == 2)
            QVERIFY(displays()->CoverFlow()->CurrentItem());
        if (mode == 2)
            QCOMPARE(displays()->CoverFlow()->CurrentItem()->FlowName.size(), kHugeTitle);
        // Quiet, a repaint takes 0 to 2 ms of CPU time.
        const TestSupport::WorkSpan repaint = repaintCost(canvas);
        QVERIFY2(repaint.cpuMs < TestSupport::TimeBound(300), qPrintable(QStringLiteral("a repaint froze the window: ") + repaint.text()));
    }
};

QTEST_MAIN(tst_HugeTitleDisplays)
#include "tst_HugeTitleDisplays.moc"
