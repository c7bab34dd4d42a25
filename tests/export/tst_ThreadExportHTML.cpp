#include "ExportHTMLTemplate.h"
#include "ThreadExportHTML.h"

#include "LibraryContents.h"
#include "TK3Record.h"

#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Counts = ThreadExportHTML::KindCounts;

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
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// Every file below the folder, relative, sorted.
QStringList fileSet(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

std::shared_ptr<TK3Record> makeItem(qint64 kind, const QString& title, const QString& id)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->Title = title;
    item->UniqueID = id;
    return item;
}

const QString kKindTemplate = QStringLiteral(
    "[settings][coverWidth]20[/coverWidth][coverHeight]10[/coverHeight]%1[/settings]"
    "<h1>[TKMain:DatabaseTitle]|[TKMain:PageType]|[TKMain:CurrentPage]/[TKMain:TotalPages]|[TKItem:Title]</h1>"
    "[item]<p>[TKItem:ItemPageURL]|[TKItem:Title]|[TKItem:ProductImage]%2"
    "[IfThisIsIndexPage]i[ELSE]p[/IfThisIsIndexPage]</p>[/item]"
    "[IfPrevPage]<a href='[TKMain:PrevPageURL]'>prev</a>[/IfPrevPage]"
    "[IfNextPage]<a href='[TKMain:NextPageURL]'>next</a>[ELSE]end[/IfNextPage]");

const QString kIndexTemplate = QStringLiteral(
    "[settings]ignored[/settings]<title>[TKMain:DatabaseTitle]</title>"
    "[IfBookPage]<a href='[TKMain:BookURL]'>Books</a>[/IfBookPage]"
    "[IfVideoGamePage]<a href='[TKMain:VideoGameURL]'>Games</a>[ELSE]no games[/IfVideoGamePage]"
    "|[TKMain:PageType]|[TKMain:ItemCount]|[TKMain:PrevPageURL]|[IfThisIsIndexPage]idx[/IfThisIsIndexPage]"
    "[IfThisIsBookPage]bk[ELSE]nb[/IfThisIsBookPage]|[TKItem:Title]");

// A small template: eight pages, a style sheet, a preview and a sub-folder. Books also ask for
// the large picture.
void writeTinyTemplate(const QString& folder)
{
    for (const QString& name : ExportHTMLTemplate::PageTemplateNames()) {
        if (name == QLatin1String("index.html"))
            writeFile(folder + u'/' + name, kIndexTemplate);
        else if (name == QLatin1String("books.html"))
            writeFile(folder + u'/' + name,
                      kKindTemplate.arg(QStringLiteral("[bigCoverWidth]40[/bigCoverWidth][bigCoverHeight]30[/bigCoverHeight]"),
                                        QStringLiteral("[TKItem:ProductImageBig]")));
        else
            writeFile(folder + u'/' + name, kKindTemplate.arg(QString(), QString()));
    }
    writeFile(folder + QStringLiteral("/style.css"), QStringLiteral("p{}"));
    writeFile(folder + QStringLiteral("/preview.html"), QStringLiteral("<p>preview</p>"));
    writeFile(folder + QStringLiteral("/sub/pic.txt"), QStringLiteral("x"));
}

QStringList starFiles()
{
    QStringList files;
    for (const char* n : {"0", "05", "1", "15", "2", "25", "3", "35", "4", "45", "5"})
        files.append(QStringLiteral("images-stars/star%1.png").arg(QLatin1String(n)));
    return files;
}

// Runs the thread to its end as the pane's timer does; the status texts it handed over, in order,
// each once.
QStringList runToEnd(ThreadExportHTML& thread)
{
    QStringList statuses;
    thread.start();
    for (;;) {
        const auto result = thread.ServicePause([&](qint64 reason) {
            if (reason == -1 && (statuses.isEmpty() || statuses.last() != thread.LastMajorStatus))
                statuses.append(thread.LastMajorStatus);
        });
        if (result == ThreadQOZ::ServiceResult::Ended)
            break;
        QThread::usleep(100);
    }
    return statuses;
}

// Exports the items through the template folder to the destination, the run from start to end.
void exportGallery(ThreadExportHTML& thread, const QString& source, const QString& destination,
                   const QList<LibraryContents::ItemPtr>& items)
{
    auto tmpl = std::make_shared<ExportHTMLTemplate>(FolderItem(source));
    QString message;
    QVERIFY2(tmpl->Validate(message), qPrintable(message));
    LibraryContents library;
    library.SetItems(items);
    thread.DestinationFile = FolderItem(destination);
    thread.xTemplate = tmpl;
    thread.MaxItemsPerPage = 15;
    thread.TakeSnapshot(library, items);
    runToEnd(thread);
}

} // namespace

class tst_ThreadExportHTML : public QObject
{
    Q_OBJECT

private slots:
    void conditionalBlocks_data();
    void conditionalBlocks();
    void pageTags_data();
    void pageTags();
    void itemTags_data();
    void itemTags();
    void itemBlockKeepsInsertedTextOutOfTheTagPass_data();
    void itemBlockKeepsInsertedTextOutOfTheTagPass();
    void blocksResolveAsNameByNamePasses();
    void preparedPartsFillAsThePasses();
    void pictureNames_data();
    void pictureNames();
    void pagesDeclareUTF8_data();
    void pagesDeclareUTF8();
    void galleryOfFourItems();
    void stopBeforeTheFirstItemLeavesTheSetUp();
    void destinationIsReplacedOnlyWhenConfirmed();
    void destinationOverlappingTheTemplateIsRefused_data();
    void destinationOverlappingTheTemplateIsRefused();
    void oddIDsKeepPicturesInTheirFolder();
    void missingStarFailsTheRun();
    void templateWithItsOwnReadOnlyStarsExports();
    void unsavablePageFailsTheRun();
    void linkNamedLikeAPageLeadsNoWriteOutOfTheGallery();
    void templateLinksLeadNoWriteOutOfTheGallery_data();
    void templateLinksLeadNoWriteOutOfTheGallery();
    void destinationReachedThroughALinkExports();
};

