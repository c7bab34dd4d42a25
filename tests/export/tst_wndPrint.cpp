// The print window: its first opening, the options it keeps, the field list and its menu, the
// items a print takes, one window per library window, and a print to a PDF file with the dialogs
// answered here.

#include "TestSupport.h"
#include "Bounded.h"
#include "BarcodeReader.h"
#include "FileReads.h"
#include "PictureFixtures.h"
#include "ExportHost.h"
#include "PageSetupQOZ.h"
#include "wndPrint.h"

#include "CanvasColorPicker.h"
#include "ComboBoxUndo.h"
#include "CoreAutoComplete.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "PopupMenuQOZ.h"
#include "SettingsStore.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3Record.h"
#include "FolderItem.h"

#include <QCheckBox>
#include <QMap>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPointer>
#include <QDirIterator>
#include <QFontDatabase>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <sys/stat.h>

namespace {

class FakeLibrary : public QWidget, public ExportHost
{
public:
    LibraryContents contents;
    QList<std::shared_ptr<TK3Record>> selection;

    QWidget* ExportHostWindow() override { return this; }
    const LibraryContents& ExportHostLibrary() const override { return contents; }
    QString ExportHostDatabaseName() const override { return QStringLiteral("Shelf"); }
    QList<std::shared_ptr<TK3Record>> ExportHostSelectedItems() const override { return selection; }
};

std::shared_ptr<TK3Record> record(qint64 kind, const QString& title, const QString& id)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->Title = title;
    item->Genre = title + QStringLiteral(" genre");
    item->UniqueID = id;
    return item;
}

QStringList titles(const QList<LibraryContents::ItemPtr>& items)
{
    QStringList list;
    for (const auto& item : items)
        list.append(item->Title);
    return list;
}

QStringList checkedKeys(SidebarListbox* list)
{
    QStringList keys;
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        if (list->CellCheck(row, 0))
            keys.append(list->RowTagAt(row).toString());
    }
    return keys;
}

// The pages of a PDF file as Qt writes them: one page object each.
int pdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    return int(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page>")
               + data.count("/Type /Page/"));
}

// Stores a page set-up, as the page set-up dialog leaves it: portrait, the same margin all round.
void storePageSetup(QPageSize::PageSizeId size, qreal margin)
{
    QPrinter printer;
    printer.setPageLayout(QPageLayout(QPageSize(size), QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin)));
    PageSetupQOZ::Store(printer);
}

// The print dialog answered as by a user who prints to the PDF file at path.
void printToPdfFile(const QString& path)
{
    PageSetupQOZ::SetPrintDialogPresenter([path](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
}

// The print dialog answered as by a user who prints to the PDF file at path the pages chosen ("from-to",
// "" for all), copies times, collated or not, first or last page first.
void printToPdfFile(const QString& path, const QString& chosen, int copies, bool collate, bool lastFirst)
{
    PageSetupQOZ::SetPrintDialogPresenter([=](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        printer.setPageOrder(lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        if (!chosen.isEmpty()) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(chosen.section(QLatin1Char('-'), 0, 0).toInt(), chosen.section(QLatin1Char('-'), 1).toInt());
        }
        return true;
    });
}

// The text of each page of a PDF file, as pdftotext reads it; empty when it cannot.
QStringList pdfPageTexts(const QString& path)
{
    QProcess reader;
    reader.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                 {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The text ends with a page break.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages)
        page = page.trimmed();
    return pages;
}

// What a printer was sent: the texts of each page, and the copies and order it was asked for.
struct SentToPrinter {
    QStringList pages;
    int copies = 0;
    bool collate = false;
    bool lastFirst = false;
};

// A printer that makes its copies and its page order itself, as a print server does; or, without
// makesCopies, one that makes neither. One that does not open takes no page.
class CopyingPrinter : public QPrinter
{
public:
    explicit CopyingPrinter(SentToPrinter& sent, bool makesCopies = true, bool opens = true)
        : QPrinter(QPrinter::HighResolution)
        , mPaint(sent, opens)
        , mPrint(mPaint, sent, makesCopies)
    {
        setEngines(&mPrint, &mPaint);
    }
    ~CopyingPrinter() override = default;

private:
    class Paint : public QPaintEngine
    {
    public:
        Paint(SentToPrinter& sent, bool opens)
            : sent(sent)
            , opens(opens)
        {
        }
        bool begin(QPaintDevice*) override
        {
            if (!opens)
                return false;
            active = true;
            sent.pages = {QString()};
            return true;
        }
        bool end() override
        {
            active = false;
            return true;
        }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { sent.pages.last() += item.text(); }
        Type type() const override { return QPaintEngine::User; }

        SentToPrinter& sent;
        bool opens;
        bool active = false;
    };
    class Print : public QPrintEngine
    {
    public:
        Print(Paint& paint, SentToPrinter& sent, bool makesCopies)
            : mPaint(paint)
            , mSent(sent)
            , mMakesCopies(makesCopies)
        {
            mProperties[PPK_QPageLayout] = QVariant::fromValue(
                QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36)));
            mProperties[PPK_Resolution] = 72;
            mProperties[PPK_CopyCount] = 1;
        }
        void setProperty(PrintEnginePropertyKey key, const QVariant& value) override
        {
            mProperties[key] = value;
            if (key == PPK_CopyCount)
                mSent.copies = value.toInt();
            else if (key == PPK_CollateCopies)
                mSent.collate = value.toBool();
            else if (key == PPK_PageOrder)
                mSent.lastFirst = value.toInt() == QPrinter::LastPageFirst;
        }
        QVariant property(PrintEnginePropertyKey key) const override
        {
            return key == PPK_SupportsMultipleCopies ? QVariant(mMakesCopies) : mProperties.value(key);
        }
        bool newPage() override
        {
            mSent.pages.append(QString());
            return true;
        }
        bool abort() override { return false; }
        int metric(QPaintDevice::PaintDeviceMetric metric) const override
        {
            const QPageLayout layout = mProperties.value(PPK_QPageLayout).value<QPageLayout>();
            const int resolution = mProperties.value(PPK_Resolution).toInt();
            const QRect page = layout.paintRectPixels(resolution);
            const QRectF millimetres = layout.paintRect(QPageLayout::Millimeter);
            switch (metric) {
            case QPaintDevice::PdmWidth:
                return page.width();
            case QPaintDevice::PdmHeight:
                return page.height();
            case QPaintDevice::PdmWidthMM:
                return qRound(millimetres.width());
            case QPaintDevice::PdmHeightMM:
                return qRound(millimetres.height());
            case QPaintDevice::PdmNumColors:
                return std::numeric_limits<int>::max();
            case QPaintDevice::PdmDepth:
                return 32;
            case QPaintDevice::PdmDevicePixelRatio:
                return 1;
            case QPaintDevice::PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return resolution;
            }
        }
        QPrinter::PrinterState printerState() const override
        {
            return mPaint.active ? QPrinter::Active : QPrinter::Idle;
        }

    private:
        Paint& mPaint;
        SentToPrinter& mSent;
        bool mMakesCopies;
        QHash<int, QVariant> mProperties;
    };

    Paint mPaint;
    Print mPrint;
};

// A word of a printed page where pdftotext -bbox places it, in points.
struct PlacedWord {
    QString text;
    QRectF box;
};

