#include "PopupFolderMenuQOZ.h"

#include "FolderDialogOptionsQOZ.h"
#include "FolderItemExtension.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QWheelEvent>

namespace {

const QString kMenuNone = QStringLiteral("kMenuNone");
const QString kMenuShowOpenDialog = QStringLiteral("kMenuShowOpenDialog");
const QString kMenuReveaFile = QStringLiteral("kMenuReveaFile");
const QString kMenuLaunchFile = QStringLiteral("kMenuLaunchFile");

std::function<int()>& folderQuestion()
{
    static std::function<int()> answer;
    return answer;
}

std::function<void(const FolderItem&)>& launcher()
{
    static std::function<void(const FolderItem&)> open;
    return open;
}

// 0 Yes, 1 No, 2 Cancel.
int askFolderInstead(QWidget* parent)
{
    if (const auto& answer = folderQuestion())
        return answer();
    QMessageBox box(QMessageBox::Question, QString(),
                    QStringLiteral("Would you like to choose a folder instead of a file?"), QMessageBox::NoButton,
                    parent);
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return 0;
    if (box.clickedButton() == no)
        return 1;
    return 2;
}

} // namespace

PopupFolderMenuQOZ::PopupFolderMenuQOZ(QWidget* parent)
    : PopupMenuQOZ(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] { Event_Change(); });
    // Choosing the row that is already selected (a command row at the top) is a choice too.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index == indexBeforePopup)
            Event_Change();
    });
}

PopupFolderMenuQOZ::~PopupFolderMenuQOZ() = default;

void PopupFolderMenuQOZ::SetFolderQuestionForTests(const std::function<int()>& answer)
{
    folderQuestion() = answer;
}

void PopupFolderMenuQOZ::SetLauncherForTests(const std::function<void(const FolderItem&)>& open)
{
    launcher() = open;
}

void PopupFolderMenuQOZ::SetCurrentFile(const SmartFolderItemRefQOZ& file)
{
    mCurrentFile = file ? file->DuplicateMe() : nullptr;
    ResetupMenu();
    emit FileChanged();
}

void PopupFolderMenuQOZ::SetNoneMenuItemName(const QString& name)
{
    mNoneMenuItemName = name;
    ResetupMenu();
}

void PopupFolderMenuQOZ::SetAdditionalFiles(const QList<SmartFolderItemRefQOZ>& files)
{
    AdditionalFiles.clear();
    for (const SmartFolderItemRefQOZ& file : files) {
        if (file)
            AdditionalFiles.append(file->DuplicateMe());
    }
    ResetupMenu();
}

void PopupFolderMenuQOZ::ClearAdditionalFiles()
{
    AdditionalFiles.clear();
    ResetupMenu();
}

void PopupFolderMenuQOZ::AddFileRowQOZ(const SmartFolderItemRefQOZ& file)
{
    const QString caption = ShowPathInsteadOfFileName ? file->LocatePath : file->GetFileDisplayName();
    AddRowWithTagQOZ(caption, QVariant::fromValue(file), nullptr, true);
}

void PopupFolderMenuQOZ::ResetupMenu()
{
    const bool kept = assigning_values;
    assigning_values = true;
    setCurrentIndex(-1);
    clear();
    if (!HideNoneOption) {
        AddRowWithTagQOZ(mNoneMenuItemName.isEmpty() ? QStringLiteral("None") : mNoneMenuItemName, kMenuNone, nullptr,
                         true);
        insertSeparator(count());
    }
    bool fileRows = false;
    if (mCurrentFile) {
        AddFileRowQOZ(mCurrentFile);
        setCurrentIndex(count() - 1);
        fileRows = true;
    }
    for (const SmartFolderItemRefQOZ& file : std::as_const(AdditionalFiles)) {
        if (!file->GetFileExists())
            continue;
        if (mCurrentFile) {
            const FolderItem a = mCurrentFile->GetFile();
            const FolderItem b = file->GetFile();
            if (FolderItemExtension::IsSameFileQOZ(a, b))
                continue;
        }
        AddFileRowQOZ(file);
        fileRows = true;
    }
    if (fileRows)
        insertSeparator(count());
    AddRowWithTagQOZ(QStringLiteral("Choose..."), kMenuShowOpenDialog, nullptr, true);
    if (mCurrentFile && !(HideRevealMenuItem && HideLaunchMenuItem)) {
        insertSeparator(count());
        const QString name = mCurrentFile->GetFileDisplayName();
        if (!HideRevealMenuItem)
            AddRowWithTagQOZ(QStringLiteral("Reveal \"") + name + QLatin1Char('"'), kMenuReveaFile, nullptr, true);
        if (!HideLaunchMenuItem)
            AddRowWithTagQOZ(QStringLiteral("Open \"") + name + QLatin1Char('"'), kMenuLaunchFile, nullptr, true);
    }
    emit SetupExtraMenuOptions();
    if (currentIndex() == -1)
        setCurrentIndex(0);
    assigning_values = kept;
}

