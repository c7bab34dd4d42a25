#include "ccExportText.h"

#include "ExportHost.h"
#include "FieldListMenu.h"
#include "ThreadExportText.h"
#include "wndExport.h"
#include "wndExportText_Advanced.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "EngineWidgets.h"
#include "FileType.h"
#include "FolderItemExtension.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldDataProviders.h"
#include "PictureQOZ.h"
#include "PopupMenuQOZ.h"
#include "ProjectImagesGlyphs.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3Record.h"
#include "UtilityButtonBar.h"

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>

namespace {

QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& frame, bool bold, int pointSize = 0)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(frame);
    QFont f = l->font();
    f.setBold(bold);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    l->setFont(f);
    return l;
}

QCheckBox* makeCheck(QWidget* parent, const QString& text, const QRect& frame, bool checked)
{
    auto* box = new QCheckBox(text, parent);
    box->setGeometry(frame);
    box->setChecked(checked);
    return box;
}

QString boolKey(const char* key)
{
    return QString::fromLatin1(key);
}

// One row of the field list before it is added.
struct FieldRow {
    QString key;
    QString label;
    QString group; // "All" or the kind's label
    qint64 kind;   // -1 for a general field
    qint64 order;  // position in "ExportTextFields", -1 when absent
};

// The fields of "ExportTextFields" first in that order; then by group, then by label (byte order).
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

