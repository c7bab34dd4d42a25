#include "wndPrint.h"

#include "ExportHost.h"
#include "FieldListMenu.h"
#include "PageSetupQOZ.h"
#include "PrintCopies.h"

#include "CanvasColorPicker.h"
#include "ComboBoxUndo.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "EngineWidgets.h"
#include "FolderItem.h"
#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldDataProviders.h"
#include "PictureQOZ.h"
#include "PopupMenuQOZ.h"
#include "ProjectImagesPreferences.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3Record.h"
#include "UniversalExtension.h"
#include "UtilityButtonBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString kPrintCheckedKey = QStringLiteral("PrintCheckedProviders");

QLabel* printLabel(QWidget* parent, const QString& text, const QRect& frame, bool big)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    QFont font = label->font();
    if (big)
        font.setBold(true);
    else
        font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

QCheckBox* printCheck(QWidget* parent, const QString& text, const QRect& frame, bool checked)
{
    auto* box = new QCheckBox(text, parent);
    box->setGeometry(frame);
    box->setChecked(checked);
    return box;
}

// Draws on a printer's pages.
class PrinterTarget : public PrintTarget
{
public:
    explicit PrinterTarget(QPrinter& printer)
        : mPrinter(printer)
    {
    }
    ~PrinterTarget() override { Finish(); }
    // The job begins with the first page printed: a print with no page to print sends nothing.
    QPainter& Graphics() override
    {
        if (!mPainter.isActive() && !mFailed && !mFinished)
            mFailed = !mPainter.begin(&mPrinter);
        return mPainter;
    }
    qint64 PageWidth() const override { return mPrinter.width(); }
    qint64 PageHeight() const override { return mPrinter.height(); }
    void NewPage() override
    {
        if (mPainter.isActive() && !mPrinter.newPage())
            mEngineFailed = true;
    }
    // A printer that could not be opened takes no more.
    bool Done() const override { return mFailed; }
    // Whether the printer could not be opened.
    bool Failed() const { return mFailed; }
    // Whether the print engine reported a failure after the job began (a page or the job's end).
    bool EngineFailed() const { return mEngineFailed; }
    // Ends the job.
    void Finish()
    {
        mFinished = true;
        if (mPainter.isActive() && !mPainter.end())
            mEngineFailed = true;
    }

private:
    QPrinter& mPrinter;
    QPainter mPainter;
    bool mFailed = false;
    bool mEngineFailed = false;
    bool mFinished = false;
};

// Whether the file holds a whole PDF: the print engine writes the end-of-file marker last, so a
// file cut short by a full disk or a size limit lacks it, whatever the engine answered.
bool isWholePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    if (!file.seek(file.size() - 16))
        return false;
    return file.read(16).trimmed().endsWith("%%EOF");
}

// The system's reason why the file takes no more bytes (the print engine keeps it to itself): the
// message of a write that fails at its end; empty when writing goes on (the file is thrown away).
QString whyWritingStops(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const QByteArray block(64 * 1024, '\n');
    QString reason;
    for (int written = 0; written < 16 * block.size() && reason.isEmpty();) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            reason = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
        else
            written += int(n);
    }
    ::close(fd);
    return reason;
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return file.errorString();
    const QByteArray block(64 * 1024, '\n');
    for (int i = 0; i < 16; ++i) {
        if (file.write(block) < 0)
            return file.errorString();
    }
    return {};
#endif
}

