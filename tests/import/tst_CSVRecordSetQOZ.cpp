#include "CSVRecordSetQOZ.h"
#include "ccImportCSV.h"

#include "FolderItem.h"
#include "FolderItemExtension.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

class tst_CSVRecordSetQOZ : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void emptyTextHasNoRecord();
    void columnAtOutOfRange();
    void utf8PassesThrough();
    void oneRecordIsReadThoughEOFIsAlreadySet();
    void fieldsPastTheLimitAreCountedOnly();
    void sameRecordsAsTheByteReader();
    void fileLineEndsUnifiedAsBefore();
};

namespace {

// "[q]" a quote, "[CR]" and "[LF]" line ends; records as "a;b|c" (fields by ";", records by "|").
QString expand(QString text)
{
    text.replace(QStringLiteral("[q]"), QStringLiteral("\""));
    text.replace(QStringLiteral("[CR]"), QStringLiteral("\r"));
    text.replace(QStringLiteral("[LF]"), QStringLiteral("\n"));
    text.replace(QStringLiteral("[sp]"), QStringLiteral(" "));
    return text;
}

QString describe(const QList<GenericImportRecord>& records)
{
    QStringList parts;
    for (const GenericImportRecord& record : records)
        parts.append(record.Fields.join(QLatin1Char(';')));
    return parts.join(QLatin1Char('|'));
}

// The reader as it was first written, one byte of UTF-8 at a time: the reference the faster reader
// must agree with.
QList<QStringList> byteReader(const QString& text)
{
    QList<QStringList> records;
    if (text.isEmpty())
        return records;
    const QByteArray bytes = text.toUtf8();
    qsizetype pos = 0;
    const qsizetype size = bytes.size();
    while (pos < size) {
        QList<QByteArray> row;
        QByteArray field;
        int state = 1;
        bool ended = false;
        const auto take = [&] {
            row.append(field);
            field.clear();
        };
        const auto crLookAhead = [&] {
            if (pos < size && bytes.at(pos) == '\n')
                ++pos;
        };
        while (!ended && pos < size) {
            const char byte = bytes.at(pos++);
            switch (state) {
            case 1:
                if (byte == ',') {
                    take();
                } else if (byte == '"') {
                    state = 5;
                } else if (byte == '\n' || byte == '\r') {
                    take();
                    if (byte == '\r')
                        crLookAhead();
                    ended = true;
                } else {
                    field.append(byte);
                    state = 2;
                }
                break;
            case 2:
                if (byte == ',') {
                    take();
                    state = 1;
                } else if (byte == '\n' || byte == '\r') {
                    take();
                    if (byte == '\r')
                        crLookAhead();
                    ended = true;
                } else {
                    field.append(byte);
                }
                break;
            case 5:
                if (byte == '"')
                    state = 6;
                else
                    field.append(byte);
                break;
            case 6:
                if (byte == '"') {
                    field.append('"');
                    state = 5;
                } else if (byte == ',') {
                    take();
                    state = 1;
                } else if (byte == '\n' || byte == '\r') {
                    take();
                    if (byte == '\r')
                        crLookAhead();
                    ended = true;
                } else {
                    field.append(byte);
                    state = 2;
                }
                break;
            }
        }
        if (!ended && !field.isEmpty())
            row.append(field);
        QStringList fields;
        for (const QByteArray& f : std::as_const(row))
            fields.append(QString::fromUtf8(f));
        records.append(fields);
    }
    return records;
}

QList<QStringList> fieldsOf(const QList<GenericImportRecord>& records)
{
    QList<QStringList> all;
    for (const GenericImportRecord& record : records)
        all.append(record.Fields);
    return all;
}

// Texts of random pieces that mean something to the reader and pieces that do not, long runs
// among them, with accents, a character beyond 16 bits and a lone surrogate.
QString randomCSV(QRandomGenerator& random)
{
    static const QStringList pieces = {
        QStringLiteral(","), QStringLiteral("\""), QStringLiteral("\"\""), QStringLiteral("\r"), QStringLiteral("\n"),
        QStringLiteral("\r\n"), QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\u00E9t\u00E9"),
        QStringLiteral("\u6771\u4EAC"), QStringLiteral("\U0001F600"), QString(QChar(0xD800)),
        QStringLiteral("a fairly long run of ordinary text"), QStringLiteral("x,\"y\"\"z\",w"),
    };
    QString text;
    const int count = random.bounded(30);
    for (int i = 0; i < count; ++i)
        text += pieces.at(random.bounded(pieces.size()));
    return text;
}

QString unifiedLineEnds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (FolderItemExtension::LineEndQOZ() != QLatin1String("\n"))
        text.replace(QLatin1Char('\n'), FolderItemExtension::LineEndQOZ());
    return text;
}

} // namespace

