#include "CoreBasicUIWindow.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"
#include "SidebarListboxModel.h"

#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

// Saves a grab for a person to look at when STACKHAVEN_SHOT_DIR names a folder.
void keep(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_SHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

std::unique_ptr<SidebarListbox> makeList(qint64 style, const QStringList& rows, int columns = 1)
{
    auto list = std::make_unique<SidebarListbox>();
    list->resize(320, 200);
    list->SetDefaultRowHeight(22);
    list->SetColumnCount(columns);
    list->SetBackgroundStyle(style);
    for (const QString& r : rows)
        list->AddRow(r.split(QLatin1Char('|')));
    QStringList widths;
    for (int c = 0; c < columns; ++c)
        widths << QString::number(300 / columns);
    list->SetColumnWidths(widths.join(QLatin1Char(',')));
    return list;
}

QImage grabOf(SidebarListbox& list)
{
    list.show();
    list.activateWindow();
    list.setFocus();
    if (!QTest::qWaitForWindowActive(&list))
        qWarning("list window not active");
    return list.viewport()->grab().toImage();
}

QColor at(const QImage& img, int x, int y)
{
    return QColor(img.pixel(x, y));
}

int darkPixels(const QImage& img, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(img.pixel(x, y)).lightness() < 120)
                ++n;
    return n;
}

} // namespace

class tst_SidebarListboxPaint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stripesRunPastTheLastRow();
    void selectionFollowsFocus();
    void headerRowsAndGridLines();
    void entireListHeaderShowsSortColumn();
    void countBadge();
    void sidebarStyle();
    void darkAndRoundedStyles();
    void decimalAlignmentDrawsText();
    void gradientWithoutHeightDrawsNothing();
    void holderPaintsUnderTheText();
};

void tst_SidebarListboxPaint::initTestCase()
{
    CoreBasicUI::DarkHighlightColor = QColor(56, 117, 215);
    CoreBasicUI::InactiveHighlightColor = QColor(202, 202, 202);
}

