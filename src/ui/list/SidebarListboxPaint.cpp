// The painting half of SidebarListbox: the per-cell paint sequence, the background painters of
// every style, the text style and the cell text, and the check-box pictures.
#include "SidebarListbox.h"

#include "CoreBasicUIWindow.h"
#include "ExtensionGraphicsDraw.h"
#include "SidebarListboxDelegate.h"
#include "SidebarListboxGraphics.h"
#include "SidebarListboxModel.h"
#include "GlobalMethods.h"
#include "ProjectImagesControls.h"
#include "UniversalExtension.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <optional>

namespace {

QColor Rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

QColor Rgb(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

QColor Blend(const QColor& first, const QColor& last, double t)
{
    auto mix = [t](int a, int b) { return int(std::trunc(double(a) * (1.0 - t) + double(b) * t)); };
    return QColor(mix(first.red(), last.red()), mix(first.green(), last.green()), mix(first.blue(), last.blue()));
}

// A vertical colour ramp, one line per y from yFirst to yLast (both included), each line's colour
// blended from first to last by its distance from the first line. A ramp without height has no
// blend to show and draws nothing.
void Ramp(SidebarListboxGraphics& g, double yFirst, double yLast, double x1, double x2, const QColor& first,
          const QColor& last)
{
    const double span = yLast - yFirst;
    if (span <= 0)
        return;
    const QColor kept = g.DrawingColor;
    for (double y = yFirst; y <= yLast; y += 1) {
        g.DrawingColor = Blend(first, last, (y - yFirst) / span);
        g.DrawLine(x1, y, x2, y);
    }
    g.DrawingColor = kept;
}

} // namespace

bool SidebarListbox::IsDarkMode() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

bool SidebarListbox::WindowActive() const
{
    return isActiveWindow() && isEnabled() && CoreBasicUI::ParentsEnabledQOZ(this);
}

bool SidebarListbox::Focused() const
{
    return isActiveWindow() && isEnabled() && HasFocus && CoreBasicUI::ParentsEnabledQOZ(this);
}

QColor SidebarListbox::HighlightColor() const
{
    return Focused() ? CoreBasicUI::DarkHighlightColor : CoreBasicUI::InactiveHighlightColor;
}

PictureQOZ SidebarListbox::GetCheckboxImage(bool checked) const
{
    // Every call hands out a new pair sharing the program's pictures.
    using namespace ProjectImages;
    const bool dark = mBackgroundStyle == 4 || mBackgroundStyle == 5;
    if (dark)
        return checked ? PictureQOZ(imgDarkCheckboxCheckedNormal(), imgDarkCheckboxCheckedNormal2x())
                       : PictureQOZ(imgDarkCheckboxUnCheckedNormal(), imgDarkCheckboxUnCheckedNormal2x());
    return checked ? PictureQOZ(picFlatCheckboxOn(), picFlatCheckboxOn2x())
                   : PictureQOZ(picFlatCheckboxOff(), picFlatCheckboxOff2x());
}

// ---------------------------------------------------------------- view painting

void SidebarListbox::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Every cell is the list's own: no style panel, focus frame or branch is drawn.
    for (int c = 0; c < m_model->columns(); ++c) {
        if (header()->isSectionHidden(c))
            continue;
        QStyleOptionViewItem opt = option;
        opt.rect = QRect(columnViewportPosition(c), option.rect.y(), columnWidth(c), option.rect.height());
        m_delegate->paint(painter, opt, m_model->index(index.row(), c));
    }
    auto* self = const_cast<SidebarListbox*>(this);
    const SidebarListboxModel::Row& r = m_model->row(index.row());
    if (AllowExpandableRows && r.expandable && !self->VisualRowIsEntireListHeaderQOZ(index.row())) {
        painter->save();
        painter->translate(columnViewportPosition(0), option.rect.y());
        SidebarListboxGraphics g(painter, columnWidth(0), option.rect.height(), font());
        self->PaintDisclosure(g, index.row());
        painter->restore();
    }
}

void SidebarListbox::PaintDisclosure(SidebarListboxGraphics& g, qint64 row)
{
    const bool open = m_model->row(int(row)).expanded;
    const double m = double(DefaultRowHeight()) / 2;
    g.DrawingColor = IsDarkMode() || mBackgroundStyle == 3 || mBackgroundStyle == 4 || mBackgroundStyle == 5
                         ? Rgb(200, 200, 200)
                         : Rgb(110, 110, 110);
    if (open)
        g.FillPolygon({5, qint64(m - 2), 15, qint64(m - 2), 10, qint64(m + 4)});
    else
        g.FillPolygon({7, qint64(m - 5), 13, qint64(m), 7, qint64(m + 5)});
}

void SidebarListbox::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    QPainter painter(viewport());
    PaintExtraRows(painter);
}

