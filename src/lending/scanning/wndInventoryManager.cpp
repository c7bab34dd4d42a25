#include "wndInventoryManager.h"

#include "InventoryCameraSource.h"
#include "LendingHost.h"
#include "LendingWindowParts.h"
#include "MyAVFoundationQOZ.h"
#include "ProjectImagesToolbar.h"
#include "wndInventoryManager_DeviceConfig.h"
#include "wndInventoryManager_ScanningConfig.h"

#include "AKCore.h"
#include "AlertCanvas.h"
#include "CanvasQOZ.h"
#include "CoreBasicUI.h"
#include "CoreBasicUIPrefs.h"
#include "CorePreferences.h"
#include "CrossToolbarItemQOZ.h"
#include "CrossToolbarQOZ.h"
#include "EngineWidgets.h"
#include "GlobalMethods.h"
#include "HelpButtonQOZ.h"
#include "LibraryDocument.h"
#include "Logging.h"
#include "PictureQOZ.h"
#include "PlToolbarQOZ.h"
#include "PopupMenuQOZ.h"
#include "ProjectImagesPreferences.h"
#include "SidebarListbox.h"
#include "SpeechQOZ.h"
#include "TK3BorrowRecord.h"
#include "TK3Record.h"
#include "TextFieldUndo.h"
#include "URLOpenerQOZ.h"
#include "WindowListQOZ.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <map>

namespace {

constexpr int kScanPaneWidth = 400;
constexpr int kScanPaneHeight = 400;
constexpr int kScanBlankPage = 3;
constexpr double kScanAcceptanceWindowTicks = 300;

const char* const kScanBuyScannerAddressKey = "InventoryBuyScannerAddress";
const char* const kScanHardwareHelpAddressKey = "InventoryHardwareHelpAddress";
const char* const kScanDefaultBuyScannerAddress = "https://www.amazon.com/s?k=usb+barcode+scanner";
const char* const kScanDefaultHardwareHelpAddress = "https://www.quorvelsoft.com/help/stackhaven/scanning-hardware/";

wndInventoryManager::SerialDeviceLister& scanSerialLister()
{
    static wndInventoryManager::SerialDeviceLister lister;
    return lister;
}

QString scanPref(const char* key)
{
    return CorePreferences::GetPrefsStrValue(QString::fromLatin1(key));
}

bool scanIsOn(const char* key)
{
    return CorePreferences::GetPrefsBoolValue(QString::fromLatin1(key));
}

QFrame* scanSeparator(QWidget* parent, const QRect& geometry, bool vertical = false)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

QLabel* scanLabel(QWidget* parent, const QString& text, const QRect& geometry, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(alignment | Qt::AlignVCenter);
    l->setGeometry(geometry);
    return l;
}

QPushButton* scanButton(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* b = new QPushButton(text, parent);
    b->setGeometry(geometry);
    return b;
}

void scanSetUpLogList(SidebarListbox* list, const QString& first, const QString& second)
{
    list->SetColumnCount(2);
    list->SetHasHeader(true);
    list->SetHeaderAt(0, first);
    list->SetHeaderAt(1, second);
    list->SetBackgroundStyle(1);
    list->SetDefaultRowHeight(20);
    list->SetMultipleSelection(true);
}

// The digits of a code field, compared with the code without building a new text: every
// character but 0 to 9 is skipped; an ISBN's final X (either case) counts as a last character.
bool scanDigitsEqual(QStringView field, QStringView code, bool keepFinalX)
{
    // A field shorter than the code cannot hold its digits: most fields are passed over without
    // reading their text.
    if (field.size() < code.size())
        return false;
    const QStringView trimmed = field.trimmed();
    const bool finalX = keepFinalX && !trimmed.isEmpty()
                        && (trimmed.back() == QLatin1Char('X') || trimmed.back() == QLatin1Char('x'));
    qsizetype at = 0;
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        if (at >= code.size() || code.at(at) != c)
            return false;
        ++at;
    }
    if (finalX) {
        if (at >= code.size() || (code.at(at) != QLatin1Char('X') && code.at(at) != QLatin1Char('x')))
            return false;
        ++at;
    }
    return at == code.size() && at > 0;
}

bool scanTextEqual(QStringView field, QStringView code)
{
    if (field.size() < code.size())
        return false;
    const QStringView trimmed = field.trimmed();
    return !trimmed.isEmpty() && trimmed.compare(code, Qt::CaseInsensitive) == 0;
}

// The same for a field held compactly: a field shorter than the code is passed over without
// decoding it, a longer one is decoded on the stack.
template <typename Test>
bool scanCompactField(const CompactText& field, QStringView code, Test test)
{
    if (field.size() < code.size())
        return false;
    const CompactTextUtf16 text(field);
    return test(text.view());
}

bool scanDigitsEqual(const CompactText& field, QStringView code, bool keepFinalX)
{
    return scanCompactField(field, code, [&](QStringView text) { return scanDigitsEqual(text, code, keepFinalX); });
}

bool scanTextEqual(const CompactText& field, QStringView code)
{
    return scanCompactField(field, code, [&](QStringView text) { return scanTextEqual(text, code); });
}

// A UPC or EAN field against the code and its other forms of the same article: the field is read
// once, and passed over only when it is shorter than the shortest form (an 8- or 12-digit field
// can hold a 13-digit code's article).
bool scanArticleEqual(const CompactText& field, const wndInventoryManager::CodeForms& code)
{
    qsizetype shortest = code.number.size();
    for (const QString& form : code.articleForms)
        shortest = std::min(shortest, form.size());
    if (field.size() < shortest)
        return false;
    const CompactTextUtf16 text(field);
    if (scanDigitsEqual(text.view(), code.number, false))
        return true;
    for (const QString& form : code.articleForms) {
        if (scanDigitsEqual(text.view(), form, false))
            return true;
    }
    return false;
}

bool scanIsUpcSystemDigit(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('1');
}

