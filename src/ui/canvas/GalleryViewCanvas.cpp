#include "GalleryViewCanvas.h"

#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "GlobalMethods.h"
#include "InputControlsQOZ.h"
#include "ItemBoxArt.h"
#include "Logging.h"
#include "RecordSortTexts.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

// The wall behind the shelves with the shelf board standing on it, drawn at size pixels for the
// artwork's size.
QImage ShelfWithWall(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&image);
    QLinearGradient wall(0, 0, 0, image.height());
    wall.setColorAt(0, QColor(58, 52, 46));
    wall.setColorAt(1, QColor(40, 35, 31));
    g.fillRect(image.rect(), wall);
    g.drawImage(0, 0, ItemBoxArt::Shelf(size));
    return image;
}

// The selection ring around a cover rectangle of the artwork, on a transparent cell drawn at size
// pixels for the artwork's size.
QImage SelectionRing(const QRect& cover, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    const QSize artwork = ItemBoxArt::LargeSize();
    g.scale(double(size.width()) / artwork.width(), double(size.height()) / artwork.height());
    const double unit = std::max(1.0, cover.width() / 40.0);
    const QRectF ring = QRectF(cover).adjusted(-5 * unit, -5 * unit, 5 * unit, 5 * unit);
    g.setPen(QPen(QColor(56, 117, 215), 4 * unit));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(ring, 3 * unit, 3 * unit);
    return image;
}