void SidebarListbox::PaintExtraRows(QPainter& painter)
{
    // The painters also draw the area below the last row, so stripes run down the whole list.
    const qint64 rh = DefaultRowHeight();
    if (rh <= 0)
        return;
    qint64 row = ListCount();
    qint64 y = (row - ScrollPosition()) * rh;
    if (y < 0) {
        row += (-y + rh - 1) / rh;
        y = (row - ScrollPosition()) * rh;
    }
    for (; y < viewport()->height(); y += rh, ++row) {
        for (int c = 0; c < m_model->columns(); ++c) {
            if (header()->isSectionHidden(c))
                continue;
            m_delegate->paintCell(&painter, QRect(columnViewportPosition(c), int(y), columnWidth(c), int(rh)), row, c);
        }
    }
}

// ---------------------------------------------------------------- the cell paint sequence

bool SidebarListbox::Event_CellBackgroundPaint(SidebarListboxGraphics& g, qint64 row, qint64 column)
{
    if (column == 0 && row == ScrollPosition())
        UpdateScrollbar();
    const bool inBounds = RowInBounds(row);
    const bool highlighted =
        !RowIsHeader(row) && inBounds && (Selected(row) || mDragHighlightRow == row);
    const qint64 scale = qMax<qint64>(1, qint64(std::trunc(devicePixelRatioF())));
    SetProperListTextStyle(g, row, column);
    const bool dark = IsDarkMode();
    switch (mBackgroundStyle) {
    case 1:
        if (dark)
            PaintBackground_Dark(g, row, column);
        else
            PaintBackground_Striped(g, row, column, false);
        break;
    case 2: PaintBackground_SourcesList(g, row, column); break;
    case 3: PaintBackground_Dark(g, row, column); break;
    case 4: PaintBackground_Duranium(g, row, column, false); break;
    case 5: PaintBackground_Duranium(g, row, column, true); break;
    case 6: PaintBackground_Striped(g, row, column, true); break;
    case 7: PaintBackground_MessagesApp(g, row, column); break;
    case 8:
        if (dark)
            PaintBackground_Dark(g, row, column);
        else
            PaintBackground_Minimal(g, row, column);
        break;
    case 9: PaintBackground_MinimalRounded(g, row, column); break;
    default: PaintBackground_Default(g, row, column); break;
    }
    if (mHasRightBorder && column == ColumnCount() - 1) {
        g.DrawingColor = dark ? palette().color(QPalette::Mid) : Rgb(195, 195, 195);
        g.DrawLine(g.Width - 1, 0, g.Width - 1, g.Height - 1);
    }
    double x = double(AbsoluteCellIndentQOZ(row, column));
    qint64 rightIndent = AbsoluteCellTextRightIndentQOZ(row, column);
    const qint64 rh = DefaultRowHeight();
    if (CellInBounds(row, column) && !VisualRowIsEntireListHeaderQOZ(row)) {
        if (CellHasCheckboxQOZ(row, column)) {
            const PictureQOZ box = GetCheckboxImage(CellCheck(row, column));
            const qint64 y = qint64(std::trunc(double(rh - box.Pic.height()) / 2));
            ExtensionGraphics::DrawPictureQOZ(g.Painter(), box, qint64(x), y, scale);
            x += box.Pic.width() + 4;
        }
        if (RowShowCount(row) && column == ColumnCount() - 1)
            PaintCountBadge(g, row, x, rightIndent, highlighted);
    }
    SetProperListTextStyle(g, row, column);
    if (events.CellBackgroundPaint)
        events.CellBackgroundPaint(g, row, column);
    SetProperListTextStyle(g, row, column);
    if (inBounds && ColumnInBounds(column)) {
        const double tx = double(AbsoluteCellTextIndentQOZ(row, column));
        SidebarListboxGraphics sub = g.Clip(tx, 0, g.Width - tx - double(rightIndent), g.Height);
        const bool suppress = inBounds && RowIsHeader(row) && Selected(row);
        PaintCellText(sub, row, column, suppress);
    }
    if (CellInBounds(row, column)) {
        // The header drawn over the top visible row shows row 0's picture, as it shows its texts.
        const qint64 pictureRow = VisualRowIsEntireListHeaderQOZ(row) ? 0 : row;
        PictureQOZ picture = RowPictureRetina(pictureRow, true);
        const bool here = (CustomRowPictureColumn == -1 && column == 0) || CustomRowPictureColumn == column;
        if (!picture.isNull() && here) {
            if (dark && RowPicturesAreInvertable) {
                picture.Pic.invertPixels();
                picture.Pic2x.invertPixels();
            }
            const qint64 y = qint64(std::trunc(double(rh - picture.Pic.height()) / 2));
            ExtensionGraphics::DrawPictureQOZ(g.Painter(), picture, qint64(x), y, scale);
        }
    }
    return true;
}

