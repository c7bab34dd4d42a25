#pragma once

#include "ButtonInterfaceQOZ.h"
#include "PlToolbarQOZ.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class CrossToolbarItemQOZ;
class QMenu;

// A window's toolbar, driven by button identifiers. The window builds a list of button descriptions
// and hands it to CreateToolbar; from then on it enables, labels, pushes and highlights buttons by
// identifier and receives presses as Action. The buttons live on a PlToolbarQOZ: the one given to
// CreateToolbar, or this toolbar itself when none is given (a front given another toolbar hides
// itself, as it then draws nothing). Display mode, size and customisation are not offered here.
class CrossToolbarQOZ : public PlToolbarQOZ, public ButtonInterfaceQOZ
{
    Q_OBJECT

public:
    explicit CrossToolbarQOZ(QWidget* parent = nullptr);
    ~CrossToolbarQOZ() override;

    // Builds the buttons of the descriptions, in order, on winToolbar (this toolbar when null),
    // after any built before, and sets the toolbar's visibility. identifier, the flags, viewMode and
    // viewSize are not used on this platform.
    void CreateToolbar(PlToolbarQOZ* winToolbar, const QString& identifier, bool flag1, bool flag2,
                       qint64 viewMode, qint64 viewSize, bool visible,
                       const QList<std::shared_ptr<CrossToolbarItemQOZ>>& items);

    // From the toolbar: a button was pressed. A drop-down button asks CreateMenuForItem to fill a
    // menu, pops it up and reports the choice as DropDownMenuAction; any other raises Action with the
    // description (none when no description bears the identifier).
    void ButtonPressed(const QString& identifier) override;
    void DropDownMenuAction(QAction* toolItem, QAction* menuItem) override;

    void SetButtonEnabled(const QString& identifier, bool value);
    void SetButtonCaption(const QString& identifier, const QString& value);
    QString GetButtonCaption(const QString& identifier) const;
    // Toggle buttons form one group: pushing one releases the others, and false releases the named
    // one. An identifier that is not a toggle button's releases them all (when pushing) and logs.
    void SetButtonPushed(const QString& identifier, bool value);
    bool GetButtonPushed(const QString& identifier) const;
    // Marks exactly the named description highlighted and shows each button's picture for it.
    void SetButtonHighlighted(const QString& identifier, bool value);
    std::shared_ptr<CrossToolbarItemQOZ> GetToolbarItemCross(const QString& identifier) const;

    // Whether the toolbar is shown (also while its window is hidden).
    bool Visible() const;
    void SetVisible(bool visible);

    // Display mode and size are not supported here: they log and read 0.
    qint64 ViewMode() const;
    void SetViewMode(qint64 mode);
    qint64 ViewSize() const;
    void SetViewSize(qint64 size);

    bool IsCustomizable() const { return false; }
    void ShowCustomizationSheet();

    // The toolbar that holds the buttons (none before CreateToolbar) and the descriptions given.
    PlToolbarQOZ* xWinToolbar = nullptr;
    QList<std::shared_ptr<CrossToolbarItemQOZ>> xItems;
    // Scale used when a button's picture is chosen again; above 1 the twins.
    qint64 Scaling = 0;

    // How a drop-down button's menu is shown; answers the chosen action or none. Replaceable so
    // that tests can choose without a real pop-up.
    std::function<QAction*(QMenu* menu)> PopUpMenuQOZ;

signals:
    void Action(const std::shared_ptr<CrossToolbarItemQOZ>& item);
    void DropDownMenuActionRaised(const std::shared_ptr<CrossToolbarItemQOZ>& item, QAction* hitItem);
    void RequestToolbarDetails();
    void Open();
    void CreateMenuForItem(const std::shared_ptr<CrossToolbarItemQOZ>& item, QMenu* menu);
    void Close();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* toggleAction(const QString& identifier) const;

    bool mOpened = false;
    QPointer<PlToolbarQOZ> mWinToolbar;
};
