// The scanning window on a small library in memory: the matching and actions of a scanned code,
// the camera path fed with drawn frames through a stand-in camera and a tick clock of the test's
// own, the hand scanner on a pseudo-terminal, and the panes and option sheets.

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "CrossToolbarItemQOZ.h"
#include "CrossToolbarQOZ.h"
#include "InventoryCameraSource.h"
#include "LendingTestLibrary.h"
#include "LocalPreferences.h"
#include "PopupMenuQOZ.h"
#include "ReturnKey.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "SpeechQOZ.h"
#include "TextFieldUndo.h"
#include "URLOpenerQOZ.h"
#include "wndInventoryManager.h"
#include "wndInventoryManager_DeviceConfig.h"
#include "wndInventoryManager_ScanningConfig.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QCheckBox>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

class FakeCamera : public InventoryCameraSource
{
public:
    QStringList names;
    QImage frame;
    bool running = false;
    QStringList VideoInputs() override { return names; }
    bool Start(const QString& name) override
    {
        running = names.contains(name, Qt::CaseInsensitive);
        return running;
    }
    void Stop() override { running = false; }
    bool Running() const override { return running; }
    QImage CurrentFrame() override { return frame; }
};

QImage frameWith(const std::string& symbol, ZXing::BarcodeFormat format = ZXing::BarcodeFormat::EAN13)
{
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format).setMargin(10).encode(symbol, 300, 80);
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter p(&frame);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if (bits.get(x, y))
                p.fillRect(170 + x, 200 + y, 1, 1, Qt::black);
    return frame;
}

// A pseudo-terminal standing in for a hand scanner: the test sends the scanner's bytes on its
// master side, and closing that side takes the scanner away as unplugging it does.
class ScannerTerminal
{
public:
    ScannerTerminal()
    {
        char name[256] = {};
        if (openpty(&mMaster, &mSlave, name, nullptr, nullptr) != 0)
            return;
        struct termios raw {};
        tcgetattr(mSlave, &raw);
        cfmakeraw(&raw);
        tcsetattr(mSlave, TCSANOW, &raw);
        mName = QString::fromLocal8Bit(name);
    }
    ~ScannerTerminal()
    {
        Unplug();
        if (mSlave >= 0)
            ::close(mSlave);
    }
    ScannerTerminal(const ScannerTerminal&) = delete;
    ScannerTerminal& operator=(const ScannerTerminal&) = delete;
    const QString& Name() const { return mName; }
    bool Send(const QByteArray& bytes)
    {
        return mMaster >= 0 && ::write(mMaster, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    }
    void Unplug()
    {
        if (mMaster >= 0)
            ::close(mMaster);
        mMaster = -1;
    }

private:
    int mMaster = -1;
    int mSlave = -1;
    QString mName;
};

QStringList logRows(SidebarListbox* list)
{
    QStringList rows;
    for (qint64 row = 0; row < list->ListCount(); ++row)
        rows.append(list->Cell(row, 0) + QLatin1Char('|') + list->Cell(row, 1));
    return rows;
}

} // namespace

class tst_wndInventoryManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void matching_data();
    void matching();
    void aDigitsOnlyCodeDoesNotReturnAnotherItemsLoans();
    void foundActionsFollowTheSettings();
    void aMissingCodeAddsAnItem_data();
    void aMissingCodeAddsAnItem();
    void withoutALibraryItBeeps();
    void typedCodesAreHandledAndTheFieldEmptied();
    void aCodeTypedAsPrintedFindsItsItem();
    void anArticleIsFoundInTheFormItIsReadIn();
    void theLogKeepsEveryLineInItsOrder_data();
    void theLogKeepsEveryLineInItsOrder();
    void withoutACameraScanningIsDisabled();
    void cameraFramesAreAcceptedByTheRule();
    void handScannerOnAPseudoTerminal();
    void connectOpensTheDeviceShownAsSelected();
    void aScannerThatGoesAwayIsClosedAndReportedOnce_data();
    void aScannerThatGoesAwayIsClosedAndReportedOnce();
    void portAdviceNamesTheAdvancedButton_data();
    void portAdviceNamesTheAdvancedButton();
    void panesAndSheets();
    void returnPressesTheSheetsDone_data();
    void returnPressesTheSheetsDone();
    void webPagesOpenThroughTheOpener();
    void aPastedReturnNoteKeepsNoLineEnd();

private:
    wndInventoryManager* openWindow();

    std::unique_ptr<TestSupport::ScratchPreferences> mPrefs;
    std::unique_ptr<LendingTestLibrary> mLib;
    QStringList mMessages;
    QStringList mSpoken;
    QStringList mCameraNames;
    FakeCamera* mCamera = nullptr;
    QStringList mSerialDevices;
    double mNow = 1000;
    // While above 0, a message box stays open for this long in an event loop of its own, as a
    // box the user reads does; the depths and the scanner pane's captions are kept.
    int mBoxMilliseconds = 0;
    int mBoxDepth = 0;
    int mDeepestBox = 0;
    QStringList mBoxCaptions;
};

void tst_wndInventoryManager::init()
{
    mPrefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    // Load forgets the defaults registered before it: the product's are registered after.
    LocalPreferences::SetupLocalDefaults();
    // Lookups and overlays are not the subject here.
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryNotExistsAutoFillWeb"), false);
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryFlashName"), false);
    mMessages.clear();
    mSpoken.clear();
    mBoxMilliseconds = 0;
    mBoxDepth = 0;
    mDeepestBox = 0;
    mBoxCaptions.clear();
    CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) {
        mMessages.append(m.detail.isEmpty() ? m.headline : m.headline + QLatin1Char('|') + m.detail);
        if (mBoxMilliseconds <= 0)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* scanner = qobject_cast<wndInventoryManager*>(w))
                mBoxCaptions.append(scanner->btnDeviceConnect->text());
        ++mBoxDepth;
        mDeepestBox = std::max(mDeepestBox, mBoxDepth);
        // Boxes that nest without end are cut short after a few, so that such a fault ends.
        if (mBoxDepth <= 3 && mMessages.size() <= 10) {
            QEventLoop loop;
            QTimer::singleShot(mBoxMilliseconds, &loop, &QEventLoop::quit);
            loop.exec();
        }
        --mBoxDepth;
    });
    SpeechQOZ::SetSpeakerForTests([this](const QString& text) { mSpoken.append(text); });
    mCameraNames = {QStringLiteral("Desk Camera")};
    mCamera = nullptr;
    InventoryCameraSource::SetFactory([this] {
        auto camera = std::make_unique<FakeCamera>();
        camera->names = mCameraNames;
        mCamera = camera.get();
        return camera;
    });
    mSerialDevices.clear();
    wndInventoryManager::SetSerialDeviceLister([this] { return mSerialDevices; });
    mLib = std::make_unique<LendingTestLibrary>();
    mLib->resize(300, 200);
    mLib->show();
}