void SidebarListbox::PaintCountBadge(SidebarListboxGraphics& g, qint64 row, double& x, qint64& rightIndent,
                                     bool highlighted)
{
    const QVariant value = RowCountBoxValue(row);
    QString text;
    const bool numeric = value.typeId() == QMetaType::QString ? UniversalExtension::IsNumericQOZ(value.toString())
                                                             : (value.canConvert<double>() && value.isValid() &&
                                                                value.typeId() != QMetaType::Bool);
    if (numeric)
        text = QString::number(value.toDouble(), 'g', 15);
    else
        text = value.toString();
    g.FontName = QStringLiteral("SmallSystem");
    g.FontSize = double(GlobalMethods::Win32FixFontSize(g.FontName, 0));
    g.Bold = true;
    g.Underline = false;
    const qint64 badgeWidth = qint64(std::trunc(g.TextWidth(text))) + 14;
    const qint64 badgeHeight = qint64(std::trunc(g.TextHeight() + 2));
    const qint64 slot = badgeWidth + 4;
    if (g.Width - x - double(slot) <= 0)
        return;
    const qint64 rh = DefaultRowHeight();
    const bool active = WindowActive();
    std::optional<QColor> fill;
    QColor textColor;
    switch (mBackgroundStyle) {
    case 4:
    case 5:
        fill = highlighted ? Rgb(255, 255, 255) : Rgb(68, 79, 92);
        textColor = highlighted ? Rgb(68, 79, 92) : Rgb(255, 255, 255);
        break;
    case 8:
        if (highlighted)
            fill = Rgb(255, 255, 255);
        textColor = Rgb(66, 137, 214);
        break;
    case 2:
        if (highlighted)
            fill = active ? Rgb(66, 71, 81) : Rgb(62, 62, 62);
        else
            fill = active ? Rgb(92, 95, 98) : Rgb(100, 100, 100);
        textColor = active ? Rgb(212, 218, 213) : Rgb(195, 195, 195);
        break;
    default:
        fill = highlighted ? Rgb(255, 255, 255) : (IsDarkMode() ? palette().color(QPalette::PlaceholderText)
                                                                : Rgb(136, 152, 188));
        textColor = highlighted ? Rgb(66, 137, 214) : Rgb(255, 255, 255);
        break;
    }
    const double left = g.Width - double(slot) - double(rightIndent);
    if (fill) {
        g.DrawingColor = *fill;
        g.FillRoundRect(left, double(rh - badgeHeight) / 2, double(badgeWidth), double(badgeHeight),
                        double(badgeHeight), double(badgeHeight));
    }
    g.DrawingColor = textColor;
    const qint64 d = qint64(std::trunc(double(rh) - g.TextHeight())) / 2;
    const double ty = std::trunc(g.FontAscent() + double(d));
    g.DrawText(text, left + 7, ty, 0, false);
    rightIndent += slot;
}

// ---------------------------------------------------------------- text