// A UPC-E's UPC-A: of N d1 d2 d3 d4 d5 d6 C, the sixth digit tells where the zeros go.
QString scanUpcEExpansion(const QString& upcE)
{
    const QChar last = upcE.at(6);
    const QChar check = upcE.at(7);
    if (last <= QLatin1Char('2'))
        return upcE.left(3) + last + QLatin1String("0000") + upcE.mid(3, 3) + check;
    if (last == QLatin1Char('3'))
        return upcE.left(4) + QLatin1String("00000") + upcE.mid(4, 2) + check;
    if (last == QLatin1Char('4'))
        return upcE.left(5) + QLatin1String("00000") + upcE.mid(5, 1) + check;
    return upcE.left(6) + QLatin1String("0000") + last + check;
}

// The UPC-Es whose expansion is the UPC-A: one for each place the zeros can stand, where the
// UPC-A has them (a few UPC-As are the expansion of two).
QStringList scanUpcECompressions(const QString& upcA)
{
    QStringList found;
    if (!scanIsUpcSystemDigit(upcA.front()))
        return found;
    const QChar check = upcA.at(11);
    const QString candidates[] = {
        upcA.left(3) + upcA.mid(8, 3) + upcA.at(3) + check,
        upcA.left(4) + upcA.mid(9, 2) + QLatin1Char('3') + check,
        upcA.left(5) + upcA.at(10) + QLatin1Char('4') + check,
        upcA.left(6) + upcA.at(10) + check,
    };
    for (const QString& candidate : candidates) {
        // A candidate whose sixth digit puts the zeros elsewhere is no UPC-E of this UPC-A.
        if (scanUpcEExpansion(candidate) == upcA && !found.contains(candidate))
            found.append(candidate);
    }
    return found;
}

std::shared_ptr<CrossToolbarItemQOZ> scanPaneButton(const char* identifier, const QString& caption, const QImage& normal,
                                                const QImage& normal2x, const QImage& selected,
                                                const QImage& selected2x)
{
    return std::make_shared<CrossToolbarItemQOZ>(QString::fromLatin1(identifier), caption, QVariant(),
                                                 PictureQOZ(normal, normal2x), PictureQOZ(selected, selected2x),
                                                 CrossToolbarItemQOZ::PushButton, true, false);
}

std::shared_ptr<CrossToolbarItemQOZ> scanFlexibleSpace()
{
    return std::make_shared<CrossToolbarItemQOZ>(QString(), QString(), QVariant(), PictureQOZ(),
                                                 CrossToolbarItemQOZ::FlexibleSpace, true, false);
}

} // namespace

// ==== Window ====================================================================================

wndInventoryManager::wndInventoryManager(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("wndInventoryManager"));
    setWindowTitle(QStringLiteral("Inventory Manager"));
    SetHasMaximizeBoxQOZ(false);
    SetHasMinimizeBoxQOZ(true);

    panMain = new QStackedWidget(this);
    panMain->setObjectName(QStringLiteral("panMain"));
    panMain->setFixedSize(kScanPaneWidth, kScanPaneHeight);
    setCentralWidget(panMain);
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget(panMain);
        page->setFixedSize(kScanPaneWidth, kScanPaneHeight);
        panMain->addWidget(page);
    }
    buildCameraPage(panMain->widget(0));
    buildLogPage(panMain->widget(1));
    buildHardwarePage(panMain->widget(2));
    panMain->setCurrentIndex(0);
    mLogScroll = new QTimer(this);
    mLogScroll->setSingleShot(true);
    mLogScroll->setInterval(0);
    connect(mLogScroll, &QTimer::timeout, this, &wndInventoryManager::scrollLogToEnd);
    connect(panMain, &QStackedWidget::currentChanged, this, [this] { mLogScroll->start(); });

    xToolbar = new CrossToolbarQOZ(this);
    xToolbar->setVisible(false);
    xToolbar->Scaling = 0;
    xWinToolbar = PlToolbarQOZ::AddToWindowQOZ(this);
    connect(xToolbar, &CrossToolbarQOZ::Action, this, &wndInventoryManager::xToolbar_Action);

    tmrPoll = new QTimer(this);
    tmrPoll->setInterval(30);
    connect(tmrPoll, &QTimer::timeout, this, &wndInventoryManager::tmrPoll_Action);
    tmrSerialPoll = new QTimer(this);
    tmrSerialPoll->setInterval(100);
    connect(tmrSerialPoll, &QTimer::timeout, this, &wndInventoryManager::tmrSerialPoll_Action);

    xSerial = new QSerialPort(this);
    connect(xSerial, &QSerialPort::readyRead, this, &wndInventoryManager::xSerial_DataReceived);
    connect(xSerial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // Qt reports "no error" after every successful call; only failures are errors here. Only
        // the open port's are: a refusal while it opens (a setting the device does not take) comes
        // before the caption says so, and a closed port has nothing more to report.
        if (error != QSerialPort::NoError && SerialPortOpen())
            xSerial_Error(qint64(error), xSerial->errorString());
    });

    mCamera = InventoryCameraSource::Create();
    if (mCamera)
        connect(mCamera.get(), &InventoryCameraSource::stopped, this, [this] { SetVideoState(Stopped); });
}

wndInventoryManager::~wndInventoryManager()
{
    if (mCamera)
        mCamera->disconnect(this);
}

wndInventoryManager* wndInventoryManager::OpenInventoryWindow()
{
    auto* window = new wndInventoryManager();
    window->ConfigureControls();
    window->Show(QString(), false);
    return window;
}

