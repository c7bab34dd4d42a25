#include "wndHUDMac.h"

#include "ExtensionGraphicsDraw.h"
#include "PictureQOZ.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

wndHUDMac::wndHUDMac(QWidget* parent)
    : WindowQOZ(parent, FrameFloating)
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString());
    resize(560, 64);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    SetResizeableQOZ(false);

    auto* content = new QWidget(this);
    setCentralWidget(content);
    m_lblMessage = new QLabel(QStringLiteral("--"), content);
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));
    m_lblMessage->setGeometry(20, 8, 520, 48);
    m_lblMessage->setTextFormat(Qt::PlainText);
    m_lblMessage->setAlignment(Qt::AlignCenter);
    QFont font(m_lblMessage->font());
    font.setPointSize(32);
    font.setBold(true);
    m_lblMessage->setFont(font);
    QPalette palette = m_lblMessage->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_lblMessage->setPalette(palette);
    m_lblMessage->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_tmrAutoClose = new QTimer(this);
    m_tmrAutoClose->setInterval(3000);
    connect(m_tmrAutoClose, &QTimer::timeout, this, [this] { close(); });
}

void wndHUDMac::SetupWindowQOZ()
{
    QImage panel(qMax(1, width()), qMax(1, height()), QImage::Format_ARGB32_Premultiplied);
    panel.fill(Qt::transparent);
    {
        QPainter g(&panel);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        // Transparency 0x33 of 255: 80 % opaque black. The corner arcs are 32 wide, so radius 16.
        g.setBrush(QColor(0, 0, 0, 255 - 0x33));
        g.drawRoundedRect(QRectF(0, 0, panel.width() - 1, panel.height() - 1), 16, 16);
    }
    P = panel;
    HasSetup = true;
    if (NeedsPaint)
        repaint();
}

void wndHUDMac::Open()
{
    SetAnimationStyle(1);
}

void wndHUDMac::Close()
{
    m_tmrAutoClose->stop();
}

void wndHUDMac::Paint(QPainter& painter)
{
    NeedsPaint = true;
    if (!HasSetup || P.isNull())
        return;
    ExtensionGraphics::DrawPictureQOZ(painter, PictureQOZ(P, QImage()), 0, 0, qint64(devicePixelRatioF()));
}

void wndHUDMac::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    close();
}
