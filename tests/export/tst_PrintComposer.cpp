// The print's page composition drawn into a picture that records what went where: the picture,
// the header bar, labels right-aligned against the value column, the lines of a value, stars,
// barcodes, page breaks, and a target of twice the resolution; text too long or too tall for the
// page; barcodes as a reader and a PDF file see them; the pages chosen of a print; the pages of a
// print with copies or last page first, as the one-copy print's pages.

#include "BarcodeReader.h"
#include "PictureFixtures.h"
#include "PrintComposer.h"
#include "PrintCopies.h"
#include "PrintPageFilter.h"

#include "CoreAutoComplete.h"
#include "CorePreferences.h"
#include "EncodedPicture.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "TK3Record.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct PlacedElement {
    PrintTarget::Element element;
    QRect frame;
    QString text;
    int page;
};

// Pages of a given size drawn into pictures at 72 dots per inch times the scale. The pictures are
// wider than the page by beyond, so that what runs off the page's edge shows.
class RecordingTarget : public PrintTarget
{
public:
    RecordingTarget(int width, int height, int scale = 1, int beyond = 0)
        : width(width * scale)
        , height(height * scale)
        , beyond(beyond * scale)
    {
        beginPage();
    }
    ~RecordingTarget() override { finish(); }
    // Ends the drawing of the last page, so that it can be looked at.
    void finish()
    {
        if (painter.isActive())
            painter.end();
    }
    QPainter& Graphics() override { return painter; }
    qint64 PageWidth() const override { return width; }
    qint64 PageHeight() const override { return height; }
    void NewPage() override
    {
        painter.end();
        beginPage();
    }
    void Placed(Element element, const QRect& frame, const QString& text) override
    {
        placed.append({element, frame, text, int(pages.size())});
    }
    QList<PlacedElement> of(Element element) const
    {
        QList<PlacedElement> found;
        for (const PlacedElement& p : placed) {
            if (p.element == element)
                found.append(p);
        }
        return found;
    }

    int width;
    int height;
    int beyond;
    QList<QImage> pages;
    QList<PlacedElement> placed;
    QPainter painter;

private:
    void beginPage()
    {
        QImage page(width + beyond, height, QImage::Format_ARGB32_Premultiplied);
        // 72 dots per inch: a point is a pixel, as on a printer that honours the request.
        page.setDotsPerMeterX(2835);
        page.setDotsPerMeterY(2835);
        page.fill(Qt::white);
        pages.append(page);
        painter.begin(&pages.last());
    }
};

// A Letter page printed to a PDF file at 72 dots per inch, recording what went where.
class PdfTarget : public PrintTarget
{
public:
    explicit PdfTarget(const QString& path)
        : printer(QPrinter::HighResolution)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18)));
        printer.setResolution(72);
    }
    QPainter& Graphics() override
    {
        if (!painter.isActive())
            painter.begin(&printer);
        return painter;
    }
    qint64 PageWidth() const override { return printer.width(); }
    qint64 PageHeight() const override { return printer.height(); }
    void NewPage() override
    {
        printer.newPage();
        ++page;
    }
    void Placed(Element element, const QRect& frame, const QString& text) override
    {
        placed.append({element, frame, text, page});
    }
    void finish()
    {
        if (painter.isActive())
            painter.end();
    }

    QPrinter printer;
    QPainter painter;
    int page = 1;
    QList<PlacedElement> placed;
};

// The dark pixels of a picture right of x.
int inkRightOf(const QImage& page, int x)
{
    int ink = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int column = x; column < page.width(); ++column)
            ink += qGray(page.pixel(column, y)) < 160;
    }
    return ink;
}

QString joinedTexts(const RecordingTarget& target)
{
    QString joined;
    for (const PlacedElement& p : target.of(PrintTarget::Element::Text))
        joined += p.text;
    return joined;
}

// Keeps the pages for a look when STACKHAVEN_SCREENSHOTS names a folder.
void keep(RecordingTarget& target, const QString& name)
{
    const QString folder = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    target.finish();
    for (qsizetype i = 0; i < target.pages.size(); ++i)
        target.pages.at(i).save(QStringLiteral("%1/print-%2-%3.png").arg(folder, name).arg(i + 1));
}

std::shared_ptr<TK3Record> item(qint64 kind, const QString& title)
{
    auto record = std::make_shared<TK3Record>(kind);
    record->Title = title;
    record->UniqueID = title;
    return record;
}

PrintOptions options(QList<QPair<QString, qint64>> fields, bool picture = false, bool onePerPage = false)
{
    PrintOptions o;
    o.header = {QStringLiteral("DejaVu Sans"), 18, QColor(102, 102, 102), true, false, false};
    o.field = {QStringLiteral("DejaVu Sans"), 12, Qt::black, false, false, false};
    o.includePicture = picture;
    o.oneItemPerPage = onePerPage;
    o.fields = std::move(fields);
    return o;
}

} // namespace

class tst_PrintComposer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void blockLayout();
    void pictureMovesTheTextRight();
    void longNameIsShortenedInsideTheBar();
    void nameWithLineEndsIsMeasuredAsDrawn_data();
    void nameWithLineEndsIsMeasuredAsDrawn();
    void twiceTheResolutionDoublesThePlaces();
    void barcodesOfUpcAndEan_data();
    void barcodesOfUpcAndEan();
    void pageBreaks_data();
    void pageBreaks();
    void elementTallerThanAPageLeavesNoBlankPage();
    void wordWiderThanTheColumnIsBroken();
    void valueTallerThanAPageGoesOnOverThePages();
    void longRunWrapsAnywhere_data();
    void longRunWrapsAnywhere();
    void unbrokenValueIsPrintedWhole_data();
    void unbrokenValueIsPrintedWhole();
    void elementEndingAtTheBottomEdgeStays_data();
    void elementEndingAtTheBottomEdgeStays();
    void barcodesAreDrawnAsShapes();
    void barcodeStaysOnThePaper_data();
    void barcodeStaysOnThePaper();
    void chosenPagesAreThoseOfTheWholePrint();
    void pagesPrintedAgainAreTheOneCopyPages_data();
    void pagesPrintedAgainAreTheOneCopyPages();

