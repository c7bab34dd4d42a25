#include "RatingCanvas.h"

#include "Engine.h"
#include "ProjectImagesStars.h"

#include <QPainter>

namespace {
// The first star's left edge; the pointer mapping uses the same offset.
constexpr qint64 starsLeft = 4;
}

RatingCanvas::RatingCanvas(QWidget* parent)
    : CanvasQOZ(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

float RatingCanvas::GetRating() const
{
    return myRating;
}

void RatingCanvas::SetRating(float value)
{
    myRating = value;
    UpdateMe();
    emit RatingChanged();
}

void RatingCanvas::SetRatingFromXY(qint64 x, qint64 y)
{
    Q_UNUSED(y);
    SetRating(static_cast<float>(Engine::GetRatingForXOffset(x, starsLeft)));
}

void RatingCanvas::UpdateMe()
{
    repaint();
}

bool RatingCanvas::MouseDown(qint64 x, qint64 y)
{
    if (!RatingEditable)
        return false;
    xLastX = x;
    xLastY = y;
    return true;
}

void RatingCanvas::MouseDrag(qint64 x, qint64 y)
{
    // Only a press the control accepted goes on to a drag.
    if (!RatingEditable || (x == xLastX && y == xLastY))
        return;
    xLastX = x;
    xLastY = y;
    SetRatingFromXY(x, y);
    UpdateMe();
}

void RatingCanvas::MouseUp(qint64 x, qint64 y)
{
    SetRatingFromXY(x, y);
    UpdateMe();
}

void RatingCanvas::Paint(QPainter& g)
{
    const qint64 top = (height() - ProjectImages::picGreyStarFull().height()) / 2;
    Engine::DrawStarsImage(g, myRating, false, false, top, ScaleFactorQOZ(), starsLeft);
}
