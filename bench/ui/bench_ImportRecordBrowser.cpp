// The record browser of the CSV and text import pages on a record whose first field is a whole
// file of 3 million characters (a large file picked by mistake), beside ordinary fields: showing
// the record, and one repaint of its list. Run by hand: build/bench/ui_bench_ImportRecordBrowser
// (offscreen by default).
#include "ImportRecordBrowser.h"
#include "SidebarListbox.h"

#include <QApplication>
#include <QtTest>

class BenchImportRecordBrowser : public QObject
{
    Q_OBJECT

private:
    QList<GenericImportRecord> records;
    QStringList destinations = QStringList(ImportRecordBrowser::kDestinations);

private slots:
    void initTestCase()
    {
        QString file;
        for (int i = 0; file.size() < 3'000'000; ++i)
            file += QStringLiteral("%1,Café Señor %1,Gabriel García Márquez,1967,\"Cien años, de soledad\"\r\n").arg(i);
        records = {GenericImportRecord{{file, QStringLiteral("Dune"), QStringLiteral("Frank Herbert"), QStringLiteral("1965")}}};
    }

    void showRecord()
    {
        ImportRecordBrowser browser(records, destinations, QStringLiteral("Source"), nullptr);
        browser.resize(510, 273);
        browser.show();
        QBENCHMARK {
            browser.ShowRecord(0);
        }
    }

    void repaint()
    {
        ImportRecordBrowser browser(records, destinations, QStringLiteral("Source"), nullptr);
        browser.resize(510, 273);
        browser.show();
        browser.ShowRecord(0);
        QImage frame(browser.size(), QImage::Format_ARGB32_Premultiplied);
        QBENCHMARK {
            browser.List()->viewport()->render(&frame);
        }
    }
};

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchImportRecordBrowser bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_ImportRecordBrowser.moc"