void wndInventoryManager::buildCameraPage(QWidget* page)
{
    cvsWebCam = new CanvasQOZ(page);
    cvsWebCam->setObjectName(QStringLiteral("cvsWebCam"));
    cvsWebCam->setGeometry(12, 14, 376, 240);
    cvsWebCam->setFocusPolicy(Qt::NoFocus);
    cvsWebCam->PaintHandler = [this](QPainter& g) { cvsWebCam_Paint(g); };
    sepMain[0] = scanSeparator(page, QRect(12, 266, 376, 4));
    lblBigInfo[2] = scanLabel(page, QStringLiteral("Camera:"), QRect(12, 281, 58, 17), Qt::AlignRight);
    popVideoDevices = new PopupMenuQOZ(page);
    popVideoDevices->setObjectName(QStringLiteral("popVideoDevices"));
    popVideoDevices->setGeometry(82, 278, 306, 24);
    popVideoDevices->setEnabled(false);
    connect(popVideoDevices, &QComboBox::currentIndexChanged, this, [this] { popVideoDevices_Change(); });
    chkPostProcessing = new QCheckBox(QStringLiteral("Post-process input to improve readability"), page);
    chkPostProcessing->setObjectName(QStringLiteral("chkPostProcessing"));
    chkPostProcessing->setGeometry(82, 310, 306, 20);
    connect(chkPostProcessing, &QCheckBox::clicked, this, [this] { chkPostProcessing_Action(); });
    sepMain[1] = scanSeparator(page, QRect(12, 342, 376, 4));
    Canvas1 = new AlertCanvas(page);
    Canvas1->setGeometry(12, 360, 16, 16);
    lblBigInfo[4] = scanLabel(page, QStringLiteral("Scanning from web cam is still heavily in development."),
                          QRect(36, 356, 217, 32));
    lblBigInfo[4]->setWordWrap(true);
    QFont small = lblBigInfo[4]->font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 2));
    lblBigInfo[4]->setFont(small);
    btnBuyScanner = scanButton(page, QStringLiteral("Buy Scanner..."), QRect(265, 358, 123, 24));
    btnBuyScanner->setObjectName(QStringLiteral("btnBuyScanner"));
    connect(btnBuyScanner, &QPushButton::clicked, this, [this] { btnBuyScanner_Action(); });
}

void wndInventoryManager::buildLogPage(QWidget* page)
{
    lstLog = new SidebarListbox(page);
    lstLog->setObjectName(QStringLiteral("lstLog"));
    lstLog->setGeometry(16, 14, 368, 334);
    scanSetUpLogList(lstLog, QStringLiteral("Event"), QStringLiteral("Item"));
    LendingWindowParts::KeepColumnWidths(lstLog, QStringLiteral("50%,50%"));
    lstLog->SetAllowResizableColumns(false);
    btnClearLog = scanButton(page, QStringLiteral("Clear"), QRect(160, 358, 80, 24));
    btnClearLog->setObjectName(QStringLiteral("btnClearLog"));
    connect(btnClearLog, &QPushButton::clicked, this, [this] { btnClearLog_Action(); });
}

void wndInventoryManager::buildHardwarePage(QWidget* page)
{
    lblBigInfo[1] = scanLabel(page, QStringLiteral("Device:"), QRect(20, 21, 52, 17), Qt::AlignRight);
    popDevice = new PopupMenuQOZ(page);
    popDevice->setObjectName(QStringLiteral("popDevice"));
    popDevice->setGeometry(84, 18, 296, 24);
    popDevice->setEnabled(false);
    connect(popDevice, &QComboBox::currentIndexChanged, this, [this] { popDevice_Change(); });
    btnHardwareHelp = new HelpButtonQOZ(page);
    btnHardwareHelp->setObjectName(QStringLiteral("btnHardwareHelp"));
    btnHardwareHelp->setGeometry(139, 50, 25, 24);
    connect(btnHardwareHelp, &HelpButtonQOZ::Action, this, [this](qint64, qint64) { btnHardwareHelp_Action(); });
    btnDeviceAdvanced = scanButton(page, QStringLiteral("Advanced..."), QRect(176, 50, 96, 24));
    btnDeviceAdvanced->setObjectName(QStringLiteral("btnDeviceAdvanced"));
    connect(btnDeviceAdvanced, &QPushButton::clicked, this, [this] { btnDeviceAdvanced_Action(); });
    btnDeviceConnect = scanButton(page, QStringLiteral("Connect"), QRect(284, 50, 96, 24));
    btnDeviceConnect->setObjectName(QStringLiteral("btnDeviceConnect"));
    btnDeviceConnect->setEnabled(false);
    connect(btnDeviceConnect, &QPushButton::clicked, this, [this] { btnDeviceConnect_Action(); });
    sepMain[3] = scanSeparator(page, QRect(20, 86, 360, 4));
    lblSmallInfo = scanLabel(page, QStringLiteral("Wireless Data Log"), QRect(20, 100, 363, 16));
    QFont bold = lblSmallInfo->font();
    bold.setBold(true);
    bold.setPointSizeF(std::max(7.0, bold.pointSizeF() - 1));
    lblSmallInfo->setFont(bold);
    lstRawDataLog = new SidebarListbox(page);
    lstRawDataLog->setObjectName(QStringLiteral("lstRawDataLog"));
    lstRawDataLog->setGeometry(20, 120, 360, 210);
    scanSetUpLogList(lstRawDataLog, QStringLiteral("String"), QStringLiteral("ASCII"));
    LendingWindowParts::KeepColumnWidths(lstRawDataLog, QStringLiteral("180,*"));
    lstRawDataLog->SetAllowResizableColumns(true);
    sepMain[2] = scanSeparator(page, QRect(20, 345, 360, 4));
    lblBigInfo[5] = scanLabel(page, QStringLiteral("Barcode:"), QRect(20, 361, 60, 17), Qt::AlignRight);
    txtBarcode = new TextFieldUndo(page);
    txtBarcode->setObjectName(QStringLiteral("txtBarcode"));
    txtBarcode->setGeometry(92, 358, 288, 22);
    txtBarcode->CaptureEnterKey = true;
    connect(txtBarcode, &TextFieldUndo::Action, this, [this] { txtBarcode_Action(); });
}

void wndInventoryManager::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    chkPostProcessing->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("CameraProcessImage")));
    ToolbarInitialize();
    ChangeTitle(0, false, true);
    ConfigureVideoStream();
    assigning_values = was;
}

void wndInventoryManager::ToolbarInitialize()
{
    using namespace ProjectImages;
    const WindowPrefs record = CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowInventoryManager"));
    QList<std::shared_ptr<CrossToolbarItemQOZ>> items;
    items.append(scanPaneButton("btnScanner", QStringLiteral("Camera"), picToolbarScannerNormal(),
                            picToolbarScannerNormal2x(), picToolbarScannerSelected(), picToolbarScannerSelected2x()));
    items.append(scanPaneButton("btnHardware", QStringLiteral("Handheld"), picToolbarHardwareNormal(),
                            picToolbarHardwareNormal2x(), picToolbarHardwareSelected(),
                            picToolbarHardwareSelected2x()));
    items.append(scanPaneButton("btnLog", QStringLiteral("Log"), picToolbarLogsNormal(), picToolbarLogsNormal2x(),
                            picToolbarLogsSelected(), picToolbarLogsSelected2x()));
    items.append(scanFlexibleSpace());
    items.append(scanPaneButton("btnOptions", QStringLiteral("Options"), picToolbarGeneralNormal(),
                            picToolbarGeneralNormal2x(), picToolbarGeneralSelected(), picToolbarGeneralSelected2x()));
    xToolbar->CreateToolbar(xWinToolbar, QStringLiteral("wndInventoryManager.R2"), false, false,
                            record.ToolbarViewMode, record.ToolbarViewSize, true, items);
    // A fixed window: the content area is the pane area under the toolbar.
    adjustSize();
    setFixedSize(sizeHint());
}

