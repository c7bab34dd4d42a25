#pragma once

#include "SerialScanAssembler.h"
#include "WindowQOZ.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSerialPort>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class AlertCanvas;
class CanvasQOZ;
class CrossToolbarItemQOZ;
class CrossToolbarQOZ;
class HelpButtonQOZ;
class InventoryCameraSource;
class LendingHost;
class PlToolbarQOZ;
class PopupMenuQOZ;
class QCheckBox;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class QTimer;
class SidebarListbox;
class TK3Record;
class TextFieldUndo;

// The inventory scanner: one window for the whole program. It takes codes from a camera, a serial
// hand scanner and its barcode field, matches each against the items of the frontmost visible
// library window (asked for anew at every code, never remembered) and runs the actions chosen in
// its options: speaking and flashing the name, showing or returning loans, opening the item,
// lending it, or adding a new item and looking it up online. Everything runs on the main thread.
class wndInventoryManager : public WindowQOZ
{
    Q_OBJECT

public:
    // The camera stream's state.
    enum VideoStates : qint64 { VideoNone = 0, GraphReady = 3, Stopped = 4, Running = 5 };

    explicit wndInventoryManager(QWidget* parent = nullptr);
    ~wndInventoryManager() override;

    // Creates, configures and shows the scanning window (the library window's menu command and
    // tool band; the one already open is brought forward by the caller).
    static wndInventoryManager* OpenInventoryWindow();