void tst_wndInventoryManager::cleanup()
{
    // A scanning window takes its sheets with it.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<wndInventoryManager*>(w) || qobject_cast<wndInventoryManager_DeviceConfig*>(w)
            || qobject_cast<wndInventoryManager_ScanningConfig*>(w))
            windows.append(w);
    }
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    mLib.reset();
    InventoryCameraSource::SetFactory({});
    wndInventoryManager::SetSerialDeviceLister({});
    SpeechQOZ::SetSpeakerForTests({});
    CoreBasicUI::SetMsgBoxPresenter({});
    mPrefs.reset();
}

wndInventoryManager* tst_wndInventoryManager::openWindow()
{
    auto* window = new wndInventoryManager();
    window->TickCounter = [this] { return mNow; };
    window->ConfigureControls();
    window->show();
    mMessages.clear();
    return window;
}

void tst_wndInventoryManager::matching_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::newRow("UPC") << "UPC" << "036000291452" << "036000291452" << "UPC Match";
    QTest::newRow("UPC stored with spaces") << "UPC" << "0 36000 29145 2" << "036000291452" << "UPC Match";
    // A code typed as it is printed: its digits (and an ISBN's final X) are what count.
    QTest::newRow("code with inner spaces") << "UPC" << "0 36000 29145 2" << "0 36000 29145 2" << "UPC Match";
    QTest::newRow("UPC typed with spaces") << "UPC" << "036000291452" << " 0 36000 29145 2 " << "UPC Match";
    QTest::newRow("ISBN-13 typed with hyphens") << "ISBN13" << "9784694579462" << "978-4-694579-46-2" << "ISBN13 Match";
    QTest::newRow("ISBN-10 typed with hyphens and X") << "ISBN" << "080442957X" << "0-8044-2957-X" << "ISBN10 Match";
    QTest::newRow("ISBN-10 typed with x") << "ISBN" << "080442957X" << "0-8044-2957-x" << "ISBN10 Match";
    QTest::newRow("a final X matches no UPC") << "UPC" << "080442957" << "0-8044-2957-X" << "";
    QTest::newRow("leading zeros count") << "UPC" << "36000291452" << "0 36000 29145 2" << "";
    QTest::newRow("an inner X is a letter") << "ISBN" << "080442957X" << "0804X42957" << "";
    QTest::newRow("letters keep the code as text") << "UPC" << "123" << "AB-123" << "";
    QTest::newRow("ISBN-10 with hyphens") << "ISBN" << "0-8044-2957-4" << "0804429574" << "ISBN10 Match";
    QTest::newRow("ISBN-10 ending in X") << "ISBN" << "0-8044-2957-X" << "080442957X" << "ISBN10 Match";
    QTest::newRow("ISBN-10 ending in x, scanned X") << "ISBN" << "080442957x" << "080442957X" << "ISBN10 Match";
    QTest::newRow("X dropped from the scan") << "ISBN" << "080442957X" << "080442957" << "";
    QTest::newRow("ISBN-13") << "ISBN13" << "978-0-8044-2957-3" << "9780804429573" << "ISBN13 Match";
    QTest::newRow("a 13-digit scan against an ISBN-10") << "ISBN" << "0804429574" << "9780804429573" << "";
    QTest::newRow("EAN") << "EAN" << "4006381333931" << "4006381333931" << "EAN Match";
    QTest::newRow("SKU as text") << "SKU" << "AB-123" << "AB-123" << "SKU Match";
    QTest::newRow("SKU trimmed, any case") << "SKU" << " ab-123 " << "AB-123" << "SKU Match";
    QTest::newRow("SKU digits alone") << "SKU" << "AB-123" << "123" << "";
    QTest::newRow("MPN digits alone") << "MPN" << "X100-7" << "1007" << "";
    QTest::newRow("MPN as text") << "MPN" << "X100-7" << "x100-7" << "MPN Match";
    QTest::newRow("empty field") << "UPC" << "" << "0" << "";

    // One article in its other forms, in UPC and EAN, whichever side holds which: a UPC-A and
    // "0" and its digits; a UPC-E, its UPC-A by GS1's rule and "0" and that.
    QTest::newRow("UPC typed as it is") << "UPC" << "624499950440" << "624499950440" << "UPC Match";
    QTest::newRow("UPC-A, sent as EAN-13") << "UPC" << "624499950440" << "0624499950440" << "UPC Match";
    QTest::newRow("UPC-A with spaces, EAN-13 code")
        << "UPC" << "0 36000 29145 2" << "0036000291452" << "UPC Match";
    QTest::newRow("UPC holding an EAN-13, UPC-A code") << "UPC" << "0036000291452" << "036000291452" << "UPC Match";
    QTest::newRow("UPC-A, its UPC-E read") << "UPC" << "012345000065" << "01234565" << "UPC Match";
    QTest::newRow("UPC-A, its UPC-E as an EAN-13") << "UPC" << "012345000065" << "0012345000065" << "UPC Match";
    QTest::newRow("UPC holding a UPC-E, its UPC-A") << "UPC" << "01234565" << "012345000065" << "UPC Match";
    QTest::newRow("UPC holding a UPC-E, its EAN-13") << "UPC" << "0123-4565" << "0012345000065" << "UPC Match";
    QTest::newRow("EAN beginning with 0, UPC-A read") << "EAN" << "0036000291452" << "036000291452" << "EAN Match";
    QTest::newRow("EAN beginning with 0, UPC-A typed")
        << "EAN" << "0036000291452" << "0 36000 29145 2" << "EAN Match";
    QTest::newRow("EAN holding a UPC-A, EAN-13 code") << "EAN" << "036000291452" << "0036000291452" << "EAN Match";
    QTest::newRow("EAN beginning with 0, UPC-E read") << "EAN" << "0012345000065" << "01234565" << "EAN Match";
    QTest::newRow("EAN holding a UPC-E, EAN-13 code") << "EAN" << "01234565" << "0012345000065" << "EAN Match";
    QTest::newRow("EAN-13 read by the camera") << "EAN" << "9788726351774" << "9788726351774" << "EAN Match";
    // Each place GS1's rule puts the zeros, by the UPC-E's sixth digit; a system digit of 1.
    QTest::newRow("UPC-E ending 0") << "UPC" << "012000003455" << "01234505" << "UPC Match";
    QTest::newRow("UPC-E ending 2") << "UPC" << "012200003455" << "01234525" << "UPC Match";
    QTest::newRow("UPC-E ending 3") << "UPC" << "012300000455" << "01234535" << "UPC Match";
    QTest::newRow("UPC-E ending 4") << "UPC" << "012340000055" << "01234545" << "UPC Match";
    QTest::newRow("UPC-E ending 9") << "EAN" << "0012345000095" << "01234595" << "EAN Match";
    QTest::newRow("UPC-E of system 1") << "UPC" << "112345000065" << "11234565" << "UPC Match";
    QTest::newRow("UPC-E of system 1, stored") << "UPC" << "11234565" << "0112345000065" << "UPC Match";
    // A UPC-A that two UPC-Es expand to is either's; the two are not each other's.
    QTest::newRow("a UPC-A of two UPC-Es, the one") << "UPC" << "01204505" << "012000000455" << "UPC Match";
    QTest::newRow("a UPC-A of two UPC-Es, the other") << "UPC" << "01204535" << "012000000455" << "UPC Match";
    QTest::newRow("two UPC-Es of one UPC-A") << "UPC" << "01204505" << "01204535" << "";
    // Nothing else: other lengths exact, no other zeros, no check digit, the other fields as ever.
    QTest::newRow("a first digit other than 0") << "UPC" << "624499950440" << "1624499950440" << "";
    QTest::newRow("an 11-digit UPC, a UPC-A code") << "UPC" << "36000291452" << "036000291452" << "";
    QTest::newRow("an 11-digit UPC, an EAN-13 code") << "UPC" << "36000291452" << "0036000291452" << "";
    QTest::newRow("two zeros before a UPC-A") << "UPC" << "036000291452" << "00036000291452" << "";
    QTest::newRow("another UPC-E") << "UPC" << "012345000065" << "01234555" << "";
    QTest::newRow("UPC-E zeros elsewhere") << "UPC" << "012345000650" << "01234565" << "";
    QTest::newRow("no UPC-E of system 2") << "UPC" << "212345000065" << "21234565" << "";
    QTest::newRow("a wrong check digit is no test") << "UPC" << "012345000061" << "01234561" << "UPC Match";
    QTest::newRow("EAN-8 as it is") << "EAN" << "96385074" << "96385074" << "EAN Match";
    QTest::newRow("EAN-8 with a zero before") << "EAN" << "096385074" << "96385074" << "";
    QTest::newRow("EAN-8 of a first digit 9 has no expansion") << "EAN" << "963850000074" << "96385074" << "";
    QTest::newRow("EAN-8 read like a UPC-E, as it is") << "EAN" << "01234565" << "01234565" << "EAN Match";
    QTest::newRow("ISBN-13 exact") << "ISBN13" << "0036000291452" << "036000291452" << "";
    QTest::newRow("ISBN-10 exact") << "ISBN" << "036000291452" << "0036000291452" << "";
    QTest::newRow("SKU exact") << "SKU" << "036000291452" << "0036000291452" << "";
    QTest::newRow("MPN exact") << "MPN" << "01234565" << "012345000065" << "";
}