qint64 wndInventoryManager::PaneHeight(qint64 page) const
{
    const QWidget* reference = nullptr;
    switch (page) {
    case 0:
        reference = btnBuyScanner;
        break;
    case 1:
        reference = btnClearLog;
        break;
    case 2:
        reference = txtBarcode;
        break;
    default:
        return 0;
    }
    // The layout's own figures: the reference control's top and height as laid out.
    static const std::map<qint64, std::pair<int, int>> laidOut = {{0, {360, 20}}, {1, {360, 20}}, {2, {358, 22}}};
    Q_UNUSED(reference)
    const auto& [top, height] = laidOut.at(page);
    return top + height + 20;
}

void wndInventoryManager::ChangeTitle(qint64 page, bool animate, bool flag)
{
    Q_UNUSED(flag)
    const qint64 width = panMain->width();
    qint64 target = 0;
    static const char* const buttons[] = {"btnScanner", "btnLog", "btnHardware"};
    if (page >= 0 && page <= 2) {
        target = PaneHeight(page);
        xToolbar->SetButtonHighlighted(QString::fromLatin1(buttons[page]), true);
        if (page == 2)
            LoadHardwareDetails();
    }
    if (page < 0 || page >= panMain->count())
        return;
    // The pane area's height is the window's minus its toolbar and menu bar.
    const qint64 chrome = height() - panMain->height();
    if (!animate) {
        if (target > 0 && panMain->height() != target) {
            panMain->setFixedHeight(int(target));
            setFixedHeight(int(target + chrome));
        }
        panMain->setCurrentIndex(int(page));
        return;
    }
    if (panMain->currentIndex() == page)
        return;
    if (target <= 0 || (panMain->height() == target && panMain->width() == width)) {
        panMain->setCurrentIndex(int(page));
        return;
    }
    panMain->setCurrentIndex(kScanBlankPage);
    panMain->setFixedHeight(int(target));
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    const AKCore::AKRect rect = AKCore::CreateRect(geometry().top(), geometry().left(), target + chrome, this->width());
    // The page is shown when the move ends, whatever size the window manager allowed; a later
    // switch's move runs after this one, so the page of the latest request is the one left shown.
    QPointer<wndInventoryManager> self(this);
    AKCore::Animate(this, rect, 0.25, 1, [self, page, target, chrome](AKTask&) {
        if (!self)
            return;
        self->setFixedHeight(int(target + chrome));
        self->panMain->setCurrentIndex(int(page));
    });
}

void wndInventoryManager::xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item)
{
    if (!item)
        return;
    if (item->Identifier == QLatin1String("btnScanner"))
        ChangeTitle(0, true, false);
    else if (item->Identifier == QLatin1String("btnLog"))
        ChangeTitle(1, true, false);
    else if (item->Identifier == QLatin1String("btnHardware"))
        ChangeTitle(2, true, false);
    else if (item->Identifier == QLatin1String("btnOptions"))
        ShowOptionsWindow();
}

void wndInventoryManager::btnClearLog_Action()
{
    lstLog->RemoveAllRows();
}

void wndInventoryManager::Close()
{
    CoreBasicUI::SetPrefsValue(this, QStringLiteral("WindowInventoryManager"), panMain->currentIndex());
    const QList<QWidget*> windows = WindowListQOZ::Windows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QWidget* w = windows.at(i);
        if (auto* options = qobject_cast<wndInventoryManager_ScanningConfig*>(w)) {
            if (options->wParent == this)
                options->close();
        } else if (auto* device = qobject_cast<wndInventoryManager_DeviceConfig*>(w)) {
            if (device->wParent == this)
                device->close();
        }
    }
    StopVideoStream();
    CloseSerialPort();
}

// ==== Scan actions ==============================================================================

double wndInventoryManager::Ticks() const
{
    if (TickCounter)
        return TickCounter();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Since the program started; only differences are used. Never 0: 0 means "not yet".
    return 1.0 + double(clock.elapsed()) * 60.0 / 1000.0;
}

LendingHost* wndInventoryManager::GetParentLibrary() const
{
    for (QWidget* window : WindowListQOZ::Windows()) {
        if (!window || !window->isVisible())
            continue;
        if (auto* host = dynamic_cast<LendingHost*>(window))
            return host;
    }
    return nullptr;
}

void wndInventoryManager::AddLogEntry(const QString& title, const QString& detail)
{
    if (!CorePreferences::GetPrefsBoolValue(QStringLiteral("InventoryLogEntry")))
        return;
    // Into its place when the log is sorted: a log of tens of thousands of lines is not sorted
    // again for every line.
    lstLog->AddRowInSortOrderQOZ(QStringList{title, detail});
    // Scrolling lays out every row of the list: done once for all the lines of a code, and only
    // while the log is on show.
    mLogScrollPending = true;
    mLogScroll->start();
}

void wndInventoryManager::scrollLogToEnd()
{
    if (!mLogScrollPending || !lstLog->isVisible())
        return;
    mLogScrollPending = false;
    lstLog->SetScrollPosition(lstLog->ListCount() - 1);
}

QString wndInventoryManager::NumberCodeForm(const QString& code)
{
    const QString trimmed = code.trimmed();
    const bool finalX = trimmed.endsWith(QLatin1Char('X'), Qt::CaseInsensitive);
    const qsizetype end = finalX ? trimmed.size() - 1 : trimmed.size();
    QString digits;
    digits.reserve(trimmed.size());
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = trimmed.at(i);
        if (c.isLetter())
            return trimmed;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (finalX)
        digits.append(trimmed.back());
    return digits;
}