void SidebarListbox::SetProperListTextStyle(SidebarListboxGraphics& g, qint64 row, qint64 column)
{
    TextShadowEnabled = false;
    g.FontName = mCellTextFont;
    g.FontSize = double(mCellFontSize);
    g.Bold = false;
    g.Italic = false;
    g.Underline = false;
    g.DrawingColor = palette().color(QPalette::Text);
    g.PenSize = 1;

    const bool inBounds = RowInBounds(row);
    const bool header = inBounds && RowIsHeader(row);
    const bool listHeader = VisualRowIsEntireListHeaderQOZ(row);
    const bool selected = inBounds && Selected(row);
    const bool dragTarget = mDragHighlightRow == row;
    const bool dark = IsDarkMode();
    const QColor white = Rgb(255, 255, 255);
    const QColor black = Rgb(0, 0, 0);

    if (dark && (header || listHeader)) {
        g.DrawingColor = white;
        if (inBounds && header) {
            g.Bold = true;
            if (listHeader)
                g.FontSize = 12;
        }
    } else if (mBackgroundStyle == 4 || mBackgroundStyle == 5) {
        const bool small = g.FontName == QLatin1String("SmallSystem");
        g.FontName = QStringLiteral("Helvetica Neue");
        if (g.FontSize == 0)
            g.FontSize = small ? 11 : 13;
        g.DrawingColor = Rgb(214, 230, 255);
        if (selected) {
            TextShadowEnabled = true;
            TextShadowColor = Rgb(28, 31, 36);
        }
    } else if (mBackgroundStyle == 3 || (mBackgroundStyle == 1 && dark)) {
        g.DrawingColor = white;
        if (header) {
            g.Bold = true;
            if (listHeader)
                g.FontSize = 12;
        }
    } else if (mBackgroundStyle == 1) {
        if (header && listHeader) {
            g.FontSize = 12;
            if (column == m_headingIndex) {
                g.DrawingColor = white;
                g.Bold = true;
            } else {
                g.DrawingColor = Rgb(51, 51, 51);
            }
        } else if (inBounds && RowDataForRead(row).RowIsHeader) {
            g.DrawingColor = white;
            g.Bold = true;
        } else if (selected) {
            g.DrawingColor = Focused() ? white : black;
        } else {
            g.DrawingColor = black;
        }
    } else if (mBackgroundStyle == 2) {
        if (!inBounds) {
            // base attributes
        } else if (header) {
            g.FontName = QStringLiteral("SmallSystem");
            g.FontSize = 11;
            g.Bold = true;
            g.DrawingColor = dark ? palette().color(QPalette::Text) : Rgb(100, 100, 100);
            TextShadowEnabled = false;
        } else if (dragTarget) {
            g.FontSize = FontSize();
            g.DrawingColor = dark ? palette().color(QPalette::Text) : white;
        } else if (selected) {
            g.FontSize = FontSize();
            g.DrawingColor = dark ? (WindowActive() ? palette().color(QPalette::Text)
                                                    : palette().color(QPalette::Disabled, QPalette::Text))
                                  : Rgb(47, 49, 52);
            TextShadowEnabled = false;
        } else {
            g.FontSize = FontSize();
        }
    } else if (mBackgroundStyle == 7) {
        if (inBounds) {
            g.FontName = QStringLiteral("Helvetica Neue");
            g.FontSize = 14;
            g.Bold = true;
            SmallTextFontFont = QStringLiteral("Helvetica Neue");
            SmallTextFontSize = 12;
            if (dark) {
                g.DrawingColor = WindowActive() ? palette().color(QPalette::Text)
                                                : palette().color(QPalette::Disabled, QPalette::Text);
            } else {
                g.DrawingColor = black;
                TextShadowEnabled = true;
                SmallTextShadowEnabled = true;
                if (selected) {
                    TextShadowColor = Rgb(227, 234, 248);
                    SmallTextColor = Rgb(62, 66, 74);
                    SmallTextShadowColor = Rgb(225, 231, 245);
                } else {
                    TextShadowColor = white;
                    SmallTextColor = Rgb(102, 102, 102);
                    SmallTextShadowColor = white;
                }
            }
        }
    } else {
        if (dark)
            g.DrawingColor = white;
        else
            g.DrawingColor = selected && Focused() ? white : black;
    }

    if (inBounds && !selected) {
        const SidebarListboxData& r = RowDataForRead(row);
        if (r.UseAltRowTextColor)
            g.DrawingColor = r.RowTextColor;
    }
    if (inBounds && ColumnInBounds(column)) {
        if (const SidebarListboxModel::Cell* c = m_model->cellIfAny(int(row), int(column))) {
            g.Bold = g.Bold || c->bold;
            g.Italic = g.Italic || c->italic;
            g.Underline = g.Underline || c->underline;
        }
    }
}

void SidebarListbox::PaintCellText(SidebarListboxGraphics& g, qint64 row, qint64 column, bool suppressEvent)
{
    if (VisualRowIsEntireListHeaderQOZ(row))
        row = 0;
    if (!RowInBounds(row))
        return;
    const QString text = SidebarListboxGraphics::ShownPart(m_model->text(int(row), int(column)));
    qint64 alignment = ColumnAlignment(column);
    if (const SidebarListboxModel::Cell* c = m_model->cellIfAny(int(row), int(column)); c && c->alignment != 0)
        alignment = c->alignment;
    if (mBackgroundStyle == 5 && Selected(row))
        alignment = 2;
    SetProperListTextStyle(g, row, column);
    const double t = g.TextWidth(text);
    double x = 0;
    double space = g.Width;
    // Decimal alignment has no placement of its own; it draws as right alignment so the text shows.
    if (alignment == 3 || alignment == 4) {
        x = std::trunc(g.Width - t - 4);
        space = std::trunc(g.Width - x);
    } else if (alignment == 2) {
        x = std::trunc((g.Width - t) / 2);
        space = std::trunc(g.Width - x);
    }
    const double rh = double(DefaultRowHeight());
    const double a = g.FontAscent();
    double y;
    const double h = text.isEmpty() ? 0 : std::trunc(g.TextHeight(text, 1000000));
    if (text.isEmpty() || rh < h)
        y = std::trunc(a + (rh - a) / 2);
    else
        y = std::trunc(a + (rh - h) / 2);
    bool handled = false;
    if (!suppressEvent && events.CellTextPaint)
        handled = events.CellTextPaint(g, row, column, qint64(x), qint64(y));
    if (handled || space < 1)
        return;
    if (TextShadowEnabled) {
        const QColor kept = g.DrawingColor;
        g.DrawingColor = TextShadowColor;
        g.DrawText(text, x, y + 1, space, true);
        g.DrawingColor = kept;
    }
    g.DrawText(text, x, y, space, true);
}

