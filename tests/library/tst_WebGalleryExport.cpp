// A library window's web gallery, written through the HTML page of its export window, read as a
// visitor's browser reads it: the encoding its pages declare, the star pictures they name, and the
// layout of the shipped template's tiles.

#include "ccExportHTML.h"
#include "wndExport.h"

#include "TestSupport.h"

#include "CoreAutoComplete.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "Engine.h"
#include "FileDialogPresenter.h"
#include "FolderItem.h"
#include "FolderItemExtension.h"
#include "LocalPreferences.h"
#include "PopupFolderMenuQOZ.h"
#include "ScratchPreferences.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"
#include "URLOpenerQOZ.h"
#include "wndLibrary.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtTest>

namespace {

// Answers save dialogs with one path and folder choices with another.
class AnsweringDialogs : public FileDialogPresenter
{
public:
    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        const QString& path = request.kind == FileDialogRequest::SelectFolder ? folder : save;
        return path.isEmpty() ? QList<FolderItem>() : QList<FolderItem>{FolderItem(path)};
    }
    QString save;
    QString folder;
};

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString readUtf8(const QString& path)
{
    return QString::fromUtf8(readBytes(path));
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::shared_ptr<TK3Record> makeItem(qint64 kind, const QString& title)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->Title = title;
    return item;
}

// The charset a page's bytes declare in a <meta>, as a test reads it; empty when none does.
QString declaredCharset(const QByteArray& bytes)
{
    static const QRegularExpression declaration(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([^\"'\\s;>]+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(bytes));
    return match.hasMatch() ? match.captured(1) : QString();
}

// The gallery's generated pages (the template's own preview is copied as it is).
QStringList writtenPages(const QString& gallery)
{
    QStringList pages = QDir(gallery).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    pages.removeAll(QStringLiteral("preview.html"));
    return pages;
}

const QString kShippedDeclaration = QStringLiteral("<meta charset=\"utf-8\">");
const QString kShippedCount = QStringLiteral("<p class=\"count\">Books</p>");
const QString kGermanCount = QStringLiteral("<p class=\"count\">B\u00FCcher - \u00DCbersicht</p>");
const QString kHebrewTitle = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
const QString kLibraryName = QStringLiteral("Regal \U0001F4DA");

} // namespace

class tst_WebGalleryExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesDeclareTheEncodingTheyAreWrittenIn_data();
    void pagesDeclareTheEncodingTheyAreWrittenIn();
    void ratingsNameAStarPictureOfTheGallery_data();
    void ratingsNameAStarPictureOfTheGallery();
    void longTitlesStayInTheirTiles();

private:
    // Saves the items into a library document in the temporary folder and opens it in a window.
    void openLibrary(const QList<std::shared_ptr<TK3Record>>& items);
    // The HTML page of a new export window of the library.
    ccExportHTML* openPane();
    // Exports the library with the template into the folder named, through the pane.
    void exportGallery(ccExportHTML* pane, const QString& templateFolder, const QString& gallery);

    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> library;
    std::shared_ptr<AnsweringDialogs> dialogs;
    std::shared_ptr<FileDialogPresenter> previousDialogs;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    URLOpenerQOZ::Opener previousOpener;
    QStringList messages;
    QPointer<wndExport> window;
    QString shelf;   // the shipped template "Shelf", where the program finds it
    QString userOwn; // the user's "HTML Templates"
};

void tst_WebGalleryExport::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    QVERIFY(prefs->isValid());
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
    messages.clear();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) {
        messages.append(m.detail.isEmpty() ? m.headline : m.headline + QStringLiteral(" | ") + m.detail);
    });
    // A finished gallery opens in the browser: here it is only noted.
    previousOpener = URLOpenerQOZ::SetURLOpener([](const QUrl&) {});
    ccExportHTML::SetQuestionPresenter([](const QString&) { return true; });
    dialogs = std::make_shared<AnsweringDialogs>();
    previousDialogs = FileDialogPresenter::install(dialogs);
    // The program beside its "Resources" with the shipped templates, all in the temporary folder.
    FolderItem::setExecutableFileOverride(FolderItem(prefs->filePath(QStringLiteral("app/stackhaven"))));
    const QString shipped = TestSupport::dataPath(QStringLiteral("../../src/app/Resources/HTML Templates/Shelf"));
    shelf = prefs->filePath(QStringLiteral("app/Resources/HTML Templates/Shelf"));
    for (const QString& name : QDir(shipped).entryList(QDir::Files))
        QVERIFY(writeBytes(shelf + u'/' + name, readBytes(shipped + u'/' + name)));
    userOwn = FolderItemExtension::ApplicationDataFolderQOZ().path() + QStringLiteral("/com.quorvelsoft.Stackhaven/HTML Templates");
    QDir(userOwn).removeRecursively();
    // The user's data folder, as every home has it.
    QVERIFY(QDir().mkpath(FolderItemExtension::ApplicationDataFolderQOZ().path()));
}

