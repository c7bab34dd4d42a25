#include "ButtonCanvasQOZ.h"

#include "CoreBasicUI.h"
#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

ButtonCanvasQOZ::ButtonCanvasQOZ(QWidget* parent)
    : CanvasQOZ(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

#define SH_SETTER(Name, Type, field)                                                                                   \
    void ButtonCanvasQOZ::Set##Name(Type value)                                                                        \
    {                                                                                                                  \
        field = value;                                                                                                 \
        update();                                                                                                      \
    }

SH_SETTER(Caption, const QString&, mCaption)
SH_SETTER(FontName, const QString&, mFontName)
SH_SETTER(FontSize, double, mFontSize)
SH_SETTER(TextColor, const QColor&, mTextColor)
SH_SETTER(TextColorDisabled, const QColor&, mTextColorDisabled)
SH_SETTER(TextColorBevel, const QColor&, mTextColorBevel)
SH_SETTER(BoxOffset, qint64, mBoxOffset)
SH_SETTER(Default, bool, mDefault)
SH_SETTER(DefaultLooksPressed, bool, mDefaultLooksPressed)

#undef SH_SETTER

void ButtonCanvasQOZ::Push()
{
    emit Action(-1, -1);
}

void ButtonCanvasQOZ::PaintBackground(QPainter& g)
{
    if (PaintHandler)
        PaintHandler(g);
}

double ButtonCanvasQOZ::TicksQOZ() const
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return double(clock.elapsed()) * 60.0 / 1000.0;
}

bool ButtonCanvasQOZ::IsUsableQOZ() const
{
    return isActiveWindow() && isEnabled();
}

bool ButtonCanvasQOZ::insideQOZ(qint64 x, qint64 y) const
{
    // The column x = width and the row y = height count as inside.
    return x >= 0 && x <= width() && y >= 0 && y <= height();
}

void ButtonCanvasQOZ::Paint(QPainter& g)
{
    if (!HasAskedForIcon || Icon.Pic.isNull()) {
        HasAskedForIcon = true;
        emit AskForIcons();
    }
    if (Icon.Pic.isNull()) {
        PaintBackground(g);
        return;
    }
    PictureQOZ disabledPicture = IconDisabled.Pic.isNull() ? Icon.MakeDisabledQOZ() : IconDisabled;
    PictureQOZ pressedPicture = IconPressed.Pic.isNull() ? ExtensionGraphics::MakePressedQOZ(Icon) : IconPressed;
    bool pressed = MouseIn && MousePressed;
    const bool usable = IsUsableQOZ();
    if (mDefault && mDefaultLooksPressed) {
        if (!pressed)
            pressed = true;
        else
            pressedPicture = ExtensionGraphics::MakePressedQOZ(pressedPicture);
    }

    PaintBackground(g);

    QFont font = ExtensionGraphics::FontQOZ(mFontName, mFontSize);
    g.setFont(font);
    const double iconHeight = double(Icon.Pic.height());
    const double iconWidth = double(Icon.Pic.width());
    double contentHeight = iconHeight;
    if (!mCaption.isEmpty())
        contentHeight = double(qint64(QFontMetricsF(font).height() + iconHeight + 2));

    const PictureQOZ& chosen = !usable ? disabledPicture : (pressed ? pressedPicture : Icon);
    if (!chosen.Pic.isNull()) {
        const qint64 x = qint64((width() - iconWidth) / 2.0);
        const qint64 y = qint64(double(mBoxOffset) + (height() - contentHeight) / 2.0);
        ExtensionGraphics::DrawPictureQOZ(g, chosen, x, y, ScaleFactorQOZ());
    }

    const bool dark = ExtensionGraphics::IsDarkModeQOZ();
    const QColor textColour = dark ? palette().color(QPalette::Active, QPalette::WindowText) : mTextColor;
    const QColor disabledColour = dark ? palette().color(QPalette::Disabled, QPalette::WindowText) : mTextColorDisabled;
    font.setBold(true);
    g.setFont(font);
    if (mCaption.isEmpty())
        return;
    const QFontMetricsF metrics(font);
    const double x = (width() - metrics.horizontalAdvance(mCaption)) / 2.0;
    const double y = double(mBoxOffset) + (height() - contentHeight) / 2.0 + iconHeight + metrics.ascent() + 2;
    if (usable && mDrawTextBevel1 && !dark) {
        g.setPen(mTextColorBevel);
        g.drawText(QPointF(x, y + 1), mCaption);
    }
    g.setPen(usable ? textColour : disabledColour);
    g.drawText(QPointF(x, y), mCaption);
}

bool ButtonCanvasQOZ::MouseDown(qint64 x, qint64 y)
{
    // The one source of double clicks: a second press within 30 ticks. Qt's double-click event
    // stands in for the second press and reaches here as that press (CanvasQOZ), so it is not
    // counted a second time.
    const bool doubleClick = lastClickTicks + 30 >= TicksQOZ() && iDownMode == 0;
    lastClickTicks = TicksQOZ();
    if (doubleClick) {
        emit DoubleClick(x, y);
        iDownMode = 1;
    } else {
        iDownMode = 0;
    }
    MousePressed = true;
    MouseIn = true;
    repaint();
    if (MouseDownHandler)
        MouseDownHandler(x, y);
    return true;
}

void ButtonCanvasQOZ::MouseDrag(qint64 x, qint64 y)
{
    MouseIn = insideQOZ(x, y);
    repaint();
    if (MouseDragHandler)
        MouseDragHandler(x, y);
}

void ButtonCanvasQOZ::MouseUp(qint64 x, qint64 y)
{
    MousePressed = false;
    MouseIn = insideQOZ(x, y);
    repaint();
    if (MouseUpHandler)
        MouseUpHandler(x, y);
    if (MouseIn)
        emit Action(x, y);
}

void ButtonCanvasQOZ::Open()
{
    if (OpenHandler)
        OpenHandler();
    setFocusPolicy(CoreBasicUI::ButtonsAcceptFocus() ? Qt::StrongFocus : Qt::NoFocus);
}
