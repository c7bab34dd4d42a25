#include "ApplicationIconCanvas.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

ApplicationIconCanvas::ApplicationIconCanvas(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ApplicationIconCanvas::paintEvent(QPaintEvent*)
{
    const QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        return;
    QPainter painter(this);
    icon.paint(&painter, rect());
}