void tst_SidebarListboxPaint::stripesRunPastTheLastRow()
{
    auto list = makeList(1, {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"});
    const QImage img = grabOf(*list);
    keep(img, QStringLiteral("striped"));
    for (int row = 0; row < 8; ++row) {
        const QColor expected = row % 2 ? QColor(0xF9, 0xF9, 0xF9) : QColor(0xED, 0xF1, 0xF5);
        QCOMPARE(at(img, 250, row * 22 + 11), expected);
    }
    QVERIFY(darkPixels(img, QRect(4, 0, 80, 22)) > 10); // "Alpha" is drawn
}

void tst_SidebarListboxPaint::selectionFollowsFocus()
{
    auto list = makeList(1, {"Alpha", "Beta", "Gamma"});
    list->SetSelectedRowIndex(1);
    QImage img = grabOf(*list);
    keep(img, QStringLiteral("striped-selected"));
    QVERIFY(list->HasFocus);
    QCOMPARE(at(img, 250, 33), CoreBasicUI::DarkHighlightColor);
    list->clearFocus();
    QVERIFY(!list->HasFocus);
    img = list->viewport()->grab().toImage();
    QCOMPARE(at(img, 250, 33), CoreBasicUI::InactiveHighlightColor);
}

void tst_SidebarListboxPaint::headerRowsAndGridLines()
{
    auto list = makeList(1, {"LIBRARY", "Books", "Movies"}, 2);
    list->SetRowIsHeader(0, true);
    list->SetShowGridLines(true);
    const QImage img = grabOf(*list);
    keep(img, QStringLiteral("striped-header-grid"));
    QCOMPARE(at(img, 50, 0), QColor(0x68, 0x78, 0x8C));        // the header bar's top line
    QVERIFY(at(img, 50, 20).lightness() < at(img, 50, 2).lightness()); // darker toward its foot
    QCOMPARE(at(img, 50, 22), QColor(0xFE, 0xFE, 0xFE));       // row 1 (odd): light top grid line
    QCOMPARE(at(img, 50, 43), QColor(0xE8, 0xE9, 0xE8));       // and its shade line
    QCOMPARE(at(img, 149, 30), QColor(0xFE, 0xFE, 0xFE));      // the column's right edge
    QCOMPARE(at(img, 299, 30), QColor(0xF9, 0xF9, 0xF9));      // none after the last column
}

void tst_SidebarListboxPaint::entireListHeaderShowsSortColumn()
{
    QStringList rows{"Title|Year"};
    for (int i = 0; i < 20; ++i)
        rows << QStringLiteral("Film %1|%2").arg(i).arg(1990 + i);
    auto list = makeList(1, rows, 2);
    list->SetActualRowIsEntireListHeaderQOZ(0, true);
    list->SetSortingColumn(1);
    list->SetColumnSortDirection(1, -1);
    list->Sort();
    QImage img = grabOf(*list);
    keep(img, QStringLiteral("entire-list-header"));
    QVERIFY(at(img, 200, 5).blue() > 150 && at(img, 200, 5).red() < 150); // sorted column is blue
    QVERIFY(at(img, 50, 5).lightness() > 200);                            // the other is light grey
    QCOMPARE(at(img, 300 - 13, 10), QColor(0x28, 0x5A, 0xAC));        // the sort triangle
    QCOMPARE(list->Cell(1, 1), QStringLiteral("2009"));
    // Scrolled, the header is drawn over the top row with row 0's texts.
    list->SetScrollPosition(5);
    QCoreApplication::processEvents();
    img = list->viewport()->grab().toImage();
    keep(img, QStringLiteral("entire-list-header-scrolled"));
    QVERIFY(at(img, 200, 5).blue() > 150 && at(img, 200, 5).red() < 150);
    QVERIFY(darkPixels(img, QRect(4, 2, 60, 18)) > 5);
}

void tst_SidebarListboxPaint::countBadge()
{
    auto list = makeList(1, {"Books", "Movies", "A"}, 1);
    list->SetColumnWidths(QStringLiteral("300"));
    list->SetRowShowCount(0, true);
    list->SetRowCountBoxValue(0, 42);
    list->SetRowShowCount(1, true);
    list->SetRowCountBoxValue(1, QString());
    list->SetRowShowCount(2, true);
    list->SetRowCountBoxValue(2, 7);
    list->SetColumnWidths(QStringLiteral("30"));
    const QImage narrow = grabOf(*list);
    keep(narrow, QStringLiteral("badge-narrow"));
    list->SetColumnWidths(QStringLiteral("300"));
    QCoreApplication::processEvents();
    const QImage img = list->viewport()->grab().toImage();
    keep(img, QStringLiteral("badge"));
    // The pill sits at the right end of the cell in 136, 152, 188.
    int badge = 0;
    for (int x = 230; x < 300; ++x)
        if (at(img, x, 11) == QColor(136, 152, 188))
            ++badge;
    QVERIFY(badge > 5);
    int emptyBadge = 0;
    for (int x = 250; x < 300; ++x)
        if (at(img, x, 33) == QColor(136, 152, 188))
            ++emptyBadge;
    QVERIFY(emptyBadge > 5); // an empty value still gets its 14-pixel pill
    // A cell too narrow for the badge shows none.
    for (int x = 0; x < 30; ++x)
        QVERIFY(at(narrow, x, 55) != QColor(136, 152, 188));
}

void tst_SidebarListboxPaint::sidebarStyle()
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(220, 120, 40));
    auto list = makeList(2, {});
    list->resize(220, 200);
    list->SetColumnWidths(QStringLiteral("200"));
    list->AddRowSmartQOZ(QStringLiteral("LIBRARY"), true, QVariant(), PictureQOZ(), 0);
    list->AddRowSmartQOZ(QStringLiteral("All Items"), false, 1, PictureQOZ(picture, QImage()), 0);
    list->AddRowSmartQOZ(QStringLiteral("Books"), false, 2, PictureQOZ(picture, QImage()), 0);
    list->AddRowSmartQOZ(QStringLiteral("COLLECTIONS"), true, QVariant(), PictureQOZ(), 0);
    list->AddRowSmartQOZ(QStringLiteral("Favourites"), false, 3, PictureQOZ(), 0);
    list->SetRowShowCount(1, true);
    list->SetRowCountBoxValue(1, 1250);
    list->SetSelectedRowIndex(2);
    const QImage img = grabOf(*list);
    keep(img, QStringLiteral("sidebar"));
    QCOMPARE(at(img, 150, 5), QColor(235, 237, 242));
    QCOMPARE(at(img, 150, 55), QColor(203, 208, 217));
    // The picture starts after the sidebar's extra 12-pixel indent.
    QCOMPARE(at(img, 4 + 12 + 2, 33), QColor(220, 120, 40));
    QCOMPARE(list->AbsoluteCellTextIndentQOZ(1, 0), 4 + 12 + 16 + 4);
}

