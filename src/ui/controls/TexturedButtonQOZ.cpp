#include "TexturedButtonQOZ.h"

#include "CoreBasicUI.h"
#include "CoreBasicUIWindow.h"
#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "GlobalMethods.h"
#include "InputControlsQOZ.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The framework's rounded rectangle takes the corner arcs' diameter.
void clipToRoundRect(QImage& face, double arc)
{
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(0, 0, face.width(), face.height()), arc / 2, arc / 2);
}

} // namespace

TexturedButtonQOZ::TexturedButtonQOZ(QWidget* parent)
    : CanvasQOZ(parent)
{
}

#define TEXTURED_SETTER(name, field)                                                                           \
    void TexturedButtonQOZ::name(decltype(field) value)                                                        \
    {                                                                                                         \
        field = value;                                                                                        \
        update();                                                                                             \
    }

void TexturedButtonQOZ::SetCaption(const QString& caption)
{
    mCaption = caption;
    update();
}
TEXTURED_SETTER(SetDrawPressed, mDrawPressed)
TEXTURED_SETTER(SetTextBold, mTextBold)
TEXTURED_SETTER(SetTextItalic, mTextItalic)
TEXTURED_SETTER(SetTextUnderline, mTextUnderline)
TEXTURED_SETTER(SetDarkButton, mDarkButton)
TEXTURED_SETTER(SetOnDarkBackground, mOnDarkBackground)
TEXTURED_SETTER(SetDynamicHeight, mDynamicHeight)
TEXTURED_SETTER(SetFontSize, mFontSize)
TEXTURED_SETTER(SetBold, mBold)
#undef TEXTURED_SETTER

void TexturedButtonQOZ::Push()
{
    emit Action(0, 0);
}

void TexturedButtonQOZ::InitializeControl()
{
    if (HasInitialized)
        return;
    small_version = height() < 23;
    HasInitialized = true;
}

bool TexturedButtonQOZ::inside(qint64 x, qint64 y) const
{
    return x >= 0 && x <= width() && y >= 0 && y <= height();
}

bool TexturedButtonQOZ::MouseDown(qint64 x, qint64 y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    MousePressed = true;
    MouseIn = true;
    repaint();
    return true;
}

void TexturedButtonQOZ::MouseDrag(qint64 x, qint64 y)
{
    const bool in = inside(x, y);
    if (!in && MouseIn) {
        MouseIn = false;
        repaint();
    } else if (in && !MouseIn) {
        MouseIn = true;
        repaint();
    }
}

void TexturedButtonQOZ::MouseUp(qint64 x, qint64 y)
{
    MousePressed = false;
    if (!inside(x, y)) {
        MouseIn = false;
        repaint();
        return;
    }
    MouseIn = true;
    repaint();
    emit Action(x, y);
}

void TexturedButtonQOZ::Open()
{
    CanvasQOZ::Open();
    setFocusPolicy(CoreBasicUI::ButtonsAcceptFocus() ? Qt::StrongFocus : Qt::NoFocus);
}

void TexturedButtonQOZ::keyPressEvent(QKeyEvent* event)
{
    // Read as the controls read keys: a Ctrl chord whose text is a carriage return (Ctrl+M) or the
    // Enter code (Ctrl+C) is neither Return nor Enter.
    const QString text = InputControlsQOZ::KeyTextQOZ(event);
    const int code = text.isEmpty() ? 0 : text.at(0).unicode();
    if (code == 3 || code == 13 || code == 32 || event->key() == Qt::Key_Space) {
        Push();
        event->accept();
        return;
    }
    CanvasQOZ::keyPressEvent(event);
}

