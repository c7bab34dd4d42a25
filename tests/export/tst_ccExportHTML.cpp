#include "Bounded.h"
#include "TestSupport.h"
#include "ExportHTMLTemplate.h"
#include "ExportHost.h"
#include "ThreadExportHTML.h"
#include "ccExportHTML.h"
#include "ccExportText.h"
#include "wndExport.h"

#include "CoreAutoComplete.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FileDialogPresenter.h"
#include "FolderItemExtension.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "PopupFolderMenuQOZ.h"
#include "SettingsStore.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"
#include "TextFieldUndo.h"
#include "URLOpenerQOZ.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QClipboard>
#include <QtTest>

#include <sys/stat.h>

namespace {

class FakeLibrary : public QWidget, public ExportHost
{
public:
    LibraryContents contents;
    QList<std::shared_ptr<TK3Record>> selection;

    QWidget* ExportHostWindow() override { return this; }
    const LibraryContents& ExportHostLibrary() const override { return contents; }
    QString ExportHostDatabaseName() const override { return QStringLiteral("Shelf"); }
    QList<std::shared_ptr<TK3Record>> ExportHostSelectedItems() const override { return selection; }
};

// Answers save dialogs with one path and folder choices with another; counts beeps.
class AnsweringDialogs : public FileDialogPresenter
{
public:
    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        if (request.kind == FileDialogRequest::SelectFolder)
            return folder.isEmpty() ? QList<FolderItem>() : QList<FolderItem>{FolderItem(folder)};
        suggested = request.suggestedFileName;
        return save.isEmpty() ? QList<FolderItem>() : QList<FolderItem>{FolderItem(save)};
    }
    void beep() override { ++beeps; }
    QString save;
    QString folder;
    QString suggested;
    int beeps = 0;
};

void writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A template folder: every page valid but those left out.
void writeTemplate(const QString& folder, const QStringList& leftOut = {}, bool preview = false)
{
    for (const QString& name : ExportHTMLTemplate::PageTemplateNames()) {
        if (leftOut.contains(name))
            continue;
        writeFile(folder + u'/' + name, name == QLatin1String("index.html")
                                            ? QStringLiteral("[settings][/settings]<p>[TKMain:ItemCount]</p>")
                                            : QStringLiteral("[settings][/settings][item]<p>[TKItem:Title]</p>[/item]"));
    }
    if (preview)
        writeFile(folder + QStringLiteral("/preview.html"), QStringLiteral("<p>preview</p>"));
}

void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        QVERIFY(QFile::copy(file, target));
    }
}

std::shared_ptr<TK3Record> makeItem(qint64 kind, const QString& title, const QString& id)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->Title = title;
    item->UniqueID = id;
    return item;
}

QStringList debugLines;
void recordDebug(QtMsgType, const QMessageLogContext&, const QString& text)
{
    debugLines.append(text);
}

QStringList rowTexts(const PopupFolderMenuQOZ* popup)
{
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows.append(popup->itemText(i));
    return rows;
}

void chooseRowWithTag(PopupFolderMenuQOZ* popup, const QString& tag)
{
    for (int i = 0; i < popup->count(); ++i) {
        if (popup->itemData(i).toString() == tag) {
            popup->setCurrentIndex(i);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row tagged ") + tag));
}

} // namespace

class tst_ccExportHTML : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void templateListAndCheck();
    void previewOpensOrBeeps();
    void pagesThatAreNoRegularFiles_data();
    void pagesThatAreNoRegularFiles();
    void install_data();
    void install();
    void installThroughALink_data();
    void installThroughALink();
    void maxItemsPerPage_data();
    void maxItemsPerPage();
    void maxItemsPerPagePasted_data();
    void maxItemsPerPagePasted();
    void openingWritesNoSetting();
    void builtInTemplateExportsTheLibrary();
    void onlyACompletedRunOpensTheGallery_data();
    void onlyACompletedRunOpensTheGallery();
    void destinationIsAskedAbout_data();
    void destinationIsAskedAbout();
    void theRunWorksOnASnapshot();
    void installedTemplateWithLinksExportsInsideTheGallery_data();
    void installedTemplateWithLinksExportsInsideTheGallery();
    void aFinishedExportLeavesTheOtherRunning_data();
    void aFinishedExportLeavesTheOtherRunning();

private:
    ccExportHTML* openPane();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeLibrary> library;
    std::shared_ptr<AnsweringDialogs> dialogs;
    std::shared_ptr<FileDialogPresenter> previousDialogs;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    URLOpenerQOZ::Opener previousOpener;
    QStringList messages;
    QStringList questions;
    bool answer = false;
    QList<QUrl> opened;
    QPointer<wndExport> window;
    QString builtIn;   // the built-in "HTML Templates"
    QString userOwn;   // the user's "HTML Templates"
};