// ---------------------------------------------------------------- painters

void SidebarListbox::PaintGradient(SidebarListboxGraphics& g, const QColor& topLine, const QColor& first,
                                   const QColor& last)
{
    const qint64 n = qint64(std::trunc(g.Height));
    // A context without height has no lines to blend between.
    if (n <= 0)
        return;
    for (qint64 i = 0; i <= n; ++i) {
        g.DrawingColor = Blend(first, last, double(i) / double(n));
        g.DrawLine(-1, double(i), g.Width + 1, double(i));
    }
    g.DrawingColor = topLine;
    g.DrawLine(-1, 0, g.Width + 1, 0);
}

void SidebarListbox::PaintBackground_Default(SidebarListboxGraphics& g, qint64 row, qint64)
{
    if (!RowInBounds(row) || VisualRowIsEntireListHeaderQOZ(row) || RowIsHeader(row))
        return;
    g.DrawingColor = Selected(row) ? HighlightColor() : Rgb(255, 255, 255);
    g.FillRect(0, 0, g.Width, g.Height);
}

void SidebarListbox::PaintBackground_SourcesList(SidebarListboxGraphics& g, qint64 row, qint64)
{
    const bool dark = IsDarkMode();
    const bool active = WindowActive();
    g.DrawingColor = dark ? palette().color(QPalette::Base) : (active ? Rgb(235, 237, 242) : Rgb(244, 244, 244));
    g.FillRect(0, 0, g.Width, g.Height);
    if (!RowInBounds(row) || RowIsHeader(row))
        return;
    if (mDragHighlightRow == row) {
        g.DrawingColor = dark ? palette().color(QPalette::Highlight) : Rgb(0, 118, 255);
        g.FillRect(0, 0, g.Width, g.Height);
    } else if (Selected(row)) {
        if (WindowActive())
            g.DrawingColor = dark ? palette().color(QPalette::Highlight) : Rgb(203, 208, 217);
        else
            g.DrawingColor = dark ? palette().color(QPalette::Inactive, QPalette::Highlight) : Rgb(195, 195, 195);
        g.FillRect(0, 0, g.Width, g.Height);
    }
}

void SidebarListbox::PaintBackground_MessagesApp(SidebarListboxGraphics& g, qint64 row, qint64)
{
    if (IsDarkMode())
        return;
    const double rh = double(DefaultRowHeight());
    g.DrawingColor = Rgb(239, 239, 239);
    g.FillRect(0, 0, g.Width, g.Height);
    if (RowInBounds(row) && Selected(row)) {
        g.DrawingColor = Rgb(207, 214, 229);
        g.DrawLine(-1, 0, g.Width + 2, 0);
        g.DrawingColor = Rgb(146, 149, 173);
        g.DrawLine(-1, rh - 1, g.Width + 2, rh - 1);
        Ramp(g, 1, rh - 2, -1, -1 + std::trunc(g.Width + 2), Rgb(190, 198, 215), Rgb(165, 175, 192));
    } else {
        g.DrawingColor = Rgb(251, 251, 251);
        g.DrawLine(-1, 0, g.Width + 2, 0);
        g.DrawingColor = Rgb(211, 206, 202);
        g.DrawLine(-1, rh - 1, g.Width + 2, rh - 1);
    }
}

void SidebarListbox::PaintBackground_Minimal(SidebarListboxGraphics& g, qint64 row, qint64 column)
{
    const double rh = double(DefaultRowHeight());
    g.DrawingColor = Rgb(255, 255, 255);
    g.FillRect(0, 0, g.Width, g.Height);
    const bool inBounds = RowInBounds(row);
    if (mShowGridLines && row != 0 && inBounds) {
        g.DrawingColor = Rgb(204, 204, 204);
        const double x2 = column == ColumnCount() - 1 ? std::trunc(g.Width - 8) : std::trunc(g.Width);
        const double x1 = column == 0 ? double(AbsoluteCellIndentQOZ(row - 1, 0)) : 0;
        g.DrawLine(x1, 0, x2, 0);
    }
    if (!inBounds || RowIsHeader(row))
        return;
    if (mDragHighlightRow == row) {
        g.DrawingColor = Rgb(77, 115, 212);
        g.FillRoundRect(1, 0, g.Width - 2, rh, 8, 8);
        if (!Selected(row)) {
            g.DrawingColor = Rgb(207, 223, 243);
            g.FillRoundRect(3, 2, g.Width - 6, rh - 4, 8, 8);
        }
    } else if (Selected(row)) {
        if (WindowActive())
            PaintGradient(g, Rgb(161, 177, 201), Rgb(176, 191, 215), Rgb(128, 150, 182));
        else
            PaintGradient(g, Rgb(168, 168, 168), Rgb(193, 193, 193), Rgb(156, 156, 156));
    }
}

