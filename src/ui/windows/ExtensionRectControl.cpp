#include "ExtensionRectControl.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>

#include <cmath>

namespace {

// The label's font with its size cut to whole points, as the measuring rule asks.
QFont measuringFont(const QLabel* label)
{
    QFont font = label->font();
    if (font.pointSizeF() > 0)
        font.setPointSize(static_cast<int>(std::trunc(font.pointSizeF())));
    return font;
}

} // namespace

namespace ExtensionRectControl {

bool ControlClassMatchesQOZ(const QWidget* control, const QString& className)
{
    if (!control)
        return false;
    for (const QMetaObject* meta = control->metaObject(); meta; meta = meta->superClass()) {
        if (QString::fromLatin1(meta->className()) == className)
            return true;
    }
    return false;
}

qint64 GetBestHeightQOZ(const QLabel* label)
{
    if (!label)
        return 0;
    const QFontMetrics metrics(measuringFont(label));
    const QString text = label->text();
    if (text.isEmpty())
        return metrics.height();
    const int wrapWidth = std::max(1, label->width());
    return metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 24), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text)
        .height();
}

qint64 GetBestWidthQOZ(const QLabel* label)
{
    if (!label)
        return 0;
    const QFontMetrics metrics(measuringFont(label));
    QString text = label->text();
    if (text.isEmpty())
        text = QStringLiteral(" ");
    return metrics.horizontalAdvance(text) + 8;
}

QString PathToControlQOZ(const QWidget* control)
{
    QStringList names;
    for (const QWidget* current = control; current; ) {
        names.prepend(current->objectName());
        const QWidget* parent = current->isWindow() ? nullptr : current->parentWidget();
        if (!parent || parent->isWindow()) {
            const QWidget* window = current->window();
            if (window && window != current)
                names.prepend(QString::fromLatin1(window->metaObject()->className()));
            break;
        }
        current = parent;
    }
    return names.join(QLatin1Char('.'));
}

} // namespace ExtensionRectControl
