#include "ViewImportBorrowersTextFile.h"

#include "LendingHost.h"
#include "LendingWindowParts.h"
#include "ThreadImportGeneral.h"
#include "wndBorrowImport.h"

#include "CoreBasicUI.h"
#include "EngineWidgets.h"
#include "ExtensionGraphicsDraw.h"
#include "FolderItemExtension.h"
#include "PopupMenuQOZ.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"
#include "TK3BorrowerAccount.h"
#include "TextFieldUndo.h"
#include "UtilityButtonBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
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
    lstFileData = new SidebarListbox(mapping);
    lstFileData->setGeometry(20, 51, 510, 326);
    lstFileData->SetColumnCount(2);
    lstFileData->SetHasHeader(true);
    lstFileData->SetHeaderAt(0, QStringLiteral("Content"));
    lstFileData->SetHeaderAt(1, QStringLiteral("Map To"));
    lstFileData->SetBackgroundStyle(1);
    lstFileData->SetDefaultRowHeight(20);
    lstFileData->SetAllowResizableColumns(false);
    LendingWindowParts::KeepColumnWidths(lstFileData, QStringLiteral("*,*"));
    lstFileData->events.CellClick = [this](qint64 row, qint64 column, qint64 x, qint64 y) {
        return lstFileData_CellClick(row, column, x, y);
    };
    lstFileData->events.KeyDown = [this](const QString& key) { return lstFileData_KeyDown(key); };
    lstFileData->events.CellTextPaint = [](SidebarListboxGraphics&, qint64 row, qint64 column, qint64, qint64) {
        return column == 1 && row >= 0 && row < kDestinations;
    };
    lstFileData->events.CellBackgroundPaint = [this](SidebarListboxGraphics& g, qint64 row, qint64 column) {
        if (column == 1 && row >= 0 && row < kDestinations && row < lstFileData->ListCount()) {
            const qint64 scale = qMax<qint64>(1, qint64(devicePixelRatioF()));
            ExtensionGraphics::DrawFlatPopupQOZ(g.Painter(), 4, qint64((lstFileData->DefaultRowHeight() - 18) / 2), scale,
                                                DestinationCaption(row), nullptr, -1, -1, 0, false, true, true);
        }
        return false;
    };
    // A heading neither sorts nor changes anything: the rows stay in field order.
    lstFileData->events.HeaderPressed = [this](qint64) {
        lstFileData->SetSortingColumn(-1);
        return true;
    };

    const QColor border(184, 184, 184);
    btnRecordBrowserPrevious = new UtilityButtonBar(mapping);
    btnRecordBrowserPrevious->setGeometry(20, 377, 32, 23);
    btnRecordBrowserPrevious->IsButton = true;
    btnRecordBrowserPrevious->HasLeftBorder = true;
    btnRecordBrowserPrevious->HasBottomBorder = true;
    btnRecordBrowserPrevious->SetBorderColor(border);
    btnRecordBrowserPrevious->SetCaption(QStringLiteral("\u25C2"));
    btnRecordBrowserPrevious->setEnabled(false);
    cvsRecordBrowser = new UtilityButtonBar(mapping);
    cvsRecordBrowser->setGeometry(52, 377, 446, 23);
    cvsRecordBrowser->HasLeftBorder = true;
    cvsRecordBrowser->HasRightBorder = true;
    cvsRecordBrowser->HasBottomBorder = true;
    cvsRecordBrowser->SetBorderColor(border);
    cvsRecordBrowser->SetCaptionAlignment(1);
    cvsRecordBrowser->SetCaption(QStringLiteral("Record 0 of 0"));
    btnRecordBrowserNext = new UtilityButtonBar(mapping);
    btnRecordBrowserNext->setGeometry(498, 377, 32, 23);
    btnRecordBrowserNext->IsButton = true;
    btnRecordBrowserNext->HasRightBorder = true;
    btnRecordBrowserNext->HasBottomBorder = true;
    btnRecordBrowserNext->SetBorderColor(border);
    btnRecordBrowserNext->SetCaption(QStringLiteral("\u25B8"));
    btnRecordBrowserNext->setEnabled(false);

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
    connect(btnRecordBrowserPrevious, &UtilityButtonBar::Action, this, [this] { goRecord(iCurrentRecord - 1); });
    connect(btnRecordBrowserNext, &UtilityButtonBar::Action, this, [this] { goRecord(iCurrentRecord + 1); });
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

