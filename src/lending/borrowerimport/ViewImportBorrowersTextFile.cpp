#include "ViewImportBorrowersTextFile.h"

#include "LendingHost.h"
#include "LendingWindowParts.h"
#include "ThreadImportGeneral.h"
#include "wndBorrowImport.h"

#include "CoreBasicUI.h"
#include "EngineWidgets.h"
#include "FolderItemExtension.h"
#include "ImportRecordBrowser.h"
#include "PopupMenuQOZ.h"
#include "SidebarListbox.h"
#include "TK3BorrowerAccount.h"
#include "TextFieldUndo.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {

QLabel* label(QWidget* parent, const QString& text, const QRect& frame, bool bold, Qt::Alignment alignment,
              int pointSize = 0)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(frame);
    l->setAlignment(alignment | Qt::AlignVCenter);
    QFont f = l->font();
    f.setBold(bold);
    // Sizes here are the layout's pixels, as the frames are.
    if (pointSize > 0)
        f.setPixelSize(pointSize);
    l->setFont(f);
    return l;
}

PopupMenuQOZ* delimiterMenu(QWidget* parent, const QRect& frame, const QString& selected)
{
    auto* menu = new PopupMenuQOZ(parent);
    menu->setGeometry(frame);
    for (const char* row : {"Comma", "Space", "Tab", "Linebreak", "Other:"})
        menu->addItem(QString::fromLatin1(row));
    menu->setCurrentText(selected);
    return menu;
}

} // namespace

std::function<std::unique_ptr<ThreadImportGeneral>()>& ViewImportBorrowersTextFile::ThreadFactoryForTests()
{
    static std::function<std::unique_ptr<ThreadImportGeneral>()> factory;
    return factory;
}

