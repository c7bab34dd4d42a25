#include "FolderItem.h"
#include "LibraryDocument.h"
#include "TK3Record.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Starts the real program on a generated library document, on a virtual X display of its own, and
// looks for its main window the way a user's desktop sees it: a top-level window of the display
// titled with the document's name, drawn with its menu bar.
class tst_ProgramWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensTheDocumentInATitledWindow();
    void withoutArgumentsAWindowIsShown();
    void unknownURLCommandStillShowsAWindow();
    void doubleClickOnAnItemOpensItsEditor();
    void preferencesShortcutOpensThePreferencesWindow();
    void summaryInTheSidebarShowsTheSummary();
    void itemMenuImportOpensTheImportWindow();
    void itemMenuExportOpensTheExportWindow();

private:
    // xwininfo's tree of the display: (window id, title, width, height) of every named window.
    struct XWindow {
        QString id;
        QString title;
        int width = 0;
        int height = 0;
    };
    QList<XWindow> windows();
    XWindow waitForWindow(const std::function<bool(const XWindow&)>& match, int timeoutMs);
    void startProgram(const QStringList& arguments);
    void stopProgram();
    QImage grab(const QString& windowId);
    bool xdotool(const QStringList& arguments);
    // Writes a small library, starts the program on it and answers its window.
    XWindow startOnLibrary(const QString& name);
    // Chooses an entry near the end of the Item menu with the keyboard: the menu opens on its first
    // entry, and Up from there goes to the last usable entries (Export..., then Import...).
    bool chooseFromItemMenuEnd(const XWindow& library, int ups);

    QTemporaryDir dir;
    QProcess xvfb;
    QString display;
    std::unique_ptr<QProcess> program;
};

void tst_ProgramWindow::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        QSKIP("Xvfb and xwininfo are needed (scripts/deps.sh installs them).");
    QVERIFY(dir.isValid());
    // Xvfb picks a free display number and writes it to the descriptor given (here its output).
    xvfb.setProgram(QStringLiteral("Xvfb"));
    xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    xvfb.start();
    QVERIFY(xvfb.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine() || xvfb.state() != QProcess::Running, 15000);
    const QString number = QString::fromLatin1(xvfb.readLine()).trimmed();
    QVERIFY2(!number.isEmpty(), "Xvfb did not start");
    display = QLatin1Char(':') + number;
}

void tst_ProgramWindow::cleanupTestCase()
{
    stopProgram();
    if (xvfb.state() == QProcess::Running) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
}

void tst_ProgramWindow::startProgram(const QStringList& arguments)
{
    stopProgram();
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/config"));
    QDir().mkpath(home + QStringLiteral("/data"));
    QDir().mkpath(home + QStringLiteral("/cache"));
    QDir().mkpath(home + QStringLiteral("/tmp"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    program = std::make_unique<QProcess>();
    program->setProcessEnvironment(env);
    program->setProcessChannelMode(QProcess::ForwardedChannels);
    program->start(QStringLiteral(STACKHAVEN_PROGRAM), arguments);
    QVERIFY(program->waitForStarted());
}

void tst_ProgramWindow::stopProgram()
{
    if (program && program->state() == QProcess::Running) {
        program->terminate();
        if (!program->waitForFinished(5000)) {
            program->kill();
            program->waitForFinished(5000);
        }
    }
    program.reset();
}

QList<tst_ProgramWindow::XWindow> tst_ProgramWindow::windows()
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("-tree")});
    info.waitForFinished(5000);
    QList<XWindow> found;
    // "     0x400007 "Title": ("stackhaven" "stackhaven")  800x600+0+0  +0+0"
    static const QRegularExpression line(QStringLiteral(R"re(^\s*(0x[0-9a-f]+) "(.*)":.*\s(\d+)x(\d+)\+)re"));
    for (const QString& text : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            found.append({m.captured(1), m.captured(2), m.captured(3).toInt(), m.captured(4).toInt()});
    }
    return found;
}

