#include "wndInventoryManager_ScanningConfig.h"

#include "CorePreferences.h"
#include "Dictionary.h"
#include "OneLineEditQOZ.h"
#include "PopupMenuQOZ.h"
#include "TK3Record.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* optionsHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QFrame* optionsRule(QWidget* parent, bool vertical)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// An option that refines the one above it.
QWidget* optionsIndented(QWidget* control, int depth = 1)
{
    auto* holder = new QWidget(control->parentWidget());
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(20 * depth, 0, 0, 0);
    control->setParent(holder);
    row->addWidget(control, 1);
    return holder;
}

} // namespace

QCheckBox* wndInventoryManager_ScanningConfig::settingBox(const QString& caption, const char* key)
{
    auto* box = new QCheckBox(caption, centralWidget());
    connect(box, &QCheckBox::toggled, this, [this, key](bool checked) {
        if (!assigning_values)
            CorePreferences::SetPrefsValue(QString::fromLatin1(key), checked, false);
    });
    mBoxes.append({box, key});
    return box;
}

wndInventoryManager_ScanningConfig::wndInventoryManager_ScanningConfig(QWidget* parent)
    : WindowQOZ(parent, FrameSheet)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("wndInventoryManager_ScanningConfig"));
    setWindowTitle(QStringLiteral("Inventory Configuration"));
    SetHasMaximizeBoxQOZ(false);
    SetHasMinimizeBoxQOZ(false);
    IncludeInWindowMenu = false;
    setMinimumSize(64, 64);

    auto* content = new QWidget(this);
    setCentralWidget(content);
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(20, 16, 20, 16);

    page->addWidget(optionsHeading(QStringLiteral("When an item is scanned:"), content));
    chkFlashName = settingBox(QStringLiteral("Flash the item name on-screen"), "InventoryFlashName");
    chkSpeakName = settingBox(QStringLiteral("Speak the item name"), "InventorySpeakName");
    chkLog = settingBox(QStringLiteral("Make an entry in the scanning log"), "InventoryLogEntry");
    for (QWidget* w : {chkFlashName, chkSpeakName, chkLog})
        page->addWidget(optionsIndented(w));
    page->addWidget(optionsRule(content, false));

    auto* columns = new QHBoxLayout();
    page->addLayout(columns, 1);
    auto* left = new QVBoxLayout();
    auto* right = new QVBoxLayout();
    columns->addLayout(left, 1);
    columns->addWidget(optionsRule(content, true));
    columns->addLayout(right, 1);

    left->addWidget(optionsHeading(QStringLiteral("And the item exists in the library:"), content));
    chkReturnAllBorrowers = settingBox(QStringLiteral("Return it from all borrowers"), "InventoryExistsReturnAllBorrowers");
    chkConfirmReturning =
        settingBox(QStringLiteral("Confirm each return"), "InventoryExistsReturnAllBorrowersConfirmEach");
    chkReturnWithNote = settingBox(QStringLiteral("With note:"), "InventoryExistsReturnWithNote");
    txtReturnNote = new OneLineEditQOZ(content);
    txtReturnNote->setObjectName(QStringLiteral("txtReturnNote"));
    connect(txtReturnNote, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An empty note removes the stored value.
        if (!assigning_values)
            CorePreferences::SetPrefsValue(QStringLiteral("InventoryExistsReturnNote"), text);
    });
    chkDisplayBorrowRecords =
        settingBox(QStringLiteral("Display borrow records if checked out"), "InventoryExistsDisplayBorrowRecord");
    chkMarkAsBorrowed = settingBox(QStringLiteral("Mark item as borrowed"), "InventoryExistsMarkAsBorrowed");
    chkDisplayItem = settingBox(QStringLiteral("Display the item window"), "InventoryExistsShowItemWindow");
    chkDisplayItemDefaultToBorrowingTab =
        settingBox(QStringLiteral("Default to the \"Borrowing\" tab"), "InventoryExistsShowItemWindowDefaultBorrowing");
    left->addWidget(optionsIndented(chkReturnAllBorrowers));
    left->addWidget(optionsIndented(chkConfirmReturning, 2));
    {
        auto* noteRow = new QWidget(content);
        auto* row = new QHBoxLayout(noteRow);
        row->setContentsMargins(40, 0, 0, 0);
        chkReturnWithNote->setParent(noteRow);
        txtReturnNote->setParent(noteRow);
        row->addWidget(chkReturnWithNote);
        row->addWidget(txtReturnNote, 1);
        left->addWidget(noteRow);
    }
    left->addWidget(optionsIndented(chkDisplayBorrowRecords));
    left->addWidget(optionsIndented(chkMarkAsBorrowed));
    left->addWidget(optionsIndented(chkDisplayItem));
    left->addWidget(optionsIndented(chkDisplayItemDefaultToBorrowingTab, 2));
    left->addStretch();

    right->addWidget(optionsHeading(QStringLiteral("And it does not exist in the library:"), content));
    chkMissingAddToLibrary = settingBox(QStringLiteral("Add item to library"), "InventoryNotExistsAddToLibrary");
    right->addWidget(optionsIndented(chkMissingAddToLibrary));
    auto* menus = new QWidget(content);
    auto* grid = new QGridLayout(menus);
    grid->setContentsMargins(40, 0, 0, 0);
    auto* label1 = new QLabel(QStringLiteral("Item type:"), menus);
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* label2 = new QLabel(QStringLiteral("Barcode Type:"), menus);
    label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    popItemType = new PopupMenuQOZ(menus);
    popItemType->setObjectName(QStringLiteral("popItemType"));
    popBarcodeType = new PopupMenuQOZ(menus);
    popBarcodeType->setObjectName(QStringLiteral("popBarcodeType"));
    grid->addWidget(label1, 0, 0);
    grid->addWidget(popItemType, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(popBarcodeType, 1, 1);
    right->addWidget(menus);
    connect(popItemType, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (!assigning_values && row >= 0)
            CorePreferences::SetPrefsValue(QStringLiteral("InventoryDefaultItemType"),
                                           qint64(popItemType->itemData(row).toLongLong()), false);
    });
    connect(popBarcodeType, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (!assigning_values && row >= 0)
            CorePreferences::SetPrefsValue(QStringLiteral("InventoryBarcodeType"), popBarcodeType->itemData(row).toString());
    });
    chkMissingAddDisplayItemWindow =
        settingBox(QStringLiteral("Display the item window"), "InventoryNotExistsMissingAddShowItemWindow");
    chkMissingAddDisplayItemDefaultToBorrowingTab = settingBox(
        QStringLiteral("Default to the \"Borrowing\" tab"), "InventoryNotExistsMissingAddShowItemWindowDefaultBorrowing");
    chkAutoFillFromWeb =
        settingBox(QStringLiteral("Search for item using \"Dov Arevoz\""), "InventoryNotExistsAutoFillWeb");
    right->addWidget(optionsIndented(chkMissingAddDisplayItemWindow, 2));
    right->addWidget(optionsIndented(chkMissingAddDisplayItemDefaultToBorrowingTab, 3));
    right->addWidget(optionsIndented(chkAutoFillFromWeb));
    right->addStretch();

    page->addWidget(optionsRule(content, false));
    btnDone = new QPushButton(QStringLiteral("Done"), content);
    btnDone->setDefault(true);
    ReturnPressesDefaultQOZ = true;
    page->addWidget(btnDone, 0, Qt::AlignRight);
    connect(btnDone, &QPushButton::clicked, this, &QWidget::close);
    resize(713, 438);
}

