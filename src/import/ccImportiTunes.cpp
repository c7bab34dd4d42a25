#include "ccImportiTunes.h"

#include "AlertCanvas.h"
#include "ImportHost.h"
#include "ThreadTunesImport.h"
#include "wndImport.h"

#include "CorePreferences.h"
#include "FolderItemExtension.h"
#include "LibraryDocument.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>

namespace {

const QString kTunesIgnoreDuplicates = QStringLiteral("ImportTunesIgnoreDuplicates");
const QString kIncludeImages = QStringLiteral("ImportTunesIncludeImages");

FolderItem musicFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return path.isEmpty() ? FolderItem() : FolderItem(path);
}

QLabel* smallLabel(QWidget* parent, const QString& text, const QRect& frame, bool wrap)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

} // namespace

std::function<std::unique_ptr<ThreadTunesImport>()>& ccImportiTunes::ThreadFactoryForTests()
{
    static std::function<std::unique_ptr<ThreadTunesImport>()> factory;
    return factory;
}

ccImportiTunes::ccImportiTunes(QWidget* parent)
    : ImportWorkerPaneQOZ(parent)
{
    chkTunesIgnoreDuplicates = new QCheckBox(QStringLiteral("Ignore duplicates"), pageOptions);
    chkTunesIgnoreDuplicates->setGeometry(20, 20, 192, 20);
    btnLocateTunes = new QPushButton(QStringLiteral("Locate iTunes Library File..."), pageOptions);
    btnLocateTunes->setGeometry(44, 161, 196, 20);
    chkTunesImportImages = new QCheckBox(QStringLiteral("Include album artwork"), pageOptions);
    chkTunesImportImages->setGeometry(20, 48, 192, 20);
    // The library file holds no artwork: the box only shows the stored choice.
    chkTunesImportImages->setEnabled(false);
    lblSmallInfo = smallLabel(pageOptions, QStringLiteral("This will increase memory usage and import time."),
                              QRect(62, 77, 361, 14), false);
    btnImportTunes = new QPushButton(QStringLiteral("Import Albums"), pageOptions);
    btnImportTunes->setGeometry(413, 460, 117, 20);
    btnImportTunes->setDefault(true);
    btnImportTunes->setEnabled(false);
    cvsTunesAlert = new AlertCanvas(pageOptions);
    cvsTunesAlert->setGeometry(38, 76, 16, 16);
    cvsTunesXMLAlert = new AlertCanvas(pageOptions);
    cvsTunesXMLAlert->setGeometry(20, 120, 16, 16);
    lblXMLInfo = smallLabel(pageOptions,
                            QStringLiteral("The \"iTunes Music Library.xml\" file is only present when the feature to "
                                           "\"Share iTunes Library XML with other applications\" is enabled in the "
                                           "iTunes Preferences window."),
                            QRect(44, 121, 484, 28), true);
    sepTunes = new QFrame(pageOptions);
    sepTunes->setFrameShape(QFrame::HLine);
    sepTunes->setFrameShadow(QFrame::Sunken);
    sepTunes->setGeometry(20, 104, 510, 4);

    setTabOrder(chkTunesIgnoreDuplicates, chkTunesImportImages);
    setTabOrder(chkTunesImportImages, btnLocateTunes);
    setTabOrder(btnLocateTunes, btnImportTunes);

    connect(chkTunesIgnoreDuplicates, &QCheckBox::toggled, this, &ccImportiTunes::chkTunesIgnoreDuplicates_Action);
    connect(chkTunesImportImages, &QCheckBox::toggled, this, &ccImportiTunes::chkTunesImportImages_Action);
    connect(btnLocateTunes, &QPushButton::clicked, this, &ccImportiTunes::btnLocateTunes_Action);
    connect(btnImportTunes, &QPushButton::clicked, this, &ccImportiTunes::btnImportTunes_Action);
}

ccImportiTunes::~ccImportiTunes() = default;

