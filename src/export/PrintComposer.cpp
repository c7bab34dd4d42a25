#include "PrintComposer.h"

#include "BarcodeUPC.h"
#include "Engine.h"
#include "ItemFieldCatalogue.h"
#include "ProjectImagesStars.h"
#include "TK3Record.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Metrics of the painter's font on the painter's own device, so that a printer's resolution and
// a picture's give the sizes that are drawn.
QFontMetrics composerMetrics(const QPainter& g)
{
    return QFontMetrics(g.font(), g.device());
}

// The height of the text wrapped at the width; an empty text takes one line.
qint64 composerTextHeight(const QString& text, qint64 wrapWidth, const QPainter& g)
{
    const QFontMetrics metrics = composerMetrics(g);
    if (text.isEmpty())
        return metrics.height();
    const QRect bounds = metrics.boundingRect(QRect(0, 0, int(std::max<qint64>(1, wrapWidth)), 1 << 24),
                                              Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return std::max<qint64>(metrics.height(), bounds.height());
}

QStringList composerLines(const QString& value)
{
    QString normalised = value;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalised.split(QLatin1Char('\n'));
}

} // namespace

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
{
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

QPainter& PrintComposer::Drawing()
{
    if (mBreakPending) {
        // The next page may come with a painter of its own: the drawing settings go along.
        const QPainter& before = mTarget.Graphics();
        const QFont font = before.font();
        const QPen pen = before.pen();
        const QBrush brush = before.brush();
        const QPainter::RenderHints hints = before.renderHints();
        mTarget.NewPage();
        QPainter& after = mTarget.Graphics();
        after.setFont(font);
        after.setPen(pen);
        after.setBrush(brush);
        after.setRenderHints(hints, true);
        after.setRenderHints(~hints, false);
        mBreakPending = false;
        mPageHasContent = false;
    }
    if (!mPageHasContent) {
        mPageHasContent = true;
        ++mPagesUsed;
    }
    return mTarget.Graphics();
}

void PrintComposer::PrintItem(const TK3Record& item)
{
    const qint64 pageWidth = mTarget.PageWidth();
    qint64 x = mLeftMargin;
    qint64 valueColumn = 0;
    mPictureBottom = 0;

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
    QList<QPair<QString, QString>> values;
    {
        const QFontMetrics metrics = composerMetrics(mTarget.Graphics());
        for (const auto& [key, kind] : std::as_const(mOptions.fields)) {
            if (kind != -1 && kind != item.RecordType)
                continue;
            const QString label = ItemFieldCatalogue::DataProvider2English(key);
            const QString value = item.GetDataProviderValueAsDisplay(false, mLibrary, key);
            valueColumn = std::max<qint64>(valueColumn, metrics.horizontalAdvance(label + QLatin1Char(':')));
            if (!value.isEmpty())
                values.append({key, value});
        }
    }
    valueColumn = x + valueColumn + mLabelGap;

    // The header bar, with fully rounded ends.
    ApplyHeaderStyle();
    {
        const QFontMetrics metrics = composerMetrics(mTarget.Graphics());
        const QString name = item.GetItemName();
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
    const qint64 wrapWidth = pageWidth - valueColumn;
    for (const auto& [key, value] : std::as_const(values)) {
        const QString label = ItemFieldCatalogue::DataProvider2English(key) + QLatin1Char(':');
        const QStringList lines = composerLines(value);
        const bool stars = key == QLatin1String("RatingPersonal");
        const qint64 starHeight = stars ? ProjectImages::picGreyStarFull2x().height() / 2 : 0;
        const qint64 firstHeight = composerTextHeight(lines.first(), wrapWidth, mTarget.Graphics());
        PrintAdvance(firstHeight);
        {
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
        for (const QString& line : lines) {
            if (stars) {
                PrintAdvance(starHeight);
                Engine::DrawStarsImage(Drawing(), float(value.toDouble()), true, false, mY, 2, valueColumn);
                mTarget.Placed(PrintTarget::Element::Stars, QRect(int(valueColumn), int(mY), 75, int(starHeight)), value);
                mY = mY + starHeight + mLineGap;
                continue;
            }
            const qint64 lineHeight = composerTextHeight(line, wrapWidth, mTarget.Graphics());
            PrintAdvance(lineHeight);
            const QRect frame{int(valueColumn), int(mY), int(std::max<qint64>(1, wrapWidth)), int(lineHeight)};
            Drawing().drawText(frame, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, line);
            mTarget.Placed(PrintTarget::Element::Text, frame, line);
            mY = mY + lineHeight;
            mY += mLineGap;
        }
        if (key == QLatin1String("UPC") || key == QLatin1String("EAN")) {
            const qint64 band = 3 * composerTextHeight(lines.first(), wrapWidth, mTarget.Graphics());
            BarcodeUPC barcode;
            barcode.EANMode = key == QLatin1String("EAN");
            // Separators such as "0-36000-29145-2" are not part of the code, as in the item editor.
            barcode.Code = Engine::StripAllNonNumbers(value);
            barcode.DestinationHeight = qint64(band * mVScale * 12);
            barcode.MaximumWidth = 3 * barcode.DestinationHeight;
            if (barcode.Generate()) {
                const QImage& picture = barcode.LastBarcodeImage;
                PrintAdvance(band);
                const QRectF frame(double(valueColumn), double(mY), picture.width() / mHScale / 12.0,
                                   picture.height() / mVScale / 12.0);
                Drawing().drawImage(frame, picture);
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
