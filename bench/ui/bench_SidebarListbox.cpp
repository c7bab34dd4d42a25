// The library view's list with 100,000 items of realistic text: filling it row by row and as one
// bulk load, sorting it by a text, a number and a date tag in both directions, selecting a range
// of all its rows with Shift, scrolling and repainting a page, and a type-ahead search that finds
// a row near the end. Run by hand: build/bench/ui_bench_SidebarListbox (offscreen by default).
#include "SidebarListbox.h"
#include "SidebarListboxModel.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

namespace {

constexpr int kRows = 100000;

const QStringList kWords{
    "Night", "Garden", "Émile", "Über", "König", "Ångström", "Zoë", "François", "naïve", "Straße", "東京",
    "物語", "Москва", "дорога", "the", "of", "and", "Return", "Shadow", "Light", "River", "Music", "Collected",
    "Works", "Volume", "Complete", "Edition", "Guide", "Quiet", "Storm", "Café", "Señor", "Crème", "Fjord",
    "Ξένια", "Blue", "Red", "Silent", "Electric", "Dreams", "Paper", "Stone", "Glass", "Winter", "Summer"};
const QStringList kNames{"Jane Austen", "Gabriel García Márquez", "Haruki Murakami", "Fyodor Dostoevsky",
                         "Chimamanda Ngozi Adichie", "Björk", "Ennio Morricone", "Hayao Miyazaki", "Zadie Smith",
                         "Ludwig van Beethoven", "Akira Kurosawa", "Agnès Varda", "Orhan Pamuk"};

QStringList makeRow(QRandomGenerator& rng, int i)
{
    QString title;
    const int words = 2 + rng.bounded(6);
    for (int w = 0; w < words; ++w) {
        if (w)
            title += QLatin1Char(' ');
        title += kWords[rng.bounded(int(kWords.size()))];
    }
    if (rng.bounded(10) == 0)
        title += QStringLiteral(" (Disc %1)").arg(1 + rng.bounded(4));
    return {title, kNames[rng.bounded(int(kNames.size()))], QString::number(1900 + rng.bounded(125)),
            QString::number(rng.bounded(10000) / 100.0, 'f', 2), QStringLiteral("ITEM-%1").arg(i, 6, 10, QLatin1Char('0'))};
}

} // namespace

class BenchSidebarListbox : public QObject
{
    Q_OBJECT

private:
    QList<QStringList> rows;
    std::unique_ptr<SidebarListbox> list;
    double now = 0; // the type-ahead's clock

    std::unique_ptr<SidebarListbox> newList()
    {
        auto l = std::make_unique<SidebarListbox>();
        l->resize(900, 700);
        l->SetColumnCount(5);
        l->SetHasHeader(true);
        l->SetBackgroundStyle(1);
        l->SetMultipleSelection(true);
        l->SearchOnKeydown = true;
        l->SetColumnWidths(QStringLiteral("320,180,60,70,120"));
        l->show();
        return l;
    }

    void fill(SidebarListbox& l, bool bulk)
    {
        if (bulk)
            l.BeginBulkLoadQOZ();
        for (int i = 0; i < rows.size(); ++i) {
            l.AddRow(rows[i]);
            l.SetRowTagAt(i, i);
            l.SetCellTagAt(i, 4, QDateTime::fromMSecsSinceEpoch(946684800000 + (qint64(i) * 7919 % 800000000) * 1000,
                                                               QTimeZone::utc()));
        }
        if (bulk)
            l.EndBulkLoadQOZ();
    }

    // Benchmark functions may run more than once: each sort starts from unsorted rows.
    void unsort()
    {
        list->SetHeadingIndex(-1);
        std::vector<int> order(size_t(list->ListCount()));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        QRandomGenerator rng(5);
        std::shuffle(order.begin(), order.end(), rng);
        list->Model()->reorder(order);
    }

private slots:
    void initTestCase()
    {
        QRandomGenerator rng(11);
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            rows.append(makeRow(rng, i));
    }

    void fillRowByRow()
    {
        auto l = newList();
        QBENCHMARK_ONCE { fill(*l, false); }
        QCOMPARE(l->ListCount(), kRows);
    }

    void fillBulk()
    {
        list = newList();
        QBENCHMARK_ONCE { fill(*list, true); }
        QCOMPARE(list->ListCount(), kRows);
    }

    void sortByTitle()
    {
        unsort();
        QBENCHMARK_ONCE { list->SetSortingColumn(0); }
    }

    void sortByTitleDescending()
    {
        unsort();
        list->SetColumnSortDirection(0, -1);
        list->SetHeadingIndex(0);
        QBENCHMARK_ONCE { list->Sort(); }
    }

    void sortByYear()
    {
        unsort();
        QBENCHMARK_ONCE { list->SetSortingColumn(2); }
    }

    void sortByDateTag()
    {
        unsort();
        list->CompareRowsCellTag = true;
        QBENCHMARK_ONCE { list->SetSortingColumn(4); }
        list->CompareRowsCellTag = false;
    }

    void sortWithHolderComparison()
    {
        unsort();
        // A holder that answers the comparison makes the list ask pair by pair.
        list->events.CompareRows = [](qint64, qint64, qint64, qint64&) { return false; };
        QBENCHMARK_ONCE { list->SetSortingColumn(1); }
        list->events.CompareRows = nullptr;
    }

    void shiftSelectAll()
    {
        list->SetSelectedRowIndex(0);
        list->SetScrollPosition(kRows);
        const qint64 rh = list->DefaultRowHeight();
        const qint64 y = (kRows - 1 - list->ScrollPosition()) * rh + rh / 2;
        QBENCHMARK_ONCE
        {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, double(y)), list->viewport()->mapToGlobal(QPointF(40, double(y))),
                              Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
            QApplication::sendEvent(list->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, double(y)),
                                list->viewport()->mapToGlobal(QPointF(40, double(y))), Qt::LeftButton, Qt::NoButton,
                                Qt::ShiftModifier);
            QApplication::sendEvent(list->viewport(), &release);
        }
        QCOMPARE(list->SelCount(), kRows);
    }

    void sortWithEverythingSelected()
    {
        unsort();
        QBENCHMARK_ONCE { list->SetSortingColumn(3); }
        QCOMPARE(list->SelCount(), kRows);
    }

    void scrollAndPaintPages()
    {
        list->SetSelectedRowIndex(kRows / 2);
        QImage page(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QBENCHMARK
        {
            for (int p = 0; p < 20; ++p) {
                list->SetScrollPosition(qint64(p) * (kRows / 20));
                list->viewport()->render(&page);
            }
        }
    }

    void typeAheadFindsLateRow()
    {
        list->SetColumnSortDirection(4, 1);
        list->SetSortingColumn(4);
        list->Sort();
        list->SetTickSourceQOZ([this] { return now; });
        QBENCHMARK_ONCE
        {
            now += 1000; // a fresh search each run
            for (QChar c : QStringLiteral("item-0999"))
                list->Event_KeyDown(QString(c));
        }
        QCOMPARE(list->Cell(list->SelectedRowIndex(), 4), QStringLiteral("ITEM-099900"));
        list->SetTickSourceQOZ(nullptr);
    }

    void adjustColumnWidths()
    {
        QBENCHMARK_ONCE { list->AdjustColumnWidths(); }
    }
};

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchSidebarListbox bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_SidebarListbox.moc"
