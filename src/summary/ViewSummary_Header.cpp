#include "ViewSummary_Header.h"

#include "CorePreferences.h"
#include "EngineWidgets.h"
#include "ItemFieldDataProviders.h"
#include "SmartHeaderBarQOZ.h"
#include "TexturedButtonQOZ.h"
#include "ViewSummary.h"

#include <QCursor>
#include <QMenu>
#include <QScrollBar>

namespace {

const QString kProviders = QStringLiteral("SummaryProviders");
const QString kLibraryValues = QStringLiteral("kSpecialKeyLibraryValues");

QAction* addItem(QMenu* menu, const QString& text, const QString& tag, bool checked)
{
    QAction* action = menu->addAction(text);
    action->setData(tag);
    action->setCheckable(checked);
    action->setChecked(checked);
    return action;
}

} // namespace

ViewSummary_Header::ViewSummary_Header(QWidget* parent)
    : ContainerQOZ(parent)
{
    resize(kDesignWidth, kDesignHeight);
    mHeader = new SmartHeaderBarQOZ(this);
    mHeader->setObjectName(QStringLiteral("cvsHeaderBar"));
    mHeader->setGeometry(0, 0, kDesignWidth, kDesignHeight);
    mHeader->SetCaption(QStringLiteral("Library Summary"));
    mHeader->SetDarkTheme(true);
    mHeader->DarkHeaderBorder = false;
    mButton = new TexturedButtonQOZ(mHeader);
    mButton->setObjectName(QStringLiteral("btnStatsOptions"));
    mButton->setGeometry(8, 7, 94, 23);
    mButton->SetCaption(QStringLiteral("Compare..."));
    mButton->SetDarkButton(true);
    mButton->SetOnDarkBackground(true);
    connect(mButton, &TexturedButtonQOZ::Action, this, &ViewSummary_Header::btnStatsOptions_Action);
}

void ViewSummary_Header::Resized()
{
    mHeader->setGeometry(0, 0, width(), kDesignHeight);
}

void ViewSummary_Header::btnStatsOptions_Action(qint64 x, qint64 y)
{
    QStringList providers = CorePreferences::GetPrefsStrArrayValue(kProviders);
    QMenu menu(this);
    addItem(&menu, QStringLiteral("Library Values"), kLibraryValues, providers.contains(kLibraryValues));
    menu.addSeparator();
    addItem(&menu, QStringLiteral("None"), QStringLiteral("NONE"), false);
    addItem(&menu, QStringLiteral("Default"), QStringLiteral("DEFAULT"), false);
    menu.addSeparator();
    const ItemFieldDataProviders catalogue;
    Engine::PopulatePopup(&menu, 2, -1, true, providers, catalogue);

    const QPoint at = QCursor::pos() - QPoint(static_cast<int>(x), static_cast<int>(y) - mButton->height());
    QString tag;
    if (PopUpMenuQOZ) {
        tag = PopUpMenuQOZ(&menu, at);
    } else if (QAction* chosen = menu.exec(at)) {
        tag = chosen->data().toString();
    }
    if (tag.isEmpty() || tag == QLatin1String("-1"))
        return;

    bool appended = false;
    if (tag == QLatin1String("NONE")) {
        providers.clear();
    } else if (tag == QLatin1String("DEFAULT")) {
        providers = CorePreferences::GetPrefsDefaultValue_StringArray(kProviders);
    } else if (!providers.contains(tag)) {
        providers.append(tag);
        appended = true;
    } else {
        providers.removeAt(providers.indexOf(tag));
    }
    CorePreferences::SetPrefsValue(kProviders, providers);

    ViewSummary* host = nullptr;
    for (QWidget* up = parentWidget(); up && !host; up = up->parentWidget())
        host = qobject_cast<ViewSummary*>(up);
    if (!host)
        return;
    // The rebuild closes this pane: nothing of it is used afterwards.
    host->RecreateSummary();
    if (appended)
        host->xScroll()->setValue(host->xScroll()->maximum());
}
