#include "SidebarListboxGraphics.h"

#include "GlobalMethods.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

SidebarListboxGraphics::SidebarListboxGraphics(QPainter* painter, double width, double height, const QFont& baseFont)
    : Width(width)
    , Height(height)
    , m_painter(painter)
    , m_baseFont(baseFont)
{
}

SidebarListboxGraphics::~SidebarListboxGraphics()
{
    if (m_restore && m_painter)
        m_painter->restore();
}

SidebarListboxGraphics::SidebarListboxGraphics(SidebarListboxGraphics&& other) noexcept
    : Width(other.Width)
    , Height(other.Height)
    , FontName(other.FontName)
    , FontSize(other.FontSize)
    , Bold(other.Bold)
    , Italic(other.Italic)
    , Underline(other.Underline)
    , DrawingColor(other.DrawingColor)
    , PenSize(other.PenSize)
    , m_painter(other.m_painter)
    , m_baseFont(other.m_baseFont)
    , m_restore(other.m_restore)
{
    other.m_restore = false;
}

QFont SidebarListboxGraphics::Font() const
{
    QFont f = m_baseFont;
    // "SmallSystem" is the platform's small system font: the list's own family at its small size.
    if (!FontName.isEmpty() && FontName.compare(QLatin1String("SmallSystem"), Qt::CaseInsensitive) != 0)
        f.setFamilies({FontName, m_baseFont.family()});
    double size = FontSize;
    if (size <= 0 && FontName.compare(QLatin1String("SmallSystem"), Qt::CaseInsensitive) == 0)
        size = double(GlobalMethods::Win32FixFontSize(FontName, 0));
    if (size > 0)
        f.setPointSizeF(size);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    return f;
}

void SidebarListboxGraphics::DrawLine(double x1, double y1, double x2, double y2)
{
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(DrawingColor);
    pen.setWidthF(PenSize <= 1 ? 0 : PenSize);
    pen.setCapStyle(Qt::SquareCap);
    m_painter->setPen(pen);
    m_painter->drawLine(QPointF(std::floor(x1), std::floor(y1)), QPointF(std::floor(x2), std::floor(y2)));
}

void SidebarListboxGraphics::FillRect(double x, double y, double w, double h)
{
    if (w <= 0 || h <= 0)
        return;
    m_painter->fillRect(QRectF(x, y, w, h), DrawingColor);
}

void SidebarListboxGraphics::FillRoundRect(double x, double y, double w, double h, double cornerW, double cornerH)
{
    if (w <= 0 || h <= 0)
        return;
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(DrawingColor);
    m_painter->drawRoundedRect(QRectF(x, y, w, h), cornerW / 2, cornerH / 2);
    m_painter->setBrush(Qt::NoBrush);
}

void SidebarListboxGraphics::DrawRoundRect(double x, double y, double w, double h, double cornerW, double cornerH)
{
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(DrawingColor);
    pen.setWidthF(PenSize);
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    const double inset = PenSize / 2;
    m_painter->drawRoundedRect(QRectF(x + inset, y + inset, w - PenSize, h - PenSize), cornerW / 2, cornerH / 2);
}

void SidebarListboxGraphics::FillOval(double x, double y, double w, double h)
{
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(DrawingColor);
    m_painter->drawEllipse(QRectF(x, y, w, h));
    m_painter->setBrush(Qt::NoBrush);
}

void SidebarListboxGraphics::FillPolygon(const QList<qint64>& points)
{
    QPolygonF polygon;
    for (qsizetype i = 0; i + 1 < points.size(); i += 2)
        polygon << QPointF(double(points[i]), double(points[i + 1]));
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(DrawingColor);
    m_painter->drawPolygon(polygon);
    m_painter->setBrush(Qt::NoBrush);
}

void SidebarListboxGraphics::DrawText(const QString& text, double x, double y, double wrapWidth, bool condense)
{
    const QFont f = Font();
    m_painter->setFont(f);
    m_painter->setPen(DrawingColor);
    const QFontMetricsF fm(f);
    if (condense || wrapWidth <= 0) {
        QString line = ShownPart(text);
        line.replace(QLatin1String("\r\n"), QLatin1String(" "));
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        if (condense && wrapWidth > 0)
            line = fm.elidedText(line, Qt::ElideRight, wrapWidth);
        m_painter->drawText(QPointF(x, y), line);
        return;
    }
    const QRectF box(x, y - fm.ascent(), wrapWidth, 1e6);
    m_painter->drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, ShownPart(text));
}

QString SidebarListboxGraphics::ShownPart(const QString& text)
{
    return DrawableText::Prefix(text);
}

double SidebarListboxGraphics::TextWidth(const QString& text) const
{
    return QFontMetricsF(Font()).horizontalAdvance(text);
}

double SidebarListboxGraphics::TextHeight() const
{
    return QFontMetricsF(Font()).height();
}

double SidebarListboxGraphics::TextHeight(const QString& text, double wrapWidth) const
{
    const QFontMetricsF fm(Font());
    const QRectF r = fm.boundingRect(QRectF(0, 0, wrapWidth > 0 ? wrapWidth : 1e6, 1e6),
                                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, ShownPart(text));
    return qMax(r.height(), fm.height());
}

double SidebarListboxGraphics::FontAscent() const
{
    return QFontMetricsF(Font()).ascent();
}

SidebarListboxGraphics SidebarListboxGraphics::Clip(double x, double y, double w, double h)
{
    m_painter->save();
    m_painter->translate(x, y);
    m_painter->setClipRect(QRectF(0, 0, qMax(0.0, w), qMax(0.0, h)), Qt::IntersectClip);
    SidebarListboxGraphics sub(m_painter, w, h, m_baseFont);
    sub.FontName = FontName;
    sub.FontSize = FontSize;
    sub.Bold = Bold;
    sub.Italic = Italic;
    sub.Underline = Underline;
    sub.DrawingColor = DrawingColor;
    sub.PenSize = PenSize;
    sub.m_restore = true;
    return sub;
}
