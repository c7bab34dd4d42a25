#include "ccImportDelimitedPane.h"

#include "EngineWidgets.h"
#include "FileType.h"
#include "FolderItemExtension.h"
#include "ImportRecordBrowser.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldDataProviders.h"
#include "PopupMenuQOZ.h"
#include "SidebarListbox.h"
#include "TK3Record.h"
#include "ThreadGenericImporter.h"
#include "wndImportText_CustomField.h"

#include "Dictionary.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

namespace {

QFrame* separator(QWidget* parent, int x, int y, int w)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(x, y, w, 4);
    return line;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& frame, bool bold, Qt::Alignment alignment)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(frame);
    l->setAlignment(alignment | Qt::AlignVCenter);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

std::function<std::unique_ptr<ThreadGenericImporter>()>& ccImportDelimitedPane::ThreadFactoryForTests()
{
    static std::function<std::unique_ptr<ThreadGenericImporter>()> factory;
    return factory;
}

ccImportDelimitedPane::ccImportDelimitedPane(QWidget* parent, const QString& headline, const QString& encodingCaption,
                                             const QString& contentHeading, bool withAdvanced)
    : ImportWorkerPaneQOZ(parent)
{
    AnswerPausesAtOnce = false;
    xFieldAssignedNames = QStringList(kDestinations, QString());
    QWidget* setup = pageOptions;

    lblHeadline = label(setup, headline, QRect(20, 14, 510, 17), true, Qt::AlignLeft);
    btnImportChoose = new QPushButton(QStringLiteral("Open File..."), setup);
    btnImportChoose->setGeometry(20, 51, 99, 20);
    label(setup, encodingCaption, QRect(131, 53, 105, 17), false, Qt::AlignRight);
    popEncoding = new PopupMenuQOZ(setup);
    popEncoding->setGeometry(243, 51, 287, 20);
    label(setup, QStringLiteral("Item Type:"), QRect(131, 81, 105, 17), false, Qt::AlignRight);
    popItemType = new PopupMenuQOZ(setup);
    popItemType->setGeometry(243, 79, 180, 20);
    separator(setup, 20, 111, 510);

    RecordBrowser = new ImportRecordBrowser(xBasicLoadedRecords, xFieldAssignedNames, contentHeading, setup);
    RecordBrowser->setGeometry(20, 127, 510, 273);
    RecordBrowser->DestinationName = [](const QString& key) { return ItemFieldCatalogue::DataProvider2English(key); };
    RecordBrowser->ChooseDestination = [this](qint64 row, const QPoint& origin) { chooseDestination(row, origin); };
    lstData = RecordBrowser->List();
    lstData->SetColumnWidths(QStringLiteral("306,200"));
    btnRecordBrowserPrevious = RecordBrowser->PreviousButton();
    cvsRecordBrowser = RecordBrowser->CaptionBar();
    btnRecordBrowserNext = RecordBrowser->NextButton();

    chkImportSingle = new QCheckBox(QStringLiteral("Only import this one record"), setup);
    chkImportSingle->setGeometry(20, 412, 403, 20);
    separator(setup, 20, 444, 510);
    if (withAdvanced) {
        btnAdvanced = new QPushButton(QStringLiteral("Advanced..."), setup);
        btnAdvanced->setGeometry(20, 460, 102, 20);
    }
    btnImport = new QPushButton(QStringLiteral("Import"), setup);
    btnImport->setGeometry(450, 460, 80, 20);
    btnImport->setDefault(true);
    btnImport->setEnabled(false);

    // These pages place their progress page lower and show its status in bold at the text size.
    lblBigText->setGeometry(50, 171, 449, 19);
    QFont status = setup->font();
    status.setBold(true);
    lblBigText->setFont(status);
    progImporting->setGeometry(50, 202, 449, 20);
    btnImportStop->setGeometry(181, 234, 187, 20);

    connect(btnImportChoose, &QPushButton::clicked, this, &ccImportDelimitedPane::btnImportChoose_Action);
    connect(popEncoding, &QComboBox::currentIndexChanged, this, &ccImportDelimitedPane::popEncoding_Change);
    connect(popItemType, &QComboBox::currentIndexChanged, this, &ccImportDelimitedPane::popItemType_Change);
    connect(RecordBrowser, &ImportRecordBrowser::RecordShown, btnImport, &QPushButton::setEnabled);
    connect(btnImport, &QPushButton::clicked, this, &ccImportDelimitedPane::btnImport_Action);
}

ccImportDelimitedPane::~ccImportDelimitedPane() = default;

