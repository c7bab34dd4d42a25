#include "wndImport.h"

#include "ImportHost.h"
#include "ImportPaneQOZ.h"
#include "ccImportApplications.h"
#include "ccImportCSV.h"
#include "ccImportDelicious.h"
#include "ccImportPedia.h"
#include "ccImportText.h"
#include "ccImportiTunes.h"

#include "CoreBasicUIPrefs.h"
#include "LibraryDocument.h"
#include "TK3Record.h"
#include "ThreadQOZ.h"

#include <QStackedWidget>

wndImport::wndImport(QWidget* parent)
    : ToolbarPagesWindowQOZ(parent, QStringLiteral("Import"),
                            {{"btnDelicious", "Delicious Library 3", ProjectImages::ToolbarBase::Delicious},
                             {"btnBruji", "Bruji", ProjectImages::ToolbarBase::Bruji},
                             {"btnTunes", "iTunes", ProjectImages::ToolbarBase::Tunora},
                             {"btnApplications", "Applications", ProjectImages::ToolbarBase::Apps},
                             {"btnCSV", "CSV", ProjectImages::ToolbarBase::CSV},
                             {"btnText", "Text", ProjectImages::ToolbarBase::Text}})
{
    myImportDelicious = new ccImportDelicious(panMain);
    myImportPedia = new ccImportPedia(panMain);
    myImportiTunes = new ccImportiTunes(panMain);
    myImportApplications = new ccImportApplications(panMain);
    myImportCSV = new ccImportCSV(panMain);
    myImportText = new ccImportText(panMain);
    for (QWidget* pane : {static_cast<QWidget*>(myImportDelicious), static_cast<QWidget*>(myImportPedia),
                          static_cast<QWidget*>(myImportiTunes), static_cast<QWidget*>(myImportApplications),
                          static_cast<QWidget*>(myImportCSV), static_cast<QWidget*>(myImportText)})
        panMain->addWidget(pane);
    panMain->setCurrentIndex(0);
    // Return presses the default button of the page shown.
    ReturnPressesDefaultQOZ = true;
}

wndImport::~wndImport() = default;

wndImport* wndImport::OpenImportWindow(ImportHost& host, const QString& title)
{
    auto* window = new wndImport();
    window->setWindowTitle(title);
    window->SetHost(&host);
    window->ConfigureControls();
    window->Show(QString(), false);
    return window;
}

ImportHost* wndImport::Host() const
{
    return HostWindowQOZ() ? mHost : nullptr;
}

void wndImport::SetHost(ImportHost* host)
{
    mHost = host;
    SetHostWindowQOZ(host ? host->ImportHostWindow() : nullptr);
}

void wndImport::ConfigureControls()
{
    ToolbarInitialize();
    ChangeTitle(CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowImport")).LastPanel);
}

void wndImport::ToolbarInitialize()
{
    const WindowPrefs prefs = CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowImport"));
    BuildPageToolbar(QStringLiteral("wndImport"), prefs.ToolbarViewMode, prefs.ToolbarViewSize);
}

void wndImport::ChangeTitle(qint64 index)
{
    if (index >= 0 && index < 6) {
        HighlightPageButton(index);
        auto* pane = qobject_cast<ImportPaneQOZ*>(panMain->widget(int(index)));
        if (pane)
            pane->ConfigureControls();
    }
    // A stored page outside the six shows the first.
    panMain->setCurrentIndex(index >= 0 && index < 6 ? int(index) : 0);
}

void wndImport::xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item)
{
    if (const qint64 index = PageIndexOf(item); index >= 0)
        ChangeTitle(index);
}

bool wndImport::PageRuns(int index) const
{
    auto* pane = qobject_cast<ImportPaneQOZ*>(panMain->widget(index));
    return pane && pane->ImportThread();
}

bool wndImport::CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting)
    for (ImportPaneQOZ* pane : {myImportApplications, static_cast<ImportPaneQOZ*>(myImportCSV), myImportDelicious,
                                myImportiTunes, myImportPedia, static_cast<ImportPaneQOZ*>(myImportText)}) {
        if (ThreadQOZ* thread = pane->ImportThread()) {
            thread->AskedToStop = true;
            thread->WantsToCloseWindow = true;
            return true;
        }
    }
    return false;
}

void wndImport::Close()
{
    CoreBasicUI::SetPrefsValue(this, QStringLiteral("WindowImport"), panMain->currentIndex());
    for (int i = 0; i < panMain->count(); ++i) {
        if (auto* pane = qobject_cast<ImportPaneQOZ*>(panMain->widget(i)))
            pane->PaneClosing();
    }
}

void wndImport::CompleteItemImport(ImportHost* host, const QList<std::shared_ptr<TK3Record>>& newRecords)
{
    if (!host || newRecords.isEmpty())
        return;
    LibraryDocument& document = host->ImportHostDocument();
    for (const std::shared_ptr<TK3Record>& item : document.xInventoryItems())
        item->WasLastImport = false;
    for (const std::shared_ptr<TK3Record>& item : newRecords) {
        item->WasLastImport = true;
        item->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(item);
    }
    host->ImportHostMassiveUpdate(false, true, false);
    host->ImportHostSetContentsChanged(true);
}
