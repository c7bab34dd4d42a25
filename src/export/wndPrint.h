#pragma once

#include "WindowQOZ.h"

#include "ExportKindBoxes.h"
#include "LibraryContents.h"
#include "PrintComposer.h"

#include <QPointer>

#include <functional>
#include <memory>

class CanvasColorPicker;
class ComboBoxUndo;
class ExportHost;
class PopupMenuQOZ;
class QCheckBox;
class QFrame;
class QLabel;
class QPrinter;
class QPushButton;
class QTabWidget;
class SidebarListbox;
class UtilityButtonBar;

// The print window of one library window: which items are printed (kinds, selection, loans,
// order), which fields in which order, the text styles and the item pictures. Every choice is
// stored as it changes and shown again at the next opening; a print reads the controls.
class wndPrint : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndPrint(QWidget* parent = nullptr);
    ~wndPrint() override;

    // Brings the library window's print window forward, or makes, sets up and shows a new one.
    static wndPrint* OpenPrintWindow(ExportHost& host);

    // The library window; none once it is gone.
    ExportHost* Host() const;
    void SetHost(ExportHost* host);

    // Fills the font menus, loads every control from the settings and builds the field list.
    void SetupWindow();
    // Rebuilds the field list: the common fields and those of the ticked kinds, the stored ones
    // ticked and first in their stored order.
    void ReloadFieldsList();
    // Stores the keys of the ticked rows, in row order, as "PrintCheckedProviders".
    void SaveCheckedProviders();
    // The items the print holds, in print order, as the controls say.
    QList<LibraryContents::ItemPtr> CollectRecordsToPrint() const;
    // The print: items, page set-up, printer dialog, pages.
    void ExecutePrintAction();
    // Makes the printer a print goes to, before the page set-up and the printer dialog are
    // applied to it; tests print to a printer of their own. An empty maker gives the usual
    // high-resolution QPrinter.
    using PrinterMaker = std::function<std::unique_ptr<QPrinter>()>;
    static void SetPrinterMaker(PrinterMaker maker);
    // The options of the page composition, read from the controls.
    PrintOptions CurrentPrintOptions() const;

    void btnBarMenu_Action(qint64 x, qint64 y);
    // The list menu's commands: 0 "Check All", 1 "Uncheck All", 2 "Restore to Defaults".
    void ListMenuCommand(int command);
    void btnPageSetup_Action();
    // Chooses the sort field as the sort menu does.
    void ChooseSortKey(const QString& key);

    bool assigning_values = false;

    QTabWidget* tabPrint = nullptr;
    QCheckBox* chkIncludeBooks = nullptr;
    QCheckBox* chkIncludeMovies = nullptr;
    QCheckBox* chkIncludeMusic = nullptr;
    QCheckBox* chkIncludeGeneralItems = nullptr;
    QCheckBox* chkIncludeElectronics = nullptr;
    QCheckBox* chkIncludeSoftware = nullptr;
    QCheckBox* chkIncludeVideoGames = nullptr;
    QCheckBox* chkSelectedItemsOnly = nullptr;
    QCheckBox* chkExcludeBorrowedItems = nullptr;
    QCheckBox* chkSortAlphabetically = nullptr;
    PopupMenuQOZ* popSortBy = nullptr;
    QCheckBox* chkOneItemPerPage = nullptr;
    SidebarListbox* lstFields = nullptr;
    UtilityButtonBar* btnBarSpacer = nullptr;
    UtilityButtonBar* btnBarMenu = nullptr;
    PopupMenuQOZ* popPrintFontHeader = nullptr;
    ComboBoxUndo* cmbPrintSizeHeader = nullptr;
    CanvasColorPicker* cvsPrintColorTextHeader = nullptr;
    CanvasColorPicker* cvsPrintColorBackgroundHeader = nullptr;
    QCheckBox* chkBoldHeader = nullptr;
    QCheckBox* chkItalicHeader = nullptr;
    QCheckBox* chkUnderlineHeader = nullptr;
    PopupMenuQOZ* popPrintFontField = nullptr;
    ComboBoxUndo* cmbPrintSizeField = nullptr;
    CanvasColorPicker* cvsPrintColorTextField = nullptr;
    QCheckBox* chkBoldField = nullptr;
    QCheckBox* chkItalicField = nullptr;
    QCheckBox* chkUnderlineField = nullptr;
    QCheckBox* chkPrintImageIncludePicture = nullptr;
    QCheckBox* chkPrintHugeItemImage = nullptr;
    QFrame* Separator1 = nullptr;
    QFrame* Separator2 = nullptr;
    QPushButton* btnPageSetup = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnPrint = nullptr;


protected:
    void Close() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void bindSetting(QCheckBox* box, const char* key);
    static PrinterMaker& printerMaker();
    // Tells that a print to a file did not reach the file whole, and why.
    static void reportUnsavedPrint(const QString& reason);

    ExportKindBoxes mKinds;
    ExportHost* mHost = nullptr;
    QPointer<QWidget> mHostWindow;
};