// Pictures drawn on every paint are kept in the format the painter blends without converting.
PictureQOZ Premultiplied(const PictureQOZ& pair)
{
    const auto convert = [](const QImage& image) {
        return image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied
            ? image
            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    return PictureQOZ(convert(pair.Pic), convert(pair.Pic2x));
}

// A picture of the artwork's size fitted within w by h and within twice that, each drawn by draw at
// its own size.
PictureQOZ DrawnPair(const std::function<QImage(const QSize&)>& draw, qint64 w, qint64 h)
{
    const QSize artwork = ItemBoxArt::LargeSize();
    return Premultiplied(PictureQOZ(draw(ExtensionGraphics::FittedSizeQOZ(artwork, w, h)),
                                    draw(ExtensionGraphics::FittedSizeQOZ(artwork, 2 * w, 2 * h))));
}

// Whether drawing a picture of scale's density at its own size maps it pixel for pixel onto the
// painter's device.
bool PixelForPixel(const QPainter& g, qint64 scale)
{
    const qreal divisor = scale > 1 ? qreal(scale) : 1.0;
    const QTransform& device = g.deviceTransform();
    return device.type() <= QTransform::TxScale && device.m11() == divisor && device.m22() == divisor;
}

// Draws one layer of a cell. The cell pictures are made at the column's size for single and double
// density, so on a screen of that density they map pixel for pixel: drawn without smoothing, the
// painter copies them, where the smoothing filter would resample every pixel of every layer for the
// same colours. Any other density keeps the smoothing filter.
void DrawCellImage(QPainter& g, const QImage& image, qint64 x, qint64 y, qint64 scale, bool pixelForPixel)
{
    if (image.isNull())
        return;
    const qreal divisor = scale > 1 ? qreal(scale) : 1.0;
    if (g.testRenderHint(QPainter::SmoothPixmapTransform) == pixelForPixel)
        g.setRenderHint(QPainter::SmoothPixmapTransform, !pixelForPixel);
    g.drawImage(QRectF(qreal(x), qreal(y), image.width() / divisor, image.height() / divisor), image);
}

const QImage& Chosen(const PictureQOZ& picture, qint64 scale)
{
    return scale > 1 ? picture.Pic2x : picture.Pic;
}

bool Opaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

GalleryViewCanvas::GalleryViewCanvas(QWidget* parent)
    : CanvasQOZ(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

GalleryViewCanvas::~GalleryViewCanvas() = default;

qint64 GalleryViewCanvas::ArtworkWidth()
{
    return ItemBoxArt::LargeSize().width();
}

qint64 GalleryViewCanvas::ArtworkHeight()
{
    return ItemBoxArt::LargeSize().height();
}

void GalleryViewCanvas::Repaint()
{
    update();
}

// ---------------------------------------------------------------- contents

void GalleryViewCanvas::Count(Tally& tally, const GalleryObject* object, qint64 sign)
{
    tally.cells += sign;
    if (!object)
        return;
    if (object->xSourceItem) {
        tally.items += sign;
        if (object->DrawAsBorrowed)
            tally.lentItems += sign;
    }
    if (object->xSourceBorrower)
        tally.borrowers += sign;
}

void GalleryViewCanvas::AppendCell(const ObjectPtr& object)
{
    Cell cell;
    cell.object = object;
    cell.uid = ++LastUID;
    if (object)
        object->mCellIndex = qint64(mContents.size());
    Count(mTotalTally, object.get(), 1);
    mContents.push_back(std::move(cell));
}

void GalleryViewCanvas::SetCellSelected(Cell& cell, bool selected)
{
    if (cell.selected == selected)
        return;
    cell.selected = selected;
    Count(mSelectedTally, cell.object.get(), selected ? 1 : -1);
}

void GalleryViewCanvas::Add(const QList<ObjectPtr>& objects)
{
    for (const ObjectPtr& object : objects)
        AppendCell(object);
    Sort();
    Repaint();
}

void GalleryViewCanvas::ReplaceAll(const QList<ObjectPtr>& objects)
{
    mContents.clear();
    mTotalTally = mSelectedTally = Tally();
    Add(objects);
}

void GalleryViewCanvas::ReplaceAllInOrder(const QList<ObjectPtr>& objects, const QString& sortKey)
{
    mContents.clear();
    mTotalTally = mSelectedTally = Tally();
    mContents.reserve(size_t(objects.size()));
    for (const ObjectPtr& object : objects)
        AppendCell(object);
    mSortBy = sortKey;
    Repaint();
}

void GalleryViewCanvas::DeleteAll()
{
    // The room of the cells goes too: a gallery emptied for another display keeps none.
    std::vector<Cell>().swap(mContents);
    mTotalTally = mSelectedTally = Tally();
    Repaint();
}

void GalleryViewCanvas::Sort()
{
    if (mContents.size() < 2)
        return;
    const std::vector<qsizetype> order =
        RecordSortTexts::StableOrder(qsizetype(mContents.size()), mSortBy, [this](qsizetype i) {
            const GalleryObject* object = mContents[size_t(i)].object.get();
            return std::pair<const TK3Record*, const TK3BorrowerAccount*>(
                object ? object->xSourceItem.get() : nullptr, object ? object->xSourceBorrower.get() : nullptr);
        });
    std::vector<Cell> sorted;
    sorted.reserve(mContents.size());
    for (qsizetype i : order) {
        if (const ObjectPtr& object = mContents[size_t(i)].object)
            object->mCellIndex = qint64(sorted.size());
        sorted.push_back(std::move(mContents[size_t(i)]));
    }
    mContents = std::move(sorted);
    Repaint();
}

GalleryObject* GalleryViewCanvas::ItemAtIndex(qint64 index) const
{
    return index >= 0 && index < ItemCount() ? mContents[size_t(index)].object.get() : nullptr;
}

GalleryViewCanvas::ObjectPtr GalleryViewCanvas::ItemPtrAtIndex(qint64 index) const
{
    return index >= 0 && index < ItemCount() ? mContents[size_t(index)].object : ObjectPtr();
}

qint64 GalleryViewCanvas::UIDAtIndex(qint64 index) const
{
    return index >= 0 && index < ItemCount() ? mContents[size_t(index)].uid : -1;
}

bool GalleryViewCanvas::Selected(qint64 index) const
{
    return index >= 0 && index < ItemCount() && mContents[size_t(index)].selected;
}

void GalleryViewCanvas::SetSelected(qint64 index, bool selected)
{
    if (index < 0 || index >= ItemCount() || mContents[size_t(index)].selected == selected)
        return;
    SetCellSelected(mContents[size_t(index)], selected);
    Repaint();
    if (events.SelectionChanged)
        events.SelectionChanged();
}

QList<GalleryViewCanvas::ObjectPtr> GalleryViewCanvas::SelectedItems() const
{
    QList<ObjectPtr> result;
    for (const Cell& cell : mContents)
        if (cell.selected)
            result.append(cell.object);
    return result;
}

void GalleryViewCanvas::SelectAll()
{
    // Every cell selected: the selected ones are then counted as the whole.
    for (Cell& cell : mContents)
        cell.selected = true;
    mSelectedTally = mTotalTally;
    Repaint();
    if (events.SelectionChanged)
        events.SelectionChanged();
}

bool GalleryViewCanvas::HandleMenuItemQOZ(const QString& itemName)
{
    if (itemName != QLatin1String("EditSelectAll"))
        return false;
    SelectAll();
    return true;
}

void GalleryViewCanvas::SelectUIDs(const QSet<qint64>& uids)
{
    bool changed = false;
    for (Cell& cell : mContents) {
        const bool wanted = uids.contains(cell.uid);
        if (cell.selected != wanted) {
            SetCellSelected(cell, wanted);
            changed = true;
        }
    }
    if (!changed)
        return;
    Repaint();
    if (events.SelectionChanged)
        events.SelectionChanged();
}

void GalleryViewCanvas::SetDrawAsBorrowed(GalleryObject& object, bool lent)
{
    if (object.DrawAsBorrowed == lent)
        return;
    const qint64 index = object.mCellIndex;
    Cell* cell = index >= 0 && index < ItemCount() && mContents[size_t(index)].object.get() == &object
        ? &mContents[size_t(index)]
        : nullptr;
    if (cell) {
        Count(mTotalTally, &object, -1);
        if (cell->selected)
            Count(mSelectedTally, &object, -1);
    }
    object.DrawAsBorrowed = lent;
    if (cell) {
        Count(mTotalTally, &object, 1);
        if (cell->selected)
            Count(mSelectedTally, &object, 1);
        Repaint();
    }
}

bool GalleryViewCanvas::CellRect(qint64 index, VMRect* rect) const
{
    if (index < 0 || index >= ItemCount() || !mContents[size_t(index)].hasRect)
        return false;
    if (rect)
        *rect = mContents[size_t(index)].rect;
    return true;
}

void GalleryViewCanvas::SetSortBy(const QString& key)
{
    if (key.compare(mSortBy, Qt::CaseInsensitive) == 0)
        return;
    mSortBy = key;
    Sort();
}

void GalleryViewCanvas::SetScrollPosition(qint64 position)
{
    const qint64 clamped = qint64(std::min(std::max(double(position), 0.0), double(mScrollOverflow)));
    if (clamped == mScrollPosition)
        return;
    mScrollPosition = clamped;
    if (events.Scroll)
        events.Scroll(mScrollPosition);
    // Input reads the layout of the last paint, so a scroll from outside a paint is drawn at once:
    // a click right after a wheel notch hits the covers drawn under the pointer. A paint never
    // starts another: one that has not laid out its cells yet draws the new position itself, one
    // that has asks for a later paint.
    if (!mPainting)
        repaint();
    else if (mPaintLaidOut)
        update();
}

// ---------------------------------------------------------------- layout

qint64 GalleryViewCanvas::ColumnWidth() const
{
    if (mColumnWidth == 0)
        return 175;
    return std::max<qint64>(std::min<qint64>(mColumnWidth, ArtworkWidth()), 0);
}

void GalleryViewCanvas::SetColumnWidth(qint64 width)
{
    if (width == mColumnWidth)
        return;
    const qint64 v = width <= 0 ? 175 : width;
    mColumnWidth = std::max<qint64>(std::min<qint64>(v, ArtworkWidth()), 0);
    RenderPictures();
    Repaint();
}

double GalleryViewCanvas::RowHeight() const
{
    return double(ArtworkHeight()) / double(ArtworkWidth()) * double(ColumnWidth());
}

qint64 GalleryViewCanvas::ColumnCount() const
{
    const qint64 cw = ColumnWidth();
    return cw > 0 ? qint64(std::floor(double(width()) / double(cw))) : 0;
}

qint64 GalleryViewCanvas::RowCount() const
{
    // A canvas narrower than one column still shows one cell per row.
    return qint64(std::ceil(double(ItemCount()) / double(std::max<qint64>(ColumnCount(), 1))));
}

void GalleryViewCanvas::RenderPictures()
{
    const qint64 w = ColumnWidth();
    const qint64 h = qint64(std::ceil(RowHeight()));
    pRenderedShelfEmpty = DrawnPair(ShelfWithWall, w, h);
    pRenderedShelfEmptyOverlay = DrawnPair([](const QSize& size) { return ItemBoxArt::ShelfEmptyOverlay(size); }, w, h);
    pRenderedShelfFull = pRenderedShelfEmpty;
    pRenderedShelfFullOverlay = DrawnPair([](const QSize& size) { return ItemBoxArt::ShelfOverlay(size); }, w, h);
    for (qint64 kind : {1, 4, 7, 0, 3, 5, 6}) {
        TK3Record placeholder(kind);
        placeholder.RecordType = kind;
        placeholder.Title = QStringLiteral(" ");
        pRenderedDefault[kind] = Premultiplied(placeholder.GetItemImageForDisplayRetina(false, w, h, 2, false));
        const QRect cover = ItemBoxArt::LargeCoverRect(ItemBoxArt::StyleForKind(kind));
        pRenderedDefaultSelected[kind] = DrawnPair([&](const QSize& size) { return SelectionRing(cover, size); }, w, h);
    }
    TK3BorrowerAccount account;
    account.FirstName = QStringLiteral(" ");
    account.LastName = QStringLiteral(" ");
    const auto pair = account.GetItemImageForDisplayRetina(false, w, h, 2);
    pRenderedDefault[8] = pair ? Premultiplied(*pair) : PictureQOZ();
    pRenderedDefaultSelected[8] =
        DrawnPair([](const QSize& size) { return SelectionRing(QRect(114, 70, 792, 618), size); }, w, h);
}

const PictureQOZ& GalleryViewCanvas::DefaultCover(qint64 recordType, bool selected) const
{
    static const PictureQOZ none;
    if (recordType < 0 || recordType > 8 || recordType == 2)
        return none;
    return selected ? pRenderedDefaultSelected[recordType] : pRenderedDefault[recordType];
}

const PictureQOZ& GalleryViewCanvas::NormalPicture(const GalleryObject& object) const
{
    return DefaultCover(object.xSourceItem ? object.xSourceItem->RecordType : 8, false);
}

const PictureQOZ& GalleryViewCanvas::SelectedPicture(const GalleryObject& object) const
{
    return DefaultCover(object.xSourceItem ? object.xSourceItem->RecordType : 8, true);
}

// ---------------------------------------------------------------- painting

std::array<qint64, 4> GalleryViewCanvas::LayerKeys(const Layers& layers)
{
    std::array<qint64, 4> keys{};
    for (size_t i = 0; i < layers.size(); ++i)
        keys[i] = layers[i] && !layers[i]->isNull() ? layers[i]->cacheKey() : 0;
    return keys;
}

bool GalleryViewCanvas::CanCompose(const Layers& layers)
{
    if (!mFlattenCells)
        return false;
    const QImage* shelf = layers[0];
    if (!shelf || shelf->isNull())
        return false;
    if (shelf->cacheKey() != mOpaqueShelfKey) {
        mOpaqueShelfKey = shelf->cacheKey();
        mOpaqueShelf = Opaque(*shelf);
    }
    return mOpaqueShelf;
}

QImage GalleryViewCanvas::Compose(const Layers& layers)
{
    // The layers flattened over the opaque shelf give the colours of drawing them one by one. A
    // layer larger than the shelf (a picture a pixel taller, say) is cut to it: what it would draw
    // beyond reaches into the cell to the right or below, or the spare column, all drawn later
    // over it with opaque shelves, or lies outside the gallery.
    // Pixel for pixel, whatever density the layers are marked with, as the paint draws them.
    const auto place = [](QPainter& g, const QImage& layer) {
        g.drawImage(QRectF(0, 0, layer.width(), layer.height()), layer);
    };
    QImage image(layers[0]->size(), QImage::Format_RGB32);
    QPainter g(&image);
    g.setCompositionMode(QPainter::CompositionMode_Source);
    place(g, *layers[0]);
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (size_t i = 1; i < layers.size(); ++i)
        if (layers[i] && !layers[i]->isNull())
            place(g, *layers[i]);
    return image;
}

const QImage& GalleryViewCanvas::ComposedImage(std::unordered_map<const void*, ComposedCell>& next, const void* owner,
                                               const Layers& layers)
{
    const std::array<qint64, 4> keys = LayerKeys(layers);
    auto placed = next.find(owner);
    if (placed != next.end() && placed->second.keys == keys)
        return placed->second.image;
    ComposedCell cell;
    const auto kept = mComposed.find(owner);
    if (kept != mComposed.end() && kept->second.keys == keys) {
        cell = std::move(kept->second);
        mComposed.erase(kept);
    } else {
        cell.keys = keys;
        cell.image = Compose(layers);
    }
    if (placed != next.end())
        placed->second = std::move(cell);
    else
        placed = next.emplace(owner, std::move(cell)).first;
    return placed->second.image;
}

void GalleryViewCanvas::Paint(QPainter& g)
{
    struct PaintingGuard {
        bool& painting;
        bool& laidOut;
        ~PaintingGuard() { painting = laidOut = false; }
    } paintingGuard{mPainting, mPaintLaidOut};
    mPainting = true;
    mPaintLaidOut = false;

    const qint64 cw = ColumnWidth();
    const double rowHeight = RowHeight();
    const qint64 pitch = std::max<qint64>(qint64(rowHeight), 1);
    const qint64 columns = ColumnCount();
    // The sums take at least one column: a canvas narrower than a column shows one per row.
    const qint64 columnsForSums = std::max<qint64>(columns, 1);

    // The overflow, before anything is drawn. Shelves that shrank below the scroll position (fewer
    // covers, a wider or taller canvas) bring the position down to the new end here, before the
    // owner hears of the new end: its scroll bar, cut down to it, then writes back the position
    // this paint already holds and draws.
    const qint64 overflow = qint64(std::max(double(RowCount()) * double(pitch) - double(height()), 0.0));
    const bool overflowChanged = overflow != mScrollOverflow;
    mScrollOverflow = overflow;
    const bool lowered = mScrollPosition > mScrollOverflow;
    if (lowered)
        mScrollPosition = mScrollOverflow;
    if (overflowChanged && events.SetupScrollbar)
        events.SetupScrollbar(mScrollOverflow);
    if (lowered && events.Scroll)
        events.Scroll(mScrollPosition);

    // From here the layout follows the position taken.
    mPaintLaidOut = true;
    const qint64 firstRow = qint64(std::floor(double(mScrollPosition) / double(pitch)));
    const qint64 rowOffset = -(mScrollPosition % pitch);
    const qint64 visibleRows = qint64(std::ceil(double(height() - rowOffset) / double(pitch)));
    const qint64 visiblePositions = visibleRows * columnsForSums;
    const double artworkRatio = double(cw) / double(ArtworkWidth());
    // The density really drawn at: the screen's, or that of the picture the gallery is rendered into.
    const qint64 scale = ExtensionGraphics::ScaleFactorQOZ(g);
    const bool pixelForPixel = PixelForPixel(g, scale);

    mStartAtCell = firstRow * columnsForSums;
    mEndAtCell = std::min<qint64>(ItemCount() - 1, mStartAtCell + visiblePositions - 1);

    // A cell whose layers can be flattened is drawn as one opaque picture, kept while it stays in
    // view: a scroll step then copies one picture per cell instead of blending three or four.
    // Flattening draws the same layers in the same order, so the colours are the same.
    std::unordered_map<const void*, ComposedCell> composed;
    const auto drawLayers = [&](const void* owner, const Layers& layers, qint64 x, qint64 y) {
        if (pixelForPixel && CanCompose(layers)) {
            DrawCellImage(g, ComposedImage(composed, owner, layers), x, y, scale, true);
            return;
        }
        for (const QImage* layer : layers)
            if (layer)
                DrawCellImage(g, *layer, x, y, scale, pixelForPixel);
    };
    const Layers emptyShelf{&Chosen(pRenderedShelfEmpty, scale), &Chosen(pRenderedShelfEmptyOverlay, scale), nullptr,
                            nullptr};

    // Every place in view, the spare column included, starts with an opaque shelf at least a column
    // wide and a row high; only when one is missing or is smoothed at its edges does the wall
    // colour show between them.
    const QImage& shelf = Chosen(pRenderedShelfFull, scale);
    const qreal divisor = scale > 1 ? qreal(scale) : 1.0;
    const bool shelvesCover = pixelForPixel && CanCompose(emptyShelf) && shelf.width() / divisor >= qreal(cw) &&
                              shelf.height() / divisor >= qreal(pitch) &&
                              Chosen(pRenderedShelfEmpty, scale).cacheKey() == shelf.cacheKey();
    if (!shelvesCover)
        g.fillRect(rect(), QColor(40, 35, 31));
    qint64 x = 0;
    qint64 y = rowOffset;
    qint64 count = 0;
    auto advance = [&] {
        x += cw;
        ++count;
        if (x > width() - cw) {
            x = 0;
            y += pitch;
        }
    };
    for (qint64 i = mStartAtCell; i <= mEndAtCell; ++i) {
        Cell& cell = mContents[size_t(i)];
        GalleryObject& obj = *cell.object;
        if (!obj.Picture.isNull()) {
            drawLayers(&obj,
                       {&Chosen(pRenderedShelfFull, scale), &Chosen(obj.Picture, scale),
                        &Chosen(pRenderedShelfFullOverlay, scale),
                        cell.selected ? &Chosen(SelectedPicture(obj), scale) : nullptr},
                       x, y);
        } else {
            DrawCellImage(g, Chosen(pRenderedShelfFull, scale), x, y, scale, pixelForPixel);
            DrawCellImage(g, Chosen(NormalPicture(obj), scale), x, y, scale, pixelForPixel);
            bool ownPicture = false;
            g.save();
            g.setClipRect(QRectF(double(x), double(y), double(cw), rowHeight));
            g.translate(double(x), double(y));
            if (obj.xSourceItem) {
                obj.xSourceItem->DrawExtras(g, artworkRatio, 2, true, obj.DrawAsBorrowed);
                ownPicture = !obj.xSourceItem->ProductImage.isNull();
            } else if (obj.xSourceBorrower) {
                obj.xSourceBorrower->DrawExtras(g, artworkRatio, 2, true);
                ownPicture = obj.xSourceBorrower->HasUserIcon();
            }
            g.restore();
            if (ownPicture && !obj.HasRequestedLazyLoad) {
                obj.HasRequestedLazyLoad = true;
                if (events.LazyRequestImage)
                    events.LazyRequestImage(&obj);
            }
            DrawCellImage(g, Chosen(pRenderedShelfFullOverlay, scale), x, y, scale, pixelForPixel);
            if (cell.selected)
                DrawCellImage(g, Chosen(SelectedPicture(obj), scale), x, y, scale, pixelForPixel);
        }
        VMRect r = VMRects::Scale(obj.SelectionRect(), artworkRatio);
        r.Origin.X += x;
        r.Origin.Y += y;
        cell.rect = r;
        cell.hasRect = true;
        advance();
    }
    while (count < visiblePositions) {
        drawLayers(this, emptyShelf, x, y);
        advance();
    }
    // The spare column right of the last whole one (in a gallery narrower than a column, right of
    // the one cell a row shows).
    x = columnsForSums * cw;
    for (qint64 r = 0; r < visibleRows; ++r)
        drawLayers(this, emptyShelf, x, r * pitch + rowOffset);
    // Only what this paint drew stays.
    mComposed = std::move(composed);
    if (mMouseDown && mDragRect.Size.Width > 0 && mDragRect.Size.Height > 0) {
        g.setPen(QColor(0x55, 0x94, 0xD3));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(double(mDragRect.Origin.X), double(mDragRect.Origin.Y), double(mDragRect.Size.Width),
                          double(mDragRect.Size.Height)));
    }
}

// ---------------------------------------------------------------- input

bool GalleryViewCanvas::GalleryMouseDown(qint64 x, qint64 y, bool contextual)
{
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven) << "GalleryViewCanvas.MouseDown";
    if (contextual) {
        if (events.ConstructContextualMenu)
            events.ConstructContextualMenu(x, y);
        return false;
    }
    setFocus(Qt::MouseFocusReason);
    mMouseDown = true;
    mMouseDownPoint = VMRects::VMMakePoint(x, y);
    mDragInitialSelected.clear();
    mDraggingItems.clear();
    bool hit = false;
    const VMPoint p = mMouseDownPoint;
    for (qint64 i = mStartAtCell; i <= mEndAtCell && i < ItemCount(); ++i) {
        const Cell& cell = mContents[size_t(i)];
        mDragInitialSelected.push_back(cell.selected ? 1 : 0);
        if (cell.selected)
            mDraggingItems.push_back(i);
        if (cell.hasRect && VMRects::PointInRect(cell.rect, p)) {
            hit = true;
            if (!cell.selected) {
                mDraggingItems.assign(1, i);
                break;
            }
        }
    }
    if (!hit)
        mDraggingItems.clear();
    return true;
}