void SidebarListbox::PaintBackground_MinimalRounded(SidebarListboxGraphics& g, qint64 row, qint64 column)
{
    const double rh = double(DefaultRowHeight());
    const bool odd = row % 2 != 0;
    g.DrawingColor = odd ? OddRowColor : EvenRowColor;
    g.FillRect(0, 0, g.Width, rh);
    const bool selected = RowInBounds(row) && Selected(row);
    if (selected && CellInBounds(row, column)) {
        g.DrawingColor = HighlightColor();
        double left = 0;
        double right = 0;
        if (column == 0) {
            g.FillOval(4, 0, rh, rh);
            left = std::trunc(rh / 2 + 4);
        }
        if (column == ColumnCount() - 1) {
            g.FillOval(g.Width - rh - 4, 0, rh, rh);
            right = std::trunc(rh / 2 + 4);
        }
        const double width = std::trunc(g.Width - left - right);
        if (width > 0)
            g.FillRect(left, 0, width, rh);
    }
    if (mShowGridLines && !VisualRowIsEntireListHeaderQOZ(row) && !selected && !RowIsHeader(row)) {
        const double wa = double(ColumnWidthActual(column));
        const QColor light = odd ? Rgb(254, 254, 254) : Rgb(245, 247, 251);
        const QColor darkLine = odd ? Rgb(232, 233, 232) : Rgb(226, 229, 233);
        g.DrawingColor = light;
        g.DrawLine(0, 0, g.Width, 0);
        g.DrawingColor = darkLine;
        g.DrawLine(0, rh - 1, g.Width, rh - 1);
        g.DrawingColor = light;
        g.DrawLine(wa - 1, 0, wa - 1, rh - 1);
        g.DrawingColor = darkLine;
        g.DrawLine(wa - 2, 0, wa - 2, rh - 1);
    }
}

void SidebarListbox::PaintBackground_Duranium(SidebarListboxGraphics& g, qint64 row, qint64, bool pill)
{
    const double rh = double(DefaultRowHeight());
    g.DrawingColor = Rgb(32, 38, 48);
    g.FillRect(0, 0, g.Width, g.Height);
    const bool inBounds = RowInBounds(row);
    if (mShowGridLines && row != 0 && inBounds) {
        g.DrawingColor = Rgb(14, 16, 20);
        g.DrawLine(0, 0, g.Width, 0);
        g.DrawingColor = Rgb(46, 53, 64);
        g.DrawLine(0, 1, g.Width, 1);
    }
    const bool highlighted = !RowIsHeader(row) && inBounds && (Selected(row) || mDragHighlightRow == row);
    if (!highlighted)
        return;
    if (!pill) {
        const bool active = WindowActive();
        g.DrawingColor = active ? Rgb(98, 144, 217) : Rgb(154, 154, 154);
        g.DrawLine(0, 0, g.Width - 1, 0);
        g.DrawingColor = active ? Rgb(20, 43, 80) : Rgb(46, 46, 46);
        g.DrawLine(0, g.Height - 1, g.Width - 1, g.Height - 1);
        Ramp(g, 1, rh - 2, -1, -1 + std::trunc(g.Width + 2), active ? Rgb(49, 103, 194) : Rgb(115, 115, 115),
             active ? Rgb(28, 66, 132) : Rgb(75, 75, 75));
        return;
    }
    // The rounded pill: a blue blend inside a soft white outline, ends fully round.
    const double th = g.TextHeight();
    const double h = std::trunc(th * 2) > rh ? rh : std::trunc(th * 2);
    const double w = std::trunc(g.Width - 4);
    if (w <= 0 || h <= 0)
        return;
    QPainter& p = g.Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(0, (rh - h) / 2, w, h);
    QLinearGradient blend(box.topLeft(), box.bottomLeft());
    blend.setColorAt(0, Rgb(49, 103, 194));
    blend.setColorAt(1, Rgb(28, 66, 132));
    p.setPen(QPen(QColor(255, 255, 255, 255 - 188), 1));
    p.setBrush(blend);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), h / 2, h / 2);
    p.restore();
}

