#include "LendingWindowParts.h"

#include "ExtensionGraphicsDraw.h"
#include "LendingHost.h"
#include "MenuBarMain.h"
#include "SidebarListbox.h"
#include "TK3DragItemData.h"
#include "TextFieldUndo.h"
#include "WindowQOZ.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QSet>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>
#include <QMimeData>
#include <QScreen>

namespace {

// Re-applies a list's column widths when its viewport changes size.
class ColumnWidthKeeper : public QObject
{
public:
    ColumnWidthKeeper(SidebarListbox* list, const QString& widths)
        : QObject(list)
        , mList(list)
        , mWidths(widths)
    {
        list->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == mList->viewport())
            mList->SetColumnWidths(mWidths);
        return false;
    }

private:
    SidebarListbox* mList;
    QString mWidths;
};

} // namespace

namespace LendingWindowParts {

void KeepColumnWidths(SidebarListbox* list, const QString& widths)
{
    list->SetColumnWidths(widths);
    new ColumnWidthKeeper(list, widths);
}

void SizeContent(QWidget* window, QWidget* content, const QSize& size)
{
    content->resize(size);
    int chrome = 0;
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        if (QWidget* bar = main->menuWidget())
            chrome += bar->sizeHint().height();
        for (QToolBar* toolbar : main->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!toolbar->isHidden())
                chrome += toolbar->sizeHint().height();
        }
    }
    window->resize(size.width(), size.height() + chrome);
}

QString KeyOf(const QString& uid)
{
    return uid.toUpper();
}

QLabel* SmallInfoLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ExtensionGraphics::FontQOZ(QStringLiteral("SmallSystem"), 0, true));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

void SetUpList(SidebarListbox* list)
{
    list->SetFontSize(0);
    list->SetDefaultRowHeight(22);
    list->SetBackgroundStyle(1);
    list->SearchOnKeydown = true;
    list->DefaultSearchColumn = 0;
    list->CustomRowPictureColumn = -1;
    list->SetShowGridLines(false);
    list->SetMultipleSelection(false);
    list->RequiresSelection = false;
    list->AllowRowDragging = false;
    list->AllowRowReorder = false;
    list->AllowExpandableRows = false;
    list->SetAllowResizableColumns(false);
    list->SetAllowResizableColumnsFromRows(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

double ReadAmount(const TextFieldUndo* field)
{
    return field->AmountQOZ();
}

QString AmountText(double value)
{
    return QString::number(value + 0.0, 'f', 2);
}

bool AcceptsDrop(const QMimeData* data, LendingHost* host)
{
    if (!host || !data || !data->hasFormat(TK3DragItemData::MimeType()))
        return false;
    const TK3DragItemData payload(data);
    return payload.IsFromThisProcess() && payload.ParentWindowUID == host->LendingDocumentNumber();
}

qsizetype AppendNewUIDs(QStringList& uids, const QStringList& dropped,
                        const std::function<bool(const QString& key)>& qualifies)
{
    QSet<QString> held;
    for (const QString& uid : uids)
        held.insert(KeyOf(uid));
    qsizetype appended = 0;
    for (const QString& uid : dropped) {
        const QString key = KeyOf(uid);
        if (uid.isEmpty() || held.contains(key) || (qualifies && !qualifies(key)))
            continue;
        held.insert(key);
        uids.append(uid);
        ++appended;
    }
    return appended;
}

LibraryContents::BorrowerPtr BorrowerOf(const QVariant& tag)
{
    return tag.value<LibraryContents::BorrowerPtr>();
}

LibraryContents::ItemPtr ItemOf(const QVariant& tag)
{
    return tag.value<LibraryContents::ItemPtr>();
}

bool TakeDragEvent(QEvent* event, LendingHost* host, const std::function<bool(const TK3DragItemData&)>& wanted,
                   const std::function<bool(const QMimeData*)>& drop)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (AcceptsDrop(drag->mimeData(), host) && wanted(TK3DragItemData(drag->mimeData())))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto* dropped = static_cast<QDropEvent*>(event);
        if (drop(dropped->mimeData()))
            dropped->acceptProposedAction();
        else
            dropped->ignore();
        return true;
    }
    default:
        return false;
    }
}

void SetUpWindow(WindowQOZ* window, const QString& title, bool minimizeBox, bool maximizeBox)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->SetHasCloseBoxQOZ(true);
    window->SetHasMinimizeBoxQOZ(minimizeBox);
    window->SetHasMaximizeBoxQOZ(maximizeBox);
    MenuBarMain::Shared()->AttachTo(window);
}

void CentreOnHostScreen(QWidget* window, LendingHost& host)
{
    QScreen* screen = host.LendingHostWindow() ? host.LendingHostWindow()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(), window->size());
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace LendingWindowParts