// The words of each page of a PDF file, as pdftotext -bbox reads them; empty when it cannot.
QList<QList<PlacedWord>> pdfPageWords(const QString& path)
{
    QProcess reader;
    reader.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                 {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {};
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">(.*)</word>"));
    QList<QList<PlacedWord>> pages;
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("<page "))) {
            pages.append(QList<PlacedWord>());
            continue;
        }
        const QRegularExpressionMatch m = word.match(line);
        if (!m.hasMatch() || pages.isEmpty())
            continue;
        // The numbers are plain ASCII: read as bytes, without the locale's number rules.
        const auto number = [&m](int n) { return m.capturedView(n).toLatin1().toDouble(); };
        const QPointF from(number(1), number(2));
        const QPointF to(number(3), number(4));
        pages.last().append({m.captured(5), QRectF(from, to)});
    }
    return pages;
}

// The pages of a PDF file as pdftoppm renders them with the options given, as it writes them one
// after another into one file of the folder (PPM, or PGM with -gray), read in place: no picture
// format is packed and unpacked on the way, nor the pixels sent down a pipe. Empty when it cannot.
QList<QImage> pdftoppmPages(const QString& path, const QStringList& options, const QString& folder)
{
    QDir().mkpath(folder);
    const QString written = QDir(folder).filePath(QStringLiteral("pages.pnm"));
    QProcess render;
    render.setStandardOutputFile(written);
    render.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")), options + QStringList{path});
    if (!render.waitForFinished(60000) || render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0)
        return {};
    QFile file(written);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (!mapped)
        return {};
    const QByteArray out = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
    QList<QImage> pages;
    qsizetype at = 0;
    // A header's fields: its magic, width, height and largest value, each ended by one white space.
    const auto field = [&out, &at]() -> QByteArray {
        while (at < out.size() && std::isspace(static_cast<unsigned char>(out.at(at))))
            ++at;
        const qsizetype from = at;
        while (at < out.size() && !std::isspace(static_cast<unsigned char>(out.at(at))))
            ++at;
        const QByteArray text = out.mid(from, at - from);
        ++at;
        return text;
    };
    while (at < out.size()) {
        const QByteArray magic = field();
        const int width = field().toInt();
        const int height = field().toInt();
        const int largest = field().toInt();
        const int channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
        if (channels == 0 || width <= 0 || height <= 0 || largest != 255
            || out.size() - at < qsizetype(width) * height * channels)
            return {};
        QImage page(width, height, channels == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y)
            std::memcpy(page.scanLine(y), out.constData() + at + qsizetype(y) * width * channels, size_t(width) * channels);
        at += qsizetype(width) * height * channels;
        pages.append(page);
    }
    file.unmap(const_cast<uchar*>(mapped));
    file.remove();
    return pages;
}

// Each page of a PDF file as pdftoppm renders it at 72 dots per inch, by way of folder.
QList<QImage> pdfPagePictures(const QString& path, const QString& folder)
{
    return pdftoppmPages(path, {QStringLiteral("-r"), QStringLiteral("72")}, folder);
}

// Whether the settings file holds a value of the key (not only its default).
bool isStored(const QString& key)
{
    CorePreferences::Synchronize();
    return bool(CorePreferences::Store()->readValue(CorePreferences::ApplicationKeyPath(), key));
}

const QStringList kDefaultFields = {"BorrowedDate", "BorrowerName", "BorrowDueDate", "kAbsValFieldBorrowLateFee",
                                    "BorrowLateFeeCalculated", "Collection", "Condition", "EAN", "Genre", "ISBN",
                                    "MediaFormat", "Quantity", "SerialNumber", "SKU", "Summary", "UPC"};

} // namespace

class tst_wndPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstOpening();
    void setupWritesNoSetting();
    void choicesAreKept();
    void undoInASizeTakesBackOnlyWhatWasTyped_data();
    void undoInASizeTakesBackOnlyWhatWasTyped();
    void fieldListMenu();
    void kindBoxRebuildsTheList();
    void recordsToPrint_data();
    void recordsToPrint();
    void oneWindowPerLibrary();
    void printsToPdf_data();
    void printsToPdf();
    void nothingToPrint();
    void printToFileIsWrittenWhole_data();
    void printToFileIsWrittenWhole();
    void printsTheChosenPages_data();
    void printsTheChosenPages();
    void printToFileMakesTheCopiesAsked_data();
    void printToFileMakesTheCopiesAsked();
    void printerThatCopiesIsSentEachPageOnce();
    void printerThatCannotBeOpenedIsSentNoPage_data();
    void printerThatCannotBeOpenedIsSentNoPage();
    void copiesAndReverseRepeatTheOneCopyPages_data();
    void copiesAndReverseRepeatTheOneCopyPages();
    void printedBarcodesReadBack_data();
    void printedBarcodesReadBack();
    void longValuePrintsInTime_data();
    void longValuePrintsInTime();
    void nameWithLineEndsPrintsOnOneLine_data();
    void nameWithLineEndsPrintsOnOneLine();
    void printThroughALinkWritesTheFileTheSystemReaches_data();
    void printThroughALinkWritesTheFileTheSystemReaches();

private:
    wndPrint* open();

    std::unique_ptr<QTemporaryDir> dir;
    // The library holds "Item 1" to "Item 4", none on loan, and a page set-up is stored: a print
    // of one item a page has four pages.
    void fourItemsOnePerPage()
    {
        QList<std::shared_ptr<TK3Record>> books;
        for (int i = 1; i <= 4; ++i)
            books.append(record(TK3Record::KindBook, QStringLiteral("Item %1").arg(i), QStringLiteral("B%1").arg(i)));
        library->contents.SetItems(books);
        library->contents.SetBorrowRecords({});
        storePageSetup(QPageSize::Letter, 36);
    }

    std::unique_ptr<FakeLibrary> library;
    // The pages of the print of one copy of each layout, as read back.
    struct OneCopyPrint {
        QList<QList<PlacedWord>> words;
        QList<QImage> pictures;
    };
    QHash<QString, OneCopyPrint> oneCopyPrints;
    // The JPEG of the picture of item i of those prints.
    QHash<int, QByteArray> itemPictures;
    // The text of each page of the print of one copy of fourItemsOnePerPage(), by its first line.
    QMap<QString, QString> oneCopyPageTexts;
    QStringList messages;
    QStringList details;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    QList<QPointer<wndPrint>> windows;
};

void tst_wndPrint::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir->filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
    messages.clear();
    details.clear();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) {
        messages.append(m.headline);
        details.append(m.detail);
    });
    library = std::make_unique<FakeLibrary>();
    library->contents.SetItems({record(TK3Record::KindBook, QStringLiteral("Middlemarch"), QStringLiteral("A1")),
                                record(TK3Record::KindMovie, QStringLiteral("alien"), QStringLiteral("A2")),
                                record(TK3Record::KindBook, QStringLiteral("Dune"), QStringLiteral("A3")),
                                record(TK3Record::KindBook, QStringLiteral("Emma"), QStringLiteral("A4"))});
    library->contents.xInventoryItems().at(3)->WasInTrash = true;
    auto open = std::make_shared<TK3BorrowRecord>();
    open->ParentItemUID = QStringLiteral("a3"); // IDs compare without case
    open->UniqueID = QStringLiteral("L1");
    auto returned = std::make_shared<TK3BorrowRecord>();
    returned->ParentItemUID = QStringLiteral("A1");
    returned->UniqueID = QStringLiteral("L2");
    returned->DateReturned = QDateTime::currentDateTime();
    library->contents.SetBorrowRecords({open, returned});
}