void tst_wndInventoryManager::matching()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, code);
    QFETCH(QString, title);
    TK3Record item(TK3Record::KindBook);
    item.SetSingleFieldValue(field, stored);
    QCOMPARE(wndInventoryManager::MatchingFieldTitle(item, code), title);
}

void tst_wndInventoryManager::aDigitsOnlyCodeDoesNotReturnAnotherItemsLoans()
{
    // An unrelated item whose SKU holds the digits of the scan keeps its loan, and the code is
    // added as a new item instead.
    auto other = mLib->addItem(QStringLiteral("OTHER"), QStringLiteral("Other"));
    other->SKU = QStringLiteral("AB-123");
    mLib->addBorrower(QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral("Smith"));
    mLib->addLoan(QStringLiteral("L1"), QStringLiteral("OTHER"), QStringLiteral("ANN"));
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryExistsReturnAllBorrowers"), true);
    wndInventoryManager* window = openWindow();
    window->ProcessCode(QStringLiteral("123"), true);
    QVERIFY(!mLib->scannerCalls.contains(QStringLiteral("returnNow:OTHER:")));
    QVERIFY(!logRows(window->lstLog).contains(QStringLiteral("SKU Match|Other")));
    QCOMPARE(mLib->doc.xInventoryItems().size(), 2);
    // The item is found by its SKU as written, and then returned.
    window->ProcessCode(QStringLiteral("ab-123"), true);
    QVERIFY(mLib->scannerCalls.contains(QStringLiteral("returnNow:OTHER:")));
}

void tst_wndInventoryManager::foundActionsFollowTheSettings()
{
    auto first = mLib->addItem(QStringLiteral("I1"), QStringLiteral("First"));
    auto second = mLib->addItem(QStringLiteral("I2"), QStringLiteral("Second"));
    auto third = mLib->addItem(QStringLiteral("I3"), QStringLiteral("Third"));
    first->UPC = QStringLiteral("036000291452");
    first->EAN = QStringLiteral("036000291452");
    second->EAN = QStringLiteral("0 36000 29145 2");
    third->UPC = QStringLiteral("4006381333931");
    mLib->addBorrower(QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral("Smith"));
    mLib->addLoan(QStringLiteral("L1"), QStringLiteral("i2"), QStringLiteral("ANN"));
    mLib->addLoan(QStringLiteral("L0"), QStringLiteral("I1"), QStringLiteral("ANN"), QDateTime(), true);
    wndInventoryManager* window = openWindow();

    // The defaults: speak the first name, open both item windows on their Borrowing page.
    window->ProcessCode(QStringLiteral(" 036000291452 "), true);
    QCOMPARE(logRows(window->lstLog),
             QStringList({"Code Scanned|036000291452", "UPC Match|First", "EAN Match|Second"}));
    QCOMPARE(mSpoken, QStringList{QStringLiteral("First")});
    QCOMPARE(mLib->scannerCalls, QStringList({"edit:I1:true", "edit:I2:true"}));
    QCOMPARE(window->LastCodeFound, QStringLiteral("036000291452"));

    // Every loan action on, returning at once with a note.
    for (const char* key : {"InventoryExistsDisplayBorrowRecord", "InventoryExistsReturnAllBorrowers",
                            "InventoryExistsReturnWithNote", "InventoryExistsMarkAsBorrowed"})
        CorePreferences::SetPrefsValue(QString::fromLatin1(key), true);
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryExistsReturnNote"), QStringLiteral("shelf 3"));
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryExistsShowItemWindowDefaultBorrowing"), false);
    mLib->scannerCalls.clear();
    window->ProcessCode(QStringLiteral("036000291452"), true);
    QCOMPARE(mLib->loansViewed, QStringList{QStringLiteral("L1")});
    QCOMPARE(mLib->scannerCalls,
             QStringList({"returnNow:I1,I2:shelf 3", "edit:I1:false", "edit:I2:false", "lend:I1,I2"}));

    // Confirming each return opens the return window instead.
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryExistsReturnAllBorrowersConfirmEach"), true);
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryExistsShowItemWindow"), false);
    mLib->scannerCalls.clear();
    window->ProcessCode(QStringLiteral("4006381333931"), true);
    QCOMPARE(mLib->scannerCalls, QStringList({"return:I3:shelf 3", "lend:I3"}));

    // Logging off: handled all the same, nothing logged.
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryLogEntry"), false);
    window->btnClearLog_Action();
    window->ProcessCode(QStringLiteral("4006381333931"), true);
    QCOMPARE(window->lstLog->ListCount(), qint64(0));
    QCOMPARE(mSpoken.last(), QStringLiteral("Third"));
}

