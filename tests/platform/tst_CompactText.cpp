// Long texts held in their smaller encoding: every text reads back and writes out exactly as the
// QString it stands for, whatever its script, surrogates or broken bytes.
#include "CompactText.h"
#include "TextInterner.h"

#include <QRandomGenerator>
#include <QtTest>

#include <thread>
#include <vector>

namespace {

QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (char16_t u : list)
        text.append(QChar(u));
    return text;
}

QByteArray written(const CompactText& text)
{
    QByteArray out(text.maxUtf8Size(), Qt::Uninitialized);
    char* end = text.writeUtf8(out.data());
    out.resize(end - out.data());
    return out;
}

// The bits of every unit of the text, letter case folded unit by unit.
quint64 foldedUnitsOf(const QString& text)
{
    quint64 bits = 0;
    for (const QChar unit : text)
        bits |= CompactText::UnitBit(unit.toCaseFolded().unicode());
    return bits;
}

} // namespace

class TestCompactText : public QObject
{
    Q_OBJECT

private slots:
    void fromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("utf8"); // the form it is held in
        QTest::newRow("null") << QString() << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
        QTest::newRow("ascii") << QStringLiteral("A quiet storm across the river.") << true;
        QTest::newRow("accented") << QStringLiteral("Émile, Zoë et François: crème brûlée, Straße") << true;
        QTest::newRow("greek, cyrillic: as long either way") << QStringLiteral("Ξένια дорога") << true;
        QTest::newRow("cjk") << QStringLiteral("東京物語の長い感想") << false;
        QTest::newRow("mostly cjk") << QStringLiteral("東京物語 (1953) 小津安二郎") << false;
        QTest::newRow("mostly latin with cjk") << QStringLiteral("Tokyo Story, 東京物語, a film by Ozu") << true;
        QTest::newRow("emoji") << QStringLiteral("Great 🎵🎬 fun") << true;
        QTest::newRow("emoji only") << QStringLiteral("🎵🎬") << true;
        QTest::newRow("lone high surrogate") << units({u'a', 0xD800, u'b'}) << false;
        QTest::newRow("lone low surrogate") << units({u'a', 0xDC00}) << false;
        QTest::newRow("reversed pair") << units({0xDC00, 0xD800}) << false;
        QTest::newRow("high surrogate at end") << units({u'x', u'y', 0xDBFF}) << false;
        QTest::newRow("nul inside") << units({u'a', 0, u'b'}) << true;
        QTest::newRow("byte order mark first") << units({0xFEFF, u'a', u'b', u'c'}) << true;
        QTest::newRow("noncharacters") << units({u'a', 0xFFFE, 0xFFFF, 0xFDD0, u'b', u'c', u'd', u'e'}) << true;
        QTest::newRow("replacement character") << units({u'a', 0xFFFD, u'b', u'c'}) << true;
        QTest::newRow("line endings") << QStringLiteral("one\r\ntwo\rthree\nfour") << true;
        QTest::newRow("letters that fold") << QStringLiteral("KELVIN \u212A \u017F \u00DF \u0130 \u03A3\u03C2") << true;
        QTest::newRow("digits and signs") << QStringLiteral("0123456789 +-.,;:!?#$%&'()*/<=>@[]^_`{|}~") << true;
    }
    // The text reads back as it was given, and writes out as QString::toUtf8 writes it (an unpaired
    // surrogate as "?"); the bytes of that read back as the same value as QString::fromUtf8 gives.
    void fromString()
    {
        QFETCH(QString, text);
        QFETCH(bool, utf8);
        const CompactText compact(text);
        QCOMPARE(compact.isEmpty(), text.isEmpty());
        QCOMPARE(compact.isUtf8(), utf8);
        QCOMPARE(compact.toString(), text);
        QCOMPARE(QString(compact), text);
        QVERIFY(compact == text);
        QVERIFY(text == compact);
        QVERIFY(!(compact != text));
        QCOMPARE(compact.toUtf8(), text.toUtf8());
        QCOMPARE(written(compact), text.toUtf8());
        if (utf8)
            QCOMPARE(compact.utf8(), QByteArrayView(text.toUtf8()));
        else if (!text.isEmpty())
            QCOMPARE(compact.utf16(), QStringView(text));
        // Never larger than the text in UTF-16.
        QVERIFY(compact.utf8().size() + compact.utf16().size() * 2 <= text.size() * 2);

        // The summary of its units, asked twice (worked out, then kept).
        QCOMPARE(compact.foldedUnits(), foldedUnitsOf(text));
        QCOMPARE(compact.foldedUnits(), foldedUnitsOf(text));

        const CompactText read = CompactText::fromUtf8(text.toUtf8());
        QCOMPARE(read.toString(), QString::fromUtf8(text.toUtf8()));
        QCOMPARE(read.foldedUnits(), foldedUnitsOf(read.toString()));
        QVERIFY(read == CompactText(QString::fromUtf8(text.toUtf8())));
        QCOMPARE(read.toUtf8(), QString::fromUtf8(text.toUtf8()).toUtf8());

        CompactText copy = compact;
        QVERIFY(copy == compact);
        copy = QStringLiteral("other");
        QVERIFY(copy != compact);
        QCOMPARE(compact.toString(), text);
        copy.clear();
        QVERIFY(copy.isEmpty());
        QVERIFY(copy.toString().isNull());
    }

    void fromUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("plain text") << true;
        QTest::newRow("accented") << QByteArray("Zo\xC3\xAB caf\xC3\xA9") << true;
        QTest::newRow("cjk") << QByteArray("\xE6\x9D\xB1\xE4\xBA\xAC") << true;
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\x8E\xB5!") << true;
        QTest::newRow("highest") << QByteArray("\xF4\x8F\xBF\xBF") << true;
        QTest::newRow("nul inside") << QByteArray("a\0b", 3) << true;
        QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF" "abc") << true;
        QTest::newRow("two byte order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "abc") << true;
        QTest::newRow("byte order mark inside") << QByteArray("ab\xEF\xBB\xBF" "c") << true;
        QTest::newRow("noncharacters") << QByteArray("\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90xyz") << true;
        QTest::newRow("replacement character") << QByteArray("\xEF\xBF\xBDxyz") << true;
        QTest::newRow("truncated at end") << QByteArray("abc\xC3") << false;
        QTest::newRow("truncated inside") << QByteArray("a\xE6\x9D" "bcd") << false;
        QTest::newRow("stray continuation") << QByteArray("a\x80" "b") << false;
        QTest::newRow("overlong two") << QByteArray("\xC0\x80xyz") << false;
        QTest::newRow("overlong three") << QByteArray("\xE0\x80\x80xyz") << false;
        QTest::newRow("overlong four") << QByteArray("\xF0\x80\x80\x80xyz") << false;
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80xyz") << false;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80xyz") << false;
        QTest::newRow("no lead F5") << QByteArray("\xF5\x80\x80\x80xyz") << false;
        QTest::newRow("byte FF") << QByteArray("ab\xFF" "cd") << false;
        QTest::newRow("invalid in cjk") << QByteArray("\xE6\x9D\xB1\xFF\xE4\xBA\xAC\xE6\x9D\xB1") << false;
        QTest::newRow("latin1 bytes") << QByteArray("caf\xE9 cr\xE8me") << false;
    }
    // Read from a document: the value is what QString::fromUtf8 made of the bytes (a bad sequence
    // becomes U+FFFD), and writing it out gives what that QString gave.
    void fromUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const QString decoded = QString::fromUtf8(bytes);
        QCOMPARE(CompactText::utf16SizeOfValidUtf8(bytes) >= 0, valid);
        const CompactText compact = CompactText::fromUtf8(bytes);
        QCOMPARE(compact.toString(), decoded);
        QVERIFY(compact == CompactText(decoded));
        QCOMPARE(compact.toUtf8(), decoded.toUtf8());
        QCOMPARE(written(compact), decoded.toUtf8());
        QCOMPARE(compact.foldedUnits(), foldedUnitsOf(decoded));
        // Valid UTF-8 reads back as it was, but for a byte order mark at the start, which
        // QString::fromUtf8 drops.
        if (valid && !bytes.startsWith("\xEF\xBB\xBF")) {
            QCOMPARE(decoded.toUtf8(), bytes);
            if (compact.isUtf8())
                QCOMPARE(compact.utf8(), QByteArrayView(bytes));
        }
    }

    // Random bytes, most of them near the edges of what UTF-8 allows, against Qt's own decoder.
    void randomBytesMatchQt()
    {
        QRandomGenerator random(2024);
        const unsigned char pool[] = {'a', ' ', 0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                      0xC2, 0xDF, 0xE0, 0xE6, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFE, 0xFF, 0xBB};
        for (int round = 0; round < 20000; ++round) {
            // Now and then a byte order mark first, or a run of ASCII the reader takes eight at a time.
            QByteArray bytes = random.bounded(16) == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
            if (random.bounded(4) == 0)
                bytes.append(QByteArray(int(random.bounded(20)), 'x'));
            const int length = int(random.bounded(12));
            for (int i = 0; i < length; ++i)
                bytes.append(char(random.bounded(4) == 0 ? char(random.bounded(256))
                                                         : char(pool[random.bounded(int(sizeof pool))])));
            const QString decoded = QString::fromUtf8(bytes);
            const CompactText compact = CompactText::fromUtf8(bytes);
            if (compact.toString() != decoded || written(compact) != decoded.toUtf8()
                || !(compact == CompactText(decoded)) || compact.foldedUnits() != foldedUnitsOf(decoded))
                QFAIL(qPrintable(QStringLiteral("bytes %1").arg(QString::fromLatin1(bytes.toHex(' ')))));
        }
    }

    // One text copied, read and dropped on several threads at once stays whole.
    void sharedBetweenThreads()
    {
        const QString text = QStringLiteral("Émile's quiet garden, ").repeated(20);
        const CompactText shared(text);
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 20000; ++i) {
                    CompactText copy = shared;
                    if (i % 1000 == 0 && copy.toString() != text)
                        ++wrong;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(shared.toString(), text);
    }

    // A read's interner gives every text as decoding gives it, in both forms, and shares one value
    // between equal texts up to the most it holds, however many texts come before (its table
    // grows with them); later new texts are decoded on their own.
    void internerSharesEqualTextsUpToItsMost()
    {
        TextInterner interner;
        const int distinct = int(TextInterner::kMostShared) + 500;
        const auto nth = [](int i) { return QByteArray("Genre \xc3\xa9 ") + QByteArray::number(i); };
        std::vector<QString> first(static_cast<size_t>(distinct));
        for (int i = 0; i < distinct; ++i) {
            first[size_t(i)] = interner.text(nth(i));
            QCOMPARE(first[size_t(i)], QString::fromUtf8(nth(i)));
            QCOMPARE(interner.compact(nth(i)), CompactText::fromUtf8(nth(i)));
        }
        QCOMPARE(interner.size(), TextInterner::kMostShared);
        int shared = 0;
        for (int i = 0; i < distinct; ++i) {
            const QString again = interner.text(nth(i));
            QCOMPARE(again, QString::fromUtf8(nth(i)));
            QCOMPARE(interner.compact(nth(i)).toString(), again);
            if (again.constData() == first[size_t(i)].constData())
                ++shared;
            else
                QVERIFY2(i >= TextInterner::kMostShared, qPrintable(again));
        }
        QCOMPARE(shared, int(TextInterner::kMostShared));
        // Empty and long texts are decoded as they stand.
        QCOMPARE(interner.text(QByteArrayView()), QString());
        const QByteArray longText(int(TextInterner::kLongestShared) + 1, 'x');
        QCOMPARE(interner.text(longText), QString::fromLatin1(longText));
    }
};

QTEST_GUILESS_MAIN(TestCompactText)
#include "tst_CompactText.moc"
