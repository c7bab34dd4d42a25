#pragma once

#include <QStyledItemDelegate>

class SidebarListbox;

// Paints one cell of a styled list by running the list's own cell paint sequence; the style paints
// nothing of its own. Editing cells (text field and text area cells) is the default editor's.
class SidebarListboxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SidebarListboxDelegate(SidebarListbox* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Stores the edited text, then tells the list's holder that the edit of the cell ended.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // Runs the paint sequence for (row, column) in rect, also for rows past the last one.
    void paintCell(QPainter* painter, const QRect& rect, qint64 row, qint64 column) const;

protected:
    // Notes a Return that the open editor passes on to the list with the end of its edit queued.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    SidebarListbox* m_list;
};
