#include "FileDialogPresenter.h"
#include "FileType.h"
#include "FolderDialogOptionsQOZ.h"
#include "FolderItemExtension.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace FolderItemExtension;

namespace {

// Answers every dialog with the items it is given and records what was asked.
class RecordingPresenter : public FileDialogPresenter
{
public:
    QList<FolderItem> answer;
    QList<FileDialogRequest> requests;
    QList<FolderItem> opened;
    int beeps = 0;

    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        requests.append(request);
        return answer;
    }
    void beep() override { ++beeps; }
    void openFolder(const FolderItem& folder) override { opened.append(folder); }
};

} // namespace

class tst_FileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void optionDefaults();
    void bothSelectionsGiveOpenFileDialog();
    void folderDialog();
    void filterText_data();
    void filterText();
    void multipleSelection();
    void cancel();
    void suggestedName_data();
    void suggestedName();
    void wrappers();
    void reveal();
    void resolveAlias();
    void noPresenterCancels();

private:
    std::shared_ptr<RecordingPresenter> m_presenter;
    QTemporaryDir m_dir;
};

void tst_FileDialogs::init()
{
    m_presenter = std::make_shared<RecordingPresenter>();
    FileDialogPresenter::install(m_presenter);
}

void tst_FileDialogs::cleanup()
{
    FileDialogPresenter::install(nullptr);
}

void tst_FileDialogs::optionDefaults()
{
    const FolderDialogOptionsQOZ options;
    QVERIFY(!options.AllowMultipleSelection);
    QVERIFY(options.AllowFolderSelection);
    QVERIFY(options.AllowFileSelection);
    QVERIFY(!options.AllowOpeningPackages);
    QVERIFY(!options.ShowInvisibleFiles);
    QVERIFY(options.StartDirectory.isNull());
    QCOMPARE(options.Title, QStringLiteral("Open"));
    QVERIFY(options.Prompt.isEmpty());
    QVERIFY(options.FilterExtensions.isEmpty());
    QVERIFY(options.ResolveAliases);
    QVERIFY(options.SaveFileName.isEmpty());
}

void tst_FileDialogs::bothSelectionsGiveOpenFileDialog()
{
    FolderDialogOptionsQOZ options;
    m_presenter->answer = {FolderItem(m_dir.filePath("a"))};
    QCOMPARE(GetOpenMasterDialogQOZ(options).size(), 1);
    options.AllowFolderSelection = false;
    options.AllowFileSelection = false;
    GetOpenMasterDialogQOZ(options);
    QCOMPARE(m_presenter->requests.size(), 2);
    for (const FileDialogRequest& request : m_presenter->requests) {
        QCOMPARE(request.kind, FileDialogRequest::OpenFile);
        QCOMPARE(request.title, QStringLiteral("Open"));
        QVERIFY(request.filter.isEmpty());
        QVERIFY(request.initialDirectory.isNull());
    }
}

void tst_FileDialogs::folderDialog()
{
    FolderDialogOptionsQOZ options;
    options.AllowFileSelection = false;
    options.FilterExtensions = {FileType{"Text", "txt"}};
    options.Prompt = "Choose";
    options.StartDirectory = FolderItem(m_dir.path());
    m_presenter->answer = {FolderItem(m_dir.path())};
    const QList<FolderItem> chosen = GetOpenMasterDialogQOZ(options);
    QCOMPARE(chosen, QList<FolderItem>{FolderItem(m_dir.path())});
    const FileDialogRequest& request = m_presenter->requests.last();
    QCOMPARE(request.kind, FileDialogRequest::SelectFolder);
    QCOMPARE(request.filter, QStringLiteral(".txt"));
    QCOMPARE(request.prompt, QStringLiteral("Choose"));
    QCOMPARE(request.initialDirectory, FolderItem(m_dir.path()));
}

void tst_FileDialogs::filterText_data()
{
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QString>("filter");
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("one") << QStringList{"tk3"} << ".tk3";
    QTest::newRow("dots and spaces") << QStringList{" .jpg ; ..png;gif "} << ".jpg;..png;.gif";
    QTest::newRow("several types, repeats and empties") << QStringList{"txt;", "txt"} << ".txt;.;.txt";
}

void tst_FileDialogs::filterText()
{
    QFETCH(QStringList, extensions);
    QFETCH(QString, filter);
    QList<FileType> types;
    for (const QString& text : extensions)
        types.append(FileType{"Type", text});
    QCOMPARE(DialogFilterQOZ(types), filter);
    GetOpenFileQOZ("Title", "Prompt", FolderItem(), types);
    QCOMPARE(m_presenter->requests.last().filter, filter);
}

void tst_FileDialogs::multipleSelection()
{
    FolderDialogOptionsQOZ options;
    options.AllowMultipleSelection = true;
    m_presenter->answer = {FolderItem(m_dir.filePath("1")), FolderItem(m_dir.filePath("2")), FolderItem(m_dir.filePath("3"))};
    QCOMPARE(GetOpenMasterDialogQOZ(options).size(), 3);
    QVERIFY(m_presenter->requests.last().multiSelect);
    // A single-choice dialog yields one item whatever the dialog answered.
    options.AllowMultipleSelection = false;
    QCOMPARE(GetOpenMasterDialogQOZ(options).size(), 1);
}