void tst_wndPrint::cleanup()
{
    for (const QPointer<wndPrint>& window : std::as_const(windows))
        delete window.data();
    windows.clear();
    PageSetupQOZ::SetPageSetupPresenter({});
    PageSetupQOZ::SetPrintDialogPresenter({});
    wndPrint::SetPrinterMaker({});
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    library.reset();
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

wndPrint* tst_wndPrint::open()
{
    wndPrint* window = wndPrint::OpenPrintWindow(*library);
    windows.append(window);
    return window;
}

void tst_wndPrint::firstOpening()
{
    wndPrint* w = open();
    QCOMPARE(w->windowTitle(), QStringLiteral("Print Library Items"));
    QCOMPARE(w->tabPrint->currentIndex(), 0);
    QCOMPARE(w->tabPrint->tabText(1), QStringLiteral("Style"));
    for (QCheckBox* kind : {w->chkIncludeBooks, w->chkIncludeMovies, w->chkIncludeMusic, w->chkIncludeGeneralItems,
                            w->chkIncludeElectronics, w->chkIncludeSoftware, w->chkIncludeVideoGames})
        QVERIFY(kind->isChecked());
    QVERIFY(w->chkOneItemPerPage->isChecked());
    QVERIFY(w->chkSortAlphabetically->isChecked());
    QVERIFY(w->popSortBy->isEnabled());
    QCOMPARE(w->popSortBy->currentText(), QStringLiteral("Title"));
    QVERIFY(!w->chkSelectedItemsOnly->isChecked());
    QVERIFY(!w->chkExcludeBorrowedItems->isChecked());
    QCOMPARE(w->cmbPrintSizeHeader->currentText(), QStringLiteral("18"));
    QCOMPARE(w->cmbPrintSizeField->currentText(), QStringLiteral("12"));
    QCOMPARE(w->cmbPrintSizeField->count(), 15);
    QVERIFY(w->chkBoldHeader->isChecked());
    QVERIFY(!w->chkBoldField->isChecked());
    QCOMPARE(w->cvsPrintColorTextHeader->ThisColor(), QColor(102, 102, 102));
    QCOMPARE(w->cvsPrintColorBackgroundHeader->ThisColor(), QColor(204, 204, 204));
    QCOMPARE(w->cvsPrintColorTextField->ThisColor(), QColor(Qt::black));
    QVERIFY(w->chkPrintImageIncludePicture->isChecked());
    QVERIFY(!w->chkPrintHugeItemImage->isChecked());
    // The listed default fields are ticked and first, in their order.
    QCOMPARE(checkedKeys(w->lstFields), kDefaultFields);
    for (qsizetype row = 0; row < kDefaultFields.size(); ++row)
        QCOMPARE(w->lstFields->RowTagAt(row).toString(), kDefaultFields.at(row));
    QCOMPARE(w->lstFields->Cell(0, 1), QStringLiteral("All"));
    QCOMPARE(w->lstFields->CellTagAt(0, 1).toLongLong(), -1);
    if (const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !keep.isEmpty()) {
        w->grab().save(keep + QStringLiteral("/print-window-items.png"));
        w->tabPrint->setCurrentIndex(1);
        w->grab().save(keep + QStringLiteral("/print-window-style.png"));
    }
}

void tst_wndPrint::setupWritesNoSetting()
{
    const auto settingsFile = [this] {
        CorePreferences::Synchronize();
        QFile file(dir->filePath(QStringLiteral("settings.xml")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = settingsFile();
    open();
    QCOMPARE(settingsFile(), before);
    QVERIFY(!isStored(QStringLiteral("PrintSyleHeaderSize")));
}

void tst_wndPrint::choicesAreKept()
{
    wndPrint* w = open();
    w->chkBoldField->setChecked(true);
    w->chkSortAlphabetically->setChecked(false);
    QVERIFY(!w->popSortBy->isEnabled());
    w->cmbPrintSizeHeader->setCurrentText(QStringLiteral("12.5"));
    w->cmbPrintSizeField->setCurrentText(QStringLiteral("big"));
    w->cvsPrintColorTextField->SetThisColor(QColor(10, 20, 30));
    w->ChooseSortKey(QStringLiteral("Genre"));
    w->close();
    QCOMPARE(CorePreferences::GetPrefsNumberValue(QStringLiteral("PrintSyleHeaderSize")), 12.5);
    QCOMPARE(CorePreferences::GetPrefsNumberValue(QStringLiteral("PrintSyleFieldSize")), 0.0);
    wndPrint* again = open();
    QVERIFY(again != w);
    QVERIFY(again->chkBoldField->isChecked());
    QVERIFY(!again->chkSortAlphabetically->isChecked());
    QVERIFY(!again->popSortBy->isEnabled());
    QCOMPARE(again->cmbPrintSizeHeader->currentText(), QStringLiteral("12.5"));
    QCOMPARE(again->cvsPrintColorTextField->ThisColor(), QColor(10, 20, 30));
    // The sort field lasts for the run, not in the stored settings.
    QCOMPARE(again->popSortBy->currentData().toString(), QStringLiteral("Genre"));
    QVERIFY(!isStored(QStringLiteral("PrintSortKey")));
}

void tst_wndPrint::undoInASizeTakesBackOnlyWhatWasTyped_data()
{
    // The field size shows the stored 14 and has the focus; "typed" is typed over it ("" for nothing),
    // and "left" is whether the focus leaves by Tab and comes back before Ctrl+Z. The size shown
    // after Ctrl+Z is "shown", and so stored.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("left");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing typed") << "" << false << "14";
    QTest::newRow("nothing typed, left and back") << "" << true << "14";
    QTest::newRow("9 typed") << "9" << false << "14";
    QTest::newRow("9 typed, left and back") << "9" << true << "14";
}

void tst_wndPrint::undoInASizeTakesBackOnlyWhatWasTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, left);
    QFETCH(QString, shown);
    CorePreferences::SetPrefsValue(QStringLiteral("PrintSyleFieldSize"), 14.0, false);
    wndPrint* w = open();
    w->tabPrint->setCurrentIndex(1);
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    ComboBoxUndo* size = w->cmbPrintSizeField;
    QCOMPARE(size->currentText(), QStringLiteral("14"));
    const auto focusIn = [size] {
        size->setFocus(Qt::MouseFocusReason);
        return QTest::qWaitFor([size] { return QApplication::focusWidget() == size; });
    };
    QVERIFY(focusIn());
    if (!typed.isEmpty()) {
        QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(size, typed);
    }
    if (left) {
        QTest::keyClick(size, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != size);
        QVERIFY(focusIn());
    }
    QTest::keyClick(size, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(size->currentText(), shown);
    w->close();
    QCOMPARE(CorePreferences::GetPrefsNumberValue(QStringLiteral("PrintSyleFieldSize")), shown.toDouble());
}

void tst_wndPrint::fieldListMenu()
{
    wndPrint* w = open();
    w->ListMenuCommand(1);
    QVERIFY(checkedKeys(w->lstFields).isEmpty());
    QCOMPARE(CorePreferences::GetPrefsStrArrayValue(QStringLiteral("PrintCheckedProviders")), QStringList());
    w->ListMenuCommand(0);
    QCOMPARE(checkedKeys(w->lstFields).size(), w->lstFields->ListCount());
    w->ListMenuCommand(2);
    QCOMPARE(checkedKeys(w->lstFields), kDefaultFields);
    // A row ticked below the others is stored after them, and stands there after a rebuild.
    const qint64 row = w->lstFields->ListCount() - 1;
    const QString key = w->lstFields->RowTagAt(row).toString();
    w->lstFields->SetCellCheckboxValueAt(row, 0, true);
    QCOMPARE(CorePreferences::GetPrefsStrArrayValue(QStringLiteral("PrintCheckedProviders")).last(), key);
    w->ReloadFieldsList();
    QCOMPARE(w->lstFields->RowTagAt(kDefaultFields.size()).toString(), key);
}

void tst_wndPrint::kindBoxRebuildsTheList()
{
    wndPrint* w = open();
    const auto rowsOfKind = [w](qint64 kind) {
        int count = 0;
        for (qint64 row = 0; row < w->lstFields->ListCount(); ++row)
            count += w->lstFields->CellTagAt(row, 1).toLongLong() == kind;
        return count;
    };
    QVERIFY(rowsOfKind(TK3Record::KindMovie) > 0);
    w->chkIncludeMovies->setChecked(false);
    QCOMPARE(rowsOfKind(TK3Record::KindMovie), 0);
    QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("PrintItemMovies")));
    for (QCheckBox* kind : {w->chkIncludeBooks, w->chkIncludeMusic, w->chkIncludeGeneralItems,
                            w->chkIncludeElectronics, w->chkIncludeSoftware, w->chkIncludeVideoGames})
        kind->setChecked(false);
    for (qint64 row = 0; row < w->lstFields->ListCount(); ++row)
        QCOMPARE(w->lstFields->Cell(row, 1), QStringLiteral("All"));
    QCOMPARE(checkedKeys(w->lstFields), kDefaultFields);
}

void tst_wndPrint::recordsToPrint_data()
{
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<bool>("excludeBorrowed");
    QTest::addColumn<bool>("sort");
    QTest::addColumn<bool>("movies");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all, library order") << false << false << false << true
                                        << QStringList({"Middlemarch", "alien", "Dune"});
    QTest::newRow("sorted, letter case ignored") << false << false << true << true
                                                 << QStringList({"alien", "Dune", "Middlemarch"});
    QTest::newRow("borrowed left out") << false << true << false << true << QStringList({"Middlemarch", "alien"});
    QTest::newRow("movies left out") << false << false << false << false << QStringList({"Middlemarch", "Dune"});
    QTest::newRow("selection, trashed kept") << true << false << false << true << QStringList({"Emma", "alien"});
    QTest::newRow("selection sorted, movies out") << true << false << true << false << QStringList({"Emma"});
}

void tst_wndPrint::recordsToPrint()
{
    QFETCH(bool, selectedOnly);
    QFETCH(bool, excludeBorrowed);
    QFETCH(bool, sort);
    QFETCH(bool, movies);
    QFETCH(QStringList, expected);
    const auto& items = library->contents.xInventoryItems();
    library->selection = {items.at(3), items.at(1)};
    wndPrint* w = open();
    w->chkSelectedItemsOnly->setChecked(selectedOnly);
    w->chkExcludeBorrowedItems->setChecked(excludeBorrowed);
    w->chkSortAlphabetically->setChecked(sort);
    w->chkIncludeMovies->setChecked(movies);
    QCOMPARE(titles(w->CollectRecordsToPrint()), expected);
}

void tst_wndPrint::oneWindowPerLibrary()
{
    wndPrint* first = open();
    QCOMPARE(open(), first);
    FakeLibrary other;
    wndPrint* second = wndPrint::OpenPrintWindow(other);
    windows.append(second);
    QVERIFY(second != first);
    QCOMPARE(second->property("wParentLibraryQOZ").value<QObject*>(), &other);
    QCOMPARE(first->property("wParentLibraryQOZ").value<QObject*>(), library.get());
}

void tst_wndPrint::printsToPdf_data()
{
    QTest::addColumn<bool>("onePerPage");
    QTest::addColumn<bool>("pageSetupStored");
    QTest::addColumn<int>("pages");
    QTest::newRow("one per page, set-up asked once") << true << false << 3;
    QTest::newRow("one per page, set-up stored") << true << true << 3;
    QTest::newRow("flowing") << false << true << 1;
}

void tst_wndPrint::printsToPdf()
{
    QFETCH(bool, onePerPage);
    QFETCH(bool, pageSetupStored);
    QFETCH(int, pages);
    if (pageSetupStored) {
        storePageSetup(QPageSize::Letter, 36);
    }
    int pageSetupShown = 0;
    PageSetupQOZ::SetPageSetupPresenter([&pageSetupShown](QPrinter& printer, QWidget*) {
        ++pageSetupShown;
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20)));
        return true;
    });
    const QString path = dir->filePath(QStringLiteral("print.pdf"));
    int resolution = 0;
    PageSetupQOZ::SetPrintDialogPresenter([&path, &resolution](QPrinter& printer, QWidget*) {
        resolution = printer.resolution();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
    library->contents.xInventoryItems().at(0)->UPC = QStringLiteral("0-36000-29145-2");
    wndPrint* w = open();
    w->chkOneItemPerPage->setChecked(onePerPage);
    w->btnPrint->click();
    QVERIFY(messages.isEmpty());
    QCOMPARE(resolution, 72);
    QCOMPARE(pageSetupShown, pageSetupStored ? 0 : 1);
    QCOMPARE(pdfPageCount(path), pages);
    // The page set-up is stored; the next print asks for it no more.
    QPrinter restored;
    QVERIFY(PageSetupQOZ::RestoreInto(restored));
    QCOMPARE(restored.pageLayout().pageSize().id(), pageSetupStored ? QPageSize::Letter : QPageSize::A4);
    QCOMPARE(CorePreferences::GetPrefsStrArrayValue(QStringLiteral("PrintCheckedProviders")), kDefaultFields);
}

void tst_wndPrint::nothingToPrint()
{
    bool dialogShown = false;
    const auto shown = [&dialogShown](QPrinter&, QWidget*) {
        dialogShown = true;
        return false;
    };
    PageSetupQOZ::SetPageSetupPresenter(shown);
    PageSetupQOZ::SetPrintDialogPresenter(shown);
    wndPrint* w = open();
    for (QCheckBox* kind : {w->chkIncludeBooks, w->chkIncludeMovies})
        kind->setChecked(false);
    CorePreferences::SetPrefsValue(QStringLiteral("PrintCheckedProviders"), QStringList{QStringLiteral("Title")});
    w->ExecutePrintAction();
    QCOMPARE(messages, QStringList({QStringLiteral("There are no items to print.")}));
    QVERIFY(!dialogShown);
    QVERIFY(CorePreferences::GetPrefsBinaryValue(QStringLiteral("PageSetup")).isEmpty());
    // The ticked fields were saved all the same.
    QCOMPARE(CorePreferences::GetPrefsStrArrayValue(QStringLiteral("PrintCheckedProviders")), kDefaultFields);
}

void tst_wndPrint::printToFileIsWrittenWhole_data()
{
    QTest::addColumn<bool>("overExisting");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<bool>("copies"); // two copies, made by the program
    QTest::newRow("new name, room") << false << false << false;
    QTest::newRow("over a PDF, room") << true << false << false;
    QTest::newRow("new name, files limited") << false << true << false;
    QTest::newRow("over a PDF, files limited") << true << true << false;
    QTest::newRow("over a PDF, files limited, 2 copies") << true << true << true;
}

// A print to a file that cannot be written whole (a full disk, a quota, a size limit) says so and
// leaves the name as it was; with room, the whole PDF stands at the name.
void tst_wndPrint::printToFileIsWrittenWhole()
{
    QFETCH(bool, overExisting);
    QFETCH(bool, limited);
    QFETCH(bool, copies);
    constexpr qint64 kLimit = 200 * 1024;
    // Twelve items whose summaries fill several pages each: the PDF is well beyond the limit.
    QList<std::shared_ptr<TK3Record>> books;
    QRandomGenerator words(128);
    for (int i = 1; i <= 12; ++i) {
        auto book = record(TK3Record::KindBook, QStringLiteral("Book %1").arg(i), QStringLiteral("B%1").arg(i));
        QStringList text;
        for (int w = 0; w < 4000; ++w)
            text.append(QString::number(words.generate64(), 36));
        book->Summary = text.join(QLatin1Char(' '));
        books.append(book);
    }
    library->contents.SetItems(books);
    library->contents.SetBorrowRecords({});
    CorePreferences::SetPrefsValue(QStringLiteral("PrintCheckedProviders"), QStringList{QStringLiteral("Summary")});
    storePageSetup(QPageSize::Letter, 36);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("print.pdf"));
    QByteArray old;
    if (overExisting) {
        old = QByteArray("%PDF-1.4\nan earlier print\n%%EOF\n");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    PageSetupQOZ::SetPrintDialogPresenter([path, copies](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (copies)
            printer.setCopyCount(2);
        return true;
    });
    wndPrint* w = open();
    w->chkOneItemPerPage->setChecked(true);
    {
        std::optional<TestSupport::InProcessBound> bound;
        if (limited)
            bound.emplace(QStringList(), 60, kLimit);
        w->btnPrint->click();
    }
    QFile file(path);
    const QByteArray written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QStringList entries =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (limited) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first(), QStringLiteral("Failed to save to destination file."));
        // The system's reason: the size limit stops every write past it.
        QCOMPARE(details.first(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        // The name holds what it held: the earlier print whole, or no file at all.
        if (overExisting) {
            QCOMPARE(written, old);
            QCOMPARE(entries, QStringList{QStringLiteral("print.pdf")});
        } else {
            QVERIFY(!QFileInfo::exists(path));
            QCOMPARE(entries, QStringList());
        }
        return;
    }
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(entries, QStringList{QStringLiteral("print.pdf")});
    QVERIFY2(written.size() > kLimit, qPrintable(QString::number(written.size())));
    QVERIFY(written.startsWith("%PDF-"));
    QVERIFY(written.trimmed().endsWith("%%EOF"));
    QVERIFY(pdfPageCount(path) >= 12);
}

void tst_wndPrint::printsTheChosenPages_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("pages");
    QTest::newRow("all") << "" << 30;
    QTest::newRow("from 2 to 3") << "2-3" << 2;
    QTest::newRow("several ranges") << "1,5-6,30" << 4;
    QTest::newRow("from 29 on past the last") << "29-40" << 2;
    QTest::newRow("none of its pages") << "31-40" << 0;
}

