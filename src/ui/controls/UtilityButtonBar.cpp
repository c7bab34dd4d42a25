#include "UtilityButtonBar.h"

#include "CoreBasicUI.h"
#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "ProjectImagesWidgets.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

UtilityButtonBar::UtilityButtonBar(QWidget* parent)
    : CanvasQOZ(parent)
{
}

void UtilityButtonBar::SetCaption(const QString& caption)
{
    mCaption = caption;
    update();
}

void UtilityButtonBar::SetTextBold(bool bold)
{
    mTextBold = bold;
    update();
}

void UtilityButtonBar::SetTextItalic(bool italic)
{
    mTextItalic = italic;
    update();
}

void UtilityButtonBar::SetTextUnderline(bool underline)
{
    mTextUnderline = underline;
    update();
}

void UtilityButtonBar::SetIcon(const PictureQOZ& icon)
{
    mIcon = icon;
    update();
}

void UtilityButtonBar::SetDrawPressed(bool pressed)
{
    if (pressed == mDrawPressed)
        return;
    mDrawPressed = pressed;
    update();
}

void UtilityButtonBar::Push()
{
    if (IsButton)
        emit Action(0, 0);
}

double UtilityButtonBar::TicksQOZ() const
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return double(clock.elapsed()) * 60.0 / 1000.0;
}

bool UtilityButtonBar::IsUsableQOZ() const
{
    // isEnabled() is false as well when any container is disabled.
    return isActiveWindow() && isEnabled();
}

void UtilityButtonBar::Paint(QPainter& g)
{
    // 1. The icon of this paint.
    if (IsResizerHandle) {
        pIcon = PictureQOZ(ProjectImages::picBorderlessResizer(), ProjectImages::picBorderlessResizer2x());
    } else {
        pIcon = mIcon;
        if (pIcon.Pic.isNull())
            pIcon = ProvideIcons ? ProvideIcons() : PictureQOZ();
    }
    // 2. Its faded copy, made again whenever the icon is another picture.
    if (!pIcon.Pic.isNull() && (pIconDisabled.Pic.isNull() || pIconDisabledSource.cacheKey() != pIcon.Pic.cacheKey())) {
        pIconDisabled = PictureQOZ(ExtensionGraphics::MakeDisabledQOZ(pIcon.Pic),
                                   pIcon.Pic2x.isNull() ? QImage() : ExtensionGraphics::MakeDisabledQOZ(pIcon.Pic2x));
        pIconDisabledSource = pIcon.Pic;
    }
    const qint64 W = width();
    const qint64 H = height();
    if (W < 1 || H < 1)
        return;

    const qint64 s = (HasTopBorder ? 1 : 0) - (HasBottomBorder ? 1 : 0);
    QFont font = ExtensionGraphics::FontQOZ(FontName, double(FontSize));
    if (mTextBold)
        font.setBold(true);
    if (mTextItalic)
        font.setItalic(true);
    if (mTextUnderline)
        font.setUnderline(true);
    g.setFont(font);

    const bool pressed = (MouseIsWithin && MouseIsDown) || mDrawPressed;
    const bool dark = ExtensionGraphics::IsDarkModeQOZ();
    QColor a1, a2, b1, b2;
    if (!pressed && !dark) {
        a1 = QColor(0xFEFEFE); a2 = QColor(0xF6F6F6); b1 = QColor(0xEBEBEB); b2 = QColor(0xEBEBEB);
    } else if (!pressed) {
        a1 = QColor(0x262626); a2 = QColor(0x171717); b1 = QColor(0x121212); b2 = QColor(0, 0, 0);
    } else if (!dark) {
        a1 = QColor(0xC5C5C5); a2 = QColor(0xC1C1C1); b1 = QColor(0xBABABA); b2 = QColor(0xBABABA);
    } else {
        a1 = QColor(0x161616); a2 = QColor(0x151515); b1 = QColor(0x131313); b2 = QColor(0x1C1C1C);
    }
    const qint64 top = HasTopBorder ? 1 : 0;
    ExtensionGraphics::PaintGradientQOZ(g, 0, 9, top, a1, a2, -1, W + 2, false);
    const qint64 n = qint64(double(H) - 1 - double(top) - 10);
    if (n >= 0)
        ExtensionGraphics::PaintGradientQOZ(g, 0, n, top + 10, b1, b2, -1, W + 2, false);

    const qint64 x0 = qint64(double(W) - 8 - 6);
    const qint64 y0 = qint64(double(H) / 2 - 1);
    if (IsPopupButton) {
        g.save();
        g.setPen(Qt::NoPen);
        g.setBrush(dark ? palette().color(QPalette::Active, QPalette::WindowText) : QColor(0, 0, 0));
        g.drawPolygon(QPolygon({QPoint(int(x0), int(y0)), QPoint(int(x0 + 6), int(y0)),
                                QPoint(int(qint64(double(x0) + 3.0)), int(y0 + 3))}));
        g.restore();
    }

    const bool usable = IsUsableQOZ();
    const QColor textColour = palette().color(usable ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);

    const QFontMetricsF metrics(font);
    const double th = metrics.height();
    const double asc = metrics.ascent();
    const qint64 baseline = s > 0 ? qint64((double(H) + double(s) - th) / 2 + asc) : qint64((double(H) - th) / 2 + asc);

    const PictureQOZ& picture = usable ? pIcon : pIconDisabled;
    qint64 offset = 0;
    if (!picture.Pic.isNull()) {
        const QImage& P = picture.Pic;
        if (mCaption.isEmpty()) {
            ExtensionGraphics::DrawPictureQOZ(g, picture, qint64((W - P.width()) / 2.0), qint64((H - P.height()) / 2.0),
                                              ScaleFactorQOZ());
        } else {
            ExtensionGraphics::DrawPictureQOZ(g, picture, 8, qint64((H - P.height()) / 2.0), ScaleFactorQOZ());
            offset = P.width() + 8;
        }
    }

    g.setPen(textColour);
    if (IsPopupButton) {
        ExtensionGraphics::DrawStringQOZ(g, mCaption, double(offset + 8), double(baseline), double(x0), true);
    } else if (!mCaption.isEmpty()) {
        if (mCaptionAlignment == 1) {
            qint64 left = offset != 0 ? offset + 4 : 12;
            qint64 textWidth = W;
            if (HasLeftBorder) {
                left += 1;
                textWidth -= 1;
            }
            if (HasRightBorder)
                textWidth -= 1;
            textWidth -= 24;
            if (textWidth > 0)
                ExtensionGraphics::DrawStringQOZ(g, mCaption, double(left), double(baseline), double(textWidth), true);
        } else {
            const qint64 d = (HasLeftBorder ? 1 : 0) - (HasRightBorder ? 1 : 0);
            const qint64 x = qint64((double(W) - metrics.horizontalAdvance(mCaption)) / 2 + double(d) + double(offset));
            g.drawText(QPointF(double(x), double(baseline)), mCaption);
        }
    }

    g.setPen(dark ? palette().color(QPalette::Window) : mBorderColor);
    if (HasTopBorder)
        g.drawLine(0, 0, int(W - 1), 0);
    if (HasLeftBorder)
        g.drawLine(0, 0, 0, int(H - 1));
    if (HasRightBorder)
        g.drawLine(int(W - 1), 0, int(W - 1), int(H - 1));
    if (HasBottomBorder)
        g.drawLine(0, int(H - 1), int(W - 1), int(H - 1));
}

