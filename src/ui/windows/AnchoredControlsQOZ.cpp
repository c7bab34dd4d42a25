#include "AnchoredControlsQOZ.h"

AnchoredControlsQOZ::AnchoredControlsQOZ(const QSize& design)
    : m_design(design)
{
}

void AnchoredControlsQOZ::add(QWidget* control, const QRect& design, int edges)
{
    m_entries.append({control, design, edges});
    control->setGeometry(design);
}

void AnchoredControlsQOZ::SetDesignRect(QWidget* control, const QRect& rect)
{
    for (Entry& e : m_entries) {
        if (e.control == control)
            e.design = rect;
    }
}

QRect AnchoredControlsQOZ::DesignRect(QWidget* control) const
{
    for (const Entry& e : m_entries) {
        if (e.control == control)
            return e.design;
    }
    return {};
}

void AnchoredControlsQOZ::Apply(const QSize& hostSize) const
{
    if (!m_design.isValid())
        return;
    const int dw = hostSize.width() - m_design.width();
    const int dh = hostSize.height() - m_design.height();
    for (const Entry& e : m_entries) {
        if (!e.control)
            continue;
        QRect r = e.design;
        if ((e.edges & Right) && (e.edges & Left))
            r.setWidth(qMax(0, r.width() + dw));
        else if (e.edges & Right)
            r.moveLeft(r.left() + dw);
        if ((e.edges & Bottom) && (e.edges & Top))
            r.setHeight(qMax(0, r.height() + dh));
        else if (e.edges & Bottom)
            r.moveTop(r.top() + dh);
        e.control->setGeometry(r);
    }
}