void tst_ThreadExportHTML::conditionalBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("expected");

    QTest::newRow("then") << "a[If]T[ELSE]E[/If]b" << true << "aTb";
    QTest::newRow("else") << "a[If]T[ELSE]E[/If]b" << false << "aEb";
    QTest::newRow("no else, false: gone") << "a[If]T[/If]b" << false << "ab";
    QTest::newRow("no else, true") << "a[if]T[/IF]b" << true << "aTb";
    QTest::newRow("two elses, false takes the middle") << "[If]T[ELSE]E[else]X[/If]" << false << "E";
    QTest::newRow("two elses, true") << "[If]T[ELSE]E[ELSE]X[/If]" << true << "T";
    QTest::newRow("several blocks, one flag") << "[If]1[ELSE]2[/If]-[If]3[ELSE]4[/If]" << false << "2-4";
    QTest::newRow("same name nested pairs first with first")
        << "[If]a[If]b[/If]c[/If]" << true << "abc";
    QTest::newRow("unclosed stays") << "x[If]never closed" << true << "x[If]never closed";
    QTest::newRow("closing first: the stray tag stays, the block after resolves")
        << "[/If]x[If]T[ELSE]E[/If]" << false << "[/If]xE";
    QTest::newRow("closing only") << "[/If]x" << true << "[/If]x";
    QTest::newRow("other names untouched") << "[Other]x[/Other]" << false << "[Other]x[/Other]";
    QTest::newRow("a block cut out makes a tag of what stood around it") << "[If[If][/If]]a[/If]" << true << "a";
}

void tst_ThreadExportHTML::conditionalBlocks()
{
    QFETCH(QString, text);
    QFETCH(bool, flag);
    QFETCH(QString, expected);
    const QString result = ThreadExportHTML::ParseConditionalStatement(text, QStringLiteral("If"), flag);
    QCOMPARE(result, expected);
    QVERIFY(result.size() <= text.size());
}

void tst_ThreadExportHTML::pageTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("page"); // page, total pages, kind, index flag
    QTest::addColumn<QString>("expected");

    const QString links = QStringLiteral("[TKMain:PrevPageURL]|[TKMain:NextPageURL]|[TKMain:CurrentPage]/[TKMain:TotalPages]|"
                                         "[IfPrevPage]P[ELSE]noP[/IfPrevPage][IfNextPage]N[ELSE]noN[/IfNextPage]");
    QTest::newRow("first of three item pages") << links << QList<qint64>{1, 3, 1, 0} << "|book2.html|1/3|noPN";
    QTest::newRow("middle item page") << links << QList<qint64>{2, 3, 1, 0} << "book1.html|book3.html|2/3|PN";
    QTest::newRow("last item page") << links << QList<qint64>{3, 3, 6, 0} << "videogame2.html||3/3|PnoN";
    QTest::newRow("single item") << links << QList<qint64>{1, 1, 0, 0} << "||1/1|noPnoN";
    QTest::newRow("second movie index page") << links << QList<qint64>{2, 2, 0, 1} << "movie1-index.html||2/2|PnoN";
    QTest::newRow("main page")
        << links + QStringLiteral("|[TKMain:PageType]|[IfThisIsIndexPage]I[ELSE]notI[/IfThisIsIndexPage]"
                                  "[IfThisIsBookPage]B[ELSE]notB[/IfThisIsBookPage][IfThisIsMoviePage]M[ELSE]notM[/IfThisIsMoviePage]")
        << QList<qint64>{1, 1, -1, 1} << "||1/1|noPnoN|Main Page|InotBnotM";
    QTest::newRow("page types") << "[TKMain:PageType]" << QList<qint64>{1, 1, 6, 1} << "Video Game Index";
    QTest::newRow("page type of an item page") << "[tkmain:pagetype]" << QList<qint64>{1, 1, 1, 0} << "Book";
    QTest::newRow("kind links and counts")
        << "[TKMain:HomeURL] [TKMain:BookURL] [TKMain:VideoGameURL] [TKMain:MiscellaneousItemURL] [TKMain:ItemCount] "
           "[IfBookPage]b[ELSE]-[/IfBookPage][IfMusicPage]m[ELSE]-[/IfMusicPage][IfMoviePage]v[ELSE]-[/IfMoviePage]"
        << QList<qint64>{1, 1, 1, 0}
        << "index.html book1-index.html videogame1-index.html miscellaneous1-index.html 4 b-v";
    QTest::newRow("library name encoded, line break kept as <br>")
        << "<b>[TKMain:DatabaseTitle]</b>" << QList<qint64>{1, 1, 1, 0}
        << "<b>Ender&#39;s &lt;b&gt;&quot;Co&quot;&lt;/b&gt; &amp;<br>&#91;TKMain:ItemCount]&#91;ELSE]</b>";
    QTest::newRow("unknown keys, first spelling kept")
        << "[TKMain:Nonsense] [TKMAIN:nonsense] [TKMain:]" << QList<qint64>{1, 1, 1, 0}
        << "?? TKMain:Nonsense?? ?? TKMain:Nonsense?? ?? TKMain:??";
    QTest::newRow("prefix without a closing bracket stays")
        << "[TKMain:HomeURL [TKMain:HomeURL]" << QList<qint64>{1, 1, 1, 0} << "[TKMain:HomeURL index.html";
    QTest::newRow("outer block takes the inner else")
        << "[IfPrevPage]a[IfNextPage]b[ELSE]c[/IfNextPage][/IfPrevPage]" << QList<qint64>{1, 2, 1, 0}
        << "c[/IfNextPage]";
}

void tst_ThreadExportHTML::pageTags()
{
    QFETCH(QString, text);
    QFETCH(QList<qint64>, page);
    QFETCH(QString, expected);
    ThreadExportHTML thread;
    thread.DatabaseName = QStringLiteral("Ender's <b>\"Co\"</b> &\n[TKMain:ItemCount][ELSE]");
    for (int i = 0; i < 4; ++i)
        thread.xItemRefs.append(makeItem(1, QString(), QString()));
    const Counts counts{{1, 3}, {0, 1}};
    QCOMPARE(thread.ParseMainFields(text, page.at(0), page.at(1), page.at(2), counts, page.at(3) != 0), expected);
}

