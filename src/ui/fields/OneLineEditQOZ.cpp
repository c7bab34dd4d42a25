#include "OneLineEditQOZ.h"

#include "EditMenuCommandsQOZ.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <limits>

OneLineEditQOZ::OneLineEditQOZ(QWidget* parent)
    : QLineEdit(parent)
{
    // A stored text of any length is shown and written back whole.
    setMaxLength(std::numeric_limits<int>::max());
}

OneLineEditQOZ::~OneLineEditQOZ() = default;

namespace {

qsizetype lineEndAtTheEnd(const QString& text)
{
    if (text.endsWith(QLatin1String("\r\n")))
        return 2;
    return text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')) ? 1 : 0;
}

} // namespace

QString OneLineEditQOZ::TakenTextQOZ(const QString& outside, bool atEnd)
{
    QString taken = outside;
    taken.chop(lineEndAtTheEnd(taken));
    while (atEnd && lineEndAtTheEnd(taken) > 0)
        taken.chop(lineEndAtTheEnd(taken));
    return taken;
}

void OneLineEditQOZ::EndUndoStepQOZ(QLineEdit* field)
{
    // The line edit closes an undo step whenever its cursor moves; there is no other way in to it.
    if (field->hasSelectedText() || field->text().isEmpty())
        return;
    const int at = field->cursorPosition();
    const QSignalBlocker quiet(field);
    field->setCursorPosition(at > 0 ? at - 1 : at + 1);
    field->setCursorPosition(at);
}

bool OneLineEditQOZ::PasteIntoQOZ(QLineEdit* field, const QString& outside, const std::function<void()>& before,
                                  const std::function<void()>& after)
{
    if (field->isReadOnly())
        return false;
    const int end = field->hasSelectedText() ? field->selectionEnd() : field->cursorPosition();
    const QString taken = TakenTextQOZ(outside, end == field->text().size());
    if (taken.isEmpty())
        return false;
    const QString was = field->text();
    if (before)
        before();
    EndUndoStepQOZ(field);
    field->insert(taken);
    EndUndoStepQOZ(field);
    if (after)
        after();
    return field->text() != was;
}

bool OneLineEditQOZ::PasteTextQOZ(const QString& outside)
{
    return PasteIntoQOZ(this, outside, BeforePasteQOZ, AfterPasteQOZ);
}

void OneLineEditQOZ::GrowWithTextQOZ()
{
    if (growing)
        return;
    growing = true;
    UpdateMinimumWidthQOZ();
    connect(this, &QLineEdit::textChanged, this, [this] { FitWidthToTextQOZ(); });
}

void OneLineEditQOZ::UpdateMinimumWidthQOZ()
{
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QSize least(text.left() + text.right() + contents.left() + contents.right() + 4, 0);
    setMinimumWidth(style()->sizeFromContents(QStyle::CT_LineEdit, &option, least, this).width());
}

void OneLineEditQOZ::FitWidthToTextQOZ()
{
    if (originalWidth < 0)
        originalWidth = width();
    QWidget* holder = parentWidget();
    if (!holder)
        return;
    const QPoint at = pos();
    const int wanted = minimumWidth() + fontMetrics().horizontalAdvance(displayText());
    const int room = isRightToLeft() ? at.x() + width() : holder->width() - at.x();
    const int fitted = std::max(originalWidth, std::min(wanted, room));
    if (isRightToLeft())
        move(at.x() - fitted + width(), at.y());
    resize(fitted, height());
}

void OneLineEditQOZ::changeEvent(QEvent* e)
{
    if (growing && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange
                    || e->type() == QEvent::ContentsRectChange))
        UpdateMinimumWidthQOZ();
    QLineEdit::changeEvent(e);
}

bool OneLineEditQOZ::HandleMenuItemQOZ(const QString& itemName)
{
    if (itemName == QLatin1String("EditPaste")) {
        PasteTextQOZ(QApplication::clipboard()->text());
        return true;
    }
    return EditMenuCommandsQOZ::HandleInLineEdit(this, itemName);
}

void OneLineEditQOZ::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste)) {
        PasteTextQOZ(QApplication::clipboard()->text());
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void OneLineEditQOZ::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's Paste is the line edit's own, which would take the text as it stands: the item
    // that calls it calls the paste here instead.
    for (QAction* item : menu->actions()) {
        // Qt makes that connection by the names of signal and slot, or by their addresses.
        if (disconnect(item, SIGNAL(triggered()), this, SLOT(paste()))
            || disconnect(item, &QAction::triggered, this, &QLineEdit::paste))
            connect(item, &QAction::triggered, this, [this] { PasteTextQOZ(QApplication::clipboard()->text()); });
    }
    menu->popup(e->globalPos());
}

void OneLineEditQOZ::dropEvent(QDropEvent* e)
{
    // Text moved within the edit is its own.
    if (e->source() == this || isReadOnly() || !e->mimeData()->hasText()) {
        QLineEdit::dropEvent(e);
        return;
    }
    // The drop goes in where it is let go, the selection kept.
    const int at = cursorPositionAt(e->position().toPoint());
    const QString taken = TakenTextQOZ(e->mimeData()->text(), at == text().size());
    if (taken.isEmpty()) {
        // Not taken, so that a source that moves its text keeps it; the drop cursor goes.
        e->ignore();
        QDragLeaveEvent leave;
        QLineEdit::dragLeaveEvent(&leave);
        return;
    }
    QMimeData data;
    data.setText(taken);
    QDropEvent shaped(e->position(), e->possibleActions(), &data, e->buttons(), e->modifiers());
    if (BeforePasteQOZ)
        BeforePasteQOZ();
    EndUndoStepQOZ(this);
    QLineEdit::dropEvent(&shaped);
    EndUndoStepQOZ(this);
    if (AfterPasteQOZ)
        AfterPasteQOZ();
    e->setDropAction(shaped.dropAction());
    e->setAccepted(shaped.isAccepted());
}

void OneLineEditQOZ::mouseReleaseEvent(QMouseEvent* e)
{
    // The middle click's paste of the X11 selection, where the press put the cursor.
    if (e->button() == Qt::MiddleButton && !isReadOnly() && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        PasteTextQOZ(QGuiApplication::clipboard()->text(QClipboard::Selection));
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}