void tst_WebGalleryExport::cleanup()
{
    if (window)
        delete window.data();
    library.reset();
    QDir(userOwn).removeRecursively();
    FolderItem::setExecutableFileOverride(FolderItem());
    FileDialogPresenter::install(previousDialogs);
    ccExportHTML::SetQuestionPresenter({});
    URLOpenerQOZ::SetURLOpener(previousOpener);
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    prefs.reset();
}

void tst_WebGalleryExport::openLibrary(const QList<std::shared_ptr<TK3Record>>& items)
{
    const FolderItem file(prefs->filePath(kLibraryName + QStringLiteral(".tk3")));
    {
        wndLibrary saving;
        saving.LoadFile(FolderItem());
        for (const auto& item : items) {
            item->UniqueID = saving.Document().GenerateNewUIDItem();
            saving.Document().AddItem(item);
        }
        QVERIFY(saving.SaveDocument(file, false));
    }
    library = std::make_unique<wndLibrary>();
    library->LoadFile(file);
    QCOMPARE(library->Document().xInventoryItems().size(), items.size());
}

ccExportHTML* tst_WebGalleryExport::openPane()
{
    window = wndExport::OpenExportWindow(*library, QStringLiteral("Export from \"") + kLibraryName + u'"');
    window->ChangeTitle(1);
    return qobject_cast<ccExportHTML*>(window->myExportHTML);
}

void tst_WebGalleryExport::exportGallery(ccExportHTML* pane, const QString& templateFolder, const QString& gallery)
{
    QVERIFY(pane);
    pane->popHTMLTemplate->SetCurrentFile(SmartFolderItemQOZ::Create(FolderItem(templateFolder)));
    QVERIFY(pane->btnExportHTML->isEnabled());
    dialogs->save = gallery;
    pane->btnExportHTML->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !messages.isEmpty(), 60000);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QVERIFY(QFile::exists(gallery + QStringLiteral("/index.html")));
}

void tst_WebGalleryExport::pagesDeclareTheEncodingTheyAreWrittenIn_data()
{
    QTest::addColumn<QString>("declaration"); // in the template's head, for the shipped one
    QTest::addColumn<bool>("latin1");         // the template is saved in ISO-8859-1, else in UTF-8
    QTest::addColumn<QString>("written");     // the declaration of the written pages

    QTest::newRow("Content-Type, ISO-8859-1")
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">" << true
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">";
    QTest::newRow("charset attribute in capitals, unquoted") << "<META CHARSET=ISO-8859-1>" << true << "<META CHARSET=UTF-8>";
    QTest::newRow("Content-Type in single quotes, its charset quoted")
        << "<meta content='text/html;charset=\"windows-1252\"' http-equiv='content-type'>" << true
        << "<meta content='text/html;charset=\"UTF-8\"' http-equiv='content-type'>";
    QTest::newRow("UTF-8, as shipped") << kShippedDeclaration << false << kShippedDeclaration;
    QTest::newRow("another name of UTF-8")
        << "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF8\">" << false
        << "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF8\">";
    QTest::newRow("no declaration, ISO-8859-1") << QString() << true << QString();
}

