#include "ProgressWheel.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {
constexpr int wheelSpokes = 12;
}

ProgressWheel::ProgressWheel(QWidget* parent)
    : QWidget(parent)
    , mTimer(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    mTimer->setInterval(80);
    connect(mTimer, &QTimer::timeout, this, [this] {
        mStep = (mStep + 1) % wheelSpokes;
        update();
    });
}

bool ProgressWheel::IsSpinningQOZ() const
{
    return mTimer->isActive();
}

void ProgressWheel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    mTimer->start();
}

void ProgressWheel::hideEvent(QHideEvent* event)
{
    mTimer->stop();
    QWidget::hideEvent(event);
}

void ProgressWheel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const QColor ink = palette().color(QPalette::WindowText);
    for (int i = 0; i < wheelSpokes; ++i) {
        // The spoke of the current step is darkest; the ones behind it fade out.
        const int age = (mStep - i + wheelSpokes) % wheelSpokes;
        QColor colour = ink;
        colour.setAlphaF(1.0 - age * 0.07);
        p.setPen(QPen(colour, std::max(1.5, side / 9.0), Qt::SolidLine, Qt::RoundCap));
        const double angle = i * 2 * M_PI / wheelSpokes;
        p.drawLine(QPointF(std::sin(angle) * side * 0.25, -std::cos(angle) * side * 0.25),
                   QPointF(std::sin(angle) * side * 0.45, -std::cos(angle) * side * 0.45));
    }
}
