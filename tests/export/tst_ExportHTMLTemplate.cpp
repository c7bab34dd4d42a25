#include "ExportHTMLTemplate.h"
#include "ExportHTMLTemplateFile.h"
#include "ExportHTMLTemplateFileParts.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using PageTexts = QHash<QString, QString>;

const QString kKindPage = QStringLiteral("[settings][/settings]<p>[item]x[/item]</p>");

void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Writes the eight page templates, each valid unless replaced; a null text leaves the file out.
void writeTemplate(const QString& folder, const PageTexts& replaced)
{
    for (const QString& name : ExportHTMLTemplate::PageTemplateNames()) {
        const QString text = replaced.contains(name) ? replaced.value(name)
            : name == QLatin1String("index.html")  ? QStringLiteral("[settings][/settings]<html></html>")
                                                   : kKindPage;
        if (!text.isNull())
            writeFile(folder + u'/' + name, text);
    }
}

} // namespace

class tst_ExportHTMLTemplate : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void nullFolderFailsAtTheMainPage();
    void coverSettings_data();
    void coverSettings();
    void settingsBlocksLeaveThePageText();
    void split_data();
    void split();
};

void tst_ExportHTMLTemplate::validate_data()
{
    QTest::addColumn<PageTexts>("replaced");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("loaded");

    const QStringList all = ExportHTMLTemplate::PageTemplateNames();
    PageTexts onlyIndexAndBooks;
    for (const QString& name : all) {
        if (name != QLatin1String("index.html") && name != QLatin1String("books.html"))
            onlyIndexAndBooks.insert(name, QString());
    }
    QTest::newRow("index and books only") << onlyIndexAndBooks
                                          << "Failed to load file template for electronics.html."
                                          << QStringList{"index.html"};
    QTest::newRow("valid") << PageTexts() << QString() << all;
    QTest::newRow("index without item block is valid")
        << PageTexts{{"index.html", "[settings][/settings]no items here"}} << QString() << all;
    QTest::newRow("index without settings")
        << PageTexts{{"index.html", "<html>[item][/item]</html>"}}
        << "index.html template is missing [settings][/settings] tags." << QStringList();
    QTest::newRow("books without item block")
        << PageTexts{{"books.html", "[settings][/settings]<p>[item]</p>"}}
        << "books.html template is missing [item][/item] tags." << QStringList{"index.html", "electronics.html"};
    QTest::newRow("tags in capitals and mixed case")
        << PageTexts{{"music.html", "[SETTINGS][/Settings][ITEM]x[/Item]"},
                                   {"index.html", "[Settings][/SETTINGS]"}}
        << QString() << all;
    QTest::newRow("videogames missing")
        << PageTexts{{"videogames.html", QString()}}
        << "Failed to load file template for videogames.html."
        << QStringList{"index.html", "electronics.html", "books.html", "miscellaneous.html", "movies.html",
                       "music.html", "software.html"};
}

void tst_ExportHTMLTemplate::validate()
{
    QFETCH(PageTexts, replaced);
    QFETCH(QString, message);
    QFETCH(QStringList, loaded);
    QTemporaryDir dir;
    writeTemplate(dir.path(), replaced);
    ExportHTMLTemplate tmpl{FolderItem(dir.path())};
    QString reason = QStringLiteral("stale");
    QCOMPARE(tmpl.Validate(reason), message.isEmpty());
    QCOMPARE(reason, message);
    // The pages loaded before the failing one are the ones the pane enables.
    QStringList exists;
    for (const ExportHTMLTemplateFile* page :
         {&tmpl.FileIndex, &tmpl.FileItemDetailsElectronics, &tmpl.FileItemDetailsBooks, &tmpl.FileItemDetailsMiscellaneous,
          &tmpl.FileItemDetailsMovies, &tmpl.FileItemDetailsMusic, &tmpl.FileItemDetailsSoftware,
          &tmpl.FileItemDetailsVideoGames}) {
        if (page->Exists())
            exists.append(page->PageIdentifier);
    }
    QCOMPARE(exists, loaded);
    // The preview is only named, never required.
    QCOMPARE(tmpl.FilePreview.name(), QStringLiteral("preview.html"));
}