ViewImportBorrowersTextFile::ViewImportBorrowersTextFile(QWidget* parent)
    : ContainerQOZ(parent)
{
    xFieldAssignedDestinations = QStringList(kDestinations, QString());
    resize(550, 500);

    panMain = new QStackedWidget(this);
    panMain->setGeometry(0, 0, 550, 500);
    auto* mapping = new QWidget(panMain);
    auto* progress = new QWidget(panMain);
    auto* options = new QWidget(panMain);
    panMain->addWidget(mapping);
    panMain->addWidget(progress);
    panMain->addWidget(options);

    // Page 0: the record browser and the destinations.
    lblBigInfo5 = label(mapping, QStringLiteral("Import data from a text file with any delimiters (ie. tab)."),
                        QRect(20, 14, 510, 17), true, Qt::AlignLeft);
    lblBigInfo5->setWordWrap(true);
    RecordBrowser = new ImportRecordBrowser(xLoadedRecords, xFieldAssignedDestinations, QStringLiteral("Content"), mapping);
    RecordBrowser->setGeometry(20, 51, 510, 349);
    RecordBrowser->PopupLeft = 4;
    RecordBrowser->DestinationName = [](const QString& key) { return TK3BorrowerAccount::DataProvider2English(key); };
    RecordBrowser->ChooseDestination = [this](qint64 row, const QPoint& origin) {
        QMenu menu;
        menu.addAction(QStringLiteral("Nowhere"))->setData(QString());
        menu.addSeparator();
        for (const QString& key : TK3BorrowerAccount::GetAllDataProviders(false, true, true))
            menu.addAction(TK3BorrowerAccount::DataProvider2English(key))->setData(key);
        if (const QAction* chosen = menu.exec(origin))
            SetDestination(row, chosen->data().toString());
    };
    lstFileData = RecordBrowser->List();
    LendingWindowParts::KeepColumnWidths(lstFileData, QStringLiteral("*,*"));
    btnRecordBrowserPrevious = RecordBrowser->PreviousButton();
    cvsRecordBrowser = RecordBrowser->CaptionBar();
    btnRecordBrowserNext = RecordBrowser->NextButton();

    chkImportSingle = new QCheckBox(QStringLiteral("Only import this one record"), mapping);
    chkImportSingle->setGeometry(20, 412, 510, 20);
    auto* line = new QFrame(mapping);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(20, 444, 510, 4);
    btnImportChoose = new QPushButton(QStringLiteral("Open File..."), mapping);
    btnImportChoose->setGeometry(20, 460, 99, 20);
    btnAdvanced = new QPushButton(QStringLiteral("Advanced..."), mapping);
    btnAdvanced->setGeometry(131, 460, 102, 20);
    btnImport = new QPushButton(QStringLiteral("Import"), mapping);
    btnImport->setGeometry(450, 460, 80, 20);
    btnImport->setDefault(true);
    btnImport->setEnabled(false);

    // Page 1: progress.
    lblBigText = label(progress, QStringLiteral("Importing Borrowers..."), QRect(50, 171, 449, 19), true,
                       Qt::AlignHCenter, 16);
    progImporting = new QProgressBar(progress);
    progImporting->setGeometry(50, 202, 449, 20);
    progImporting->setRange(0, 0);
    progImporting->setValue(0);
    progImporting->setTextVisible(false);
    btnImportStop = new QPushButton(QStringLiteral("Stop"), progress);
    btnImportStop->setGeometry(235, 234, 80, 20);

    // Page 2: the reading options.
    label(options, QStringLiteral("File Encoding:"), QRect(50, 22, 92, 17), false, Qt::AlignRight);
    popEncoding = new PopupMenuQOZ(options);
    popEncoding->setGeometry(150, 20, 192, 20);
    label(options, QStringLiteral("Field Delimiter:"), QRect(33, 52, 109, 17), false, Qt::AlignRight);
    popTextFieldDelimiter = delimiterMenu(options, QRect(150, 50, 127, 20), QStringLiteral("Tab"));
    txtTextFieldDelimiter = new TextFieldUndo(options);
    txtTextFieldDelimiter->setGeometry(285, 49, 57, 22);
    txtTextFieldDelimiter->setVisible(false);
    label(options, QStringLiteral("Record Delimiter:"), QRect(20, 81, 122, 17), false, Qt::AlignRight);
    popTextRecordDelimiter = delimiterMenu(options, QRect(150, 79, 127, 20), QStringLiteral("Linebreak"));
    txtTextRecordDelimiter = new TextFieldUndo(options);
    txtTextRecordDelimiter->setGeometry(285, 79, 57, 22);
    txtTextRecordDelimiter->setVisible(false);
    chkStripQuotes = new QCheckBox(QStringLiteral("Remove quotes"), options);
    chkStripQuotes->setGeometry(150, 111, 192, 20);
    btnDone = new QPushButton(QStringLiteral("Done"), options);
    btnDone->setGeometry(450, 460, 80, 20);

    panMain->setCurrentIndex(0);

    tmrCheckThreadFinished = new QTimer(this);
    tmrCheckThreadFinished->setInterval(1);

    connect(btnImportChoose, &QPushButton::clicked, this, &ViewImportBorrowersTextFile::btnImportChoose_Action);
    connect(btnAdvanced, &QPushButton::clicked, this, [this] { panMain->setCurrentIndex(2); });
    connect(btnDone, &QPushButton::clicked, this, [this] { panMain->setCurrentIndex(0); });
    connect(RecordBrowser, &ImportRecordBrowser::RecordShown, btnImport, &QPushButton::setEnabled);
    connect(btnImport, &QPushButton::clicked, this, &ViewImportBorrowersTextFile::btnImport_Action);
    connect(btnImportStop, &QPushButton::clicked, this, &ViewImportBorrowersTextFile::btnImportStop_Action);
    connect(tmrCheckThreadFinished, &QTimer::timeout, this, &ViewImportBorrowersTextFile::tmrCheckThreadFinished_Action);
    connect(popEncoding, &QComboBox::currentIndexChanged, this, &ViewImportBorrowersTextFile::popEncoding_Change);
    connect(popTextRecordDelimiter, &QComboBox::currentIndexChanged, this,
            &ViewImportBorrowersTextFile::popTextRecordDelimiter_Change);
    connect(popTextFieldDelimiter, &QComboBox::currentIndexChanged, this,
            &ViewImportBorrowersTextFile::popTextFieldDelimiter_Change);
    connect(txtTextRecordDelimiter, &QLineEdit::textChanged, this, [this] {
        if (popTextRecordDelimiter->currentText() == QLatin1String("Other:"))
            ParseFileData();
    });
    connect(txtTextFieldDelimiter, &QLineEdit::textChanged, this, [this] {
        if (popTextFieldDelimiter->currentText() == QLatin1String("Other:"))
            ParseFileData();
    });
    connect(chkStripQuotes, &QCheckBox::toggled, this, [this] { ParseFileData(); });
}