void tst_ccExportHTML::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir->filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
    messages.clear();
    questions.clear();
    opened.clear();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) {
        messages.append(m.detail.isEmpty() ? m.headline : m.headline + QStringLiteral(" | ") + m.detail);
    });
    ccExportHTML::SetQuestionPresenter([this](const QString& text) {
        questions.append(text);
        return answer;
    });
    previousOpener = URLOpenerQOZ::SetURLOpener([this](const QUrl& url) { opened.append(url); });
    dialogs = std::make_shared<AnsweringDialogs>();
    previousDialogs = FileDialogPresenter::install(dialogs);
    // The program beside its "Resources", and the user's data folder, both in the temporary folder.
    FolderItem::setExecutableFileOverride(FolderItem(dir->filePath(QStringLiteral("app/stackhaven"))));
    builtIn = dir->filePath(QStringLiteral("app/Resources/HTML Templates"));
    QVERIFY(QDir().mkpath(builtIn));
    userOwn = FolderItemExtension::ApplicationDataFolderQOZ().path() + QStringLiteral("/com.quorvelsoft.Stackhaven/HTML Templates");
    QDir(userOwn).removeRecursively();
    library = std::make_unique<FakeLibrary>();
}

void tst_ccExportHTML::cleanup()
{
    if (window)
        delete window.data();
    library.reset();
    QDir(userOwn).removeRecursively();
    QFile::remove(userOwn);
    FolderItem::setExecutableFileOverride(FolderItem());
    FileDialogPresenter::install(previousDialogs);
    URLOpenerQOZ::SetURLOpener(previousOpener);
    ccExportHTML::SetQuestionPresenter({});
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

ccExportHTML* tst_ccExportHTML::openPane()
{
    window = wndExport::OpenExportWindow(*library, QStringLiteral("Export from \"Shelf\""));
    window->ChangeTitle(1);
    return qobject_cast<ccExportHTML*>(window->myExportHTML);
}

void tst_ccExportHTML::templateListAndCheck()
{
    writeTemplate(userOwn + QStringLiteral("/Same"));
    writeTemplate(builtIn + QStringLiteral("/Same"));
    writeTemplate(builtIn + QStringLiteral("/NoVideo"), {QStringLiteral("videogames.html")});
    writeTemplate(builtIn + QStringLiteral("/NoBooks"), {QStringLiteral("books.html")});
    writeTemplate(builtIn + QStringLiteral("/Plain"), {}, true);
    writeFile(builtIn + QStringLiteral("/notes.txt"), QStringLiteral("not a template"));

    debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordDebug);
    ccExportHTML* pane = openPane();
    qInstallMessageHandler(previous);
    QStringList failures = debugLines.filter(QStringLiteral("Failed to load template"));
    failures.sort();
    QCOMPARE(failures, (QStringList{"Failed to load template \"NoBooks\": Failed to load file template for books.html.",
                                    "Failed to load template \"NoVideo\": Failed to load file template for videogames.html."}));

    // The user's template first and chosen; the same name in both folders is listed twice.
    const SmartFolderItemRefQOZ current = pane->popHTMLTemplate->CurrentFile();
    QVERIFY(current);
    QCOMPARE(current->GetFile().path(), FolderItem(userOwn + QStringLiteral("/Same")).path());
    QStringList rows = rowTexts(pane->popHTMLTemplate);
    QCOMPARE(rows.count(QStringLiteral("Same")), 2);
    QCOMPARE(rows.count(QStringLiteral("Plain")), 1);
    QVERIFY(!rows.contains(QStringLiteral("NoVideo")) && !rows.contains(QStringLiteral("notes.txt")));
    QCOMPARE(rows.mid(rows.size() - 2), (QStringList{"Install Template...", "Preview Template"}));
    QVERIFY(pane->btnExportHTML->isEnabled());
    for (QCheckBox* box : {pane->chkIncludeBooks, pane->chkIncludeMovies, pane->chkIncludeMusic, pane->chkIncludeMiscellaneous,
                           pane->chkIncludeElectronics, pane->chkIncludeSoftware, pane->chkIncludeVideoGames})
        QVERIFY(box->isEnabled());

    // A folder chosen elsewhere whose books page is missing: only the pages loaded before it.
    pane->popHTMLTemplate->SetCurrentFile(SmartFolderItemQOZ::Create(FolderItem(builtIn + QStringLiteral("/NoBooks"))));
    QVERIFY(!pane->btnExportHTML->isEnabled());
    QVERIFY(pane->chkIncludeElectronics->isEnabled());
    for (QCheckBox* box : {pane->chkIncludeBooks, pane->chkIncludeMovies, pane->chkIncludeMusic, pane->chkIncludeMiscellaneous,
                           pane->chkIncludeSoftware, pane->chkIncludeVideoGames})
        QVERIFY(!box->isEnabled());

    // "None": nothing to export, nothing to preview.
    chooseRowWithTag(pane->popHTMLTemplate, QStringLiteral("kMenuNone"));
    QVERIFY(!pane->popHTMLTemplate->CurrentFile());
    QVERIFY(!pane->btnExportHTML->isEnabled() && !pane->chkIncludeElectronics->isEnabled());
    QVERIFY(!rowTexts(pane->popHTMLTemplate).contains(QStringLiteral("Preview Template")));
    // The check changed no box's value and wrote no setting.
    QVERIFY(pane->chkIncludeBooks->isChecked());
}