void tst_wndInventoryManager::aMissingCodeAddsAnItem_data()
{
    QTest::addColumn<QString>("barcodeType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("expectedKind");
    QTest::newRow("UPC, a book") << "UPC" << 1 << qint64(TK3Record::KindBook);
    QTest::newRow("title, a game") << "Title" << 6 << qint64(6);
    QTest::newRow("no such kind is a movie") << "EAN" << 2 << qint64(TK3Record::KindMovie);
}

void tst_wndInventoryManager::aMissingCodeAddsAnItem()
{
    QFETCH(QString, barcodeType);
    QFETCH(int, kind);
    QFETCH(qint64, expectedKind);
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryBarcodeType"), barcodeType);
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryDefaultItemType"), qint64(kind));
    mLib->addItem(QStringLiteral("I1"), QStringLiteral("Only"));
    wndInventoryManager* window = openWindow();
    window->ProcessCode(QStringLiteral("96385074"), true);
    QCOMPARE(mLib->doc.xInventoryItems().size(), 2);
    const auto added = mLib->doc.xInventoryItems().last();
    QVERIFY(!added->UniqueID.isEmpty());
    QCOMPARE(added->RecordType, expectedKind);
    TK3Record probe(expectedKind);
    probe.SetSingleFieldValue(barcodeType, QStringLiteral("96385074"));
    QCOMPARE(added->GetText(*TK3Record::PropertyNamed(barcodeType)), QStringLiteral("96385074"));
    QVERIFY(mLib->changed);
    QCOMPARE(mLib->updates.size(), 1);
    QVERIFY(!mLib->updates.first().borrowers && mLib->updates.first().items && !mLib->updates.first().loans);
    QCOMPARE(mLib->scannerCalls, QStringList{QStringLiteral("edit:%1:true").arg(added->UniqueID)});
    QCOMPARE(mSpoken, QStringList{QStringLiteral("Item 96385074 added!")});
    QCOMPARE(logRows(window->lstLog), QStringList({"Code Scanned|96385074", "Add to Library|96385074"}));

    // Not adding: only reported.
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryNotExistsAddToLibrary"), false);
    window->ProcessCode(QStringLiteral("01234565"), true);
    QCOMPARE(mLib->doc.xInventoryItems().size(), 2);
    QCOMPARE(logRows(window->lstLog).mid(2), QStringList({"Code Scanned|01234565", "Missing Item|01234565"}));
    QCOMPARE(mSpoken.last(), QStringLiteral("Item 01234565 missing!"));
}

void tst_wndInventoryManager::withoutALibraryItBeeps()
{
    mLib->hide();
    wndInventoryManager* window = openWindow();
    window->ProcessCode(QStringLiteral("036000291452"), true);
    QCOMPARE(logRows(window->lstLog), QStringList({"Code Scanned|036000291452", "No Database Open|036000291452"}));
    QCOMPARE(window->LastCodeFound, QStringLiteral("036000291452"));
    QVERIFY(mLib->scannerCalls.isEmpty());
}

void tst_wndInventoryManager::typedCodesAreHandledAndTheFieldEmptied()
{
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryNotExistsAddToLibrary"), false);
    wndInventoryManager* window = openWindow();
    window->txtBarcode->setText(QStringLiteral("  "));
    QTest::keyClick(window->txtBarcode, Qt::Key_Return);
    QCOMPARE(window->lstLog->ListCount(), qint64(0));
    for (int i = 0; i < 2; ++i) {
        window->txtBarcode->setText(QStringLiteral("96385074"));
        QTest::keyClick(window->txtBarcode, Qt::Key_Return);
        QVERIFY(window->txtBarcode->text().isEmpty());
    }
    // The same code typed twice is handled twice.
    QCOMPARE(window->lstLog->ListCount(), qint64(4));
}

void tst_wndInventoryManager::aCodeTypedAsPrintedFindsItsItem()
{
    auto book = mLib->addItem(QStringLiteral("BOOK"), QStringLiteral("Kokoro"));
    book->ISBN13 = QStringLiteral("9784694579462");
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryNotExistsAddToLibrary"), true);
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryBarcodeType"), QStringLiteral("ISBN"));
    wndInventoryManager* window = openWindow();
    window->txtBarcode->setText(QStringLiteral("978-4-694579-46-2"));
    QTest::keyClick(window->txtBarcode, Qt::Key_Return);
    QCOMPARE(mLib->doc.xInventoryItems().size(), 1);
    QCOMPARE(logRows(window->lstLog),
             QStringList({"Code Scanned|978-4-694579-46-2", "ISBN13 Match|" + book->GetItemName()}));
    // A code no item holds is added, and logged, as it was typed.
    window->txtBarcode->setText(QStringLiteral("0-8044-2957-X"));
    QTest::keyClick(window->txtBarcode, Qt::Key_Return);
    QCOMPARE(mLib->doc.xInventoryItems().size(), 2);
    QCOMPARE(mLib->doc.xInventoryItems().last()->ISBN, QStringLiteral("0-8044-2957-X"));
    QCOMPARE(logRows(window->lstLog).mid(2),
             QStringList({"Code Scanned|0-8044-2957-X", "Add to Library|0-8044-2957-X"}));
}

// The article numbers as lookups and imports fill them in, each read in another of its forms: by
// the camera, whose reader gives an EAN-13 beginning with 0 as its UPC-A and a UPC-E as its eight
// digits, typed, and from a hand scanner that sends a UPC-A as its EAN-13. Each finds its item;
// none is added.
void tst_wndInventoryManager::anArticleIsFoundInTheFormItIsReadIn()
{
    auto lamp = mLib->addItem(QStringLiteral("LAMP"), QStringLiteral("Harbor Lamp"));
    lamp->EAN = QStringLiteral("0036000291452");
    auto kettle = mLib->addItem(QStringLiteral("KETTLE"), QStringLiteral("Kettle"));
    kettle->UPC = QStringLiteral("012345000065");
    // Found by its UPC, logged once.
    auto radio = mLib->addItem(QStringLiteral("RADIO"), QStringLiteral("Radio"));
    radio->UPC = QStringLiteral("624499950440");
    radio->EAN = QStringLiteral("0624499950440");
    wndInventoryManager* window = openWindow();
    window->tmrPoll->stop();
    window->popVideoDevices->setCurrentIndex(1);
    window->tmrPoll->stop(); // the test polls by hand on its own clock
    QVERIFY(mCamera && mCamera->running);
    const auto newRows = [window](qint64 from) { return logRows(window->lstLog).mid(from); };
    const auto heldBeforeTheCamera = [&](const std::string& symbol, ZXing::BarcodeFormat format) {
        mCamera->frame = frameWith(symbol, format);
        const qint64 rows = window->lstLog->ListCount();
        for (int i = 0; i < 6 && window->lstLog->ListCount() == rows; ++i) {
            mNow += 2;
            window->tmrPoll_Action();
        }
        return newRows(rows);
    };
    QCOMPARE(heldBeforeTheCamera("0036000291452", ZXing::BarcodeFormat::EAN13),
             QStringList({"Code Scanned|036000291452", "EAN Match|" + lamp->GetItemName()}));
    QCOMPARE(heldBeforeTheCamera("01234565", ZXing::BarcodeFormat::UPCE),
             QStringList({"Code Scanned|01234565", "UPC Match|" + kettle->GetItemName()}));

    window->ChangeTitle(2, false, false);
    qint64 rows = window->lstLog->ListCount();
    window->txtBarcode->setText(QStringLiteral("036000291452"));
    QTest::keyClick(window->txtBarcode, Qt::Key_Return);
    QCOMPARE(newRows(rows), QStringList({"Code Scanned|036000291452", "EAN Match|" + lamp->GetItemName()}));

    ScannerTerminal scanner;
    if (!scanner.Name().isEmpty()) {
        mSerialDevices = {scanner.Name()};
        window->ChangeTitle(2, false, false);
        window->btnDeviceConnect->click();
        QVERIFY2(window->SerialPortOpen(), qPrintable(mMessages.join(QLatin1Char('\n'))));
        rows = window->lstLog->ListCount();
        QVERIFY(scanner.Send(QByteArray("\x02" "0624499950440\r")));
        QTRY_COMPARE(newRows(rows), QStringList({"Code Scanned|0624499950440", "UPC Match|" + radio->GetItemName()}));
    }
    QCOMPARE(mLib->doc.xInventoryItems().size(), 3);
    QVERIFY(mLib->updates.isEmpty());
}

void tst_wndInventoryManager::theLogKeepsEveryLineInItsOrder_data()
{
    QTest::addColumn<qint64>("column"); // the log's sort column, -1 for none
    QTest::addColumn<qint64>("direction");
    QTest::newRow("in order of arrival") << qint64(-1) << qint64(1);
    QTest::newRow("sorted by Event") << qint64(0) << qint64(1);
    QTest::newRow("sorted by Item, descending") << qint64(1) << qint64(-1);
}

void tst_wndInventoryManager::theLogKeepsEveryLineInItsOrder()
{
    QFETCH(qint64, column);
    QFETCH(qint64, direction);
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryNotExistsAddToLibrary"), false);
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryExistsShowItemWindow"), false);
    for (int i = 0; i < 5; ++i)
        mLib->addItem(QStringLiteral("I%1").arg(i), QStringLiteral("Item %1").arg(i))->UPC = QString::number(100 + i);
    wndInventoryManager* window = openWindow();
    window->ChangeTitle(1, false, true);
    if (column >= 0) {
        window->lstLog->SetColumnSortDirection(column, direction);
        window->lstLog->PressHeader(column);
    }
    QStringList arrival;
    for (int i = 0; i < 40; ++i) {
        const QString code = QString::number(i % 3 == 0 ? 100 + i % 5 : 900 - i);
        window->ProcessCode(code, true);
        arrival << QStringLiteral("Code Scanned|") + code
                << (i % 3 == 0 ? QStringLiteral("UPC Match|Item %1").arg(i % 5)
                               : QStringLiteral("Missing Item|") + code);
    }
    QStringList logged = logRows(window->lstLog);
    if (column < 0) {
        QCOMPARE(logged, arrival);
    } else {
        QCOMPARE(logged.size(), arrival.size());
        // Every line, in the order a sort of the log gives.
        window->lstLog->Sort();
        QCOMPARE(logRows(window->lstLog), logged);
        std::sort(logged.begin(), logged.end());
        std::sort(arrival.begin(), arrival.end());
        QCOMPARE(logged, arrival);
    }
    // The log shows its end once the event loop runs; a log not on show scrolls when it shows.
    QScrollBar* bar = window->lstLog->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
    window->ChangeTitle(0, false, true);
    window->lstLog->SetScrollPosition(0);
    window->ProcessCode(QStringLiteral("555"), true);
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), 0);
    window->ChangeTitle(1, false, true);
    QTRY_VERIFY(bar->value() == bar->maximum());
}