void TexturedButtonQOZ::Paint(QPainter& g)
{
    const qint64 s = ExtensionGraphics::ScaleFactorQOZ(g);
    InitializeControl();
    const bool dark = mDarkButton || ExtensionGraphics::IsDarkModeQOZ();
    double c = dark ? 6 : 8;
    const double gW = ExtensionGraphics::ContextWidthQOZ(g);
    const double gH = ExtensionGraphics::ContextHeightQOZ(g);
    if (gW < 1 || gH < 1)
        return;
    const qint64 W = width();
    const qint64 H = height();
    qint64 b = 23;
    if (small_version) {
        b = H == 18 ? 18 : 19;
    } else if (mDynamicHeight) {
        b = H;
        c = double(qint64(double(H) / 3));
    }
    const bool pressed = (MouseIn && MousePressed) || mDrawPressed;
    const bool enabled = isActiveWindow() && isEnabled() && CoreBasicUI::ParentsEnabledQOZ(this);

    if (dark) {
        const QColor upperStart = pressed ? QColor(0x16, 0x16, 0x16) : QColor(0x44, 0x44, 0x44);
        const QColor upperEnd = pressed ? QColor(0x15, 0x15, 0x15) : QColor(0x2B, 0x2B, 0x2B);
        const QColor lowerStart = pressed ? QColor(0x13, 0x13, 0x13) : QColor(0x22, 0x22, 0x22);
        const QColor lowerEnd = pressed ? QColor(0x1C, 0x1C, 0x1C) : QColor(0x2A, 0x2A, 0x2A);
        const QColor topLine = pressed ? QColor(0x13, 0x13, 0x13) : QColor(0x62, 0x62, 0x62);
        const QColor lowerLine(0x2F, 0x2F, 0x2F);
        QImage face = ExtensionGraphics::NewPictureQOZ(int(std::max<qint64>(W * s, 1)),
                                                       int(std::max<qint64>((b - 1) * s, 1)));
        {
            QPainter f(&face);
            ExtensionGraphics::PaintGlassQOZ(f, 0, 0, face.width(), face.height(), upperStart, upperEnd, lowerStart,
                                             lowerEnd, false);
            QPen pen(topLine);
            pen.setWidth(int(s));
            f.setPen(pen);
            f.drawLine(QPointF(-2.0 * s, s), QPointF(face.width() + 2.0 * s, s));
            pen.setColor(lowerLine);
            f.setPen(pen);
            f.drawLine(QPointF(-2.0 * s, face.height() - 2.0 * s), QPointF(face.width() + 2.0 * s, face.height() - 2.0 * s));
            f.setRenderHint(QPainter::Antialiasing);
            f.setPen(QPen(QColor(0, 0, 0), double(s)));
            f.setBrush(Qt::NoBrush);
            const double half = s / 2.0;
            f.drawRoundedRect(QRectF(half, half, face.width() - s, face.height() - s), c * s / 2, c * s / 2);
        }
        clipToRoundRect(face, c * s);
        g.drawImage(QRectF(0, 0, double(face.width()) / s, double(face.height()) / s), face);
        // The under-line is a faint white; every Qt painter takes translucent colours, so the opaque
        // fall-backs of a refusing context are never needed here.
        g.setPen(QColor(255, 255, 255, 17));
        g.drawLine(QPointF(c / 2, double(b - 1) + 0.5), QPointF(gW - c / 2, double(b - 1) + 0.5));
    } else {
        const QColor top = pressed ? QColor(0x7A, 0x78, 0x7A) : QColor(0xFD, 0xFE, 0xFD);
        const QColor bottom = pressed ? QColor(0xB2, 0xB3, 0xB3) : QColor(0xBB, 0xB9, 0xB9);
        QImage face = ExtensionGraphics::NewPictureQOZ(int(std::max<qint64>(qint64(gW * s), 1)),
                                                       int(std::max<qint64>((b - 2) * s, 1)));
        {
            QPainter f(&face);
            ExtensionGraphics::PaintGradientNewQOZ(f, false, 0, 0, face.width(), face.height(), top, bottom, 0, false);
        }
        clipToRoundRect(face, c * s);
        g.drawImage(QRectF(0, 1, double(face.width()) / s, double(face.height()) / s), face);
        g.save();
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(0x6A, 0x6A, 0x6A), 1));
        g.setBrush(Qt::NoBrush);
        g.drawRoundedRect(QRectF(0.5, 0.5, gW - 1, double(b) - 1), c / 2, c / 2);
        g.restore();
    }

    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    const QString fontName = small_version ? QStringLiteral("SmallSystem") : QStringLiteral("System");
    const double size = double(GlobalMethods::Win32FixFontSize(fontName, mFontSize));
    QFont font = ExtensionGraphics::FontQOZ(fontName, size);
    g.setFont(font);
    const QFontMetricsF plain(font);
    double y = std::trunc(plain.ascent() + (double(b) - plain.height()) / 2);
    if (small_version)
        y -= 1;
    if (mCaption.isEmpty())
        return;
    font.setBold(mTextBold);
    font.setItalic(mTextItalic);
    font.setUnderline(mTextUnderline);
    g.setFont(font);
    const QFontMetricsF metrics(font);
    const double x = std::max(c, std::trunc((gW - metrics.horizontalAdvance(mCaption)) / 2));
    const double box = std::trunc(gW) - 2 * c;
    if (box <= 0)
        return;
    if (!dark && enabled) {
        g.setPen(pressed ? QColor(0xC5, 0xC5, 0xC5) : QColor(0xDC, 0xDC, 0xDC));
        ExtensionGraphics::DrawStringQOZ(g, mCaption, x, y + 1, box, true);
    }
    if (dark)
        g.setPen(enabled ? QColor(0xE5, 0xE5, 0xE5) : QColor(0x66, 0x66, 0x66));
    else
        g.setPen(enabled ? palette().color(QPalette::Active, QPalette::Text) : QColor(0x60, 0x60, 0x60));
    ExtensionGraphics::DrawStringQOZ(g, mCaption, x, y, box, true);
}
