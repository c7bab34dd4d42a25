#include "CanvasQOZ.h"
#include "CorePreferences.h"
#include "Database.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "ProgressWheel.h"
#include "ScratchPreferences.h"
#include "SmartHeaderBarQOZ.h"
#include "SummaryLibraryHost.h"
#include "TK3Record.h"
#include "ThreadLoadGraphQOZ.h"
#include "ViewSummary.h"
#include "ViewSummary_Chart.h"
#include "ViewSummary_Header.h"
#include "ViewSummary_TotalValues.h"

#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class FixtureLibrary : public SummaryLibraryHost
{
public:
    const LibraryContents* SummaryContents() const override { return &contents; }
    LibraryContents contents;

    TK3Record& add(qint64 kind, const QString& genre = QString())
    {
        auto item = std::make_shared<TK3Record>(kind);
        item->UniqueID = QString::number(++serial);
        item->Title = QStringLiteral("Item %1").arg(serial);
        item->Genre = genre;
        contents.AddItem(item);
        return *item;
    }
    int serial = 0;
};

// The summary of a document opened from its file.
class DocumentLibrary : public SummaryLibraryHost
{
public:
    const LibraryContents* SummaryContents() const override { return &doc; }
    LibraryDocument doc;
};

QStringList rowTexts(const QList<ViewSummary_TotalValues::Row>& rows)
{
    QStringList texts;
    for (const auto& row : rows)
        texts << (row.Header ? QStringLiteral("# ") : QString()) + row.Text;
    return texts;
}

} // namespace