private:
    std::unique_ptr<QTemporaryDir> dir;
    LibraryContents library;
};

void tst_PrintComposer::init()
{
    dir = std::make_unique<QTemporaryDir>();
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir->filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
}

void tst_PrintComposer::cleanup()
{
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

void tst_PrintComposer::blockLayout()
{
    auto book = item(TK3Record::KindBook, QStringLiteral("Middlemarch"));
    book->Genre = QStringLiteral("Novel");
    book->Summary = QStringLiteral("First line\r\nSecond line");
    book->RatingPersonal = 3.5f;
    RecordingTarget target(612, 792);
    // A movie field is neither printed nor measured for a book; an empty field is measured only.
    PrintComposer composer(target,
                           options({{QStringLiteral("Genre"), -1},
                                    {QStringLiteral("Summary"), -1},
                                    {QStringLiteral("RatingPersonal"), -1},
                                    {QStringLiteral("Condition"), -1},
                                    {QStringLiteral("z_MovieDirector"), TK3Record::KindMovie}}),
                           1, 1, &library);
    QCOMPARE(composer.LeftMargin(), 10);
    QCOMPARE(composer.LineGap(), 4);
    QCOMPARE(composer.ItemGap(), 8);
    QCOMPARE(composer.LabelGap(), 8);
    composer.PrintItem(*book);

    const auto bars = target.of(PrintTarget::Element::HeaderBar);
    QCOMPARE(bars.size(), 1);
    const QRect bar = bars.first().frame;
    QCOMPARE(bar.topLeft(), QPoint(10, 0));
    const QRect title = target.of(PrintTarget::Element::HeaderText).first().frame;
    // A short name: the bar is half its height wider than the name on each side.
    QCOMPARE(title.left(), bar.left() + bar.height() / 2);
    QVERIFY2(qAbs(bar.width() - (title.width() + bar.height())) <= 1,
             qPrintable(QStringLiteral("bar %1, title %2 (%3)").arg(bar.width()).arg(title.width()).arg(bar.height())));

    QStringList labels;
    for (const auto& p : target.of(PrintTarget::Element::Label))
        labels.append(p.text);
    QCOMPARE(labels, QStringList({"Genre:", "Summary:", "Rating:"}));
    const auto texts = target.of(PrintTarget::Element::Text);
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts.at(0).text, QStringLiteral("Novel"));
    const int valueColumn = texts.at(0).frame.left();
    // The fields start a line gap under the bar; labels end a label gap left of the values.
    QCOMPARE(texts.at(0).frame.top(), bar.bottom() + 1 + 4);
    for (const auto& label : target.of(PrintTarget::Element::Label))
        QCOMPARE(label.frame.right() + 1, valueColumn - 8);
    // The lines of one value are a line gap apart; the next field follows with no gap.
    QCOMPARE(texts.at(1).text, QStringLiteral("First line"));
    QCOMPARE(texts.at(2).text, QStringLiteral("Second line"));
    QCOMPARE(texts.at(1).frame.top(), texts.at(0).frame.bottom() + 1);
    QCOMPARE(texts.at(2).frame.top(), texts.at(1).frame.bottom() + 1 + 4);
    const auto stars = target.of(PrintTarget::Element::Stars);
    QCOMPARE(stars.size(), 1);
    QCOMPARE(stars.first().frame.topLeft(), QPoint(valueColumn, texts.at(2).frame.bottom() + 1));
    // The next block starts an item gap below.
    QCOMPARE(composer.Y(), stars.first().frame.bottom() + 1 + 8);
    keep(target, QStringLiteral("block"));
}

void tst_PrintComposer::pictureMovesTheTextRight()
{
    auto book = item(TK3Record::KindBook, QStringLiteral("Emma"));
    RecordingTarget target(612, 792);
    PrintComposer composer(target, options({}, true), 1, 1, &library);
    composer.PrintItem(*book);
    const auto pictures = target.of(PrintTarget::Element::Picture);
    QCOMPARE(pictures.size(), 1);
    const QRect picture = pictures.first().frame;
    QCOMPARE(picture.topLeft(), QPoint(10, 0));
    QVERIFY(picture.width() <= 96 && picture.height() <= 96);
    const QRect bar = target.of(PrintTarget::Element::HeaderBar).first().frame;
    QCOMPARE(bar.topLeft(), QPoint(picture.right() + 1 + 10, 0));
    // The picture ends lower than the bar: the next block starts an item gap under the picture.
    QCOMPARE(composer.Y(), picture.bottom() + 1 + 8);
    keep(target, QStringLiteral("picture"));
}

void tst_PrintComposer::longNameIsShortenedInsideTheBar()
{
    const QString name = QStringLiteral("A Very Long Title ").repeated(12).trimmed();
    RecordingTarget target(400, 792);
    PrintComposer composer(target, options({}), 1, 1, &library);
    composer.PrintItem(*item(TK3Record::KindMiscellaneous, name));
    const QRect bar = target.of(PrintTarget::Element::HeaderBar).first().frame;
    const auto title = target.of(PrintTarget::Element::HeaderText).first();
    QCOMPARE(bar.right() + 1, 400);
    QVERIFY(title.text.size() < name.size());
    QVERIFY(title.text.endsWith(QChar(0x2026)));
    QVERIFY(title.frame.right() < bar.right() - bar.height() / 2 + 1);
}

void tst_PrintComposer::nameWithLineEndsIsMeasuredAsDrawn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("drawn");
    QTest::newRow("LF") << "North\nSouth" << "North South";
    QTest::newRow("CR LF") << "East\r\nWest" << "East West";
    QTest::newRow("lone CR") << "Up\rDown" << "Up Down";
    QTest::newRow("line ends in a row") << "\nA\r\n\rB\n" << " A  B ";
}