// A print to a file is written to a new file beside the one chosen, and takes its place by one
// rename only once the whole PDF has reached the disk: the name holds the old file whole or the
// new one, never a print cut short, and a failed print leaves no file where there was none.
class PrintFile
{
public:
    ~PrintFile() { Discard(); }
    // Points a printer that prints to a file at a new file beside it; true for a printer that
    // prints to paper. False, with the reason, when no file can be made there.
    bool Begin(QPrinter& printer, QString& reason)
    {
        if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
            return true;
        // Through a link, the file the link reaches is replaced, as a print into it would write it.
        mPlace = FolderItem(printer.outputFileName()).finalTarget();
        FolderItem::removeAbandonedSideFiles(mPlace.parent());
        errno = 0;
        mSide = mPlace.createSideFile(&mLock);
        if (mSide.isNull()) {
            reason = QString::fromLocal8Bit(std::strerror(errno ? errno : EACCES));
            return false;
        }
        mChosenName = printer.outputFileName();
        mPrinter = &printer;
        printer.setOutputFileName(mSide.path());
        return true;
    }
    bool ToFile() const { return !mSide.isNull(); }
    // Puts the finished file in place; false, with the reason, when it is not whole or cannot be
    // put there (the chosen name then is as it was).
    bool Place(bool engineFailed, QString& reason)
    {
        if (!ToFile())
            return true;
        restoreName();
        if (engineFailed || !isWholePdf(mSide.path())) {
            reason = whyWritingStops(mSide.path());
            if (reason.isEmpty())
                reason = QStringLiteral("The printed file could not be written whole.");
            Discard();
            return false;
        }
        errno = 0;
        if (const qint64 error = mPlace.replaceWith(mSide)) {
            reason = errno ? QString::fromLocal8Bit(std::strerror(errno))
                           : FolderItemExtension::RetrieveFolderItemErrMsg(error, true);
            Discard();
            return false;
        }
        mSide = FolderItem();
        unlock();
        return true;
    }
    // Removes the new file: nothing was printed, or it failed.
    void Discard()
    {
        restoreName();
        if (!mSide.isNull() && mSide.exists())
            mSide.remove();
        mSide = FolderItem();
        unlock();
    }

private:
    // The printer shows the name chosen again, as the print dialog left it.
    void restoreName()
    {
        if (mPrinter)
            mPrinter->setOutputFileName(mChosenName);
        mPrinter = nullptr;
    }
    void unlock()
    {
#ifdef Q_OS_UNIX
        if (mLock >= 0)
            ::close(mLock);
#endif
        mLock = -1;
    }

    FolderItem mPlace;
    FolderItem mSide;
    QString mChosenName;
    QPrinter* mPrinter = nullptr;
    int mLock = -1;
};

} // namespace

wndPrint::wndPrint(QWidget* parent)
    : WindowQOZ(parent, FrameSheet)
    , mKinds(QStringLiteral("PrintItem"), QStringLiteral("MiscellaneousItem"))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Print Library Items"));
    SetHasMinimizeBoxQOZ(false);
    SetHasMaximizeBoxQOZ(false);
    CreateControls();
    setFixedSize(548, 483);
}

wndPrint::~wndPrint() = default;

