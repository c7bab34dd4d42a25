// Edit... on a large selection opens one item editor per selected item. In a shown main window with
// the program's own window hooks, over a library that looks like a real one, the list's first N
// rows are selected and Edit... opens their editors; then they are closed. Each line prints N, the
// wall time of the opening and its time per editor, then the same for the closing, with the CPU
// time and the load: the time per editor should stay the same whatever N. Run by hand:
// QT_QPA_PLATFORM=offscreen build/bench/app_bench_EditSelection; STACKHAVEN_BENCH_EDITORS="50 200 800"
// names the counts (those three by default), STACKHAVEN_BENCH_ITEMS the library's size (2,000).
#include "../model/BenchProcess.h"
#include "../model/RealisticLibrary.h"

#include "AppWindowHooks.h"
#include "CoreBasicUIWindow.h"
#include "CorePreferences.h"
#include "LibraryDocument.h"
#include "MenuBarMain.h"
#include "SettingsStore.h"
#include "SidebarListbox.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"

#include <QTemporaryDir>
#include <QtTest>

class BenchEditSelection : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    static QString loadAverage()
    {
        QFile file(QStringLiteral("/proc/loadavg"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').value(0)) : QString();
    }

private slots:
    void initTestCase()
    {
        CorePreferences::ResetForTesting();
        CorePreferences::SetStore(std::make_shared<SettingsStore>(dir.filePath(QStringLiteral("settings.xml"))));
        CorePreferences::Load();
        MenuBarMain::Shared();
        // As the application brings its menus up to date (at every change of focus).
        MenuBarMain::SetApplicationEnabler([] { CoreBasicUI::WindowMenuEnable(); });
        AppWindowHooks::Install();
    }

    void openAndClose()
    {
        QList<int> counts;
        for (const QString& n : qEnvironmentVariable("STACKHAVEN_BENCH_EDITORS", QStringLiteral("50 200 800"))
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts))
            counts << n.toInt();
        const int items = qEnvironmentVariableIsSet("STACKHAVEN_BENCH_ITEMS")
            ? qEnvironmentVariableIntValue("STACKHAVEN_BENCH_ITEMS")
            : 2000;
        wndLibrary window;
        window.LoadFile(FolderItem());
        window.tmrFullyLoaded->stop();
        window.Document().SetItems(RealisticLibrary::make(items));
        window.xConfigWindow.LibraryViewMode = 0;
        window.resize(1000, 700);
        window.show();
        window.wCollections->Setup();
        window.wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
        SidebarListbox* list = window.wLibrary->lstRecords();
        list->SetMultipleSelection(true);
        QCoreApplication::processEvents();
        for (const int n : std::as_const(counts)) {
            QVERIFY(n <= list->ListCount());
            list->SetSelectedRunsQOZ({{0, n - 1}});
            QElapsedTimer timer;
            timer.start();
            const qint64 cpu = BenchProcess::cpuMs();
            window.Handle_Edit();
            QCoreApplication::processEvents(); // shown
            const qint64 opened = timer.elapsed();
            const qint64 openedCpu = BenchProcess::cpuMs() - cpu;
            const QList<wndItemDetails*> editors = wndItemDetails::OpenItemEditors();
            QCOMPARE(editors.size(), n);
            timer.restart();
            for (wndItemDetails* editor : editors)
                editor->close();
            QCoreApplication::processEvents();
            const qint64 closed = timer.elapsed();
            qInfo("%5d editors: opened in %7lld ms (%6.2f ms each, CPU %7lld ms), closed in %7lld ms (%6.2f ms each); "
                  "load %s, %lld MB",
                  n, opened, double(opened) / n, openedCpu, closed, double(closed) / n, qPrintable(loadAverage()),
                  BenchProcess::residentMB());
            QTRY_VERIFY(wndItemDetails::OpenItemEditors().isEmpty());
        }
    }
};

QTEST_MAIN(BenchEditSelection)
#include "bench_EditSelection.moc"
