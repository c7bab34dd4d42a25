#pragma once

#include "DrawableText.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QPainter;

// The drawing context of one cell of a styled list: a painter whose origin is the cell's top left
// corner, the cell's size and the text attributes the painters and the holder set before drawing.
// Coordinates are pixels as doubles; lines include both end points, like the fills they border.
class SidebarListboxGraphics
{
public:
    // baseFont stands in for an empty font name and a size of 0.
    SidebarListboxGraphics(QPainter* painter, double width, double height, const QFont& baseFont);
    ~SidebarListboxGraphics();
    SidebarListboxGraphics(const SidebarListboxGraphics&) = delete;
    SidebarListboxGraphics& operator=(const SidebarListboxGraphics&) = delete;
    SidebarListboxGraphics(SidebarListboxGraphics&& other) noexcept;

    QPainter& Painter() const { return *m_painter; }
    double Width = 0;
    double Height = 0;

    QString FontName;
    double FontSize = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor DrawingColor = QColor(0, 0, 0);
    double PenSize = 1;

    void DrawLine(double x1, double y1, double x2, double y2);
    void FillRect(double x, double y, double w, double h);
    void FillRoundRect(double x, double y, double w, double h, double cornerW, double cornerH);
    void DrawRoundRect(double x, double y, double w, double h, double cornerW, double cornerH);
    void FillOval(double x, double y, double w, double h);
    // x1, y1, x2, y2, ... as in an integer point array.
    void FillPolygon(const QList<qint64>& points);
    // The most characters a cell's text is given: more than the widest row can show in the
    // narrowest glyphs. Laying out a longer text costs time in proportion and shows nothing more.
    static constexpr qsizetype kLongestShownText = DrawableText::kLongestDrawnText;
    // The start of a text that a cell can show (whole characters); the text itself when it is no
    // longer.
    static QString ShownPart(const QString& text);

    // Draws text with its baseline at y. With condense, a text wider than wrapWidth is shortened
    // with an ellipsis on one line; without, it wraps at wrapWidth (0: no wrapping).
    void DrawText(const QString& text, double x, double y, double wrapWidth, bool condense);
    double TextWidth(const QString& text) const;
    double TextHeight() const;
    double TextHeight(const QString& text, double wrapWidth) const;
    double FontAscent() const;
    // A context for the rectangle (x, y, w, h) of this one, with its origin at the rectangle's top
    // left corner and drawing clipped to it. It restores the painter when it goes.
    SidebarListboxGraphics Clip(double x, double y, double w, double h);

    QFont Font() const;

private:
    QPainter* m_painter = nullptr;
    QFont m_baseFont;
    bool m_restore = false;
};
