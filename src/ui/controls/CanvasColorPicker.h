#pragma once

#include "CanvasQOZ.h"

#include <QColor>

#include <functional>

// An oval colour swatch (a disc when square). A click opens the colour dialog when AllowPicking is
// set; every assignment of ThisColor or HasColor raises ColorChanged. In an inactive window it
// shows a plain disc.
class CanvasColorPicker : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit CanvasColorPicker(QWidget* parent = nullptr);

    QColor ThisColor() const { return mThiscolor; }
    // Stores the colour, sets HasColor (raising ColorChanged), repaints and raises ColorChanged.
    void SetThisColor(const QColor& colour);
    bool HasColor() const { return mHascolor; }
    void SetHasColor(bool value);

    QString ColorName;
    bool AlwaysColored = false;
    bool AllowPicking = false;

    // Opens the colour dialog with the prompt "Choose the <name> color".
    virtual void PickColor();

    // How the colour dialog is shown: answers whether the user confirmed, and the colour chosen.
    // Replaceable so tests can answer without a real dialog.
    std::function<bool(const QColor& initial, const QString& prompt, QColor& chosen)> ColorDialogQOZ;

signals:
    void ColorChanged();

protected:
    void Paint(QPainter& g) override;
    bool MouseDown(qint64 x, qint64 y) override;
    void MouseUp(qint64 x, qint64 y) override;

private:
    QColor mThiscolor = QColor(0, 0, 0);
    bool mHascolor = false;
};