void tst_ccExportHTML::previewOpensOrBeeps()
{
    writeTemplate(builtIn + QStringLiteral("/Plain"), {}, true);
    ccExportHTML* pane = openPane();
    chooseRowWithTag(pane->popHTMLTemplate, QStringLiteral("PREVIEWTEMPLATE"));
    QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(FolderItem(builtIn + QStringLiteral("/Plain/preview.html")).path())}));
    // An invalid template's preview opens too; without one there is only the beep.
    writeTemplate(dir->filePath(QStringLiteral("Broken")), {QStringLiteral("index.html")}, false);
    pane->popHTMLTemplate->SetCurrentFile(SmartFolderItemQOZ::Create(FolderItem(dir->filePath(QStringLiteral("Broken")))));
    chooseRowWithTag(pane->popHTMLTemplate, QStringLiteral("PREVIEWTEMPLATE"));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(dialogs->beeps, 1);
    QVERIFY(messages.isEmpty());
}

void tst_ccExportHTML::pagesThatAreNoRegularFiles_data()
{
    QTest::addColumn<QString>("kind"); // what books.html is
    QTest::addColumn<bool>("valid");
    QTest::newRow("named pipe") << "fifo" << false;
    QTest::newRow("link to /dev/zero") << "zero" << false;
    QTest::newRow("link to a page") << "link" << true;
}

// A template whose page is a named pipe (an archive can carry one) or a device is an invalid
// template, skipped in the list and refused by "Install Template...", where the pipe held the
// program in open() for ever; a page that is a link to a regular file keeps its template valid.
void tst_ccExportHTML::pagesThatAreNoRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, valid);
    writeTemplate(builtIn + QStringLiteral("/Plain"));
    for (const QString& folder : {userOwn + QStringLiteral("/Odd"), dir->filePath(QStringLiteral("new/Odd"))}) {
        writeTemplate(folder, {QStringLiteral("books.html")});
        const QString page = folder + QStringLiteral("/books.html");
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(page).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), page));
        } else {
            writeFile(folder + QStringLiteral("/real-books.html"), QStringLiteral("[settings][/settings][item]<p>[TKItem:Title]</p>[/item]"));
            QVERIFY(QFile::link(folder + QStringLiteral("/real-books.html"), page));
        }
    }
    QVERIFY(TestSupport::RunBounded([&] {
        ccExportHTML* pane = openPane();
        const QStringList rows = rowTexts(pane->popHTMLTemplate);
        QVERIFY(rows.contains(QStringLiteral("Plain")));
        QCOMPARE(rows.contains(QStringLiteral("Odd")), valid);
        if (valid)
            return;
        QDir(userOwn + QStringLiteral("/Odd")).removeRecursively();
        dialogs->folder = dir->filePath(QStringLiteral("new/Odd"));
        chooseRowWithTag(pane->popHTMLTemplate, QStringLiteral("INSTALLTEMPLATE"));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.constFirst().startsWith(QLatin1String("The template \"Odd\" could not be loaded as it was invalid.")),
                 qPrintable(messages.constFirst()));
        QVERIFY(!QFileInfo::exists(userOwn + QStringLiteral("/Odd")));
    }));
}

void tst_ccExportHTML::install_data()
{
    QTest::addColumn<QString>("chosen");  // relative to the temporary folder; "@" is the installed one
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("installedMarker"); // the marker file's text in the installed "Gallery"

    QTest::newRow("No keeps the old one") << "new/Gallery" << false << QString() << "old";
    QTest::newRow("Yes replaces it") << "new/Gallery" << true << QString() << "new";
    QTest::newRow("the installed folder itself") << "@" << true << "This template is already installed." << "old";
    QTest::newRow("an invalid folder")
        << "broken/Gallery" << true
        << "The template \"Gallery\" could not be loaded as it was invalid. | Failed to load file template for index.html."
        << "old";
    QTest::newRow("a file where the templates folder goes")
        << "file" << true
        << "The HTML Templates folder inside the Stackhaven folder inside the Applicaton Support folder could not be found! | "
           "No templates have been installed. The destination could have been occupied by a file instead of a folder."
        << QString();
    // A fresh account: not even the folder above the user's data folder is there yet.
    QTest::newRow("no data folder yet") << "fresh" << true << QString() << "new";
}