// The bar holds the name on one line, as the list shows it, and is as wide as that line.
void tst_PrintComposer::nameWithLineEndsIsMeasuredAsDrawn()
{
    QFETCH(QString, name);
    QFETCH(QString, drawn);
    RecordingTarget target(612, 792);
    PrintComposer composer(target, options({}), 1, 1, &library);
    composer.PrintItem(*item(TK3Record::KindMiscellaneous, name));
    const QRect bar = target.of(PrintTarget::Element::HeaderBar).first().frame;
    const auto title = target.of(PrintTarget::Element::HeaderText).first();
    QCOMPARE(title.text, drawn);
    QVERIFY2(qAbs(bar.width() - (title.frame.width() + bar.height())) <= 1,
             qPrintable(QStringLiteral("bar %1, title %2 (%3)")
                            .arg(bar.width())
                            .arg(title.frame.width())
                            .arg(bar.height())));
}

void tst_PrintComposer::twiceTheResolutionDoublesThePlaces()
{
    auto book = item(TK3Record::KindBook, QStringLiteral("Persuasion"));
    book->Genre = QStringLiteral("Novel");
    book->UPC = QStringLiteral("036000291452");
    const auto fields = QList<QPair<QString, qint64>>{{QStringLiteral("Genre"), -1}, {QStringLiteral("UPC"), -1}};
    RecordingTarget single(612, 792, 1);
    // Pictures are never enlarged, so they do not double: this compares the text and the bars.
    PrintComposer one(single, options(fields), 1, 1, &library);
    one.PrintItem(*book);
    RecordingTarget twice(612, 792, 2);
    PrintComposer two(twice, options(fields), 2, 2, &library);
    two.PrintItem(*book);
    keep(twice, QStringLiteral("twice"));
    QCOMPARE(two.LeftMargin(), 20);
    QCOMPARE(two.LineGap(), 8);
    QCOMPARE(twice.placed.size(), single.placed.size());
    for (qsizetype i = 0; i < single.placed.size(); ++i) {
        const QRect a = single.placed.at(i).frame;
        const QRect b = twice.placed.at(i).frame;
        // Text sizes round to whole units at each resolution.
        const int slack = 2 * int(i) + 2;
        QVERIFY2(qAbs(b.left() - 2 * a.left()) <= slack && qAbs(b.top() - 2 * a.top()) <= slack
                     && qAbs(b.height() - 2 * a.height()) <= slack,
                 qPrintable(QStringLiteral("element %1: %2,%3 %4 against %5,%6 %7")
                                .arg(i)
                                .arg(a.left())
                                .arg(a.top())
                                .arg(a.height())
                                .arg(b.left())
                                .arg(b.top())
                                .arg(b.height())));
    }
}

void tst_PrintComposer::barcodesOfUpcAndEan_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("barcode");
    // Whether a reader reads it: one with a wrong check digit is printed all the same.
    QTest::addColumn<bool>("readable");
    QTest::newRow("UPC of 12 digits") << "UPC" << "036000291452" << "036000291452" << true;
    QTest::newRow("UPC with separators") << "UPC" << "0-36000-29145-2" << "036000291452" << true;
    QTest::newRow("UPC with blanks") << "UPC" << "0 36000 29145 2" << "036000291452" << true;
    QTest::newRow("UPC ending in 5") << "UPC" << "012345678905" << "012345678905" << true;
    QTest::newRow("UPC of 13 digits") << "UPC" << "0360002914521" << "" << false;
    QTest::newRow("UPC of 11 digits") << "UPC" << "03600029145" << "" << false;
    QTest::newRow("EAN of 13 digits") << "EAN" << "4006381333931" << "4006381333931" << true;
    QTest::newRow("EAN with separators") << "EAN" << "400-6381-33393-1" << "4006381333931" << true;
    QTest::newRow("EAN of a book") << "EAN" << "9780306406157" << "9780306406157" << true;
    QTest::newRow("EAN of 12 digits") << "EAN" << "036000291452" << "" << false;
    QTest::newRow("EAN wrong check digit") << "EAN" << "4006381333930" << "4006381333930" << false;
}

void tst_PrintComposer::barcodesOfUpcAndEan()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, barcode);
    QFETCH(bool, readable);
    auto record = item(TK3Record::KindMusic, QStringLiteral("Kind of Blue"));
    (key == QLatin1String("UPC") ? record->UPC : record->EAN) = value;
    RecordingTarget target(612, 792);
    PrintComposer composer(target, options({{key, -1}}), 1, 1, &library);
    composer.PrintItem(*record);
    const auto texts = target.of(PrintTarget::Element::Text);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first().text, value);
    const auto barcodes = target.of(PrintTarget::Element::Barcode);
    if (barcode.isEmpty()) {
        QVERIFY(barcodes.isEmpty());
        // No room is kept for it.
        QCOMPARE(composer.Y(), texts.first().frame.bottom() + 1 + 8);
        return;
    }
    QCOMPARE(barcodes.size(), 1);
    QCOMPARE(barcodes.first().text, barcode);
    const QRect bars = barcodes.first().frame;
    // Under the value, three text lines high.
    QCOMPARE(bars.left(), texts.first().frame.left());
    QCOMPARE(bars.top(), texts.first().frame.bottom() + 1 + 4);
    QVERIFY(qAbs(bars.height() - 3 * texts.first().frame.height()) <= 1);
    if (!readable)
        return;
    // As a printer puts it on paper (here at 288 dots per inch), a reader reads its digits.
    RecordingTarget paper(612, 792, 4);
    PrintComposer printer(paper, options({{key, -1}}), 4, 4, &library);
    printer.PrintItem(*record);
    keep(paper, QStringLiteral("barcode-") + key);
    const QRect around = paper.of(PrintTarget::Element::Barcode).first().frame.adjusted(-40, -20, 40, 20);
    paper.finish();
    QCOMPARE(TestSupport::readUpcOrEan(paper.pages.first().copy(around)), barcode);
}

void tst_PrintComposer::pageBreaks_data()
{
    QTest::addColumn<bool>("onePerPage");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<int>("pages");
    QTest::newRow("one per page, three items") << true << 3 << 792 << 3;
    QTest::newRow("one per page, one item") << true << 1 << 792 << 1;
    QTest::newRow("flowing, all on one page") << false << 5 << 792 << 1;
    QTest::newRow("flowing, over several pages") << false << 40 << 200 << 0;
}