// The pages chosen in the printer dialog are the pages printed: one item a page, 30 items.
void tst_wndPrint::printsTheChosenPages()
{
    QFETCH(QString, chosen);
    QFETCH(int, pages);
    QList<std::shared_ptr<TK3Record>> books;
    for (int i = 1; i <= 30; ++i)
        books.append(record(TK3Record::KindBook, QStringLiteral("Book %1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("B%1").arg(i)));
    library->contents.SetItems(books);
    library->contents.SetBorrowRecords({});
    storePageSetup(QPageSize::Letter, 36);
    const QString path = dir->filePath(QStringLiteral("chosen.pdf"));
    PageSetupQOZ::SetPrintDialogPresenter([&path, &chosen](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (chosen.contains(QLatin1Char(','))) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(QPageRanges::fromString(chosen));
        } else if (!chosen.isEmpty()) {
            // "Pages from ... to ..." of the dialog.
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(chosen.section(QLatin1Char('-'), 0, 0).toInt(), chosen.section(QLatin1Char('-'), 1).toInt());
        }
        return true;
    });
    wndPrint* w = open();
    QVERIFY(w->chkOneItemPerPage->isChecked());
    w->btnPrint->click();
    if (pages == 0) {
        // Nothing is sent, and the user is told why.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(messages, QStringList({QStringLiteral("There is nothing to print on the chosen pages.")}));
        return;
    }
    QVERIFY(messages.isEmpty());
    QCOMPARE(pdfPageCount(path), pages);
}

void tst_wndPrint::printToFileMakesTheCopiesAsked_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("lastFirst");
    QTest::addColumn<QString>("printed"); // the pages of the PDF, by the number of the item on them
    QTest::newRow("all, 1 collated") << "" << 1 << true << false << "1 2 3 4";
    QTest::newRow("all, 1 collated, last first") << "" << 1 << true << true << "4 3 2 1";
    QTest::newRow("all, 1 not collated") << "" << 1 << false << false << "1 2 3 4";
    QTest::newRow("all, 1 not collated, last first") << "" << 1 << false << true << "4 3 2 1";
    QTest::newRow("all, 2 collated") << "" << 2 << true << false << "1 2 3 4 1 2 3 4";
    QTest::newRow("all, 2 collated, last first") << "" << 2 << true << true << "4 3 2 1 4 3 2 1";
    QTest::newRow("all, 2 not collated") << "" << 2 << false << false << "1 1 2 2 3 3 4 4";
    QTest::newRow("all, 2 not collated, last first") << "" << 2 << false << true << "4 4 3 3 2 2 1 1";
    QTest::newRow("all, 3 collated") << "" << 3 << true << false << "1 2 3 4 1 2 3 4 1 2 3 4";
    QTest::newRow("all, 3 collated, last first") << "" << 3 << true << true << "4 3 2 1 4 3 2 1 4 3 2 1";
    QTest::newRow("all, 3 not collated") << "" << 3 << false << false << "1 1 1 2 2 2 3 3 3 4 4 4";
    QTest::newRow("all, 3 not collated, last first") << "" << 3 << false << true << "4 4 4 3 3 3 2 2 2 1 1 1";
    QTest::newRow("2-3, 1 collated") << "2-3" << 1 << true << false << "2 3";
    QTest::newRow("2-3, 1 collated, last first") << "2-3" << 1 << true << true << "3 2";
    QTest::newRow("2-3, 1 not collated") << "2-3" << 1 << false << false << "2 3";
    QTest::newRow("2-3, 1 not collated, last first") << "2-3" << 1 << false << true << "3 2";
    QTest::newRow("2-3, 2 collated") << "2-3" << 2 << true << false << "2 3 2 3";
    QTest::newRow("2-3, 2 collated, last first") << "2-3" << 2 << true << true << "3 2 3 2";
    QTest::newRow("2-3, 2 not collated") << "2-3" << 2 << false << false << "2 2 3 3";
    QTest::newRow("2-3, 2 not collated, last first") << "2-3" << 2 << false << true << "3 3 2 2";
    QTest::newRow("2-3, 3 collated") << "2-3" << 3 << true << false << "2 3 2 3 2 3";
    QTest::newRow("2-3, 3 collated, last first") << "2-3" << 3 << true << true << "3 2 3 2 3 2";
    QTest::newRow("2-3, 3 not collated") << "2-3" << 3 << false << false << "2 2 2 3 3 3";
    QTest::newRow("2-3, 3 not collated, last first") << "2-3" << 3 << false << true << "3 3 3 2 2 2";
    QTest::newRow("past the last page, 2 collated, last first") << "5-8" << 2 << true << true << "";

}

// A PDF file makes no copies and no page order itself: the program makes those the printer dialog
// took. One item a page, four items.
void tst_wndPrint::printToFileMakesTheCopiesAsked()
{
    QFETCH(QString, chosen);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, lastFirst);
    QFETCH(QString, printed);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("needs pdftotext (poppler-utils) to read the printed pages");
    fourItemsOnePerPage();
    // Each item's page as a print of one copy in order lays it out, the same for every row: read
    // once.
    if (oneCopyPageTexts.isEmpty()) {
        const QString reference = dir->filePath(QStringLiteral("one copy.pdf"));
        printToPdfFile(reference);
        open()->btnPrint->click();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        for (const QString& page : pdfPageTexts(reference))
            oneCopyPageTexts.insert(page.section(QLatin1Char('\n'), 0, 0), page);
    }
    const QMap<QString, QString> pageOf = oneCopyPageTexts;
    QCOMPARE(pageOf.size(), 4);
    const QString path = dir->filePath(QStringLiteral("copies.pdf"));
    printToPdfFile(path, chosen, copies, collate, lastFirst);
    const QDir runFolder(FolderItem::temporaryFolder().path());
    const QStringList runFolderBefore = runFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    wndPrint* w = open();
    QVERIFY(w->chkOneItemPerPage->isChecked());
    w->btnPrint->click();
    if (printed.isEmpty()) {
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(messages, QStringList({QStringLiteral("There is nothing to print on the chosen pages.")}));
        return;
    }
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QStringList expected;
    for (const QString& number : printed.split(QLatin1Char(' ')))
        expected.append(pageOf.value(QStringLiteral("Item ") + number));
    QCOMPARE(pdfPageTexts(path), expected);
    // Nothing of the print is left in the temporary folder.
    QCOMPARE(runFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), runFolderBefore);
}

