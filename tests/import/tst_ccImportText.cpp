#include "ccImportText.h"

#include "FolderItem.h"
#include "FolderItemExtension.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

class tst_ccImportText : public QObject
{
    Q_OBJECT

private slots:
    void sameRowsAsSplitting();
    void quotedFields_data();
    void quotedFields();
    void lineEndsAsCRLF_data();
    void lineEndsAsCRLF();
    void fileReadAsBefore();
};

namespace {

// The rows as they were first cut, with QString::split: the reference for the faster cutting.
QList<QStringList> splitRows(const QString& text, const QString& recordDelimiter, const QString& fieldDelimiter,
                             bool removeQuotes)
{
    const auto cut = [](const QString& t, const QString& d) {
        return d.isEmpty() ? QStringList{t} : t.split(d, Qt::KeepEmptyParts, Qt::CaseSensitive);
    };
    QList<QStringList> rows;
    if (text.isEmpty())
        return rows;
    QStringList pieces = cut(text, recordDelimiter);
    if (pieces.size() > 1 && pieces.constLast().isEmpty())
        pieces.removeLast();
    for (const QString& piece : std::as_const(pieces)) {
        QStringList fields = cut(piece, fieldDelimiter);
        if (removeQuotes) {
            for (QString& field : fields) {
                if (field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
                    field = field.size() >= 2 ? field.mid(1, field.size() - 2) : QString();
            }
        }
        rows.append(fields);
    }
    return rows;
}

QList<QStringList> fieldsOf(const QList<GenericImportRecord>& records)
{
    QList<QStringList> all;
    for (const GenericImportRecord& record : records)
        all.append(record.Fields);
    return all;
}

// What the page did to a file's text: line ends unified by the reading, then made CR LF.
QString crlfAsBefore(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

void tst_ccImportText::sameRowsAsSplitting()
{
    // Delimiters of one and of several characters, ones that overlap themselves, and none.
    const QStringList delimiters = {QStringLiteral("\r\n"), QStringLiteral("\t"), QStringLiteral(","), QStringLiteral("aa"),
                                    QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("ab|"), QString()};
    const QStringList pieces = {QStringLiteral("a"),  QStringLiteral("b"),  QStringLiteral("|"),  QStringLiteral("\t"),
                                QStringLiteral(","),  QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\""),
                                QStringLiteral("\u00E9"), QStringLiteral("a long run of ordinary words")};
    QRandomGenerator random(202);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int count = random.bounded(25);
        for (int j = 0; j < count; ++j)
            text += pieces.at(random.bounded(pieces.size()));
        const QString& records = delimiters.at(random.bounded(delimiters.size()));
        const QString& fields = delimiters.at(random.bounded(delimiters.size()));
        // Quotes that enclose a field change the cutting with removeQuotes: the table below covers
        // them; without any quote the two readings are the same.
        const bool removeQuotes = random.bounded(2) == 1;
        if (removeQuotes)
            text.remove(QLatin1Char('"'));
        QCOMPARE(fieldsOf(ccImportText::ParseText(text, records, fields, removeQuotes)),
                 splitRows(text, records, fields, removeQuotes));
    }
}

void tst_ccImportText::quotedFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fieldDelimiter");
    QTest::addColumn<bool>("removeQuotes");
    QTest::addColumn<QList<QStringList>>("rows");