void tst_ccExportHTML::install()
{
    QFETCH(QString, chosen);
    QFETCH(bool, answerYes);
    QFETCH(QString, message);
    QFETCH(QString, installedMarker);
    const QString installed = userOwn + QStringLiteral("/Gallery");
    writeTemplate(installed);
    writeFile(installed + QStringLiteral("/marker.txt"), QStringLiteral("old"));
    writeTemplate(dir->filePath(QStringLiteral("new/Gallery")));
    writeFile(dir->filePath(QStringLiteral("new/Gallery/marker.txt")), QStringLiteral("new"));
    writeTemplate(dir->filePath(QStringLiteral("broken/Gallery")), {QStringLiteral("index.html")});
    if (chosen == QLatin1String("file")) {
        QDir(userOwn).removeRecursively();
        writeFile(userOwn, QStringLiteral("not a folder"));
        chosen = QStringLiteral("new/Gallery");
    }
    const bool fresh = chosen == QLatin1String("fresh");
    if (fresh) {
        const QString data = FolderItemExtension::ApplicationDataFolderQOZ().path();
        QVERIFY(QDir(QFileInfo(data).path()).removeRecursively());
        chosen = QStringLiteral("new/Gallery");
    }
    ccExportHTML* pane = openPane();
    answer = answerYes;
    dialogs->folder = chosen == QLatin1String("@") ? installed : dir->filePath(chosen);
    chooseRowWithTag(pane->popHTMLTemplate, QStringLiteral("INSTALLTEMPLATE"));
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
    const bool asked = !fresh && chosen == QLatin1String("new/Gallery") && !installedMarker.isEmpty();
    QCOMPARE(questions.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(questions.first(), QStringLiteral("A template with this name has already been installed. Would you like to "
                                                   "replace it?\r\n\r\nThe old template will be moved to the Trash."));
    QCOMPARE(readFile(installed + QStringLiteral("/marker.txt")), installedMarker);
    if (installedMarker.isEmpty())
        return;
    QVERIFY(QFile::exists(installed + QStringLiteral("/index.html")));
    QVERIFY(rowTexts(pane->popHTMLTemplate).contains(QStringLiteral("Gallery")));
}

void tst_ccExportHTML::installThroughALink_data()
{
    QTest::addColumn<bool>("relative"); // the chosen link leads to the template by a relative path
    QTest::newRow("a relative link") << true;
    QTest::newRow("an absolute link") << false;
}

// A template chosen through a link is installed as a copy of what the link leads to, under the
// link's name; the links inside it are copied as a gallery copies them.
void tst_ccExportHTML::installThroughALink()
{
    QFETCH(bool, relative);
    QVERIFY(QDir().mkpath(userOwn));
    const QString real = dir->filePath(QStringLiteral("real/Gallery"));
    writeTemplate(real, {QStringLiteral("movies.html")});
    writeFile(real + QStringLiteral("/books.html"), QStringLiteral("[settings][/settings][item]<b>[TKItem:Title]</b>[/item]"));
    QVERIFY(QFile::link(QStringLiteral("books.html"), real + QStringLiteral("/movies.html")));
    const QString notes = dir->filePath(QStringLiteral("home/notes.txt"));
    writeFile(notes, QStringLiteral("my notes"));
    QVERIFY(QFile::link(notes, real + QStringLiteral("/notes.txt")));
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("home/pictures"))));
    QVERIFY(QFile::link(dir->filePath(QStringLiteral("home/pictures")), real + QStringLiteral("/pictures")));
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("links"))));
    const QString chosen = dir->filePath(QStringLiteral("links/Mine"));
    QVERIFY(QFile::link(relative ? QStringLiteral("../real/Gallery") : real, chosen));

    ccExportHTML* pane = openPane();
    dialogs->folder = chosen;
    chooseRowWithTag(pane->popHTMLTemplate, QStringLiteral("INSTALLTEMPLATE"));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    const QString installed = userOwn + QStringLiteral("/Mine");
    const QFileInfo info(installed);
    QVERIFY(info.isDir() && !info.isSymLink());
    for (const QString& name : ExportHTMLTemplate::PageTemplateNames()) {
        const QFileInfo page(installed + u'/' + name);
        QVERIFY2(page.isFile() && !page.isSymLink(), qPrintable(name));
    }
    QCOMPARE(readFile(installed + QStringLiteral("/movies.html")), readFile(real + QStringLiteral("/books.html")));
    // Links that lead out of the template are left out.
    QVERIFY(!QFileInfo(installed + QStringLiteral("/notes.txt")).exists());
    QVERIFY(!QFileInfo(installed + QStringLiteral("/notes.txt")).isSymLink());
    QVERIFY(!QFileInfo(installed + QStringLiteral("/pictures")).isSymLink());
    QVERIFY(rowTexts(pane->popHTMLTemplate).contains(QStringLiteral("Mine")));
    // The template and the user's files are as they were.
    QVERIFY(QFileInfo(real + QStringLiteral("/movies.html")).isSymLink());
    QCOMPARE(readFile(notes), QStringLiteral("my notes"));
}

