#include "ccImportPedia.h"

#include "ImportHost.h"
#include "ThreadBrujiImport.h"
#include "wndImport.h"

#include "LibraryDocument.h"

#include "CorePreferences.h"
#include "FolderItemExtension.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

std::function<std::unique_ptr<ThreadBrujiImport>()>& ccImportPedia::ThreadFactoryForTests()
{
    static std::function<std::unique_ptr<ThreadBrujiImport>()> factory;
    return factory;
}

QString ccImportPedia::NotDetectedText()
{
    return QStringLiteral(
        "Stackhaven could not detect any Bookpedia, CDpedia, DVDpedia, or Gamepedia databases on this computer.");
}

QString ccImportPedia::DetectedText()
{
    return QStringLiteral("Stackhaven has detected one or more Bruji-brand (ie. DVDpedia) databases on this computer!");
}

ccImportPedia::ccImportPedia(QWidget* parent)
    : ImportWorkerPaneQOZ(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    AnswerPausesAtOnce = false;
    QWidget* options = pageOptions;

    lblBrujiDetect = new QLabel(NotDetectedText(), options);
    lblBrujiDetect->setTextFormat(Qt::PlainText);
    lblBrujiDetect->setWordWrap(true);
    lblBrujiDetect->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblBrujiDetect->setGeometry(20, 14, 510, 34);

    const auto box = [options](const QString& caption, int top, int width) {
        auto* b = new QCheckBox(caption, options);
        b->setGeometry(20, top, width, 20);
        b->setEnabled(false);
        b->setChecked(false);
        return b;
    };
    const auto locateButton = [options](int top) {
        auto* b = new QPushButton(QStringLiteral("Locate..."), options);
        b->setGeometry(150, top, 89, 20);
        b->setVisible(false);
        return b;
    };
    chkBookpedia = box(QStringLiteral("Bookpedia 5.x"), 68, 118);
    btnLocateBook = locateButton(68);
    btnLocateCD = locateButton(96);
    btnLocateDVD = locateButton(124);
    btnLocateGame = locateButton(152);
    chkCDpedia = box(QStringLiteral("CDpedia 5.x"), 96, 118);
    chkDVDpedia = box(QStringLiteral("DVDpedia 5.x"), 124, 118);
    chkGamepedia = box(QStringLiteral("Gamepedia 5.x"), 152, 118);
    chkBrujiImages = box(QStringLiteral("Import images"), 200, 172);
    btnImportBruji = new QPushButton(QStringLiteral("Import"), options);
    btnImportBruji->setGeometry(450, 460, 80, 20);
    btnImportBruji->setDefault(true);
    btnImportBruji->setEnabled(false);
    chkBrujiIgnoreDuplicates = box(QStringLiteral("Ignore duplicates"), 228, 172);

    Separator1 = new QFrame(options);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(20, 184, 510, 4);

    setTabOrder(chkBookpedia, btnLocateBook);
    setTabOrder(btnLocateBook, chkCDpedia);
    setTabOrder(chkCDpedia, btnLocateCD);
    setTabOrder(btnLocateCD, chkDVDpedia);
    setTabOrder(chkDVDpedia, btnLocateDVD);
    setTabOrder(btnLocateDVD, chkGamepedia);
    setTabOrder(chkGamepedia, btnLocateGame);
    setTabOrder(btnLocateGame, chkBrujiImages);
    setTabOrder(chkBrujiImages, chkBrujiIgnoreDuplicates);
    setTabOrder(chkBrujiIgnoreDuplicates, btnImportBruji);

    // Every box writes its setting when it changes, except while the page loads itself.
    const QList<QPair<QCheckBox*, const char*>> settings = {
        {chkBookpedia, "ImportBrujiDataBookpedia"}, {chkCDpedia, "ImportBrujiDataCDpedia"},
        {chkDVDpedia, "ImportBrujiDVDpedia"},       {chkGamepedia, "ImportBrujiGamepedia"},
        {chkBrujiImages, "ImportBrujiImages"},      {chkBrujiIgnoreDuplicates, "ImportBrujiIgnoreDuplicates"}};
    for (const auto& [checkBox, key] : settings) {
        const QString settingKey = QString::fromLatin1(key);
        connect(checkBox, &QCheckBox::toggled, this, [this, settingKey](bool value) {
            if (!assigning_values)
                CorePreferences::SetPrefsValue(settingKey, value, false);
        });
    }
    for (const StoreRow& row : storeRows()) {
        QPushButton* button = row.locate;
        connect(button, &QPushButton::clicked, this, [this, button] {
            for (const StoreRow& r : storeRows()) {
                if (r.locate == button)
                    locate(r);
            }
        });
    }
    connect(btnImportBruji, &QPushButton::clicked, this, &ccImportPedia::btnImportBruji_Action);
}

ccImportPedia::~ccImportPedia() = default;

