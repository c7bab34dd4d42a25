#include "wndExport.h"

#include "ExportHost.h"
#include "ExportPaneQOZ.h"
#include "ccExportDorrisan.h"
#include "ccExportHTML.h"
#include "ccExportText.h"

#include "CoreBasicUIPrefs.h"
#include "CrossToolbarItemQOZ.h"
#include "CrossToolbarQOZ.h"
#include "PictureQOZ.h"
#include "PlToolbarQOZ.h"
#include "ProjectImagesToolbar.h"
#include "ThreadQOZ.h"

#include <QStackedWidget>

namespace {

struct Page {
    const char* identifier;
    const char* caption;
};
constexpr Page kPages[] = {{"btnText", "Text"}, {"btnHTML", "HTML"}, {"btnDorrisan", "Dorrisan"}};
// The pictures of the page buttons, in the order of kPages.
constexpr ProjectImages::ToolbarBase kPagePictures[] = {ProjectImages::ToolbarBase::Text, ProjectImages::ToolbarBase::HTML,
                                                        ProjectImages::ToolbarBase::Dorrisan};

std::shared_ptr<CrossToolbarItemQOZ> flexibleSpace()
{
    return std::make_shared<CrossToolbarItemQOZ>(QString(), QString(), QVariant(), PictureQOZ(),
                                                 CrossToolbarItemQOZ::FlexibleSpace, true, false);
}

} // namespace

wndExport::wndExport(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Export"));
    SetHasMaximizeBoxQOZ(false);
    SetHasMinimizeBoxQOZ(true);
    // The library window stays open while this window refuses to close.
    setProperty("GuardedCloseQOZ", true);

    panMain = new QStackedWidget(this);
    panMain->setFixedSize(550, 500);
    setCentralWidget(panMain);
    myExportText = new ccExportText(panMain);
    myExportHTML = new ccExportHTML(panMain);
    myExportDorrisan = new ccExportDorrisan(panMain);
    panMain->addWidget(myExportText);
    panMain->addWidget(myExportHTML);
    panMain->addWidget(myExportDorrisan);
    panMain->setCurrentIndex(0);

    xToolbar = new CrossToolbarQOZ(this);
    xToolbar->setVisible(false);
    xToolbar->Scaling = 0;
    xWinToolbar = PlToolbarQOZ::AddToWindowQOZ(this);
    connect(xToolbar, &CrossToolbarQOZ::Action, this, &wndExport::xToolbar_Action);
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
    return mHostWindow ? mHost : nullptr;
}

void wndExport::SetHost(ExportHost* host)
{
    mHost = host;
    mHostWindow = host ? host->ExportHostWindow() : nullptr;
    setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(mHostWindow.data()));
}

void wndExport::ConfigureControls()
{
    ToolbarInitialize();
    ChangeTitle(CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowExport")).LastPanel);
}

void wndExport::ToolbarInitialize()
{
    const WindowPrefs prefs = CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowExport"));
    QList<std::shared_ptr<CrossToolbarItemQOZ>> items;
    items.append(flexibleSpace());
    for (const Page& page : kPages)
        items.append(std::make_shared<CrossToolbarItemQOZ>(QString::fromLatin1(page.identifier),
                                                           QString::fromLatin1(page.caption), QVariant(),
                                                           ProjectImages::ToolbarPairQOZ(kPagePictures[&page - kPages], false),
                                                           ProjectImages::ToolbarPairQOZ(kPagePictures[&page - kPages], true),
                                                           CrossToolbarItemQOZ::PushButton, true, false));
    items.append(flexibleSpace());
    xToolbar->CreateToolbar(xWinToolbar, QStringLiteral("wndExport"), false, false, prefs.ToolbarViewMode,
                            prefs.ToolbarViewSize, true, items);
    setFixedSize(sizeHint());
}

void wndExport::ChangeTitle(qint64 page)
{
    if (page >= 0 && page < 3) {
        xToolbar->SetButtonHighlighted(QString::fromLatin1(kPages[page].identifier), true);
        if (auto* pane = qobject_cast<ExportPaneQOZ*>(panMain->widget(int(page))))
            pane->ConfigureControls();
    }
    // A stored page outside the three shows the first.
    panMain->setCurrentIndex(page >= 0 && page < 3 ? int(page) : 0);
}

void wndExport::xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item)
{
    if (!item)
        return;
    for (qint64 i = 0; i < 3; ++i) {
        if (item->Identifier == QLatin1String(kPages[i].identifier)) {
            ChangeTitle(i);
            return;
        }
    }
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
    for (int i = 0; i < panMain->count(); ++i) {
        if (auto* pane = qobject_cast<ExportPaneQOZ*>(panMain->widget(i)))
            pane->PaneClosing();
    }
}