    // ---- shell and panes ----
    void ConfigureControls();
    void ToolbarInitialize();
    // Shows page 0 (camera), 1 (log), 2 (hand scanner); page 2 also rebuilds the device list.
    void ChangeTitle(qint64 page, bool animate, bool flag);
    void xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item);
    void btnClearLog_Action();
    // The height a pane asks for: the bottom of its last control plus 20.
    qint64 PaneHeight(qint64 page) const;

    // ---- scan actions ----
    void ProcessCode(const QString& code, bool flag);
    void txtBarcode_Action();
    void ShowOptionsWindow();
    // Adds a line to the log, in its place when the log is sorted; the log scrolls to its last
    // row once the event loop runs and the log is on show.
    void AddLogEntry(const QString& title, const QString& detail);
    // The frontmost visible library window, or none.
    LendingHost* GetParentLibrary() const;
    // A code in the forms the code fields are compared with, worked out once for all the items.
    struct CodeForms {
        QString text;             // trimmed: MPN and SKU
        QString number;           // its NumberCodeForm: the ISBNs, UPC and EAN
        QStringList articleForms; // its ArticleNumberForms: UPC and EAN besides the number
    };
    static CodeForms FormsOfCode(const QString& code);
    // The log title of the first of the item's code fields that holds the code, or "" when none
    // does. UPC, EAN and the ISBNs are compared by their digits (an ISBN keeps a final X) with the
    // code's NumberCodeForm, UPC and EAN also with its ArticleNumberForms; MPN and SKU with the
    // trimmed code as text, ignoring case.
    static QString MatchingFieldTitle(const TK3Record& item, const QString& code);
    static QString MatchingFieldTitle(const TK3Record& item, const CodeForms& code);
    // The form of a code that the number fields hold: a code typed as printed
    // ("978-4-694579-46-2", "0 36000 29145 2", "0-8044-2957-X") as its digits, a final X (either
    // case) kept. A code with any other letter stays as trimmed, and so never matches digits.
    static QString NumberCodeForm(const QString& code);
    // The other forms the same article number takes in a UPC or EAN field: a 12-digit UPC-A and
    // the EAN-13 that is "0" and those digits are one article, and so are an 8-digit UPC-E (first
    // digit 0 or 1), its UPC-A expansion by GS1's rule and "0" and that. Check digits are not
    // tested and no other zeros are added or dropped: other numbers have no other form.
    static QStringList ArticleNumberForms(const QString& numberCode);

    // ---- camera ----
    void ConfigureVideoStream();
    void SelectVideoDevice();
    void StopVideoStream();
    qint64 VideoState() const { return mVideoState; }
    void SetVideoState(qint64 state);
    void ValidateFoundCodes();
    void tmrPoll_Action();
    void cvsWebCam_Paint(QPainter& g);
    void popVideoDevices_Change();
    void chkPostProcessing_Action();
    InventoryCameraSource* CameraSource() const { return mCamera.get(); }
    // The middle half of the width and fifth of the height, grey and with its contrast raised.
    static QImage ProcessedStrip(const QImage& frame);

    // ---- hand scanner ----
    void LoadHardwareDetails();
    void OpenSerialPort();
    void CloseSerialPort();
    bool SerialPortOpen() const;
    void btnDeviceConnect_Action();
    void popDevice_Change();
    void btnDeviceAdvanced_Action();
    void tmrSerialPoll_Action();
    void xSerial_DataReceived();
    void xSerial_Error(qint64 number, const QString& message);
    void btnBuyScanner_Action();
    void btnHardwareHelp_Action();
    static QString SerialErrorMessage(qint64 number);
    // The port settings that the stored codes stand for.
    static qint32 BaudRateForCode(double code);
    static QSerialPort::DataBits DataBitsForCode(double code);
    static QSerialPort::Parity ParityForText(const QString& text);
    static QSerialPort::StopBits StopBitsForValue(double value);

    // ---- seams ----
    // The serial devices by name (a name is what the port opens); the program lists the system's.
    using SerialDeviceLister = std::function<QStringList()>;
    static void SetSerialDeviceLister(const SerialDeviceLister& lister);
    static QStringList SerialDevices();
    // Sixtieths of a second since the system started; tests set their own clock.
    std::function<double()> TickCounter;
    double Ticks() const;

    // ---- state ----
    bool assigning_values = false;
    QImage LastPictureGrabScaled;
    QString LastCodeFound;
    double LastCodeScanned = 0;
    SerialScanAssembler WorkingSerialData;
    QStringList RecentCodes;
    QList<double> RecentCodeTicks;
    QString LastValidCode;
    double LastValidCodeTicks = 0;

    // ---- controls ----
    QStackedWidget* panMain = nullptr;
    CanvasQOZ* cvsWebCam = nullptr;
    std::array<QFrame*, 4> sepMain{};
    std::array<QLabel*, 6> lblBigInfo{};
    QPushButton* btnBuyScanner = nullptr;
    QPushButton* btnDeviceConnect = nullptr;
    QPushButton* btnDeviceAdvanced = nullptr;
    QPushButton* btnClearLog = nullptr;
    SidebarListbox* lstLog = nullptr;
    SidebarListbox* lstRawDataLog = nullptr;
    AlertCanvas* Canvas1 = nullptr;
    PopupMenuQOZ* popDevice = nullptr;
    PopupMenuQOZ* popVideoDevices = nullptr;
    TextFieldUndo* txtBarcode = nullptr;
    QLabel* lblSmallInfo = nullptr;
    QCheckBox* chkPostProcessing = nullptr;
    HelpButtonQOZ* btnHardwareHelp = nullptr;
    CrossToolbarQOZ* xToolbar = nullptr;
    PlToolbarQOZ* xWinToolbar = nullptr;
    QTimer* tmrSerialPoll = nullptr;
    QTimer* tmrPoll = nullptr;
    QSerialPort* xSerial = nullptr;

protected:
    void Close() override;

private:
    void buildCameraPage(QWidget* page);
    void buildLogPage(QWidget* page);
    void buildHardwarePage(QWidget* page);
    void handleSerialEvents(const QList<SerialScanAssembler::Event>& events);
    void addRawLogRow(const QString& text, const QString& ascii);
    void scrollLogToEnd();

    std::unique_ptr<InventoryCameraSource> mCamera;
    qint64 mVideoState = VideoNone;
    // Chunks that arrived while an earlier one was still being handled (a message box was open).
    QList<QByteArray> mPendingChunks;
    bool mHandlingSerial = false;
    // The log's scroll to its end, due since lines were added.
    QTimer* mLogScroll = nullptr;
    bool mLogScrollPending = false;
};