ViewImportBorrowersTextFile::~ViewImportBorrowersTextFile() = default;

void ViewImportBorrowersTextFile::ConfigureControls()
{
    xFieldAssignedDestinations = QStringList(kDestinations, QString());
    if (popEncoding->count() == 0) {
        const bool was = assigningValues;
        assigningValues = true;
        Engine::PopulateEncodings(popEncoding);
        assigningValues = was;
    }
    // As the user's own choice: a loaded file is read again with detection.
    if (popEncoding->currentIndex() != 0)
        popEncoding->setCurrentIndex(0);
    else
        popEncoding_Change();
    lstFileData->viewport()->update();
}

// ==== Reading =====================================================================================

bool ViewImportBorrowersTextFile::LoadFile(const FolderItem& file)
{
    if (file.isNull())
        return false;
    const QByteArray encoding = popEncoding->currentData().toString().toLatin1();
    QString text;
    if (!FolderItemExtension::ReadContentsSmartQOZ(file, text, encoding, true, true, true))
        return false;
    if (text.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("The chosen file was empty!\n\nPlease choose an alternative file to import."),
                               false, true, false, nullptr);
        return false;
    }
    FWorkingFile = file;
    sFileData = text;
    ParseFileData();
    return true;
}

QString ViewImportBorrowersTextFile::DelimiterOf(const PopupMenuQOZ* menu, const TextFieldUndo* other) const
{
    const QString row = menu->currentIndex() >= 0 ? menu->currentText() : QString();
    if (row == QLatin1String("Comma"))
        return QStringLiteral(",");
    if (row == QLatin1String("Space"))
        return QStringLiteral(" ");
    if (row == QLatin1String("Tab"))
        return QStringLiteral("\t");
    if (row == QLatin1String("Linebreak"))
        return FolderItemExtension::LineEndQOZ();
    if (row == QLatin1String("Other:"))
        return other->text();
    return QString();
}

void ViewImportBorrowersTextFile::ParseFileData()
{
    const bool was = assigningValues;
    assigningValues = true;
    xLoadedRecords = GenericImportRecord::ParseDelimitedText(sFileData,
                                                             DelimiterOf(popTextRecordDelimiter, txtTextRecordDelimiter),
                                                             DelimiterOf(popTextFieldDelimiter, txtTextFieldDelimiter),
                                                             chkStripQuotes->isChecked());
    goRecord(0);
    assigningValues = was;
}

void ViewImportBorrowersTextFile::popTextRecordDelimiter_Change()
{
    txtTextRecordDelimiter->setVisible(popTextRecordDelimiter->currentText() == QLatin1String("Other:"));
    if (!assigningValues)
        ParseFileData();
}

void ViewImportBorrowersTextFile::popTextFieldDelimiter_Change()
{
    const bool was = assigningValues;
    assigningValues = true;
    txtTextFieldDelimiter->setVisible(popTextFieldDelimiter->currentText() == QLatin1String("Other:"));
    assigningValues = was;
    if (!assigningValues)
        ParseFileData();
}