void tst_ccExportHTML::maxItemsPerPage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("perPage");

    QTest::newRow("0") << "0" << qint64(1);
    QTest::newRow("2.9") << "2.9" << qint64(2);
    QTest::newRow("-3") << "-3" << qint64(1);
    QTest::newRow("empty") << "" << qint64(1);
    QTest::newRow("15") << "15" << qint64(15);
}

void tst_ccExportHTML::maxItemsPerPage()
{
    QFETCH(QString, typed);
    QFETCH(qint64, perPage);
    ccExportHTML* pane = openPane();
    QCOMPARE(pane->txtHTMLMaxItemsPage->text(), QStringLiteral("15"));
    pane->txtHTMLMaxItemsPage->setText(typed);
    QCOMPARE(ccExportHTML::MaxItemsPerPageSetting(), perPage);
}

// A paste the five places cannot hold whole leaves the 15, never its first five digits.
void tst_ccExportHTML::maxItemsPerPagePasted_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("perPage");
    QTest::newRow("1000000") << "1000000" << "15" << qint64(15);
    QTest::newRow("250") << "250" << "250" << qint64(250);
    QTest::newRow("99999") << "99999" << "99999" << qint64(99999);
}

void tst_ccExportHTML::maxItemsPerPagePasted()
{
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(qint64, perPage);
    ccExportHTML* pane = openPane();
    TextFieldUndo* field = pane->txtHTMLMaxItemsPage;
    QCOMPARE(field->text(), QStringLiteral("15"));
    field->selectAll();
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), shown);
    QCOMPARE(ccExportHTML::MaxItemsPerPageSetting(), perPage);
}

void tst_ccExportHTML::openingWritesNoSetting()
{
    writeTemplate(builtIn + QStringLiteral("/Plain"));
    CorePreferences::SetPrefsValue(QStringLiteral("ExportHTMLOptionsImageQualityPercent"), 150.0);
    CorePreferences::Synchronize();
    const QString settingsFile = dir->filePath(QStringLiteral("settings.xml"));
    const QString before = readFile(settingsFile);
    QVERIFY(before.contains(QStringLiteral("ExportHTMLOptionsImageQualityPercent")));
    ccExportHTML* pane = openPane();
    pane->ConfigureControls();
    CorePreferences::Synchronize();
    QCOMPARE(readFile(settingsFile), before);
    QCOMPARE(pane->sldCoverQuality->value(), 100);
    QCOMPARE(pane->lblHTMLQuality->text(), QStringLiteral("100%"));
    QVERIFY(pane->popExportHTMLSortBy->isEnabled());
    QCOMPARE(pane->popExportHTMLSortBy->currentText(), QStringLiteral("Title"));
    // A choice is written at once.
    pane->chkSortAlphabetically->click();
    QVERIFY(!pane->popExportHTMLSortBy->isEnabled());
    QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportHTMLOptionsSortAlphabetically")));
}

