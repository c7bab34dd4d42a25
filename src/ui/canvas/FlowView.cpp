#include "FlowView.h"

#include "AKCore.h"
#include "AKFrameTask.h"
#include "DrawableText.h"
#include "Engine.h"
#include "InputControlsQOZ.h"
#include "ItemFieldCatalogue.h"
#include "RecordSortTexts.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numeric>



namespace {
constexpr qint64 kTrackHeight = 15;
constexpr qint64 kCaptionBand = 35;
} // namespace

FlowView::FlowView(QWidget* parent)
    : CanvasQOZ(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(618, 336);
    SetDrawingEnabled(true);
    SetTranslucentScrollWidget(true);
    SetShowReflections(true);
    SetItemSpacing(8);
    SetItemWidth(128);
}

FlowView::~FlowView()
{
    CancelAnimation();
}

void FlowView::Redraw()
{
    update();
}

// ---------------------------------------------------------------- items

void FlowView::Append(const ItemPtr& item)
{
    if (!item)
        return;
    mItems.append(item);
    mCurrentKnown = false;
    if (mDrawingEnabled)
        Redraw();
}

void FlowView::Append(const QList<ItemPtr>& items)
{
    if (items.isEmpty())
        return;
    mItems.append(items);
    mCurrentKnown = false;
    if (mDrawingEnabled)
        Redraw();
}

void FlowView::Insert(qint64 index, const ItemPtr& item)
{
    if (!item)
        return;
    mItems.insert(qBound(qint64(0), index, Count()), item);
    mCurrentKnown = false;
    if (mDrawingEnabled)
        Redraw();
}

FlowItem* FlowView::ItemAtIndex(qint64 index) const
{
    return index >= 0 && index < Count() ? mItems.at(index).get() : nullptr;
}

FlowView::ItemPtr FlowView::ItemPtrAtIndex(qint64 index) const
{
    return index >= 0 && index < Count() ? mItems.at(index) : ItemPtr();
}

qint64 FlowView::IndexOf(const FlowItem* item) const
{
    if (!item)
        return -1;
    for (qint64 i = 0; i < Count(); ++i)
        if (mItems.at(i)->Uuid() == item->Uuid())
            return i;
    return -1;
}

void FlowView::RemoveItem(const FlowItem* item)
{
    if (item)
        RemoveItemAtIndex(IndexOf(item));
}

void FlowView::RemoveItemAtIndex(qint64 index)
{
    if (index < 0 || index >= Count())
        return;
    mItems.removeAt(index);
    mCurrentKnown = false;
    if (mDrawingEnabled)
        Redraw();
}

void FlowView::ReplaceItemAtIndex(qint64 index, const ItemPtr& item)
{
    if (!item || index < 0 || index >= Count())
        return;
    mItems[index] = item;
    mCurrentKnown = false;
    Redraw();
}

void FlowView::RemoveAllItems()
{
    // The list's room goes too (a cleared list keeps it): a strip emptied for another display
    // keeps none.
    mItems = QList<ItemPtr>();
    mCurrentKnown = false;
    if (mDrawingEnabled)
        Redraw();
}

void FlowView::Sort()
{
    if (mItems.isEmpty())
        return;
    const std::vector<qsizetype> order = RecordSortTexts::StableOrder(mItems.size(), mSortBy, [this](qsizetype i) {
        const FlowItem& item = *mItems.at(i);
        return std::pair<const TK3Record*, const TK3BorrowerAccount*>(item.xSourceItem.get(), item.xSourceBorrower.get());
    });
    QList<ItemPtr> sorted;
    sorted.reserve(mItems.size());
    for (qsizetype i : order)
        sorted.append(mItems.at(i));
    mItems = std::move(sorted);
    mCurrentKnown = false;
    Redraw();
}

// ---------------------------------------------------------------- properties

qint64 FlowView::ItemWidth() const
{
    return qint64(std::max<double>(std::min<double>(double(mItemWidth), double(height() - 45)), 1.0));
}

void FlowView::SetItemWidth(qint64 width)
{
    if (width == mItemWidth)
        return;
    mItemWidth = width;
    pBlankImage = Engine::GetBlankImage(ItemWidth(), ItemWidth());
    Redraw();
}

void FlowView::SetItemSpacing(qint64 spacing)
{
    if (spacing == mItemSpacing)
        return;
    mItemSpacing = spacing;
    Redraw();
}

void FlowView::SetScrollPosition(qint64 position)
{
    if (position == mScrollPosition)
        return;
    mScrollPosition = position;
    Redraw();
}

void FlowView::SetShowReflections(bool show)
{
    if (show == mShowReflections)
        return;
    mShowReflections = show;
    Redraw();
}

