#include "DateIconCanvas.h"

#include "DateFieldQOZ.h"
#include "ExtensionDate.h"
#include "ProjectImagesCalendar.h"
#include "WindowQOZ.h"
#include "wndCalendar.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The pressed look of a drawn button: every colour channel lowered by 64, transparency kept.
QImage makePressed(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgba(std::max(0, qRed(c) - 64), std::max(0, qGreen(c) - 64), std::max(0, qBlue(c) - 64),
                            qAlpha(c));
        }
    }
    return image;
}

} // namespace

DateIconCanvas::DateIconCanvas(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(false);
    SetNormalPictureQOZ();
}

DateIconCanvas::~DateIconCanvas() = default;

QSize DateIconCanvas::sizeHint() const
{
    return {22, 22};
}

void DateIconCanvas::SetBackdropQOZ(const PictureQOZ& picture)
{
    backdrop = picture;
    update();
}

void DateIconCanvas::SetNormalPictureQOZ()
{
    pressed = false;
    SetBackdropQOZ(PictureQOZ(ProjectImages::picIconCalendar(), ProjectImages::picIconCalendar2x()));
}

void DateIconCanvas::SetPressedPictureQOZ()
{
    pressed = true;
    SetBackdropQOZ(PictureQOZ(makePressed(ProjectImages::picIconCalendar()),
                              makePressed(ProjectImages::picIconCalendar2x())));
}

void DateIconCanvas::paintEvent(QPaintEvent*)
{
    if (backdrop.isNull())
        return;
    QPainter p(this);
    const QImage& normal = backdrop.Pic;
    const int x = (width() - normal.width()) / 2;
    const int y = (height() - normal.height()) / 2;
    // The double-resolution twin on a double-resolution screen, drawn at the normal size.
    if (devicePixelRatioF() > 1 && !backdrop.Pic2x.isNull())
        p.drawImage(QRect(x, y, normal.width(), normal.height()), backdrop.Pic2x);
    else
        p.drawImage(x, y, normal);
}

void DateIconCanvas::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    SetPressedPictureQOZ();
}

void DateIconCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    SetNormalPictureQOZ();
    DateFieldQOZ* field = GetDateField ? GetDateField() : nullptr;
    if (!field)
        return;
    const QPointF at = e->position();
    if (at.x() < 0 || at.x() > width() || at.y() < 0 || at.y() > height())
        return;
    auto* picker = new wndCalendar;
    QDateTime preset = field->GetCurrentDate();
    if (!preset.isValid() && !field->text().isEmpty())
        preset = ExtensionDate::ParseTimeStampQOZ(field->text());
    picker->calQOZ_SetDate(preset);
    picker->myControl = field;
    picker->wParent = qobject_cast<WindowQOZ*>(window());
    const QPoint corner = (e->globalPosition() - at).toPoint();
    picker->move(corner);
    picker->Show(QString(), false);
}

void DateIconCanvas::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
}