// A user's template made from the shipped one declares the encoding it was saved in; the gallery's
// pages are written in UTF-8 and say so, or a browser shows every non-ASCII text garbled. Only the
// declaration differs from the pages of the shipped template.
void tst_WebGalleryExport::pagesDeclareTheEncodingTheyAreWrittenIn()
{
    QFETCH(QString, declaration);
    QFETCH(bool, latin1);
    QFETCH(QString, written);
    openLibrary({makeItem(TK3Record::KindBook, kHebrewTitle), makeItem(TK3Record::KindBook, QStringLiteral("B\u00FCcherwurm")),
                 makeItem(TK3Record::KindMovie, QStringLiteral("Am\u00E9lie"))});
    QVERIFY(!QTest::currentTestFailed());

    // The user's template: the shipped one with its declaration and a German heading.
    const QString made = prefs->filePath(QStringLiteral("made/Older"));
    for (const QString& name : QDir(shelf).entryList(QDir::Files)) {
        QByteArray bytes = readBytes(shelf + u'/' + name);
        if (name.endsWith(QLatin1String(".html"))) {
            QString text = QString::fromUtf8(bytes);
            QVERIFY2(text.contains(kShippedDeclaration + u'\n'), qPrintable(name));
            text.replace(kShippedDeclaration + u'\n', declaration.isEmpty() ? QString() : declaration + u'\n');
            text.replace(kShippedCount, kGermanCount);
            bytes = latin1 ? text.toLatin1() : text.toUtf8();
        }
        QVERIFY(writeBytes(made + u'/' + name, bytes));
    }
    ccExportHTML* pane = openPane();
    dialogs->folder = made;
    pane->popHTMLTemplate->setCurrentIndex(pane->popHTMLTemplate->findData(QStringLiteral("INSTALLTEMPLATE")));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    const QString gallery = prefs->filePath(QStringLiteral("Older Web Gallery"));
    exportGallery(pane, userOwn + QStringLiteral("/Older"), gallery);
    QVERIFY(!QTest::currentTestFailed());
    const QString shipped = prefs->filePath(QStringLiteral("Shelf Web Gallery"));
    exportGallery(openPane(), shelf, shipped);
    QVERIFY(!QTest::currentTestFailed());

    const QStringList pages = writtenPages(shipped);
    QCOMPARE(writtenPages(gallery), pages);
    QVERIFY(pages.contains(QStringLiteral("book2.html")) && pages.contains(QStringLiteral("movie1-index.html")));
    for (const QString& page : pages) {
        const QByteArray bytes = readBytes(gallery + u'/' + page);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        QVERIFY2(!utf8.hasError(), qPrintable(page));
        // The shipped template's pages keep their declaration as written.
        const QString reference = readUtf8(shipped + u'/' + page);
        QVERIFY2(reference.contains(kShippedDeclaration + u'\n'), qPrintable(page));
        QString expected = reference;
        expected.replace(kShippedDeclaration + u'\n', written.isEmpty() ? QString() : written + u'\n');
        expected.replace(kShippedCount, kGermanCount);
        QCOMPARE(text, expected);
        if (written.isEmpty()) {
            QVERIFY(declaredCharset(bytes).isEmpty());
            continue;
        }
        // Read as a browser reads it: by the encoding it declares.
        QStringDecoder declared(declaredCharset(bytes).toLatin1().constData());
        QVERIFY2(declared.isValid(), qPrintable(page + QStringLiteral(": ") + declaredCharset(bytes)));
        const QString shown = declared.decode(bytes);
        QVERIFY2(shown.contains(kLibraryName), qPrintable(page));
        if (page.startsWith(QLatin1String("book"))) {
            QVERIFY2(shown.contains(kGermanCount), qPrintable(page));
            if (page != QLatin1String("book1.html"))
                QVERIFY2(shown.contains(kHebrewTitle), qPrintable(page));
        }
    }
}

void tst_WebGalleryExport::ratingsNameAStarPictureOfTheGallery_data()
{
    QTest::addColumn<double>("rating");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("alt");

    QTest::newRow("3.7") << 3.7 << "star35.png" << "Rating: 3.7";
    QTest::newRow("7 of ten") << 7.0 << "star5.png" << "Rating: 7";
    QTest::newRow("10 of ten") << 10.0 << "star5.png" << "Rating: 10";
    QTest::newRow("4.25, halfway up") << 4.25 << "star45.png" << "Rating: 4.25";
    QTest::newRow("2.75, halfway up") << 2.75 << "star3.png" << "Rating: 2.75";
    QTest::newRow("0.3") << 0.3 << "star05.png" << "Rating: 0.3";
    QTest::newRow("0.2") << 0.2 << "star0.png" << "Rating: 0.2";
    QTest::newRow("below 0") << -1.0 << "star0.png" << "Rating: -1";
    QTest::newRow("3.5") << 3.5 << "star35.png" << "Rating: 3.5";
    QTest::newRow("4") << 4.0 << "star4.png" << "Rating: 4";
    QTest::newRow("5") << 5.0 << "star5.png" << "Rating: 5";
    QTest::newRow("no rating") << 0.0 << "star0.png" << "Rating: 0";
}