void tst_PrintComposer::pageBreaks()
{
    QFETCH(bool, onePerPage);
    QFETCH(int, items);
    QFETCH(int, pageHeight);
    QFETCH(int, pages);
    RecordingTarget target(612, pageHeight);
    PrintComposer composer(target, options({{QStringLiteral("Genre"), -1}}, false, onePerPage), 1, 1, &library);
    for (int i = 0; i < items; ++i) {
        auto record = item(TK3Record::KindBook, QStringLiteral("Book %1").arg(i));
        record->Genre = QStringLiteral("Genre %1").arg(i);
        composer.PrintItem(*record);
    }
    if (pages > 0)
        QCOMPARE(int(target.pages.size()), pages);
    QCOMPARE(composer.PagesUsed(), qint64(target.pages.size()));
    // Every page holds something, and nothing runs past a page's bottom edge.
    QList<int> perPage(target.pages.size(), 0);
    for (const auto& p : std::as_const(target.placed)) {
        ++perPage[p.page - 1];
        QVERIFY2(p.frame.bottom() < pageHeight, qPrintable(p.text));
    }
    QVERIFY(!perPage.contains(0));
    if (!onePerPage && pages == 0) {
        // A page's first element is drawn at its top.
        QVERIFY(target.pages.size() > 2);
        for (int page = 2; page <= target.pages.size(); ++page) {
            int top = pageHeight;
            for (const auto& p : std::as_const(target.placed)) {
                if (p.page == page)
                    top = qMin(top, p.frame.top());
            }
            QCOMPARE(top, 0);
        }
    }
}

void tst_PrintComposer::elementTallerThanAPageLeavesNoBlankPage()
{
    // A header taller than the page: each item's bar starts a page of its own, none is empty.
    PrintOptions o = options({});
    o.header.size = 288;
    o.oneItemPerPage = false;
    RecordingTarget target(612, 200);
    PrintComposer composer(target, o, 1, 1, &library);
    composer.PrintItem(*item(TK3Record::KindBook, QStringLiteral("A")));
    composer.PrintItem(*item(TK3Record::KindBook, QStringLiteral("B")));
    QCOMPARE(target.pages.size(), 2);
    const auto bars = target.of(PrintTarget::Element::HeaderBar);
    QCOMPARE(bars.size(), 2);
    QCOMPARE(bars.at(0).page, 1);
    QCOMPARE(bars.at(1).page, 2);
    QCOMPARE(bars.at(1).frame.top(), 0);
}