void tst_ThreadExportHTML::itemTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withPictures");
    QTest::addColumn<QString>("expected");

    const QString title = QStringLiteral("Ender&#39;s &lt;b&gt;&quot;Co&quot;&lt;/b&gt; &amp;");
    QTest::newRow("title and notes")
        << "[TKItem:Title]|[tkitem:additionalnotes]" << false
        << title + QStringLiteral("|one<br>&#91;ELSE]<br>&#91;/IfNextPage]<br>&#91;TKMain:ItemCount]");
    QTest::newRow("pictures without an entry stay") << "[TKItem:ProductImage][TKItem:ProductImageBig]" << false
                                                    << "[TKItem:ProductImage][TKItem:ProductImageBig]";
    QTest::newRow("pictures")
        << "[TKItem:productimage]|[TKItem:ProductImageBig]" << true
        << "<img src='images-items/ID-7.png' width='20' height='10' border='0' alt='" + title + "'>|"
               "<img src='images-items-large/ID-7.png' width='40' height='30' border='0' alt='" + title + "'>";
    QTest::newRow("rating and page") << "[TKItem:RatingPersonal] [TKItem:ItemPageURL]" << true
                                     << "<img src='images-stars/star35.png' width='85' height='15' border='0' "
                                        "alt='Rating: 3.5'> book2.html";
    QTest::newRow("no such field: gone") << "a[TKItem:NoSuchField]b" << false << "ab";
    QTest::newRow("prefix without closing bracket stays") << "[TKItem:Title" << false << "[TKItem:Title";
}

void tst_ThreadExportHTML::itemTags()
{
    QFETCH(QString, text);
    QFETCH(bool, withPictures);
    QFETCH(QString, expected);
    ThreadExportHTML thread;
    LibraryContents library;
    auto item = makeItem(1, QStringLiteral("Ender's <b>\"Co\"</b> &"), QStringLiteral("ID-7"));
    item->AdditionalNotes = QStringLiteral("one\n[ELSE]\r\n[/IfNextPage]\r[TKMain:ItemCount]");
    item->RatingPersonal = 3.5f;
    library.SetItems({item});
    thread.TakeSnapshot(library, {item});
    ThreadExportHTML::ItemPageEntry entry;
    if (withPictures) {
        entry.hasregularimage = true;
        entry.regularwidth = 20;
        entry.regularheight = 10;
        entry.haslargeimage = true;
        entry.largewidth = 40;
        entry.largeheight = 30;
        entry.pagename = QStringLiteral("book2.html");
    }
    QCOMPARE(thread.ParseItemFields(*thread.xItemRefs.first(), text, entry), expected);
}

void tst_ThreadExportHTML::itemBlockKeepsInsertedTextOutOfTheTagPass_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("expected");

    // The template's own tags in the block still resolve after the item pass; the notes' do not.
    QTest::newRow("plain notes") << "hello" << "N:hello 1/1";
    QTest::newRow("else in notes") << "a[ELSE]b" << "N:a&#91;ELSE]b 1/1";
    QTest::newRow("closing tag in notes") << "x[/IfNextPage]y" << "N:x&#91;/IfNextPage]y 1/1";
    QTest::newRow("page tag in notes") << "[TKMain:ItemCount]" << "N:&#91;TKMain:ItemCount] 1/1";
}

void tst_ThreadExportHTML::itemBlockKeepsInsertedTextOutOfTheTagPass()
{
    QFETCH(QString, notes);
    QFETCH(QString, expected);
    ThreadExportHTML thread;
    LibraryContents library;
    auto item = makeItem(1, QStringLiteral("T"), QStringLiteral("A1"));
    item->AdditionalNotes = notes;
    library.SetItems({item});
    thread.TakeSnapshot(library, {item});
    // The item block of the first of two item pages: item tags first, then page tags and blocks.
    const QString block =
        QStringLiteral("[IfNextPage]N:[TKItem:AdditionalNotes][ELSE]L[/IfNextPage] [TKMain:CurrentPage]/[TKMain:ItemCount]");
    const QString filled = thread.ParseItemFields(*thread.xItemRefs.first(), block, {});
    QCOMPARE(thread.ParseMainFields(filled, 1, 2, 1, Counts{{1, 2}}, false), expected);
}

namespace {

// A text of 1 to maxPieces pieces drawn from vocabulary.
QString randomText(QRandomGenerator& rng, const QStringList& vocabulary, int maxPieces)
{
    QString text;
    const int length = 1 + rng.bounded(maxPieces);
    for (int i = 0; i < length; ++i)
        text += vocabulary.at(rng.bounded(int(vocabulary.size())));
    return text;
}

struct RandomPage {
    qint64 page;
    qint64 total;
    qint64 kind; // -1 for none
    bool isIndex;
};

// A page of one to three, of one more at most, of a kind or none, an index page or not.
RandomPage randomPage(QRandomGenerator& rng)
{
    const qint64 page = 1 + rng.bounded(3);
    const qint64 total = page + rng.bounded(2);
    const qint64 kind = qint64(rng.bounded(9)) - 1;
    return {page, total, kind, rng.bounded(2) == 0};
}

// Where the tag first stands in the text at or after from, ASCII letters compared without case;
// -1 when nowhere.
qsizetype tagIn(QStringView text, QStringView tag, qsizetype from = 0)
{
    for (qsizetype pos = from; pos + tag.size() <= text.size(); ++pos) {
        const auto fold = [](QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; };
        bool same = true;
        for (qsizetype i = 0; i < tag.size() && same; ++i)
            same = fold(text[pos + i]) == fold(tag[i]);
        if (same)
            return pos;
    }
    return -1;
}

// The blocks of that name resolved as the rule says it, on the whole text again after each one:
// the first opening tag with the first closing tag after it, the branch the flag chooses between
// them kept, the rest with both tags cut out.
QString passesOverTheText(QString text, const QString& name, bool flag)
{
    const QString opening = u'[' + name + u']';
    const QString closing = QStringLiteral("[/") + name + u']';
    const QString elseTag = QStringLiteral("[ELSE]");
    for (;;) {
        const qsizetype open = tagIn(text, opening);
        const qsizetype close = open < 0 ? -1 : tagIn(text, closing, open + opening.size());
        if (close < 0)
            return text;
        const QString inner = text.mid(open + opening.size(), close - open - opening.size());
        const qsizetype firstElse = tagIn(inner, elseTag);
        QString chosen;
        if (flag) {
            chosen = firstElse < 0 ? inner : inner.left(firstElse);
        } else if (firstElse >= 0) {
            const qsizetype secondElse = tagIn(inner, elseTag, firstElse + elseTag.size());
            chosen = inner.mid(firstElse + elseTag.size(),
                               secondElse < 0 ? -1 : secondElse - firstElse - elseTag.size());
        }
        text = text.left(open) + chosen + text.mid(close + closing.size());
    }
}

} // namespace

