#pragma once

#include "CanvasQOZ.h"

// One drawn piece of the search band: BlueType 0 the plain strip, 1 the left end of the search box
// (a button that opens the provider menu when HasSearchMenu), 2 the upper and 3 the lower edge of the
// box, 4 the right end (a cancel button while SearchActive). It reads its band's SmallVersion and
// the top of the band's search field, so it only lives inside a ToolbandSearchBarQOZ.
class ToolbandSearchCanvasQOZ : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit ToolbandSearchCanvasQOZ(QWidget* parent = nullptr);

    qint64 BlueType = 0;
    bool SearchActive = false;

    bool HasSearchMenu() const { return mHasSearchMenu; }
    // Stored only on the left end (BlueType 1): set BlueType first.
    void SetHasSearchMenu(bool value);

signals:
    void ShowSearchMenu(qint64 x, qint64 y);
    void StopSearch();
    void Opening();

protected:
    void Paint(QPainter& g) override;
    bool MouseDown(qint64 x, qint64 y) override;
    void MouseUp(qint64 x, qint64 y) override;
    void MouseDrag(qint64 x, qint64 y) override;
    void MouseEnter() override;
    void MouseExit() override;
    void MouseMove(qint64 x, qint64 y) override;
    void Open() override;

private:
    bool inBounds(qint64 x, qint64 y) const;

    bool mHasSearchMenu = false;
    bool MouseInBounds = false;
};