void GalleryViewCanvas::GalleryMouseDrag(qint64 x, qint64 y, bool shift)
{
    if (!mDraggingItems.empty()) {
        QList<QRect> rects;
        QList<ObjectPtr> objects;
        for (qint64 index : mDraggingItems) {
            if (index < 0 || index >= ItemCount())
                continue;
            const Cell& cell = mContents[size_t(index)];
            const QPoint topLeft = mapTo(window(), QPoint(int(cell.rect.Origin.X), int(cell.rect.Origin.Y)));
            rects.append(QRect(topLeft, QSize(int(cell.rect.Size.Width), int(cell.rect.Size.Height))));
            objects.append(cell.object);
        }
        if (events.DragRequested)
            events.DragRequested(rects, objects);
        return;
    }
    const VMPoint p = VMRects::VMMakePoint(x, y);
    if (VMRects::IsEqualTo(p, mMouseDownPoint) || VMRects::IsEqualTo(p, mDragPoint))
        return;
    mDragPoint = p;
    mDragRect = VMRects::VMMakeRect(std::min(mMouseDownPoint.X, p.X), std::min(mMouseDownPoint.Y, p.Y),
                                    std::abs(mMouseDownPoint.X - p.X), std::abs(mMouseDownPoint.Y - p.Y));
    bool changed = false;
    for (qint64 i = 0; i < ItemCount(); ++i) {
        Cell& cell = mContents[size_t(i)];
        bool value = cell.selected;
        const qint64 snapshot = i - mStartAtCell;
        const bool inSnapshot = snapshot >= 0 && snapshot < qint64(mDragInitialSelected.size());
        const bool initial = inSnapshot && mDragInitialSelected[size_t(snapshot)];
        if (Visible(i) && cell.hasRect && VMRects::IntersectsWith(cell.rect, mDragRect))
            value = shift ? (inSnapshot ? !initial : value) : true;
        else if (Visible(i))
            value = shift ? (inSnapshot ? initial : value) : false;
        else if (!shift)
            value = false;
        if (value != cell.selected) {
            SetCellSelected(cell, value);
            changed = true;
        }
    }
    repaint();
    if (changed && events.SelectionChanged)
        events.SelectionChanged();
}