void tst_ThreadExportHTML::blocksResolveAsNameByNamePasses()
{
    // The page's blocks, and the blocks of one name, resolved in one scan whether the brackets
    // pair up or not, must give what the rule gives on the text, name after name, block after
    // block. Texts made at random from tags, pieces of tags and stray brackets: a block cut out
    // between "[If" and "PrevPage]" makes a new tag of them.
    const QStringList vocabulary{
        "[IfPrevPage]", "[/IfPrevPage]", "[ifnextpage]", "[/IFNEXTPAGE]", "[IfThisIsIndexPage]",
        "[/IfThisIsIndexPage]", "[IfBookPage]", "[/IfBookPage]", "[IfThisIsMusicPage]", "[/IfThisIsMusicPage]",
        "[IfVideoGamePage]", "[/IfVideoGamePage]", "[IfThisIsVideoGamePage]", "[/IfThisIsVideoGamePage]",
        "[ELSE]", "[else]", "[ ELSE]", "[", "]", "[/", "[If", "PrevPage]", "[/IfPrev", "NextPage]", "x", "ab\n",
        "[other]", "<p>", "[[ELSE]]", QString::fromUtf8("[If\u212APage]"), QString::fromUtf8("é"), "[EL", "SE]",
        "[IfNext", "Page]", "[/IfNextPage][IfNextPage]", "[IfPrevPage][/IfPrevPage]", "[IfNextPage][/IfNextPage]"};
    const char* names[] = {"IfPrevPage", "IfNextPage", "IfBookPage", "IfElectronicsPage", "IfMiscellaneousPage",
                           "IfMoviePage", "IfMusicPage", "IfSoftwarePage", "IfVideoGamePage", "IfThisIsIndexPage",
                           "IfThisIsBookPage", "IfThisIsElectronicsPage", "IfThisIsMiscellaneousPage",
                           "IfThisIsMoviePage", "IfThisIsMusicPage", "IfThisIsSoftwarePage", "IfThisIsVideoGamePage"};
    const Counts counts{{1, 2}, {3, 1}, {6, 4}};
    const auto has = [&counts](qint64 k) { return counts.value(k, 0) > 0; };
    ThreadExportHTML thread;
    QRandomGenerator rng(4711);
    int pairedUp = 0;
    for (int n = 0; n < 6000; ++n) {
        // Long texts now and then, for blocks in blocks in blocks.
        const QString text = randomText(rng, vocabulary, n % 10 == 0 ? 120 : 16);
        const auto [page, total, kind, isIndex] = randomPage(rng);
        const bool flags[] = {page > 1,   page < total, has(1),     has(4),     has(7),     has(0),
                              has(3),     has(5),       has(6),     isIndex,    kind == 1,  kind == 4,
                              kind == 7,  kind == 0,    kind == 3,  kind == 5,  kind == 6};
        QString expected = text;
        for (int i = 0; i < int(std::size(names)); ++i) {
            const QString passed = passesOverTheText(expected, QLatin1String(names[i]), flags[i]);
            const QString oneName = ThreadExportHTML::ParseConditionalStatement(expected, QLatin1String(names[i]), flags[i]);
            if (oneName != passed)
                QFAIL(qPrintable(QStringLiteral("text %1, %2: \"%3\" gave \"%4\", the rule gives \"%5\"")
                                     .arg(n)
                                     .arg(QLatin1String(names[i]), expected, oneName, passed)));
            expected = passed;
        }
        const QString result = thread.ParseMainFields(text, page, total, kind, counts, isIndex);
        if (result != expected)
            QFAIL(qPrintable(QStringLiteral("text %1: \"%2\" gave \"%3\", passes give \"%4\"")
                                 .arg(n)
                                 .arg(text, result, expected)));
        int depth = 0;
        bool paired = true;
        for (const QChar c : text) {
            depth += c == u'[' ? 1 : c == u']' && depth > 0 ? -1 : 0;
            paired = paired && depth <= 1;
        }
        pairedUp += paired && depth == 0 ? 1 : 0;
    }
    // Texts whose brackets pair up and texts whose brackets do not were both drawn often.
    QVERIFY2(pairedUp > 600 && pairedUp < 5400, qPrintable(QString::number(pairedUp)));
}

void tst_ThreadExportHTML::preparedPartsFillAsThePasses()
{
    // A part prepared once and filled per item and page must give what the passes over its text
    // give: item tags, page tags and blocks in the order of a page head or tail, of an item block,
    // and page tags alone. Parts made at random from tags in several spellings, blocks and stray
    // brackets; item values holding brackets, entities and line ends.
    const QStringList vocabulary{
        "[TKMain:CurrentPage]", "[tkmain:currentpage]", "[TKMain:Nonsense]", "[TKMAIN:nonsense]", "[TKMain:]",
        "[TKMain:PrevPageURL]", "[TKMain:DatabaseTitle]", "[TKItem:Title]", "[tkitem:TITLE]", "[TKItem:ProductImage]",
        "[TKItem:RatingPersonal]", "[TKItem:ItemPageURL]", "[TKItem:Genre]", "[TKItem:AdditionalNotes]",
        "[TKItem:NoSuchField]", "[IfPrevPage]", "[/IfPrevPage]", "[IfNextPage]", "[/ifnextpage]",
        "[IfThisIsIndexPage]", "[/IfThisIsIndexPage]", "[IfBookPage]", "[/IfBookPage]", "[ELSE]", "[else]", "[",
        "]", "[TKItem:", "[TKMain:Current", "Page]", "x", "<p>", "[other]", "\n"};
    ThreadExportHTML thread;
    thread.DatabaseName = QStringLiteral("Lib [ELSE] <&>");
    LibraryContents library;
    auto item = makeItem(1, QStringLiteral("Ender's <b>\"Co\"</b> & [IfNextPage]"), QStringLiteral("A1"));
    item->Genre = QStringLiteral("x]y");
    item->AdditionalNotes = QStringLiteral("a[ELSE]b\n[/IfPrevPage] [TKMain:ItemCount]");
    item->RatingPersonal = 3.5f;
    library.SetItems({item});
    thread.TakeSnapshot(library, {item});
    const TK3Record& copy = *thread.xItemRefs.first();
    const Counts counts{{1, 2}, {0, 1}};
    QRandomGenerator rng(815);
    for (int n = 0; n < 3000; ++n) {
        const QString text = randomText(rng, vocabulary, 14);
        const auto [page, total, kind, isIndex] = randomPage(rng);
        ThreadExportHTML::ItemPageEntry entry;
        entry.pagename = QStringLiteral("book%1.html").arg(n);
        entry.hasregularimage = rng.bounded(2) == 0;
        entry.regularwidth = 20;
        entry.regularheight = 10;
        const ThreadExportHTML::PreparedPart part = ThreadExportHTML::PreparePart(text);
        const QString pageOnly = thread.ParseMainFields(text, page, total, kind, counts, isIndex);
        const QString itemFirst =
            thread.ParseMainFields(thread.ParseItemFields(copy, text, entry), page, total, kind, counts, isIndex);
        const QString itemAfter = thread.ParseItemFields(copy, pageOnly, entry);
        QString filled = QStringLiteral("kept ");
        thread.FillPart(filled, part, nullptr, nullptr, false, page, total, kind, counts, isIndex);
        QCOMPARE(filled, QStringLiteral("kept ") + pageOnly);
        filled.clear();
        thread.FillPart(filled, part, &copy, &entry, true, page, total, kind, counts, isIndex);
        if (filled != itemFirst)
            QFAIL(qPrintable(QStringLiteral("item block %1: \"%2\" gave \"%3\", passes give \"%4\"").arg(n).arg(text, filled, itemFirst)));
        filled.clear();
        thread.FillPart(filled, part, &copy, &entry, false, page, total, kind, counts, isIndex);
        if (filled != itemAfter)
            QFAIL(qPrintable(QStringLiteral("head %1: \"%2\" gave \"%3\", passes give \"%4\"").arg(n).arg(text, filled, itemAfter)));
    }
}

