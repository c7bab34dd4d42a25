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
#include <QPushButton>
#include <QSet>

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

} // namespace

ccExportText::ccExportText(QWidget* parent)
    : ExportPaneQOZ(parent)
    , mKinds(QStringLiteral("ExportTextInclude"), QStringLiteral("MiscellaneousItems"))
{
    QWidget* options = pageOptions;
    makeLabel(options, QStringLiteral("Export items to a flat text file."), QRect(20, 14, 510, 17), true);
    auto* small = makeLabel(options, QStringLiteral("Check and re-order the fields to export in the list below."),
                            QRect(20, 37, 510, 14), false);
    QFont smallFont = small->font();
    smallFont.setPointSizeF(smallFont.pointSizeF() * 0.85);
    small->setFont(smallFont);
    makeLabel(options, QStringLiteral("Fields"), QRect(20, 71, 250, 17), true);

    lstFields = new SidebarListbox(options);
    lstFields->setGeometry(20, 92, 294, 325);
    FieldListMenu::SetUpList(lstFields, QStringLiteral("190,84"), smallFont);
    lstFields->events.CellAction = [this](qint64, qint64) {
        if (!assigning_values)
            SaveCheckedFields();
    };
    FieldListMenu::AddButtonBar(options, lstFields->geometry(), btnBarSpacer, btnBarMenu);

    makeLabel(options, QStringLiteral("Types"), QRect(334, 71, 196, 17), true);
    mKinds.Build(options,
                 {&chkIncludeBooks, &chkIncludeMovies, &chkIncludeMusic, &chkIncludeMiscellaneousItems,
                  &chkIncludeElectronics, &chkIncludeSoftware, &chkIncludeVideoGames},
                 QPoint(334, 96), QRect(358, 94, 172, 20), QStringLiteral("Miscellaneous Items"), true);
    makeLabel(options, QStringLiteral("Options"), QRect(334, 270, 196, 17), true);
    chkSelectedItemsOnly = makeCheck(options, QStringLiteral("Selected items only"), QRect(334, 293, 196, 20), false);
    chkExcludeBorrowedItems = makeCheck(options, QStringLiteral("Exclude borrowed items"), QRect(334, 317, 196, 20), false);
    chkIncludeHeaderRow = makeCheck(options, QStringLiteral("Include header row"), QRect(334, 341, 196, 20), false);
    chkAlphabetically = makeCheck(options, QStringLiteral("Sort alphabetically by:"), QRect(334, 365, 196, 20), false);
    popExportTextSortBy = new PopupMenuQOZ(options);
    popExportTextSortBy->setGeometry(352, 389, 178, 20);
    popExportTextSortBy->setEnabled(false);
    UseSortPopup(popExportTextSortBy, QStringLiteral("ExportTextOptionsSortAlphabeticallyDataProvider"));
    btnAdvanced = new QPushButton(QStringLiteral("Advanced..."), options);
    btnAdvanced->setGeometry(20, 460, 102, 20);
    btnExport = new QPushButton(QStringLiteral("Export"), options);
    btnExport->setGeometry(450, 460, 80, 20);
    btnExport->setDefault(true);

    mKinds.BindSettings(this, assigning_values, [this] {
        SaveCheckedFields();
        ReloadFieldsList();
    });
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
}

ccExportText::~ccExportText() = default;

void ccExportText::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    mKinds.LoadSettings();
    chkSelectedItemsOnly->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsSelectedOnly")));
    chkExcludeBorrowedItems->setChecked(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsExcludeBorrowed")));
    chkIncludeHeaderRow->setChecked(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsIncludeHeaderRow")));
    chkAlphabetically->setChecked(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsSortAlphabetically")));
    LoadSortPopup(chkAlphabetically->isChecked());
    ReloadFieldsList();
    assigning_values = was;
}

void ccExportText::ReloadFieldsList()
{
    const bool was = assigning_values;
    assigning_values = true;
    FieldListMenu::Fill(lstFields, CorePreferences::GetPrefsStrArrayValue(QStringLiteral("ExportTextFields")),
                        mKinds.Entries(),
                        PictureQOZ(ProjectImages::picIconGeneralItemInfo16px(), ProjectImages::picIconGeneralItemInfo16px2x()));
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
    const std::array<bool, 8> include =
        ExportKindBoxes(QStringLiteral("ExportTextInclude"), QStringLiteral("MiscellaneousItems")).IncludedKinds();
    const bool excludeBorrowed = CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsExcludeBorrowed"));
    QSet<QString> onLoan;
    if (excludeBorrowed) {
        for (const LibraryContents::LoanPtr& loan : library.xBorrowRecords()) {
            if (loan->IsOpen())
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
    const QString fieldDelimiter = CorePreferences::GetPrefsStrValue(QStringLiteral("ExportTextFieldDelimter"));
    const std::optional<ExportStart> start = ChooseDestination(
        fieldDelimiter == QLatin1String(",") ? QStringLiteral(" Export.csv") : QStringLiteral(" Export.txt"),
        QStringLiteral("ExportTextOptionsSelectedOnly"));
    if (!start)
        return;
    const LibraryContents& contents = start->library->ExportHostLibrary();
    const QList<LibraryContents::ItemPtr> items = CollectItems(contents, start->candidates);
    if (items.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("There are no items that match the specified critera in the database.\n\n"
                                              "Please try again."),
                               false, true, false, nullptr);
        return;
    }

    xThreadExport = std::make_unique<ThreadExportText>();
    xThreadExport->DestinationFile = start->destination;
    xThreadExport->FieldDelimiter = fieldDelimiter;
    xThreadExport->RecordDelimiter = CorePreferences::GetPrefsStrValue(QStringLiteral("ExportTextRecordDelimter"));
    xThreadExport->Fields = CorePreferences::GetPrefsStrArrayValue(QStringLiteral("ExportTextFields"));
    xThreadExport->IncludeHeaderRow =
        CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportTextOptionsIncludeHeaderRow"));
    xThreadExport->TakeSnapshot(contents, items);
    StartExport(*xThreadExport);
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
