#include "PlainTextAreaQOZ.h"

#include "InputControlsQOZ.h"

PlainTextAreaQOZ::PlainTextAreaQOZ(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

PlainTextAreaQOZ::~PlainTextAreaQOZ() = default;

bool PlainTextAreaQOZ::canInsertFromMimeData(const QMimeData* source) const
{
    return InputControlsQOZ::TextAreaTakesQOZ(source, false) && QPlainTextEdit::canInsertFromMimeData(source);
}

void PlainTextAreaQOZ::insertFromMimeData(const QMimeData* source)
{
    if (InputControlsQOZ::TextAreaTakesQOZ(source, false))
        QPlainTextEdit::insertFromMimeData(source);
}