void ccImportiTunes::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    sepTunes->setVisible(true);
    cvsTunesXMLAlert->setVisible(true);
    lblXMLInfo->setVisible(true);
    btnImportTunes->setEnabled(false);
    btnLocateTunes->setVisible(true);
    if (TunesDB.isNull())
        TunesDB = FolderItemExtension::GetSubFolderItemQOZ(
            musicFolder(), {QStringLiteral("iTunes"), QStringLiteral("iTunes Music Library.xml")});
    if (!TunesDB.isNull() && TunesDB.exists()) {
        sepTunes->setVisible(false);
        cvsTunesXMLAlert->setVisible(false);
        lblXMLInfo->setVisible(false);
        btnImportTunes->setEnabled(true);
        btnLocateTunes->setVisible(false);
    }
    chkTunesIgnoreDuplicates->setChecked(CorePreferences::GetPrefsBoolValue(kTunesIgnoreDuplicates));
    chkTunesImportImages->setChecked(CorePreferences::GetPrefsBoolValue(kIncludeImages));
    assigning_values = was;
}

void ccImportiTunes::chkTunesIgnoreDuplicates_Action()
{
    if (!assigning_values)
        CorePreferences::SetPrefsValue(kTunesIgnoreDuplicates, chkTunesIgnoreDuplicates->isChecked(), false);
}

void ccImportiTunes::chkTunesImportImages_Action()
{
    if (!assigning_values)
        CorePreferences::SetPrefsValue(kIncludeImages, chkTunesImportImages->isChecked(), false);
}

void ccImportiTunes::btnLocateTunes_Action()
{
    const FolderItem start = FolderItemExtension::GetSubFolderItemQOZ(musicFolder(), {QStringLiteral("iTunes")});
    const FolderItem chosen = FolderItemExtension::GetOpenFileQOZ(
        QStringLiteral("Locate iTunes Database"), QStringLiteral("Usually called iTunes Music Library.xml in Music/iTunes/"),
        start, {});
    if (chosen.isNull())
        return;
    TunesDB = chosen;
    ConfigureControls();
    btnLocateTunes->setVisible(false);
}

void ccImportiTunes::btnImportTunes_Action()
{
    if (xThreadImport)
        return;
    std::unique_ptr<ThreadTunesImport> thread =
        ThreadFactoryForTests() ? ThreadFactoryForTests()() : std::make_unique<ThreadTunesImport>();
    thread->FTunesDB = TunesDB;
    // The library's albums are read here, on the main thread, before the worker starts: the worker
    // only ever sees this copy of their keys.
    thread->IgnoreDuplicates = CorePreferences::GetPrefsBoolValue(kTunesIgnoreDuplicates);
    auto* importWindow = qobject_cast<wndImport*>(window());
    if (ImportHost* host = importWindow ? importWindow->Host() : nullptr; host && thread->IgnoreDuplicates)
        thread->xExistingAlbumKeys = ThreadTunesImport::ExistingAlbumKeys(host->ImportHostDocument().xInventoryItems());
    StartImport(std::move(thread));
}

void ccImportiTunes::TakeOver(ThreadQOZ& thread, ImportHost* host)
{
    TakeNewRecords(host, static_cast<ThreadTunesImport&>(thread).xNewRecords);
}

QString ccImportiTunes::CompletionNote(const ThreadQOZ& thread) const
{
    // A run that failed says only why.
    const qint64 skipped = static_cast<const ThreadTunesImport&>(thread).SkippedDuplicates;
    if (skipped <= 0 || thread.HadErrors)
        return {};
    const QString headline = skipped == 1 ? QStringLiteral("1 album was already in the library.")
                                          : QStringLiteral("%1 albums were already in the library.").arg(skipped);
    return headline
        + QStringLiteral("\n\nAn album with the same title and artist as an album in the library is not imported "
                         "again while \"Ignore duplicates\" is on.");
}
