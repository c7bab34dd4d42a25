#include "PrintComposer.h"

#include "BarcodeUPC.h"
#include "DrawableText.h"
#include "Engine.h"
#include "ItemFieldCatalogue.h"
#include "ProjectImagesStars.h"
#include "TK3Record.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Metrics of the painter's font on the painter's own device, so that a printer's resolution and
// a picture's give the sizes that are drawn.
QFontMetrics composerMetrics(const QPainter& g)
{
    return QFontMetrics(g.font(), g.device());
}

// One line of a value: its text from start up to end, and where the next line begins, -1 after
// the last. CR LF, CR and LF each end a line; a value that ends in a line end ends with an empty
// line. Lines are read one at a time, so that a layout taken up inside a value reads nothing of
// it before the line it goes on at.
struct ValueLine {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = -1;
};

ValueLine composerLineAt(const QString& value, qsizetype start)
{
    const QChar* text = value.constData();
    const qsizetype size = value.size();
    qsizetype end = start;
    while (end < size && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
        ++end;
    if (end == size)
        return {start, end, -1};
    const bool crlf = text[end] == QLatin1Char('\r') && end + 1 < size && text[end + 1] == QLatin1Char('\n');
    return {start, end, end + (crlf ? 2 : 1)};
}

QString composerLineText(const QString& value, const ValueLine& line)
{
    return value.mid(line.start, line.end - line.start);
}

// Lays out one line of a value wrapped at the width: at spaces where it can, inside a word that is
// wider than the width on its own, so that nothing runs off the paper. The layout measures with
// the painter's font on the painter's device, as it will be drawn. A line holding a run too long
// to lay out at word boundaries in reasonable time breaks anywhere.
void composerWrap(QTextLayout& layout, qint64 wrapWidth)
{
    QTextOption option;
    option.setWrapMode(DrawableText::WrapModeFor(layout.text()));
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine())
        row.setLineWidth(double(std::max<qint64>(1, wrapWidth)));
    layout.endLayout();
}

// The height a printed line takes: a line of the font at least, more where a character of another
// font (an emoji, a script the font lacks) stands taller.
qint64 composerRowHeight(const QTextLine& row, const QFontMetrics& metrics)
{
    return std::max<qint64>(metrics.height(), qint64(std::ceil(row.height())));
}

// The height of one line of a value laid out wrapped: its printed lines, the font's leading
// between them; an empty line takes one line. With firstRowOnly, the first printed line's.
qint64 composerTextHeight(const QTextLayout& layout, const QFontMetrics& metrics, bool firstRowOnly = false)
{
    const int rows = firstRowOnly ? std::min(layout.lineCount(), 1) : layout.lineCount();
    qint64 height = 0;
    for (int row = 0; row < rows; ++row)
        height += composerRowHeight(layout.lineAt(row), metrics) + (row > 0 ? metrics.leading() : 0);
    return std::max<qint64>(height, metrics.height());
}

// Lines from this length on are kept laid out, a few of them: shorter ones are laid out again
// in less time than it takes to look them up.
constexpr qsizetype kKeptLineLength = 1000;
constexpr qsizetype kKeptLines = 2;

} // namespace

struct PrintComposer::WrappedLines {
    struct Line {
        QString text;
        QFont font;
        qint64 width = 0;
        int dpiX = 0;
        int dpiY = 0;
        std::shared_ptr<const QTextLayout> layout;
    };
    // The latest last.
    QList<Line> lines;
};

// The value of one field of one item, read once for the pages that go on inside it.
struct PrintComposer::SharedValue {
    const TK3Record* item = nullptr;
    qsizetype field = -1;
    QString value;
};