ccExportText::ccExportText(QWidget* parent)
    : ExportPaneQOZ(parent)
{
    panMain = new QStackedWidget(this);
    panMain->setGeometry(0, 0, 550, 500);
    auto* options = new QWidget(panMain);
    auto* progress = new QWidget(panMain);
    panMain->addWidget(options);
    panMain->addWidget(progress);

    makeLabel(options, QStringLiteral("Export items to a flat text file."), QRect(20, 14, 510, 17), true);
    auto* small = makeLabel(options, QStringLiteral("Check and re-order the fields to export in the list below."),
                            QRect(20, 37, 510, 14), false);
    QFont smallFont = small->font();
    smallFont.setPointSizeF(smallFont.pointSizeF() * 0.85);
    small->setFont(smallFont);
    makeLabel(options, QStringLiteral("Fields"), QRect(20, 71, 250, 17), true);

    lstFields = new SidebarListbox(options);
    lstFields->setGeometry(20, 92, 294, 325);
    lstFields->SetColumnCount(2);
    lstFields->SetHasHeader(false);
    lstFields->SetColumnWidths(QStringLiteral("190,84"));
    lstFields->SetDefaultRowHeight(22);
    lstFields->SetBackgroundStyle(1);
    lstFields->SetAllowResizableColumns(false);
    lstFields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstFields->AllowRowReorder = true;
    lstFields->AllowRowDragging = false;
    lstFields->setFont(smallFont);
    lstFields->events.CellAction = [this](qint64, qint64) {
        if (!assigning_values)
            SaveCheckedFields();
    };

    const QColor border(184, 184, 184);
    btnBarSpacer = new UtilityButtonBar(options);
    btnBarSpacer->setGeometry(20, 417, 262, 23);
    btnBarSpacer->HasLeftBorder = true;
    btnBarSpacer->HasRightBorder = true;
    btnBarSpacer->HasBottomBorder = true;
    btnBarSpacer->SetBorderColor(border);
    btnBarSpacer->setEnabled(false);
    btnBarMenu = new UtilityButtonBar(options);
    btnBarMenu->setGeometry(282, 417, 32, 23);
    btnBarMenu->IsButton = true;
    btnBarMenu->HasRightBorder = true;
    btnBarMenu->HasBottomBorder = true;
    btnBarMenu->SetBorderColor(border);
    btnBarMenu->ProvideIcons = [] { return PictureQOZ(ProjectImages::picGlyphMenu(), ProjectImages::picGlyphMenu2x()); };

    makeLabel(options, QStringLiteral("Types"), QRect(334, 71, 196, 17), true);
    const struct {
        QCheckBox** box;
        const char* caption;
        qint64 kind;
    } kinds[] = {{&chkIncludeBooks, "Books", 1},           {&chkIncludeMovies, "Movies", 0},
                 {&chkIncludeMusic, "Music", 3},           {&chkIncludeMiscellaneousItems, "Miscellaneous Items", 7},
                 {&chkIncludeElectronics, "Electronics", 4}, {&chkIncludeSoftware, "Software", 5},
                 {&chkIncludeVideoGames, "Video Games", 6}};
    int top = 94;
    for (const auto& k : kinds) {
        auto* icon = new QLabel(options);
        icon->setGeometry(334, top + 2, 16, 16);
        const PictureQOZ picture = TK3Record::GetGenericIcon(k.kind, true);
        QImage image = devicePixelRatioF() > 1 && !picture.Pic2x.isNull() ? picture.Pic2x : picture.Pic;
        if (!image.isNull()) {
            QPixmap pixmap = QPixmap::fromImage(image.scaled(16 * int(devicePixelRatioF()), 16 * int(devicePixelRatioF()),
                                                             Qt::KeepAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(devicePixelRatioF());
            icon->setPixmap(pixmap);
        }
        *k.box = makeCheck(options, QString::fromLatin1(k.caption), QRect(358, top, 172, 20), true);
        top += 24;
    }
    makeLabel(options, QStringLiteral("Options"), QRect(334, 270, 196, 17), true);
    chkSelectedItemsOnly = makeCheck(options, QStringLiteral("Selected items only"), QRect(334, 293, 196, 20), false);
    chkExcludeBorrowedItems = makeCheck(options, QStringLiteral("Exclude borrowed items"), QRect(334, 317, 196, 20), false);
    chkIncludeHeaderRow = makeCheck(options, QStringLiteral("Include header row"), QRect(334, 341, 196, 20), false);
    chkAlphabetically = makeCheck(options, QStringLiteral("Sort alphabetically by:"), QRect(334, 365, 196, 20), false);
    popExportTextSortBy = new PopupMenuQOZ(options);
    popExportTextSortBy->setGeometry(352, 389, 178, 20);
    popExportTextSortBy->setEnabled(false);
    popExportTextSortBy->installEventFilter(this);
    btnAdvanced = new QPushButton(QStringLiteral("Advanced..."), options);
    btnAdvanced->setGeometry(20, 460, 102, 20);
    btnExport = new QPushButton(QStringLiteral("Export"), options);
    btnExport->setGeometry(450, 460, 80, 20);
    btnExport->setDefault(true);

    btnImportStop = new QPushButton(QStringLiteral("Stop"), progress);
    btnImportStop->setGeometry(235, 259, 80, 20);
    lblBigText = makeLabel(progress, QStringLiteral("Exporting..."), QRect(78, 196, 394, 19), true, 16);
    lblBigText->setAlignment(Qt::AlignCenter);
    progImporting = new QProgressBar(progress);
    progImporting->setGeometry(78, 227, 394, 20);
    progImporting->setRange(0, 0);
    progImporting->setTextVisible(false);

    tmrCheckThreadFinished = new QTimer(this);
    tmrCheckThreadFinished->setInterval(1);

    for (const KindBox& k : kindBoxes()) {
        QCheckBox* box = k.box;
        const QString key = boolKey(k.key);
        connect(box, &QCheckBox::toggled, this, [this, box, key] {
            if (assigning_values)
                return;
            CorePreferences::SetPrefsValue(key, box->isChecked());
            SaveCheckedFields();
            ReloadFieldsList();
        });
    }
    const auto bindOption = [this](QCheckBox* box, const char* key) {
        connect(box, &QCheckBox::toggled, this, [this, box, key] {
            if (!assigning_values)
                CorePreferences::SetPrefsValue(QString::fromLatin1(key), box->isChecked());
        });
    };
    bindOption(chkSelectedItemsOnly, "ExportTextOptionsSelectedOnly");
    bindOption(chkExcludeBorrowedItems, "ExportTextOptionsExcludeBorrowed");
    bindOption(chkIncludeHeaderRow, "ExportTextOptionsIncludeHeaderRow");
    connect(chkAlphabetically, &QCheckBox::toggled, this, [this] {
        popExportTextSortBy->setEnabled(chkAlphabetically->isChecked());
        if (!assigning_values)
            CorePreferences::SetPrefsValue(QStringLiteral("ExportTextOptionsSortAlphabetically"),
                                           chkAlphabetically->isChecked());
    });
    connect(btnAdvanced, &QPushButton::clicked, this, &ccExportText::btnAdvanced_Action);
    connect(btnBarMenu, &UtilityButtonBar::Action, this, &ccExportText::btnBarMenu_Action);
    connect(btnExport, &QPushButton::clicked, this, &ccExportText::btnExport_Action);
    connect(btnImportStop, &QPushButton::clicked, this, &ccExportText::btnImportStop_Action);
    connect(tmrCheckThreadFinished, &QTimer::timeout, this, &ccExportText::tmrCheckThreadFinished_Action);
}

ccExportText::~ccExportText() = default;

QList<ccExportText::KindBox> ccExportText::kindBoxes() const
{
    // In the order the field list appends the kinds' sections.
    return {{chkIncludeBooks, "ExportTextIncludeBooks", 1},
            {chkIncludeElectronics, "ExportTextIncludeElectronics", 4},
            {chkIncludeMiscellaneousItems, "ExportTextIncludeMiscellaneousItems", 7},
            {chkIncludeMovies, "ExportTextIncludeMovies", 0},
            {chkIncludeMusic, "ExportTextIncludeMusic", 3},
            {chkIncludeSoftware, "ExportTextIncludeSoftware", 5},
            {chkIncludeVideoGames, "ExportTextIncludeVideoGames", 6}};
}

ThreadQOZ* ccExportText::ExportThread() const
{
    return xThreadExport.get();
}

ExportHost* ccExportText::host() const
{
    auto* exportWindow = qobject_cast<wndExport*>(window());
    return exportWindow ? exportWindow->Host() : nullptr;
}

void ccExportText::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    for (QCheckBox* box : {chkIncludeBooks, chkIncludeMovies, chkIncludeMusic, chkIncludeElectronics,
                           chkIncludeMiscellaneousItems, chkIncludeSoftware, chkIncludeVideoGames}) {
        for (const KindBox& k : kindBoxes()) {
            if (k.box == box)
                box->setChecked(CorePreferences::GetPrefsBoolValue(boolKey(k.key)));
        }
    }
    chkSelectedItemsOnly->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsSelectedOnly")));
    chkExcludeBorrowedItems->setChecked(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsExcludeBorrowed")));
    chkIncludeHeaderRow->setChecked(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsIncludeHeaderRow")));
    chkAlphabetically->setChecked(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsSortAlphabetically")));
    popExportTextSortBy->setEnabled(chkAlphabetically->isChecked());
    setSortKey(CorePreferences::GetPrefsStrValue(QStringLiteral("ExportTextOptionsSortAlphabeticallyDataProvider")));
    ReloadFieldsList();
    assigning_values = was;
}

void ccExportText::setSortKey(const QString& key)
{
    const QSignalBlocker blocker(popExportTextSortBy);
    popExportTextSortBy->clear();
    popExportTextSortBy->AddRowWithTagQOZ(ItemFieldCatalogue::DataProvider2English(key), key);
    popExportTextSortBy->setCurrentIndex(0);
}

void ccExportText::ReloadFieldsList()
{
    const bool was = assigning_values;
    assigning_values = true;
    lstFields->RemoveAllRows();
    const QStringList stored = CorePreferences::GetPrefsStrArrayValue(QStringLiteral("ExportTextFields"));
    QList<FieldRow> rows;
    const auto orderOf = [&stored](const QString& key) { return qint64(stored.indexOf(key)); };
    for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(false, -2, false, true, false))
        rows.append({key, ItemFieldCatalogue::DataProvider2English(key), QStringLiteral("All"), -1, orderOf(key)});
    for (const KindBox& k : kindBoxes()) {
        if (!k.box->isChecked())
            continue;
        const QString group = ItemFieldCatalogue::RecordType2English(k.kind);
        for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(false, k.kind, true, true, false))
            rows.append({key, ItemFieldCatalogue::DataProvider2English(key), group, k.kind, orderOf(key)});
    }
    std::stable_sort(rows.begin(), rows.end(), fieldRowBefore);
    const PictureQOZ general(ProjectImages::picIconGeneralItemInfo16px(), ProjectImages::picIconGeneralItemInfo16px2x());
    lstFields->BeginBulkLoadQOZ();
    for (const FieldRow& row : std::as_const(rows)) {
        lstFields->AddRow(QStringList{row.label, row.group});
        const qint64 index = lstFields->LastIndex();
        lstFields->SetRowTagAt(index, row.key);
        lstFields->SetCellTagAt(index, 1, row.kind);
        lstFields->SetRowPictureRetina(index, row.kind == -1 ? general : TK3Record::GetGenericIcon(row.kind, true));
        lstFields->SetCellHasCheckBoxQOZ(index, 0, true);
        lstFields->SetCellCheckboxValueAt(index, 0, stored.contains(row.key));
    }
    lstFields->EndBulkLoadQOZ();
    assigning_values = was;
}

void ccExportText::SaveCheckedFields()
{
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextFields"), FieldListMenu::CheckedKeys(lstFields));
}

void ccExportText::btnBarMenu_Action(qint64 x, qint64 y)
{
    const int command = FieldListMenu::Choose(btnBarMenu, x, y);
    if (command >= 0)
        ListMenuCommand(command);
}

void ccExportText::ListMenuCommand(int command)
{
    FieldListMenu::RunCommand(command, lstFields, QStringLiteral("ExportTextFields"), assigning_values,
                              [this] { ReloadFieldsList(); });
}

bool ccExportText::eventFilter(QObject* watched, QEvent* event)
{
    // The sort popup opens the field menu in place of its own list.
    if (watched == popExportTextSortBy && popExportTextSortBy->isEnabled()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        showSortMenu();
        return true;
    }
    return ExportPaneQOZ::eventFilter(watched, event);
}

void ccExportText::showSortMenu()
{
    const QString key = FieldListMenu::ChooseSortKey(popExportTextSortBy, false);
    if (key.isEmpty())
        return;
    setSortKey(key);
    // Kept until the program quits, as the default of the key; nothing is stored.
    CorePreferences::SetPrefsDefaultValue(QStringLiteral("ExportTextOptionsSortAlphabeticallyDataProvider"), key);
}

void ccExportText::btnAdvanced_Action()
{
    for (const QPointer<wndExportText_Advanced>& open : std::as_const(mAdvancedDialogs)) {
        if (open && open->isVisible()) {
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto* dialog = new wndExportText_Advanced();
    dialog->wParent = this;
    dialog->ConfigureControls();
    mAdvancedDialogs.append(dialog);
    dialog->ShowWithin(window(), -1);
}

QList<LibraryContents::ItemPtr> ccExportText::CollectItems(const LibraryContents& library,
                                                           const QList<LibraryContents::ItemPtr>& candidates)
{
    bool include[8] = {};
    const struct {
        const char* key;
        int kind;
    } kinds[] = {{"ExportTextIncludeBooks", 1},       {"ExportTextIncludeMovies", 0},
                 {"ExportTextIncludeMusic", 3},       {"ExportTextIncludeElectronics", 4},
                 {"ExportTextIncludeMiscellaneousItems", 7}, {"ExportTextIncludeSoftware", 5},
                 {"ExportTextIncludeVideoGames", 6}};
    for (const auto& k : kinds)
        include[k.kind] = CorePreferences::GetPrefsBoolValue(QString::fromLatin1(k.key));
    const bool excludeBorrowed = CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsExcludeBorrowed"));
    QSet<QString> onLoan;
    if (excludeBorrowed) {
        for (const LibraryContents::LoanPtr& loan : library.xBorrowRecords()) {
            if (!loan->DateReturned.isValid())
                onLoan.insert(loan->ParentItemUID.toUpper());
        }
    }
    QList<LibraryContents::ItemPtr> items;
    items.reserve(candidates.size());
    for (const LibraryContents::ItemPtr& item : candidates) {
        if (!item || item->RecordType < 0 || item->RecordType > 7 || item->RecordType == 2 || !include[item->RecordType])
            continue;
        if (item->WasInTrash)
            continue;
        if (excludeBorrowed && onLoan.contains(item->UniqueID.toUpper()))
            continue;
        items.append(item);
    }
    if (CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsSortAlphabetically"))) {
        const QString key = CorePreferences::GetPrefsStrValue(QStringLiteral("ExportTextOptionsSortAlphabeticallyDataProvider"));
        // One sort key per item, made once; equal keys keep their order.
        QList<QPair<QString, qsizetype>> keys;
        keys.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            keys.append({items.at(i)->GetDataProviderValueAsDisplay(false, &library, key).toCaseFolded(), i});
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<LibraryContents::ItemPtr> sorted;
        sorted.reserve(items.size());
        for (const auto& entry : std::as_const(keys))
            sorted.append(items.at(entry.second));
        items = std::move(sorted);
    }
    return items;
}

void ccExportText::btnExport_Action()
{
    if (xThreadExport)
        return;
    SaveCheckedFields();
    bool anyTicked = false;
    for (qint64 row = 0; row < lstFields->ListCount() && !anyTicked; ++row)
        anyTicked = lstFields->CellCheck(row, 0);
    if (!anyTicked) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Exporting requires at least one field be chosen to export.\n\n"
                                              "Check one or more fields in the list and try again."),
                               false, true, false, nullptr);
        return;
    }
    ExportHost* library = host();
    if (!library)
        return;
    const QString fieldDelimiter = CorePreferences::GetPrefsStrValue(QStringLiteral("ExportTextFieldDelimter"));
    const QString suggested = library->ExportHostDatabaseName()
        + (fieldDelimiter == QLatin1String(",") ? QStringLiteral(" Export.csv") : QStringLiteral(" Export.txt"));
    const FolderItem destination = FolderItemExtension::GetSaveFileQOZ(QStringLiteral("Export Database"), QString(),
                                                                       suggested);
    if (destination.isNull())
        return;

    const LibraryContents& contents = library->ExportHostLibrary();
    const QList<LibraryContents::ItemPtr> candidates =
        CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsSelectedOnly"))
            ? library->ExportHostSelectedItems()
            : contents.xInventoryItems();
    const QList<LibraryContents::ItemPtr> items = CollectItems(contents, candidates);
    if (items.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("There are no items that match the specified critera in the database.\n\n"
                                              "Please try again."),
                               false, true, false, nullptr);
        return;
    }

    panMain->setCurrentIndex(1);
    btnImportStop->setEnabled(true);
    xThreadExport = std::make_unique<ThreadExportText>();
    xThreadExport->DestinationFile = destination;
    xThreadExport->FieldDelimiter = fieldDelimiter;
    xThreadExport->RecordDelimiter = CorePreferences::GetPrefsStrValue(QStringLiteral("ExportTextRecordDelimter"));
    xThreadExport->Fields = CorePreferences::GetPrefsStrArrayValue(QStringLiteral("ExportTextFields"));
    xThreadExport->IncludeHeaderRow =
        CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsIncludeHeaderRow"));
    xThreadExport->TakeSnapshot(contents, items);
    xThreadExport->start();
    tmrCheckThreadFinished->start();
}

void ccExportText::btnImportStop_Action()
{
    btnImportStop->setEnabled(false);
    if (xThreadExport)
        xThreadExport->AskedToStop = true;
}

void ccExportText::tmrCheckThreadFinished_Action()
{
    if (!xThreadExport) {
        tmrCheckThreadFinished->stop();
        return;
    }
    const std::optional<RunEnd> end =
        ServiceExportThread(*xThreadExport, tmrCheckThreadFinished, panMain, lblBigText, progImporting);
    if (!end)
        return;
    xThreadExport.reset();
    CloseWindowAfter(*end);
}

void ccExportText::PaneClosing()
{
    for (const QPointer<wndExportText_Advanced>& dialog : std::as_const(mAdvancedDialogs)) {
        if (dialog)
            dialog->close();
    }
    mAdvancedDialogs.clear();
    SaveCheckedFields();
}
