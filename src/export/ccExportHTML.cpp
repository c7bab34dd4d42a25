#include "ccExportHTML.h"

#include "ExportHTMLTemplate.h"
#include "ExportHost.h"
#include "FieldListMenu.h"
#include "ThreadExportHTML.h"
#include "wndExport.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "EngineWidgets.h"
#include "FileDialogPresenter.h"
#include "FolderItemExtension.h"
#include "HelpButtonQOZ.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldDataProviders.h"
#include "Logging.h"
#include "PictureQOZ.h"
#include "PopupFolderMenuQOZ.h"
#include "PopupMenuQOZ.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"
#include "TextFieldUndo.h"
#include "URLOpenerQOZ.h"
#include "UniversalExtension.h"

#include <QDir>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>

#include <cerrno>
#include <cmath>

namespace {

const QString kInstallTemplate = QStringLiteral("INSTALLTEMPLATE");
const QString kPreviewTemplate = QStringLiteral("PREVIEWTEMPLATE");
const QString kTemplatesFolder = QStringLiteral("HTML Templates");

QLabel* paneLabel(QWidget* parent, const QString& text, const QRect& frame, bool bold, Qt::Alignment align = Qt::AlignLeft,
                  int pointSize = 0)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(frame);
    l->setAlignment(align | Qt::AlignVCenter);
    QFont f = l->font();
    f.setBold(bold);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    l->setFont(f);
    return l;
}

QCheckBox* paneCheck(QWidget* parent, const QString& text, const QRect& frame)
{
    auto* box = new QCheckBox(text, parent);
    box->setGeometry(frame);
    return box;
}

ccExportHTML::QuestionPresenter& paneQuestionPresenter()
{
    static ccExportHTML::QuestionPresenter presenter;
    return presenter;
}

std::function<QUrl()>& paneHelpURLProvider()
{
    static std::function<QUrl()> provider;
    return provider;
}

bool askPaneQuestion(const QString& text)
{
    if (const auto& presenter = paneQuestionPresenter())
        return presenter(text);
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void showInstallMessage(const QString& headline, const QString& detail)
{
    CoreBasicUI::MsgBoxQOZ(headline + QStringLiteral("\r\n\r\n") + detail, false, true, false, nullptr);
}

bool folderHoldsEntries(const FolderItem& folder)
{
    return !folder.children().isEmpty();
}

} // namespace