void tst_ThreadExportHTML::pictureNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("kept");

    QTest::newRow("issued ID") << "0f3a9c2e4b5d6e7f8091a2b3c4d5e6f7" << true;
    QTest::newRow("letters, digits and hyphens") << "A1-b2" << true;
    QTest::newRow("slash") << "../../etc/passwd" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_ThreadExportHTML::pictureNames()
{
    QFETCH(QString, id);
    QFETCH(bool, kept);
    const QString name = ThreadExportHTML::ItemImageBaseName(id);
    if (kept) {
        QCOMPARE(name, id);
        return;
    }
    QVERIFY(!name.contains(u'/') && !name.contains(u'.') && !name.isEmpty());
    QVERIFY(!FolderItem(QStringLiteral("/x")).child(name + QStringLiteral(".png")).isNull());
    QCOMPARE(ThreadExportHTML::ItemImageBaseName(id), name);
    QVERIFY(name != ThreadExportHTML::ItemImageBaseName(id + QStringLiteral("x")));
}

void tst_ThreadExportHTML::pagesDeclareUTF8_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("written");

    const QString same; // the page is written as it is
    QTest::newRow("UTF-8, as shipped") << "<head><meta charset=\"utf-8\"><title>t</title></head>" << same;
    QTest::newRow("another name of UTF-8") << "<meta charset=' UTF8 '>" << same;
    QTest::newRow("charset attribute, blanks in its value")
        << "<head><meta charset=\" ISO-8859-1 \"></head><body>ISO-8859-1</body>"
        << "<head><meta charset=\"UTF-8\"></head><body>ISO-8859-1</body>";
    QTest::newRow("Content-Type, blanks around the charset")
        << "<meta http-equiv=Content-Type content=\"text/html; charset = 'latin1' \" />"
        << "<meta http-equiv=Content-Type content=\"text/html; charset = 'UTF-8' \" />";
    QTest::newRow("Content-Type, a word that begins with charset first")
        << "<meta content=\"text/html; charsetx; charset=koi8-r\" http-equiv=\"CONTENT-TYPE\">"
        << "<meta content=\"text/html; charsetx; charset=UTF-8\" http-equiv=\"CONTENT-TYPE\">";
    QTest::newRow("both in one element, and a second element")
        << "<meta charset=latin1 http-equiv=content-type content=\"text/html;charset=latin1\"><meta charset=sjis />"
        << "<meta charset=UTF-8 http-equiv=content-type content=\"text/html;charset=UTF-8\"><meta charset=UTF-8 />";
    QTest::newRow("in the body too") << "<body><p>x</p><meta charset=latin1></body>" << "<body><p>x</p><meta charset=UTF-8></body>";
    QTest::newRow("a comment declares nothing") << "<head><!-- <meta charset=latin1> --></head>" << same;
    QTest::newRow("content without http-equiv") << "<meta name=\"description\" content=\"charset=latin1\">" << same;
    QTest::newRow("another http-equiv") << "<meta http-equiv=\"refresh\" content=\"5; charset=latin1\">" << same;
    QTest::newRow("Content-Type without a charset") << "<meta http-equiv=\"Content-Type\" content=\"text/html\">" << same;
    QTest::newRow("charset without a value") << "<meta charset><meta charset=\"\">" << same;
    QTest::newRow("no meta element") << "<metadata charset=latin1><p>charset=latin1</p>" << same;
    QTest::newRow("an element that never ends") << "<meta charset=\"latin1" << same;
}

// A page is written in UTF-8: whatever the template's <meta> declared, the page says UTF-8.
void tst_ThreadExportHTML::pagesDeclareUTF8()
{
    QFETCH(QString, page);
    QFETCH(QString, written);
    QCOMPARE(ThreadExportHTML::DeclaringUTF8(page), written.isNull() ? page : written);
}