void wndPrint::CreateControls()
{
    auto* content = new QWidget(this);
    setCentralWidget(content);
    // Places below are in window coordinates; the pages of the tab panel start at its content.
    tabPrint = new QTabWidget(content);
    tabPrint->setGeometry(20, 8, 508, 423);
    auto* items = new QWidget();
    auto* style = new QWidget();
    tabPrint->addTab(items, QStringLiteral("Items"));
    tabPrint->addTab(style, QStringLiteral("Style"));
    tabPrint->setCurrentIndex(0);
    // The page's origin in window coordinates, once the tab bar is laid out.
    const QPoint origin(20 + 1, 8 + tabPrint->tabBar()->sizeHint().height() + 1);
    const auto at = [&origin](int left, int top, int width, int height) {
        return QRect(left - origin.x(), top - origin.y(), width, height);
    };

    // Items page.
    printLabel(items, QStringLiteral("Types"), at(40, 49, 208, 17), true);
    printLabel(items, QStringLiteral("Fields to Print"), at(260, 49, 248, 17), true);
    mKinds.Build(items,
                 {&chkIncludeBooks, &chkIncludeMovies, &chkIncludeMusic, &chkIncludeGeneralItems,
                  &chkIncludeElectronics, &chkIncludeSoftware, &chkIncludeVideoGames},
                 at(52, 71, 16, 16).topLeft(), at(76, 70, 172, 20), QStringLiteral("Miscellaneous Item"), true);
    lstFields = new SidebarListbox(items);
    lstFields->setGeometry(at(260, 70, 248, 318));
    // The label column takes what the kind column and the scroll bar leave.
    QFont small = lstFields->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    FieldListMenu::SetUpList(lstFields, QStringLiteral("144,84"), small);
    lstFields->SetHasRightBorder(false);
    lstFields->events.CellAction = [this](qint64, qint64) {
        if (!assigning_values)
            SaveCheckedProviders();
    };

    printLabel(items, QStringLiteral("Options"), at(40, 246, 74, 17), true);
    chkSelectedItemsOnly = printCheck(items, QStringLiteral("Selected items only"), at(52, 267, 196, 20), true);
    chkExcludeBorrowedItems = printCheck(items, QStringLiteral("Exclude borrowed items"), at(52, 291, 196, 20), false);
    chkSortAlphabetically = printCheck(items, QStringLiteral("Sort alphabetically by:"), at(52, 315, 196, 20), false);
    popSortBy = new PopupMenuQOZ(items);
    popSortBy->setGeometry(at(72, 339, 176, 20));
    popSortBy->setEnabled(false);
    popSortBy->installEventFilter(this);
    chkOneItemPerPage = printCheck(items, QStringLiteral("One item per page"), at(52, 367, 196, 20), true);
    FieldListMenu::AddButtonBar(items, lstFields->geometry(), btnBarSpacer, btnBarMenu);

    // Style page.
    const QStringList sizes = {QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                               QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("18"), QStringLiteral("24"),
                               QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("64"), QStringLiteral("72"),
                               QStringLiteral("96"), QStringLiteral("144"), QStringLiteral("288")};
    const auto styleBlock = [&](int top, const QString& title, PopupMenuQOZ*& font, ComboBoxUndo*& size,
                                CanvasColorPicker*& text, CanvasColorPicker** background, QCheckBox*& bold,
                                QCheckBox*& italic, QCheckBox*& underline) {
        printLabel(style, title, at(40, top, 208, 17), true);
        printLabel(style, QStringLiteral("Font"), at(52, top + 29, 231, 14), false);
        printLabel(style, QStringLiteral("Size"), at(295, top + 29, 80, 14), false);
        printLabel(style, QStringLiteral("Text"), at(387, top + 29, 39, 14), false);
        if (background)
            printLabel(style, QStringLiteral("Background"), at(438, top + 29, 73, 14), false);
        font = new PopupMenuQOZ(style);
        font->setGeometry(at(52, top + 49, 231, 20));
        size = new ComboBoxUndo(style);
        size->setGeometry(at(295, top + 49, 80, 20));
        size->setEditable(true);
        size->addItems(sizes);
        size->setCurrentIndex(-1);
        size->setCompleter(nullptr);
        const auto swatch = [&](int left) {
            auto* picker = new CanvasColorPicker(style);
            picker->setGeometry(at(left, top + 49, 20, 20));
            picker->AlwaysColored = true;
            picker->AllowPicking = true;
            picker->setFocusPolicy(Qt::NoFocus);
            picker->SetThisColor(Qt::black);
            return picker;
        };
        text = swatch(387);
        if (background)
            *background = swatch(438);
        bold = printCheck(style, QStringLiteral("Bold"), at(52, top + 82, 59, 20), false);
        italic = printCheck(style, QStringLiteral("Italic"), at(123, top + 82, 59, 20), false);
        underline = printCheck(style, QStringLiteral("Underline"), at(194, top + 82, 89, 20), false);
        QFont f = bold->font();
        f.setBold(true);
        bold->setFont(f);
        f = italic->font();
        f.setItalic(true);
        italic->setFont(f);
        f = underline->font();
        f.setUnderline(true);
        underline->setFont(f);
    };
    styleBlock(49, QStringLiteral("Item Header Style"), popPrintFontHeader, cmbPrintSizeHeader, cvsPrintColorTextHeader,
               &cvsPrintColorBackgroundHeader, chkBoldHeader, chkItalicHeader, chkUnderlineHeader);
    Separator1 = new QFrame(style);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(at(40, 163, 471, 4));
    styleBlock(179, QStringLiteral("Item Info Style"), popPrintFontField, cmbPrintSizeField, cvsPrintColorTextField,
               nullptr, chkBoldField, chkItalicField, chkUnderlineField);
    Separator2 = new QFrame(style);
    Separator2->setFrameShape(QFrame::HLine);
    Separator2->setFrameShadow(QFrame::Sunken);
    Separator2->setGeometry(at(40, 293, 471, 4));
    printLabel(style, QStringLiteral("Item Picture"), at(40, 309, 278, 17), true);
    chkPrintImageIncludePicture =
        printCheck(style, QStringLiteral("Include picture of item"), at(52, 338, 266, 20), false);
    chkPrintHugeItemImage = printCheck(style, QStringLiteral("Use a large item image"), at(72, 362, 246, 20), false);
    cvsPrintColorTextHeader->ColorName = QStringLiteral("header text");
    cvsPrintColorBackgroundHeader->ColorName = QStringLiteral("header background");
    cvsPrintColorTextField->ColorName = QStringLiteral("field text");

    btnPageSetup = new QPushButton(QStringLiteral("Page Setup..."), content);
    btnPageSetup->setGeometry(20, 443, 116, 20);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), content);
    btnCancel->setGeometry(357, 443, 80, 20);
    btnPrint = new QPushButton(QStringLiteral("Print"), content);
    btnPrint->setGeometry(449, 443, 80, 20);
    btnPrint->setDefault(true);
    btnPrint->setAutoDefault(true);

    // Handlers, bound once every control exists.
    mKinds.BindSettings(this, assigning_values, [this] {
        SaveCheckedProviders();
        ReloadFieldsList();
    });
    connect(chkSortAlphabetically, &QCheckBox::toggled, this, [this] {
        popSortBy->setEnabled(chkSortAlphabetically->isChecked());
        if (!assigning_values)
            CorePreferences::SetPrefsValue(QStringLiteral("PrintSortAlphabetically"), chkSortAlphabetically->isChecked());
    });
    bindSetting(chkOneItemPerPage, "PrintOneItemPerPage");
    bindSetting(chkExcludeBorrowedItems, "PrintExcludeBorrowed");
    bindSetting(chkSelectedItemsOnly, "PrintSelectedItemsOnly");
    bindSetting(chkBoldHeader, "PrintSyleHeaderBold");
    bindSetting(chkItalicHeader, "PrintSyleHeaderItalic");
    bindSetting(chkUnderlineHeader, "PrintSyleHeaderUnderline");
    bindSetting(chkBoldField, "PrintSyleFieldBold");
    bindSetting(chkItalicField, "PrintSyleFieldItalic");
    bindSetting(chkUnderlineField, "PrintSyleFieldUnderline");
    bindSetting(chkPrintImageIncludePicture, "PrintImageIncludePicture");
    bindSetting(chkPrintHugeItemImage, "PrintHugeItemImage");
    const auto bindSize = [this](ComboBoxUndo* box, const char* key) {
        connect(box, &QComboBox::currentTextChanged, this, [this, box, key] {
            if (!assigning_values)
                CorePreferences::SetPrefsValue(QString::fromLatin1(key), UniversalExtension::ValQOZ(box->currentText()));
        });
    };
    bindSize(cmbPrintSizeHeader, "PrintSyleHeaderSize");
    bindSize(cmbPrintSizeField, "PrintSyleFieldSize");
    const auto bindFont = [this](PopupMenuQOZ* popup, const char* key) {
        connect(popup, &QComboBox::currentIndexChanged, this, [this, popup, key] {
            if (!assigning_values && popup->currentIndex() >= 0)
                CorePreferences::SetPrefsValue(QString::fromLatin1(key), popup->currentText());
        });
    };
    bindFont(popPrintFontHeader, "PrintSyleHeaderFont");
    bindFont(popPrintFontField, "PrintSyleFieldFont");
    const auto bindColor = [this](CanvasColorPicker* swatch, const char* key) {
        connect(swatch, &CanvasColorPicker::ColorChanged, this, [this, swatch, key] {
            if (!assigning_values)
                CorePreferences::SetPrefsValue(QString::fromLatin1(key), swatch->ThisColor());
        });
    };
    bindColor(cvsPrintColorTextHeader, "PrintSyleHeaderTextColor");
    bindColor(cvsPrintColorTextField, "PrintSyleFieldTextColor");
    bindColor(cvsPrintColorBackgroundHeader, "PrintSyleHeaderBackColor");
    connect(btnBarMenu, &UtilityButtonBar::Action, this, &wndPrint::btnBarMenu_Action);
    connect(btnPageSetup, &QPushButton::clicked, this, &wndPrint::btnPageSetup_Action);
    connect(btnCancel, &QPushButton::clicked, this, &wndPrint::close);
    connect(btnPrint, &QPushButton::clicked, this, &wndPrint::ExecutePrintAction);
    // Return prints and Escape cancels, as the default and cancel buttons of a dialog do.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, btnPrint, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, btnCancel, &QPushButton::click);
}