class tst_ViewSummary : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
        LocalPreferences::SetupLocalDefaults();
    }
    void cleanup() { prefs.reset(); }

    void valueRowsPerKindAndCurrency()
    {
        FixtureLibrary library;
        TK3Record& book = library.add(TK3Record::KindBook);
        book.ListPrice = 1234.5;
        book.ListPriceCurrency = QStringLiteral("USD");
        library.add(TK3Record::KindBook).ListPrice = 10; // no currency: counts as USD
        TK3Record& plus = library.add(TK3Record::KindMovie);
        plus.PurchasePrice = 5;
        plus.PurchasePriceCurrency = QStringLiteral("EUR");
        TK3Record& minus = library.add(TK3Record::KindMovie);
        minus.PurchasePrice = -5;
        minus.PurchasePriceCurrency = QStringLiteral("EUR");
        TK3Record& kronor = library.add(TK3Record::KindMovie);
        kronor.NewValue = 300;
        kronor.NewValueCurrency = QStringLiteral("SEK");
        kronor.WasInTrash = true; // the Trash counts like the rest
        library.add(TK3Record::KindMusic).UsedValue = 0; // an amount of 0 makes no row

        const QStringList expected = {
            "# Book",
            QStringLiteral("List Price (USD): $1244.50"),
            "# Movie",
            QStringLiteral("Purchase Price (EUR): \u20AC0.00"),
            QStringLiteral("New Value (SEK): $300.00"),
            "# Music",
            "# Total Library",
            QStringLiteral("List Price (USD): $1244.50"),
            QStringLiteral("Purchase Price (EUR): \u20AC0.00"),
            QStringLiteral("New Value (SEK): $300.00"),
        };
        QCOMPARE(rowTexts(ViewSummary_TotalValues::Rows(library.contents)), expected);

        ViewSummary_TotalValues pane(&library);
        pane.CreateChart();
        QCOMPARE(pane.height(), 28 + 22 * int(expected.size()));
        QCOMPARE(pane.panMain()->currentIndex(), 0);
    }

    void amountsThatAreNoNumberAreLeftOut_data()
    {
        QTest::addColumn<QString>("stored");   // Lantern & Forest's list price as its file holds it; "" as saved
        QTest::addColumn<QString>("currency"); // of that price
        QTest::addColumn<QStringList>("expected");
        const QStringList others = {"# Book", "List Price (CAD): $24.61", "# Music", "List Price (CAD): $300.00",
                                    "# Total Library", "List Price (CAD): $324.61"};
        QTest::newRow("none changed") << "" << "CAD"
                                      << QStringList{"# Book", "List Price (CAD): $24.61", "# Music",
                                                     "List Price (CAD): $315.76", "# Total Library",
                                                     "List Price (CAD): $340.37"};
        QTest::newRow("nan") << "nan" << "CAD" << others;
        QTest::newRow("inf") << "inf" << "CAD" << others;
        QTest::newRow("-inf") << "-inf" << "CAD" << others;
        QTest::newRow("0") << "0" << "CAD" << others;
        QTest::newRow("-5") << "-5" << "CAD"
                            << QStringList{"# Book", "List Price (CAD): $24.61", "# Music", "List Price (CAD): $295.00",
                                           "# Total Library", "List Price (CAD): $319.61"};
        // A currency none of whose amounts is a number gets no row.
        QTest::newRow("nan, the only EUR price") << "nan" << "EUR" << others;
        QTest::newRow("none changed, the only EUR price")
            << "" << "EUR"
            << QStringList{"# Book", "List Price (CAD): $24.61", "# Music", "List Price (EUR): \u20AC15.76",
                           "List Price (CAD): $300.00", "# Total Library", "List Price (CAD): $324.61",
                           "List Price (EUR): \u20AC15.76"};
    }

    // An amount a document holds that is no number (written elsewhere or edited by hand) is left
    // out of the sums as 0 is, and the document keeps it as it was.
    void amountsThatAreNoNumberAreLeftOut()
    {
        QFETCH(QString, stored);
        QFETCH(QString, currency);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Values.tk3"));
        {
            LibraryDocument written;
            QVERIFY(written.LoadFile(FolderItem()));
            const auto add = [&written](qint64 kind, const QString& title, double price, const QString& in) {
                auto item = std::make_shared<TK3Record>(kind);
                item->UniqueID = written.GenerateNewUIDItem();
                item->Title = title;
                item->ListPrice = price;
                item->ListPriceCurrency = in;
                written.AddItem(item);
                return item->UniqueID;
            };
            const QString lantern = add(TK3Record::KindMusic, QStringLiteral("Lantern & Forest"), 15.76, currency);
            add(TK3Record::KindMusic, QStringLiteral("Harbour Songs"), 300, QStringLiteral("CAD"));
            add(TK3Record::KindBook, QStringLiteral("Clock of the City"), 24.61, QStringLiteral("CAD"));
            QVERIFY(written.WriteDocumentFile(FolderItem(path), {}, false));
            if (!stored.isEmpty()) {
                Database raw;
                QVERIFY(raw.open(path));
                QVERIFY(raw.execute(QStringLiteral("UPDATE ItemFields SET Value = ? WHERE Name = 'ListPrice' "
                                                   "AND ParentRecordUID = ?"),
                                    {stored, lantern}));
                QCOMPARE(raw.selectValue(QStringLiteral("SELECT COUNT(*) FROM ItemFields WHERE Value = ?"), {stored})
                             .toInt(),
                         1);
            }
        }
        DocumentLibrary library;
        QVERIFY(library.doc.LoadFile(FolderItem(path)));
        QCOMPARE(rowTexts(ViewSummary_TotalValues::Rows(library.doc)), expected);
        ViewSummary_TotalValues pane(&library);
        pane.CreateChart();
        QCOMPARE(pane.height(), 28 + 22 * int(expected.size()));

        // Saved again, the document holds the amount as it read it (a 0 is written as no value).
        if (stored.isEmpty())
            return;
        const QString again = dir.filePath(QStringLiteral("Again.tk3"));
        QVERIFY(library.doc.WriteDocumentFile(FolderItem(again), {}, false));
        Database raw;
        QVERIFY(raw.open(again));
        QCOMPARE(raw.selectValue(QStringLiteral("SELECT Value FROM ItemFields WHERE Name = 'ListPrice' AND "
                                                "ParentRecordUID IN (SELECT ParentRecordUID FROM ItemFields "
                                                "WHERE Name = 'Title' AND Value = 'Lantern & Forest')"))
                     .toString(),
                 stored == QLatin1String("0") ? QString() : stored);
    }

    void emptyLibraryShowsInsufficientData()
    {
        FixtureLibrary library;
        ViewSummary_TotalValues pane(&library);
        pane.CreateChart();
        QCOMPARE(pane.height(), ViewSummary_TotalValues::kDesignHeight);
        QCOMPARE(pane.panMain()->currentIndex(), 1);
        QCOMPARE(pane.lblNotEnoughData()->text(), QStringLiteral("Insufficient Data"));
    }

    void countedTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("counted");
        QTest::newRow("empty") << "" << "Unspecified";
        QTest::newRow("32") << QString(32, QLatin1Char('a')) << QString(32, QLatin1Char('a'));
        QTest::newRow("33") << QString(33, QLatin1Char('b')) << QString(33, QLatin1Char('b')) + "...";
        QTest::newRow("45") << QString(45, QLatin1Char('c')) << QString(39, QLatin1Char('c')) + "...";
        QTest::newRow("plain") << "Drama" << "Drama";
        // Characters outside the basic plane count once and are never split.
        const QString grin = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("32 emoji") << grin.repeated(32) << grin.repeated(32);
        QTest::newRow("45 emoji") << grin.repeated(45) << grin.repeated(39) + "...";
        QTest::newRow("emoji at the cut") << QString(38, QLatin1Char('a')) + grin + QString(10, QLatin1Char('b'))
                                          << QString(38, QLatin1Char('a')) + grin + "...";
    }

    void countedTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, counted);
        QCOMPARE(ThreadLoadGraphQOZ::CountedText(value), counted);
    }

    void textsDifferingInTheCharacterAtTheCutCountApart()
    {
        const QString start(38, QLatin1Char('x'));
        const QString grinning = start + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" and more");
        const QString smiling = start + QString::fromUcs4(U"\U0001F603") + QStringLiteral(" and more");
        QVERIFY(ThreadLoadGraphQOZ::CountedText(grinning) != ThreadLoadGraphQOZ::CountedText(smiling));
        const auto slices = ThreadLoadGraphQOZ::SlicesFor({ThreadLoadGraphQOZ::CountedText(grinning),
                                                           ThreadLoadGraphQOZ::CountedText(smiling)});
        QCOMPARE(slices.size(), 2);
        // Texts alike in their first 39 characters still count as one.
        QCOMPARE(ThreadLoadGraphQOZ::CountedText(grinning + QStringLiteral("!")), ThreadLoadGraphQOZ::CountedText(grinning));
    }

    void slicesFoldSmallValuesIntoOther()
    {
        // 100 values: 97 "Drama", 2 "Comedy" (2 %, kept), 1 "Horror" (1 %, folded).
        QStringList texts(97, QStringLiteral("Drama"));
        texts << QStringLiteral("Comedy") << QStringLiteral("Horror") << QStringLiteral("Comedy");
        const QList<ThreadLoadGraphQOZ::Slice> slices = ThreadLoadGraphQOZ::SlicesFor(texts);
        QCOMPARE(slices.size(), 3);
        QCOMPARE(slices.at(0).Label, QStringLiteral("Drama"));
        QCOMPARE(slices.at(0).Percent, 97.0);
        QCOMPARE(slices.at(1).Label, QStringLiteral("Comedy"));
        QCOMPARE(slices.at(1).Percent, 2.0);
        QCOMPARE(slices.at(2).Label, QStringLiteral("Other"));
        QCOMPARE(slices.at(2).Percent, 1.0);
        // One value: one slice of 100, no "Other". A field key is shown by its label.
        const auto one = ThreadLoadGraphQOZ::SlicesFor({QStringLiteral("Unspecified"), QStringLiteral("Unspecified")});
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().Percent, 100.0);
        QCOMPARE(ThreadLoadGraphQOZ::SlicesFor({QStringLiteral("RecordType")}).first().Label, QStringLiteral("Record Type"));
        QVERIFY(ThreadLoadGraphQOZ::SlicesFor({}).isEmpty());
    }

    void titleNamesTheKindOfAKindKey()
    {
        QCOMPARE(ThreadLoadGraphQOZ::TitleFor(QStringLiteral("RecordType")), QStringLiteral("Record Type"));
        QVERIFY(ThreadLoadGraphQOZ::TitleFor(QStringLiteral("z_BookAuthor")).startsWith(QLatin1String("Book: ")));
    }

    void pieRendersTransparentAtTwiceTheHeight()
    {
        const QImage pie = ViewSummary_Chart::RenderPie({{QStringLiteral("Book"), 60}, {QStringLiteral("Movie"), 40}}, 328);
        QCOMPARE(pie.size(), QSize(2000, 656));
        QCOMPARE(qAlpha(pie.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(pie.pixel(1999, 655)), 0);
        // The pie is drawn around its centre.
        QVERIFY(qAlpha(pie.pixel(1000, 287)) > 0);
    }

    // The pane shows the picture centred under its header, so 14 points (28 pixels) at its top and
    // bottom are out of sight: the labels stand within the rest, the pie where it was.
    void pieLabelsStandWhereThePaneShowsThem()
    {
        const qint64 height = ViewSummary_Chart::kDesignHeight;
        const QImage pie = ViewSummary_Chart::RenderPie(
            {{QStringLiteral("Narrow at twelve o'clock"), 2}, {QStringLiteral("Most"), 95}, {QStringLiteral("Other"), 3}},
            height);
        const int cut = ViewSummary_Chart::kHeaderHeight;
        const auto inkInRows = [&pie](int from, int to) {
            int ink = 0;
            for (int y = from; y < to; ++y) {
                for (int x = 0; x < pie.width(); ++x)
                    ink += qAlpha(pie.pixel(x, y)) > 0;
            }
            return ink;
        };
        QCOMPARE(inkInRows(0, cut), 0);
        QCOMPARE(inkInRows(pie.height() - cut, pie.height()), 0);
        // The top labels are there, just below the cut, above the pie's top at 287 - 218.
        QVERIFY(inkInRows(cut, 287 - 218) > 100);
        QVERIFY(qAlpha(pie.pixel(1000, 287)) > 0);
        QVERIFY(qAlpha(pie.pixel(1000, 287 - 210)) > 0);
        QCOMPARE(qAlpha(pie.pixel(1000 + 230, 287)), 0);
    }

    void pieLabelsShowLineEndsAsBlanks()
    {
        const qint64 height = ViewSummary_Chart::kDesignHeight;
        const QImage drawn = ViewSummary_Chart::RenderPie(
            {{QStringLiteral("North\nSouth"), 50}, {QStringLiteral("East\r\nWest"), 30}, {QStringLiteral("Up\rDown"), 20}},
            height);
        const QImage expected = ViewSummary_Chart::RenderPie(
            {{QStringLiteral("North South"), 50}, {QStringLiteral("East West"), 30}, {QStringLiteral("Up Down"), 20}},
            height);
        QVERIFY(drawn == expected);
    }

    void chartPaneCountsOnlyItsKindAndSkipsTheTrash()
    {
        FixtureLibrary library;
        for (int i = 0; i < 3; ++i)
            library.add(TK3Record::KindBook, QStringLiteral("Fantasy"));
        library.add(TK3Record::KindMovie, QStringLiteral("Drama"));
        library.add(TK3Record::KindBook, QStringLiteral("Gone")).WasInTrash = true;
        ViewSummary_Chart pane(&library);
        pane.CreateChart(QStringLiteral("RecordType"));
        ThreadLoadGraphQOZ* first = pane.xThreadMain();
        QVERIFY(first);
        QCOMPARE(first->Values.size(), 4);
        // A second chart at once: the first worker is stopped and its result never shown.
        pane.CreateChart(QStringLiteral("z_BookAuthor"));
        QVERIFY(pane.xThreadMain() != first);
        QCOMPARE(pane.xThreadMain()->Values.size(), 3); // books only
        QTRY_VERIFY_WITH_TIMEOUT(!pane.xThreadMain(), 5000);
        QVERIFY(!pane.cvsOutput()->BackdropQOZ().isNull());
        QVERIFY(pane.lblNotEnoughData()->isHidden());
        QVERIFY(pane.arwBusy()->isHidden());
    }

    void chartOfNothingShowsInsufficientData()
    {
        FixtureLibrary library;
        library.add(TK3Record::KindMovie).WasInTrash = true;
        ViewSummary_Chart pane(&library);
        pane.CreateChart(QStringLiteral("Genre"));
        QTRY_VERIFY_WITH_TIMEOUT(!pane.xThreadMain(), 5000);
        QVERIFY(!pane.lblNotEnoughData()->isHidden());
        QVERIFY(pane.cvsOutput()->BackdropQOZ().isNull());
    }

    // A pane closed while its worker counts a large library ends cleanly and shows nothing.
    void closingAPaneWhileItsWorkerCounts()
    {
        FixtureLibrary library;
        for (int i = 0; i < 20000; ++i)
            library.add(TK3Record::KindBook, QStringLiteral("Genre %1").arg(i % 300));
        for (int round = 0; round < 5; ++round) {
            auto* pane = new ViewSummary_Chart(&library);
            pane->CreateChart(QStringLiteral("Genre"));
            delete pane;
        }
        QTest::qWait(200);
    }

    void stackFollowsTheProviderList_data()
    {
        QTest::addColumn<QStringList>("providers"); // "-" for nothing stored
        QTest::addColumn<QStringList>("panes");
        QTest::newRow("default") << QStringList{"-"}
                                 << QStringList{"ViewSummary_Header", "ViewSummary_Chart", "ViewSummary_TotalValues"};
        QTest::newRow("empty") << QStringList{} << QStringList{"ViewSummary_Header"};
        QTest::newRow("twice") << QStringList{"Genre", "Genre"}
                               << QStringList{"ViewSummary_Header", "ViewSummary_Chart", "ViewSummary_Chart"};
    }

    void stackFollowsTheProviderList()
    {
        QFETCH(QStringList, providers);
        QFETCH(QStringList, panes);
        if (providers != QStringList{"-"})
            CorePreferences::SetPrefsValue(QStringLiteral("SummaryProviders"), providers);
        FixtureLibrary library;
        library.add(TK3Record::KindBook).ListPrice = 3;
        ViewSummary view(&library);
        view.resize(600, 408);
        view.RecreateSummary();
        QStringList classes;
        int top = 0;
        for (const auto& pane : view.xContainers()) {
            classes << QString::fromLatin1(pane->metaObject()->className());
            QCOMPARE(pane->y(), top);
            QCOMPARE(pane->width(), 600 - ViewSummary::kScrollWidth);
            top += pane->height();
        }
        QCOMPARE(classes, panes);
        QCOMPARE(view.xScroll()->maximum(), std::max(0, top - 408));
    }

    void wheelScrollsByTheHeaderHeight()
    {
        CorePreferences::SetPrefsValue(QStringLiteral("SummaryProviders"),
                                       QStringList{"Genre", "RecordType", "Title"});
        FixtureLibrary library;
        library.add(TK3Record::KindBook);
        ViewSummary view(&library);
        view.resize(600, 600);
        view.RecreateSummary();
        // 36 + 3 x 328 = 1020 in 600: maximum 420, line 36, page 600.
        QCOMPARE(view.xScroll()->maximum(), 420);
        QCOMPARE(view.xScroll()->singleStep(), 36);
        QCOMPARE(view.xScroll()->pageStep(), 600);
        view.HandleWheel(0, 0, 0, 1);
        QCOMPARE(view.xScroll()->value(), 36);
        QCOMPARE(view.xContainers().first()->y(), -36);
        view.HandleWheel(0, 0, 0, -5);
        QCOMPARE(view.xScroll()->value(), 0);
        view.HandleWheel(0, 0, 0, 100);
        QCOMPARE(view.xScroll()->value(), 420);
        // A rebuild to a shorter stack keeps the value within the new range.
        CorePreferences::SetPrefsValue(QStringLiteral("SummaryProviders"), QStringList{"Genre", "Title"});
        view.RecreateSummary();
        QCOMPARE(view.xScroll()->maximum(), 92);
        QCOMPARE(view.xScroll()->value(), 92);
        QCOMPARE(view.xContainers().first()->y(), -92);
    }

    void headerMenuChangesTheProviders_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("scrolledToEnd");
        QTest::newRow("add a field") << "Genre" << QStringList{"RecordType", "kSpecialKeyLibraryValues", "Genre"} << true;
        QTest::newRow("remove a field") << "RecordType" << QStringList{"kSpecialKeyLibraryValues"} << false;
        QTest::newRow("values again at the end") << "kSpecialKeyLibraryValues" << QStringList{"RecordType"} << false;
        QTest::newRow("None") << "NONE" << QStringList{} << false;
        QTest::newRow("Default") << "DEFAULT" << QStringList{"RecordType", "kSpecialKeyLibraryValues"} << false;
        QTest::newRow("dismissed") << "" << QStringList{"RecordType", "kSpecialKeyLibraryValues"} << false;
    }

    void headerMenuChangesTheProviders()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, stored);
        QFETCH(bool, scrolledToEnd);
        FixtureLibrary library;
        for (int i = 0; i < 4; ++i)
            library.add(TK3Record::KindBook).ListPrice = i + 1;
        ViewSummary view(&library);
        view.resize(600, 300);
        view.RecreateSummary();
        const qint64 rebuilds = view.RebuildCountQOZ();
        auto* header = qobject_cast<ViewSummary_Header*>(view.xContainers().first().data());
        QVERIFY(header);
        QStringList checked;
        header->PopUpMenuQOZ = [&](QMenu* menu, const QPoint&) {
            for (QAction* action : menu->actions())
                if (action->isChecked())
                    checked << action->data().toString();
            return choice;
        };
        header->btnStatsOptions_Action(0, 0);
        QVERIFY(checked.contains(QStringLiteral("kSpecialKeyLibraryValues")));
        QVERIFY(checked.contains(QStringLiteral("RecordType")));
        QCOMPARE(CorePreferences::GetPrefsStrArrayValue(QStringLiteral("SummaryProviders")), stored);
        QCOMPARE(view.RebuildCountQOZ(), rebuilds + (choice.isEmpty() ? 0 : 1));
        if (scrolledToEnd)
            QCOMPARE(view.xScroll()->value(), view.xScroll()->maximum());
    }

    void refreshesWhileShownCostOneRebuild()
    {
        FixtureLibrary library;
        ViewSummary view(&library);
        for (int i = 0; i < 10; ++i)
            view.RecreateSummarySoon();
        QCOMPARE(view.RebuildCountQOZ(), 0);
        QTRY_COMPARE(view.RebuildCountQOZ(), 1);
        QTest::qWait(50);
        QCOMPARE(view.RebuildCountQOZ(), 1);
    }

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
};

QTEST_MAIN(tst_ViewSummary)
#include "tst_ViewSummary.moc"