// A printer that makes its copies itself is sent each chosen page once, in order, with the copies
// and the order left for it to make.
void tst_wndPrint::printerThatCopiesIsSentEachPageOnce()
{
    fourItemsOnePerPage();
    SentToPrinter sent;
    wndPrint::SetPrinterMaker([&sent] { return std::make_unique<CopyingPrinter>(sent); });
    PageSetupQOZ::SetPrintDialogPresenter([&](QPrinter& printer, QWidget*) {
        printer.setCopyCount(2);
        printer.setCollateCopies(true);
        printer.setPageOrder(QPrinter::LastPageFirst);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    wndPrint* w = open();
    w->btnPrint->click();
    wndPrint::SetPrinterMaker({});
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(sent.pages.size(), 2);
    QVERIFY2(sent.pages.at(0).startsWith(QStringLiteral("Item 2")), qPrintable(sent.pages.at(0)));
    QVERIFY2(sent.pages.at(1).startsWith(QStringLiteral("Item 3")), qPrintable(sent.pages.at(1)));
    QCOMPARE(sent.copies, 2);
    QVERIFY(sent.collate);
    QVERIFY(sent.lastFirst);
}

void tst_wndPrint::printerThatCannotBeOpenedIsSentNoPage_data()
{
    QTest::addColumn<bool>("makesCopies");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("lastFirst");
    QTest::newRow("1") << false << 1 << true << false;
    QTest::newRow("2 collated") << false << 2 << true << false;
    QTest::newRow("2 not collated") << false << 2 << false << false;
    QTest::newRow("1, last first") << false << 1 << true << true;
    QTest::newRow("2 collated, last first") << false << 2 << true << true;
    QTest::newRow("2 collated, last first, made by the printer") << true << 2 << true << true;
}

// A printer that cannot be opened is sent no page, whoever makes the copies, and the user is told.
void tst_wndPrint::printerThatCannotBeOpenedIsSentNoPage()
{
    QFETCH(bool, makesCopies);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, lastFirst);
    fourItemsOnePerPage();
    SentToPrinter sent;
    wndPrint::SetPrinterMaker([&sent, makesCopies] { return std::make_unique<CopyingPrinter>(sent, makesCopies, false); });
    PageSetupQOZ::SetPrintDialogPresenter([&](QPrinter& printer, QWidget*) {
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        printer.setPageOrder(lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        return true;
    });
    open()->btnPrint->click();
    QCOMPARE(messages, QStringList({QStringLiteral("Failed to start printing.")}));
    QCOMPARE(details, QStringList({QStringLiteral("The printer could not be opened.")}));
    QCOMPARE(sent.pages, QStringList());
}

void tst_wndPrint::copiesAndReverseRepeatTheOneCopyPages_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("chosen"); // the pages chosen in the printer dialog, "" for all
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("lastFirst");
    const QStringList layouts = {QStringLiteral("one a page, small picture"), QStringLiteral("one a page, huge picture"),
                                 QStringLiteral("one a page, no picture"), QStringLiteral("list of 30"),
                                 QStringLiteral("long notes"), QStringLiteral("long notes in URW Gothic"),
                                 QStringLiteral("long notes ended by CR LF")};
    struct Run {
        const char* name;
        const char* chosen;
        int copies;
        bool collate;
        bool lastFirst;
    };
    const Run runs[] = {
        {"2 collated", "", 2, true, false},
        {"2 not collated", "", 2, false, false},
        {"1, last first", "", 1, true, true},
        {"2 not collated, last first", "", 2, false, true},
        {"2-3, 2 collated", "2-3", 2, true, false},
        {"2-3, last first", "2-3", 1, true, true},
        {"page 2, 2 copies", "2-2", 2, true, false},
        {"page 2, last first", "2-2", 1, true, true},
        {"past the last page, 2 collated", "90-99", 2, true, false},
    };
    for (const QString& layout : layouts) {
        for (const Run& run : runs)
            QTest::newRow(qPrintable(layout + QStringLiteral(": ") + QLatin1String(run.name)))
                << layout << QString::fromLatin1(run.chosen) << run.copies << run.collate << run.lastFirst;
    }
}

// A print with copies or last page first, which a PDF file makes neither of, is the print of one
// copy in order with its pages repeated and reordered: every page stands as that print's page,
// its words at the same places and its pictures, stars, bars and barcodes the same to the pixel.
// Nothing of the print is kept in the temporary folder meanwhile.
void tst_wndPrint::copiesAndReverseRepeatTheOneCopyPages()
{
    QFETCH(QString, layout);
    QFETCH(QString, chosen);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, lastFirst);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("needs pdftotext and pdftoppm (poppler-utils) to read and render the printed pages");
    // Items with a picture, a rating and a barcode: one a page, or a list whose items go on over
    // the page ends; or three items whose middle one's notes fill pages, so that pages begin inside
    // it: at rows of a wrapped line, also in a font whose leading is above 0, and at lines ended by
    // CR LF.
    const bool longNotes = layout.startsWith(QLatin1String("long notes"));
    const bool crlf = layout == QLatin1String("long notes ended by CR LF");
    if (layout == QLatin1String("long notes in URW Gothic")) {
        const int font = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/opentype/urw-base35/URWGothic-Book.otf"));
        QVERIFY2(QFontDatabase::applicationFontFamilies(font).contains(QStringLiteral("URW Gothic")),
                 "needs the URW fonts (fonts-urw-base35)");
        CorePreferences::SetPrefsValue(QStringLiteral("PrintSyleFieldFont"), QStringLiteral("URW Gothic"));
    }
    const bool list = layout == QLatin1String("list of 30");
    const int items = list ? 30 : longNotes ? 3 : 4;
    QList<std::shared_ptr<TK3Record>> books;
    for (int i = 1; i <= items; ++i) {
        auto book = record(TK3Record::KindBook, QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')),
                           QStringLiteral("B%1").arg(i));
        // The pictures' bytes are the same for every row: encoded once.
        if (!itemPictures.contains(i))
            itemPictures.insert(i, PictureFixtures::encode(PictureFixtures::banded(300 + 20 * i, 400 - 10 * i), "JPEG"));
        book->ProductImage = EncodedPicture::fromEncoded(itemPictures.value(i));
        book->RatingPersonal = float(i % 6) * 0.5f + 1.0f;
        book->UPC = QStringLiteral("036000291452");
        book->Summary = QStringLiteral("A summary of item %1 that takes a line or two of the page, in words.").arg(i);
        if (longNotes && i == 2) {
            // A line that runs on over a page, and many short ones.
            book->Summary = QStringLiteral("A summary that goes on and on in words of item two.").repeated(80);
            QStringList lines;
            for (int line = 1; line <= 130; ++line)
                lines.append(QStringLiteral("Note line %1 of the long item").arg(line));
            book->AdditionalNotes = crlf ? lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")
                                         : lines.join(QLatin1Char('\n'));
        }
        books.append(book);
    }
    library->contents.SetItems(books);
    library->contents.SetBorrowRecords({});
    CorePreferences::SetPrefsValue(QStringLiteral("PrintCheckedProviders"),
                                   QStringList{QStringLiteral("Genre"), QStringLiteral("RatingPersonal"),
                                               QStringLiteral("Summary"), QStringLiteral("AdditionalNotes"),
                                               QStringLiteral("UPC")});
    storePageSetup(QPageSize::Letter, 36);
    wndPrint* w = open();
    w->chkSelectedItemsOnly->setChecked(false);
    w->chkOneItemPerPage->setChecked(!list && !longNotes);
    w->chkPrintImageIncludePicture->setChecked(layout != QLatin1String("one a page, no picture"));
    w->chkPrintHugeItemImage->setChecked(layout == QLatin1String("one a page, huge picture"));
    if (layout == QLatin1String("long notes in URW Gothic"))
        QCOMPARE(w->popPrintFontField->currentText(), QStringLiteral("URW Gothic"));

    // The print of one copy in order, read once for the rows of the layout.
    if (!oneCopyPrints.contains(layout)) {
        const QString reference = dir->filePath(QStringLiteral("one copy.pdf"));
        printToPdfFile(reference);
        w->btnPrint->click();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        oneCopyPrints.insert(layout, {pdfPageWords(reference), pdfPagePictures(reference, dir->filePath(QStringLiteral("one copy")))});
    }
    const QList<QList<PlacedWord>> referenceWords = oneCopyPrints.value(layout).words;
    const QList<QImage> referencePictures = oneCopyPrints.value(layout).pictures;
    const int count = int(referenceWords.size());
    QVERIFY2(count >= 4, qPrintable(QString::number(count)));
    QCOMPARE(referencePictures.size(), count);

    // The pages of the one-copy print in the order the run prints them.
    QList<int> order;
    const int first = chosen.isEmpty() ? 1 : chosen.section(QLatin1Char('-'), 0, 0).toInt();
    const int last = chosen.isEmpty() ? count : std::min(count, chosen.section(QLatin1Char('-'), 1).toInt());
    for (int page = first; page <= last; ++page)
        order.append(page);
    if (lastFirst)
        std::reverse(order.begin(), order.end());
    QList<int> expected;
    for (qsizetype at = 0; at < copies * order.size(); ++at)
        expected.append(collate ? order.at(at % order.size()) : order.at(at / copies));

    const QString path = dir->filePath(QStringLiteral("copies.pdf"));
    printToPdfFile(path, chosen, copies, collate, lastFirst);
    TestSupport::EntriesMade made({FolderItem::temporaryFolder().path(), QDir::tempPath()});
    QVERIFY(made.watching());
    w->btnPrint->click();
    QCOMPARE(made.made(), QStringList());
    if (expected.isEmpty()) {
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(messages, QStringList({QStringLiteral("There is nothing to print on the chosen pages.")}));
        QCOMPARE(details, QStringList({QStringLiteral("The printout has %1 pages.").arg(count)}));
        return;
    }
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    const QList<QList<PlacedWord>> words = pdfPageWords(path);
    const QList<QImage> pictures = pdfPagePictures(path, dir->filePath(QStringLiteral("copies")));
    QCOMPARE(words.size(), expected.size());
    QCOMPARE(pictures.size(), expected.size());
    for (qsizetype at = 0; at < expected.size(); ++at) {
        const int page = expected.at(at);
        const QList<PlacedWord>& printed = words.at(at);
        const QList<PlacedWord>& laidOut = referenceWords.at(page - 1);
        // Told only of a page that differs: the words of a print are many.
        const auto where = [&] { return QStringLiteral("page %1, the one copy's page %2").arg(at + 1).arg(page); };
        if (printed.size() != laidOut.size())
            QVERIFY2(printed.size() == laidOut.size(),
                     qPrintable(where() + QStringLiteral(": %1 words, not %2").arg(printed.size()).arg(laidOut.size())));
        for (qsizetype k = 0; k < printed.size(); ++k) {
            const QRectF a = printed.at(k).box;
            const QRectF b = laidOut.at(k).box;
            const bool same = printed.at(k).text == laidOut.at(k).text && std::abs(a.left() - b.left()) <= 0.5
                && std::abs(a.top() - b.top()) <= 0.5 && std::abs(a.right() - b.right()) <= 0.5
                && std::abs(a.bottom() - b.bottom()) <= 0.5;
            if (!same)
                QVERIFY2(same, qPrintable(where()
                                      + QStringLiteral(": \"%1\" at %2,%3 %4x%5, not \"%6\" at %7,%8 %9x%10")
                                            .arg(printed.at(k).text)
                                            .arg(a.left())
                                            .arg(a.top())
                                            .arg(a.width())
                                            .arg(a.height())
                                            .arg(laidOut.at(k).text)
                                            .arg(b.left())
                                            .arg(b.top())
                                            .arg(b.width())
                                            .arg(b.height())));
        }
        if (pictures.at(at) != referencePictures.at(page - 1))
            QVERIFY2(pictures.at(at) == referencePictures.at(page - 1), qPrintable(where() + QStringLiteral(": the pixels differ")));
    }
}