ccExportHTML::ccExportHTML(QWidget* parent)
    : ExportPaneQOZ(parent)
    , mKinds(QStringLiteral("ExportHTMLInclude"), QStringLiteral("Miscellaneous"))
{
    QWidget* options = pageOptions;

    paneLabel(options, QStringLiteral("Export items into an HTML file."), QRect(20, 14, 510, 17), true);
    auto* description = paneLabel(options,
                                  QStringLiteral("Create a web page based on the items in this database. See the program "
                                                 "documentation for creating your own templates!"),
                                  QRect(20, 37, 510, 28), false);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The small system font: a little smaller than the labels'.
    QFont small = description->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    description->setFont(small);
    paneLabel(options, QStringLiteral("Template:"), QRect(20, 86, 68, 17), false, Qt::AlignRight);
    popHTMLTemplate = new PopupFolderMenuQOZ(options);
    popHTMLTemplate->setGeometry(100, 85, 216, 20);
    popHTMLTemplate->SelectionMode = 0;
    auto* separator = new QFrame(options);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(20, 117, 510, 4);

    paneLabel(options, QStringLiteral("Scope"), QRect(20, 133, 250, 17), true);
    chkSelectedOnly = paneCheck(options, QStringLiteral("Selected items only"), QRect(20, 158, 250, 20));
    chkSortAlphabetically = paneCheck(options, QStringLiteral("Sort items alphabetically by:"), QRect(20, 182, 250, 20));
    popExportHTMLSortBy = new PopupMenuQOZ(options);
    popExportHTMLSortBy->setGeometry(38, 206, 178, 20);
    popExportHTMLSortBy->setEnabled(false);
    UseSortPopup(popExportHTMLSortBy, QStringLiteral("ExportHTMLOptionsSortAlphabeticallyDataProvider"));
    paneLabel(options, QStringLiteral("Limit"), QRect(20, 238, 250, 17), true);
    paneLabel(options, QStringLiteral("Items per page:"), QRect(20, 266, 104, 17), false, Qt::AlignRight);
    txtHTMLMaxItemsPage = new TextFieldUndo(options);
    txtHTMLMaxItemsPage->setGeometry(132, 263, 51, 22);
    txtHTMLMaxItemsPage->setMaxLength(5);
    // Five places of digits, blanks or signs.
    txtHTMLMaxItemsPage->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 +-]{0,5}")), txtHTMLMaxItemsPage));
    paneLabel(options, QStringLiteral("Image Quality"), QRect(20, 297, 250, 17), true);
    sldCoverQuality = new QSlider(Qt::Horizontal, options);
    sldCoverQuality->setGeometry(20, 321, 205, 23);
    sldCoverQuality->setRange(0, 100);
    sldCoverQuality->setSingleStep(1);
    sldCoverQuality->setPageStep(20);
    sldCoverQuality->setTracking(false);
    lblHTMLQuality = paneLabel(options, QStringLiteral("80%"), QRect(237, 321, 40, 17), false);
    paneLabel(options, QStringLiteral("After export completes..."), QRect(20, 356, 250, 17), true);
    chkOpenBrowser = paneCheck(options, QStringLiteral("Open in my web browser"), QRect(20, 380, 250, 20));

    paneLabel(options, QStringLiteral("Types"), QRect(300, 133, 178, 17), true);
    mKinds.Build(options,
                 {&chkIncludeBooks, &chkIncludeMovies, &chkIncludeMusic, &chkIncludeMiscellaneous,
                  &chkIncludeElectronics, &chkIncludeSoftware, &chkIncludeVideoGames},
                 QPoint(300, 160), QRect(324, 158, 154, 20), QStringLiteral("Miscellaneous Items"), false);
    // Enabled by the chosen template's pages.
    for (const ExportKindBoxes::Entry& k : mKinds.Entries())
        k.box->setEnabled(false);
    btnExportHTML = new QPushButton(QStringLiteral("Export"), options);
    btnExportHTML->setGeometry(450, 460, 80, 20);
    btnExportHTML->setDefault(true);
    btnExportHTML->setEnabled(false);
    cvsHelp = new HelpButtonQOZ(options);
    cvsHelp->setGeometry(20, 456, 25, 24);


    mKinds.BindSettings(this, assigning_values);
    connect(chkSelectedOnly, &QCheckBox::toggled, this, [this] {
        if (!assigning_values)
            CorePreferences::SetPrefsValue(QStringLiteral("ExportHTMLOptionsSelectedOnly"), chkSelectedOnly->isChecked());
    });
    connect(chkSortAlphabetically, &QCheckBox::toggled, this, [this] {
        popExportHTMLSortBy->setEnabled(chkSortAlphabetically->isChecked());
        if (!assigning_values)
            CorePreferences::SetPrefsValue(QStringLiteral("ExportHTMLOptionsSortAlphabetically"),
                                           chkSortAlphabetically->isChecked());
    });
    connect(chkOpenBrowser, &QCheckBox::toggled, this, [this] {
        if (!assigning_values)
            CorePreferences::SetPrefsValue(QStringLiteral("ExportHTMLOptionsOpenInBrowser"), chkOpenBrowser->isChecked());
    });
    connect(sldCoverQuality, &QSlider::valueChanged, this, [this](int value) {
        lblHTMLQuality->setText(QString::number(value) + QLatin1Char('%'));
        if (!assigning_values)
            CorePreferences::SetPrefsValue(QStringLiteral("ExportHTMLOptionsImageQualityPercent"), double(value));
    });
    connect(txtHTMLMaxItemsPage, &TextFieldUndo::TextChange, this, [this] {
        if (!assigning_values)
            CorePreferences::SetPrefsValue(QStringLiteral("ExportHTMLOptionsMaxItemsPerPage"),
                                           UniversalExtension::ValQOZ(txtHTMLMaxItemsPage->text()));
    });
    connect(popHTMLTemplate, &PopupFolderMenuQOZ::FileChanged, this, &ccExportHTML::popHTMLTemplate_FileChanged);
    connect(popHTMLTemplate, &PopupFolderMenuQOZ::SetupExtraMenuOptions, this,
            &ccExportHTML::popHTMLTemplate_SetupExtraMenuOptions);
    connect(popHTMLTemplate, &PopupFolderMenuQOZ::CustomMenuItemSelected, this,
            &ccExportHTML::popHTMLTemplate_CustomMenuItemSelected);
    connect(btnExportHTML, &QPushButton::clicked, this, &ccExportHTML::btnExportHTML_Action);
    connect(cvsHelp, &HelpButtonQOZ::Action, this, [this] { cvsHelp_Action(); });
}

