#include "CrossToolbarQOZ.h"

#include "CrossToolbarItemQOZ.h"
#include "Logging.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

CrossToolbarQOZ::CrossToolbarQOZ(QWidget* parent)
    : PlToolbarQOZ(parent)
{
    PopUpMenuQOZ = [](QMenu* menu) { return menu->exec(QCursor::pos()); };
}

CrossToolbarQOZ::~CrossToolbarQOZ() = default;

void CrossToolbarQOZ::CreateToolbar(PlToolbarQOZ* winToolbar, const QString& identifier, bool flag1, bool flag2,
                                    qint64 viewMode, qint64 viewSize, bool visible,
                                    const QList<std::shared_ptr<CrossToolbarItemQOZ>>& items)
{
    Q_UNUSED(identifier);
    Q_UNUSED(flag1);
    Q_UNUSED(flag2);
    Q_UNUSED(viewMode);
    Q_UNUSED(viewSize);
    xWinToolbar = winToolbar ? winToolbar : this;
    mWinToolbar = xWinToolbar;
    xWinToolbar->ButtonInterface = this;
    if (xWinToolbar != this)
        setVisible(false);
    for (const auto& item : items) {
        xWinToolbar->AddItemQOZ(this, item);
        xItems.append(item);
    }
    xWinToolbar->setVisible(visible);
}

void CrossToolbarQOZ::ButtonPressed(const QString& identifier)
{
    std::shared_ptr<CrossToolbarItemQOZ> found;
    const qsizetype count = xItems.size();
    for (qsizetype i = 0; i < count; ++i) {
        const auto item = xItems.at(i);
        if (item->Identifier != identifier)
            continue;
        found = item;
        if (item->Style == CrossToolbarItemQOZ::DropDownMenu) {
            QMenu menu;
            emit CreateMenuForItem(item, &menu);
            if (QAction* chosen = PopUpMenuQOZ ? PopUpMenuQOZ(&menu) : nullptr)
                emit DropDownMenuActionRaised(item, chosen);
            return;
        }
    }
    emit Action(found);
}

void CrossToolbarQOZ::DropDownMenuAction(QAction* toolItem, QAction* menuItem)
{
    if (!mWinToolbar || !toolItem)
        return;
    for (const auto& item : xItems) {
        if (item->Identifier == toolItem->objectName()) {
            emit DropDownMenuActionRaised(item, menuItem);
            return;
        }
    }
}

void CrossToolbarQOZ::SetButtonEnabled(const QString& identifier, bool value)
{
    if (!mWinToolbar)
        return;
    bool found = false;
    for (QAction* action : mWinToolbar->ButtonActionsQOZ()) {
        if (action->objectName() == identifier) {
            action->setEnabled(value);
            found = true;
        }
    }
    if (!found)
        qCInfo(lcStackhaven).noquote() << QStringLiteral("Failed to SetButtonEnabled with name: ") + identifier;
}

void CrossToolbarQOZ::SetButtonCaption(const QString& identifier, const QString& value)
{
    if (!mWinToolbar)
        return;
    bool found = false;
    for (QAction* action : mWinToolbar->ButtonActionsQOZ()) {
        if (action->objectName() == identifier) {
            action->setText(value);
            found = true;
        }
    }
    if (!found)
        qCInfo(lcStackhaven).noquote() << QStringLiteral("Failed to SetButtonCaption with name: ") + identifier;
}

QString CrossToolbarQOZ::GetButtonCaption(const QString& identifier) const
{
    if (!mWinToolbar)
        return QString();
    for (QAction* action : mWinToolbar->ButtonActionsQOZ()) {
        if (action->objectName() == identifier)
            return action->text();
    }
    qCInfo(lcStackhaven).noquote() << QStringLiteral("Failed to GetButtonCaption with name: ") + identifier;
    return QString();
}

QAction* CrossToolbarQOZ::toggleAction(const QString& identifier) const
{
    if (!mWinToolbar)
        return nullptr;
    for (QAction* action : mWinToolbar->ToggleGroupQOZ()->actions()) {
        if (action->objectName() == identifier)
            return action;
    }
    return nullptr;
}