void tst_ExportHTMLTemplate::nullFolderFailsAtTheMainPage()
{
    ExportHTMLTemplate tmpl{FolderItem()};
    QString message;
    QVERIFY(!tmpl.Validate(message));
    QCOMPARE(message, QStringLiteral("Main template folder was Nil!"));
    QVERIFY(tmpl.FilePreview.isNull());
}

void tst_ExportHTMLTemplate::coverSettings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QList<qint64>>("sizes"); // cover width, height, big width, big height

    QTest::newRow("none") << QString() << QList<qint64>{0, 0, 0, 0};
    QTest::newRow("plain") << "[coverWidth]120[/coverWidth][coverHeight]90[/coverHeight][bigCoverWidth]300[/bigCoverWidth]"
                              "[bigCoverHeight]400[/bigCoverHeight]"
                           << QList<qint64>{120, 90, 300, 400};
    QTest::newRow("letters after, decimals cut, letters only")
        << "[coverWidth]150px[/coverWidth][coverHeight]99.9[/coverHeight][BIGCOVERWIDTH]wide[/bigcoverwidth]"
        << QList<qint64>{150, 99, 0, 0};
    QTest::newRow("negative stays") << "[coverHeight]-5[/coverHeight]" << QList<qint64>{0, -5, 0, 0};
    QTest::newRow("unclosed key at the end") << "[coverHeight]7[/coverHeight][coverWidth]120"
                                             << QList<qint64>{120, 7, 0, 0};
}

void tst_ExportHTMLTemplate::coverSettings()
{
    QFETCH(QString, settings);
    QFETCH(QList<qint64>, sizes);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("movies.html")),
              QStringLiteral("[settings]") + settings + QStringLiteral("[/settings][item][/item]"));
    ExportHTMLTemplateFile page(QStringLiteral("movies.html"));
    QString message;
    QVERIFY(page.Load(FolderItem(dir.path()), message));
    QCOMPARE((QList<qint64>{page.SettingsCoverWidth, page.SettingsCoverHeight, page.SettingsBigCoverWidth,
                            page.SettingsBigCoverHeight}),
             sizes);
}

void tst_ExportHTMLTemplate::settingsBlocksLeaveThePageText()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("books.html")),
              QStringLiteral("a[settings][coverWidth]5[/coverWidth][/settings]b[SETTINGS][coverWidth]5[/coverWidth][/Settings]"
                             "c[settings]other[/settings][item][/item]"));
    ExportHTMLTemplateFile page(QStringLiteral("books.html"));
    QString message;
    QVERIFY(page.Load(FolderItem(dir.path()), message));
    // An identical second block goes with the first; a different one stays in the page.
    QCOMPARE(page.ParsedData, QStringLiteral("abc[settings]other[/settings][item][/item]"));
    QCOMPARE(page.SettingsCoverWidth, 5);
    QVERIFY(page.RawData.startsWith(QStringLiteral("a[settings]")));
}

void tst_ExportHTMLTemplate::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts"); // header, body, footer

    QTest::newRow("head, block, tail") << "<h1>[Item]<p>x</p>[/ITEM]</h1>" << QStringList{"<h1>", "<p>x</p>", "</h1>"};
    QTest::newRow("empty block at the end") << "head[item][/item]" << QStringList{"head", "", ""};
    QTest::newRow("closing tag first") << "a[/item]b[item]c" << QStringList{"a[/item]b", "", "b[item]c"};
}

void tst_ExportHTMLTemplate::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    const ExportHTMLTemplateFileParts split(text);
    QCOMPARE((QStringList{split.Header, split.Body, split.Footer}), parts);
}

QTEST_MAIN(tst_ExportHTMLTemplate)
#include "tst_ExportHTMLTemplate.moc"