ccExportHTML::~ccExportHTML() = default;

ccExportHTML::QuestionPresenter ccExportHTML::SetQuestionPresenter(QuestionPresenter presenter)
{
    QuestionPresenter previous = paneQuestionPresenter();
    paneQuestionPresenter() = std::move(presenter);
    return previous;
}

void ccExportHTML::SetHelpURLProvider(std::function<QUrl()> provider)
{
    paneHelpURLProvider() = std::move(provider);
}

void ccExportHTML::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    chkSelectedOnly->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportHTMLOptionsSelectedOnly")));
    chkSortAlphabetically->setChecked(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportHTMLOptionsSortAlphabetically")));
    txtHTMLMaxItemsPage->setText(UniversalExtension::Double2StoreStrQOZ(
        CorePreferences::GetPrefsNumberValue(QStringLiteral("ExportHTMLOptionsMaxItemsPerPage"))));
    const double quality = CorePreferences::GetPrefsNumberValue(QStringLiteral("ExportHTMLOptionsImageQualityPercent"));
    sldCoverQuality->setValue(std::isfinite(quality) ? int(std::clamp(quality, 0.0, 100.0)) : 0);
    lblHTMLQuality->setText(QString::number(sldCoverQuality->value()) + QLatin1Char('%'));
    chkOpenBrowser->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportHTMLOptionsOpenInBrowser")));
    mKinds.LoadSettings();
    LoadSortPopup(chkSortAlphabetically->isChecked());
    RefreshTemplates();
    assigning_values = was;
}

// ---- templates ----

void ccExportHTML::RefreshTemplates()
{
    const bool was = assigning_values;
    assigning_values = true;
    popHTMLTemplate->ClearAdditionalFiles();
    QList<SmartFolderItemRefQOZ> templates;
    for (const bool user : {true, false}) {
        const FolderItem folder = FolderItemExtension::GetLocalSupportFileQOZ(user, {kTemplatesFolder});
        if (folder.isNull() || !folder.exists() || !folder.isDirectory() || !folder.isReadable())
            continue;
        for (const FolderItem& entry : folder.children(true)) {
            if (!entry.exists() || !entry.isReadable() || !entry.isDirectory())
                continue;
            ExportHTMLTemplate candidate(entry);
            QString reason;
            if (candidate.Validate(reason))
                templates.append(SmartFolderItemQOZ::Create(entry));
            else
                qCInfo(lcStackhaven).noquote()
                    << QStringLiteral("Failed to load template \"") + entry.displayName() + QStringLiteral("\": ") + reason;
        }
    }
    if (!templates.isEmpty()) {
        popHTMLTemplate->SetAdditionalFiles(templates);
        popHTMLTemplate->SetCurrentFile(templates.first());
    }
    assigning_values = was;
}

FolderItem ccExportHTML::chosenTemplateFolder() const
{
    const SmartFolderItemRefQOZ current = popHTMLTemplate->CurrentFile();
    return current ? current->GetFile() : FolderItem();
}

void ccExportHTML::popHTMLTemplate_FileChanged()
{
    if (!popHTMLTemplate->CurrentFile()) {
        btnExportHTML->setEnabled(false);
        for (const ExportKindBoxes::Entry& k : mKinds.Entries())
            k.box->setEnabled(false);
        return;
    }
    ExportHTMLTemplate candidate(chosenTemplateFolder());
    QString reason;
    btnExportHTML->setEnabled(candidate.Validate(reason));
    for (const ExportKindBoxes::Entry& k : mKinds.Entries())
        k.box->setEnabled(candidate.FileForKind(k.kind)->Exists());
}

void ccExportHTML::popHTMLTemplate_SetupExtraMenuOptions()
{
    popHTMLTemplate->insertSeparator(popHTMLTemplate->count());
    popHTMLTemplate->AddRowWithTagQOZ(QStringLiteral("Install Template..."), kInstallTemplate);
    if (popHTMLTemplate->CurrentFile())
        popHTMLTemplate->AddRowWithTagQOZ(QStringLiteral("Preview Template"), kPreviewTemplate);
}

void ccExportHTML::popHTMLTemplate_CustomMenuItemSelected()
{
    const QString tag = popHTMLTemplate->RowTag(popHTMLTemplate->ListIndex()).toString();
    if (tag == kInstallTemplate) {
        RequestInstallTemplate();
    } else if (tag == kPreviewTemplate) {
        const ExportHTMLTemplate chosen(chosenTemplateFolder());
        if (chosen.FilePreview.isNull() || !chosen.FilePreview.exists())
            FileDialogPresenter::current()->beep();
        else
            URLOpenerQOZ::OpenLocalFileQOZ(chosen.FilePreview.path());
    }
}