PrintComposer::PrintComposer(PrintTarget& target, const PrintOptions& options, double horizontalScale,
                             double verticalScale, const LibraryContents* library)
    : mTarget(target)
    , mOptions(options)
    , mLibrary(library)
    , mHScale(horizontalScale)
    , mVScale(verticalScale)
    , mLeftMargin(qint64(10 * horizontalScale))
    , mLineGap(qint64(4 * verticalScale))
    , mItemGap(qint64(8 * verticalScale))
    , mLabelGap(qint64(8 * horizontalScale))
    , mWrapped(std::make_shared<WrappedLines>())
    , mSharedValue(std::make_shared<SharedValue>())
{
}

QString PrintComposer::ValueAt(const TK3Record& item, qsizetype field)
{
    if (mSharedValue->item == &item && mSharedValue->field == field)
        return mSharedValue->value;
    QString value = item.GetDataProviderValueAsDisplay(false, mLibrary, mOptions.fields.at(field).first);
    *mSharedValue = {&item, field, value};
    return value;
}

std::shared_ptr<const QTextLayout> PrintComposer::Wrapped(const QString& line, qint64 wrapWidth)
{
    const QPainter& g = mTarget.Graphics();
    const int dpiX = g.device() ? g.device()->logicalDpiX() : 0;
    const int dpiY = g.device() ? g.device()->logicalDpiY() : 0;
    const bool kept = line.size() >= kKeptLineLength;
    if (kept) {
        for (const WrappedLines::Line& known : std::as_const(mWrapped->lines)) {
            if (known.width == wrapWidth && known.dpiX == dpiX && known.dpiY == dpiY && known.font == g.font()
                && known.text == line)
                return known.layout;
        }
    }
    auto layout = std::make_shared<QTextLayout>(line, g.font(), g.device());
    composerWrap(*layout, wrapWidth);
    if (kept) {
        mWrapped->lines.append({line, g.font(), wrapWidth, dpiX, dpiY, layout});
        while (mWrapped->lines.size() > kKeptLines)
            mWrapped->lines.removeFirst();
    }
    return layout;
}

