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