QStringList wndInventoryManager::ArticleNumberForms(const QString& numberCode)
{
    QStringList forms;
    for (const QChar c : numberCode) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return forms;
    }
    // The article's UPC-A, from which its other forms follow.
    QString upcA;
    if (numberCode.size() == 12) {
        upcA = numberCode;
        forms.append(QLatin1Char('0') + numberCode);
    } else if (numberCode.size() == 13 && numberCode.front() == QLatin1Char('0')) {
        upcA = numberCode.mid(1);
        forms.append(upcA);
    } else if (numberCode.size() == 8 && scanIsUpcSystemDigit(numberCode.front())) {
        // A UPC-E, or an EAN-8 that reads like one: the reader does not tell them apart.
        const QString expanded = scanUpcEExpansion(numberCode);
        forms.append(expanded);
        forms.append(QLatin1Char('0') + expanded);
        return forms;
    }
    if (!upcA.isEmpty())
        forms.append(scanUpcECompressions(upcA));
    return forms;
}

wndInventoryManager::CodeForms wndInventoryManager::FormsOfCode(const QString& code)
{
    CodeForms forms;
    forms.text = code.trimmed();
    forms.number = NumberCodeForm(code);
    forms.articleForms = ArticleNumberForms(forms.number);
    return forms;
}

QString wndInventoryManager::MatchingFieldTitle(const TK3Record& item, const QString& code)
{
    return MatchingFieldTitle(item, FormsOfCode(code));
}

QString wndInventoryManager::MatchingFieldTitle(const TK3Record& item, const CodeForms& code)
{
    if (scanArticleEqual(item.UPC, code))
        return QStringLiteral("UPC Match");
    if (scanDigitsEqual(item.ISBN, code.number, true))
        return QStringLiteral("ISBN10 Match");
    if (scanDigitsEqual(item.ISBN13, code.number, true))
        return QStringLiteral("ISBN13 Match");
    if (scanArticleEqual(item.EAN, code))
        return QStringLiteral("EAN Match");
    if (scanTextEqual(item.MPN, code.text))
        return QStringLiteral("MPN Match");
    if (scanTextEqual(item.SKU, code.text))
        return QStringLiteral("SKU Match");
    return QString();
}

void wndInventoryManager::ProcessCode(const QString& received, bool flag)
{
    if (!flag && received == LastCodeFound && Ticks() < LastCodeScanned + kScanAcceptanceWindowTicks)
        return;
    const QString code = received.trimmed();
    if (code.isEmpty())
        return;
    LastCodeFound = code;
    LastCodeScanned = Ticks();
    AddLogEntry(QStringLiteral("Code Scanned"), code);

    LendingHost* host = GetParentLibrary();
    if (!host) {
        QApplication::beep();
        AddLogEntry(QStringLiteral("No Database Open"), code);
        return;
    }
    // The actions open windows and refresh views; the library window may close meanwhile.
    QPointer<QWidget> hostWindow(host->LendingHostWindow());
    LibraryDocument& library = host->LendingLibrary();

    QList<std::shared_ptr<TK3Record>> found;
    const CodeForms forms = FormsOfCode(code);
    for (const std::shared_ptr<TK3Record>& item : library.xInventoryItems()) {
        const QString title = MatchingFieldTitle(*item, forms);
        if (title.isEmpty())
            continue;
        AddLogEntry(title, item->GetItemName());
        found.append(item);
    }

    if (!found.isEmpty()) {
        const QString name = found.first()->GetItemName();
        if (scanIsOn("InventorySpeakName"))
            SpeechQOZ::SpeakQueued(name);
        if (scanIsOn("InventoryFlashName"))
            Engine::ShowHUD(name);
        QStringList itemIDs;
        for (const auto& item : found)
            itemIDs.append(item->UniqueID);
        if (scanIsOn("InventoryExistsDisplayBorrowRecord") && hostWindow) {
            QSet<QString> keys;
            for (const QString& id : itemIDs)
                keys.insert(id.toLower());
            QStringList loanIDs;
            for (const auto& loan : library.xBorrowRecords()) {
                if (loan->IsOpen() && keys.contains(loan->ParentItemUID.toLower()))
                    loanIDs.append(loan->UniqueID);
            }
            host->LendingEditLoans(loanIDs);
        }
        if (scanIsOn("InventoryExistsReturnAllBorrowers") && hostWindow) {
            const QString note =
                scanIsOn("InventoryExistsReturnWithNote") ? scanPref("InventoryExistsReturnNote") : QString();
            if (scanIsOn("InventoryExistsReturnAllBorrowersConfirmEach"))
                host->LendingReturnItems(itemIDs, note);
            else
                host->LendingReturnItemsNow(itemIDs, note);
        }
        if (scanIsOn("InventoryExistsShowItemWindow")) {
            const bool borrowing = scanIsOn("InventoryExistsShowItemWindowDefaultBorrowing");
            for (const auto& item : found) {
                if (!hostWindow)
                    break;
                host->LendingItemEdit(item, borrowing);
            }
        }
        if (scanIsOn("InventoryExistsMarkAsBorrowed") && hostWindow)
            host->LendingLendItems(itemIDs);
        return;
    }

    if (!scanIsOn("InventoryNotExistsAddToLibrary")) {
        AddLogEntry(QStringLiteral("Missing Item"), code);
        if (scanIsOn("InventoryFlashName"))
            Engine::ShowHUD(QStringLiteral("Missing \"") + code + QLatin1Char('"'));
        if (scanIsOn("InventorySpeakName"))
            SpeechQOZ::SpeakQueued(QStringLiteral("Item ") + code + QStringLiteral(" missing!"));
        return;
    }

    if (scanIsOn("InventorySpeakName"))
        SpeechQOZ::SpeakQueued(QStringLiteral("Item ") + code + QStringLiteral(" added!"));
    if (scanIsOn("InventoryFlashName"))
        Engine::ShowHUD(QStringLiteral("Added \"") + code + QLatin1Char('"'));
    if (!hostWindow)
        return;
    const double kind = CorePreferences::GetPrefsNumberValue(QStringLiteral("InventoryDefaultItemType"));
    auto record = std::make_shared<TK3Record>(qint64(kind));
    const QString barcodeType = scanPref("InventoryBarcodeType");
    record->SetSingleFieldValue(barcodeType, code);
    record->UniqueID = library.GenerateNewUIDItem();
    library.AddItem(record);
    host->LendingSetContentsChanged(true);
    host->LendingMassiveUpdate(false, true, false);
    AddLogEntry(QStringLiteral("Add to Library"), code);
    if (scanIsOn("InventoryNotExistsMissingAddShowItemWindow") && hostWindow)
        host->LendingItemEdit(record, scanIsOn("InventoryNotExistsMissingAddShowItemWindowDefaultBorrowing"));
    if (scanIsOn("InventoryNotExistsAutoFillWeb")) {
        const QString type = scanPref("InventoryBarcodeType");
        QString scope;
        for (const char* known : {"EAN", "ISBN", "UPC"}) {
            if (type.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                scope = QString::fromLatin1(known);
        }
        Engine::SearchForNewWebItem(code, scope);
    }
}

void wndInventoryManager::txtBarcode_Action()
{
    ProcessCode(txtBarcode->text(), true);
    txtBarcode->clear();
}

void wndInventoryManager::ShowOptionsWindow()
{
    const QList<QWidget*> windows = WindowListQOZ::Windows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        auto* options = qobject_cast<wndInventoryManager_ScanningConfig*>(windows.at(i));
        if (options && options->wParent == this) {
            QApplication::beep();
            options->show();
            options->raise();
            options->activateWindow();
            return;
        }
    }
    auto* options = new wndInventoryManager_ScanningConfig();
    options->wParent = this;
    options->ConfigureControls();
    options->ShowWithin(this, -1);
}

