#include "ccImportApplications.h"

#include "IconThemeLookup.h"
#include "ImportHost.h"
#include "ThreadAppImport.h"
#include "wndImport.h"

#include "CorePreferences.h"
#include "ExtensionGraphics.h"
#include "LibraryDocument.h"
#include "TK3Record.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

namespace {

const QString kIgnoreDuplicates = QStringLiteral("ImportSoftwareIgnoreDuplicates");
constexpr int kIconSize = 32;

} // namespace

std::function<std::unique_ptr<ThreadAppImport>()>& ccImportApplications::ThreadFactoryForTests()
{
    static std::function<std::unique_ptr<ThreadAppImport>()> factory;
    return factory;
}

ccImportApplications::ccImportApplications(QWidget* parent)
    : ImportWorkerPaneQOZ(parent)
{
    lblAppsDetect = new QLabel(QStringLiteral("Stackhaven could not find the Applications folder on this computer."),
                               pageOptions);
    lblAppsDetect->setTextFormat(Qt::PlainText);
    lblAppsDetect->setWordWrap(true);
    lblAppsDetect->setGeometry(20, 14, 510, 17);
    chkAppsIgnoreDuplicates = new QCheckBox(QStringLiteral("Ignore duplicates"), pageOptions);
    chkAppsIgnoreDuplicates->setGeometry(20, 51, 403, 20);
    btnImportApps = new QPushButton(QStringLiteral("Import"), pageOptions);
    btnImportApps->setGeometry(450, 463, 80, 20);
    btnImportApps->setDefault(true);
    btnImportApps->setEnabled(false);
    setTabOrder(chkAppsIgnoreDuplicates, btnImportApps);

    connect(chkAppsIgnoreDuplicates, &QCheckBox::toggled, this, &ccImportApplications::chkAppsIgnoreDuplicates_Action);
    connect(btnImportApps, &QPushButton::clicked, this, &ccImportApplications::btnImportApps_Action);
}

ccImportApplications::~ccImportApplications() = default;

void ccImportApplications::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    AppsFolder.clear();
    for (const QString& path : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const FolderItem folder(path);
        if (folder.exists() && folder.isDirectory() && !AppsFolder.contains(folder))
            AppsFolder.append(folder);
    }
    // Once found, the page stays ready: a later look that finds nothing only empties the list.
    if (!AppsFolder.isEmpty()) {
        lblAppsDetect->setText(QStringLiteral("Stackhaven has detected an Applications folder on this computer."));
        btnImportApps->setEnabled(true);
    }
    chkAppsIgnoreDuplicates->setChecked(CorePreferences::GetPrefsBoolValue(kIgnoreDuplicates));
    assigning_values = was;
}

void ccImportApplications::chkAppsIgnoreDuplicates_Action()
{
    if (!assigning_values)
        CorePreferences::SetPrefsValue(kIgnoreDuplicates, chkAppsIgnoreDuplicates->isChecked(), false);
}

void ccImportApplications::btnImportApps_Action()
{
    if (xThreadImport)
        return;
    std::unique_ptr<ThreadAppImport> thread =
        ThreadFactoryForTests() ? ThreadFactoryForTests()() : std::make_unique<ThreadAppImport>();
    thread->FApps = AppsFolder;
    // The library's programs are read here, on the main thread, before the worker starts: the
    // worker only ever sees this copy of their titles.
    thread->IgnoreDuplicates = CorePreferences::GetPrefsBoolValue(kIgnoreDuplicates);
    auto* importWindow = qobject_cast<wndImport*>(window());
    if (ImportHost* host = importWindow ? importWindow->Host() : nullptr; host && thread->IgnoreDuplicates)
        thread->xExistingTitles = ThreadAppImport::ExistingTitles(host->ImportHostDocument().xInventoryItems());
    StartImport(std::move(thread));
}

QImage ccImportApplications::IconImage(const QString& icon)
{
    return IconImage(icon, IconThemeLookup(kIconSize));
}

QImage ccImportApplications::IconImage(const QString& icon, const IconThemeLookup& themes)
{
    // The file is found by its name alone and then read as any picture from outside: Qt's icon
    // engine would decode whatever its readers take, formats and sizes the picture rules refuse.
    QString path;
    if (QDir::isAbsolutePath(icon))
        path = icon;
    else if (!icon.isEmpty() && !icon.contains(QLatin1Char('/')))
        path = themes.IconFile(icon);
    if (path.isEmpty())
        return {};
    const QImage picture = ExtensionGraphics::ReadPictureFileQOZ(FolderItem(path));
    // A larger picture is fitted within the icon's size; a smaller one keeps its own.
    return ExtensionGraphics::ScaleQOZ(picture, kIconSize, kIconSize);
}

void ccImportApplications::TakeOver(ThreadQOZ& thread, ImportHost* host)
{
    auto& apps = static_cast<ThreadAppImport&>(thread);
    if (host) {
        const IconThemeLookup themes(kIconSize);
        for (qsizetype i = 0; i < apps.xNewRecords.size() && i < apps.xIconNames.size(); ++i) {
            const QImage picture = IconImage(apps.xIconNames.at(i), themes);
            if (!picture.isNull())
                apps.xNewRecords.at(i)->AssignNewImage(picture);
        }
    }
    TakeNewRecords(host, apps.xNewRecords);
}

QString ccImportApplications::CompletionNote(const ThreadQOZ& thread) const
{
    // A run that failed says only why.
    const qint64 skipped = static_cast<const ThreadAppImport&>(thread).SkippedDuplicates;
    if (skipped <= 0 || thread.HadErrors)
        return {};
    const QString headline = skipped == 1 ? QStringLiteral("1 program was already in the library.")
                                          : QStringLiteral("%1 programs were already in the library.").arg(skipped);
    return headline
        + QStringLiteral("\n\nA program with the same title as a program in the library is not imported again while "
                         "\"Ignore duplicates\" is on.");
}
