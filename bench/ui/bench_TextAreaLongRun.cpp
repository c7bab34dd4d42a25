// A text area, shown at the item editor's Summary size, given a text of one run without a break
// and a text of words of the same length: the time from the text set to the area drawn, by
// length, to see that it grows in proportion (a long run wraps anywhere) and not with the square.
// Run by hand: build/bench/ui_bench_TextAreaLongRun (offscreen by default).
#include "TextAreaUndo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

class BenchTextAreaLongRun : public QObject
{
    Q_OBJECT

private slots:
    void setAndDraw_data()
    {
        QTest::addColumn<QString>("text");
        for (const qsizetype length : {qsizetype(300'000), qsizetype(600'000), qsizetype(1'200'000)}) {
            QTest::addRow("unbroken %lld", qlonglong(length)) << QString(length, QLatin1Char('d'));
            const QString word = QStringLiteral("Amet lorem ipsum dolor sit ");
            QString words = word.repeated(length / word.size() + 1);
            words.truncate(length);
            QTest::addRow("words %lld", qlonglong(length)) << words;
        }
    }
    void setAndDraw()
    {
        QFETCH(QString, text);
        TextAreaUndo area;
        area.resize(348, 125);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QElapsedTimer timer;
        timer.start();
        area.SetText(text);
        area.repaint();
        qInfo("%lld ms", qlonglong(timer.elapsed()));
    }
};

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchTextAreaLongRun bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_TextAreaLongRun.moc"
