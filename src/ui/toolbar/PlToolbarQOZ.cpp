#include "PlToolbarQOZ.h"

#include <QMainWindow>

#include "ButtonInterfaceQOZ.h"
#include "CrossToolbarItemQOZ.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QPixmap>
#include <QSizePolicy>
#include <QWidgetAction>

namespace {

const char* const buttonProperty = "stackhavenToolbarButton";

QIcon iconOf(const PictureQOZ& picture)
{
    QIcon icon;
    if (!picture.Pic.isNull())
        icon.addPixmap(QPixmap::fromImage(picture.Pic));
    if (!picture.Pic2x.isNull()) {
        QPixmap twin = QPixmap::fromImage(picture.Pic2x);
        twin.setDevicePixelRatio(2);
        icon.addPixmap(twin);
    }
    return icon;
}

} // namespace

PlToolbarQOZ::PlToolbarQOZ(QWidget* parent)
    : QToolBar(parent)
    , mToggles(new QActionGroup(this))
{
    mToggles->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setMovable(false);
}

QAction* PlToolbarQOZ::AddItemQOZ(CrossToolbarQOZ* owner, const std::shared_ptr<CrossToolbarItemQOZ>& item)
{
    Q_UNUSED(owner);
    if (!item)
        return nullptr;
    if (item->Style == CrossToolbarItemQOZ::Separator || item->Style == CrossToolbarItemQOZ::FixedSpace) {
        QAction* separator = addSeparator();
        separator->setObjectName(item->Identifier);
        return separator;
    }
    if (item->Style == CrossToolbarItemQOZ::FlexibleSpace) {
        auto* spacer = new QWidget(this);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QAction* action = addWidget(spacer);
        action->setObjectName(item->Identifier);
        return action;
    }
    auto* action = new QAction(this);
    action->setObjectName(item->Identifier);
    QString caption = item->Caption;
    action->setText(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
    action->setData(item->Tag);
    if (!item->Icon.isNull())
        action->setIcon(iconOf(item->Icon));
    action->setEnabled(item->Enabled);
    action->setProperty(buttonProperty, true);
    if (item->Style == CrossToolbarItemQOZ::ToggleButton) {
        action->setCheckable(true);
        mToggles->addAction(action);
        action->setChecked(item->Pressed);
    }
    const QString identifier = item->Identifier;
    connect(action, &QAction::triggered, this, [this, identifier]() {
        if (ButtonInterface)
            ButtonInterface->ButtonPressed(identifier);
    });
    addAction(action);
    return action;
}

QImage PlToolbarQOZ::CreateImageQOZ(double scale, const CrossToolbarItemQOZ& item)
{
    const PictureQOZ& source = item.Highlighted && !item.SelectedIcon.isNull() ? item.SelectedIcon : item.Icon;
    return scale > 1.0 ? source.Pic2x : source.Pic;
}

QList<QAction*> PlToolbarQOZ::ButtonActionsQOZ() const
{
    QList<QAction*> buttons;
    for (QAction* action : actions()) {
        if (action->property(buttonProperty).toBool())
            buttons << action;
    }
    return buttons;
}

PlToolbarQOZ* PlToolbarQOZ::AddToWindowQOZ(QMainWindow* window)
{
    auto* toolbar = new PlToolbarQOZ(window);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->toggleViewAction()->setVisible(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    window->addToolBar(Qt::TopToolBarArea, toolbar);
    toolbar->setVisible(false);
    return toolbar;
}