void ViewImportBorrowersTextFile::popEncoding_Change()
{
    if (!assigningValues && !FWorkingFile.isNull() && !LoadFile(FWorkingFile)) {
        // The page keeps the records read with the row shown before: that row is shown again,
        // so that an import never stores them under a row they were not read with.
        const bool was = assigningValues;
        assigningValues = true;
        popEncoding->setCurrentIndex(mEncodingRowShown);
        assigningValues = was;
        return;
    }
    mEncodingRowShown = popEncoding->currentIndex();
}

void ViewImportBorrowersTextFile::btnImportChoose_Action()
{
    LoadFile(FolderItemExtension::GetOpenFileQOZ(QStringLiteral("Choose a Text File"), QString()));
}

// ==== Record browser and destinations =============================================================

void ViewImportBorrowersTextFile::goRecord(qint64 index)
{
    RecordBrowser->ShowRecord(index);
}

QString ViewImportBorrowersTextFile::DestinationCaption(qint64 row) const
{
    return RecordBrowser->DestinationCaption(row);
}

void ViewImportBorrowersTextFile::SetDestination(qint64 row, const QString& destination)
{
    RecordBrowser->SetDestination(row, destination);
}

// ==== The import ==================================================================================

void ViewImportBorrowersTextFile::btnImport_Action()
{
    if (xThreadImportText || xLoadedRecords.isEmpty())
        return;
    xThreadImportText = ThreadFactoryForTests() ? ThreadFactoryForTests()() : std::make_unique<ThreadImportGeneral>();
    xThreadImportText->StartRecord = chkImportSingle->isChecked() ? RecordBrowser->CurrentRecord() : -1;
    // The thread reads its own copies: showing this page again resets the page's destinations.
    xThreadImportText->FieldDestinations = xFieldAssignedDestinations;
    xThreadImportText->LoadedRecords = xLoadedRecords;
    xThreadImportText->start();
    lblBigText->setText(QStringLiteral("Importing Borrowers..."));
    progImporting->setRange(0, 0);
    panMain->setCurrentIndex(1);
    btnImportStop->setEnabled(true);
    tmrCheckThreadFinished->start();
}

void ViewImportBorrowersTextFile::btnImportStop_Action()
{
    btnImportStop->setEnabled(false);
    if (xThreadImportText)
        xThreadImportText->AskedToStop = true;
}

void ViewImportBorrowersTextFile::tmrCheckThreadFinished_Action()
{
    if (!xThreadImportText) {
        tmrCheckThreadFinished->stop();
        return;
    }
    ThreadImportGeneral* thread = xThreadImportText.get();
    const auto result = thread->ServicePause([this, thread](qint64 reason) {
        if (reason == -1) {
            lblBigText->setText(thread->LastMajorStatus);
            progImporting->setMaximum(int(thread->ProgressMaximum));
            progImporting->setValue(int(thread->ProgressValue));
        }
    });
    if (result == ThreadQOZ::ServiceResult::Ended)
        finishImport();
}

void ViewImportBorrowersTextFile::finishImport()
{
    tmrCheckThreadFinished->stop();
    std::unique_ptr<ThreadImportGeneral> thread = std::move(xThreadImportText);
    auto* host = qobject_cast<wndBorrowImport*>(window());
    // Only a run that went through to its end is taken; a stopped or failed one adds nothing.
    if (thread->Finished && !thread->AskedToStop) {
        wndBorrowImport::MergeBorrowers(host ? host->wParent() : nullptr, thread->xImportedAccounts, {});
        if (host)
            host->CloseAfterFinishedRun();
        return;
    }
    panMain->setCurrentIndex(0);
    if (thread->HadErrors)
        CoreBasicUI::MsgBoxQOZ(thread->ErrorMessage, false, true, false, nullptr);
}