void PopupFolderMenuQOZ::Event_Change()
{
    if (assigning_values || currentIndex() == -1)
        return;
    const QVariant tag = itemData(currentIndex());
    if (tag.canConvert<SmartFolderItemRefQOZ>() && tag.typeId() == qMetaTypeId<SmartFolderItemRefQOZ>()) {
        SetCurrentFile(tag.value<SmartFolderItemRefQOZ>());
        return;
    }
    if (!tag.isValid() || tag.toString().isEmpty()) {
        SetCurrentFile(nullptr);
        return;
    }
    const QString command = tag.toString();
    if (command == kMenuNone) {
        SetCurrentFile(nullptr);
    } else if (command == kMenuLaunchFile) {
        // A reference that no longer leads to a file opens nothing.
        const FolderItem file = mCurrentFile ? mCurrentFile->GetFile() : FolderItem();
        if (!file.isNull() && file.exists()) {
            if (const auto& open = launcher())
                open(file);
            else
                QDesktopServices::openUrl(QUrl::fromLocalFile(file.nativePath()));
        }
    } else if (command == kMenuReveaFile) {
        FolderItemExtension::RevealQOZ(mCurrentFile ? mCurrentFile->GetFile() : FolderItem());
    } else if (command == kMenuShowOpenDialog) {
        ShowDialogQOZ();
    } else {
        emit CustomMenuItemSelected();
    }
    ResetupMenu();
}

void PopupFolderMenuQOZ::ShowDialogQOZ()
{
    FolderDialogOptionsQOZ options;
    for (const FileType& type : std::as_const(LimitFileTypes))
        options.FilterExtensions.append(type);
    if (SelectionMode == 1) {
        options.AllowFileSelection = true;
        options.AllowFolderSelection = false;
    } else if (SelectionMode == 2) {
        options.AllowFileSelection = false;
        options.AllowFolderSelection = true;
    } else if (SelectionMode == 0) {
        options.AllowFileSelection = true;
        options.AllowFolderSelection = true;
    }
    options.AllowMultipleSelection = false;
    options.AllowOpeningPackages = true;
    options.StartDirectory = FolderItem();
    options.ShowInvisibleFiles = false;
    options.Prompt = QString();
    options.SaveFileName = SaveFileName;
    if (options.AllowFileSelection && options.AllowFolderSelection) {
        const int answer = askFolderInstead(this);
        if (answer == 0)
            options.AllowFileSelection = false;
        else if (answer == 1)
            options.AllowFolderSelection = false;
    }
    if (!SaveFileMode) {
        const QList<FolderItem> chosen = FolderItemExtension::GetOpenMasterDialogQOZ(options);
        if (!chosen.isEmpty())
            SetCurrentFile(SmartFolderItemQOZ::Create(chosen.first()));
    } else {
        const FolderItem chosen = FolderItemExtension::GetSaveMasterDialogQOZ(options);
        if (!chosen.isNull())
            SetCurrentFile(SmartFolderItemQOZ::Create(chosen));
    }
}

void PopupFolderMenuQOZ::showEvent(QShowEvent* e)
{
    PopupMenuQOZ::showEvent(e);
    if (opened)
        return;
    opened = true;
    AllowDrop = true;
    emit Open();
    ResetupMenu();
    setAcceptDrops(AllowDrop);
}

void PopupFolderMenuQOZ::wheelEvent(QWheelEvent* e)
{
    // Every row but a file row runs a command (a dialog, a cleared file, a reveal), and a wheel
    // turn over the control on the way down a pane is no choice.
    e->ignore();
}

void PopupFolderMenuQOZ::showPopup()
{
    indexBeforePopup = currentIndex();
    PopupMenuQOZ::showPopup();
}

FolderItem PopupFolderMenuQOZ::DraggedFileQOZ(const QMimeData* data) const
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    FolderItem file = FolderItem::fromNativePath(urls.first().toLocalFile());
    if (file.isSymLink())
        file = FolderItemExtension::ResolveAliasQOZ(file);
    return file;
}

bool PopupFolderMenuQOZ::PassesSelectionTestQOZ(const FolderItem& file) const
{
    if (file.isNull())
        return false;
    if (SelectionMode == 1)
        return !file.isDirectory();
    if (SelectionMode == 2)
        return file.isDirectory();
    return true;
}

void PopupFolderMenuQOZ::dragEnterEvent(QDragEnterEvent* e)
{
    if (PassesSelectionTestQOZ(DraggedFileQOZ(e->mimeData())))
        e->acceptProposedAction();
    else
        e->ignore();
}

void PopupFolderMenuQOZ::dragMoveEvent(QDragMoveEvent* e)
{
    if (PassesSelectionTestQOZ(DraggedFileQOZ(e->mimeData())))
        e->acceptProposedAction();
    else
        e->ignore();
}

void PopupFolderMenuQOZ::dropEvent(QDropEvent* e)
{
    const FolderItem file = DraggedFileQOZ(e->mimeData());
    if (!PassesSelectionTestQOZ(file)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    SetCurrentFile(SmartFolderItemQOZ::Create(file));
}