void PrintComposer::ApplyStyle(const PrintTextStyle& style)
{
    QPainter& g = mTarget.Graphics();
    QFont font(style.fontName);
    const double size = style.size * mVScale;
    if (size > 0)
        font.setPointSizeF(size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    g.setFont(font);
    g.setPen(style.color);
}

void PrintComposer::ApplyHeaderStyle()
{
    ApplyStyle(mOptions.header);
}

void PrintComposer::ApplyFieldStyle()
{
    ApplyStyle(mOptions.field);
}

bool PrintComposer::PrintAdvance(qint64 needed)
{
    if (double(mY) + double(needed) <= double(mTarget.PageHeight()))
        return false;
    mY = 0;
    mPictureBottom = 0;
    // An empty page stays the current one: the element goes to its top.
    if (mPageHasContent)
        mBreakPending = true;
    return true;
}

void PrintComposer::CarryDrawing(QPainter& to, const QFont& font, const QPen& pen, const QBrush& brush,
                                 QPainter::RenderHints hints)
{
    to.setFont(font);
    to.setPen(pen);
    to.setBrush(brush);
    to.setRenderHints(hints, true);
    to.setRenderHints(~hints, false);
}

PrintComposer::State PrintComposer::TakeState()
{
    State state{mY, mPageHasContent, mBreakPending, mPagesUsed, {}, {}, {}, {}};
    const QPainter& g = mTarget.Graphics();
    if (g.isActive()) {
        state.font = g.font();
        state.pen = g.pen();
        state.brush = g.brush();
        state.hints = g.renderHints();
    }
    return state;
}

void PrintComposer::RestoreState(const State& state)
{
    mY = state.y;
    mPictureBottom = 0;
    mPageHasContent = state.pageHasContent;
    mBreakPending = state.breakPending;
    mPagesUsed = state.pagesUsed;
    QPainter& g = mTarget.Graphics();
    if (g.isActive())
        CarryDrawing(g, state.font, state.pen, state.brush, state.hints);
}

QPainter& PrintComposer::Drawing()
{
    if (mBreakPending) {
        if (mPageBreak) {
            // The note stands before the page begins, with the settings of the page being left.
            Place place = mPlace;
            place.state = TakeState();
            if (place.at != Place::At::ItemStart)
                *mSharedValue = {mItem, place.field, mFieldValue};
            mPageBreak(place);
        }
        // The next page may come with a painter of its own: the drawing settings go along.
        const QPainter& before = mTarget.Graphics();
        const QFont font = before.font();
        const QPen pen = before.pen();
        const QBrush brush = before.brush();
        const QPainter::RenderHints hints = before.renderHints();
        mTarget.NewPage();
        CarryDrawing(mTarget.Graphics(), font, pen, brush, hints);
        mBreakPending = false;
        mPageHasContent = false;
    }
    if (!mPageHasContent) {
        mPageHasContent = true;
        ++mPagesUsed;
    }
    return mTarget.Graphics();
}

void PrintComposer::PrintItem(const TK3Record& item, const Place* from)
{
    const qint64 pageWidth = mTarget.PageWidth();
    qint64 x = mLeftMargin;
    qint64 valueColumn = 0;
    mPictureBottom = 0;
    mItem = &item;
    mFieldValue.clear();
    mPlace = Place();
    const bool resumes = from && from->at != Place::At::ItemStart;

    if (resumes) {
        // Taken up where a page began: nothing before it is drawn or measured again.
        RestoreState(from->state);
        x = from->x;
        valueColumn = from->valueColumn;
    } else {
        PrintItemStart(item, x, valueColumn);
    }
    mPlace.x = x;
    mPlace.valueColumn = valueColumn;

    const qint64 wrapWidth = pageWidth - valueColumn;
    const qsizetype firstField = resumes ? from->field : 0;
    for (qsizetype field = firstField; field < mOptions.fields.size(); ++field) {
        const auto& [key, kind] = mOptions.fields.at(field);
        if (kind != -1 && kind != item.RecordType)
            continue;
        const Place* resume = resumes && field == firstField ? from : nullptr;
        const QString value = resume ? ValueAt(item, field) : item.GetDataProviderValueAsDisplay(false, mLibrary, key);
        if (value.isEmpty())
            continue;
        // A long value goes on over many pages: the layout stops once nothing more is wanted.
        if (mTarget.Done())
            return;
        mFieldValue = value;
        mPlace.field = field;
        const Place::At resumeAt = resume ? resume->at : Place::At::Label;
        const auto firstLine = [&value] { return composerLineText(value, composerLineAt(value, 0)); };
        const bool stars = key == QLatin1String("RatingPersonal");
        const qint64 starHeight = stars ? ProjectImages::picGreyStarFull2x().height() / 2 : 0;
        if (resumeAt == Place::At::Label) {
            const QString label = ItemFieldCatalogue::DataProvider2English(key) + QLatin1Char(':');
            // The label stands beside what comes first, on the same page.
            if (!resume)
                PrintAdvance(stars ? starHeight
                                   : composerTextHeight(*Wrapped(firstLine(), wrapWidth), composerMetrics(mTarget.Graphics()), true));
            mPlace.at = Place::At::Label;
            mPlace.lineStart = 0;
            mPlace.row = 0;
            QPainter& g = Drawing();
            QFont bold = g.font();
            const bool wasBold = bold.bold();
            bold.setBold(true);
            g.setFont(bold);
            const QFontMetrics metrics = composerMetrics(g);
            const qint64 labelWidth = metrics.horizontalAdvance(label);
            const QPoint at(int(valueColumn - mLabelGap - labelWidth), int(mY + metrics.ascent()));
            g.drawText(at, label);
            mTarget.Placed(PrintTarget::Element::Label, QRect(at.x(), int(mY), int(labelWidth), metrics.height()), label);
            bold.setBold(wasBold);
            g.setFont(bold);
        }
        if (resumeAt != Place::At::Barcode) {
            // The element a page was taken up at is drawn where it stood: its room was made.
            bool placed = resumeAt == Place::At::Row;
            int firstRow = placed ? resume->row : 0;
            for (qsizetype start = placed ? resume->lineStart : 0; start >= 0;) {
                const ValueLine at = composerLineAt(value, start);
                start = at.next;
                mPlace.at = Place::At::Row;
                mPlace.lineStart = at.start;
                if (stars) {
                    if (!placed)
                        PrintAdvance(starHeight);
                    placed = false;
                    mPlace.row = 0;
                    Engine::DrawStarsImage(Drawing(), float(value.toDouble()), true, false, mY, 2, valueColumn);
                    mTarget.Placed(PrintTarget::Element::Stars, QRect(int(valueColumn), int(mY), 75, int(starHeight)), value);
                    mY = mY + starHeight + mLineGap;
                    continue;
                }
                // A line too long for the column goes on over as many printed lines as it needs,
                // on the next page when the page is full, in the same column.
                const QString line = composerLineText(value, at);
                const QFontMetrics metrics = composerMetrics(mTarget.Graphics());
                const std::shared_ptr<const QTextLayout> wrapped = Wrapped(line, wrapWidth);
                const QTextLayout& layout = *wrapped;
                for (int r = firstRow; r < layout.lineCount(); ++r) {
                    if (mTarget.Done())
                        return;
                    const QTextLine row = layout.lineAt(r);
                    const qint64 leading = r > 0 ? metrics.leading() : 0;
                    const qint64 height = composerRowHeight(row, metrics);
                    if (placed)
                        placed = false;
                    else if (!PrintAdvance(leading + height))
                        mY += leading;
                    mPlace.row = r;
                    QPainter& g = Drawing();
                    // A page that keeps nothing needs only where the rows go, not their glyphs.
                    if (mTarget.Keeps())
                        row.draw(&g, QPointF(double(valueColumn), double(mY) - row.y()));
                    const QString text = line.mid(row.textStart(), row.textLength());
                    mTarget.Placed(PrintTarget::Element::Text,
                                   QRect(int(valueColumn), int(mY), int(std::ceil(row.naturalTextWidth())), int(height)),
                                   text);
                    mY += height;
                }
                firstRow = 0;
                mY += mLineGap;
            }
        }
        if (key == QLatin1String("UPC") || key == QLatin1String("EAN")) {
            qint64 band = 3 * composerTextHeight(*Wrapped(firstLine(), wrapWidth), composerMetrics(mTarget.Graphics()));
            BarcodeUPC barcode;
            barcode.EANMode = key == QLatin1String("EAN");
            // Separators such as "0-36000-29145-2" are not part of the code, as in the item editor.
            barcode.Code = Engine::StripAllNonNumbers(value);
            barcode.DestinationHeight = qint64(band * mVScale * 12);
            // The barcode is three times as wide as high, and its height follows the wrapped
            // value: at a large text size or beside a large picture it would run off the paper.
            // Then it is scaled down, in proportion, to the room right of the value column.
            const qint64 highest = wrapWidth > 0 ? qint64(double(wrapWidth) * mHScale * 12 / 3) : 0;
            if (barcode.DestinationHeight > highest) {
                barcode.DestinationHeight = highest;
                band = qint64(std::ceil(double(highest) / (mVScale * 12)));
            }
            barcode.MaximumWidth = 3 * barcode.DestinationHeight;
            if (barcode.DestinationHeight > 0 && barcode.Accepts()) {
                if (resumeAt != Place::At::Barcode)
                    PrintAdvance(band);
                mPlace.at = Place::At::Barcode;
                // Drawn as the picture made at twelve times the printed size would be, scaled down,
                // but as shapes: a picture of that size costs tens of kilobytes a barcode.
                const QRectF frame = barcode.Draw(Drawing(), QPointF(double(valueColumn), double(mY)),
                                                  1.0 / (mHScale * 12.0), 1.0 / (mVScale * 12.0));
                mTarget.Placed(PrintTarget::Element::Barcode, frame.toRect(), barcode.Code);
                mY = mY + band + mLineGap;
            }
        }
        mY = mY - mLineGap;
    }

    mY = std::max(mY, mPictureBottom) + mItemGap;
    if (mOptions.oneItemPerPage)
        PrintAdvance(mTarget.PageHeight() + 1);
}

void PrintComposer::PrintItemStart(const TK3Record& item, qint64& x, qint64& valueColumn)
{
    const qint64 pageWidth = mTarget.PageWidth();
    if (mOptions.includePicture) {
        const double base = mOptions.hugePicture ? 256 : 96;
        QImage picture = item.GetItemImageForDisplay(false, qint64(base * mHScale * 4), qint64(base * mVScale * 4), 0,
                                                     false);
        if (!picture.isNull()) {
            PrintAdvance(picture.height() / 4);
            QPainter& g = Drawing();
            const QRect frame(int(x), int(mY), picture.width() / 4, picture.height() / 4);
            g.drawImage(frame, picture);
            mTarget.Placed(PrintTarget::Element::Picture, frame, QString());
            mPictureBottom = picture.height() / 4 + mY;
            x = picture.width() / 4 + x + mLeftMargin;
        }
    }

    // The label column: every field of the item's kind counts, shown or not.
    ApplyFieldStyle();
    {
        const QFontMetrics metrics = composerMetrics(mTarget.Graphics());
        for (const auto& [key, kind] : std::as_const(mOptions.fields)) {
            if (kind != -1 && kind != item.RecordType)
                continue;
            const QString label = ItemFieldCatalogue::DataProvider2English(key);
            valueColumn = std::max<qint64>(valueColumn, metrics.horizontalAdvance(label + QLatin1Char(':')));
        }
    }
    valueColumn = x + valueColumn + mLabelGap;

    // The header bar, with fully rounded ends.
    ApplyHeaderStyle();
    {
        const QFontMetrics metrics = composerMetrics(mTarget.Graphics());
        // Only the start of a long title can show on the bar: the rest is not laid out. The bar is
        // one line, so a line end in the name stands as a blank, as in the list; a line end drawn
        // at a point would show as nothing and run the words together.
        const QString name = ItemFieldCatalogue::SingleLine(DrawableText::Prefix(item.GetItemName()));
        const qint64 titleWidth = metrics.horizontalAdvance(name);
        const qint64 lineHeight = metrics.height();
        const qint64 barHeight = qint64(lineHeight + 4 * mVScale);
        PrintAdvance(barHeight);
        QPainter& g = Drawing();
        const qint64 barWidth = std::min<qint64>(titleWidth + barHeight, pageWidth - x);
        const QRect bar{int(x), int(mY), int(barWidth), int(barHeight)};
        g.save();
        g.setPen(Qt::NoPen);
        g.setBrush(mOptions.headerBackground);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.drawRoundedRect(bar, barHeight / 2.0, barHeight / 2.0);
        g.restore();
        mTarget.Placed(PrintTarget::Element::HeaderBar, bar, QString());
        ApplyHeaderStyle();
        const qint64 baseline = qint64(metrics.ascent() + mY + barHeight / 2.0 - lineHeight / 2.0);
        // A name that fits stands whole; a longer one is shortened to the bar.
        const qint64 room = barWidth - barHeight;
        const QString shown = titleWidth <= room
            ? name
            : metrics.elidedText(name, Qt::ElideRight, int(std::max<qint64>(0, room)));
        const QPoint at(int(x + barHeight / 2), int(baseline));
        g.drawText(at, shown);
        mTarget.Placed(PrintTarget::Element::HeaderText,
                       QRect(at.x(), int(baseline - metrics.ascent()), metrics.horizontalAdvance(shown), int(lineHeight)),
                       shown);
        mY = mY + barHeight + mLineGap;
    }

    ApplyFieldStyle();
}
