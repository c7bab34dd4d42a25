#pragma once

#include "FileType.h"
#include "PopupMenuQOZ.h"
#include "SmartFolderItemQOZ.h"

#include <QList>

#include <functional>
#include <memory>

using SmartFolderItemRefQOZ = std::shared_ptr<SmartFolderItemQOZ>;
Q_DECLARE_METATYPE(SmartFolderItemRefQOZ)

// Pop-up menu with which a window lets the user name one file or folder, kept as a persistent
// file reference. Rows: a none row, the current file, further files the window offers, "Choose..."
// (an open or save dialog), and rows that reveal or open the current file; a file dropped on it
// becomes current too. The control keeps its own copies of every reference handed to it.
class PopupFolderMenuQOZ : public PopupMenuQOZ
{
    Q_OBJECT

public:
    explicit PopupFolderMenuQOZ(QWidget* parent = nullptr);
    ~PopupFolderMenuQOZ() override;

    bool HideNoneOption = false;
    bool HideRevealMenuItem = false;
    bool HideLaunchMenuItem = false;
    bool ShowPathInsteadOfFileName = false;
    // 1 files only, 2 folders only, any other value both.
    qint64 SelectionMode = 0;
    bool SaveFileMode = false;
    QString SaveFileName;
    QList<FileType> LimitFileTypes;
    // Set when the control opens; a window may clear it in its Open handler.
    bool AllowDrop = false;

    SmartFolderItemRefQOZ CurrentFile() const { return mCurrentFile; }
    // Stores a copy (or none), rebuilds the rows and raises FileChanged, on every assignment.
    virtual void SetCurrentFile(const SmartFolderItemRefQOZ& file);
    QString NoneMenuItemName() const { return mNoneMenuItemName; }
    virtual void SetNoneMenuItemName(const QString& name);
    virtual void SetAdditionalFiles(const QList<SmartFolderItemRefQOZ>& files);
    virtual void ClearAdditionalFiles();
    virtual void ResetupMenu();

    // Tests answer the folder question (0 Yes, 1 No, 2 Cancel) and record opened files; empty
    // functions restore the real dialog and the system's opener.
    static void SetFolderQuestionForTests(const std::function<int()>& answer);
    static void SetLauncherForTests(const std::function<void(const FolderItem&)>& launcher);

    void showPopup() override;

signals:
    void Open();
    void FileChanged();
    void SetupExtraMenuOptions();
    void CustomMenuItemSelected();

protected:
    void showEvent(QShowEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    // The wheel passes to the view behind the control instead of stepping through the rows.
    void wheelEvent(QWheelEvent* e) override;

private:
    void Event_Change();
    void AddFileRowQOZ(const SmartFolderItemRefQOZ& file);
    void ShowDialogQOZ();
    FolderItem DraggedFileQOZ(const QMimeData* data) const;
    bool PassesSelectionTestQOZ(const FolderItem& file) const;

    bool assigning_values = false;
    SmartFolderItemRefQOZ mCurrentFile;
    QList<SmartFolderItemRefQOZ> AdditionalFiles;
    QString mNoneMenuItemName;
    bool opened = false;
    int indexBeforePopup = -1;
};