// ==== Camera ====================================================================================

void wndInventoryManager::SetVideoState(qint64 state)
{
    mVideoState = state;
    if (state != Running)
        StopVideoStream();
}

void wndInventoryManager::StopVideoStream()
{
    tmrPoll->stop();
    LastPictureGrabScaled = QImage();
    cvsWebCam->update();
    if (mCamera && mCamera->Running())
        mCamera->Stop();
}

void wndInventoryManager::ConfigureVideoStream()
{
    StopVideoStream();
    {
        const QSignalBlocker blocker(popVideoDevices);
        popVideoDevices->clear();
        popVideoDevices->addItem(QStringLiteral("None"));
        popVideoDevices->setCurrentIndex(-1);
    }
    popVideoDevices->setCurrentIndex(popVideoDevices->count() - 1);
    const QStringList devices = mCamera ? mCamera->VideoInputs() : QStringList();
    if (devices.isEmpty()) {
        StopVideoStream();
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("No video devices available. Web cam scanning has been disabled.\n\n"
                                              "USB scanning or manual entry can still be used."));
        return;
    }
    popVideoDevices->setEnabled(true);
    const QSignalBlocker blocker(popVideoDevices);
    for (const QString& name : devices)
        popVideoDevices->addItem(name);
}

void wndInventoryManager::SelectVideoDevice()
{
    StopVideoStream();
    SetVideoState(GraphReady);
    const QString chosen = popVideoDevices->currentIndex() >= 0 ? popVideoDevices->currentText() : QString();
    if (chosen.isEmpty() || chosen.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0 || !mCamera)
        SetVideoState(Stopped);
    else
        SetVideoState(mCamera->Start(chosen) ? Running : Stopped);
    tmrPoll->setInterval(30);
    tmrPoll->setSingleShot(false);
    tmrPoll->start();
    ValidateFoundCodes();
}

void wndInventoryManager::popVideoDevices_Change()
{
    SelectVideoDevice();
}

void wndInventoryManager::chkPostProcessing_Action()
{
    if (assigning_values)
        return;
    CorePreferences::SetPrefsValue(QStringLiteral("CameraProcessImage"), chkPostProcessing->isChecked());
    SelectVideoDevice();
}

void wndInventoryManager::ValidateFoundCodes()
{
    const double now = Ticks();
    if (LastValidCodeTicks == 0)
        LastValidCodeTicks = now;
    for (qsizetype i = RecentCodes.size() - 1; i >= 0; --i) {
        if (RecentCodes.at(i).compare(LastValidCode, Qt::CaseInsensitive) == 0) {
            RecentCodes.removeAt(i);
            RecentCodeTicks.removeAt(i);
        }
    }
    if (RecentCodes.isEmpty())
        return;
    const qsizetype needed = LastValidCodeTicks < now - kScanAcceptanceWindowTicks ? 1 : 3;
    // Ties go to the code read first.
    QString winner;
    qsizetype best = 0;
    for (const QString& code : RecentCodes) {
        const qsizetype count = RecentCodes.count(code);
        if (count > best) {
            best = count;
            winner = code;
        }
    }
    if (best < needed)
        return;
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven).noquote() << QStringLiteral("• ") + winner + QStringLiteral(" @ ") + QString::number(best);
    ProcessCode(winner, true);
    LastValidCode = winner;
    LastValidCodeTicks = Ticks();
    RecentCodes.clear();
    RecentCodeTicks.clear();
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven).noquote() << QStringLiteral("• Buffer Reset");
}

QImage wndInventoryManager::ProcessedStrip(const QImage& frame)
{
    const double w = frame.width();
    const double h = frame.height();
    const int stripWidth = int(w * 0.5);
    const int stripHeight = int(h * 0.2);
    if (stripWidth <= 0 || stripHeight <= 0)
        return QImage();
    QImage strip(stripWidth, stripHeight, QImage::Format_RGB32);
    strip.fill(Qt::white);
    {
        QPainter p(&strip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, stripWidth, stripHeight), frame,
                    QRectF(w * (1 - 0.5) / 2, h * (1 - 0.2) / 2, w * 0.5, h * 0.2));
    }
    QImage grey = strip.convertToFormat(QImage::Format_Grayscale8);
    // Contrast raised by half around the middle grey.
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const int value = int((line[x] - 128) * 1.5 + 128);
            line[x] = uchar(std::clamp(value, 0, 255));
        }
    }
    return grey;
}

void wndInventoryManager::tmrPoll_Action()
{
    ValidateFoundCodes();
    if (!mCamera || !mCamera->Running())
        return;
    QImage frame = mCamera->CurrentFrame();
    if (frame.isNull()) {
        cvsWebCam->update();
        return;
    }
    if (CorePreferences::GetPrefsBoolValue(QStringLiteral("CameraProcessImage")))
        frame = ProcessedStrip(frame);
    const QString code = MyAVFoundationQOZ::ScanForBarcode(frame);
    if (!code.isEmpty()) {
        RecentCodes.append(code);
        RecentCodeTicks.append(Ticks());
    }
    LastPictureGrabScaled = frame;
    cvsWebCam->update();
}

