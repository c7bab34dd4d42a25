#pragma once

#include "ExtensionGraphics.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// A painter on a new transparent picture of width by height points at the given scale, for the
// project's drawn pictures: their drawing code works in points and is the same at 1x and 2x.
class ProjectImagesCanvas
{
public:
    ProjectImagesCanvas(int width, int height, int scale)
        : image(ExtensionGraphics::NewPictureQOZ(width * scale, height * scale))
        , painter(&image)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
    }

    // Draws a figure given as a short script in points, so that a family of pictures is a table of
    // scripts rather than a function each. Commands, separated by ";", each a letter and numbers:
    //   w n            pen width for the strokes that follow
    //   l x y x y ...  open line through the points      p x y x y ...  closed outline
    //   P x y x y ...  filled polygon                     q x y cx cy x y ...  quadratic curves
    //   r x y w h [c]  box outline, corner radius c       R x y w h [c]  filled box
    //   o x y w h      ellipse outline                    O x y w h      filled ellipse
    //   a x y w h s n  arc of the ellipse from s degrees over n degrees
    //   k x y r1 r2 n  n spokes around x, y from radius r1 to r2
    //   S x y r1 r2    filled five-pointed star          c rrggbb       ink for what follows
    // Strokes and fills start in the given ink; a command it cannot read is skipped.
    void Draw(const char* script, const QColor& ink, double penWidth);

    QImage take()
    {
        painter.end();
        return image;
    }

    // A five-pointed star, one point up, between the outer and inner radius around the centre.
    static QPainterPath Star(QPointF centre, double outer, double inner)
    {
        QPainterPath path;
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? outer : inner;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        path.closeSubpath();
        return path;
    }

    QImage image;
    QPainter painter;
};