QList<ccImportPedia::StoreRow> ccImportPedia::storeRows()
{
    return {{chkBookpedia, btnLocateBook, &BookpediaDB, "ImportBrujiDataBookpedia", "Locate Bookpedia Database"},
            {chkCDpedia, btnLocateCD, &CDpediaDB, "ImportBrujiDataCDpedia", "Locate CDpedia Database"},
            {chkDVDpedia, btnLocateDVD, &DVDpediaDB, "ImportBrujiDVDpedia", "Locate DVDpedia Database"},
            {chkGamepedia, btnLocateGame, &GamepediaDB, "ImportBrujiGamepedia", "Locate Gamepedia Database"}};
}

void ccImportPedia::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    BookpediaDB = ThreadBrujiImport::GetFile_Bookpedia();
    CDpediaDB = ThreadBrujiImport::GetFile_CDPedia();
    DVDpediaDB = ThreadBrujiImport::GetFile_DVDPedia();
    GamepediaDB = ThreadBrujiImport::GetFile_GamePedia();
    chkBookpedia->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiDataBookpedia")));
    chkCDpedia->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiDataCDpedia")));
    chkDVDpedia->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiDVDpedia")));
    chkGamepedia->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiGamepedia")));
    chkBrujiIgnoreDuplicates->setChecked(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiIgnoreDuplicates")));
    chkBrujiImages->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiImages")));
    UpdateControlStatus();
    assigning_values = was;
}

void ccImportPedia::UpdateControlStatus()
{
    bool found = false;
    for (const StoreRow& row : storeRows()) {
        const bool exists = !row.file->isNull() && row.file->exists() && !row.file->isDirectory();
        if (exists) {
            row.box->setEnabled(true);
            row.box->setChecked(true);
            found = true;
        }
        // A store not found can be pointed to by hand.
        row.locate->setVisible(!exists);
    }
    chkBrujiImages->setEnabled(found);
    chkBrujiIgnoreDuplicates->setEnabled(found);
    btnImportBruji->setEnabled(found);
    if (found)
        lblBrujiDetect->setText(DetectedText());
}

void ccImportPedia::locate(const StoreRow& row)
{
    const FolderItem chosen =
        FolderItemExtension::GetOpenFileQOZ(QString::fromLatin1(row.locateTitle), QString(), FolderItem(), {});
    if (chosen.isNull())
        return;
    *row.file = chosen;
    row.box->setEnabled(true);
    row.box->setChecked(true);
    // The box may have been ticked already, which writes nothing: the choice is stored either way.
    CorePreferences::SetPrefsValue(QString::fromLatin1(row.settingKey), true, false);
    const bool anyEnabled = chkBookpedia->isEnabled() || chkCDpedia->isEnabled() || chkDVDpedia->isEnabled()
        || chkGamepedia->isEnabled();
    btnImportBruji->setEnabled(anyEnabled);
    chkBrujiImages->setEnabled(anyEnabled);
    chkBrujiIgnoreDuplicates->setEnabled(anyEnabled);
    row.locate->setVisible(false);
}

void ccImportPedia::btnImportBruji_Action()
{
    if (xThreadImport)
        return;
    lblBigText->setText(QStringLiteral("Importing..."));
    progImporting->setRange(0, 0);
    std::unique_ptr<ThreadBrujiImport> thread =
        ThreadFactoryForTests() ? ThreadFactoryForTests()() : std::make_unique<ThreadBrujiImport>();
    // The duplicate check gets copies of the library's key texts: the library may change while the
    // worker runs.
    auto* importWindow = qobject_cast<wndImport*>(window());
    if (ImportHost* host = importWindow ? importWindow->Host() : nullptr)
        thread->xExistingItemKeys = ThreadBrujiImport::KeysOf(host->ImportHostDocument().xInventoryItems());
    // Only a store whose box is ticked and enabled is read: a disabled box stands for a store that
    // is neither at its default place nor located.
    thread->FBookpedia = chkBookpedia->isChecked() && chkBookpedia->isEnabled() ? BookpediaDB : FolderItem();
    thread->FCDpedia = chkCDpedia->isChecked() && chkCDpedia->isEnabled() ? CDpediaDB : FolderItem();
    thread->FDVDpedia = chkDVDpedia->isChecked() && chkDVDpedia->isEnabled() ? DVDpediaDB : FolderItem();
    thread->FGamepedia = chkGamepedia->isChecked() && chkGamepedia->isEnabled() ? GamepediaDB : FolderItem();
    StartImport(std::move(thread));
}

void ccImportPedia::TakeOver(ThreadQOZ& thread, ImportHost* host)
{
    TakeNewRecords(host, static_cast<ThreadBrujiImport&>(thread).xNewRecords);
}

QString ccImportPedia::CompletionNote(const ThreadQOZ& thread) const
{
    return ThreadBrujiImport::SkippedDuplicatesNote(static_cast<const ThreadBrujiImport&>(thread).SkippedDuplicates);
}