void GalleryViewCanvas::GalleryMouseUp(qint64 x, qint64 y, bool shift)
{
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven) << "GalleryViewCanvas.EmulateMouseUp";
    bool changed = false;
    const VMPoint p = VMRects::VMMakePoint(x, y);
    if (VMRects::IsEqualTo(p, mMouseDownPoint)) {
        for (qint64 i = 0; i < ItemCount(); ++i) {
            Cell& cell = mContents[size_t(i)];
            const bool cur = cell.selected;
            bool value;
            if (Visible(i) && cell.hasRect && VMRects::PointInRect(cell.rect, p))
                value = shift ? !cur : true;
            else
                value = shift ? cur : false;
            if (value != cur) {
                SetCellSelected(cell, value);
                changed = true;
            }
        }
    }
    mDragRect = VMRects::VMMakeRect(0, 0, 0, 0);
    mMouseDown = false;
    repaint();
    if (changed && events.SelectionChanged)
        events.SelectionChanged();
}

bool GalleryViewCanvas::GalleryMouseWheel(qint64 deltaX, qint64 deltaY)
{
    const qint64 delta = deltaY != 0 ? deltaY : deltaX;
    SetScrollPosition(mScrollPosition + 20 * delta);
    return true;
}

bool GalleryViewCanvas::GalleryKeyDown(const QString& key)
{
    const int code = key.isEmpty() ? -1 : key.at(0).unicode();
    if ((code == 28 || code == 29) && mSelectedTally.cells > 0) {
        // The new selection is made in one step, announced once. The selected cells are counted,
        // so the walk ends at the last of them, and only the cells between the first and the last
        // can need clearing: a single selected cover is found without passing the covers after it.
        qint64 first = -1;
        qint64 last = -1;
        for (qint64 i = 0, seen = 0; i < ItemCount() && seen < mSelectedTally.cells; ++i)
            if (mContents[size_t(i)].selected) {
                if (first < 0)
                    first = i;
                last = i;
                ++seen;
            }
        if (first >= 0) {
            const qint64 found = code == 29 ? last : first;
            const qint64 target = code == 29 ? std::min(found + 1, ItemCount() - 1) : std::max<qint64>(found - 1, 0);
            const bool changed = mSelectedTally.cells != 1 || target != found;
            for (qint64 i = first; i <= last; ++i)
                if (i != target)
                    SetCellSelected(mContents[size_t(i)], false);
            SetCellSelected(mContents[size_t(target)], true);
            if (changed) {
                Repaint();
                if (events.SelectionChanged)
                    events.SelectionChanged();
            }
        }
    }
    return events.KeyDown ? events.KeyDown(key) : false;
}