void wndPrint::bindSetting(QCheckBox* box, const char* key)
{
    connect(box, &QCheckBox::toggled, this, [this, box, key] {
        if (!assigning_values)
            CorePreferences::SetPrefsValue(QString::fromLatin1(key), box->isChecked());
    });
}

wndPrint* wndPrint::OpenPrintWindow(ExportHost& host)
{
    QWidget* library = host.ExportHostWindow();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<wndPrint*>(widget);
        if (open && open->isVisible() && open->mHostWindow && open->mHostWindow == library) {
            open->show();
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* window = new wndPrint();
    window->SetHost(&host);
    window->SetupWindow();
    window->Show(QString(), false);
    return window;
}

ExportHost* wndPrint::Host() const
{
    return mHostWindow ? mHost : nullptr;
}

void wndPrint::SetHost(ExportHost* host)
{
    mHost = host;
    mHostWindow = host ? host->ExportHostWindow() : nullptr;
    setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(mHostWindow.data()));
}

void wndPrint::SetupWindow()
{
    const bool was = assigning_values;
    assigning_values = true;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        popPrintFontField->AddRowWithTagQOZ(family, family);
    for (const QString& family : families)
        popPrintFontHeader->AddRowWithTagQOZ(family, family);
    mKinds.LoadSettings();
    ReloadFieldsList();
    chkSelectedItemsOnly->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintSelectedItemsOnly")));
    chkExcludeBorrowedItems->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintExcludeBorrowed")));
    chkSortAlphabetically->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintSortAlphabetically")));
    popSortBy->setEnabled(chkSortAlphabetically->isChecked());
    FieldListMenu::ShowSortKey(popSortBy, CorePreferences::GetPrefsStrValue(QStringLiteral("PrintSortKey")));
    chkOneItemPerPage->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintOneItemPerPage")));

    popPrintFontHeader->SetPopupSelectionQOZ(CorePreferences::GetPrefsStrValue(QStringLiteral("PrintSyleHeaderFont")),
                                             false, 0, false);
    cmbPrintSizeHeader->setCurrentText(
        QString::number(CorePreferences::GetPrefsNumberValue(QStringLiteral("PrintSyleHeaderSize"))));
    cvsPrintColorTextHeader->SetThisColor(CorePreferences::GetPrefsColorValue(QStringLiteral("PrintSyleHeaderTextColor")));
    cvsPrintColorBackgroundHeader->SetThisColor(
        CorePreferences::GetPrefsColorValue(QStringLiteral("PrintSyleHeaderBackColor")));
    chkBoldHeader->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintSyleHeaderBold")));
    chkItalicHeader->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintSyleHeaderItalic")));
    chkUnderlineHeader->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintSyleHeaderUnderline")));

    popPrintFontField->SetPopupSelectionQOZ(CorePreferences::GetPrefsStrValue(QStringLiteral("PrintSyleFieldFont")),
                                            false, 0, false);
    cmbPrintSizeField->setCurrentText(
        QString::number(CorePreferences::GetPrefsNumberValue(QStringLiteral("PrintSyleFieldSize"))));
    cvsPrintColorTextField->SetThisColor(CorePreferences::GetPrefsColorValue(QStringLiteral("PrintSyleFieldTextColor")));
    chkBoldField->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintSyleFieldBold")));
    chkItalicField->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintSyleFieldItalic")));
    chkUnderlineField->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintSyleFieldUnderline")));

    chkPrintImageIncludePicture->setChecked(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintImageIncludePicture")));
    chkPrintHugeItemImage->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintHugeItemImage")));
    // The sizes shown are where the fields' undo begins: an Undo never takes them back to the
    // empty text the fields were made with.
    cmbPrintSizeHeader->ResetHistory();
    cmbPrintSizeField->ResetHistory();
    assigning_values = was;
}

void wndPrint::ReloadFieldsList()
{
    const bool was = assigning_values;
    assigning_values = true;
    FieldListMenu::Fill(lstFields, CorePreferences::GetPrefsStrArrayValue(kPrintCheckedKey), mKinds.Entries(),
                        TK3Record::GetGenericIcon(7, true));
    assigning_values = was;
}

void wndPrint::SaveCheckedProviders()
{
    CorePreferences::SetPrefsValue(kPrintCheckedKey, FieldListMenu::CheckedKeys(lstFields));
}

void wndPrint::btnBarMenu_Action(qint64 x, qint64 y)
{
    const int command = FieldListMenu::Choose(btnBarMenu, x, y);
    if (command >= 0)
        ListMenuCommand(command);
}

void wndPrint::ListMenuCommand(int command)
{
    FieldListMenu::RunCommand(command, lstFields, kPrintCheckedKey, assigning_values, [this] { ReloadFieldsList(); });
}

bool wndPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (FieldListMenu::IsSortPopupClick(watched, event, popSortBy)) {
        FieldListMenu::ChooseSortKeyFor(popSortBy, QStringLiteral("PrintSortKey"), true);
        return true;
    }
    return WindowQOZ::eventFilter(watched, event);
}