void tst_wndPrint::printedBarcodesReadBack_data()
{
    QTest::addColumn<QString>("textSize"); // of the item info, as chosen on the Style tab
    QTest::newRow("12 points") << "12";
    QTest::newRow("48 points") << "48";
}

// Every barcode of a print to a PDF file stands on the paper, whole: a reader finds each one on
// the pages as a printer would put them on paper.
void tst_wndPrint::printedBarcodesReadBack()
{
    QFETCH(QString, textSize);
    const QString render = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (render.isEmpty())
        QSKIP("needs pdftoppm (poppler-utils) to turn the printed pages into pictures");
    QStringList codes;
    QList<std::shared_ptr<TK3Record>> albums;
    for (int i = 1; i <= 6; ++i) {
        // Eleven digits and their check digit.
        QString code = QStringLiteral("03600029%1").arg(140 + i);
        int sum = 0;
        for (int d = 0; d < code.size(); ++d)
            sum += code.at(d).digitValue() * (d % 2 == 0 ? 3 : 1);
        code += QString::number((10 - sum % 10) % 10);
        codes.append(code);
        auto album = record(TK3Record::KindMusic, QStringLiteral("Album %1").arg(i), QStringLiteral("U%1").arg(i));
        album->UPC = code;
        albums.append(album);
    }
    library->contents.SetItems(albums);
    library->contents.SetBorrowRecords({});
    storePageSetup(QPageSize::A4, 10);
    const QString path = dir->filePath(QStringLiteral("barcodes.pdf"));
    printToPdfFile(path);
    CorePreferences::SetPrefsValue(QStringLiteral("PrintCheckedProviders"),
                                   QStringList{QStringLiteral("Genre"), QStringLiteral("UPC")});
    wndPrint* w = open();
    w->chkSelectedItemsOnly->setChecked(false);
    QVERIFY(w->chkOneItemPerPage->isChecked());
    w->cmbPrintSizeField->setCurrentText(textSize);
    w->btnPrint->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));

    const QList<QImage> pages = pdftoppmPages(path, {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-gray")},
                                              dir->filePath(QStringLiteral("pages")));
    QVERIFY(!pages.isEmpty());
    // One item a page: a page shows one barcode at the most.
    QStringList found;
    for (const QImage& page : pages) {
        if (const QString code = TestSupport::readUpcOrEan(page); !code.isEmpty())
            found.append(code);
    }
    found.sort();
    QCOMPARE(found, codes);
}

