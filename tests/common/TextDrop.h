#pragma once

#include "TextFieldUndo.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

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

// Puts text from outside into the field by the road named ("Ctrl+V", "context menu" or "drop"):
// a paste goes over the selection, a drop at position. Whether the field took a drop; true for a
// paste.
inline bool PutTextFromOutside(TextFieldUndo* field, const QString& road, const QString& text, int position)
{
    if (road == QLatin1String("drop"))
        return DropTextAt(field, position, text);
    QApplication::clipboard()->setText(text);
    if (road == QLatin1String("Ctrl+V"))
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    else
        field->HandleMenuAction(QStringLiteral("Paste"));
    return true;
}

} // namespace TestSupport