void tst_PrintComposer::wordWiderThanTheColumnIsBroken()
{
    // Some 2,500 points of one word, next to a long label and in a column of some 500.
    auto book = item(TK3Record::KindBook, QStringLiteral("Words"));
    book->Summary = QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis").repeated(8) + QStringLiteral(" and more");
    RecordingTarget target(612, 792, 1, 400);
    PrintComposer composer(target, options({{QStringLiteral("Summary"), -1}}), 1, 1, &library);
    composer.PrintItem(*book);
    keep(target, QStringLiteral("long-word"));
    target.finish();
    // Nothing runs off the page, and no printed line is cut at its edge: each fits in the room
    // right of the value column.
    QCOMPARE(inkRightOf(target.pages.first(), 612), 0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(12);
    const QFontMetrics metrics(font, &target.pages.first());
    const auto texts = target.of(PrintTarget::Element::Text);
    for (const auto& text : texts) {
        QCOMPARE(text.frame.left(), texts.first().frame.left());
        QVERIFY2(metrics.horizontalAdvance(text.text.trimmed()) <= 612 - text.frame.left(), qPrintable(text.text.left(40)));
    }
    // Every letter is printed.
    QCOMPARE(joinedTexts(target), book->Summary);
}

void tst_PrintComposer::valueTallerThanAPageGoesOnOverThePages()
{
    QStringList words;
    for (int i = 1; i <= 1500; ++i)
        words.append(QStringLiteral("word%1").arg(i));
    auto book = item(TK3Record::KindBook, QStringLiteral("Summa"));
    book->Genre = QStringLiteral("Reference");
    book->Summary = words.join(QLatin1Char(' '));
    RecordingTarget target(612, 792);
    // Items before it leave the summary to begin part way down a page.
    PrintComposer composer(target,
                           options({{QStringLiteral("Genre"), -1}, {QStringLiteral("Summary"), -1},
                                    {QStringLiteral("Condition"), -1}}),
                           1, 1, &library);
    book->Condition = QStringLiteral("Worn");
    composer.PrintItem(*item(TK3Record::KindBook, QStringLiteral("Before")));
    for (int i = 0; i < 25; ++i)
        composer.PrintItem(*item(TK3Record::KindBook, QStringLiteral("Filler %1").arg(i)));
    composer.PrintItem(*book);
    keep(target, QStringLiteral("tall-value"));

    const auto texts = target.of(PrintTarget::Element::Text);
    QString summary;
    int firstSummaryPage = 0;
    int lastSummaryPage = 0;
    for (const auto& text : texts) {
        if (text.text == QLatin1String("Reference") || text.text == QLatin1String("Worn"))
            continue;
        if (!firstSummaryPage)
            firstSummaryPage = text.page;
        lastSummaryPage = text.page;
        summary += text.text;
        // In the value column, inside the page.
        QCOMPARE(text.frame.left(), texts.first().frame.left());
        QVERIFY2(text.frame.bottom() < 792, qPrintable(text.text.left(40)));
    }
    // Every word is printed, over three pages or more, and the field after it follows.
    QCOMPARE(summary, book->Summary);
    QVERIFY(lastSummaryPage - firstSummaryPage >= 2);
    QCOMPARE(texts.last().text, QStringLiteral("Worn"));
    // The label stands with the first line of its value.
    const auto labels = target.of(PrintTarget::Element::Label);
    const auto summaryLabel = std::find_if(labels.begin(), labels.end(),
                                           [](const PlacedElement& p) { return p.text == QLatin1String("Summary:"); });
    QVERIFY(summaryLabel != labels.end());
    QCOMPARE(summaryLabel->page, firstSummaryPage);
    // A page it goes on to starts at the top.
    for (const auto& text : texts) {
        if (text.page > firstSummaryPage && text.page <= lastSummaryPage) {
            QCOMPARE(text.frame.top(), 0);
            break;
        }
    }
}

void tst_PrintComposer::longRunWrapsAnywhere_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("anywhere");
    const QString words = QStringLiteral("alpha beta ");
    const QString after = QStringLiteral(" omega");
    QTest::newRow("a run of 10,000 starts a line of its own")
        << words + QString(10'000, QLatin1Char('d')) + after << false;
    QTest::newRow("a run of 10,001 goes on after the words") << words + QString(10'001, QLatin1Char('d')) + after << true;
    QTest::newRow("non-breaking spaces do not end a run")
        << words + QStringLiteral("dd\u00A0").repeated(3'400) + after << true;
    QTest::newRow("a long run on the next line leaves this one")
        << words + QString(100, QLatin1Char('d')) + QLatin1Char('\n') + QString(10'001, QLatin1Char('d')) << false;
}

// Laying out a run of many thousand characters without a break at word boundaries takes time that
// grows with the square of its length: a line holding a run that long breaks anywhere, and is
// printed whole all the same.
void tst_PrintComposer::longRunWrapsAnywhere()
{
    QFETCH(QString, value);
    QFETCH(bool, anywhere);
    auto book = item(TK3Record::KindBook, QStringLiteral("Run"));
    book->Summary = value;
    RecordingTarget target(612, 792, 1, 400);
    PrintComposer composer(target, options({{QStringLiteral("Summary"), -1}}), 1, 1, &library);
    composer.PrintItem(*book);
    target.finish();
    const auto texts = target.of(PrintTarget::Element::Text);
    QVERIFY(texts.size() > 2);
    if (anywhere)
        QVERIFY2(texts.first().text.startsWith(QLatin1String("alpha beta dd")), qPrintable(texts.first().text.left(40)));
    else
        QCOMPARE(texts.first().text, QStringLiteral("alpha beta "));
    // Every character is printed, and nothing runs off the paper.
    QCOMPARE(joinedTexts(target), QString(value).remove(QLatin1Char('\n')));
    for (const QImage& page : std::as_const(target.pages))
        QCOMPARE(inkRightOf(page, 612), 0);
}

void tst_PrintComposer::unbrokenValueIsPrintedWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("300,000 letters") << QString(300'000, QLatin1Char('d'));
    // Mathematical bold capitals, each two units: no printed line ends inside one.
    QTest::newRow("150,000 characters beyond the BMP") << QStringLiteral("\U0001D400").repeated(150'000);
}

// A value of hundreds of thousands of characters without a break goes on over the pages whole.
void tst_PrintComposer::unbrokenValueIsPrintedWhole()
{
    QFETCH(QString, value);
    auto book = item(TK3Record::KindBook, QStringLiteral("Run"));
    book->Summary = value;
    PdfTarget target(dir->filePath(QStringLiteral("run.pdf")));
    PrintComposer composer(target, options({{QStringLiteral("Summary"), -1}}), 1, 1, &library);
    composer.PrintItem(*book);
    target.finish();
    QString printed;
    for (const PlacedElement& p : std::as_const(target.placed)) {
        if (p.element != PrintTarget::Element::Text)
            continue;
        QVERIFY(!p.text.isEmpty());
        QVERIFY2(!p.text.back().isHighSurrogate(), qPrintable(QString::number(printed.size())));
        QVERIFY(p.frame.right() < target.PageWidth());
        printed += p.text;
    }
    QCOMPARE(printed.size(), value.size());
    QVERIFY(printed == value);
    QVERIFY(target.page > 50);
}

void tst_PrintComposer::elementEndingAtTheBottomEdgeStays_data()
{
    QTest::addColumn<int>("spare");
    QTest::addColumn<int>("pages");
    QTest::newRow("ends on the bottom edge") << 0 << 1;
    QTest::newRow("one unit over") << -1 << 2;
}

void tst_PrintComposer::elementEndingAtTheBottomEdgeStays()
{
    QFETCH(int, spare);
    QFETCH(int, pages);
    auto book = item(TK3Record::KindBook, QStringLiteral("Emma"));
    book->Genre = QStringLiteral("Novel");
    book->Summary = QStringLiteral("One line\nTwo lines");
    const auto fields = QList<QPair<QString, qint64>>{{QStringLiteral("Genre"), -1}, {QStringLiteral("Summary"), -1}};
    RecordingTarget tall(612, 792);
    PrintComposer measure(tall, options(fields), 1, 1, &library);
    measure.PrintItem(*book);
    const int end = tall.of(PrintTarget::Element::Text).last().frame.bottom() + 1;

    RecordingTarget target(612, end + spare);
    PrintComposer composer(target, options(fields), 1, 1, &library);
    composer.PrintItem(*book);
    QCOMPARE(int(target.pages.size()), pages);
    const auto last = target.of(PrintTarget::Element::Text).last();
    QCOMPARE(last.text, QStringLiteral("Two lines"));
    QCOMPARE(last.page, pages);
}

// A printed barcode costs a few kilobytes of PDF, not a picture of tens of kilobytes.
void tst_PrintComposer::barcodesAreDrawnAsShapes()
{
    const auto printed = [this](const QString& upc) {
        const QString path = dir->filePath(QStringLiteral("barcodes-%1.pdf").arg(upc.size()));
        PdfTarget target(path);
        PrintComposer composer(target, options({{QStringLiteral("UPC"), -1}}), 1, 1, &library);
        for (int i = 0; i < 20; ++i) {
            auto record = item(TK3Record::KindMusic, QStringLiteral("Album %1").arg(i));
            record->UPC = upc;
            composer.PrintItem(*record);
        }
        target.finish();
        return QFileInfo(path).size();
    };
    // Eleven digits print as text alone.
    const qint64 withoutBarcodes = printed(QStringLiteral("03600029145"));
    const qint64 withBarcodes = printed(QStringLiteral("036000291452"));
    QVERIFY(withoutBarcodes > 0);
    const qint64 perBarcode = (withBarcodes - withoutBarcodes) / 20;
    QVERIFY2(perBarcode < 6000, qPrintable(QStringLiteral("%1 bytes a barcode").arg(perBarcode)));
}

void tst_PrintComposer::barcodeStaysOnThePaper_data()
{
    QTest::addColumn<int>("pageWidth"); // the page graphics, in points
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<double>("textSize");
    QTest::addColumn<bool>("hugePicture");
    QTest::addColumn<bool>("longLabel"); // a field with a long label widens the label column
    QTest::addColumn<bool>("readable");  // large enough for a reader
    QTest::newRow("A4, 48 points") << 575 << 822 << 48.0 << false << true << true;
    QTest::newRow("A4, 72 points") << 575 << 822 << 72.0 << false << false << true;
    QTest::newRow("A4, 72 points, narrow column") << 575 << 822 << 72.0 << false << true << false;
    QTest::newRow("a narrow page, 12 points") << 200 << 400 << 12.0 << false << true << false;
    QTest::newRow("A6, picture, 12 points") << 277 << 400 << 12.0 << true << true << true;
    QTest::newRow("A4, 12 points") << 575 << 822 << 12.0 << false << true << true;
}

// However high its wrapped digits make the barcode, it ends at the right edge of the page at the
// latest, scaled down as a whole.
void tst_PrintComposer::barcodeStaysOnThePaper()
{
    QFETCH(int, pageWidth);
    QFETCH(int, pageHeight);
    QFETCH(double, textSize);
    QFETCH(bool, hugePicture);
    QFETCH(bool, longLabel);
    QFETCH(bool, readable);
    auto record = item(TK3Record::KindMusic, QStringLiteral("Kind of Blue"));
    record->UPC = QStringLiteral("036000291452");
    QList<QPair<QString, qint64>> fields{{QStringLiteral("UPC"), -1}};
    if (longLabel)
        fields.prepend({QStringLiteral("SerialNumber"), -1});
    PrintOptions o = options(fields, hugePicture);
    o.hugePicture = hugePicture;
    o.field.size = textSize;
    o.header.size = textSize;
    // Paper at 288 dots per inch, with room beyond its right edge to show what would run off.
    RecordingTarget paper(pageWidth, pageHeight, 4, pageWidth);
    PrintComposer composer(paper, o, 4, 4, &library);
    composer.PrintItem(*record);
    keep(paper, QStringLiteral("barcode-paper-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    const auto barcodes = paper.of(PrintTarget::Element::Barcode);
    QCOMPARE(barcodes.size(), 1);
    const QRect bars = barcodes.first().frame;
    QCOMPARE(bars.left(), paper.of(PrintTarget::Element::Text).first().frame.left());
    QVERIFY2(bars.right() < paper.width, qPrintable(QStringLiteral("ends at %1 of %2").arg(bars.right()).arg(paper.width)));
    // In proportion: three times as wide as high, as at any size.
    QVERIFY2(qAbs(bars.width() - 3 * bars.height()) <= bars.width() / 20 + 4,
             qPrintable(QStringLiteral("%1 x %2").arg(bars.width()).arg(bars.height())));
    paper.finish();
    const QImage& page = paper.pages.at(barcodes.first().page - 1);
    QCOMPARE(inkRightOf(page.copy(QRect(paper.width, bars.top(), paper.beyond, bars.height())), 0), 0);
    if (readable)
        QCOMPARE(TestSupport::readUpcOrEan(page.copy(bars.adjusted(-40, -20, 40, 20))), QStringLiteral("036000291452"));
}

// The pages chosen of a print are those pages of the whole print, drawn the same way: here a
// flowing print with values broken over the pages, some pages chosen.
void tst_PrintComposer::chosenPagesAreThoseOfTheWholePrint()
{
    QList<std::shared_ptr<TK3Record>> records;
    for (int i = 0; i < 14; ++i) {
        auto record = item(TK3Record::KindBook, QStringLiteral("Book %1").arg(i));
        record->Genre = QStringLiteral("Genre %1").arg(i);
        record->Summary = QStringLiteral("A summary that goes on, ").repeated(20 + 17 * i);
        record->UPC = QStringLiteral("0360002914%1").arg(10 + i);
        records.append(record);
    }
    PrintOptions o = options({{QStringLiteral("Genre"), -1}, {QStringLiteral("Summary"), -1}, {QStringLiteral("UPC"), -1}});
    PdfTarget whole(dir->filePath(QStringLiteral("whole.pdf")));
    PrintComposer all(whole, o, 1, 1, &library);
    for (const auto& record : std::as_const(records))
        all.PrintItem(*record);
    whole.finish();
    QVERIFY(whole.page >= 6);

    PdfTarget part(dir->filePath(QStringLiteral("part.pdf")));
    PrintPageFilter chosen(part, part.printer, QPageRanges::fromString(QStringLiteral("2,4-5")));
    PrintComposer some(chosen, o, 1, 1, &library);
    for (const auto& record : std::as_const(records))
        some.PrintItem(*record);
    part.finish();
    QCOMPARE(chosen.PagesPassed(), qint64(3));
    QCOMPARE(part.page, 3);
    QList<PlacedElement> expected;
    const QList<int> pages = {2, 4, 5};
    for (PlacedElement p : std::as_const(whole.placed)) {
        if (pages.contains(p.page)) {
            p.page = int(pages.indexOf(p.page)) + 1;
            expected.append(p);
        }
    }
    QCOMPARE(part.placed.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(int(part.placed.at(i).element), int(expected.at(i).element));
        QCOMPARE(part.placed.at(i).frame, expected.at(i).frame);
        QCOMPARE(part.placed.at(i).text, expected.at(i).text);
        QCOMPARE(part.placed.at(i).page, expected.at(i).page);
    }
}

namespace {

// A page of a print, as drawn: what was placed where, and its picture.
struct DrawnPage {
    QList<PlacedElement> placed;
    QImage picture;
};

// A print through the copies' road onto pages of the height given.
QList<DrawnPage> printCopies(const PrintOptions& o, const LibraryContents& library,
                             const QList<LibraryContents::ItemPtr>& items, int height, const QPageRanges& chosen,
                             int copies, bool collate, bool lastFirst)
{
    RecordingTarget target(612, height);
    QImage sameAs(612, height, QImage::Format_ARGB32_Premultiplied);
    sameAs.setDotsPerMeterX(2835);
    sameAs.setDotsPerMeterY(2835);
    const PrintCopies::Result result =
        PrintCopies::Print(target, sameAs, o, 1, 1, &library, items, chosen, copies, collate, lastFirst);
    target.finish();
    // The target begins with a page: it holds none when nothing was printed.
    QList<DrawnPage> pages;
    for (qsizetype i = 0; result.pagesPrinted > 0 && i < target.pages.size(); ++i)
        pages.append({{}, target.pages.at(i)});
    for (const PlacedElement& p : std::as_const(target.placed)) {
        if (p.page >= 1 && p.page <= pages.size())
            pages[p.page - 1].placed.append(p);
    }
    return pages;
}

// A font of the URW set, made known to the tests, which otherwise draw with DejaVu alone.
QString urwFont(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

} // namespace

void tst_PrintComposer::pagesPrintedAgainAreTheOneCopyPages_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("run");
    const QStringList layouts = {QStringLiteral("label"),
                                 QStringLiteral("rating label"),
                                 QStringLiteral("short line"),
                                 QStringLiteral("empty line"),
                                 QStringLiteral("barcode"),
                                 QStringLiteral("wrapped row, leading above 0"),
                                 QStringLiteral("wrapped row, leading below 0"),
                                 QStringLiteral("CR LF line ends"),
                                 QStringLiteral("lone CR line ends"),
                                 QStringLiteral("one item a page")};
    const QStringList runs = {QStringLiteral("last first"), QStringLiteral("2 not collated"),
                              QStringLiteral("range inside the item, 2 collated"),
                              QStringLiteral("range inside the item, last first")};
    for (const QString& layout : layouts) {
        for (const QString& run : runs)
            QTest::newRow(qPrintable(layout + QStringLiteral(": ") + run)) << layout << run;
    }
}

// A print with copies or last page first is the one-copy print with its pages repeated or
// reordered, where a page begins inside an item too: at a field's label, a rating's label with its
// stars, a short line, an empty line, a barcode, a row inside a wrapped line in fonts whose
// leading is above and below 0, lines ended by CR LF or CR; and with one item a page. Each layout
// first makes sure from its one-copy print that a page does begin with the element it is named for.
void tst_PrintComposer::pagesPrintedAgainAreTheOneCopyPages()
{
    QFETCH(QString, layout);
    QFETCH(QString, run);
    const bool onePerPage = layout == QLatin1String("one item a page");
    const bool wrapped = layout.startsWith(QLatin1String("wrapped row"));
    QList<QPair<QString, qint64>> fields = {{QStringLiteral("Genre"), -1},
                                            {QStringLiteral("RatingPersonal"), -1},
                                            {QStringLiteral("Summary"), -1},
                                            {QStringLiteral("AdditionalNotes"), -1},
                                            {QStringLiteral("UPC"), -1}};
    if (layout == QLatin1String("rating label") || wrapped)
        fields.move(1, 3);
    if (wrapped)
        fields.move(1, 2);
    PrintOptions o = options(fields, true, onePerPage);
    o.field.color = QColor(30, 90, 160);
    o.field.italic = true;
    if (wrapped) {
        const bool above = layout.endsWith(QLatin1String("above 0"));
        // The OpenType URW Gothic has a leading of 2 points at 12, the Type 1 Nimbus Roman one of -1.
        o.field.fontName = urwFont(above ? QStringLiteral("/usr/share/fonts/opentype/urw-base35/URWGothic-Book.otf")
                                         : QStringLiteral("/usr/share/fonts/X11/Type1/NimbusRoman-Regular.pfb"));
        QVERIFY2(!o.field.fontName.isEmpty(), "needs the URW fonts (fonts-urw-base35)");
        QFont font(o.field.fontName);
        font.setPointSizeF(12);
        font.setItalic(true);
        QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterX(2835);
        device.setDotsPerMeterY(2835);
        const int leading = QFontMetrics(font, &device).leading();
        QVERIFY2(above ? leading > 0 : leading < 0, qPrintable(QString::number(leading)));
    }

    QList<LibraryContents::ItemPtr> items;
    items.append(item(TK3Record::KindBook, QStringLiteral("Before")));
    items.last()->Genre = QStringLiteral("Short");
    auto longItem = item(TK3Record::KindBook, QStringLiteral("The long item"));
    longItem->ProductImage = EncodedPicture::fromEncoded(PictureFixtures::encode(PictureFixtures::banded(300, 400), "JPEG"));
    longItem->Genre = QStringLiteral("Reference");
    longItem->RatingPersonal = 3.5f;
    longItem->UPC = QStringLiteral("036000291452");
    longItem->Summary = QStringLiteral("A summary in a few words.");
    QString lineEnd = QStringLiteral("\n");
    if (layout == QLatin1String("CR LF line ends"))
        lineEnd = QStringLiteral("\r\n");
    else if (layout == QLatin1String("lone CR line ends"))
        lineEnd = QStringLiteral("\r");
    QStringList notes;
    for (int line = 1; line <= (onePerPage ? 90 : 30); ++line) {
        notes.append(QStringLiteral("Note line %1 of the long item").arg(line));
        if (layout == QLatin1String("empty line") && line % 3 == 0)
            notes.append(QString());
    }
    if (lineEnd != QLatin1String("\n")) {
        // Both values go on over page ends; one of them ends in a line end.
        notes.append(QString());
        longItem->Summary = QStringLiteral("A summary line of the long item") + lineEnd
            + QStringList(20, QStringLiteral("More summary in words")).join(lineEnd);
    }
    longItem->AdditionalNotes = notes.join(lineEnd);
    const QString longLine = QStringLiteral("A summary that goes on in words of the long item, ").repeated(40);
    if (wrapped)
        longItem->Summary = longLine;
    items.append(longItem);
    items.append(item(TK3Record::KindBook, QStringLiteral("After")));
    items.last()->Genre = QStringLiteral("Short too");
    items.last()->Summary = QStringLiteral("The summary of the last item.");

    // Whether an element is the one the layout is named for.
    const QString firstNote = QStringLiteral("Note line 1 of the long item");
    const auto named = [&](const QList<PlacedElement>& placed, qsizetype at) {
        const PlacedElement& p = placed.at(at);
        if (layout == QLatin1String("label"))
            return p.element == PrintTarget::Element::Label && p.text != QLatin1String("Rating:");
        if (layout == QLatin1String("rating label"))
            return p.element == PrintTarget::Element::Label && p.text == QLatin1String("Rating:") && at + 1 < placed.size()
                && placed.at(at + 1).element == PrintTarget::Element::Stars;
        if (layout == QLatin1String("empty line"))
            return p.element == PrintTarget::Element::Text && p.text.isEmpty();
        if (layout == QLatin1String("barcode"))
            return p.element == PrintTarget::Element::Barcode;
        if (wrapped)
            return p.element == PrintTarget::Element::Text && longLine.indexOf(p.text) > 0
                && !p.text.startsWith(QLatin1String("A summary"));
        // A line of the notes after their first, which stands with the label.
        return p.element == PrintTarget::Element::Text && p.text.startsWith(QLatin1String("Note line"))
            && p.text != firstNote;
    };
    const auto beginsNamed = [&](const QList<DrawnPage>& pages) {
        for (qsizetype page = 1; page < pages.size(); ++page) {
            if (!pages.at(page).placed.isEmpty() && named(pages.at(page).placed, 0))
                return int(page + 1);
        }
        return 0;
    };

    // The page height at which a page begins with the named element: it stands just below the
    // page's end in a print on one tall page.
    int height = 400;
    QList<DrawnPage> reference;
    int begins = 0;
    if (onePerPage) {
        reference = printCopies(o, library, items, height, {}, 1, true, false);
        begins = beginsNamed(reference);
    } else {
        const QList<DrawnPage> tall = printCopies(o, library, items, 4000, {}, 1, true, false);
        QCOMPARE(tall.size(), 1);
        const QList<PlacedElement>& placed = tall.first().placed;
        // Below the long item's picture, which would begin the page otherwise.
        QList<QRect> pictures;
        for (const PlacedElement& p : placed) {
            if (p.element == PrintTarget::Element::Picture)
                pictures.append(p.frame);
        }
        QCOMPARE(pictures.size(), 3);
        const int pictureBottom = pictures.at(1).bottom();
        qsizetype target = 0;
        while (target < placed.size() && !(named(placed, target) && placed.at(target).frame.top() > pictureBottom))
            ++target;
        QVERIFY2(target < placed.size(), "the named element is laid out");
        const QRect frame = placed.at(target).frame;
        for (height = frame.bottom(); height > frame.top() && !begins; --height) {
            reference = printCopies(o, library, items, height, {}, 1, true, false);
            begins = beginsNamed(reference);
        }
        ++height;
    }
    QVERIFY2(begins >= 2, qPrintable(QStringLiteral("no page begins with the %1").arg(layout)));
    const int count = int(reference.size());

    // The run, and the pages of the one-copy print in the order it prints them.
    QPageRanges chosen;
    int copies = 1;
    bool collate = true;
    bool lastFirst = false;
    QList<int> order;
    if (run.startsWith(QLatin1String("range"))) {
        // From the page that begins inside the item, the pages before it not printed.
        const int last = std::min(begins + 1, count);
        chosen.addRange(begins, last);
        for (int page = begins; page <= last; ++page)
            order.append(page);
    } else {
        for (int page = 1; page <= count; ++page)
            order.append(page);
    }
    if (run.endsWith(QLatin1String("last first"))) {
        lastFirst = true;
        std::reverse(order.begin(), order.end());
    } else {
        copies = 2;
        collate = run.endsWith(QLatin1String(" collated")) && !run.endsWith(QLatin1String("not collated"));
    }
    QList<int> expected;
    for (qsizetype at = 0; at < copies * order.size(); ++at)
        expected.append(collate ? order.at(at % order.size()) : order.at(at / copies));

    const QList<DrawnPage> printed = printCopies(o, library, items, height, chosen, copies, collate, lastFirst);
    QCOMPARE(printed.size(), expected.size());
    for (qsizetype at = 0; at < expected.size(); ++at) {
        const DrawnPage& page = printed.at(at);
        const DrawnPage& laidOut = reference.at(expected.at(at) - 1);
        const QString where = QStringLiteral("page %1, the one copy's page %2").arg(at + 1).arg(expected.at(at));
        QVERIFY2(page.placed.size() == laidOut.placed.size(),
                 qPrintable(where + QStringLiteral(": %1 elements, not %2").arg(page.placed.size()).arg(laidOut.placed.size())));
        for (qsizetype k = 0; k < page.placed.size(); ++k) {
            const PlacedElement& a = page.placed.at(k);
            const PlacedElement& b = laidOut.placed.at(k);
            QVERIFY2(a.element == b.element && a.frame == b.frame && a.text == b.text,
                     qPrintable(where
                                + QStringLiteral(": \"%1\" at %2,%3 %4x%5, not \"%6\" at %7,%8 %9x%10")
                                      .arg(a.text.left(30))
                                      .arg(a.frame.x())
                                      .arg(a.frame.y())
                                      .arg(a.frame.width())
                                      .arg(a.frame.height())
                                      .arg(b.text.left(30))
                                      .arg(b.frame.x())
                                      .arg(b.frame.y())
                                      .arg(b.frame.width())
                                      .arg(b.frame.height())));
        }
        QVERIFY2(page.picture == laidOut.picture, qPrintable(where + QStringLiteral(": the pictures differ")));
    }
}

QTEST_MAIN(tst_PrintComposer)
#include "tst_PrintComposer.moc"