void tst_wndInventoryManager::withoutACameraScanningIsDisabled()
{
    mCameraNames.clear();
    auto* window = new wndInventoryManager();
    window->ConfigureControls();
    QCOMPARE(mMessages, QStringList{QStringLiteral("No video devices available. Web cam scanning has been disabled.|"
                                                   "USB scanning or manual entry can still be used.")});
    QCOMPARE(window->popVideoDevices->count(), 1);
    QCOMPARE(window->popVideoDevices->itemText(0), QStringLiteral("None"));
    QVERIFY(!window->popVideoDevices->isEnabled());
    QVERIFY(!window->tmrPoll->isActive());
    QCOMPARE(window->VideoState(), qint64(wndInventoryManager::Stopped));
    delete window;
}

void tst_wndInventoryManager::cameraFramesAreAcceptedByTheRule()
{
    mCameraNames = {QStringLiteral("Desk Camera"), QStringLiteral("Door Camera")};
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryNotExistsAddToLibrary"), false);
    wndInventoryManager* window = openWindow();
    QCOMPARE(window->popVideoDevices->count(), 3);
    QCOMPARE(window->popVideoDevices->currentText(), QStringLiteral("None"));
    QVERIFY(window->popVideoDevices->isEnabled());
    QVERIFY(window->tmrPoll->isActive());
    window->tmrPoll->stop(); // the test polls by hand on its own clock
    window->popVideoDevices->setCurrentIndex(2);
    QCOMPARE(window->VideoState(), qint64(wndInventoryManager::Running));
    window->tmrPoll->stop();
    QVERIFY(mCamera && mCamera->running);

    const auto scanned = [window] {
        QStringList codes;
        for (const QString& row : logRows(window->lstLog))
            if (row.startsWith(QLatin1String("Code Scanned|")))
                codes.append(row.mid(13));
        return codes;
    };
    // Within five seconds of the camera's start a code needs three reads: the third is judged
    // at the next poll.
    mCamera->frame = frameWith("4006381333931");
    for (int i = 0; i < 3; ++i) {
        mNow += 2;
        window->tmrPoll_Action();
        QVERIFY(scanned().isEmpty());
    }
    QVERIFY(!window->LastPictureGrabScaled.isNull());
    mNow += 2;
    window->tmrPoll_Action();
    QCOMPARE(scanned(), QStringList{QStringLiteral("4006381333931")});
    // The code left in view is never accepted again, however long it stays.
    for (int i = 0; i < 5; ++i) {
        mNow += 200;
        window->tmrPoll_Action();
    }
    QCOMPARE(scanned().size(), 1);
    // Another code, once in view more than five seconds after the last acceptance, needs one read.
    mCamera->frame = frameWith("5901234123457");
    mNow += 400;
    window->tmrPoll_Action();
    window->tmrPoll_Action();
    QCOMPARE(scanned(), QStringList({"4006381333931", "5901234123457"}));
    // ... and then the first can be accepted again, after three reads.
    mCamera->frame = frameWith("4006381333931");
    for (int i = 0; i < 3; ++i)
        window->tmrPoll_Action();
    QCOMPARE(scanned().size(), 2);
    window->tmrPoll_Action();
    QCOMPARE(scanned().size(), 3);

    // "None" stops the camera; the preview then has no picture.
    window->popVideoDevices->setCurrentIndex(0);
    QCOMPARE(window->VideoState(), qint64(wndInventoryManager::Stopped));
    QVERIFY(!mCamera->running);
    QVERIFY(window->LastPictureGrabScaled.isNull());
}

