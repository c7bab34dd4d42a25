#pragma once

#include "ccExportHTML.h"
#include "ccImportCSV.h"
#include "ccImportText.h"
#include "CorePreferences.h"
#include "FileDialogPresenter.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "PopupFolderMenuQOZ.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"
#include "TestSupport.h"
#include "ThreadImportGeneral.h"
#include "ThreadQOZ.h"
#include "ToolbarPagesWindowQOZ.h"
#include "ViewImportBorrowersTextFile.h"
#include "wndBorrowImport.h"
#include "wndExport.h"
#include "wndImport.h"
#include "wndLibrary.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>

namespace TestSupport {

// A run of one of a library window's tool windows, set up through the library's own commands as
// the user sets it up: a "CSV import" or a "Text import" of `rows` rows "Row n,x" into the title,
// an "HTML export" of every item, `exported` books added, with the Shelf template, or a "borrower import" of `rows`
// first names. Start() presses its start button and returns at once: the run is going, held at
// its first progress hand-over until the event loop runs again. The files it reads and writes
// lie in the folder given, which the test owns. Gone with it: the tool window and the hooks.
class HeldToolRun
{
public:
    static constexpr int rows = 2000;
    static constexpr int exported = 300;

    HeldToolRun(wndLibrary& library, const QString& run, const QString& folder)
        : m_library(library)
        , m_run(run)
        , m_folder(folder)
        , m_previousHooks(wndLibrary::ChildWindowHooks())
        , m_dialogs(std::make_shared<Dialogs>())
    {
        m_previousDialogs = FileDialogPresenter::install(m_dialogs);
        wndLibrary::ChildWindowHooks().OpenImportWindow = [this](wndLibrary& library, const QString& title) -> QWidget* {
            return tool = wndImport::OpenImportWindow(library, title);
        };
        wndLibrary::ChildWindowHooks().OpenExportWindow = [this](wndLibrary& library, const QString& title) -> QWidget* {
            return tool = wndExport::OpenExportWindow(library, title);
        };
        wndLibrary::ChildWindowHooks().OpenBorrowerImportWindow = [this](wndLibrary& library, const QString& title) -> QWidget* {
            return tool = wndBorrowImport::OpenBorrowImportWindow(library, title);
        };
    }
    ~HeldToolRun()
    {
        delete tool.data();
        wndLibrary::ChildWindowHooks() = m_previousHooks;
        FileDialogPresenter::install(m_previousDialogs);
    }
    HeldToolRun(const HeldToolRun&) = delete;
    HeldToolRun& operator=(const HeldToolRun&) = delete;