void GalleryViewCanvas::Open()
{
    SetColumnWidth(175);
    if (events.Open)
        events.Open();
}

void GalleryViewCanvas::mousePressEvent(QMouseEvent* event)
{
    const qint64 x = qint64(event->position().x());
    const qint64 y = qint64(event->position().y());
    if (event->button() == Qt::RightButton) {
        // The menu opens at the press; Qt's context-menu event for the same click is not taken.
        GalleryMouseDown(x, y, true);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    mLeftPress = GalleryMouseDown(x, y, false);
    event->accept();
}

void GalleryViewCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (mLeftPress && (event->buttons() & Qt::LeftButton)) {
        GalleryMouseDrag(qint64(event->position().x()), qint64(event->position().y()),
                         event->modifiers() & Qt::ShiftModifier);
        return;
    }
    CanvasQOZ::mouseMoveEvent(event);
}

void GalleryViewCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !mLeftPress)
        return;
    mLeftPress = false;
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven) << "GalleryViewCanvas.MouseUp";
    GalleryMouseUp(qint64(event->position().x()), qint64(event->position().y()), event->modifiers() & Qt::ShiftModifier);
}

void GalleryViewCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && events.DoubleClick) {
        events.DoubleClick(qint64(event->position().x()), qint64(event->position().y()));
        return;
    }
    mousePressEvent(event);
}

void GalleryViewCanvas::wheelEvent(QWheelEvent* event)
{
    // 120 eighths of a degree per notch, three lines each.
    const QPoint angle = event->angleDelta();
    GalleryMouseWheel(-qint64(angle.x()) / 40, -qint64(angle.y()) / 40);
    event->accept();
}

void GalleryViewCanvas::keyPressEvent(QKeyEvent* event)
{
    if (GalleryKeyDown(InputControlsQOZ::KeyTextQOZ(event)))
        event->accept();
    else
        CanvasQOZ::keyPressEvent(event);
}

void GalleryViewCanvas::hideEvent(QHideEvent* event)
{
    // The flattened cells are for scrolling in view; a hidden gallery keeps none.
    mComposed.clear();
    CanvasQOZ::hideEvent(event);
}

void GalleryViewCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click was answered at its press; only the keyboard's menu key arrives here.
    if (event->reason() != QContextMenuEvent::Mouse && events.ConstructContextualMenu)
        events.ConstructContextualMenu(event->pos().x(), event->pos().y());
    event->accept();
}
