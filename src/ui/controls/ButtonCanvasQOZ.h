#pragma once

#include "CanvasQOZ.h"

#include <QColor>
#include <QString>

// The program's drawn push button: an icon with an optional bold caption under it, both centred, in
// a normal, a pressed and a disabled look, raising Action when a press ends inside it. It paints no
// background of its own: PaintBackground (a subclass's, or else the instance's PaintHandler) paints
// it first. It never takes the keyboard focus.
//
// The button's own events reach instances as signals (Action, DoubleClick, AskForIcons) and through
// CanvasQOZ's instance handlers (MouseDownHandler, MouseUpHandler, MouseDragHandler, OpenHandler,
// PaintHandler), which it raises after its own handling.
class ButtonCanvasQOZ : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit ButtonCanvasQOZ(QWidget* parent = nullptr);

    QString Caption() const { return mCaption; }
    void SetCaption(const QString& caption);
    QString FontName() const { return mFontName; }
    void SetFontName(const QString& name);
    double FontSize() const { return mFontSize; }
    void SetFontSize(double size);
    QColor TextColor() const { return mTextColor; }
    void SetTextColor(const QColor& colour);
    QColor TextColorDisabled() const { return mTextColorDisabled; }
    void SetTextColorDisabled(const QColor& colour);
    QColor TextColorBevel() const { return mTextColorBevel; }
    void SetTextColorBevel(const QColor& colour);
    // Only stored: the new look shows at the next repaint.
    bool DrawTextBevel() const { return mDrawTextBevel1; }
    void SetDrawTextBevel(bool draw) { mDrawTextBevel1 = draw; }
    qint64 BoxOffset() const { return mBoxOffset; }
    void SetBoxOffset(qint64 offset);
    bool Default() const { return mDefault; }
    void SetDefault(bool isDefault);
    bool DefaultLooksPressed() const { return mDefaultLooksPressed; }
    void SetDefaultLooksPressed(bool looksPressed);

    // Assigning a picture requests no repaint. Without IconDisabled or IconPressed the look is made
    // from Icon at each paint.
    PictureQOZ Icon;
    PictureQOZ IconDisabled;
    PictureQOZ IconPressed;

    // Raises Action(-1, -1), whatever the state.
    void Push();

signals:
    void DoubleClick(qint64 x, qint64 y);
    void Action(qint64 x, qint64 y);
    // Raised during a paint while no icon is known; a handler sets Icon (and may set the others).
    void AskForIcons();

protected:
    // The background, painted before icon and caption.
    virtual void PaintBackground(QPainter& g);
    // The framework tick count, sixtieths of a second (tests step it by hand).
    virtual double TicksQOZ() const;
    // Usable: the window is active and the button enabled.
    virtual bool IsUsableQOZ() const;

    void Paint(QPainter& g) final;
    bool MouseDown(qint64 x, qint64 y) final;
    void MouseUp(qint64 x, qint64 y) final;
    void MouseDrag(qint64 x, qint64 y) final;
    void Open() final;

private:
    bool insideQOZ(qint64 x, qint64 y) const;

    QString mCaption;
    QString mFontName;
    double mFontSize = 0;
    QColor mTextColor = QColor(0, 0, 0);
    QColor mTextColorDisabled = QColor(0, 0, 0);
    QColor mTextColorBevel = QColor(0, 0, 0);
    bool mDrawTextBevel1 = false;
    qint64 mBoxOffset = 0;
    bool mDefault = false;
    bool mDefaultLooksPressed = false;

    bool HasAskedForIcon = false;
    bool MousePressed = false;
    bool MouseIn = false;
    double lastClickTicks = -1000;
    int iDownMode = 0;
};
