#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

// Keeps controls placed from a fixed design at their distance to the edges of their host while the
// host is resized: a control anchored left and right widens with the host, one anchored only right
// moves with the right edge, and the same for top and bottom.
class AnchoredControlsQOZ
{
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8, TopLeft = Left | Top, All = Left | Top | Right | Bottom };

    // design: the host's size in the layout the positions below refer to.
    explicit AnchoredControlsQOZ(const QSize& design = QSize());

    void SetDesignSize(const QSize& design) { m_design = design; }
    QSize DesignSize() const { return m_design; }

    // Places control at its design rectangle (relative to the host at its design size).
    template <typename T>
    T* Place(T* control, int left, int top, int width, int height, int edges = TopLeft)
    {
        add(control, QRect(left, top, width, height), edges);
        return control;
    }
    // Changes the design rectangle of a placed control (code that moves a control on purpose).
    void SetDesignRect(QWidget* control, const QRect& rect);
    QRect DesignRect(QWidget* control) const;

    // Lays every control out for the host's current size.
    void Apply(const QSize& hostSize) const;

private:
    struct Entry
    {
        QPointer<QWidget> control;
        QRect design;
        int edges;
    };
    void add(QWidget* control, const QRect& design, int edges);

    QSize m_design;
    QList<Entry> m_entries;
};