void tst_SidebarListboxPaint::darkAndRoundedStyles()
{
    QStringList rows{"Name|Size"};
    for (int i = 0; i < 6; ++i)
        rows << QStringLiteral("File %1|%2 KB").arg(i).arg(i * 12);
    auto dark = makeList(3, rows, 2);
    dark->SetActualRowIsEntireListHeaderQOZ(0, true);
    dark->SetSortingColumn(0);
    dark->SetShowGridLines(true);
    dark->SetSelectedRowIndex(2);
    QImage img = grabOf(*dark);
    keep(img, QStringLiteral("dark"));
    QCOMPARE(at(img, 250, 4 * 22 + 10), QColor(38, 38, 38));  // row 4, even
    QCOMPARE(at(img, 250, 3 * 22 + 10), QColor(56, 56, 56));  // row 3, odd
    QCOMPARE(at(img, 250, 2 * 22), QColor(126, 126, 126));    // selected: the gradient's top line
    int light = 0; // white text on the dark rows
    for (int y = 3 * 22 + 2; y < 4 * 22 - 2; ++y)
        for (int x = 4; x < 64; ++x)
            light += at(img, x, y).lightness() > 200 ? 1 : 0;
    QVERIFY(light > 10);

    auto rounded = makeList(9, {"One|1", "Two|2", "Three|3"}, 2);
    rounded->SetSelectedRowIndex(1);
    img = grabOf(*rounded);
    keep(img, QStringLiteral("minimal-rounded"));
    QCOMPARE(at(img, 150, 33), CoreBasicUI::DarkHighlightColor);
    QCOMPARE(at(img, 1, 33), QColor(249, 249, 249)); // outside the rounded end
    QCOMPARE(rounded->AbsoluteCellTextRightIndentQOZ(1, 1), 9);

    for (qint64 style : {0, 4, 5, 6, 7, 8}) {
        auto other = makeList(style, {"One|1", "Two|2", "Three|3"}, 2);
        other->SetSelectedRowIndex(1);
        other->SetRowShowCount(2, true);
        other->SetRowCountBoxValue(2, 3);
        keep(grabOf(*other), QStringLiteral("style-%1").arg(style));
    }
}

void tst_SidebarListboxPaint::decimalAlignmentDrawsText()
{
    auto list = makeList(1, {"12.50", "3.75"});
    list->SetColumnAlignment(0, 4);
    const QImage img = grabOf(*list);
    keep(img, QStringLiteral("decimal"));
    // Drawn as right alignment: ink in the right part of the cell, none at the left.
    QVERIFY(darkPixels(img, QRect(200, 2, 96, 18)) > 10);
    QCOMPARE(darkPixels(img, QRect(0, 2, 150, 18)), 0);
    list->SetColumnAlignment(0, 3);
    const QImage right = list->viewport()->grab().toImage();
    QCOMPARE(darkPixels(right, QRect(200, 2, 96, 18)), darkPixels(img, QRect(200, 2, 96, 18)));
}

void tst_SidebarListboxPaint::gradientWithoutHeightDrawsNothing()
{
    auto list = makeList(8, {"Selected"});
    list->SetSelectedRowIndex(0);
    list->show();
    QImage img(100, 4, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        SidebarListboxGraphics g(&p, 100, 0, list->font());
        QVERIFY(list->Event_CellBackgroundPaint(g, 0, 0));
    }
    for (int x = 0; x < 100; ++x)
        QCOMPARE(img.pixelColor(x, 1).alpha(), 0);
    // The dark header bar with rows too low for a blend: no division, nothing blended.
    auto dark = makeList(3, {"Title", "a"});
    dark->SetActualRowIsEntireListHeaderQOZ(0, true);
    dark->SetDefaultRowHeight(1);
    dark->show();
    QImage tiny(100, 4, QImage::Format_ARGB32_Premultiplied);
    tiny.fill(Qt::transparent);
    {
        QPainter p(&tiny);
        SidebarListboxGraphics g(&p, 100, 1, dark->font());
        QVERIFY(dark->Event_CellBackgroundPaint(g, 0, 0));
    }
    QCOMPARE(tiny.pixelColor(50, 0), QColor(0x20, 0x20, 0x20)); // only the bottom line
}

void tst_SidebarListboxPaint::holderPaintsUnderTheText()
{
    auto list = makeList(1, {"Painted", "Plain"});
    list->events.CellBackgroundPaint = [](SidebarListboxGraphics& g, qint64 row, qint64) {
        if (row == 0) {
            g.DrawingColor = QColor(255, 230, 150);
            g.FillRect(0, 0, g.Width, g.Height);
        }
        return true;
    };
    QList<qint64> textRows;
    list->events.CellTextPaint = [&](SidebarListboxGraphics&, qint64 row, qint64, qint64, qint64) {
        textRows << row;
        return row == 1; // the holder draws row 1's text itself (here: nothing)
    };
    const QImage img = grabOf(*list);
    keep(img, QStringLiteral("holder-paint"));
    QCOMPARE(at(img, 250, 11), QColor(255, 230, 150));
    QVERIFY(darkPixels(img, QRect(4, 2, 80, 18)) > 10);
    QCOMPARE(darkPixels(img, QRect(4, 24, 80, 18)), 0);
    QVERIFY(textRows.contains(0) && textRows.contains(1));
}

QTEST_MAIN(tst_SidebarListboxPaint)
#include "tst_SidebarListboxPaint.moc"