void ccImportDelimitedPane::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    if (popItemType->count() == 0) {
        const Dictionary kinds = TK3Record::GetAllRecordTypes();
        for (const Dictionary::Entry& entry : kinds.entries())
            popItemType->AddRowWithTagQOZ(entry.value.toString(), entry.key);
    }
    // Choosing the first kind again clears the destinations only when that changes the choice.
    popItemType->setCurrentIndex(0);
    if (popEncoding->count() == 0)
        Engine::PopulateEncodings(popEncoding);
    popEncoding->setCurrentIndex(0);
    assigning_values = was;
}

QByteArray ccImportDelimitedPane::ChosenEncoding() const
{
    return popEncoding->currentData().toString().toLatin1();
}

void ccImportDelimitedPane::ClearDestinations()
{
    xFieldAssignedNames = QStringList(kDestinations, QString());
}

void ccImportDelimitedPane::btnImportChoose_Action()
{
    const FolderItem file = FolderItemExtension::GetOpenFileQOZ(OpenDialogTitle(), QString());
    LoadFile(file);
}

void ccImportDelimitedPane::popEncoding_Change()
{
    if (!assigning_values && !FWorkingFile.isNull() && !LoadFile(FWorkingFile)) {
        // The page keeps the records read with the row shown before: that row is shown again,
        // so that an import never stores them under a row they were not read with.
        const bool was = assigning_values;
        assigning_values = true;
        popEncoding->setCurrentIndex(mEncodingRowShown);
        assigning_values = was;
        return;
    }
    mEncodingRowShown = popEncoding->currentIndex();
}

void ccImportDelimitedPane::popItemType_Change()
{
    ClearDestinations();
    ShowRecord(RecordBrowser->CurrentRecord());
}

void ccImportDelimitedPane::ShowRecord(qint64 index)
{
    RecordBrowser->ShowRecord(index);
}

QString ccImportDelimitedPane::DestinationCaption(qint64 row) const
{
    return RecordBrowser->DestinationCaption(row);
}

void ccImportDelimitedPane::SetDestination(qint64 row, const QString& destination)
{
    RecordBrowser->SetDestination(row, destination);
}

void ccImportDelimitedPane::chooseDestination(qint64 row, const QPoint& origin)
{
    QMenu menu;
    QAction* custom = menu.addAction(QStringLiteral("Set Custom Field..."));
    custom->setData(QStringLiteral("SETCUSTOMFIELD"));
    menu.addSeparator();
    const ItemFieldDataProviders catalogue;
    Engine::PopulatePopup(&menu, 1, -1, false, {}, catalogue);
    QAction* chosen = menu.exec(origin);
    if (!chosen)
        return;
    const QString tag = chosen->data().toString();
    if (tag == QLatin1String("SETCUSTOMFIELD"))
        chooseCustomField(row);
    else if (tag != QLatin1String("-1"))
        SetDestination(row, tag);
}

void ccImportDelimitedPane::chooseCustomField(qint64 row)
{
    auto* dialog = new wndImportText_CustomField();
    dialog->wParent = this;
    QPointer<wndImportText_CustomField> guard(dialog);
    mCustomFieldDialogs.append(guard);
    dialog->ShowModalWithin(window());
    if (!guard)
        return;
    const QString choice = dialog->TheChoice;
    dialog->deleteLater();
    if (!choice.isEmpty())
        SetDestination(row, choice);
}

void ccImportDelimitedPane::btnImport_Action()
{
    if (xThreadImport || xBasicLoadedRecords.isEmpty())
        return;
    std::unique_ptr<ThreadGenericImporter> thread =
        ThreadFactoryForTests() ? ThreadFactoryForTests()() : std::make_unique<ThreadGenericImporter>();
    // The thread gets copies: the rows and destinations may change on this page while it runs.
    thread->xPreloadedRecords = xBasicLoadedRecords;
    thread->DestRecordType = popItemType->currentData().toLongLong();
    thread->DestinationFieldNames = xFieldAssignedNames;
    if (chkImportSingle->isChecked()) {
        thread->StartRecord = qBound<qint64>(0, RecordBrowser->CurrentRecord(), xBasicLoadedRecords.size() - 1);
        thread->LastRecord = thread->StartRecord;
    } else {
        thread->StartRecord = 0;
        thread->LastRecord = xBasicLoadedRecords.size() - 1;
    }
    StartImport(std::move(thread));
}

void ccImportDelimitedPane::TakeOver(ThreadQOZ& thread, ImportHost* host)
{
    TakeNewRecords(host, static_cast<ThreadGenericImporter&>(thread).xNewRecords);
}

QString ccImportDelimitedPane::CompletionNote(const ThreadQOZ&) const
{
    return {};
}

void ccImportDelimitedPane::PaneClosing()
{
    for (const QPointer<wndImportText_CustomField>& dialog : std::as_const(mCustomFieldDialogs)) {
        if (dialog)
            dialog->close();
    }
    mCustomFieldDialogs.clear();
}
