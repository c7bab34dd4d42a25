#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

namespace TestSupport {

// Drags text from outside the program onto the field and lets it go where the field's cursor
// would stand at position, as a drop from another program arrives (a copy, no source widget).
// Whether the field took the drop; false also when no point of the field is at that position.
inline bool DropTextAt(QLineEdit* field, int position, const QString& text)
{
    QMimeData data;
    data.setText(text);
    QPoint at(0, field->height() / 2);
    while (at.x() < field->width() && field->cursorPositionAt(at) != position)
        at.rx() += 1;
    if (field->cursorPositionAt(at) != position)
        return false;
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    return drop.isAccepted();
}

} // namespace TestSupport
