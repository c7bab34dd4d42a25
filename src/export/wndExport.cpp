#include "wndExport.h"

#include "ExportHost.h"
#include "ExportPaneQOZ.h"
#include "ccExportDorrisan.h"
#include "ccExportHTML.h"
#include "ccExportText.h"

#include "CoreBasicUIPrefs.h"
#include "ThreadQOZ.h"

#include <QStackedWidget>

#include <iterator>

wndExport::wndExport(QWidget* parent)
    : ToolbarPagesWindowQOZ(parent, QStringLiteral("Export"),
                            {{"btnText", "Text", ProjectImages::ToolbarBase::Text},
                             {"btnHTML", "HTML", ProjectImages::ToolbarBase::HTML},
                             {"btnDorrisan", "Dorrisan", ProjectImages::ToolbarBase::Dorrisan}})
{
    myExportText = new ccExportText(panMain);
    myExportHTML = new ccExportHTML(panMain);
    myExportDorrisan = new ccExportDorrisan(panMain);
    panMain->addWidget(myExportText);
    panMain->addWidget(myExportHTML);
    panMain->addWidget(myExportDorrisan);
    panMain->setCurrentIndex(0);
    // Return presses the default button of the page shown.
    ReturnPressesDefaultQOZ = true;
}

wndExport::~wndExport() = default;

wndExport* wndExport::OpenExportWindow(ExportHost& host, const QString& title)
{
    auto* window = new wndExport();
    window->setWindowTitle(title);
    window->SetHost(&host);
    window->ConfigureControls();
    window->Show(QString(), false);
    return window;
}

ExportHost* wndExport::Host() const
{
    return HostWindowQOZ() ? mHost : nullptr;
}

void wndExport::SetHost(ExportHost* host)
{
    mHost = host;
    SetHostWindowQOZ(host ? host->ExportHostWindow() : nullptr);
}

void wndExport::ConfigureControls()
{
    ToolbarInitialize();
    ChangeTitle(CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowExport")).LastPanel);
}

void wndExport::ToolbarInitialize()
{
    const WindowPrefs prefs = CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowExport"));
    BuildPageToolbar(QStringLiteral("wndExport"), prefs.ToolbarViewMode, prefs.ToolbarViewSize);
}

void wndExport::ChangeTitle(qint64 page)
{
    if (page >= 0 && page < 3) {
        HighlightPageButton(page);
        if (auto* pane = qobject_cast<ExportPaneQOZ*>(panMain->widget(int(page)))) {
            pane->ConfigureControls();
            mPrepared[page] = true;
        }
    }
    // A stored page outside the three shows the first.
    panMain->setCurrentIndex(page >= 0 && page < 3 ? int(page) : 0);
}

void wndExport::xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item)
{
    if (const qint64 page = PageIndexOf(item); page >= 0)
        ChangeTitle(page);
}

bool wndExport::PageRuns(int page) const
{
    auto* pane = qobject_cast<ExportPaneQOZ*>(panMain->widget(page));
    return pane && pane->ExportThread();
}

bool wndExport::CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting)
    for (ExportPaneQOZ* pane : {myExportHTML, static_cast<ExportPaneQOZ*>(myExportText), myExportDorrisan}) {
        if (ThreadQOZ* thread = pane->ExportThread()) {
            thread->AskedToStop = true;
            thread->WantsToCloseWindow = true;
            return true;
        }
    }
    return false;
}

void wndExport::Close()
{
    CoreBasicUI::SetPrefsValue(this, QStringLiteral("WindowExport"), panMain->currentIndex());
    // Only a page that was prepared has anything to keep: the Text page's field list, say, is
    // empty until it is first shown, and storing it would untick every field for the next export.
    for (int i = 0; i < panMain->count() && i < int(std::size(mPrepared)); ++i) {
        if (auto* pane = qobject_cast<ExportPaneQOZ*>(panMain->widget(i)); pane && mPrepared[i])
            pane->PaneClosing();
    }
}