void ccExportHTML::RequestInstallTemplate()
{
    const FolderItem chosen = FolderItemExtension::SelectFolderQOZ(QStringLiteral("Choose a Template"), QString());
    if (chosen.isNull())
        return;
    ExportHTMLTemplate candidate(chosen);
    QString reason;
    if (!candidate.Validate(reason)) {
        showInstallMessage(QStringLiteral("The template \"") + chosen.displayName() + QStringLiteral("\" could not be loaded as it was invalid."),
                reason);
        return;
    }

    const struct {
        QString name; // empty for the application data folder itself
        const char* found;
        const char* created;
    } levels[] = {
        {QString(), "The Application Support folder could not be found!", "The Application Support folder could not be created!"},
        {QString::fromUtf16(CorePreferences::kApplicationID),
         "The Stackhaven folder could not be found inside the Applicaton Support folder!",
         "The Stackhaven folder could not be created inside the Application Support folder!"},
        {kTemplatesFolder,
         "The HTML Templates folder inside the Stackhaven folder inside the Applicaton Support folder could not be found!",
         "The HTML Templates folder inside the Stackhaven inside the Application Support folder could not be created!"}};
    FolderItem folder;
    for (const auto& level : levels) {
        folder = level.name.isEmpty() ? FolderItemExtension::ApplicationDataFolderQOZ() : folder.child(level.name);
        if (folder.isNull() || (folder.exists() && !folder.isDirectory())) {
            showInstallMessage(QString::fromLatin1(level.found), QStringLiteral("No templates have been installed. The destination could "
                                                                     "have been occupied by a file instead of a folder."));
            return;
        }
        if (!folder.exists()) {
            // The user's data folder itself may not be there yet on a fresh account (nor the
            // folder above it): it is made with whatever it lies in, as a program writing there
            // is expected to.
            if (level.name.isEmpty())
                QDir().mkpath(folder.path());
            else
                folder.createFolder();
        }
        if (!folder.exists()) {
            showInstallMessage(QString::fromLatin1(level.created),
                    QStringLiteral("No templates have been installed. Please ensure you have adequate write permissions."));
            return;
        }
    }

    const FolderItem destination = folder.child(chosen.name(), false);
    if (!destination.isNull() && destination.exists()) {
        // Installing the installed folder over itself would move the only copy to the trash.
        if (destination.isSameDocument(chosen)) {
            showInstallMessage(QStringLiteral("This template is already installed."), QString());
            return;
        }
        if (!askPaneQuestion(QStringLiteral("A template with this name has already been installed. Would you like to replace it?"
                                        "\r\n\r\nThe old template will be moved to the Trash.")))
            return;
        errno = 0;
        if (!QFile::moveToTrash(destination.path())) {
            const qint64 code = errno ? FolderItem::errorNumberFromErrno(errno) : qint64(FolderItem::AccessDenied);
            showInstallMessage(QStringLiteral("Moving the old template to the Trash failed!"),
                    code == FolderItem::InvalidName
                        ? QStringLiteral("An item with this name already exists in the Trash. Please empty your trash and try again.")
                        : FolderItemExtension::RetrieveFolderItemErrMsg(code, false));
            return;
        }
    }
    // The chosen entry may be a link: what it leads to is copied, under the entry's own name, and
    // the links inside are treated as a gallery's copy of the template treats them.
    const qint64 copied = ExportHTMLTemplate::CopyFolder(chosen, destination);
    if (copied != 0) {
        showInstallMessage(QStringLiteral("Could not install this template!"), FolderItemExtension::RetrieveFolderItemErrMsg(copied, false));
        return;
    }
    RefreshTemplates();
}

// ---- export ----

qint64 ccExportHTML::MaxItemsPerPageSetting()
{
    const double stored = CorePreferences::GetPrefsNumberValue(QStringLiteral("ExportHTMLOptionsMaxItemsPerPage"));
    // A stored number may be anything: fractions are cut, and the count kept within reach.
    if (!std::isfinite(stored) || stored < 1)
        return 1;
    return qint64(std::min(stored, 1.0e9));
}

