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
#include "CrossToolbarItemQOZ.h"
#include "CrossToolbarQOZ.h"
#include "LibraryDocument.h"
#include "PictureQOZ.h"
#include "PlToolbarQOZ.h"
#include "ProjectImagesToolbar.h"
#include "TK3Record.h"
#include "ThreadQOZ.h"

#include <QStackedWidget>

namespace {

// Source index -> toolbar button and caption.
struct Source {
    const char* identifier;
    const char* caption;
};
constexpr Source kSources[] = {{"btnDelicious", "Delicious Library 3"}, {"btnBruji", "Bruji"},
                               {"btnTunes", "iTunes"},                  {"btnApplications", "Applications"},
                               {"btnCSV", "CSV"},                       {"btnText", "Text"}};
// The pictures of the source buttons, in the order of kSources.
constexpr ProjectImages::ToolbarBase kSourcePictures[] = {
    ProjectImages::ToolbarBase::Delicious, ProjectImages::ToolbarBase::Bruji, ProjectImages::ToolbarBase::Tunora,
    ProjectImages::ToolbarBase::Apps,      ProjectImages::ToolbarBase::CSV,   ProjectImages::ToolbarBase::Text};

std::shared_ptr<CrossToolbarItemQOZ> flexibleSpace()
{
    return std::make_shared<CrossToolbarItemQOZ>(QString(), QString(), QVariant(), PictureQOZ(),
                                                 CrossToolbarItemQOZ::FlexibleSpace, true, false);
}

} // namespace

wndImport::wndImport(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Import"));
    SetHasMaximizeBoxQOZ(false);
    SetHasMinimizeBoxQOZ(true);
    // The library window stays open while this window refuses to close.
    setProperty("GuardedCloseQOZ", true);

    panMain = new QStackedWidget(this);
    panMain->setFixedSize(550, 500);
    setCentralWidget(panMain);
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

    xToolbar = new CrossToolbarQOZ(this);
    xToolbar->setVisible(false);
    xToolbar->Scaling = 0;
    xWinToolbar = PlToolbarQOZ::AddToWindowQOZ(this);
    connect(xToolbar, &CrossToolbarQOZ::Action, this, &wndImport::xToolbar_Action);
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
    return mHostWindow ? mHost : nullptr;
}

void wndImport::SetHost(ImportHost* host)
{
    mHost = host;
    mHostWindow = host ? host->ImportHostWindow() : nullptr;
    setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(mHostWindow.data()));
}

void wndImport::ConfigureControls()
{
    ToolbarInitialize();
    ChangeTitle(CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowImport")).LastPanel);
}

void wndImport::ToolbarInitialize()
{
    const WindowPrefs prefs = CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowImport"));
    QList<std::shared_ptr<CrossToolbarItemQOZ>> items;
    items.append(flexibleSpace());
    for (const Source& source : kSources)
        items.append(std::make_shared<CrossToolbarItemQOZ>(QString::fromLatin1(source.identifier),
                                                           QString::fromLatin1(source.caption), QVariant(),
                                                           ProjectImages::ToolbarPairQOZ(kSourcePictures[&source - kSources], false),
                                                           ProjectImages::ToolbarPairQOZ(kSourcePictures[&source - kSources], true),
                                                           CrossToolbarItemQOZ::PushButton,
                                                           true, false));
    items.append(flexibleSpace());
    xToolbar->CreateToolbar(xWinToolbar, QStringLiteral("wndImport"), false, false, prefs.ToolbarViewMode,
                            prefs.ToolbarViewSize, true, items);
    setFixedSize(sizeHint());
}

void wndImport::ChangeTitle(qint64 index)
{
    if (index >= 0 && index < 6) {
        xToolbar->SetButtonHighlighted(QString::fromLatin1(kSources[index].identifier), true);
        auto* pane = qobject_cast<ImportPaneQOZ*>(panMain->widget(int(index)));
        if (pane)
            pane->ConfigureControls();
    }
    // A stored page outside the six shows the first.
    panMain->setCurrentIndex(index >= 0 && index < 6 ? int(index) : 0);
}

void wndImport::xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item)
{
    if (!item)
        return;
    for (qint64 i = 0; i < 6; ++i) {
        if (item->Identifier == QLatin1String(kSources[i].identifier)) {
            ChangeTitle(i);
            return;
        }
    }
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