void tst_ccExportHTML::builtInTemplateExportsTheLibrary()
{
    copyFolder(TestSupport::dataPath(QStringLiteral("../../src/app/Resources/HTML Templates")), builtIn);
    auto trashed = makeItem(TK3Record::KindVideoGame, QStringLiteral("Thrown Away"), QStringLiteral("T1"));
    trashed->WasInTrash = true;
    auto book = makeItem(TK3Record::KindBook, QStringLiteral("Middlemarch & <Co>"), QStringLiteral("B1"));
    book->Summary = QStringLiteral("A study of provincial life.\nIn eight books.");
    library->contents.SetItems({book, makeItem(TK3Record::KindMovie, QStringLiteral("Alien"), QStringLiteral("M1")),
                                makeItem(TK3Record::KindMusic, QStringLiteral("Kind of Blue"), QStringLiteral("U1")),
                                makeItem(TK3Record::KindBook, QStringLiteral("Dune"), QStringLiteral("B2")), trashed});
    ccExportHTML* pane = openPane();
    QCOMPARE(pane->popHTMLTemplate->currentText(), QStringLiteral("Shelf"));
    QVERIFY(pane->btnExportHTML->isEnabled());
    if (const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !keep.isEmpty())
        window->grab().save(keep + QStringLiteral("/export-html-pane.png"));
    const QString out = dir->filePath(QStringLiteral("Shelf Web Gallery"));
    dialogs->save = out;
    pane->btnExportHTML->click();
    QCOMPARE(dialogs->suggested, QStringLiteral("Shelf Web Gallery"));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 20000);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(FolderItem(out + QStringLiteral("/index.html")).path())}));
    const QString index = readFile(out + QStringLiteral("/index.html"));
    if (const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !keep.isEmpty()) {
        for (const char* page : {"index.html", "book1-index.html", "book2.html"})
            QFile::copy(out + u'/' + QLatin1String(page), keep + QStringLiteral("/gallery-") + QLatin1String(page));
    }
    for (const char* link : {"book1-index.html", "movie1-index.html", "music1-index.html"})
        QVERIFY2(index.contains(QStringLiteral("href=\"%1\"").arg(QLatin1String(link))), link);
    QVERIFY(!index.contains(QStringLiteral("videogame1-index.html")));
    QVERIFY(!index.contains(u'[')); // every tag and block resolved
    // Sorted by title: Dune, then Middlemarch; its text encoded.
    const QString second = readFile(out + QStringLiteral("/book2.html"));
    QVERIFY(second.contains(QStringLiteral("Middlemarch &amp; &lt;Co&gt;")));
    QVERIFY(second.contains(QStringLiteral("A study of provincial life.<br>In eight books.")));
    QVERIFY(second.contains(QStringLiteral("href=\"book1.html\"")));
    QVERIFY(!second.contains(u'['));
    QVERIFY(QFile::exists(out + QStringLiteral("/images-items-large/B1.png")));
    QVERIFY(QFile::exists(out + QStringLiteral("/style.css")));
    QVERIFY(!QFile::exists(out + QStringLiteral("/videogame1.html")));
}

void tst_ccExportHTML::onlyACompletedRunOpensTheGallery_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("completed") << "completed";
    QTest::newRow("stopped") << "stopped";
    QTest::newRow("failed") << "failed";
}

void tst_ccExportHTML::onlyACompletedRunOpensTheGallery()
{
    QFETCH(QString, ending);
    writeTemplate(builtIn + QStringLiteral("/Plain"));
    // A folder where the run writes its first index page makes the run fail.
    if (ending == QLatin1String("failed"))
        writeFile(builtIn + QStringLiteral("/Plain/book1-index.html/in-the-way.txt"), QString());
    library->contents.SetItems({makeItem(TK3Record::KindBook, QStringLiteral("Dune"), QStringLiteral("B1"))});
    ccExportHTML* pane = openPane();
    dialogs->save = dir->filePath(QStringLiteral("Out"));
    pane->btnExportHTML->click();
    QVERIFY(pane->xThreadExport);
    QCOMPARE(pane->panMain->currentIndex(), 1);
    if (ending == QLatin1String("stopped"))
        pane->btnImportStop->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !pane->xThreadExport, 20000);
    if (ending == QLatin1String("completed")) {
        QVERIFY(window.isNull());
        QCOMPARE(opened.size(), 1);
        return;
    }
    QVERIFY(!window.isNull());
    QCOMPARE(pane->panMain->currentIndex(), 0);
    QVERIFY(opened.isEmpty());
    QCOMPARE(messages.size(), ending == QLatin1String("failed") ? 1 : 0);
    // Stop is offered again by the next run.
    QVERIFY(pane->btnImportStop->isEnabled() == (ending == QLatin1String("failed")));
}

void tst_ccExportHTML::destinationIsAskedAbout_data()
{
    QTest::addColumn<QString>("destination"); // relative to the temporary folder
    QTest::addColumn<bool>("userFiles");      // a file of the user's in it first
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("exported");

    QTest::newRow("a new name") << "Fresh" << false << false << false << true;
    QTest::newRow("an empty folder") << "Empty" << false << false << false << true;
    QTest::newRow("a folder of the user's, No") << "Mine" << true << false << true << false;
    QTest::newRow("an earlier gallery, Yes") << "Mine" << true << true << true << true;
    QTest::newRow("a file the dialog asked about") << "file.txt" << false << false << false << true;
    QTest::newRow("the template folder") << "app/Resources/HTML Templates/Plain" << false << true << false << false;
    QTest::newRow("inside the template") << "app/Resources/HTML Templates/Plain/out" << false << true << false << false;
    QTest::newRow("holding the template") << "app" << false << true << false << false;
}