void FlowView::SetTranslucentScrollWidget(bool translucent)
{
    if (translucent == mTranslucentScrollWidget)
        return;
    mTranslucentScrollWidget = translucent;
    Redraw();
}

void FlowView::SetDrawingEnabled(bool enabled)
{
    if (enabled == mDrawingEnabled)
        return;
    mDrawingEnabled = enabled;
    if (enabled)
        Redraw();
}

void FlowView::SetSortBy(const QString& key)
{
    if (key.compare(mSortBy, Qt::CaseInsensitive) == 0)
        return;
    mSortBy = key;
    Sort();
}

FlowItem* FlowView::CurrentItem() const
{
    if (mCurrentKnown)
        return mCurrent;
    FlowItem* kept = nullptr;
    qint64 widest = 0;
    for (const ItemPtr& item : mItems)
        if (item->Bounds.Size.Width > widest) {
            widest = item->Bounds.Size.Width;
            kept = item.get();
        }
    return kept;
}

void FlowView::SetCurrentItem(const FlowItem* item)
{
    AnimateScrollChange(ScrollStep() * IndexOf(item));
}

// ---------------------------------------------------------------- scrolling

qint64 FlowView::ScrollStep() const
{
    return qint64(double(mItemSpacing) + double(ItemWidth()) / 2.0);
}

qint64 FlowView::ScrollWidth() const
{
    return ScrollStep() * (Count() - 1);
}

qint64 FlowView::ScrollStart() const
{
    return qint64(double(width()) / 2.0 - double(ItemWidth()) / 2.0);
}

FlowViewModule::Rect FlowView::ScrollTrack() const
{
    return FlowViewModule::MakeRect(5, height() - kTrackHeight, width() - 10, kTrackHeight);
}

FlowViewModule::Rect FlowView::ScrollWidgetBounds(qint64 position) const
{
    const qint64 p = position >= 0 ? position : mScrollPosition;
    const FlowViewModule::Rect track = ScrollTrack();
    const qint64 y = qint64(double(track.Origin.Y) + double(track.Size.Height - 6) / 2.0);
    // With one item or none there is nothing to scroll: the widget fills the track.
    if (Count() <= 1 || ScrollWidth() <= 0)
        return FlowViewModule::MakeRect(track.Origin.X, y, std::max<qint64>(track.Size.Width, 6), 6);
    const qint64 w = qint64(std::max(double(track.Size.Width) / double(Count()), 6.0));
    const qint64 travel = track.Size.Width - w;
    const qint64 x = qint64(double(p) / double(ScrollWidth()) * double(travel) + double(track.Origin.X));
    return FlowViewModule::MakeRect(x, y, w, 6);
}

bool FlowView::AnimationRunning() const
{
    return mAnimationTask && !mAnimationTask->HasCompleted();
}

void FlowView::CancelAnimation()
{
    if (AnimationRunning())
        AKCore::Cancel(mAnimationTask);
}

void FlowView::AnimateScrollChange(qint64 target)
{
    CancelAnimation();
    auto task = AKCore::NewFrameTask(this);
    task->Duration = 0.05;
    task->Looping = false;
    task->OnCompleteAction = [this](AKTask&) { Redraw(); };
    const double step = std::trunc(double(target - mScrollPosition) / (task->Duration * double(AKCore::FPS)));
    if (target == mScrollPosition || step == 0) {
        mAnimationTask.reset();
        Redraw();
        return;
    }
    mAnimationTask = task;
    QImage placeholder(1, 1, QImage::Format_ARGB32_Premultiplied);
    placeholder.fill(Qt::transparent);
    QList<QImage> frames;
    mAnimationScrollValues.clear();
    qint64 g = mScrollPosition;
    const qint64 s = qint64(step);
    for (;;) {
        if ((s >= 0 && g > target) || (s < 0 && g < target))
            break;
        frames.append(placeholder);
        mAnimationScrollValues.append(g);
        g += s;
    }
    if (!mAnimationScrollValues.isEmpty() && mAnimationScrollValues.last() != target)
        mAnimationScrollValues.last() = target;
    task->Frames = frames;
    AKCore::Run(task);
}

void FlowView::ChangeFrame(qint64 frame, const QImage&)
{
    if (frame >= 0 && frame < mAnimationScrollValues.size())
        SetScrollPosition(mAnimationScrollValues.at(frame));
}

// ---------------------------------------------------------------- input