void SidebarListbox::PaintBackground_Dark(SidebarListboxGraphics& g, qint64 row, qint64 column)
{
    const double H = double(DefaultRowHeight());
    const double w = g.Width;
    const double wa = double(ColumnWidthActual(column));
    if (RowInBounds(row) && VisualRowIsEntireListHeaderQOZ(row)) {
        const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
        bool pressed = mCurrentlyPressingHeader && (QApplication::mouseButtons() != Qt::NoButton);
        pressed = pressed && ColumnFromXY(mouse.x(), mouse.y(), false) == column;
        pressed = pressed && RowFromXY(mouse.x(), mouse.y()) == row;
        const bool sorted = m_headingIndex == column;
        // U1 U2 L1 L2 E1 E2 E3 E4 B A, per (sorted, pressed).
        static const quint32 sets[4][10] = {
            {0x3A3A3A, 0x2A2A2A, 0x232323, 0x252525, 0x484848, 0x393939, 0x313131, 0x333333, 0x202020, 0},
            {0x272727, 0x1D1D1D, 0x181818, 0x1A1A1A, 0x272727, 0x1D1D1D, 0x181818, 0x1A1A1A, 0x171717, 0},
            {0x608ED0, 0x3875C9, 0x2568C5, 0x4A7FD0, 0x719BD5, 0x4C84D1, 0x3978CB, 0x5C8ED4, 0x1D529D, 0x184585},
            {0x3E5C84, 0x264C80, 0x19437E, 0x305383, 0x496488, 0x325685, 0x264E82, 0x3C5C86, 0x143564, 0x0F274A},
        };
        const quint32* s = sets[(sorted ? 2 : 0) + (pressed ? 1 : 0)];
        const double half = std::floor(H / 2);
        Ramp(g, 0, half - 1, -1, w, Rgb(s[0]), Rgb(s[1]));
        Ramp(g, half, half + std::trunc(H / 2), -1, w, Rgb(s[2]), Rgb(s[3]));
        if (m_headingIndex != column + 1) {
            const double ex = std::trunc(w - 1);
            Ramp(g, 0, half - 1, ex, ex, Rgb(s[4]), Rgb(s[5]));
            Ramp(g, half, half + std::trunc(H / 2), ex, ex, Rgb(s[6]), Rgb(s[7]));
        }
        if (sorted) {
            Ramp(g, 0, half - 1, 0, 0, Rgb(s[4]), Rgb(s[5]));
            Ramp(g, half, half + std::trunc(H / 2), 0, 0, Rgb(s[6]), Rgb(s[7]));
        }
        g.DrawingColor = Rgb(s[8]);
        g.DrawLine(0, H - 1, w - 1, H - 1);
        if (sorted) {
            const double m = H / 2;
            g.DrawingColor = Rgb(s[9]);
            if (ColumnSortDirection(column) == 1)
                g.FillPolygon({qint64(w - 17), qint64(m + 3), qint64(w - 9), qint64(m + 3), qint64(w - 13), qint64(m - 3)});
            else
                g.FillPolygon({qint64(w - 17), qint64(m - 3), qint64(w - 9), qint64(m - 3), qint64(w - 13), qint64(m + 3)});
        }
        return;
    }
    const bool selected = RowInBounds(row) && Selected(row);
    const bool odd = row % 2 != 0;
    if (selected) {
        PaintGradient(g, Rgb(126, 126, 126), Rgb(151, 151, 151), Rgb(102, 102, 102));
        if (mShowGridLines) {
            Ramp(g, 0, H - 1, wa - 2, wa - 2, Rgb(116, 116, 116), Rgb(66, 66, 66));
            Ramp(g, 0, H - 1, wa - 1, wa - 1, Rgb(200, 200, 200), Rgb(132, 132, 132));
        }
        return;
    }
    g.DrawingColor = odd ? Rgb(56, 56, 56) : Rgb(38, 38, 38);
    g.FillRect(0, 0, g.Width, g.Height);
    if (mShowGridLines) {
        const QColor light = odd ? Rgb(84, 84, 84) : Rgb(69, 69, 69);
        const QColor darkLine = odd ? Rgb(40, 40, 40) : Rgb(23, 23, 23);
        g.DrawingColor = light;
        g.DrawLine(0, 0, w, 0);
        g.DrawingColor = darkLine;
        g.DrawLine(0, H - 1, w, H - 1);
        g.DrawingColor = light;
        g.DrawLine(wa - 1, 0, wa - 1, H - 1);
        g.DrawingColor = darkLine;
        g.DrawLine(wa - 2, 0, wa - 2, H - 1);
    }
}