void tst_CSVRecordSetQOZ::records_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Rows that stand as they are.
    QTest::newRow("two records") << "a,b[CR][LF]c,d[CR][LF]" << "a;b|c;d";
    QTest::newRow("lone CR") << "a,b[CR]c" << "a;b|c";
    QTest::newRow("lone LF") << "a,b[LF]c" << "a;b|c";
    QTest::newRow("empty middle") << "a,,b" << "a;;b";
    QTest::newRow("empty first") << ",a" << ";a";
    QTest::newRow("LF after comma") << "a,b,[LF]c" << "a;b;|c";
    QTest::newRow("blank line LF") << "a[LF][LF]b" << "a||b";
    QTest::newRow("comma at end") << "a," << "a";
    QTest::newRow("quoted comma") << "[q]a,b[q],c" << "a,b;c";
    QTest::newRow("doubled quote") << "[q]x[q][q]y[q]" << "x\"y";
    QTest::newRow("line end in quotes") << "[q]1[CR][LF]2[q],z" << "1\r\n2;z";
    QTest::newRow("empty quoted at end") << "x,[q][q]" << "x";
    QTest::newRow("empty quoted then CRLF") << "x,[q][q][CR][LF]" << "x;";
    // A CR at the start of a field looks ahead for its LF: no phantom record.
    QTest::newRow("CRLF after comma") << "a,b,[CR][LF]c" << "a;b;|c";
    QTest::newRow("blank line CRLF") << "a[CR][LF][CR][LF]b" << "a||b";
    QTest::newRow("comma then CRLF at end") << "a,[CR][LF]" << "a;";
    // A byte after a closing quote continues the field, unquoted.
    QTest::newRow("text after closing quote") << "[q]a[q]b,c" << "ab;c";
    QTest::newRow("text and quote after closing quote") << "[q]a[q]b[q],c" << "ab\";c";
    // An open quoted field at the end keeps its bytes.
    QTest::newRow("unterminated quoted") << "x,[q]ab" << "x;ab";
    QTest::newRow("unterminated alone") << "[q]ab" << "ab";
    // A quote inside an unquoted field is literal; the line end still ends the record.
    QTest::newRow("stray quote") << "a,b[q]c,d" << "a;b\"c;d";
    QTest::newRow("stray quote then CRLF") << "a,b[q]c[CR][LF]e,f" << "a;b\"c|e;f";
    QTest::newRow("stray quote then comma") << "a,b[q],c,d" << "a;b\";c;d";
    QTest::newRow("stray quote at line end") << "a,b[q][CR][LF]c,d" << "a;b\"|c;d";
    QTest::newRow("space before quote") << "a,[sp][q]b[q],c" << "a; \"b\";c";
    QTest::newRow("quote at end") << "x,ab[q]" << "x;ab\"";
    QTest::newRow("quote inside at end") << "x,ab[q]c" << "x;ab\"c";
}

void tst_CSVRecordSetQOZ::records()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(describe(ccImportCSV::ReadRecords(expand(text))), expected);
}

void tst_CSVRecordSetQOZ::emptyTextHasNoRecord()
{
    CSVRecordSetQOZ reader{QString()};
    QVERIFY(reader.EOF_());
    QCOMPARE(reader.FieldCount(), 0);
    QVERIFY(!reader.ColumnAt(0));
    QVERIFY(!reader.MoveNext());
    QVERIFY(ccImportCSV::ReadRecords(QString()).isEmpty());
}

