#pragma once

#include "CanvasQOZ.h"

// Five stars showing a rating from 0 to 5 in half steps, which the user sets by clicking or
// dragging across them. The owner puts the stored value in with SetRating, hears RatingChanged and
// reads the value back with GetRating. Laid out 80 by 16, transparent, taking no focus.
class RatingCanvas : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit RatingCanvas(QWidget* parent = nullptr);

    // Whether a press of the mouse button is accepted.
    bool RatingEditable = false;

    virtual float GetRating() const;
    // Stores the value as passed (neither snapped to half stars nor limited to 0 to 5), repaints
    // at once and raises RatingChanged, also when the value is the one shown.
    virtual void SetRating(float value);
    // The rating for the pointer's x (y plays no part), set through SetRating.
    void SetRatingFromXY(qint64 x, qint64 y);
    void UpdateMe();

    qint64 LastXQOZ() const { return xLastX; }
    qint64 LastYQOZ() const { return xLastY; }

signals:
    void RatingChanged();

protected:
    bool MouseDown(qint64 x, qint64 y) override;
    void MouseDrag(qint64 x, qint64 y) override;
    void MouseUp(qint64 x, qint64 y) override;
    void Paint(QPainter& g) override;

private:
    float myRating = 0;
    qint64 xLastX = 0;
    qint64 xLastY = 0;
};