void SidebarListbox::PaintBackground_Striped(SidebarListboxGraphics& g, qint64 row, qint64 column, bool asHeaders)
{
    const double W = g.Width;
    const double h = double(DefaultRowHeight());
    const bool inBounds = RowInBounds(row);
    const bool dark = IsDarkMode();
    if (inBounds && VisualRowIsEntireListHeaderQOZ(row)) {
        const bool pressed = mCurrentlyPressingHeader && QApplication::mouseButtons() != Qt::NoButton &&
                             ColumnFromXY(MouseDownX, MouseDownY, false) == column &&
                             RowFromXY(MouseDownX, MouseDownY) == row;
        const bool sorted = m_headingIndex == column;
        const double half = std::floor(h / 2);
        struct Set
        {
            quint32 u1, u2, l1, l2, eu1, eu2, el1, el2, left, bottom, tri;
            bool edgeRamp, hasLeft;
        };
        static const Set sets[4] = {
            {0xFFFFFF, 0xF1F1F1, 0xE7E7E7, 0xF6F6F6, 0xC1C1C1, 0xC1C1C1, 0xAFAFAF, 0xAFAFAF, 0, 0xA6A6A6, 0, false, false},
            {0xD9D9D9, 0xCDCDCD, 0xC4C4C4, 0xD1D1D1, 0xD9D9D9, 0xCDCDCD, 0xC4C4C4, 0xD1D1D1, 0, 0x8E8E8E, 0, true, false},
            {0x7CA2E2, 0x3E7BDA, 0x3071DC, 0x71AAE1, 0x415DB8, 0x415DB8, 0x415DB8, 0x415DB8, 0x415DB8, 0x1D4592, 0x285AAC, false, true},
            {0x536C96, 0x274E8C, 0x1F4A8F, 0x4A7094, 0x25366B, 0x25366B, 0x25366B, 0x25366B, 0x25366B, 0x0E2145, 0x16325E, false, true},
        };
        const Set& s = sets[(sorted ? 2 : 0) + (pressed ? 1 : 0)];
        Ramp(g, 0, half - 1, -1, W, Rgb(s.u1), Rgb(s.u2));
        Ramp(g, half, 2 * half, -1, W, Rgb(s.l1), Rgb(s.l2));
        auto edge = [&](double x, quint32 a1, quint32 a2, quint32 b1, quint32 b2) {
            if (s.edgeRamp) {
                Ramp(g, 0, half - 1, x, x, Rgb(a1), Rgb(a2));
                Ramp(g, half, 2 * half, x, x, Rgb(b1), Rgb(b2));
            } else {
                g.DrawingColor = Rgb(a1);
                g.DrawLine(x, 0, x, half - 1);
                g.DrawingColor = Rgb(b1);
                g.DrawLine(x, half, x, 2 * half);
            }
        };
        if (m_headingIndex != column + 1)
            edge(W - 1, s.eu1, s.eu2, s.el1, s.el2);
        if (sorted) {
            g.DrawingColor = Rgb(s.left);
            g.DrawLine(0, 0, 0, 2 * half);
        }
        g.DrawingColor = Rgb(s.bottom);
        g.DrawLine(0, h - 1, W - 1, h - 1);
        if (sorted) {
            const double m = h / 2;
            g.DrawingColor = Rgb(s.tri);
            if (ColumnSortDirection(column) == 1)
                g.FillPolygon({qint64(W - 17), qint64(m + 3), qint64(W - 9), qint64(m + 3), qint64(W - 13), qint64(m - 3)});
            else
                g.FillPolygon({qint64(W - 17), qint64(m - 3), qint64(W - 9), qint64(m - 3), qint64(W - 13), qint64(m + 3)});
        }
        return;
    }
    const bool header = inBounds && (asHeaders || RowIsHeader(row));
    const bool selected = inBounds && Selected(row);
    if (header) {
        if (WindowActive())
            PaintGradient(g, Rgb(0x68788C), Rgb(0x8192A5), Rgb(0x435A73));
        else
            PaintGradient(g, Rgb(0x7E7E7E), Rgb(0x979797), Rgb(0x666666));
    } else if (!selected) {
        const bool odd = row % 2 != 0;
        if (dark)
            g.DrawingColor = odd ? palette().color(QPalette::AlternateBase) : palette().color(QPalette::Base);
        else
            g.DrawingColor = odd ? OddRowColor : EvenRowColor;
        g.FillRect(0, 0, W, g.Height);
    } else {
        g.DrawingColor = HighlightColor();
        g.FillRect(0, 0, W, g.Height);
    }
    if (mShowGridLines && !VisualRowIsEntireListHeaderQOZ(row) && !selected && !RowIsHeader(row)) {
        const bool odd = row % 2 != 0;
        const QColor light = dark ? palette().color(QPalette::Mid) : (odd ? Rgb(0xFEFEFE) : Rgb(0xF5F7FB));
        const QColor shade = odd ? Rgb(0xE8E9E8) : Rgb(0xE2E5E9);
        g.DrawingColor = light;
        g.DrawLine(0, 0, W, 0);
        if (!dark) {
            g.DrawingColor = shade;
            g.DrawLine(0, h - 1, W, h - 1);
        }
        if (column < ColumnCount() - 1) {
            const double cw = double(ColumnWidthActual(column));
            g.DrawingColor = light;
            g.DrawLine(cw - 1, 0, cw - 1, h - 1);
            if (!dark) {
                g.DrawingColor = shade;
                g.DrawLine(cw - 2, 0, cw - 2, h - 1);
            }
        }
    }
}
