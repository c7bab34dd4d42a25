#include "DQXOverlayQOZ.h"

#include <QMouseEvent>
#include <QPainter>

DQXOverlayQOZ::DQXOverlayQOZ(qint64 left, qint64 top, qint64 width, qint64 height)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(int(left), int(top), int(qMax<qint64>(1, width)), int(qMax<qint64>(1, height)));
}

void DQXOverlayQOZ::SetImage(const QImage& image)
{
    m_image = image;
    update();
}

void DQXOverlayQOZ::ConfigureControls()
{
    delete tmrClose;
    tmrClose = new TimerWindowClose(this);
    tmrClose->xInterface = this;
    tmrClose->setSingleShot(true);
    tmrClose->setInterval(3000);
    tmrClose->start();
}

void DQXOverlayQOZ::UpdateShow()
{
    show();
}

void DQXOverlayQOZ::TimerFinished()
{
    close();
}

void DQXOverlayQOZ::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(rect(), m_image);
}

void DQXOverlayQOZ::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void DQXOverlayQOZ::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    close();
}