tst_ProgramWindow::XWindow tst_ProgramWindow::waitForWindow(const std::function<bool(const XWindow&)>& match, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        for (const XWindow& w : windows())
            if (match(w))
                return w;
        if (!program || program->state() != QProcess::Running)
            break;
        QTest::qWait(200);
    }
    return {};
}

QImage tst_ProgramWindow::grab(const QString& windowId)
{
    // This test runs on the offscreen platform; a second run of itself connects to the display.
    const QString shot = dir.filePath(QStringLiteral("shot-%1.png").arg(windowId));
    QProcess grabber;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    grabber.setProcessEnvironment(env);
    grabber.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--grab"), windowId, shot});
    grabber.waitForFinished(15000);
    QImage image(shot);
    if (const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !keep.isEmpty() && !image.isNull())
        image.save(keep + QStringLiteral("/program-window-%1.png").arg(windowId));
    return image;
}

void tst_ProgramWindow::opensTheDocumentInATitledWindow()
{
    // A small library written by the document code itself.
    const QString path = dir.filePath(QStringLiteral("Heirlooms.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (const QString& title : {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Kind of Blue")}) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->Title = title;
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    startProgram({path});
    const XWindow window = waitForWindow(
        [](const XWindow& w) { return w.title.startsWith(QLatin1String("Heirlooms")) && w.width > 200 && w.height > 150; },
        30000);
    QVERIFY2(!window.id.isEmpty(), "no window titled with the document's name appeared");
    QVERIFY(program->state() == QProcess::Running);

    const QImage image = grab(window.id);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), window.width);
    // Something is drawn: the window is not one flat colour.
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 7)
        for (int x = 0; x < image.width() && !varied; x += 7)
            varied = image.pixel(x, y) != first;
    QVERIFY(varied);
    stopProgram();
}

void tst_ProgramWindow::withoutArgumentsAWindowIsShown()
{
    startProgram({});
    // A new, untitled library: some window of the program with a real size.
    const XWindow window = waitForWindow([](const XWindow& w) { return w.width > 200 && w.height > 150 && !w.title.isEmpty(); },
                                         30000);
    QVERIFY2(!window.id.isEmpty(), "no window appeared");
    grab(window.id);
    stopProgram();
}

// An unknown URL command is ignored; the program must not stay behind without a window.
void tst_ProgramWindow::unknownURLCommandStillShowsAWindow()
{
    startProgram({QStringLiteral("stackhaven://command=formatdisk")});
    const XWindow window = waitForWindow([](const XWindow& w) { return w.width > 200 && w.height > 150 && !w.title.isEmpty(); },
                                         30000);
    QVERIFY2(!window.id.isEmpty(), "no window appeared");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

bool tst_ProgramWindow::xdotool(const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

void tst_ProgramWindow::doubleClickOnAnItemOpensItsEditor()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Shelf.tk3"));
    const QStringList titles = {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Middlemarch")};
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (const QString& title : titles) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->Title = title;
            item->Series = QStringLiteral("Shelf Series");
            item->NumberInSeries = QStringLiteral("007");
            item->Languages = QStringLiteral("English");
            item->PurchasedFrom = QStringLiteral("Retail Store");
            item->PurchasePrice = 12.5;
            item->PurchasePriceCurrency = QStringLiteral("EUR");
            item->UPC = QStringLiteral("036000291452");
            item->EAN = QStringLiteral("400638133393");
            item->Condition = QStringLiteral("Good");
            item->AdditionalNotes = QStringLiteral("Signed copy.");
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    // Kept beside the screenshots when they are kept, to look at the same document again.
    if (const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !keep.isEmpty()) {
        QFile::remove(keep + QStringLiteral("/Shelf.tk3"));
        QFile::copy(path, keep + QStringLiteral("/Shelf.tk3"));
    }
    startProgram({path});
    const XWindow library = waitForWindow(
        [](const XWindow& w) { return w.title.startsWith(QLatin1String("Shelf")) && w.width > 200 && w.height > 150; },
        30000);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    QTest::qWait(1500); // the deferred set-up fills the list

    // Double-click down the right half of the window, where the item list lies, until a row is hit
    // and its editor opens: a window titled with one of the items' names.
    const auto isEditor = [&titles](const XWindow& w) { return titles.contains(w.title) && w.width >= 559; };
    XWindow editor;
    for (int y = 40; y < library.height - 20 && editor.id.isEmpty(); y += 12) {
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                         QString::number(library.width * 2 / 3), QString::number(y), QStringLiteral("click"),
                         QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"),
                         QStringLiteral("1")}));
        editor = waitForWindow(isEditor, 600);
    }
    // On a busy machine the editor may appear only after the last click.
    if (editor.id.isEmpty())
        editor = waitForWindow(isEditor, 15000);
    QVERIFY2(!editor.id.isEmpty(), "no item editor opened on a double-click in the item list");
    QCOMPARE(editor.width, 559);
    QVERIFY(editor.height > 508);
    QVERIFY(program->state() == QProcess::Running);
    const QImage image = grab(editor.id);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), 559);
    stopProgram();
}