void tst_wndInventoryManager::handScannerOnAPseudoTerminal()
{
    ScannerTerminal scanner;
    if (scanner.Name().isEmpty())
        QSKIP("This machine gives no pseudo-terminal.");
    const QString name = scanner.Name();
    mSerialDevices = {QStringLiteral("ttyS9 (none)"), name};
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryNotExistsAddToLibrary"), false);
    wndInventoryManager* window = openWindow();
    QVERIFY(!window->popDevice->isEnabled());
    window->ChangeTitle(2, false, false);
    QCOMPARE(window->popDevice->count(), 2);
    QVERIFY(window->btnDeviceConnect->isEnabled());
    window->popDevice->setCurrentIndex(1);
    QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("SerialPortName")), name);
    window->btnDeviceConnect->click();
    QVERIFY2(window->SerialPortOpen(), qPrintable(mMessages.join(QLatin1Char('\n'))));
    QCOMPARE(window->btnDeviceConnect->text(), QStringLiteral("Disconnect"));
    QVERIFY(!window->popDevice->isEnabled());

    QVERIFY(scanner.Send(QByteArray("\x02" "036000291452\r")));
    QTRY_COMPARE(logRows(window->lstLog),
                 QStringList({"Code Scanned|036000291452", "Missing Item|036000291452"}));
    QCOMPARE(window->lstRawDataLog->Cell(1, 1), QStringLiteral("2.48.51.54.48.48.48.50.57.49.52.53.50.13"));
    QCOMPARE(window->lstRawDataLog->Cell(0, 0), QStringLiteral("Connected"));

    // Choosing the pane again closes the port and rebuilds the list.
    window->ChangeTitle(2, true, false);
    QVERIFY(!window->SerialPortOpen());
    QCOMPARE(window->lstRawDataLog->Cell(window->lstRawDataLog->ListCount() - 1, 0), QStringLiteral("Disconnected"));
    QCOMPARE(window->popDevice->currentText(), name);
}

void tst_wndInventoryManager::connectOpensTheDeviceShownAsSelected()
{
    // A rebuilt list shows a recognised scanner; Connect looks for that one, even though the
    // user never chose it, and with it gone the user is told.
    mSerialDevices = {QStringLiteral("ttyS0"), QStringLiteral("MS9535 one"), QStringLiteral("ms9535 two")};
    wndInventoryManager* window = openWindow();
    window->ChangeTitle(2, false, false);
    QCOMPARE(window->popDevice->currentText(), QStringLiteral("ms9535 two"));
    QVERIFY(CorePreferences::GetPrefsStrValue(QStringLiteral("SerialPortName")).isEmpty());
    mSerialDevices.removeLast();
    window->btnDeviceConnect->click();
    QCOMPARE(mMessages, QStringList{QStringLiteral("Failed to find the selected device.|"
                                                   "Please choose a new device and try again.")});
    QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("SerialPortName")), QStringLiteral("ms9535 two"));
    QCOMPARE(window->popDevice->count(), 2);
    QVERIFY(!window->SerialPortOpen());
}

void tst_wndInventoryManager::aScannerThatGoesAwayIsClosedAndReportedOnce_data()
{
    // How the port tells of the loss: as the system gives it (a read failure here), or the
    // two errors a lost device gives, either of which a system may report first.
    QTest::addColumn<int>("raised"); // the error raised by the test, -1 for none
    QTest::newRow("the port's own report") << -1;
    QTest::newRow("read error") << int(QSerialPort::ReadError);
    QTest::newRow("resource error") << int(QSerialPort::ResourceError);
}