    // Opens the tool window and sets its page up; false where a step failed.
    bool SetUp()
    {
        if (m_run == QLatin1String("CSV import") || m_run == QLatin1String("Text import")) {
            QByteArray file;
            for (int i = 0; i < rows; ++i)
                file += QStringLiteral("Row %1,x\r\n").arg(i).toUtf8();
            CorePreferences::SetPrefsValue(QStringLiteral("ImportTextRecordDelimter"), QStringLiteral("\r\n"));
            CorePreferences::SetPrefsValue(QStringLiteral("ImportTextFieldDelimter"), QStringLiteral(","));
            if (!m_library.HandleMenuActionQOZ(QStringLiteral("ItemImport")))
                return false;
            auto* import = qobject_cast<wndImport*>(tool.data());
            if (!import)
                return false;
            const bool csv = m_run == QLatin1String("CSV import");
            import->ChangeTitle(csv ? 4 : 5);
            ccImportDelimitedPane* page = csv ? static_cast<ccImportDelimitedPane*>(import->myImportCSV) : import->myImportText;
            m_dialogs->answer = writeFile(QStringLiteral("rows.txt"), file);
            page->btnImportChoose->click();
            if (page->xBasicLoadedRecords.size() != rows)
                return false;
            page->SetDestination(0, QStringLiteral("Title"));
            start = page->btnImport;
            stop = page->btnImportStop;
            thread = [page] { return page->ImportThread(); };
            whole = rows;
        } else if (m_run == QLatin1String("HTML export")) {
            for (int i = 0; i < exported; ++i) {
                auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
                item->Title = QStringLiteral("Book %1").arg(i);
                item->UniqueID = m_library.Document().GenerateNewUIDItem();
                m_library.Document().AddItem(item);
            }
            CorePreferences::SetPrefsValue(QStringLiteral("ExportHTMLOptionsOpenInBrowser"), false);
            CorePreferences::SetPrefsValue(QStringLiteral("ExportHTMLOptionsSelectedOnly"), false);
            CorePreferences::SetPrefsValue(QStringLiteral("ExportHTMLIncludeBooks"), true);
            if (!m_library.HandleMenuActionQOZ(QStringLiteral("ItemExport")))
                return false;
            auto* exporting = qobject_cast<wndExport*>(tool.data());
            if (!exporting)
                return false;
            exporting->ChangeTitle(1);
            auto* page = qobject_cast<ccExportHTML*>(exporting->myExportHTML);
            if (!page)
                return false;
            const QString shelf = dataPath(QStringLiteral("../../src/app/Resources/HTML Templates/Shelf"));
            page->popHTMLTemplate->SetCurrentFile(SmartFolderItemQOZ::Create(FolderItem(shelf)));
            m_dialogs->answer = Gallery();
            start = page->btnExportHTML;
            stop = page->btnImportStop;
            thread = [page] { return page->ExportThread(); };
            whole = m_library.Document().xInventoryItems().size();
        } else {
            QByteArray file;
            for (int i = 0; i < rows; ++i)
                file += QStringLiteral("Borrower %1\n").arg(i).toUtf8();
            if (!m_library.HandleMenuActionQOZ(QStringLiteral("BorrowerImportBorrowers")))
                return false;
            auto* import = qobject_cast<wndBorrowImport*>(tool.data());
            if (!import)
                return false;
            ViewImportBorrowersTextFile* page = import->vwImportBorrowersTextFile;
            m_dialogs->answer = writeFile(QStringLiteral("borrowers.txt"), file);
            page->btnImportChoose->click();
            page->SetDestination(0, QStringLiteral("FirstName"));
            start = page->btnImport;
            stop = page->btnImportStop;
            thread = [page] { return page->xThreadImportText.get(); };
            whole = rows;
        }
        return tool && tool->isVisible();
    }

    // Starts the run; false where it did not start.
    bool Start()
    {
        start->click();
        return thread() != nullptr;
    }

    // What the run brought in, read back from what it wrote: the rows imported into the saved
    // document, or the items whose page the export wrote.
    qsizetype Brought(const LibraryDocument& saved) const
    {
        if (m_run == QLatin1String("HTML export")) {
            static const QRegularExpression itemPage(QStringLiteral("^book\\d+\\.html$"));
            return QDir(Gallery()).entryList(QDir::Files).filter(itemPage).size();
        }
        if (m_run == QLatin1String("borrower import"))
            return saved.xBorrowers().size();
        qsizetype count = 0;
        for (const auto& item : saved.xInventoryItems()) {
            if (item->Title.startsWith(QLatin1String("Row ")))
                ++count;
        }
        return count;
    }

    QString Gallery() const { return QDir(m_folder).filePath(QStringLiteral("gallery")); }

    QPointer<ToolbarPagesWindowQOZ> tool;
    QPushButton* start = nullptr;
    QPushButton* stop = nullptr;
    std::function<ThreadQOZ*()> thread; // the run's, until its end is taken
    qsizetype whole = 0;                // what the whole run brings in

private:
    // Answers every open dialog with one path.
    class Dialogs : public FileDialogPresenter
    {
    public:
        QString answer;
        QList<FolderItem> showDialog(const FileDialogRequest&) override { return {FolderItem(answer)}; }
    };

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = QDir(m_folder).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    wndLibrary& m_library;
    const QString m_run;
    const QString m_folder;
    const wndLibrary::OperationWindowHooks m_previousHooks;
    std::shared_ptr<Dialogs> m_dialogs;
    std::shared_ptr<FileDialogPresenter> m_previousDialogs;
};

} // namespace TestSupport