void wndInventoryManager_ScanningConfig::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    for (const auto& [box, key] : mBoxes)
        box->setChecked(CorePreferences::GetPrefsBoolValue(QString::fromLatin1(key)));
    txtReturnNote->setText(CorePreferences::GetPrefsStrValue(QStringLiteral("InventoryExistsReturnNote")));
    popBarcodeType->clear();
    for (const char* key : {"EAN", "ISBN", "MPN", "SKU", "UPC", "Title"})
        popBarcodeType->AddRowWithTagQOZ(QString::fromLatin1(key), QString::fromLatin1(key));
    popBarcodeType->SetPopupSelectionQOZ(CorePreferences::GetPrefsStrValue(QStringLiteral("InventoryBarcodeType")),
                                         true, QStringLiteral("UPC"), true);
    popItemType->clear();
    const ::Dictionary kinds = TK3Record::GetAllRecordTypes();
    for (qsizetype i = 0; i < kinds.count(); ++i)
        popItemType->AddRowWithTagQOZ(kinds.valueAt(i).toString(), kinds.keyAt(i));
    popItemType->SetPopupSelectionQOZ(
        QString::number(qint64(CorePreferences::GetPrefsNumberValue(QStringLiteral("InventoryDefaultItemType")))), true,
        -1, false);
    assigning_values = was;
}