void wndInventoryManager::cvsWebCam_Paint(QPainter& g)
{
    const int width = cvsWebCam->width();
    const int height = cvsWebCam->height();
    g.fillRect(QRect(0, 0, width, height), QColor(0xcc, 0xcc, 0xcc));
    if (LastPictureGrabScaled.isNull()) {
        QFont font = g.font();
        font.setPointSize(24);
        font.setBold(true);
        g.setFont(font);
        g.setPen(cvsWebCam->palette().color(QPalette::Disabled, QPalette::WindowText));
        const QFontMetrics metrics(font);
        const QString text = QStringLiteral("No video feed.");
        const int x = std::max(0, (width - metrics.horizontalAdvance(text)) / 2);
        const int y = int(metrics.ascent() + (height - metrics.height()) / 2);
        g.drawText(x, y, metrics.elidedText(text, Qt::ElideRight, std::max(0, width - x - 12)));
    } else {
        // Shown at half its pixel size, centred: full resolution on a double-density screen.
        const QSize shown = LastPictureGrabScaled.size() / 2;
        const QRect target((width - shown.width()) / 2, (height - shown.height()) / 2, shown.width(), shown.height());
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(target, LastPictureGrabScaled);
    }
    g.setPen(QColor(0xaa, 0xaa, 0xaa));
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRect(0, 0, width - 1, height - 1));
}

// ==== Hand scanner ==============================================================================

void wndInventoryManager::SetSerialDeviceLister(const SerialDeviceLister& lister)
{
    scanSerialLister() = lister;
}

QStringList wndInventoryManager::SerialDevices()
{
    if (scanSerialLister())
        return scanSerialLister()();
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    return names;
}

bool wndInventoryManager::SerialPortOpen() const
{
    return btnDeviceConnect->text() == QLatin1String("Disconnect");
}