void tst_ThreadExportHTML::galleryOfFourItems()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Tiny"));
    writeTinyTemplate(source);
    auto tmpl = std::make_shared<ExportHTMLTemplate>(FolderItem(source));
    QString message;
    QVERIFY2(tmpl->Validate(message), qPrintable(message));

    LibraryContents library;
    const QList<LibraryContents::ItemPtr> items{makeItem(1, QStringLiteral("Dune"), QStringLiteral("A1")),
                                                 makeItem(0, QStringLiteral("Alien"), QStringLiteral("A2")),
                                                 makeItem(1, QStringLiteral("Emma"), QStringLiteral("A3")),
                                                 makeItem(3, QStringLiteral("Kind of Blue"), QStringLiteral("A4"))};
    library.SetItems(items);
    ThreadExportHTML thread;
    thread.DestinationFile = FolderItem(dir.filePath(QStringLiteral("Shelf Web Gallery")));
    thread.xTemplate = tmpl;
    thread.MaxItemsPerPage = 1;
    thread.DatabaseName = QStringLiteral("Shelf");
    thread.TakeSnapshot(library, items);
    const QStringList statuses = runToEnd(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(statuses, (QStringList{"Exporting...", "Generating images...", "Saving item page content...",
                                    "Parsing and saving indexes...", "Completed"}));
    QCOMPARE(thread.ProgressMaximum, 100);
    QCOMPARE(thread.ProgressValue, 100);

    const QString out = thread.DestinationFile.path();
    QStringList expected{"book1-index.html", "book1.html", "book2-index.html", "book2.html",
                         "images-items-large/A1.png", "images-items-large/A3.png", "images-items/A1.png",
                         "images-items/A2.png", "images-items/A3.png", "images-items/A4.png", "index.html",
                         "movie1-index.html", "movie1.html", "music1-index.html", "music1.html", "preview.html",
                         "style.css", "sub/pic.txt"};
    expected += starFiles();
    expected.sort();
    QCOMPARE(fileSet(out), expected);

    const QString regular = QStringLiteral("<img src='images-items/%1.png' width='20' height='10' border='0' alt='%2'>");
    const QString large = QStringLiteral("<img src='images-items-large/%1.png' width='40' height='30' border='0' alt='%2'>");
    QCOMPARE(readFile(out + QStringLiteral("/book2.html")),
             QStringLiteral("<h1>Shelf|Book|2/2|Emma</h1><p>book2.html|Emma|") + regular.arg("A3", "Emma")
                 + large.arg("A3", "Emma") + QStringLiteral("p</p><a href='book1.html'>prev</a>end"));
    // An item tag in the head stays as text on index pages.
    QCOMPARE(readFile(out + QStringLiteral("/book1-index.html")),
             QStringLiteral("<h1>Shelf|Book Index|1/2|[TKItem:Title]</h1><p>book1.html|Dune|") + regular.arg("A1", "Dune")
                 + large.arg("A1", "Dune") + QStringLiteral("i</p><a href='book2-index.html'>next</a>"));
    QCOMPARE(readFile(out + QStringLiteral("/music1.html")),
             QStringLiteral("<h1>Shelf|Music|1/1|Kind of Blue</h1><p>music1.html|Kind of Blue|")
                 + regular.arg("A4", "Kind of Blue") + QStringLiteral("p</p>end"));
    QCOMPARE(readFile(out + QStringLiteral("/index.html")),
             QStringLiteral("<title>Shelf</title><a href='book1-index.html'>Books</a>no games|Main Page|4||idxnb|"
                            "[TKItem:Title]"));

    // Pictures of exactly the box size, transparent around the cover and opaque on it.
    for (const auto& [file, size] : {std::pair{QStringLiteral("images-items/A1.png"), QSize(20, 10)},
                                     std::pair{QStringLiteral("images-items-large/A3.png"), QSize(40, 30)},
                                     std::pair{QStringLiteral("images-items/A2.png"), QSize(20, 10)}}) {
        const QImage image(out + u'/' + file);
        QCOMPARE(image.size(), size);
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
        QCOMPARE(qAlpha(image.pixel(0, size.height() / 2)), 0); // a box taller than wide in a wide box
    }
    const QImage star(out + QStringLiteral("/images-stars/star35.png"));
    QCOMPARE(star.size(), QSize(85, 15));
    QVERIFY(star.hasAlphaChannel());
    // The template itself is untouched.
    QCOMPARE(fileSet(source).size(), 11);
}

void tst_ThreadExportHTML::stopBeforeTheFirstItemLeavesTheSetUp()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Tiny"));
    writeTinyTemplate(source);
    auto tmpl = std::make_shared<ExportHTMLTemplate>(FolderItem(source));
    QString message;
    QVERIFY(tmpl->Validate(message));
    LibraryContents library;
    const QList<LibraryContents::ItemPtr> items{makeItem(1, QStringLiteral("Dune"), QStringLiteral("A1"))};
    library.SetItems(items);
    ThreadExportHTML thread;
    thread.DestinationFile = FolderItem(dir.filePath(QStringLiteral("Out")));
    thread.xTemplate = tmpl;
    thread.TakeSnapshot(library, items);
    thread.AskedToStop = true;
    runToEnd(thread);
    QVERIFY(!thread.HadErrors);
    QCOMPARE(thread.LastMajorStatus, QStringLiteral("Stopping..."));
    QCOMPARE(thread.ProgressMaximum, 0);
    QStringList expected{"preview.html", "style.css", "sub/pic.txt"};
    expected += starFiles();
    expected.sort();
    QCOMPARE(fileSet(thread.DestinationFile.path()), expected);
    QVERIFY(QFileInfo(thread.DestinationFile.path() + QStringLiteral("/images-items")).isDir());
    QVERIFY(QFileInfo(thread.DestinationFile.path() + QStringLiteral("/images-items-large")).isDir());
}

void tst_ThreadExportHTML::destinationIsReplacedOnlyWhenConfirmed()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Tiny"));
    writeTinyTemplate(source);
    auto tmpl = std::make_shared<ExportHTMLTemplate>(FolderItem(source));
    QString message;
    QVERIFY(tmpl->Validate(message));
    const QString out = dir.filePath(QStringLiteral("Mine"));
    writeFile(out + QStringLiteral("/thesis.txt"), QStringLiteral("ten years of work"));
    writeFile(out + QStringLiteral("/book9.html"), QStringLiteral("an earlier gallery"));
    LibraryContents library;
    const QList<LibraryContents::ItemPtr> items{makeItem(1, QStringLiteral("Dune"), QStringLiteral("A1"))};
    library.SetItems(items);
    for (const bool confirmed : {false, true}) {
        ThreadExportHTML thread;
        thread.DestinationFile = FolderItem(out);
        thread.ReplaceExistingDestination = confirmed;
        thread.xTemplate = tmpl;
        thread.TakeSnapshot(library, items);
        runToEnd(thread);
        QCOMPARE(thread.HadErrors, !confirmed);
        if (!confirmed) {
            QVERIFY(thread.ErrorMessage.startsWith(QStringLiteral("Failed to delete existing destination folder.")));
            QCOMPARE(readFile(out + QStringLiteral("/thesis.txt")), QStringLiteral("ten years of work"));
        } else {
            // An earlier gallery the user agreed to replace is replaced.
            QVERIFY(!QFile::exists(out + QStringLiteral("/book9.html")));
            QVERIFY(QFile::exists(out + QStringLiteral("/book1.html")));
        }
    }
}