void tst_FileDialogs::cancel()
{
    FolderDialogOptionsQOZ options;
    QVERIFY(GetOpenMasterDialogQOZ(options).isEmpty());
    QVERIFY(GetSaveMasterDialogQOZ(options).isNull());
    QVERIFY(GetOpenFileQOZ("t", "p").isNull());
    QVERIFY(GetSaveFileQOZ("t", "p", "name.txt").isNull());
    QVERIFY(SelectFolderQOZ("t", "p").isNull());
}

void tst_FileDialogs::suggestedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("300 without dot") << QString(300, 'n') << QString(255, 'n');
    QTest::newRow("300 with extension") << QString(296, 'n') + ".tk3" << QString(251, 'n') + ".tk3";
    QTest::newRow("several dots") << "my.library.old.tk3" << "my.library.old.tk3";
    QTest::newRow("leading dot only") << ".profile" << ".profile";
    QTest::newRow("cleaned after the cut") << QString(300, '?') + ".txt" << QString(251, '_') + ".txt";
    QTest::newRow("forbidden characters") << "a/b:c.txt" << "a_b_c.txt";
}

void tst_FileDialogs::suggestedName()
{
    QFETCH(QString, name);
    QFETCH(QString, suggested);
    m_presenter->answer = {FolderItem(m_dir.filePath("chosen.tk3"))};
    FolderDialogOptionsQOZ options;
    options.SaveFileName = name;
    QCOMPARE(GetSaveMasterDialogQOZ(options), FolderItem(m_dir.filePath("chosen.tk3")));
    QCOMPARE(m_presenter->requests.last().kind, FileDialogRequest::SaveFile);
    QCOMPARE(m_presenter->requests.last().suggestedFileName, suggested);
}

void tst_FileDialogs::wrappers()
{
    const FolderItem start(m_dir.path());
    m_presenter->answer = {FolderItem(m_dir.filePath("x"))};
    QCOMPARE(GetOpenFileQOZ("Open Library", "Choose one", start, {FileType{"Library", ".tk3"}}), FolderItem(m_dir.filePath("x")));
    QCOMPARE(GetSaveFileQOZ("Save", "Name it", "Lib.tk3", start, {}), FolderItem(m_dir.filePath("x")));
    QCOMPARE(SelectFolderQOZ("Template", "Folder", start), FolderItem(m_dir.filePath("x")));
    const auto& r = m_presenter->requests;
    QCOMPARE(r.size(), 3);
    QCOMPARE(r[0].kind, FileDialogRequest::OpenFile);
    QCOMPARE(r[0].title, QStringLiteral("Open Library"));
    QCOMPARE(r[0].prompt, QStringLiteral("Choose one"));
    QCOMPARE(r[0].filter, QStringLiteral(".tk3"));
    QVERIFY(!r[0].multiSelect);
    QCOMPARE(r[0].initialDirectory, start);
    QCOMPARE(r[1].kind, FileDialogRequest::SaveFile);
    QCOMPARE(r[1].suggestedFileName, QStringLiteral("Lib.tk3"));
    QCOMPARE(r[2].kind, FileDialogRequest::SelectFolder);
    QCOMPARE(r[2].title, QStringLiteral("Template"));
}

void tst_FileDialogs::reveal()
{
    QFile file(m_dir.filePath("file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    RevealQOZ(FolderItem());
    RevealQOZ(FolderItem(m_dir.filePath("missing")));
    QCOMPARE(m_presenter->beeps, 2);
    QVERIFY(m_presenter->opened.isEmpty());
    RevealQOZ(FolderItem(m_dir.path()));
    RevealQOZ(FolderItem(m_dir.filePath("file.txt")));
    QCOMPARE(m_presenter->opened, QList<FolderItem>({FolderItem(m_dir.path()), FolderItem(m_dir.path())}));
}

void tst_FileDialogs::resolveAlias()
{
    QFile file(m_dir.filePath("target.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link(m_dir.filePath("target.txt"), m_dir.filePath("alias")));
    const FolderItem plain(m_dir.filePath("target.txt"));
    QCOMPARE(ResolveAliasQOZ(plain), plain);
    QCOMPARE(ResolveAliasQOZ(FolderItem(m_dir.filePath("alias"))), plain);
    QCOMPARE(ResolveAliasQOZ(FolderItem(m_dir.filePath("nothing"))), FolderItem(m_dir.filePath("nothing")));
}

void tst_FileDialogs::noPresenterCancels()
{
    FileDialogPresenter::install(nullptr);
    QTest::ignoreMessage(QtWarningMsg, "No file dialog available; cancelled: Open");
    QVERIFY(GetOpenFileQOZ("Open", "").isNull());
}

QTEST_MAIN(tst_FileDialogs)
#include "tst_FileDialogs.moc"
