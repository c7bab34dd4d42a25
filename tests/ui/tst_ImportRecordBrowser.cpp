#include "ImportRecordBrowser.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"
#include "UtilityButtonBar.h"

#include <QtTest>

// The record browser of the delimited-text import pages, a real widget drawn offscreen.
class tst_ImportRecordBrowser : public QObject
{
    Q_OBJECT

private slots:
    void longFieldShowsItsStart();
    void manyFieldsShowARowEach();
    void columnWidthsMeasureTheShownStart();
};

void tst_ImportRecordBrowser::longFieldShowsItsStart()
{
    // A whole file read as one field, as when a large file is picked by mistake.
    QString longField;
    for (int i = 0; longField.size() < 3'000'000; ++i)
        longField += QStringLiteral("word%1 line\r\n").arg(i);
    QList<GenericImportRecord> records = {GenericImportRecord{{longField, QStringLiteral("Dune")}}};
    QStringList destinations(ImportRecordBrowser::kDestinations);
    ImportRecordBrowser browser(records, destinations, QStringLiteral("Content"), nullptr);
    browser.resize(510, 273);
    browser.ShowRecord(0);

    SidebarListbox* list = browser.List();
    QCOMPARE(list->ListCount(), 2);
    QCOMPARE(list->Cell(0, 0), longField.first(SidebarListboxGraphics::kLongestShownText));
    QCOMPARE(list->Cell(1, 0), QStringLiteral("Dune"));
    QCOMPARE(browser.CaptionBar()->Caption(), QStringLiteral("Record 1 of 1"));
    // The record the import reads stays whole.
    QCOMPARE(records.at(0).Fields.at(0).size(), longField.size());
    // The list draws with the long field in it.
    QVERIFY(!list->grab().isNull());
}

void tst_ImportRecordBrowser::manyFieldsShowARowEach()
{
    QStringList fields;
    for (int i = 0; i < 10'000; ++i)
        fields.append(QStringLiteral("column %1").arg(i));
    const QList<GenericImportRecord> records = {GenericImportRecord{fields}};
    QStringList destinations(ImportRecordBrowser::kDestinations);
    ImportRecordBrowser browser(records, destinations, QStringLiteral("Content"), nullptr);
    browser.resize(510, 273);
    browser.ShowRecord(0);
    QCOMPARE(browser.List()->ListCount(), 10'000);
    QCOMPARE(browser.List()->Cell(9'999, 0), QStringLiteral("column 9999"));
}

void tst_ImportRecordBrowser::columnWidthsMeasureTheShownStart()
{
    // A list measures a long text as far as a row can show it: the same width as its start alone.
    const QString start(SidebarListboxGraphics::kLongestShownText, QLatin1Char('m'));
    const auto widthFor = [](const QString& text) {
        SidebarListbox list;
        list.SetColumnCount(1);
        list.AddRow({text});
        list.AdjustColumnWidths();
        return list.ColumnWidthActual(0);
    };
    const qint64 startWidth = widthFor(start);
    QVERIFY(startWidth > 1000);
    QCOMPARE(widthFor(start + QString(200'000, QLatin1Char('m'))), startWidth);
    // A short text is measured whole.
    QVERIFY(widthFor(QStringLiteral("mm")) < widthFor(QStringLiteral("mmmm")));
}

QTEST_MAIN(tst_ImportRecordBrowser)
#include "tst_ImportRecordBrowser.moc"