bool UtilityButtonBar::MouseDown(qint64 x, qint64 y)
{
    xMouseDown = x;
    yMouseDown = y;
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
    if (IsButton) {
        update();
        if (MouseDownHandler)
            MouseDownHandler(x, y);
        return true;
    }
    if (IsResizerHandle) {
        if (MouseDownHandler)
            MouseDownHandler(x, y);
        return true;
    }
    return MouseDownHandler ? MouseDownHandler(x, y) : false;
}

void UtilityButtonBar::MouseDrag(qint64 x, qint64 y)
{
    if (IsButton) {
        update();
    } else if (IsResizerHandle && iDownMode == 0) {
        // The pointer's position in the window, less where the press caught the handle.
        const QPoint inWindow = mapTo(window(), QPoint(int(x), int(y)));
        if (height() < width()) {
            const qint64 p = inWindow.y() - yMouseDown;
            if (p != this->y())
                emit RequestNewPosition(p);
        } else {
            const qint64 p = inWindow.x() - xMouseDown;
            if (p != this->x())
                emit RequestNewPosition(p);
        }
    }
    if (MouseDragHandler)
        MouseDragHandler(x, y);
}

void UtilityButtonBar::MouseUp(qint64 x, qint64 y)
{
    if (IsButton) {
        update();
        if (MouseUpHandler)
            MouseUpHandler(x, y);
        // Only a release over the button acts, as with every push button: dragging away cancels.
        if (x >= 0 && x <= width() && y >= 0 && y <= height())
            emit Action(x, y);
        return;
    }
    if (MouseUpHandler)
        MouseUpHandler(x, y);
}

void UtilityButtonBar::Open()
{
    if (IsResizerHandle)
        setCursor(height() < width() ? Qt::SplitVCursor : Qt::SplitHCursor);
    if (IsButton)
        setFocusPolicy(CoreBasicUI::ButtonsAcceptFocus() ? Qt::StrongFocus : Qt::NoFocus);
    if (OpenHandler)
        OpenHandler();
}

void UtilityButtonBar::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (IsButton && (key == Qt::Key_Enter || key == Qt::Key_Return || key == Qt::Key_Space)) {
        Push();
        event->accept();
        return;
    }
    event->ignore();
}