void ViewImportBorrowersTextFile::LoadFile(const FolderItem& file)
{
    if (file.isNull())
        return;
    const QByteArray encoding = popEncoding->currentData().toString().toLatin1();
    QString text;
    if (!FolderItemExtension::ReadContentsSmartQOZ(file, text, encoding, true, true, true))
        return;
    if (text.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("The chosen file was empty!\n\nPlease choose an alternative file to import."),
                               false, true, false, nullptr);
        return;
    }
    FWorkingFile = file;
    sFileData = text;
    ParseFileData();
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
    if (assigningValues)
        return;
    LoadFile(FWorkingFile);
}

void ViewImportBorrowersTextFile::btnImportChoose_Action()
{
    LoadFile(FolderItemExtension::GetOpenFileQOZ(QStringLiteral("Choose a Text File"), QString()));
}

// ==== Record browser and destinations =============================================================

void ViewImportBorrowersTextFile::goRecord(qint64 index)
{
    iCurrentRecord = index;
    lstFileData->RemoveAllRows();
    if (index < 0 || index >= xLoadedRecords.size()) {
        cvsRecordBrowser->SetCaption(QStringLiteral("Record 0 of 0"));
        btnImport->setEnabled(false);
        btnRecordBrowserPrevious->setEnabled(false);
        btnRecordBrowserNext->setEnabled(false);
        return;
    }
    cvsRecordBrowser->SetCaption(QStringLiteral("Record %1 of %2").arg(index + 1).arg(xLoadedRecords.size()));
    btnImport->setEnabled(true);
    lstFileData->BeginBulkLoadQOZ();
    for (const QString& field : xLoadedRecords.at(index).Fields)
        lstFileData->AddRow(QStringList{field, QString()});
    lstFileData->EndBulkLoadQOZ();
    btnRecordBrowserPrevious->setEnabled(index != 0);
    btnRecordBrowserNext->setEnabled(index != xLoadedRecords.size() - 1);
}

QString ViewImportBorrowersTextFile::DestinationCaption(qint64 row) const
{
    if (row < 0 || row >= kDestinations)
        return QString();
    const QString& destination = xFieldAssignedDestinations.at(row);
    return destination.isEmpty() ? QStringLiteral("Nowhere") : TK3BorrowerAccount::DataProvider2English(destination);
}

void ViewImportBorrowersTextFile::SetDestination(qint64 row, const QString& destination)
{
    if (row < 0 || row >= kDestinations)
        return;
    xFieldAssignedDestinations[row] = destination;
    lstFileData->InvalidateCell(row, 0);
    lstFileData->InvalidateCell(row, 1);
}

bool ViewImportBorrowersTextFile::lstFileData_CellClick(qint64 row, qint64 column, qint64 x, qint64 y)
{
    if (row != -1 && (QApplication::keyboardModifiers() & Qt::ControlModifier)) {
        lstFileData->SetSelected(row, !lstFileData->Selected(row));
        return true;
    }
    if (row < 0 || row >= kDestinations || column != 1)
        return false;
    lstFileData->SetListIndex(row);
    QMenu menu;
    menu.addAction(QStringLiteral("Nowhere"))->setData(QString());
    menu.addSeparator();
    for (const QString& key : TK3BorrowerAccount::GetAllDataProviders(false, true, true))
        menu.addAction(TK3BorrowerAccount::DataProvider2English(key))->setData(key);
    const QAction* chosen = menu.exec(QCursor::pos() - QPoint(int(x), int(y)));
    if (chosen)
        SetDestination(row, chosen->data().toString());
    return true;
}

bool ViewImportBorrowersTextFile::lstFileData_KeyDown(const QString& key)
{
    if (key.size() != 1 || (key.at(0).unicode() != 8 && key.at(0).unicode() != 127))
        return false;
    const qint64 row = lstFileData->ListIndex();
    if (row < 0 || row >= kDestinations)
        return false;
    SetDestination(row, QString());
    return true;
}

// ==== The import ==================================================================================

void ViewImportBorrowersTextFile::btnImport_Action()
{
    if (xThreadImportText || xLoadedRecords.isEmpty())
        return;
    xThreadImportText = ThreadFactoryForTests() ? ThreadFactoryForTests()() : std::make_unique<ThreadImportGeneral>();
    xThreadImportText->StartRecord = chkImportSingle->isChecked() ? iCurrentRecord : -1;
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
            host->close();
        return;
    }
    panMain->setCurrentIndex(0);
    if (thread->HadErrors)
        CoreBasicUI::MsgBoxQOZ(thread->ErrorMessage, false, true, false, nullptr);
}