void wndPrint::ChooseSortKey(const QString& key)
{
    FieldListMenu::SetSortKey(popSortBy, QStringLiteral("PrintSortKey"), key);
}

void wndPrint::btnPageSetup_Action()
{
    PageSetupQOZ::RunPageSetup(this);
}

QList<LibraryContents::ItemPtr> wndPrint::CollectRecordsToPrint() const
{
    ExportHost* host = Host();
    if (!host)
        return {};
    const LibraryContents& library = host->ExportHostLibrary();
    QList<LibraryContents::ItemPtr> records;
    if (chkSelectedItemsOnly->isChecked()) {
        for (const LibraryContents::ItemPtr& item : host->ExportHostSelectedItems()) {
            if (item)
                records.append(item);
        }
    } else {
        records.reserve(library.xInventoryItems().size());
        for (const LibraryContents::ItemPtr& item : library.xInventoryItems()) {
            if (item && !item->WasInTrash)
                records.append(item);
        }
    }
    bool excludedKind[8] = {};
    for (const ExportKindBoxes::Entry& k : mKinds.Entries())
        excludedKind[k.kind] = !k.box->isChecked();
    QSet<QString> onLoan;
    const bool excludeBorrowed = chkExcludeBorrowedItems->isChecked();
    if (excludeBorrowed) {
        for (const LibraryContents::LoanPtr& loan : library.xBorrowRecords()) {
            if (loan->IsOpen())
                onLoan.insert(loan->ParentItemUID.toCaseFolded());
        }
    }
    // Filtering first keeps the sort to the items printed; the order is the same.
    QList<LibraryContents::ItemPtr> kept;
    kept.reserve(records.size());
    for (const LibraryContents::ItemPtr& item : std::as_const(records)) {
        const qint64 kind = item->RecordType;
        if (kind >= 0 && kind < 8 && kind != 2 && excludedKind[kind])
            continue;
        if (excludeBorrowed && onLoan.contains(item->UniqueID.toCaseFolded()))
            continue;
        kept.append(item);
    }
    if (chkSortAlphabetically->isChecked()) {
        const QString key = popSortBy->currentData().toString();
        // One sort key per item, made once; equal keys keep their order.
        QList<QPair<QString, qsizetype>> keys;
        keys.reserve(kept.size());
        for (qsizetype i = 0; i < kept.size(); ++i)
            keys.append({kept.at(i)->GetDataProviderValueAsDisplay(true, &library, key).toCaseFolded(), i});
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<LibraryContents::ItemPtr> sorted;
        sorted.reserve(kept.size());
        for (const auto& entry : std::as_const(keys))
            sorted.append(kept.at(entry.second));
        kept = std::move(sorted);
    }
    return kept;
}

