#pragma once

#include "TextFieldUndo.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;
class QTimer;
class ToolbandSearchCanvasQOZ;

// The quick-search band along the edge of a list: a search field in a capsule-shaped box at the
// right end of a shaded strip, an optional provider menu at the box's left end and a cancel cross
// at its right end. It does not search: it raises SearchBegin with the text, one second after the
// last change while the setting "EnableLiveSearch" is on, at once on Return or Enter, when a
// provider is chosen, and with empty text when the cross is clicked.
class ToolbandSearchBarQOZ : public QWidget
{
    Q_OBJECT

public:
    explicit ToolbandSearchBarQOZ(QWidget* parent = nullptr);
    ~ToolbandSearchBarQOZ() override;

    QString CurrentSearchProvider;
    bool HasSearchMenu = false;
    bool SmallVersion = false;
    bool TopOfWindowToolband = false;
    QString LastSearchQuery;

    // Begins a search at once with the field's text (a pending live search is dropped).
    void ForcePerformSearch();
    // The 33-point small band; called when the band opens with SmallVersion set.
    void AdjustForSmallVersion();

    ToolbandSearchCanvasQOZ* cvsCancel() const { return mCancel; }
    ToolbandSearchCanvasQOZ* cvsSearchBoxBottom() const { return mBoxBottom; }
    TextFieldUndo* txtSearch() const { return mSearch; }
    ToolbandSearchCanvasQOZ* cvsSearchBoxTop() const { return mBoxTop; }
    ToolbandSearchCanvasQOZ* cvsDrop() const { return mDrop; }
    ToolbandSearchCanvasQOZ* cvsSearchLeftEmpty() const { return mLeftEmpty; }
    QTimer* tmSearch() const { return mTimer; }

    // Fills the provider menu: one entry per provider with its key as the action's data (entries may
    // have sub-menus). Answers true to show no menu.
    std::function<bool(QMenu* menu)> PopulateDropDown;
    // Shows the provider menu at a screen position and answers the chosen entry or none. Replaceable
    // so tests can choose without a real pop-up.
    std::function<QAction*(QMenu* menu, const QPoint& position)> PopUpMenuQOZ;

signals:
    void SearchBegin(const QString& text);
    void Open();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutPieces();
    void performSearch();
    void stopSearch();
    void showSearchMenu(qint64 x, qint64 y);
    void textChanged();

    ToolbandSearchCanvasQOZ* mCancel = nullptr;
    ToolbandSearchCanvasQOZ* mBoxBottom = nullptr;
    TextFieldUndo* mSearch = nullptr;
    ToolbandSearchCanvasQOZ* mBoxTop = nullptr;
    ToolbandSearchCanvasQOZ* mDrop = nullptr;
    ToolbandSearchCanvasQOZ* mLeftEmpty = nullptr;
    QTimer* mTimer = nullptr;
    bool mOpened = false;
};