bool FlowView::MouseDown(qint64 x, qint64 y)
{
    mMouseDown = true;
    mMousePoint = FlowViewModule::MakePoint(x, y);
    mStartMousePoint = mMousePoint;
    const FlowViewModule::Rect widget = ScrollWidgetBounds(-1);
    mScrollWidgetClickOffset = FlowViewModule::MakeDimensions(x - widget.Origin.X, y - widget.Origin.Y);
    const FlowViewModule::Rect track = ScrollTrack();
    if (FlowViewModule::PointWithin(track, mMousePoint) && !FlowViewModule::PointWithin(widget, mMousePoint)) {
        const double ratio = double(x - track.Origin.X) / double(std::max<qint64>(track.Size.Width, 1));
        mMouseDown = false;
        mStartMousePoint = FlowViewModule::MakePoint(-1, -1);
        const qint64 widthMax = ScrollWidth();
        AnimateScrollChange(qint64(std::max(std::min(double(widthMax) * ratio, double(widthMax)), 0.0)));
        return false;
    }
    Redraw();
    return true;
}

void FlowView::MouseDrag(qint64 x, qint64 y)
{
    mMousePoint = FlowViewModule::MakePoint(x, y);
    const FlowViewModule::Rect track = ScrollTrack();
    if (!FlowViewModule::PointWithin(track, mStartMousePoint))
        return;
    const qint64 travel = track.Size.Width - ScrollWidgetBounds(-1).Size.Width;
    // A widget that fills the track has nowhere to go.
    if (travel <= 0 || ScrollWidth() <= 0)
        return;
    const double f = double(x - track.Origin.X - mScrollWidgetClickOffset.Width) / double(travel);
    const qint64 widthMax = ScrollWidth();
    SetScrollPosition(qint64(std::max<double>(std::min<double>(double(widthMax), double(qint64(double(widthMax) * f))), 0.0)));
}

void FlowView::MouseUp(qint64 x, qint64 y)
{
    mMouseDown = false;
    mMousePoint = FlowViewModule::MakePoint(x, y);
    for (const ItemPtr& item : std::as_const(mItems)) {
        if (FlowViewModule::PointWithin(item->Bounds, mMousePoint)) {
            const ItemPtr keep = item;
            SetCurrentItem(keep.get());
            if (events.ItemClicked)
                events.ItemClicked(keep.get());
            return;
        }
    }
    mStartMousePoint = FlowViewModule::MakePoint(-1, -1);
    Redraw();
}

void FlowView::MouseMove(qint64 x, qint64 y)
{
    mMousePoint = FlowViewModule::MakePoint(x, y);
    Redraw();
}

void FlowView::MouseExit()
{
    mMousePoint = FlowViewModule::MakePoint(-1, -1);
    Redraw();
}

bool FlowView::MouseWheel(qint64, qint64 deltaY)
{
    const qint64 widthMax = ScrollWidth();
    SetScrollPosition(qint64(std::max<double>(std::min<double>(double(widthMax), double(mScrollPosition + deltaY * 5)), 0.0)));
    return false;
}

void FlowView::mousePressEvent(QMouseEvent* event)
{
    // The context menu comes with Qt's own context-menu event; a right press is no press here.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    CanvasQOZ::mousePressEvent(event);
}

void FlowView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && events.DoubleClick) {
        events.DoubleClick(qint64(event->position().x()), qint64(event->position().y()));
        return;
    }
    CanvasQOZ::mouseDoubleClickEvent(event);
}

void FlowView::wheelEvent(QWheelEvent* event)
{
    // Qt gives eighths of a degree: 120 per notch, which is 3 units of wheel movement.
    const QPoint angle = event->angleDelta();
    MouseWheel(-qint64(angle.x()) / 40, -qint64(angle.y()) / 40);
    event->ignore();
}

void FlowView::keyPressEvent(QKeyEvent* event)
{
    if (events.KeyDown && events.KeyDown(InputControlsQOZ::KeyTextQOZ(event))) {
        event->accept();
        return;
    }
    CanvasQOZ::keyPressEvent(event);
}

void FlowView::contextMenuEvent(QContextMenuEvent* event)
{
    if (events.ContextualMenu) {
        events.ContextualMenu(event->pos().x(), event->pos().y());
        event->accept();
        return;
    }
    event->ignore();
}

// ---------------------------------------------------------------- painting

FlowItem* FlowView::LayOut()
{
    const qint64 itemWidth = ItemWidth();
    const qint64 start = ScrollStart();
    const qint64 half = qint64(std::floor(double(itemWidth) * 0.5));
    const qint64 slotHeight = height() - kTrackHeight;
    qint64 x = start - mScrollPosition;
    // The widest item, the first among equals, is taken in the same pass: what CurrentItem finds
    // once every Bounds is laid out.
    // The items in view are noted too, so that drawing them does not walk the whole strip again.
    FlowItem* current = nullptr;
    qint64 widest = 0;
    mInView.clear();
    for (qsizetype i = 0; i < mItems.size(); ++i) {
        FlowItem* item = mItems.at(i).get();
        const qint64 d = qint64(std::abs(double(x - start)));
        const qint64 w = std::max(itemWidth - d, half);
        item->Bounds = FlowViewModule::MakeRect(x, 0, w, slotHeight);
        if (-itemWidth < x && x < width())
            mInView.push_back(i);
        if (w > widest) {
            widest = w;
            current = item;
        }
        x += w + mItemSpacing;
    }
    mCurrent = current;
    mCurrentKnown = true;
    return current;
}