void CrossToolbarQOZ::SetButtonPushed(const QString& identifier, bool value)
{
    if (!mWinToolbar)
        return;
    QAction* named = toggleAction(identifier);
    if (named) {
        // The exclusive group releases the others when one is pushed.
        named->setChecked(value);
        return;
    }
    if (value) {
        for (QAction* action : mWinToolbar->ToggleGroupQOZ()->actions())
            action->setChecked(false);
    }
    qCInfo(lcStackhaven).noquote() << QStringLiteral("Failed to SetButtonPushed with name: ") + identifier;
}

bool CrossToolbarQOZ::GetButtonPushed(const QString& identifier) const
{
    if (!mWinToolbar)
        return false;
    if (QAction* named = toggleAction(identifier))
        return named->isChecked();
    qCInfo(lcStackhaven).noquote() << QStringLiteral("Failed to GetButtonPushed with name: ") + identifier;
    return false;
}

void CrossToolbarQOZ::SetButtonHighlighted(const QString& identifier, bool value)
{
    Q_UNUSED(value);
    for (const auto& item : xItems)
        item->Highlighted = item->Identifier == identifier;
    if (!mWinToolbar)
        return;
    bool found = false;
    for (QAction* action : mWinToolbar->ButtonActionsQOZ()) {
        const auto item = GetToolbarItemCross(action->objectName());
        if (!item)
            continue;
        // Both resolutions of the chosen picture, so the button is sharp on any screen.
        const QImage normal = CreateImageQOZ(1.0, *item);
        const QImage twin = CreateImageQOZ(2.0, *item);
        QIcon icon;
        if (!normal.isNull())
            icon.addPixmap(QPixmap::fromImage(normal));
        if (!twin.isNull()) {
            QPixmap pixmap = QPixmap::fromImage(twin);
            pixmap.setDevicePixelRatio(2);
            icon.addPixmap(pixmap);
        }
        action->setIcon(icon);
        found = true;
    }
    if (!found)
        qCInfo(lcStackhaven).noquote() << QStringLiteral("Failed to SetButtonHighlighted with name: ") + identifier;
}

std::shared_ptr<CrossToolbarItemQOZ> CrossToolbarQOZ::GetToolbarItemCross(const QString& identifier) const
{
    for (const auto& item : xItems) {
        if (item->Identifier == identifier)
            return item;
    }
    return nullptr;
}

bool CrossToolbarQOZ::Visible() const
{
    if (mWinToolbar && mWinToolbar != this)
        return !mWinToolbar->isHidden();
    return !isHidden();
}

void CrossToolbarQOZ::SetVisible(bool visible)
{
    if (mWinToolbar && mWinToolbar != this)
        mWinToolbar->setVisible(visible);
    else
        setVisible(visible);
}

qint64 CrossToolbarQOZ::ViewMode() const
{
    qCInfo(lcStackhaven) << "ViewMode is not supported on this platform.";
    return 0;
}

void CrossToolbarQOZ::SetViewMode(qint64)
{
    qCInfo(lcStackhaven) << "ViewMode is not supported on this platform.";
}

qint64 CrossToolbarQOZ::ViewSize() const
{
    qCInfo(lcStackhaven) << "ViewSize is not supported on this platform.";
    return 0;
}

void CrossToolbarQOZ::SetViewSize(qint64)
{
    qCInfo(lcStackhaven) << "ViewSize is not supported on this platform.";
}

void CrossToolbarQOZ::ShowCustomizationSheet() {}

void CrossToolbarQOZ::showEvent(QShowEvent* event)
{
    PlToolbarQOZ::showEvent(event);
    if (!mOpened) {
        mOpened = true;
        emit Open();
        emit RequestToolbarDetails();
    }
}

void CrossToolbarQOZ::closeEvent(QCloseEvent* event)
{
    emit Close();
    PlToolbarQOZ::closeEvent(event);
}
