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
    void fieldsPastTheRowsAreCounted_data();
    void fieldsPastTheRowsAreCounted();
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

void tst_ImportRecordBrowser::fieldsPastTheRowsAreCounted_data()
{
    QTest::addColumn<int>("fields");
    QTest::addColumn<qint64>("notKept");
    QTest::addColumn<QString>("last");
    QTest::newRow("one past the rows") << 10'001 << qint64(0) << "1 more field not shown";
    QTest::newRow("many past the rows") << 12'000 << qint64(0) << "2000 more fields not shown";
    QTest::newRow("dropped by the reader") << 10'000 << qint64(4'990'001) << "4990001 more fields not shown";
}

// A line of millions of fields became a list row each: gigabytes and seconds on the main thread.
// The list ends after its rows with one that counts the fields not listed.
void tst_ImportRecordBrowser::fieldsPastTheRowsAreCounted()
{
    QFETCH(int, fields);
    QFETCH(qint64, notKept);
    QFETCH(QString, last);
    GenericImportRecord record;
    for (int i = 0; i < fields; ++i)
        record.Fields.append(QStringLiteral("column %1").arg(i));
    record.FieldsNotKept = notKept;
    const QList<GenericImportRecord> records = {record, GenericImportRecord{{QStringLiteral("Dune")}}};
    QStringList destinations(ImportRecordBrowser::kDestinations);
    ImportRecordBrowser browser(records, destinations, QStringLiteral("Content"), nullptr);
    browser.resize(510, 273);
    browser.ShowRecord(0);
    SidebarListbox* list = browser.List();
    QCOMPARE(list->ListCount(), 10'001);
    QCOMPARE(list->Cell(9'999, 0), QStringLiteral("column 9999"));
    QCOMPARE(list->Cell(10'000, 0), last);
    QCOMPARE(browser.DestinationCaption(10'000), QString());
    browser.ShowRecord(1);
    QCOMPARE(list->ListCount(), 1);
    QCOMPARE(list->Cell(0, 0), QStringLiteral("Dune"));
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