void FlowView::Paint(QPainter& g)
{
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const qint64 scale = std::max<qint64>(qint64(ratio), 1);
    g.fillRect(QRectF(0, 0, width(), height()), QColor(0, 0, 0));

    // Every item is laid out before the current item is taken, so the current item is that of
    // this paint's layout.
    FlowItem* current = LayOut();
    const qint64 itemWidth = ItemWidth();
    const FlowViewModule::Rect track = ScrollTrack();
    const bool startOnTrack = FlowViewModule::PointWithin(track, mStartMousePoint);
    // Each cell picture is drawn at the density it was made for: where that maps it pixel for pixel
    // onto the device the painter copies it, as the smoothing filter would give the same colours
    // at far greater cost; any other mapping is smoothed.
    const QTransform& device = g.deviceTransform();
    const bool pixelForPixel = double(scale) == ratio && device.type() <= QTransform::TxScale &&
                               device.m11() == ratio && device.m22() == ratio;
    g.setRenderHint(QPainter::SmoothPixmapTransform, !pixelForPixel);
    const std::vector<qsizetype> inView = mInView;
    for (qsizetype i : inView) {
        if (i >= mItems.size())
            break;
        // Held while drawn: the owner's picture request may change the list.
        const ItemPtr item = mItems.at(i);
        const qint64 x = item->Bounds.Origin.X;
        if (!(-itemWidth < x && x < width()))
            continue;
        const bool under = FlowViewModule::PointWithin(item->Bounds, mMousePoint) && !startOnTrack;
        qint64 state = under ? (mMouseDown ? 2 : 1) : 0;
        if (item.get() == current)
            state += 3;
        const bool hasIcon = !item->Icon.isNull();
        if (pixelForPixel) {
            FlowItem::DrawOn(g, x, hasIcon ? item->Icon : pBlankImage, item->Bounds.Size.Width, height(), state,
                             mShowReflections, scale);
        } else {
            const QImage p = FlowItem::Draw(hasIcon ? item->Icon : pBlankImage, item->Bounds.Size.Width, height(),
                                            state, mShowReflections, scale);
            g.drawImage(QRectF(double(x), 0, double(p.width()) / ratio, double(p.height()) / ratio), p);
        }
        if (!hasIcon && !item->HasRequestedLazyLoad) {
            item->HasRequestedLazyLoad = true;
            if (events.LazyRequestImage)
                events.LazyRequestImage(item.get());
        }
    }

    // The front item is announced once a press or an animation has ended.
    const bool same = current ? (mHasLastItem && current->Uuid() == mLastItemUUID) : !mHasLastItem;
    if (!same && !mMouseDown && !AnimationRunning()) {
        mHasLastItem = current != nullptr;
        mLastItemUUID = current ? current->Uuid() : QUuid();
        if (events.NewItemFrontmost)
            events.NewItemFrontmost(current);
    }

    if (Count() >= 1) {
        const FlowViewModule::Rect r = ScrollWidgetBounds(mScrollPosition);
        const bool pressed = startOnTrack && mMouseDown;
        QColor colour;
        if (mTranslucentScrollWidget)
            colour = pressed ? QColor(255, 255, 255, 255 - 0x22) : QColor(255, 255, 255, 255 - 0x98);
        else
            colour = pressed ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x67, 0x67, 0x67);
        g.save();
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(colour);
        const double h = double(r.Size.Height);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(double(r.Origin.X), double(r.Origin.Y), double(r.Size.Width), h), h / 2, h / 2);
        g.drawPath(pill);
        g.restore();
    }

    const FlowViewModule::Rect band = FlowViewModule::MakeRect(0, height() - kCaptionBand, width(), 20);
    QFont font = this->font();
    font.setBold(true);
    g.setFont(font);
    const QFontMetricsF metrics(font);
    // One line under the cover: a line end in the name is a blank there, as in the list.
    const QString text =
        current ? ItemFieldCatalogue::SingleLine(DrawableText::Prefix(current->FlowName)) : QString();
    const qint64 tw = qint64(metrics.horizontalAdvance(text));
    const qint64 tx = FlowViewModule::HorizontalCenter(band, tw);
    const qint64 ty = FlowViewModule::VerticalTextCenter(band, metrics.ascent());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, double(band.Size.Width));
    g.setPen(QColor(0, 0, 0));
    g.drawText(QPointF(double(tx), double(ty + 1)), shown);
    g.setPen(QColor(255, 255, 255));
    g.drawText(QPointF(double(tx), double(ty)), shown);
}
