#include "FieldListMenu.h"

#include "CorePreferences.h"
#include "EngineWidgets.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldDataProviders.h"
#include "PictureQOZ.h"
#include "PopupMenuQOZ.h"
#include "ProjectImagesGlyphs.h"
#include "SidebarListbox.h"
#include "TK3Record.h"
#include "UtilityButtonBar.h"

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QMenu>

#include <algorithm>

namespace {

// One row of the field list before it is added.
struct FieldRow {
    QString key;
    QString label;
    QString group; // "All" or the kind's name
    qint64 kind;   // -1 for a field of every kind
    qint64 order;  // position in the stored list, -1 when absent
};

// Stored fields first, in stored order; then by kind name, then by label (byte order).
bool fieldRowBefore(const FieldRow& a, const FieldRow& b)
{
    if (a.order == -1 && b.order == -1) {
        if (a.group != b.group)
            return a.group < b.group;
        return a.label < b.label;
    }
    if (a.order == -1)
        return false;
    if (b.order == -1)
        return true;
    return a.order < b.order;
}

} // namespace

void FieldListMenu::SetUpList(SidebarListbox* list, const QString& columnWidths, const QFont& font)
{
    list->SetColumnCount(2);
    list->SetHasHeader(false);
    list->SetColumnWidths(columnWidths);
    list->SetDefaultRowHeight(22);
    list->SetBackgroundStyle(1);
    list->SetAllowResizableColumns(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->AllowRowReorder = true;
    list->AllowRowDragging = false;
    list->setFont(font);
}

void FieldListMenu::AddButtonBar(QWidget* parent, const QRect& listFrame, UtilityButtonBar*& spacer,
                                 UtilityButtonBar*& menu)
{
    const QColor border(184, 184, 184);
    const int top = listFrame.bottom() + 1;
    spacer = new UtilityButtonBar(parent);
    spacer->setGeometry(listFrame.left(), top, listFrame.width() - 32, 23);
    spacer->HasLeftBorder = true;
    spacer->HasRightBorder = true;
    spacer->HasBottomBorder = true;
    spacer->SetBorderColor(border);
    spacer->setEnabled(false);
    menu = new UtilityButtonBar(parent);
    menu->setGeometry(listFrame.right() + 1 - 32, top, 32, 23);
    menu->IsButton = true;
    menu->HasRightBorder = true;
    menu->HasBottomBorder = true;
    menu->SetBorderColor(border);
    menu->ProvideIcons = [] { return PictureQOZ(ProjectImages::picGlyphMenu(), ProjectImages::picGlyphMenu2x()); };
}

void FieldListMenu::Fill(SidebarListbox* list, const QStringList& stored, const QList<ExportKindBoxes::Entry>& kinds,
                         const PictureQOZ& general)
{
    list->RemoveAllRows();
    const auto orderOf = [&stored](const QString& key) { return qint64(stored.indexOf(key)); };
    QList<FieldRow> rows;
    for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(false, -2, false, true, false))
        rows.append({key, ItemFieldCatalogue::DataProvider2English(key), QStringLiteral("All"), -1, orderOf(key)});
    for (const ExportKindBoxes::Entry& k : kinds) {
        if (!k.box->isChecked())
            continue;
        const QString group = ItemFieldCatalogue::RecordType2English(k.kind);
        for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(false, k.kind, true, true, false))
            rows.append({key, ItemFieldCatalogue::DataProvider2English(key), group, k.kind, orderOf(key)});
    }
    std::stable_sort(rows.begin(), rows.end(), fieldRowBefore);
    list->BeginBulkLoadQOZ();
    for (const FieldRow& row : std::as_const(rows)) {
        list->AddRow(QStringList{row.label, row.group});
        const qint64 index = list->LastIndex();
        list->SetRowTagAt(index, row.key);
        list->SetCellTagAt(index, 1, row.kind);
        list->SetRowPictureRetina(index, row.kind == -1 ? general : TK3Record::GetGenericIcon(row.kind, true));
        list->SetCellHasCheckBoxQOZ(index, 0, true);
        list->SetCellCheckboxValueAt(index, 0, row.order != -1);
    }
    list->EndBulkLoadQOZ();
}

void FieldListMenu::ShowSortKey(PopupMenuQOZ* popup, const QString& key)
{
    const QSignalBlocker blocker(popup);
    popup->clear();
    popup->AddRowWithTagQOZ(ItemFieldCatalogue::DataProvider2English(key), key);
    popup->setCurrentIndex(0);
}

int FieldListMenu::Choose(QWidget* bar, qint64 x, qint64 y)
{
    QMenu menu;
    QAction* checkAll = menu.addAction(QStringLiteral("Check All"));
    QAction* uncheckAll = menu.addAction(QStringLiteral("Uncheck All"));
    menu.addSeparator();
    QAction* restore = menu.addAction(QStringLiteral("Restore to Defaults"));
    QAction* chosen = menu.exec(QCursor::pos() + QPoint(int(-x), int(bar->height() - y)));
    if (chosen == checkAll)
        return 0;
    if (chosen == uncheckAll)
        return 1;
    if (chosen == restore)
        return 2;
    return -1;
}

QStringList FieldListMenu::CheckedKeys(SidebarListbox* list)
{
    QStringList keys;
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        if (list->CellCheck(row, 0))
            keys.append(list->RowTagAt(row).toString());
    }
    return keys;
}

void FieldListMenu::RunCommand(int command, SidebarListbox* list, const QString& settingKey, bool& assigning,
                               const std::function<void()>& reload)
{
    if (command == 0 || command == 1) {
        const bool was = assigning;
        assigning = true;
        for (qint64 row = 0; row < list->ListCount(); ++row)
            list->SetCellCheckboxValueAt(row, 0, command == 0);
        assigning = was;
        CorePreferences::SetPrefsValue(settingKey, CheckedKeys(list));
    } else if (command == 2) {
        CorePreferences::SetPrefsValue(settingKey, CorePreferences::GetPrefsDefaultValue_StringArray(settingKey));
        reload();
    }
}

QString FieldListMenu::ChooseSortKey(PopupMenuQOZ* popup, bool withExtras)
{
    QMenu menu;
    const ItemFieldDataProviders catalogue;
    Engine::PopulatePopup(&menu, 2, -1, withExtras, QStringList{popup->currentData().toString()}, catalogue);
    QAction* chosen = menu.exec(popup->mapToGlobal(QPoint(0, popup->height())));
    if (!chosen)
        return QString();
    const QString key = chosen->data().toString();
    return key == QLatin1String("-1") ? QString() : key;
}

void FieldListMenu::SetSortKey(PopupMenuQOZ* popup, const QString& settingKey, const QString& key)
{
    ShowSortKey(popup, key);
    CorePreferences::SetPrefsDefaultValue(settingKey, key);
}

bool FieldListMenu::IsSortPopupClick(QObject* watched, QEvent* event, PopupMenuQOZ* popup)
{
    return watched == popup && popup->isEnabled()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick);
}

void FieldListMenu::ChooseSortKeyFor(PopupMenuQOZ* popup, const QString& settingKey, bool withExtras)
{
    const QString key = ChooseSortKey(popup, withExtras);
    if (!key.isEmpty())
        SetSortKey(popup, settingKey, key);
}