QList<LibraryContents::ItemPtr> ccExportHTML::CollectItems(const LibraryContents& library,
                                                           const QList<LibraryContents::ItemPtr>& candidates)
{
    const std::array<bool, 8> include =
        ExportKindBoxes(QStringLiteral("ExportHTMLInclude"), QStringLiteral("Miscellaneous")).IncludedKinds();
    QList<LibraryContents::ItemPtr> items;
    items.reserve(candidates.size());
    for (const LibraryContents::ItemPtr& item : candidates) {
        if (!item || item->RecordType < 0 || item->RecordType > 7 || item->RecordType == 2 || !include[item->RecordType]
            || item->WasInTrash)
            continue;
        items.append(item);
    }
    if (CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportHTMLOptionsSortAlphabetically"))) {
        const QString key = CorePreferences::GetPrefsStrValue(QStringLiteral("ExportHTMLOptionsSortAlphabeticallyDataProvider"));
        // One sort key per item, made once; equal keys keep their order. CaseFoldedQOZ folds as
        // toCaseFolded does, without its cost.
        QList<QPair<QString, qsizetype>> keys;
        keys.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            keys.append({UniversalExtension::CaseFoldedQOZ(items.at(i)->GetDataProviderValueAsDisplay(false, &library, key)), i});
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<LibraryContents::ItemPtr> sorted;
        sorted.reserve(items.size());
        for (const auto& entry : std::as_const(keys))
            sorted.append(items.at(entry.second));
        items = std::move(sorted);
    }
    return items;
}

bool ccExportHTML::confirmDestination(const FolderItem& destination, const FolderItem& templateFolder, bool& replace)
{
    replace = false;
    if (ThreadExportHTML::DestinationOverlapsTemplate(destination, templateFolder)) {
        CoreBasicUI::MsgBoxQOZ(ThreadExportHTML::OverlapMessage(), false, true, false, nullptr);
        return false;
    }
    if (!destination.exists())
        return true;
    // The save dialog has asked already about a file; a folder of the user's own is asked about
    // here, unless there is nothing in it.
    if (destination.isDirectory() && !destination.isSymLink() && folderHoldsEntries(destination)
        && !askPaneQuestion(QStringLiteral("A folder named \"") + destination.displayName()
                        + QStringLiteral("\" already exists and holds files. Would you like to replace it?\r\n\r\n"
                                         "Everything in it will be deleted."))) {
        return false;
    }
    replace = true;
    return true;
}

void ccExportHTML::btnExportHTML_Action()
{
    if (xThreadExport)
        return;
    const std::optional<ExportStart> start =
        ChooseDestination(QStringLiteral(" Web Gallery"), QStringLiteral("ExportHTMLOptionsSelectedOnly"), true);
    if (!start)
        return;
    ExportHost* library = start->library;
    const FolderItem& destination = start->destination;
    const LibraryContents& contents = library->ExportHostLibrary();

    auto chosen = std::make_shared<ExportHTMLTemplate>(chosenTemplateFolder());
    QString reason;
    if (!chosen->Validate(reason)) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Export failed as the specified template was invalid.\r\n\r\n") + reason, false,
                               true, false, nullptr);
        return;
    }
    QList<LibraryContents::ItemPtr> items = CollectItems(contents, start->candidates);
    if (items.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("There are no items that match the specified critera in the database.\r\n\r\n"
                                              "Please try again."),
                               false, true, false, nullptr);
        return;
    }
    bool replace = false;
    if (!confirmDestination(destination, chosen->FileMainFolder, replace))
        return;

    xThreadExport = std::make_unique<ThreadExportHTML>();
    xThreadExport->DatabaseName = library->ExportHostDatabaseName();
    xThreadExport->MaxItemsPerPage = MaxItemsPerPageSetting();
    xThreadExport->xTemplate = chosen;
    xThreadExport->DestinationFile = destination;
    xThreadExport->ReplaceExistingDestination = replace;
    xThreadExport->TakeSnapshot(contents, items);
    StartExport(*xThreadExport);
}

void ccExportHTML::RunEnded(const RunEnd& end)
{
    if (!end.hadErrors && !end.stopped
        && CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportHTMLOptionsOpenInBrowser"))) {
        const FolderItem index = xThreadExport->DestinationFile.child(QStringLiteral("index.html"));
        if (!index.isNull() && index.isFile())
            URLOpenerQOZ::OpenLocalFileQOZ(index.path());
    }
}

void ccExportHTML::cvsHelp_Action()
{
    if (const auto& provider = paneHelpURLProvider())
        URLOpenerQOZ::OpenURLQOZ(provider());
}