// A scanner whose far end goes away: its one message shows once the pane shows the port closed,
// so the box's own event loop cannot open another box inside it; Connect then works as ever.
void tst_wndInventoryManager::aScannerThatGoesAwayIsClosedAndReportedOnce()
{
    QFETCH(int, raised);
    auto scanner = std::make_unique<ScannerTerminal>();
    if (scanner->Name().isEmpty())
        QSKIP("This machine gives no pseudo-terminal.");
    // The device is a link, as a system's name for a plugged-in scanner is: the same name can
    // stand for a scanner that is back.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = dir.filePath(QStringLiteral("scanner"));
    QVERIFY(QFile::link(scanner->Name(), device));
    mSerialDevices = {device};
    CorePreferences::SetPrefsValue(QStringLiteral("InventoryNotExistsAddToLibrary"), false);
    // A pseudo-terminal refuses the DTR setting; the port connects all the same, without a word.
    CorePreferences::SetPrefsValue(QStringLiteral("SerialDTR"), true);
    wndInventoryManager* window = openWindow();
    window->ChangeTitle(2, false, false);
    const auto rawRows = [window] { return logRows(window->lstRawDataLog); };
    const auto connected = [window] {
        return window->btnDeviceConnect->text() == QLatin1String("Disconnect") && !window->popDevice->isEnabled()
               && window->tmrSerialPoll->isActive() && window->xSerial->isOpen();
    };
    const auto disconnected = [window] {
        return window->btnDeviceConnect->text() == QLatin1String("Connect") && window->popDevice->isEnabled()
               && !window->tmrSerialPoll->isActive() && !window->xSerial->isOpen();
    };

    // Disconnect and Connect on the live port.
    window->btnDeviceConnect->click();
    QVERIFY2(connected(), qPrintable(mMessages.join(QLatin1Char('\n'))));
    window->btnDeviceConnect->click();
    QVERIFY(disconnected());
    window->btnDeviceConnect->click();
    QVERIFY(connected());
    QCOMPARE(rawRows(), QStringList({"Connected|", "Disconnected|", "Connected|"}));
    QVERIFY(mMessages.isEmpty());

    // Two codes in one chunk, then the start of a third; then the scanner goes.
    QVERIFY(scanner->Send(QByteArray("\x02" "624499950440\r\x02" "143443424306\r")));
    QTRY_COMPARE(logRows(window->lstLog), QStringList({"Code Scanned|624499950440", "Missing Item|624499950440",
                                                       "Code Scanned|143443424306", "Missing Item|143443424306"}));
    QVERIFY(scanner->Send(QByteArray("\x02" "9780")));
    QTRY_COMPARE(window->WorkingSerialData.Buffer(), QByteArray("\x02" "9780"));
    const qsizetype before = rawRows().size();
    mBoxMilliseconds = 100;
    scanner->Unplug();
    if (raised >= 0)
        Q_EMIT window->xSerial->errorOccurred(QSerialPort::SerialPortError(raised));
    QTRY_VERIFY_WITH_TIMEOUT(!mMessages.isEmpty() && mBoxDepth == 0, 10000);
    // One box, shown with the port closed, the error's row before the closing's.
    QCOMPARE(mMessages.size(), 1);
    QCOMPARE(mDeepestBox, 1);
    QCOMPARE(mBoxCaptions, QStringList{QStringLiteral("Connect")});
    QVERIFY(disconnected());
    const QStringList tail = rawRows().mid(before);
    QCOMPARE(tail.size(), 2);
    // Its row is that of a read or a resource error, with the message the box shows.
    const QStringList numbers = raised >= 0 ? QStringList{QString::number(raised)}
                                            : QStringList{QString::number(QSerialPort::ReadError),
                                                          QString::number(QSerialPort::ResourceError)};
    bool known = false;
    for (const QString& number : numbers)
        known = known || tail.at(0) == QStringLiteral("Error (%1): %2|").arg(number, mMessages.first());
    QVERIFY2(known, qPrintable(tail.at(0) + QStringLiteral(" / ") + mMessages.first()));
    QCOMPARE(tail.at(1), QStringLiteral("Disconnected|"));
    mBoxMilliseconds = 0;
    // The unfinished scan stays in the buffer, as a close leaves it.
    QCOMPARE(window->WorkingSerialData.Buffer(), QByteArray("\x02" "9780"));
    // An error of the closed port adds nothing.
    Q_EMIT window->xSerial->errorOccurred(QSerialPort::ReadError);
    QCOMPARE(rawRows().size(), before + 2);
    QCOMPARE(mMessages.size(), 1);

    // Connect after the loss: with the device gone from the list, the user is told and the list
    // rebuilt ...
    mMessages.clear();
    mSerialDevices.clear();
    window->btnDeviceConnect->click();
    QCOMPARE(mMessages, QStringList{QStringLiteral("Failed to find the selected device.|"
                                                   "Please choose a new device and try again.")});
    QCOMPARE(window->popDevice->count(), 0);
    QVERIFY(!window->btnDeviceConnect->isEnabled());
    // ... a device that fails to answer (an input/output error) leaves the port closed without a
    // word ...
    const int locked = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(locked >= 0);
    QVERIFY(grantpt(locked) == 0);
    QVERIFY(QFile::remove(device));
    QVERIFY(QFile::link(QString::fromLocal8Bit(ptsname(locked)), device));
    mSerialDevices = {device};
    window->ChangeTitle(2, false, false);
    QCOMPARE(window->popDevice->currentText(), device);
    mMessages.clear();
    window->btnDeviceConnect->click();
    ::close(locked);
    QVERIFY(mMessages.isEmpty());
    QVERIFY(disconnected());
    QCOMPARE(rawRows().size(), before + 2);
    // ... and a scanner that is back opens and scans, the unfinished scan reported as cut off.
    scanner = std::make_unique<ScannerTerminal>();
    QVERIFY(!scanner->Name().isEmpty());
    QVERIFY(QFile::remove(device));
    QVERIFY(QFile::link(scanner->Name(), device));
    window->btnDeviceConnect->click();
    QVERIFY2(connected(), qPrintable(mMessages.join(QLatin1Char('\n'))));
    QCOMPARE(rawRows().mid(before + 2), QStringList{QStringLiteral("Connected|")});
    QVERIFY(scanner->Send(QByteArray("\x02" "036000291452\r")));
    QTRY_COMPARE(logRows(window->lstLog).mid(4),
                 QStringList({"Code Scanned|036000291452", "Missing Item|036000291452"}));
    QCOMPARE(mMessages, QStringList{QStringLiteral("New control character before minimum length of previous.|"
                                                   "Previous Scan: \x02" "9780\nNew Scan: \x02" "036000291452\n")});
    window->btnDeviceConnect->click();
    QVERIFY(disconnected());
}

void tst_wndInventoryManager::portAdviceNamesTheAdvancedButton_data()
{
    QTest::addColumn<qint64>("number");
    QTest::newRow("invalid configuration") << qint64(102);
    QTest::newRow("break condition") << qint64(103);
    QTest::newRow("framing error") << qint64(104);
}

// The advice sends the user to a button they can see: by its caption, called a button.
void tst_wndInventoryManager::portAdviceNamesTheAdvancedButton()
{
    QFETCH(qint64, number);
    wndInventoryManager* window = openWindow();
    const QString advice = wndInventoryManager::SerialErrorMessage(number);
    QVERIFY2(advice.endsWith(QStringLiteral("Please click the '") + window->btnDeviceAdvanced->text() +
                             QStringLiteral("' button and manually configure the correct settings.")),
             qPrintable(advice));
}