void tst_CSVRecordSetQOZ::columnAtOutOfRange()
{
    CSVRecordSetQOZ reader(QStringLiteral("a,b"));
    QCOMPARE(reader.FieldCount(), 2);
    QVERIFY(!reader.ColumnAt(-1));
    QVERIFY(!reader.ColumnAt(2));
    QCOMPARE(reader.ColumnAt(1)->StringValue(), QStringLiteral("b"));
}

void tst_CSVRecordSetQOZ::utf8PassesThrough()
{
    const QString text = QStringLiteral("Caf\u00E9,\u6771\u4EAC,\u00DFtra\u00DFe");
    QCOMPARE(describe(ccImportCSV::ReadRecords(text)), QStringLiteral("Caf\u00E9;\u6771\u4EAC;\u00DFtra\u00DFe"));
}

void tst_CSVRecordSetQOZ::oneRecordIsReadThoughEOFIsAlreadySet()
{
    CSVRecordSetQOZ reader(QStringLiteral("Dune,Herbert\n"));
    QVERIFY(reader.EOF_());
    QCOMPARE(reader.FieldCount(), 2);
    QVERIFY(!reader.MoveNext());
    QCOMPARE(reader.FieldCount(), 0);
    // A file of one line is one record to import, not a file without records.
    QCOMPARE(ccImportCSV::ReadRecords(QStringLiteral("Dune,Herbert\n")).size(), 1);
}

void tst_CSVRecordSetQOZ::fieldsPastTheLimitAreCountedOnly()
{
    CSVRecordSetQOZ reader(QStringLiteral("a,\"b,c\",d,e\nDune,Frank\n"), false, 2);
    QCOMPARE(reader.Fields(), (QStringList{"a", "b,c"}));
    QCOMPARE(reader.FieldsDropped(), 2);
    QVERIFY(reader.MoveNext());
    QCOMPARE(reader.Fields(), (QStringList{"Dune", "Frank"}));
    QCOMPARE(reader.FieldsDropped(), 0);

    // The import keeps the first fields of a record and counts the rest.
    const QList<GenericImportRecord> records =
        ccImportCSV::ReadRecords(QString(GenericImportRecord::kMostKeptFields + 4, QLatin1Char(',')) + "\nDune,Frank");
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).Fields.size(), GenericImportRecord::kMostKeptFields);
    QCOMPARE(records.at(0).FieldsNotKept, 5);
    QCOMPARE(records.at(1).Fields, (QStringList{"Dune", "Frank"}));
    QCOMPARE(records.at(1).FieldsNotKept, 0);
}

void tst_CSVRecordSetQOZ::sameRecordsAsTheByteReader()
{
    QRandomGenerator random(4180);
    for (int i = 0; i < 20000; ++i) {
        const QString text = randomCSV(random);
        QCOMPARE(fieldsOf(ccImportCSV::ReadRecords(text)), byteReader(text));
        // Line ends unified inside fields by the reader, as by a pass over the whole text first.
        QCOMPARE(fieldsOf(ccImportCSV::ReadRecords(text, true)), byteReader(unifiedLineEnds(text)));
    }
}

void tst_CSVRecordSetQOZ::fileLineEndsUnifiedAsBefore()
{
    // The page used to read the file with its line ends unified and then read the records.
    const QString text = QStringLiteral("Title,Note\r\n\"Dune\",\"one\r\ntwo\rthree\nfour\"\rEmma,\"a\r\"\nLast,x");
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("mixed.csv")));
    QVERIFY(FolderItemExtension::SaveInfoToFileQOZ(file, text, false));
    QString unified;
    QVERIFY(FolderItemExtension::ReadContentsSmartQOZ(file, unified, QByteArray(), false, true, true));
    QList<GenericImportRecord> records;
    bool empty = true;
    QVERIFY(ccImportCSV::ReadFileRecords(file, QByteArray(), false, records, empty));
    QVERIFY(!empty);
    QCOMPARE(fieldsOf(records), fieldsOf(ccImportCSV::ReadRecords(unified)));
    QCOMPARE(records.size(), 4);
    QCOMPARE(records.at(1).Fields.at(1), QStringLiteral("one\ntwo\nthree\nfour"));
}

QTEST_MAIN(tst_CSVRecordSetQOZ)
#include "tst_CSVRecordSetQOZ.moc"
