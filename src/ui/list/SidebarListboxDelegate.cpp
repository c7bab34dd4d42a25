#include "SidebarListboxDelegate.h"

#include "OneLineEditQOZ.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

SidebarListboxDelegate::SidebarListboxDelegate(SidebarListbox* list)
    : QStyledItemDelegate(list)
    , m_list(list)
{
}

void SidebarListboxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    paintCell(painter, option.rect, index.row(), index.column());
}

void SidebarListboxDelegate::paintCell(QPainter* painter, const QRect& rect, qint64 row, qint64 column) const
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter->save();
    painter->translate(rect.topLeft());
    painter->setClipRect(QRect(0, 0, rect.width(), rect.height()), Qt::IntersectClip);
    SidebarListboxGraphics g(painter, rect.width(), rect.height(), m_list->font());
    m_list->Event_CellBackgroundPaint(g, row, column);
    painter->restore();
}

QSize SidebarListboxDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return QSize(m_list->ColumnWidthActual(index.column()), int(m_list->DefaultRowHeight()));
}

QWidget* SidebarListboxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // A text cell is edited in a one-line edit that takes text from outside as the program's
    // fields do (no line end from a copied spreadsheet cell in a name or value), and shows and
    // writes back a text of any length whole.
    if (auto* plain = qobject_cast<QLineEdit*>(editor); plain && !qobject_cast<OneLineEditQOZ*>(plain)) {
        auto* line = new OneLineEditQOZ(parent);
        line->setFrame(plain->hasFrame());
        line->GrowWithTextQOZ();
        delete plain;
        editor = line;
    }
    m_list->mOpenEditor = editor;
    m_list->mOpenEditCell = QPersistentModelIndex(index);
    if (auto* field = qobject_cast<QLineEdit*>(editor)) {
        SidebarListbox* list = m_list;
        const QPersistentModelIndex cell(index);
        connect(field, &QLineEdit::textEdited, list, [list, cell] {
            if (cell.isValid())
                emit list->cellTextEdited(cell.row(), cell.column());
        });
    }
    return editor;
}

bool SidebarListboxDelegate::eventFilter(QObject* object, QEvent* event)
{
    const bool taken = QStyledItemDelegate::eventFilter(object, event);
    // A one-line editor leaves Return to the list, the delegate having queued the commit and the
    // end of the edit (a text area keeps Return for its line breaks).
    if (!taken && event->type() == QEvent::KeyPress && object == m_list->mOpenEditor.data()
        && !qobject_cast<QTextEdit*>(object) && !qobject_cast<QPlainTextEdit*>(object)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            m_list->mEditorEndingByReturn = m_list->mOpenEditor;
    }
    return taken;
}

void SidebarListboxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QStyledItemDelegate::setModelData(editor, model, index);
    if (m_list->events.CellAction)
        m_list->events.CellAction(index.row(), index.column());
}