PrintOptions wndPrint::CurrentPrintOptions() const
{
    PrintOptions options;
    options.header = {popPrintFontHeader->currentText(), UniversalExtension::ValQOZ(cmbPrintSizeHeader->currentText()),
                      cvsPrintColorTextHeader->ThisColor(), chkBoldHeader->isChecked(), chkItalicHeader->isChecked(),
                      chkUnderlineHeader->isChecked()};
    options.field = {popPrintFontField->currentText(), UniversalExtension::ValQOZ(cmbPrintSizeField->currentText()),
                     cvsPrintColorTextField->ThisColor(), chkBoldField->isChecked(), chkItalicField->isChecked(),
                     chkUnderlineField->isChecked()};
    options.headerBackground = cvsPrintColorBackgroundHeader->ThisColor();
    options.includePicture = chkPrintImageIncludePicture->isChecked();
    options.hugePicture = chkPrintHugeItemImage->isChecked();
    options.oneItemPerPage = chkOneItemPerPage->isChecked();
    for (qint64 row = 0; row < lstFields->ListCount(); ++row) {
        if (!lstFields->CellCheck(row, 0))
            continue;
        const QString key = lstFields->RowTagAt(row).toString();
        const qint64 kind = lstFields->CellTagAt(row, 1).toLongLong();
        auto found = std::find_if(options.fields.begin(), options.fields.end(),
                                  [&key](const auto& entry) { return entry.first == key; });
        if (found != options.fields.end())
            found->second = kind;
        else
            options.fields.append({key, kind});
    }
    return options;
}

