#pragma once

#include "AKFrameTarget.h"
#include "CanvasQOZ.h"
#include "FlowItem.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

class AKFrameTask;
class AKTask;

// The cover-flow strip: a row of covers on black, the frontmost centred at the full ItemWidth and
// the others narrowing to half of it with their distance from the centre, mirrored below, with a
// scroll widget along the bottom edge and the front item's name above it. The scroll position is
// a pixel offset: item i stands in front at i x (ItemSpacing + ItemWidth / 2). Scrolling to an
// item is animated on the animation engine's timer.
//
// Each paint lays out every item (its Bounds) and is the only writer of them: CurrentItem, the
// widest item, and the mouse's hit tests read the layout of the last paint.
class FlowView : public CanvasQOZ, public AKFrameTarget
{
    Q_OBJECT

public:
    explicit FlowView(QWidget* parent = nullptr);
    ~FlowView() override;

    using ItemPtr = std::shared_ptr<FlowItem>;

    // Events for the owner; an unset one is skipped.
    struct Events {
        // The front item changed while no press or animation was running (none once emptied).
        std::function<void(FlowItem* item)> NewItemFrontmost;
        // A release landed on an item, which is being brought to the front.
        std::function<void(FlowItem* item)> ItemClicked;
        // A drawn item has no picture and has not asked for one before.
        std::function<void(FlowItem* item)> LazyRequestImage;
        std::function<void(qint64 x, qint64 y)> DoubleClick;
        std::function<bool(const QString& key)> KeyDown;
        // A context menu is wanted at (x, y) of the strip.
        std::function<void(qint64 x, qint64 y)> ContextualMenu;
    } events;

    // ---- the items, in display order ----
    void Append(const ItemPtr& item);
    void Append(const QList<ItemPtr>& items);
    void Insert(qint64 index, const ItemPtr& item);
    qint64 Count() const { return qint64(mItems.size()); }
    FlowItem* ItemAtIndex(qint64 index) const;
    ItemPtr ItemPtrAtIndex(qint64 index) const;
    // The lowest index of an item with the same UUID, -1 for none.
    qint64 IndexOf(const FlowItem* item) const;
    void RemoveItem(const FlowItem* item);
    void RemoveItemAtIndex(qint64 index);
    void ReplaceItemAtIndex(qint64 index, const ItemPtr& item);
    void RemoveAllItems();
    // Orders the items by the display text of SortBy (items: "Title" when empty; borrowers:
    // "FirstName"), ascending, letter case ignored; equal texts keep their order.
    void Sort();

    // ---- properties ----
    // The stored width limited to the control's height - 45 and at least 1.
    qint64 ItemWidth() const;
    void SetItemWidth(qint64 width);
    qint64 ItemSpacing() const { return mItemSpacing; }
    void SetItemSpacing(qint64 spacing);
    qint64 ScrollPosition() const { return mScrollPosition; }
    // Not clamped here: callers keep it within 0 to ScrollWidth.
    void SetScrollPosition(qint64 position);
    bool ShowReflections() const { return mShowReflections; }
    void SetShowReflections(bool show);
    bool TranslucentScrollWidget() const { return mTranslucentScrollWidget; }
    void SetTranslucentScrollWidget(bool translucent);
    bool DrawingEnabled() const { return mDrawingEnabled; }
    void SetDrawingEnabled(bool enabled);
    QString SortBy() const { return mSortBy; }
    void SetSortBy(const QString& key);
    // Takes the key without sorting: for an owner that appends the items already in its order.
    void AssignSortBy(const QString& key) { mSortBy = key; }
    // The widest item of the last layout (the lowest index among equals); none before a paint.
    FlowItem* CurrentItem() const;
    // Scrolls, animated, so that the item comes to the front.
    void SetCurrentItem(const FlowItem* item);
    const PictureQOZ& BlankImage() const { return pBlankImage; }

    // ---- scrolling ----
    qint64 ScrollStep() const;
    // The largest scroll position: step x (Count - 1), negative for an empty strip.
    qint64 ScrollWidth() const;
    qint64 ScrollStart() const;
    FlowViewModule::Rect ScrollTrack() const;
    // The widget for a position (a negative one: the current). A strip of one item or none has a
    // widget that fills the track.
    FlowViewModule::Rect ScrollWidgetBounds(qint64 position) const;
    void AnimateScrollChange(qint64 target);
    bool AnimationRunning() const;
    void CancelAnimation();
    void ChangeFrame(qint64 frame, const QImage& pic) override;
    const QList<qint64>& AnimationScrollValues() const { return mAnimationScrollValues; }

    // The indices of the items the last layout put in view, in order.
    const std::vector<qsizetype>& ItemsInView() const { return mInView; }
    // The layout pass of a paint, without drawing: every item's Bounds. Returns the current item.
    FlowItem* LayOut();

    // Input, as the widget's events deliver it; public for tests.
    bool MouseDown(qint64 x, qint64 y) override;
    void MouseDrag(qint64 x, qint64 y) override;
    void MouseUp(qint64 x, qint64 y) override;
    void MouseMove(qint64 x, qint64 y) override;
    void MouseExit() override;
    bool MouseWheel(qint64 deltaX, qint64 deltaY);

    FlowViewModule::Point MousePoint() const { return mMousePoint; }
    FlowViewModule::Point StartMousePoint() const { return mStartMousePoint; }
    bool IsMouseDown() const { return mMouseDown; }

protected:
    void Paint(QPainter& g) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Redraw();

    QList<ItemPtr> mItems;
    qint64 mItemWidth = 0;
    qint64 mItemSpacing = 0;
    qint64 mScrollPosition = 0;
    bool mShowReflections = false;
    bool mMouseDown = false;
    FlowViewModule::Point mMousePoint{-1, -1};
    FlowViewModule::Point mStartMousePoint{-1, -1};
    FlowViewModule::Dimensions mScrollWidgetClickOffset;
    bool mTranslucentScrollWidget = false;
    std::shared_ptr<AKFrameTask> mAnimationTask;
    QList<qint64> mAnimationScrollValues;
    QUuid mLastItemUUID;
    bool mHasLastItem = false;
    bool mDrawingEnabled = false;
    QString mSortBy;
    PictureQOZ pBlankImage;
    // The indices of the items the last layout put in view, in order.
    std::vector<qsizetype> mInView;
    // The widest item of the last layout, while no item was added, removed or moved since: the
    // count line asks for it on every new front cover, and a walk of a long strip is not free.
    FlowItem* mCurrent = nullptr;
    bool mCurrentKnown = false;
};
