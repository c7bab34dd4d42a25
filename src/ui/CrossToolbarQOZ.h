#pragma once

#include <QToolBar>

// A window's toolbar. Only what the window base uses: its visibility, and the display mode and size,
// which this platform does not offer.
class CrossToolbarQOZ : public QToolBar
{
    Q_OBJECT

public:
    explicit CrossToolbarQOZ(QWidget* parent = nullptr);

    // Whether the toolbar is shown (also while its window is hidden).
    bool Visible() const;
    void SetVisible(bool visible);

    // Display mode and size are not supported here: they log and read 0.
    qint64 ViewMode() const;
    void SetViewMode(qint64 mode);
    qint64 ViewSize() const;
    void SetViewSize(qint64 size);

    void ShowCustomizationSheet();
};