void tst_wndInventoryManager::panesAndSheets()
{
    wndInventoryManager* window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Inventory Manager"));
    QCOMPARE(window->panMain->size(), QSize(400, 400));
    QCOMPARE(window->panMain->currentIndex(), 0);
    const QSize size = window->size();
    const QString shots = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS");
    for (const auto& [identifier, page] : {std::pair{"btnHardware", 2}, {"btnLog", 1}, {"btnScanner", 0}}) {
        window->xToolbar->ButtonPressed(QString::fromLatin1(identifier));
        QCOMPARE(window->panMain->currentIndex(), page);
        QCOMPARE(window->size(), size);
        QVERIFY(window->xToolbar->GetToolbarItemCross(QString::fromLatin1(identifier))->Highlighted);
        if (!shots.isEmpty())
            window->grab().save(shots + QStringLiteral("/inventory-%1.png").arg(page));
    }
    // Options: one sheet per window; asking again brings it forward.
    window->xToolbar->ButtonPressed(QStringLiteral("btnOptions"));
    window->xToolbar->ButtonPressed(QStringLiteral("btnOptions"));
    QCOMPARE(window->panMain->currentIndex(), 0);
    const auto options = window->findChildren<wndInventoryManager_ScanningConfig*>();
    QCOMPARE(options.size(), 1);
    QCOMPARE(options.first()->popItemType->itemText(0), QStringLiteral("Book"));
    QCOMPARE(options.first()->popItemType->currentText(), QStringLiteral("Movie"));
    QCOMPARE(options.first()->popBarcodeType->currentText(), QStringLiteral("UPC"));
    QVERIFY(options.first()->chkFlashName->isChecked() == false); // set off in init
    QVERIFY(options.first()->chkSpeakName->isChecked());
    QVERIFY(!options.first()->chkReturnAllBorrowers->isChecked());
    options.first()->popItemType->setCurrentIndex(options.first()->popItemType->findText(QStringLiteral("Video Game")));
    QCOMPARE(CorePreferences::GetPrefsNumberValue(QStringLiteral("InventoryDefaultItemType")), 6.0);
    if (!shots.isEmpty())
        options.first()->grab().save(shots + QStringLiteral("/inventory-options.png"));

    window->ChangeTitle(2, false, false);
    window->btnDeviceAdvanced->click();
    window->btnDeviceAdvanced->click();
    const auto sheets = window->findChildren<wndInventoryManager_DeviceConfig*>();
    QCOMPARE(sheets.size(), 1);
    wndInventoryManager_DeviceConfig* sheet = sheets.first();
    QVERIFY(sheet->radStopBits[2]->isChecked());
    QVERIFY(sheet->radParity[0]->isChecked());
    QCOMPARE(sheet->popTransmissionBits->currentText(), QStringLiteral("8"));
    QCOMPARE(sheet->popTransmissionRate->currentText(), QStringLiteral("57.6k"));
    sheet->radStopBits[1]->click();
    QCOMPARE(CorePreferences::GetPrefsNumberValue(QStringLiteral("SerialStopBits")), 1.5);
    if (!shots.isEmpty())
        sheet->grab().save(shots + QStringLiteral("/inventory-device.png"));

    // Closing the window closes both sheets.
    QPointer<wndInventoryManager_DeviceConfig> device(sheet);
    QPointer<wndInventoryManager_ScanningConfig> scanning(options.first());
    window->close();
    QTRY_VERIFY(!device || !device->isVisible());
    QVERIFY(!scanning || !scanning->isVisible());
}

void tst_wndInventoryManager::webPagesOpenThroughTheOpener()
{
    QList<QUrl> opened;
    const auto previous = URLOpenerQOZ::SetURLOpener([&opened](const QUrl& url) { opened.append(url); });
    wndInventoryManager* window = openWindow();
    window->btnBuyScanner->click();
    window->btnHardwareHelp_Action();
    URLOpenerQOZ::SetURLOpener(previous);
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened.at(0).scheme() == QLatin1String("https") && opened.at(1).scheme() == QLatin1String("https"));
}

void tst_wndInventoryManager::returnPressesTheSheetsDone_data()
{
    // The device sheet and the scan action sheet: Return presses Done, which closes the sheet.
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    for (const auto& [sheet, focus] : {std::pair{"device", "flow control box"}, std::pair{"device", "data bits menu"},
                                       std::pair{"scan actions", "note field"}, std::pair{"scan actions", "item type menu"}}) {
        QTest::addRow("%s, %s, Return", sheet, focus) << sheet << focus << int(Qt::Key_Return);
        QTest::addRow("%s, %s, Enter", sheet, focus) << sheet << focus << int(Qt::Key_Enter);
    }
}

void tst_wndInventoryManager::returnPressesTheSheetsDone()
{
    QFETCH(QString, sheet);
    QFETCH(QString, focus);
    QFETCH(int, key);
    wndInventoryManager* window = openWindow();
    QPointer<WindowQOZ> shown;
    QWidget* target = nullptr;
    if (sheet == QLatin1String("device")) {
        window->ChangeTitle(2, false, false);
        window->btnDeviceAdvanced->click();
        auto* device = window->findChildren<wndInventoryManager_DeviceConfig*>().value(0);
        QVERIFY(device);
        shown = device;
        target = focus == QLatin1String("flow control box") ? static_cast<QWidget*>(device->chkDTR)
                                                           : device->popTransmissionBits;
    } else {
        window->xToolbar->ButtonPressed(QStringLiteral("btnOptions"));
        auto* options = window->findChildren<wndInventoryManager_ScanningConfig*>().value(0);
        QVERIFY(options);
        shown = options;
        target = focus == QLatin1String("note field") ? static_cast<QWidget*>(options->txtReturnNote)
                                                     : options->popItemType;
    }
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    TestSupport::PressReturnKey(target, key);
    QTRY_VERIFY(!shown || !shown->isVisible());
    QVERIFY(window->isVisible());
}

// The note to return with, pasted from a copied line, is kept without its line end.
void tst_wndInventoryManager::aPastedReturnNoteKeepsNoLineEnd()
{
    wndInventoryManager* window = openWindow();
    window->xToolbar->ButtonPressed(QStringLiteral("btnOptions"));
    auto* options = window->findChildren<wndInventoryManager_ScanningConfig*>().value(0);
    QVERIFY(options);
    QLineEdit* note = options->txtReturnNote;
    note->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("shelf 3\r\n"));
    QTest::keyClick(note, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(note->text(), QStringLiteral("shelf 3"));
    QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("InventoryExistsReturnNote")),
             QStringLiteral("shelf 3"));
}

QTEST_MAIN(tst_wndInventoryManager)
#include "tst_wndInventoryManager.moc"
