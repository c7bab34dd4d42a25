#include "ThreadExportText.h"
#include "ccImportCSV.h"

#include "FolderItem.h"
#include "FolderItemExtension.h"
#include "LibraryContents.h"
#include "TK3Record.h"

#include <QTemporaryDir>
#include <QtTest>

// A CSV file the text export writes reads back through the import's CSV reader with the values
// that were written, whatever characters they hold.
class tst_ExportImportRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void csvExportReadsBack();
};

void tst_ExportImportRoundTrip::csvExportReadsBack()
{
    const QStringList genres = {QStringLiteral("12\" vinyl"),        QStringLiteral("a,b;c\td"),
                                QStringLiteral("\"quoted\" start"),  QStringLiteral("back\\slash\\"),
                                QStringLiteral("two\r\nlines"),     QStringLiteral("lone\nline feed"),
                                QStringLiteral("\u00C9t\u00E9 \u6771\u4EAC"), QString()};
    QList<LibraryContents::ItemPtr> items;
    for (const QString& genre : genres) {
        auto item = std::make_shared<TK3Record>(TK3Record::KindMusic);
        item->Genre = genre;
        item->Location = QStringLiteral("Shelf, top");
        items.append(item);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const FolderItem file(dir.filePath(QStringLiteral("roundtrip.csv")));
    LibraryContents library;
    ThreadExportText thread;
    thread.DestinationFile = file;
    thread.Fields = {QStringLiteral("Genre"), QStringLiteral("Location")};
    thread.IncludeHeaderRow = true;
    thread.TakeSnapshot(library, items);
    thread.start();
    while (thread.ServicePause([](qint64) {}) != ThreadQOZ::ServiceResult::Ended)
        QTest::qWait(1);
    QVERIFY(!thread.HadErrors);

    // Read as the CSV page reads a file: line ends made the platform's first.
    QString text;
    QVERIFY(FolderItemExtension::ReadContentsSmartQOZ(file, text, QByteArray(), false, true, true));
    const QList<GenericImportRecord> rows = ccImportCSV::ReadRecords(text);
    QCOMPARE(rows.size(), genres.size() + 1);
    QCOMPARE(rows.at(0).Fields, QStringList({QStringLiteral("Genre"), QStringLiteral("Location")}));
    for (qsizetype i = 0; i < genres.size(); ++i) {
        QString expected = genres.at(i);
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(rows.at(i + 1).Fields, QStringList({expected, QStringLiteral("Shelf, top")}));
    }
}

QTEST_MAIN(tst_ExportImportRoundTrip)
#include "tst_ExportImportRoundTrip.moc"