void tst_ccExportHTML::destinationIsAskedAbout()
{
    QFETCH(QString, destination);
    QFETCH(bool, userFiles);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    QFETCH(bool, exported);
    writeTemplate(builtIn + QStringLiteral("/Plain"));
    const QString path = dir->filePath(destination);
    if (destination == QLatin1String("Empty"))
        QDir().mkpath(path);
    if (destination == QLatin1String("file.txt"))
        writeFile(path, QStringLiteral("old"));
    if (userFiles)
        writeFile(path + QStringLiteral("/thesis.txt"), QStringLiteral("ten years of work"));
    library->contents.SetItems({makeItem(TK3Record::KindBook, QStringLiteral("Dune"), QStringLiteral("B1"))});
    ccExportHTML* pane = openPane();
    answer = answerYes;
    dialogs->save = path;
    pane->btnExportHTML->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !pane->xThreadExport, 20000);
    QCOMPARE(questions.size(), asked ? 1 : 0);
    QCOMPARE(QFile::exists(path + QStringLiteral("/images-stars/star5.png")), exported);
    QCOMPARE(window.isNull(), exported);
    if (userFiles && !answerYes)
        QCOMPARE(readFile(path + QStringLiteral("/thesis.txt")), QStringLiteral("ten years of work"));
    if (destination.startsWith(QLatin1String("app"))) {
        QCOMPARE(messages, QStringList{CoreBasicUI::SplitMessageQOZ(ThreadExportHTML::OverlapMessage(), false).headline
                                       + QStringLiteral(" | ")
                                       + CoreBasicUI::SplitMessageQOZ(ThreadExportHTML::OverlapMessage(), false).detail});
        QVERIFY(QFile::exists(builtIn + QStringLiteral("/Plain/books.html")));
    }
}

void tst_ccExportHTML::theRunWorksOnASnapshot()
{
    writeTemplate(builtIn + QStringLiteral("/Plain"));
    auto item = makeItem(TK3Record::KindBook, QStringLiteral("Dune"), QStringLiteral("B1"));
    library->contents.SetItems({item});
    ccExportHTML* pane = openPane();
    dialogs->save = dir->filePath(QStringLiteral("Out"));
    pane->btnExportHTML->click();
    QVERIFY(pane->xThreadExport);
    QCOMPARE(pane->xThreadExport->xItemRefs.size(), 1);
    QVERIFY(pane->xThreadExport->xItemRefs.first().get() != item.get());
    // The library window goes on changing its items meanwhile.
    item->Title = QStringLiteral("Changed");
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 20000);
    QVERIFY(readFile(dir->filePath(QStringLiteral("Out/book1.html"))).contains(QStringLiteral("<p>Dune</p>")));
}

void tst_ccExportHTML::installedTemplateWithLinksExportsInsideTheGallery_data()
{
    QTest::addColumn<bool>("largePicturesLinked"); // "images-items-large" leads to a folder outside
    QTest::newRow("a star picture leads outside") << false;
    QTest::newRow("a picture folder leads outside too") << true;
}