void tst_ThreadExportHTML::destinationOverlappingTheTemplateIsRefused_data()
{
    QTest::addColumn<QString>("destination"); // relative to the temporary folder

    QTest::newRow("the template itself") << "Tiny";
    QTest::newRow("inside the template") << "Tiny/sub/out";
    QTest::newRow("holding the template") << ".";
}

void tst_ThreadExportHTML::destinationOverlappingTheTemplateIsRefused()
{
    QFETCH(QString, destination);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Tiny"));
    writeTinyTemplate(source);
    auto tmpl = std::make_shared<ExportHTMLTemplate>(FolderItem(source));
    QString message;
    QVERIFY(tmpl->Validate(message));
    const QStringList before = fileSet(dir.path());
    LibraryContents library;
    const QList<LibraryContents::ItemPtr> items{makeItem(1, QStringLiteral("Dune"), QStringLiteral("A1"))};
    library.SetItems(items);
    ThreadExportHTML thread;
    thread.DestinationFile = FolderItem(QDir(dir.path()).filePath(destination));
    thread.ReplaceExistingDestination = true;
    thread.xTemplate = tmpl;
    thread.TakeSnapshot(library, items);
    runToEnd(thread);
    QVERIFY(thread.HadErrors);
    QCOMPARE(thread.ErrorMessage, ThreadExportHTML::OverlapMessage());
    QCOMPARE(fileSet(dir.path()), before);
}

void tst_ThreadExportHTML::oddIDsKeepPicturesInTheirFolder()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Tiny"));
    writeTinyTemplate(source);
    auto tmpl = std::make_shared<ExportHTMLTemplate>(FolderItem(source));
    QString message;
    QVERIFY(tmpl->Validate(message));
    LibraryContents library;
    const QList<LibraryContents::ItemPtr> items{makeItem(0, QStringLiteral("Alien"), QStringLiteral("../../escaped")),
                                                 makeItem(0, QStringLiteral("Heat"), QStringLiteral("5f0c-AB"))};
    library.SetItems(items);
    ThreadExportHTML thread;
    const QString out = dir.filePath(QStringLiteral("deep/Out"));
    QDir().mkpath(dir.filePath(QStringLiteral("deep")));
    thread.DestinationFile = FolderItem(out);
    thread.xTemplate = tmpl;
    thread.MaxItemsPerPage = 15;
    thread.TakeSnapshot(library, items);
    runToEnd(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("escaped.png"))));
    const QString odd = ThreadExportHTML::ItemImageBaseName(QStringLiteral("../../escaped"));
    QStringList pictures = fileSet(out + QStringLiteral("/images-items"));
    QCOMPARE(pictures, (QStringList{QStringLiteral("5f0c-AB.png"), odd + QStringLiteral(".png")}));
    // The pages name the same files.
    QVERIFY(readFile(out + QStringLiteral("/movie1.html")).contains(QStringLiteral("src='images-items/") + odd + ".png'"));
    QVERIFY(readFile(out + QStringLiteral("/movie2.html")).contains(QStringLiteral("src='images-items/5f0c-AB.png'")));
}

void tst_ThreadExportHTML::missingStarFailsTheRun()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Tiny"));
    writeTinyTemplate(source);
    // A folder where a star picture should go: the picture cannot be written there.
    QVERIFY(QDir().mkpath(source + QStringLiteral("/images-stars/star35.png/blocked")));
    auto tmpl = std::make_shared<ExportHTMLTemplate>(FolderItem(source));
    QString message;
    QVERIFY(tmpl->Validate(message));
    LibraryContents library;
    const QList<LibraryContents::ItemPtr> items{makeItem(1, QStringLiteral("Dune"), QStringLiteral("A1"))};
    library.SetItems(items);
    ThreadExportHTML thread;
    thread.DestinationFile = FolderItem(dir.filePath(QStringLiteral("Out")));
    thread.xTemplate = tmpl;
    thread.TakeSnapshot(library, items);
    runToEnd(thread);
    QVERIFY(thread.HadErrors);
    QVERIFY2(thread.ErrorMessage.contains(QStringLiteral("star35.png")), qPrintable(thread.ErrorMessage));
    QVERIFY(thread.LastMajorStatus != QStringLiteral("Completed"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Out/index.html"))));
}

void tst_ThreadExportHTML::templateWithItsOwnReadOnlyStarsExports()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Tiny"));
    writeTinyTemplate(source);
    const QString ownStar = source + QStringLiteral("/images-stars/star5.png");
    QImage(85, 15, QImage::Format_ARGB32).save(ownStar);
    QFile::setPermissions(ownStar, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    writeFile(source + QStringLiteral("/images-stars/credits.txt"), QStringLiteral("drawn by hand"));
    auto tmpl = std::make_shared<ExportHTMLTemplate>(FolderItem(source));
    QString message;
    QVERIFY(tmpl->Validate(message));
    LibraryContents library;
    const QList<LibraryContents::ItemPtr> items{makeItem(1, QStringLiteral("Dune"), QStringLiteral("A1"))};
    library.SetItems(items);
    ThreadExportHTML thread;
    thread.DestinationFile = FolderItem(dir.filePath(QStringLiteral("Out")));
    thread.xTemplate = tmpl;
    thread.TakeSnapshot(library, items);
    runToEnd(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(thread.LastMajorStatus, QStringLiteral("Completed"));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Out/images-stars/credits.txt"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Out/images-stars/star5.png"))));
}

void tst_ThreadExportHTML::unsavablePageFailsTheRun()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Tiny"));
    writeTinyTemplate(source);
    // A folder in the way of the second index page: the pages before it stay, nothing after.
    writeFile(source + QStringLiteral("/book2-index.html/keep.txt"), QStringLiteral("x"));
    auto tmpl = std::make_shared<ExportHTMLTemplate>(FolderItem(source));
    QString message;
    QVERIFY(tmpl->Validate(message));
    LibraryContents library;
    const QList<LibraryContents::ItemPtr> items{makeItem(1, QStringLiteral("Dune"), QStringLiteral("A1")),
                                                 makeItem(1, QStringLiteral("Emma"), QStringLiteral("A3")),
                                                 makeItem(3, QStringLiteral("Kind of Blue"), QStringLiteral("A4"))};
    library.SetItems(items);
    ThreadExportHTML thread;
    thread.DestinationFile = FolderItem(dir.filePath(QStringLiteral("Out")));
    thread.xTemplate = tmpl;
    thread.MaxItemsPerPage = 1;
    thread.TakeSnapshot(library, items);
    runToEnd(thread);
    QVERIFY(thread.HadErrors);
    QVERIFY2(thread.ErrorMessage.startsWith(QStringLiteral("Failed to save index page \"book2-index.html\".")),
             qPrintable(thread.ErrorMessage));
    QCOMPARE(thread.LastMajorStatus, QStringLiteral("Parsing and saving indexes..."));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Out/book1-index.html"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Out/music1.html"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Out/music1-index.html"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Out/index.html"))));
}