    const QString ann = QStringLiteral("Ann,\"O'Neil, Jr.\",\"12 Main St, Apt 4\",Springfield,ann@example.com\r\n");
    const QString bo = QStringLiteral("Bo,Ray,1 Elm Rd,Shelbyville,bo@example.com\r\n");
    const QString cy = QStringLiteral("Cy,\"Dee\",2 Oak Ave,Ogdenville,cy@example.com\r\n");
    const QStringList boRow = {"Bo", "Ray", "1 Elm Rd", "Shelbyville", "bo@example.com"};
    QTest::newRow("address book line")
        << ann + bo + cy << "," << true
        << QList<QStringList>{{"Ann", "O'Neil, Jr.", "12 Main St, Apt 4", "Springfield", "ann@example.com"},
                              boRow,
                              {"Cy", "Dee", "2 Oak Ave", "Ogdenville", "cy@example.com"}};
    QTest::newRow("address book line, quotes kept")
        << ann + bo + cy << "," << false
        << QList<QStringList>{{"Ann", "\"O'Neil", " Jr.\"", "\"12 Main St", " Apt 4\"", "Springfield", "ann@example.com"},
                              boRow,
                              {"Cy", "\"Dee\"", "2 Oak Ave", "Ogdenville", "cy@example.com"}};
    QTest::newRow("doubled quotes inside") << QStringLiteral("\"say \"\"hi\"\"\",x,\"\"\"\"") << "," << true
                                           << QList<QStringList>{{"say \"hi\"", "x", "\""}};
    QTest::newRow("line end inside") << QStringLiteral("\"1 Elm Rd\r\nFlat 2\",Bo\r\nCy,Dee\r\n") << "," << true
                                     << QList<QStringList>{{"1 Elm Rd\r\nFlat 2", "Bo"}, {"Cy", "Dee"}};
    QTest::newRow("line end inside, quotes kept")
        << QStringLiteral("\"1 Elm Rd\r\nFlat 2\",Bo\r\n") << "," << false
        << QList<QStringList>{{"\"1 Elm Rd"}, {"Flat 2\"", "Bo"}};
    QTest::newRow("tab") << QStringLiteral("\"a\tb\"\tc\r\n\"d\"\t\"\"\r\n") << "\t" << true
                         << QList<QStringList>{{"a\tb", "c"}, {"d", ""}};
    QTest::newRow("other delimiter") << QStringLiteral("\"a;;b\";;c;;\"d\"") << ";;" << true
                                     << QList<QStringList>{{"a;;b", "c", "d"}};
    QTest::newRow("other delimiter, quotes kept") << QStringLiteral("\"a;;b\";;c") << ";;" << false
                                                  << QList<QStringList>{{"\"a", "b\"", "c"}};
    // A quote never closed does not take the rows after it.
    QTest::newRow("stray opening quote at the end") << QStringLiteral("a,b\r\n\"c,d\r\ne,f") << "," << true
                                                    << QList<QStringList>{{"a", "b"}, {"\"c", "d"}, {"e", "f"}};
    QTest::newRow("quote inside or at the end of a plain field")
        << QStringLiteral("O\"Neil,Neil\",x\r\n") << "," << true << QList<QStringList>{{"O\"Neil", "Neil\"", "x"}};
    // Text after the closing quote: the field is cut at the next delimiter, as a plain one.
    QTest::newRow("space after the closing quote") << QStringLiteral("\"Ann\" ,Lee\r\n\"a\"b,\"c\"d\"\r\n") << "," << true
                                                   << QList<QStringList>{{"\"Ann\" ", "Lee"}, {"\"a\"b", "c\"d"}};
    QTest::newRow("empty and lone quotes") << QStringLiteral("\"\",\",x") << "," << true
                                           << QList<QStringList>{{"", "", "x"}};
}

void tst_ccImportText::quotedFields()
{
    QFETCH(QString, text);
    QFETCH(QString, fieldDelimiter);
    QFETCH(bool, removeQuotes);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(fieldsOf(ccImportText::ParseText(text, QStringLiteral("\r\n"), fieldDelimiter, removeQuotes)), rows);
}

void tst_ccImportText::lineEndsAsCRLF_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringLiteral("a\tb");
    QTest::newRow("CR LF already") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("LF") << QStringLiteral("a\nb\n");
    QTest::newRow("CR") << QStringLiteral("a\rb\r");
    QTest::newRow("mixed") << QStringLiteral("\r\n\n\r\r\r\n\n\na\r");
    QTest::newRow("LF CR") << QStringLiteral("a\n\rb");
    QTest::newRow("empty") << QString();
}

void tst_ccImportText::lineEndsAsCRLF()
{
    QFETCH(QString, text);
    QCOMPARE(ccImportText::WithCRLFLineEnds(text), crlfAsBefore(text));
}

void tst_ccImportText::fileReadAsBefore()
{
    const QString text = QStringLiteral("Dune\tHerbert\r\nEmma\tAusten\rIvanhoe\tScott\n\n\u00C9mile\tRousseau\r\n");
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("mixed.txt")));
    QVERIFY(FolderItemExtension::SaveInfoToFileQOZ(file, text, false));
    QString unified;
    QVERIFY(FolderItemExtension::ReadContentsSmartQOZ(file, unified, QByteArray(), false, true, true));
    QString read;
    QVERIFY(ccImportText::ReadFileText(file, QByteArray(), false, read));
    QCOMPARE(read, crlfAsBefore(unified));
    QCOMPARE(ccImportText::ParseText(read, QStringLiteral("\r\n"), QStringLiteral("\t"), false).size(), 5);
}

QTEST_MAIN(tst_ccImportText)
#include "tst_ccImportText.moc"