void wndInventoryManager::LoadHardwareDetails()
{
    const bool was = assigning_values;
    assigning_values = true;
    CloseSerialPort();
    popDevice->clear();
    for (const QString& name : SerialDevices()) {
        popDevice->addItem(name);
        if (name.contains(QLatin1String("VoyagerBT"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("MS9535"), Qt::CaseInsensitive))
            popDevice->setCurrentIndex(popDevice->count() - 1);
    }
    // The device the user chose last is shown when it is still there.
    const QString remembered = scanPref("SerialPortName");
    if (!remembered.isEmpty()) {
        const int at = popDevice->findText(remembered, Qt::MatchFixedString);
        if (at >= 0)
            popDevice->setCurrentIndex(at);
    }
    if (popDevice->count() > 0) {
        popDevice->setEnabled(true);
        if (popDevice->currentIndex() < 0)
            popDevice->setCurrentIndex(0);
    } else {
        popDevice->setEnabled(false);
    }
    popDevice_Change();
    assigning_values = was;
}

void wndInventoryManager::popDevice_Change()
{
    btnDeviceConnect->setEnabled(popDevice->currentIndex() >= 0);
    if (!assigning_values && popDevice->currentIndex() >= 0)
        CorePreferences::SetPrefsValue(QStringLiteral("SerialPortName"), popDevice->currentText());
}

void wndInventoryManager::btnDeviceConnect_Action()
{
    if (SerialPortOpen())
        CloseSerialPort();
    else
        OpenSerialPort();
}

qint32 wndInventoryManager::BaudRateForCode(double code)
{
    static const std::map<int, qint32> rates = {{0, 300},     {2, 1200},    {3, 1800},    {4, 2400},
                                                {5, 3600},    {6, 4800},    {7, 7200},    {8, 9600},
                                                {9, 14400},   {10, 19200},  {11, 28800},  {12, 38400},
                                                {13, 57600},  {14, 115200}, {15, 230400}};
    if (code != double(int(code)))
        return 57600;
    const auto it = rates.find(int(code));
    return it == rates.end() ? 57600 : it->second;
}

QSerialPort::DataBits wndInventoryManager::DataBitsForCode(double code)
{
    if (code == 0)
        return QSerialPort::Data5;
    if (code == 1)
        return QSerialPort::Data6;
    if (code == 2)
        return QSerialPort::Data7;
    return QSerialPort::Data8;
}

QSerialPort::Parity wndInventoryManager::ParityForText(const QString& text)
{
    if (text.compare(QLatin1String("Even"), Qt::CaseInsensitive) == 0)
        return QSerialPort::EvenParity;
    if (text.compare(QLatin1String("Odd"), Qt::CaseInsensitive) == 0)
        return QSerialPort::OddParity;
    return QSerialPort::NoParity;
}

QSerialPort::StopBits wndInventoryManager::StopBitsForValue(double value)
{
    if (value == 1)
        return QSerialPort::OneStop;
    if (value == 1.5)
        return QSerialPort::OneAndHalfStop;
    return QSerialPort::TwoStop;
}

void wndInventoryManager::OpenSerialPort()
{
    // The device shown as selected is the one the user means; it becomes the remembered one.
    if (popDevice->currentIndex() >= 0)
        CorePreferences::SetPrefsValue(QStringLiteral("SerialPortName"), popDevice->currentText());
    const QString wanted = scanPref("SerialPortName");
    QString device;
    for (const QString& name : SerialDevices()) {
        if (!wanted.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0) {
            device = name;
            break;
        }
    }
    if (device.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(
            QStringLiteral("Failed to find the selected device.\n\nPlease choose a new device and try again."));
        LoadHardwareDetails();
        return;
    }
    xSerial->setPortName(device);
    xSerial->setStopBits(StopBitsForValue(CorePreferences::GetPrefsNumberValue(QStringLiteral("SerialStopBits"))));
    xSerial->setParity(ParityForText(scanPref("SerialParity")));
    xSerial->setDataBits(DataBitsForCode(CorePreferences::GetPrefsNumberValue(QStringLiteral("SerialBits"))));
    xSerial->setBaudRate(BaudRateForCode(CorePreferences::GetPrefsNumberValue(QStringLiteral("SerialBaud"))));
    if (scanIsOn("SerialCTS"))
        xSerial->setFlowControl(QSerialPort::HardwareControl);
    else if (scanIsOn("SerialXON"))
        xSerial->setFlowControl(QSerialPort::SoftwareControl);
    else
        xSerial->setFlowControl(QSerialPort::NoFlowControl);
    if (!xSerial->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = xSerial->error();
        const QString message = xSerial->errorString();
        xSerial->clearError();
        // A device that vanished or failed to answer leaves the port closed without a word; a
        // refused or unusable device is reported, with advice where there is some.
        if (error == QSerialPort::ResourceError)
            return;
        addRawLogRow(QStringLiteral("Error (") + QString::number(qint64(error)) + QStringLiteral("): ") + message,
                     QString());
        const qint64 known = error == QSerialPort::PermissionError    ? 100
                             : error == QSerialPort::DeviceNotFoundError ? 101
                             : error == QSerialPort::UnsupportedOperationError ? 102
                                                                               : 0;
        const QString advice = SerialErrorMessage(known);
        CoreBasicUI::MsgBoxQOZ(advice.isEmpty() ? message : advice);
        return;
    }
    xSerial->setDataTerminalReady(scanIsOn("SerialDTR"));
    addRawLogRow(QStringLiteral("Connected"), QString());
    popDevice->setEnabled(false);
    btnDeviceConnect->setText(QStringLiteral("Disconnect"));
    tmrSerialPoll->start();
}

void wndInventoryManager::CloseSerialPort()
{
    if (!SerialPortOpen())
        return;
    tmrSerialPoll->stop();
    xSerial->close();
    btnDeviceConnect->setText(QStringLiteral("Connect"));
    addRawLogRow(QStringLiteral("Disconnected"), QString());
    popDevice->setEnabled(true);
}

void wndInventoryManager::addRawLogRow(const QString& text, const QString& ascii)
{
    lstRawDataLog->AddRow(QStringList{text, ascii});
    lstRawDataLog->SetScrollPosition(lstRawDataLog->LastIndex());
}

void wndInventoryManager::tmrSerialPoll_Action()
{
    if (!mHandlingSerial)
        handleSerialEvents(WorkingSerialData.Idle(Ticks()));
}

void wndInventoryManager::handleSerialEvents(const QList<SerialScanAssembler::Event>& events)
{
    for (const SerialScanAssembler::Event& event : events) {
        if (event.kind == SerialScanAssembler::Event::Message)
            CoreBasicUI::MsgBoxQOZ(event.text);
        else
            ProcessCode(event.text, true);
    }
}

void wndInventoryManager::xSerial_DataReceived()
{
    if (!xSerial->isOpen())
        return;
    mPendingChunks.append(xSerial->readAll());
    // A message box shown for one chunk runs an event loop in which more bytes can arrive: they
    // wait their turn, so codes are handled in arrival order.
    if (mHandlingSerial)
        return;
    mHandlingSerial = true;
    while (!mPendingChunks.isEmpty()) {
        const QByteArray chunk = mPendingChunks.takeFirst();
        if (chunk.isEmpty())
            continue;
        QStringList values;
        for (const char byte : chunk)
            values.append(QString::number(static_cast<unsigned char>(byte)));
        addRawLogRow(QString::fromLatin1(chunk), values.join(QLatin1Char('.')));
        handleSerialEvents(WorkingSerialData.Receive(chunk, Ticks(), scanIsOn("SerialRequireControlCharacter")));
    }
    mHandlingSerial = false;
}

void wndInventoryManager::xSerial_Error(qint64 number, const QString& message)
{
    addRawLogRow(QStringLiteral("Error (") + QString::number(number) + QStringLiteral("): ") + message, QString());
    if (number == 0)
        return;
    // A failing port is one whose scanner went away (unplugged, switched off, out of range): it is
    // closed before the message, as Disconnect closes it. Left open, it would show as connected and
    // report its failure again from within the box's own event loop, a box inside every box.
    CloseSerialPort();
    CoreBasicUI::MsgBoxQOZ(message);
}

QString wndInventoryManager::SerialErrorMessage(qint64 number)
{
    switch (number) {
    case 100:
        return QStringLiteral("The device could not be reached as access was denied.\n\n"
                              "Please manually permit use of the device and try again.");
    case 101:
        return QStringLiteral("The device could not be found!\n\nPlease select a new device and try again.");
    case 102:
        return QStringLiteral("The configuration for the selected device are invalid!\n\n"
                              "Please click the 'Advanced...' button and manually configure the correct settings.");
    case 103:
        return QStringLiteral("Hardware detected a break condition. Usually due to a signal rate mismatch.\n\n"
                              "This error often occurs when the designated 'start' and 'stop' bits are not valid. "
                              "Please click the 'Advanced...' button and manually configure the correct settings.");
    case 104:
        return QStringLiteral("Hardware detected a framing error.\n\n"
                              "Please click the 'Advanced...' button and manually configure the correct settings.");
    default:
        return QString();
    }
}

void wndInventoryManager::btnDeviceAdvanced_Action()
{
    const QList<QWidget*> windows = WindowListQOZ::Windows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        auto* sheet = qobject_cast<wndInventoryManager_DeviceConfig*>(windows.at(i));
        if (sheet && sheet->wParent == this) {
            QApplication::beep();
            sheet->show();
            sheet->raise();
            sheet->activateWindow();
            return;
        }
    }
    auto* sheet = new wndInventoryManager_DeviceConfig();
    sheet->wParent = this;
    sheet->ConfigureControls();
    sheet->ShowWithin(this, -1);
}

void wndInventoryManager::btnBuyScanner_Action()
{
    QString address = scanPref(kScanBuyScannerAddressKey);
    if (address.isEmpty())
        address = QString::fromLatin1(kScanDefaultBuyScannerAddress);
    URLOpenerQOZ::OpenURLQOZ(QUrl(address));
}

void wndInventoryManager::btnHardwareHelp_Action()
{
    QString address = scanPref(kScanHardwareHelpAddressKey);
    if (address.isEmpty())
        address = QString::fromLatin1(kScanDefaultHardwareHelpAddress);
    URLOpenerQOZ::OpenURLQOZ(QUrl(address));
}
