#include "LendingWindowParts.h"

#include "ExtensionGraphicsDraw.h"
#include "InputControlsQOZ.h"
#include "LendingHost.h"
#include "SidebarListbox.h"
#include "TK3DragItemData.h"
#include "ThreadQOZ.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>
#include <QMimeData>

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

double ReadAmount(const QString& text)
{
    return InputControlsQOZ::ReadNumberQOZ(text);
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

LibraryContents::BorrowerPtr BorrowerOf(const QVariant& tag)
{
    return tag.value<LibraryContents::BorrowerPtr>();
}

LibraryContents::ItemPtr ItemOf(const QVariant& tag)
{
    return tag.value<LibraryContents::ItemPtr>();
}

bool ServicePictureLoader(ThreadQOZ* loader, const std::function<QHash<QString, PictureQOZ>()>& take,
                          SidebarListbox* list, const std::function<std::optional<QString>(qint64 row)>& uidOfRow)
{
    const auto result = loader->ServicePause([&](qint64 reason) {
        if (reason != -1)
            return;
        const QHash<QString, PictureQOZ> icons = take();
        if (icons.isEmpty())
            return;
        for (qint64 row = 0; row < list->ListCount(); ++row) {
            const std::optional<QString> uid = uidOfRow(row);
            if (!uid)
                continue;
            const auto found = icons.constFind(*uid);
            if (found != icons.constEnd())
                list->SetRowPictureRetina(row, found.value());
        }
    });
    return result == ThreadQOZ::ServiceResult::Ended;
}

} // namespace LendingWindowParts