void tst_ProgramWindow::preferencesShortcutOpensThePreferencesWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Settings.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    startProgram({path});
    const XWindow library = waitForWindow(
        [](const XWindow& w) { return w.title.startsWith(QLatin1String("Settings")) && w.width > 200 && w.height > 150; },
        30000);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    QTest::qWait(1000);
    // Edit > Preferences... is Ctrl+, : the window opens on the General pane, 481 wide.
    const auto isPreferences = [](const XWindow& w) { return w.title == QLatin1String("General") && w.width == 481; };
    XWindow preferences;
    for (int attempt = 0; attempt < 5 && preferences.id.isEmpty(); ++attempt) {
        // Without a window manager, a click gives the window the keyboard focus.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, QStringLiteral("20"),
                         QString::number(library.height - 10), QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+comma")}));
        preferences = waitForWindow(isPreferences, 3000);
    }
    if (preferences.id.isEmpty())
        for (const XWindow& w : windows())
            qInfo() << w.title << w.width << w.height;
    QVERIFY2(!preferences.id.isEmpty(), "Ctrl+, opened no preferences window");
    const QImage image = grab(preferences.id);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), 481);
    // The toolbar's Dov Arevoz button (fourth of six, centred) switches the pane; the title follows
    // and the window grows to the pane's height.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), preferences.id, QStringLiteral("303"),
                     QStringLiteral("28"), QStringLiteral("click"), QStringLiteral("1")}));
    const XWindow lookup = waitForWindow(
        [](const XWindow& w) { return w.title == QLatin1String("Dov Arevoz") && w.width == 481; }, 10000);
    QVERIFY2(!lookup.id.isEmpty(), "the Dov Arevoz button did not switch the pane");
    QTRY_VERIFY_WITH_TIMEOUT(waitForWindow([](const XWindow& w) { return w.title == QLatin1String("Dov Arevoz") && w.height > 700; },
                                           200).width == 481,
                             5000);
    grab(lookup.id);
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::summaryInTheSidebarShowsTheSummary()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Totals.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        int n = 0;
        for (const QString& title : {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Kind of Blue")}) {
            auto item = std::make_shared<TK3Record>(n == 2 ? TK3Record::KindMusic : TK3Record::KindBook);
            item->Title = title;
            item->ListPrice = 10.0 + n++;
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    startProgram({path});
    const XWindow library = waitForWindow(
        [](const XWindow& w) { return w.title.startsWith(QLatin1String("Totals")) && w.width > 200 && w.height > 150; },
        30000);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    QTest::qWait(1500);
    const QImage before = grab(library.id);
    // "Summary" is the third row of the sidebar's LIBRARY section.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, QStringLiteral("70"),
                     QStringLiteral("102"), QStringLiteral("click"), QStringLiteral("1")}));
    // The summary page opens with its dark "Library Summary" bar across the top of the content.
    QImage after;
    for (int attempt = 0; attempt < 10; ++attempt) {
        QTest::qWait(500);
        after = grab(library.id);
        if (!after.isNull() && qGray(after.pixel(after.width() / 2, 40)) < 90)
            break;
    }
    QVERIFY(!before.isNull() && !after.isNull());
    QVERIFY2(qGray(after.pixel(after.width() / 2, 40)) < 90, "no summary header after clicking Summary");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