void wndPrint::ExecutePrintAction()
{
    SaveCheckedProviders();
    const QList<LibraryContents::ItemPtr> records = CollectRecordsToPrint();
    if (records.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("There are no items to print.\n\nPerhaps there are no items in your library, "
                                              "or none that match the printing option settings."),
                               false, true, false, nullptr);
        return;
    }
    ExportHost* host = Host();
    if (!host)
        return;
    const std::unique_ptr<QPrinter> made =
        printerMaker() ? printerMaker()() : std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *made;
    if (!PageSetupQOZ::RestoreInto(printer) && !PageSetupQOZ::ShowPageSetupDialog(printer, nullptr))
        return;
    PageSetupQOZ::Store(printer);
    printer.setResolution(72);
    const double horizontalScale = printer.resolution() / 72.0;
    const double verticalScale = horizontalScale;
    if (!PageSetupQOZ::ShowPrintDialog(printer, nullptr))
        return;
    const PrintOptions options = CurrentPrintOptions();
    if (GlobalMethods::DebuggingEnabledQOZ()) {
        const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
        const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Page Setup:\n\nPageTop/PrintTop: %1 / %2\nPageLeft/PrintLeft: %3 / %4\n"
                                              "PageWidth/PrintWidth/GWidth: %5 / %6 / %7\n"
                                              "PageHeight/PrintHeight/GHight: %8 / %9 / %10")
                                   .arg(page.top())
                                   .arg(printable.top())
                                   .arg(page.left())
                                   .arg(printable.left())
                                   .arg(page.width())
                                   .arg(printable.width())
                                   .arg(double(printer.width()))
                                   .arg(page.height())
                                   .arg(printable.height())
                                   .arg(double(printer.height())),
                               false, true, false, nullptr);
    }
    // The printer dialog leaves the choice of pages to the program: every page is laid out, and
    // only the chosen ones are printed.
    const QPageRanges chosen = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    PrintFile file;
    QString failure;
    if (!file.Begin(printer, failure)) {
        reportUnsavedPrint(failure);
        return;
    }
    PrinterTarget target(printer);
    // A printer that makes no copies itself (a PDF file) is given them, and the order asked, by
    // the program; one that makes them is sent each chosen page once.
    const bool programCopies = !printer.supportsMultipleCopies();
    const PrintCopies::Result printed = PrintCopies::Print(
        target, printer, options, horizontalScale, verticalScale, &host->ExportHostLibrary(), records, chosen,
        programCopies ? printer.copyCount() : 1, printer.collateCopies(),
        programCopies && printer.pageOrder() == QPrinter::LastPageFirst);
    target.Finish();
    if (target.Failed()) {
        file.Discard();
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Failed to start printing.\n\nThe printer could not be opened."), false,
                               true, false, nullptr);
    } else if (printed.pagesPrinted == 0) {
        file.Discard();
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("There is nothing to print on the chosen pages.\n\nThe printout has %1 %2.")
                                   .arg(printed.pagesLaidOut)
                                   .arg(printed.pagesLaidOut == 1 ? QStringLiteral("page") : QStringLiteral("pages")),
                               false, true, false, nullptr);
    } else if (!file.Place(target.EngineFailed(), failure)) {
        reportUnsavedPrint(failure);
    }
}

wndPrint::PrinterMaker& wndPrint::printerMaker()
{
    static PrinterMaker maker;
    return maker;
}

void wndPrint::SetPrinterMaker(PrinterMaker maker)
{
    printerMaker() = std::move(maker);
}

void wndPrint::reportUnsavedPrint(const QString& reason)
{
    const QString lineEnd = FolderItemExtension::LineEndQOZ();
    CoreBasicUI::MsgBoxQOZ(QStringLiteral("Failed to save to destination file.") + lineEnd + lineEnd + reason, false,
                           true, false, nullptr);
}

void wndPrint::Close()
{
    SaveCheckedProviders();
}