void tst_wndPrint::longValuePrintsInTime_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("boundMs");
    const QString run(300'000, QLatin1Char('d'));
    QTest::newRow("summary of 300,000 characters without a break") << "Summary" << run << qint64(3'000);
    QTest::newRow("title of 300,000 characters without a break") << "Title" << run << qint64(3'000);
    QStringList words;
    for (int i = 0; words.size() * 9 < 1'000'000; ++i)
        words.append(QStringLiteral("word%1").arg(i % 1000, 3, 10, QLatin1Char('0')));
    QTest::newRow("summary of 1,000,000 characters of words") << "Summary" << words.join(QLatin1Char(' ')) << qint64(5'000);
}

// A value without a break (a lookup answer's description, an imported cell) prints in a few
// seconds, not minutes, with the window and the program frozen meanwhile.
void tst_wndPrint::longValuePrintsInTime()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(qint64, boundMs);
    auto item = record(TK3Record::KindBook, QStringLiteral("Long"), QStringLiteral("L1"));
    if (field == QLatin1String("Title"))
        item->Title = value;
    else
        item->Summary = value;
    library->contents.SetItems({item});
    library->contents.SetBorrowRecords({});
    CorePreferences::SetPrefsValue(QStringLiteral("PrintCheckedProviders"), QStringList{field});
    storePageSetup(QPageSize::Letter, 36);
    const QString path = dir->filePath(QStringLiteral("long.pdf"));
    printToPdfFile(path);
    wndPrint* w = open();
    w->chkOneItemPerPage->setChecked(false);
    const TestSupport::WorkClock clock;
    w->btnPrint->click();
    const TestSupport::WorkSpan took = clock.taken();
    qInfo("printed in %s", qPrintable(took.text()));
    QVERIFY(messages.isEmpty());
    // The value goes on over many pages: it is printed, not cut.
    QVERIFY(pdfPageCount(path) > 50);
    // The print's own work, on this thread; quiet, 230 ms of CPU time for each run of 300,000 and
    // 620 ms for the words.
    QVERIFY2(took.cpuMs < TestSupport::TimeBound(boundMs), qPrintable(took.text()));
}

void tst_wndPrint::nameWithLineEndsPrintsOnOneLine_data()
{
    QTest::addColumn<QString>("name");   // the item's stored title
    QTest::addColumn<QString>("header"); // the header bar's line in the PDF text; "" a shortened one
    QTest::newRow("LF") << "North\nSouth" << "North South";
    QTest::newRow("CR LF") << "East\r\nWest" << "East West";
    QTest::newRow("lone CR") << "Up\rDown" << "Up Down";
    QTest::newRow("plain") << "Handmade Poster" << "Handmade Poster";
    QTest::newRow("wider than the page, with line ends")
        << QStringLiteral("Long Winding Title\n").repeated(12) << "";
}

// The header bar draws the name on one line, each line end a blank as the list shows it; a
// value's own line ends still make lines of their own.
void tst_wndPrint::nameWithLineEndsPrintsOnOneLine()
{
    QFETCH(QString, name);
    QFETCH(QString, header);
    const QString toText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (toText.isEmpty())
        QSKIP("needs pdftotext (poppler-utils) to read the printed text");
    auto item = record(TK3Record::KindMiscellaneous, name, QStringLiteral("N1"));
    item->AdditionalNotes = QStringLiteral("a\nb");
    library->contents.SetItems({item});
    library->contents.SetBorrowRecords({});
    CorePreferences::SetPrefsValue(QStringLiteral("PrintCheckedProviders"),
                                   QStringList{QStringLiteral("AdditionalNotes")});
    storePageSetup(QPageSize::Letter, 36);
    const QString path = dir->filePath(QStringLiteral("names.pdf"));
    printToPdfFile(path);
    wndPrint* w = open();
    w->chkSelectedItemsOnly->setChecked(false);
    w->btnPrint->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));

    QProcess reader;
    reader.start(toText, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    QVERIFY(reader.waitForFinished(60000));
    QCOMPARE(reader.exitCode(), 0);
    QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    lines.removeAll(QStringLiteral("\f"));
    QVERIFY2(lines.size() == 3, qPrintable(lines.join(QStringLiteral(" / "))));
    if (header.isEmpty()) {
        // Shortened inside the bar, its words apart.
        const QString line = lines.at(0);
        QVERIFY2(line.endsWith(QChar(0x2026)), qPrintable(line));
        QVERIFY2(line.startsWith(QStringLiteral("Long Winding Title Long Winding Title")), qPrintable(line));
        QVERIFY(line.size() < name.size());
    } else {
        QCOMPARE(lines.at(0), header);
    }
    QCOMPARE(lines.mid(1), QStringList({"Additional Notes: a", "b"}));
    // The stored name is as it was.
    QCOMPARE(QString(item->Title), name);
}

void tst_wndPrint::printThroughALinkWritesTheFileTheSystemReaches_data()
{
    QTest::addColumn<QString>("target");  // of the link out-link.pdf, beside the linked folder lnk -> far/in
    QTest::addColumn<QString>("written");
    QTest::newRow(".. after a linked folder") << "lnk/../out.pdf" << "far/out.pdf";
    // As with a loop, the print takes the link's own place.
    QTest::newRow(".. after a missing folder") << "missing/../out.pdf" << "out-link.pdf";
    QTest::newRow(".. after a real folder") << "sub/../out.pdf" << "out.pdf";
}

// A print to a file through a link replaces the file the system reaches by the link, and only
// that one: out.pdf, the name its text tidies to, keeps its file where the system goes elsewhere
// or nowhere.
void tst_wndPrint::printThroughALinkWritesTheFileTheSystemReaches()
{
    QFETCH(QString, target);
    QFETCH(QString, written);
    storePageSetup(QPageSize::Letter, 36);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString root = QFileInfo(folder.path()).canonicalFilePath() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(root + QStringLiteral("far/in")) && QDir().mkpath(root + QStringLiteral("sub")));
    QVERIFY(QFile::link(QStringLiteral("far/in"), root + QStringLiteral("lnk")));
    QVERIFY(QFile::link(target, root + QStringLiteral("out-link.pdf")));
    const QByteArray old("%PDF-1.4\nan earlier print\n%%EOF\n");
    const auto inode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    QHash<QString, ino_t> files;
    for (const QString& name : {QStringLiteral("out.pdf"), QStringLiteral("far/out.pdf")}) {
        QFile file(root + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
        file.close();
        files.insert(name, inode(root + name));
    }
    const QString link = root + QStringLiteral("out-link.pdf");
    PageSetupQOZ::SetPrintDialogPresenter([link](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(link);
        return true;
    });
    wndPrint* w = open();
    w->btnPrint->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QVERIFY(pdfPageCount(root + written) >= 1);
    QCOMPARE(QFileInfo(link).isSymLink(), written != QLatin1String("out-link.pdf"));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key() == written)
            continue;
        QCOMPARE(inode(root + it.key()), it.value());
        QFile file(root + it.key());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }
}

QTEST_MAIN(tst_wndPrint)
#include "tst_wndPrint.moc"