void tst_ccExportHTML::installedTemplateWithLinksExportsInsideTheGallery()
{
    QFETCH(bool, largePicturesLinked);
    // Installing copies no link: a template with links in the user's folder was put there by hand.
    const QString chosen = userOwn + QStringLiteral("/Linked");
    writeTemplate(chosen, {QStringLiteral("movies.html")});
    writeFile(chosen + QStringLiteral("/books.html"),
              QStringLiteral("[settings][/settings][item]<p>[TKItem:Title]</p>[TKItem:ProductImageBig][/item]"));
    writeFile(chosen + QStringLiteral("/css/main.css"), QStringLiteral("body {}"));
    QVERIFY(QDir().mkpath(chosen + QStringLiteral("/images-stars")));
    const QString notes = dir->filePath(QStringLiteral("home/notes.txt"));
    writeFile(notes, QStringLiteral("my notes"));
    const QString folder = dir->filePath(QStringLiteral("home/somefolder"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::link(QStringLiteral("books.html"), chosen + QStringLiteral("/movies.html")));
    QVERIFY(QFile::link(QStringLiteral("css/main.css"), chosen + QStringLiteral("/style.css")));
    QVERIFY(QFile::link(notes, chosen + QStringLiteral("/images-stars/star5.png")));
    if (largePicturesLinked)
        QVERIFY(QFile::link(folder, chosen + QStringLiteral("/images-items-large")));
    library->contents.SetItems({makeItem(TK3Record::KindBook, QStringLiteral("Dune"), QStringLiteral("B1")),
                                makeItem(TK3Record::KindMovie, QStringLiteral("Alien"), QStringLiteral("M1"))});
    ccExportHTML* pane = openPane();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    // Listed, links and all.
    const QString installed = chosen;
    QVERIFY(rowTexts(pane->popHTMLTemplate).contains(QStringLiteral("Linked")));
    pane->popHTMLTemplate->SetCurrentFile(SmartFolderItemQOZ::Create(FolderItem(installed)));
    QVERIFY(pane->btnExportHTML->isEnabled());

    const QString out = dir->filePath(QStringLiteral("Out"));
    dialogs->save = out;
    pane->btnExportHTML->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !pane->xThreadExport, 20000);
    // Nothing of the user's outside the gallery was written.
    QCOMPARE(readFile(notes), QStringLiteral("my notes"));
    QVERIFY(QDir(folder).isEmpty());
    if (largePicturesLinked) {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("Could not export as the images-large folder could not be created!")),
                 qPrintable(messages.first()));
        return;
    }
    QVERIFY2(window.isNull(), qPrintable(messages.join(u'\n')));
    QCOMPARE(readFile(out + QStringLiteral("/style.css")), QStringLiteral("body {}"));
    QVERIFY(!QImage(out + QStringLiteral("/images-stars/star5.png")).isNull());
    QVERIFY(readFile(out + QStringLiteral("/movie1.html")).contains(QStringLiteral("<p>Alien</p>")));
    QVERIFY(QFile::exists(out + QStringLiteral("/images-items-large/B1.png")));
}

void tst_ccExportHTML::aFinishedExportLeavesTheOtherRunning_data()
{
    QTest::addColumn<QString>("then"); // what happens to the gallery's run once the text file is written
    QTest::newRow("it goes on to its end") << "ends";
    QTest::newRow("its own Stop") << "stop";
    QTest::newRow("the window is closed") << "close";
}

// A text export that finishes while the gallery is still being written leaves the gallery's run
// alone: the window stays open showing it, and closes when it has ended.
void tst_ccExportHTML::aFinishedExportLeavesTheOtherRunning()
{
    QFETCH(QString, then);
    writeTemplate(builtIn + QStringLiteral("/Plain"));
    library->contents.SetItems({makeItem(TK3Record::KindBook, QStringLiteral("Dune"), QStringLiteral("B1")),
                                makeItem(TK3Record::KindBook, QStringLiteral("Emma"), QStringLiteral("B2"))});
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextFields"), QStringList{QStringLiteral("Title")});
    ccExportHTML* html = openPane();
    const QString gallery = dir->filePath(QStringLiteral("Gallery"));
    dialogs->save = gallery;
    html->btnExportHTML->click();
    QVERIFY(html->xThreadExport);
    // The gallery's run waits at its first hand-over until its page polls it again: it is still
    // running whatever the text export does meanwhile.
    html->tmrCheckThreadFinished->stop();

    window->ChangeTitle(0);
    ccExportText* text = window->myExportText;
    const QString csv = dir->filePath(QStringLiteral("Shelf Export.csv"));
    dialogs->save = csv;
    text->btnExport->click();
    QVERIFY(text->xThreadExport);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !text->xThreadExport, 20000);
    QVERIFY(QFile::exists(csv));
    QVERIFY(!window.isNull());
    QVERIFY(html->xThreadExport);
    QVERIFY(!html->xThreadExport->AskedToStop);
    QVERIFY(!html->xThreadExport->WantsToCloseWindow);
    // The page still exporting is shown, with its progress.
    QCOMPARE(window->panMain->currentIndex(), 1);
    QCOMPARE(html->panMain->currentIndex(), 1);

    if (then == QLatin1String("stop"))
        html->btnImportStop->click();
    if (then == QLatin1String("close"))
        QVERIFY(!window->close());
    html->tmrCheckThreadFinished->start();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !html->xThreadExport, 20000);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    if (then == QLatin1String("stop")) {
        // Stopped by its own button: the window stays open on its options page.
        QVERIFY(!window.isNull());
        QCOMPARE(html->panMain->currentIndex(), 0);
        return;
    }
    QTRY_VERIFY(window.isNull());
    QCOMPARE(QFile::exists(gallery + QStringLiteral("/index.html")), then == QLatin1String("ends"));
    if (then == QLatin1String("ends"))
        QVERIFY(readFile(gallery + QStringLiteral("/book2.html")).contains(QStringLiteral("<p>Emma</p>")));
}

QTEST_MAIN(tst_ccExportHTML)
#include "tst_ccExportHTML.moc"