tst_ProgramWindow::XWindow tst_ProgramWindow::startOnLibrary(const QString& name)
{
    const QString path = dir.filePath(name + QStringLiteral(".tk3"));
    {
        LibraryDocument document;
        if (!document.LoadFile(FolderItem()))
            return {};
        for (const QString& title : {QStringLiteral("Dune"), QStringLiteral("Emma")}) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->Title = title;
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        if (!document.WriteDocumentFile(FolderItem(path), {}, false))
            return {};
    }
    startProgram({path});
    const XWindow library = waitForWindow(
        [&name](const XWindow& w) { return w.title.startsWith(name) && w.width > 200 && w.height > 150; }, 30000);
    QTest::qWait(1500); // the deferred set-up
    return library;
}

bool tst_ProgramWindow::chooseFromItemMenuEnd(const XWindow& library, int ups)
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), library.id});
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), library.id});
    QTest::qWait(300);
    // File, then three menus to the right: Item.
    if (!xdotool({QStringLiteral("key"), QStringLiteral("alt+f")}))
        return false;
    QTest::qWait(400);
    if (!xdotool({QStringLiteral("key"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right")}))
        return false;
    QTest::qWait(400);
    for (int i = 0; i < ups; ++i) {
        if (!xdotool({QStringLiteral("key"), QStringLiteral("Up")}))
            return false;
        QTest::qWait(150);
    }
    return xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

void tst_ProgramWindow::itemMenuImportOpensTheImportWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("Imports"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    QVERIFY(chooseFromItemMenuEnd(library, 2));
    const XWindow window = waitForWindow(
        [](const XWindow& w) { return w.title == QLatin1String("Import into \"Imports\"") && w.width == 550; }, 15000);
    QVERIFY2(!window.id.isEmpty(), "Item > Import... opened no import window");
    QVERIFY(window.height > 500);
    const QImage before = grab(window.id);
    QVERIFY(!before.isNull());
    // The CSV button of the source toolbar (the fifth of six, centred at the top).
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("413"),
                     QString::number((window.height - 500) / 2), QStringLiteral("click"), QStringLiteral("1")}));
    QTest::qWait(800);
    const QImage csvPage = grab(window.id);
    QVERIFY(!csvPage.isNull());
    QVERIFY2(csvPage != before, "the CSV page was not shown");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::itemMenuExportOpensTheExportWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("Exports"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    QVERIFY(chooseFromItemMenuEnd(library, 1));
    const XWindow window = waitForWindow(
        [](const XWindow& w) { return w.title == QLatin1String("Export from \"Exports\"") && w.width == 550; }, 15000);
    QVERIFY2(!window.id.isEmpty(), "Item > Export... opened no export window");
    QVERIFY(!grab(window.id).isNull());
    // "Advanced..." at the bottom left of the Text page, under the toolbar.
    const int toolbar = window.height - 500;
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("70"),
                     QString::number(toolbar + 470), QStringLiteral("click"), QStringLiteral("1")}));
    const XWindow advanced = waitForWindow(
        [](const XWindow& w) { return w.title == QLatin1String("Advanced Text Export Options"); }, 15000);
    QVERIFY2(!advanced.id.isEmpty(), "Advanced... opened no delimiter dialog");
    QCOMPARE(advanced.width, 344);
    QVERIFY(!grab(advanced.id).isNull());
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

int main(int argc, char* argv[])
{
    // The screenshot helper: grabs one window of the display named by DISPLAY into a PNG.
    if (argc == 4 && qstrcmp(argv[1], "--grab") == 0) {
        QGuiApplication app(argc, argv);
        bool ok = false;
        const WId id = QString::fromLatin1(argv[2]).toULongLong(&ok, 16);
        if (!ok || !QGuiApplication::primaryScreen())
            return 1;
        const QPixmap pixmap = QGuiApplication::primaryScreen()->grabWindow(id);
        return pixmap.save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    QApplication app(argc, argv);
    tst_ProgramWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ProgramWindow.moc"
