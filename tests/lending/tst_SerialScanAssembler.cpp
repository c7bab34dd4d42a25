// The framing of a serial hand scanner's bytes into codes, as a pure function over a table of
// chunks and their arrival ticks (sixtieths of a second); an empty chunk is a poll that found
// nothing.

#include "SerialScanAssembler.h"

#include <QtTest>

namespace {

using Rows = QList<SerialScanAssembler::Arrival>;
using Event = SerialScanAssembler::Event;

SerialScanAssembler::Arrival at(double tick, const char* bytes)
{
    return {tick, QByteArray(bytes)};
}

} // namespace

class tst_SerialScanAssembler : public QObject
{
    Q_OBJECT

private slots:
    void codes_data();
    void codes();
    void messagesComeBeforeTheCodes_data();
    void messagesComeBeforeTheCodes();
};

void tst_SerialScanAssembler::codes_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("expected");

    const QStringList upc{QStringLiteral("036000291452")};
    QTest::newRow("control, digits and CR in one chunk") << Rows{at(0, "\x02" "036000291452\r")} << upc;
    QTest::newRow("split after the fourth digit") << Rows{at(0, "\x02" "0360"), at(1, "00291452\r")} << upc;
    QTest::newRow("CR LF ends one scan") << Rows{at(0, "\x02" "036000291452\r\n")} << upc;
    QTest::newRow("eight digits and CR without a control character")
        << Rows{at(0, "96385074\r")} << QStringList{QStringLiteral("96385074")};
    QTest::newRow("control character and line end alone give an empty code")
        << Rows{at(0, "\x02\r")} << QStringList{QString()};
    QTest::newRow("a line end alone gives nothing") << Rows{at(0, "\r\n")} << QStringList();
    QTest::newRow("inner control characters stay")
        << Rows{at(0, "\x02" "12\x1d" "34\r")} << QStringList{QStringLiteral("12\x1d" "34")};
    QTest::newRow("thirteen digits cut off by a new scan are dropped")
        << Rows{at(0, "4006381333931"), at(2, "\x02" "96385074\r")} << QStringList{QStringLiteral("96385074")};

    // Two scans in one chunk are two codes; the rest of a chunk waits for its line end.
    QTest::newRow("two scans in one chunk")
        << Rows{at(0, "\x02" "036000291452\r\x02" "96385074\r")}
        << QStringList{QStringLiteral("036000291452"), QStringLiteral("96385074")};
    QTest::newRow("a scan and the start of the next")
        << Rows{at(0, "\x02" "036000291452\r\x02" "9638"), at(1, "5074\r")}
        << QStringList{QStringLiteral("036000291452"), QStringLiteral("96385074")};

    // Fourteen bytes end a scan only once the scanner has been silent for a poll.
    const QStringList ean{QStringLiteral("4006381333931")};
    QTest::newRow("fourteen bytes then the line end in the next chunk")
        << Rows{at(0, "\x02" "4006381333931"), at(1, "\r")} << ean;
    QTest::newRow("thirteen digits, then the rest and the line end")
        << Rows{at(0, "\x02" "40063813339"), at(1, "31\r")} << ean;
    QTest::newRow("a long code split after fourteen bytes")
        << Rows{at(0, "\x02" "0123456789012"), at(2, "345\r")} << QStringList{QStringLiteral("0123456789012345")};
    QTest::newRow("fourteen bytes and silence") << Rows{at(0, "\x02" "4006381333931"), at(6, "")} << ean;
    QTest::newRow("fourteen bytes, no silence yet") << Rows{at(0, "\x02" "4006381333931"), at(5, "")} << QStringList();
    QTest::newRow("fourteen bytes, then a new scan")
        << Rows{at(0, "\x02" "4006381333931"), at(2, "\x02" "96385074\r")}
        << QStringList{QStringLiteral("4006381333931"), QStringLiteral("96385074")};
}

void tst_SerialScanAssembler::codes()
{
    QFETCH(Rows, rows);
    QFETCH(QStringList, expected);
    QCOMPARE(SerialScanAssembler::Codes(rows), expected);
}

void tst_SerialScanAssembler::messagesComeBeforeTheCodes_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("require");
    QTest::addColumn<QList<Event>>("expected");

    QTest::newRow("without a control character, required")
        << Rows{at(0, "96385074\r")} << true
        << QList<Event>{{Event::Message, QStringLiteral("Scanning begun without a control character!\n\n96385074\r")},
                        {Event::Code, QStringLiteral("96385074")}};
    QTest::newRow("without a control character, not required")
        << Rows{at(0, "96385074\r")} << false << QList<Event>{{Event::Code, QStringLiteral("96385074")}};
    QTest::newRow("the second half of a scan is no new scan")
        << Rows{at(0, "\x02" "0360"), at(1, "00291452\r")} << true
        << QList<Event>{{Event::Code, QStringLiteral("036000291452")}};
    QTest::newRow("a new scan before the previous is long enough")
        << Rows{at(0, "4006381333931"), at(2, "\x02" "96385074\r")} << false
        << QList<Event>{{Event::Message, QStringLiteral("New control character before minimum length of previous.\n\n"
                                                        "Previous Scan: 4006381333931\nNew Scan: \x02" "96385074\r")},
                        {Event::Code, QStringLiteral("96385074")}};
}

void tst_SerialScanAssembler::messagesComeBeforeTheCodes()
{
    QFETCH(Rows, rows);
    QFETCH(bool, require);
    QFETCH(QList<Event>, expected);
    QCOMPARE(SerialScanAssembler::Frame(rows, require), expected);
}

QTEST_APPLESS_MAIN(tst_SerialScanAssembler)
#include "tst_SerialScanAssembler.moc"