void tst_ThreadExportHTML::linkNamedLikeAPageLeadsNoWriteOutOfTheGallery()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Tiny"));
    writeTinyTemplate(source);
    const QString outside = dir.filePath(QStringLiteral("outside.html"));
    writeFile(outside, QStringLiteral("mine"));
    QVERIFY(QFile::link(outside, source + QStringLiteral("/book1-index.html")));
    auto tmpl = std::make_shared<ExportHTMLTemplate>(FolderItem(source));
    QString message;
    QVERIFY(tmpl->Validate(message));
    LibraryContents library;
    const QList<LibraryContents::ItemPtr> items{makeItem(1, QStringLiteral("Dune"), QStringLiteral("A1"))};
    library.SetItems(items);
    ThreadExportHTML thread;
    const QString out = dir.filePath(QStringLiteral("Out"));
    thread.DestinationFile = FolderItem(out);
    thread.xTemplate = tmpl;
    thread.MaxItemsPerPage = 15;
    thread.TakeSnapshot(library, items);
    runToEnd(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(readFile(outside), QStringLiteral("mine"));
    QVERIFY(!QFileInfo(out + QStringLiteral("/book1-index.html")).isSymLink());
    QVERIFY(readFile(out + QStringLiteral("/book1-index.html")).contains(QStringLiteral("Dune")));
}

void tst_ThreadExportHTML::templateLinksLeadNoWriteOutOfTheGallery_data()
{
    QTest::addColumn<QString>("link");    // in the template
    QTest::addColumn<QString>("target");  // "@" stands for the temporary folder
    QTest::addColumn<QString>("failure"); // how the run's message begins; empty: the run completes
    QTest::addColumn<QString>("copied");  // what the gallery holds in the link's place; empty: nothing

    const QString large = QStringLiteral("Could not export as the images-large folder could not be created!");
    QTest::newRow("star picture to a file outside") << "images-stars/star5.png" << "@/outside/notes.txt" << QString()
                                                    << "picture";
    QTest::newRow("item picture to a file outside") << "images-items/A1.png" << "@/outside/notes.txt" << QString()
                                                    << "picture";
    QTest::newRow("relative link leading out") << "sub/notes.txt" << "../../outside/notes.txt" << QString() << QString();
    QTest::newRow("folder outside") << "shared" << "@/outside/folder" << QString() << QString();
    QTest::newRow("link nowhere") << "gone.txt" << "@/nowhere.txt" << QString() << QString();
    QTest::newRow("large picture folder to a folder outside") << "images-items-large" << "@/outside/folder" << large
                                                              << QString();
    QTest::newRow("star folder to a folder inside")
        << "images-stars" << "sub" << "Could not export as the images-stars folder could not be created!" << QString();
    // Links to files inside the template still work: the gallery gets those files.
    QTest::newRow("page to another page") << "movies.html" << "books.html" << QString() << QString();
    QTest::newRow("style sheet in a folder") << "style.css" << "css/main.css" << QString() << "p { color: red }";
    QTest::newRow("absolute, to a file inside") << "sub/copy.txt" << "@/Tiny/sub/pic.txt" << QString() << "x";
}

void tst_ThreadExportHTML::templateLinksLeadNoWriteOutOfTheGallery()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, failure);
    QFETCH(QString, copied);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Tiny"));
    writeTinyTemplate(source);
    writeFile(source + QStringLiteral("/css/main.css"), QStringLiteral("p { color: red }"));
    writeFile(dir.filePath(QStringLiteral("outside/notes.txt")), QStringLiteral("mine"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("outside/folder"))));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/images-items")));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/images-stars")));
    const QString linkPath = source + u'/' + link;
    if (QFileInfo(linkPath).isDir())
        QVERIFY(QDir(linkPath).removeRecursively());
    QFile::remove(linkPath);
    QVERIFY(QFile::link(target.replace(u'@', dir.path()), linkPath));
    ThreadExportHTML thread;
    const QString out = dir.filePath(QStringLiteral("Out"));
    exportGallery(thread, source, out,
                  {makeItem(1, QStringLiteral("Dune"), QStringLiteral("A1")),
                   makeItem(0, QStringLiteral("Alien"), QStringLiteral("A2"))});

    // Nothing outside the gallery was written, and the gallery holds no link.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("outside/notes.txt"))), QStringLiteral("mine"));
    QVERIFY(QDir(dir.filePath(QStringLiteral("outside/folder"))).isEmpty());
    QDirIterator it(out, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(!it.nextFileInfo().isSymLink(), qPrintable(it.filePath()));
    if (!failure.isEmpty()) {
        QVERIFY(thread.HadErrors);
        QVERIFY2(thread.ErrorMessage.startsWith(failure), qPrintable(thread.ErrorMessage));
        return;
    }
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(thread.LastMajorStatus, QStringLiteral("Completed"));
    const QString inGallery = out + u'/' + link;
    if (copied == QLatin1String("picture"))
        QVERIFY(!QImage(inGallery).isNull());
    else if (link == QLatin1String("movies.html"))
        QVERIFY(readFile(out + QStringLiteral("/movie1.html")).contains(QStringLiteral("Alien")));
    else
        QCOMPARE(readFile(inGallery), copied.isEmpty() ? QStringLiteral("<missing>") : copied);
    // The template keeps its link.
    QVERIFY(QFileInfo(linkPath).isSymLink());
}

void tst_ThreadExportHTML::destinationReachedThroughALinkExports()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Tiny"));
    writeTinyTemplate(source);
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("real"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("linked"))));
    ThreadExportHTML thread;
    exportGallery(thread, source, dir.filePath(QStringLiteral("linked/Out")),
                  {makeItem(1, QStringLiteral("Dune"), QStringLiteral("A1"))});
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QVERIFY(readFile(dir.filePath(QStringLiteral("real/Out/book1.html"))).contains(QStringLiteral("Dune")));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("real/Out/style.css"))), QStringLiteral("p{}"));
}

QTEST_MAIN(tst_ThreadExportHTML)
#include "tst_ThreadExportHTML.moc"