// Every item page's rating shows one of the star pictures the gallery holds, the nearest half
// step; its text keeps the rating as the library holds it.
void tst_WebGalleryExport::ratingsNameAStarPictureOfTheGallery()
{
    QFETCH(double, rating);
    QFETCH(QString, picture);
    QFETCH(QString, alt);
    auto item = makeItem(TK3Record::KindBook, QStringLiteral("Rated"));
    item->RatingPersonal = float(rating);
    openLibrary({item});
    QVERIFY(!QTest::currentTestFailed());
    const QString gallery = prefs->filePath(QStringLiteral("Rated Web Gallery"));
    exportGallery(openPane(), shelf, gallery);
    QVERIFY(!QTest::currentTestFailed());

    static const QRegularExpression star(
        QStringLiteral("<img src='images-stars/([^']*)' width='85' height='15' border='0' alt='([^']*)'>"));
    const QRegularExpressionMatch match = star.match(readUtf8(gallery + QStringLiteral("/book1.html")));
    QVERIFY(match.hasMatch());
    QCOMPARE(match.captured(1), picture);
    QCOMPARE(match.captured(2), alt);
    QVERIFY(!QImage(gallery + QStringLiteral("/images-stars/") + picture).isNull());

    // The eleven pictures, one per half step, as they are drawn.
    QStringList names;
    for (int half = 0; half <= 10; ++half) {
        const QString name = QStringLiteral("star%1%2.png").arg(half / 2).arg(half % 2 ? QStringLiteral("5") : QString());
        names.append(name);
        const QImage written = QImage(gallery + QStringLiteral("/images-stars/") + name).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written, Engine::GetWebStarsImage(half / 2.0).convertToFormat(QImage::Format_ARGB32));
    }
    names.sort();
    QCOMPARE(QDir(gallery + QStringLiteral("/images-stars")).entryList(QDir::Files, QDir::Name), names);
    // The library keeps its rating.
    QCOMPARE(library->Document().xInventoryItems().constFirst()->RatingPersonal, float(rating));
    QVERIFY(!library->ContentsChanged());
}

// Titles of one long word (a German compound, a model number, a web address) wrap inside their
// tile of the shipped template's index pages instead of running over the next ones; titles of
// ordinary words wrap at their spaces.
void tst_WebGalleryExport::longTitlesStayInTheirTiles()
{
    const QString compound = QStringLiteral("Donaudampfschifffahrtsgesellschaftskapit\u00E4n");
    const QString address = QStringLiteral("https://example.org/catalogue/lamps/aurora-4411-XJ9000");
    const QString model = QStringLiteral("XJ9000ZX44117788RRQQ-4411B");
    const QString words = QStringLiteral("Stories of the Sea and Other Tales from the Coast");
    const QString shortTitle = QStringLiteral("Aurora Lamp");
    openLibrary({makeItem(TK3Record::KindBook, compound), makeItem(TK3Record::KindBook, shortTitle),
                 makeItem(TK3Record::KindBook, address), makeItem(TK3Record::KindBook, words),
                 makeItem(TK3Record::KindBook, model)});
    QVERIFY(!QTest::currentTestFailed());
    const QString gallery = prefs->filePath(QStringLiteral("Long Web Gallery"));
    exportGallery(openPane(), shelf, gallery);
    QVERIFY(!QTest::currentTestFailed());

    static const QRegularExpression titleRule(QStringLiteral("ul\\.grid \\.title\\s*\\{([^}]*)\\}"));
    const QRegularExpressionMatch rule = titleRule.match(readUtf8(gallery + QStringLiteral("/style.css")));
    QVERIFY(rule.hasMatch());
    QVERIFY2(rule.captured(1).contains(QLatin1String("overflow-wrap: anywhere")), qPrintable(rule.captured(1)));

    QString browser;
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        if (browser.isEmpty())
            browser = QStandardPaths::findExecutable(QString::fromLatin1(name));
    }
    if (browser.isEmpty())
        QSKIP("No browser here (chromium) to lay the index page out: the stylesheet alone was checked.");

    // The index page with a script that measures each tile and its title's characters, line by line.
    QString probe = readUtf8(gallery + QStringLiteral("/book1-index.html"));
    QVERIFY(probe.contains(QLatin1String("</body>")));
    probe.replace(QLatin1String("</body>"), QLatin1String(R"(<script>
(function () {
  const tiles = [];
  for (const li of document.querySelectorAll('ul.grid li')) {
    const title = li.querySelector('.title');
    const box = li.getBoundingClientRect();
    const text = title.firstChild;
    let left = Infinity, right = -Infinity, top = null;
    const breaks = [];
    for (let i = 0; i < text.length; ++i) {
      if (text.data[i] === ' ')
        continue;
      const range = document.createRange();
      range.setStart(text, i);
      range.setEnd(text, i + 1);
      const r = range.getBoundingClientRect();
      left = Math.min(left, r.left);
      right = Math.max(right, r.right);
      if (top !== null && r.top > top + 1)
        breaks.push(i);
      top = r.top;
    }
    tiles.push({title: text.data, left: box.left, right: box.right, textLeft: left, textRight: right, breaks: breaks});
  }
  const out = document.createElement('pre');
  out.id = 'layout';
  out.textContent = btoa(unescape(encodeURIComponent(JSON.stringify(tiles))));
  document.body.appendChild(out);
})();
</script></body>)"));
    const QString probePage = gallery + QStringLiteral("/layout-probe.html");
    QVERIFY(writeBytes(probePage, probe.toUtf8()));

    // A browser of its own, that reaches no network. Its socket goes into its temporary folder, and
    // a socket's path is short: the test's own temporary folder lies too deep.
    QTemporaryDir browserHome(QStringLiteral("/tmp/shb-XXXXXX"));
    QVERIFY(browserHome.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), browserHome.path());
    const QStringList common{QStringLiteral("--headless"),
                             QStringLiteral("--no-sandbox"),
                             QStringLiteral("--disable-gpu"),
                             QStringLiteral("--no-first-run"),
                             QStringLiteral("--disable-background-networking"),
                             QStringLiteral("--disable-component-update"),
                             QStringLiteral("--disable-sync"),
                             QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"),
                             QStringLiteral("--proxy-server=http://127.0.0.1:9"),
                             QStringLiteral("--user-data-dir=") + browserHome.filePath(QStringLiteral("profile")),
                             QStringLiteral("--window-size=1280,900")};
    const auto runBrowser = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(browser, common + arguments);
        // Only a bound against a hang: a busy machine may take long to start a browser.
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
        }
        const QByteArray out = process.readAllStandardOutput();
        return out.isEmpty() ? QByteArrayLiteral("(nothing written) ") + process.readAllStandardError().right(1500) : out;
    };
    if (const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !keep.isEmpty())
        runBrowser({QStringLiteral("--screenshot=") + keep + QStringLiteral("/gallery-long-titles.png"),
                    QUrl::fromLocalFile(gallery + QStringLiteral("/book1-index.html")).toString()});
    const QByteArray dom = runBrowser({QStringLiteral("--dump-dom"), QUrl::fromLocalFile(probePage).toString()});
    static const QRegularExpression layout(QStringLiteral("<pre id=\"layout\">([A-Za-z0-9+/=]*)</pre>"));
    const QRegularExpressionMatch measured = layout.match(QString::fromUtf8(dom));
    QVERIFY2(measured.hasMatch(), dom.right(2000).constData());
    const QJsonArray tiles = QJsonDocument::fromJson(QByteArray::fromBase64(measured.captured(1).toLatin1())).array();
    QCOMPARE(tiles.size(), 5);
    QHash<QString, QJsonObject> byTitle;
    for (const QJsonValue& tile : tiles)
        byTitle.insert(tile[QLatin1String("title")].toString(), tile.toObject());
    for (const QString& title : {compound, shortTitle, address, words, model}) {
        QVERIFY2(byTitle.contains(title), qPrintable(title));
        const QJsonObject tile = byTitle.value(title);
        const QString where = title + QStringLiteral(": text ") + QString::number(tile[QLatin1String("textLeft")].toDouble())
            + u'-' + QString::number(tile[QLatin1String("textRight")].toDouble()) + QStringLiteral(" in tile ")
            + QString::number(tile[QLatin1String("left")].toDouble()) + u'-'
            + QString::number(tile[QLatin1String("right")].toDouble());
        QVERIFY2(tile[QLatin1String("textLeft")].toDouble() >= tile[QLatin1String("left")].toDouble() - 0.5, qPrintable(where));
        QVERIFY2(tile[QLatin1String("textRight")].toDouble() <= tile[QLatin1String("right")].toDouble() + 0.5, qPrintable(where));
        const QJsonArray breaks = tile[QLatin1String("breaks")].toArray();
        if (title == shortTitle)
            QVERIFY2(breaks.isEmpty(), qPrintable(title));
        if (title == words) {
            // Wrapped, and only at its spaces.
            QVERIFY2(!breaks.isEmpty(), qPrintable(title));
            for (const QJsonValue& at : breaks)
                QVERIFY2(title.at(at.toInt() - 1) == u' ', qPrintable(title + QStringLiteral(" breaks at ") + QString::number(at.toInt())));
        }
        if (title == compound)
            QVERIFY2(!breaks.isEmpty(), qPrintable(title));
    }
}

QTEST_MAIN(tst_WebGalleryExport)
#include "tst_WebGalleryExport.moc"
