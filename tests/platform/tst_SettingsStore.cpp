#include "SettingsStore.h"

#include "Bounded.h"
#include "StandingAtName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QtTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("cfg/settings.xml")); }

private slots:
    void init()
    {
        QFile::remove(path());
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void valuesKeepTheirKindInAFreshStore_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("data");
        QTest::newRow("text") << int(SettingsValue::Text) << QVariant(QStringLiteral("a <b> & \"c\"\t\u00e9\u263A"));
        QTest::newRow("text with control chars") << int(SettingsValue::Text) << QVariant(QString::fromUtf16(u"x\u0001\u0000y", 4));
        QTest::newRow("empty text") << int(SettingsValue::Text) << QVariant(QString(""));
        QTest::newRow("int32") << int(SettingsValue::Int32) << QVariant(qint32(-2147483647 - 1));
        QTest::newRow("int64") << int(SettingsValue::Int64) << QVariant(qint64(9223372036854775807LL));
        QTest::newRow("double") << int(SettingsValue::Double) << QVariant(0.1 + 0.2);
        QTest::newRow("tiny double") << int(SettingsValue::Double) << QVariant(-4.9e-324);
        QTest::newRow("bool") << int(SettingsValue::Boolean) << QVariant(true);
        QTest::newRow("bytes") << int(SettingsValue::Binary) << QVariant(QByteArray("\0\x01\xff\x80%", 5));
        QTest::newRow("multi") << int(SettingsValue::MultiText) << QVariant(QStringList{"a", "", "b c"});
        QTest::newRow("a blank") << int(SettingsValue::Text) << QVariant(QStringLiteral(" "));
        QTest::newRow("blanks around") << int(SettingsValue::Text) << QVariant(QStringLiteral("  x  "));
        QTest::newRow("multi with blanks") << int(SettingsValue::MultiText) << QVariant(QStringList{" ", "", "  ", "a"});
    }

    void valuesKeepTheirKindInAFreshStore()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, data);
        const SettingsValue v{static_cast<SettingsValue::Kind>(kind), data};
        {
            SettingsStore store(path());
            QVERIFY(store.writeValue(QStringLiteral("A\\B"), QStringLiteral("Name"), v));
            QCOMPARE(*store.readValue(QStringLiteral("a\\b"), QStringLiteral("NAME")), v);
        }
        SettingsStore fresh(path());
        const auto back = fresh.readValue(QStringLiteral("A\\B"), QStringLiteral("name"));
        QVERIFY(back.has_value());
        QCOMPARE(int(back->kind), kind);
        QCOMPARE(back->data, data);
        QCOMPARE(back->data.typeId(), data.typeId());
    }

    void fileIsOwnerOnly()
    {
        SettingsStore store(path());
        QVERIFY(store.writeValue(QString(), QStringLiteral("x"), {SettingsValue::Text, QStringLiteral("y")}));
        QCOMPARE(QFile::permissions(path()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    void keysAndEntries()
    {
        SettingsStore store(path());
        QVERIFY(!store.keyExists(QStringLiteral("App")));
        QVERIFY(!store.readKey(QStringLiteral("App")).has_value());
        QVERIFY(!store.readValue(QStringLiteral("App"), QStringLiteral("v")).has_value());
        QVERIFY(store.deleteValue(QStringLiteral("App"), QStringLiteral("v"))); // nothing to delete: no error
        QVERIFY(!QFile::exists(path()));
        QVERIFY(store.createKey(QStringLiteral("App\\Sub\\Deep")));
        QVERIFY(store.writeValue(QStringLiteral("App\\Sub"), QStringLiteral("v"), {SettingsValue::Int32, 1}));
        QVERIFY(store.writeValue(QStringLiteral("App"), QStringLiteral("Sub"), {SettingsValue::Int32, 2}));
        QVERIFY(store.deleteEntry(QStringLiteral("app"), QStringLiteral("SUB")));
        QVERIFY(!store.keyExists(QStringLiteral("App\\Sub")));
        QVERIFY(!store.readValue(QStringLiteral("App"), QStringLiteral("Sub")).has_value());

        // Replacing a sub-key drops a value of the same name and keeps the key's position.
        SettingsKey first(QStringLiteral("First"));
        first.setValue(QStringLiteral("n"), SettingsValue::Int64, qint64(1));
        QVERIFY(store.replaceSubKey(QStringLiteral("App"), first));
        QVERIFY(store.createKey(QStringLiteral("App\\Second")));
        QVERIFY(store.writeValue(QStringLiteral("App"), QStringLiteral("first"), {SettingsValue::Text, QStringLiteral("x")}));
        SettingsKey replacement(QStringLiteral("FIRST"));
        replacement.addSubKey(QStringLiteral("inner"));
        QVERIFY(store.replaceSubKey(QStringLiteral("App"), replacement));
        const SettingsKey app = *SettingsStore(path()).readKey(QStringLiteral("App"));
        QCOMPARE(app.valueCount(), 0);
        QCOMPARE(app.subKeyCount(), 2);
        QCOMPARE(app.subKeyAt(0).name(), QStringLiteral("FIRST"));
        QVERIFY(app.subKeyAt(0).subKey(QStringLiteral("INNER")));
        QVERIFY(!app.subKeyAt(0).value(QStringLiteral("n")));
    }

    // Each step is "+name=value" (write a value, and a sub-key of the name holding it) or "-name"
    // (delete the entry); the key read back from the file holds entries in this order.
    void namesMatchAndKeepTheirOrderThroughTheFile_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("entries in the order added")
            << QStringList{"+c=1", "+a=2", "+b=3"} << QStringList{"c=1", "a=2", "b=3"};
        QTest::newRow("another letter case replaces in place")
            << QStringList{"+Alpha=1", "+beta=2", "+ALPHA=3"} << QStringList{"Alpha=3", "beta=2"};
        QTest::newRow("umlaut in both cases is one name")
            << QStringList{"+\u00c4=1", "+x=2", "+\u00e4=3"} << QStringList{"\u00c4=3", "x=2"};
        QTest::newRow("sharp s and SS are two names")
            << QStringList{"+\u00df=1", "+SS=2", "+ss=3"} << QStringList{"\u00df=1", "SS=3"};
        QTest::newRow("outside the basic plane")
            << QStringList{"+\U00010400=1", "+\U00010428=2"} << QStringList{"\U00010400=2"};
        QTest::newRow("removed, then the later ones still found")
            << QStringList{"+a=1", "+b=2", "+c=3", "-A", "+B=4", "+C=5", "+a=6"}
            << QStringList{"b=4", "c=5", "a=6"};
        QTest::newRow("a missing name removes nothing")
            << QStringList{"+a=1", "-z", "+A=2"} << QStringList{"a=2"};
        QStringList listSteps, listExpected;
        for (int i = 0; i < 12; ++i) {
            listSteps << QStringLiteral("+%1=%2").arg(i).arg(100 + i);
            listExpected << QStringLiteral("%1=%2").arg(i).arg(100 + i);
        }
        QTest::newRow("a list of dictionaries in its order") << listSteps << listExpected;
        // Longer keys are searched otherwise than short ones: the same rules across that length.
        QStringList longSteps, longExpected;
        for (int i = 0; i < 10; ++i)
            longSteps << QStringLiteral("+n%1=%1").arg(i);
        longSteps << "-N3" << "+N9=90" << "+n3=30" << "-n0" << "-n1" << "+N1=10" << "+\u00c4=5" << "+\u00e4=6"
                  << "+\u00df=7" << "+SS=8";
        longExpected << "n2=2" << "n4=4" << "n5=5" << "n6=6" << "n7=7" << "n8=8" << "n9=90" << "n3=30"
                     << "N1=10" << "\u00c4=6" << "\u00df=7" << "SS=8";
        QTest::newRow("a long key: removed, replaced, added again") << longSteps << longExpected;
    }

    void namesMatchAndKeepTheirOrderThroughTheFile()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        {
            SettingsStore store(path());
            for (const QString& step : steps) {
                const QString name = step.mid(1).section(u'=', 0, 0);
                if (step.startsWith(u'-')) {
                    QVERIFY(store.deleteValue(QStringLiteral("K\\Values"), name));
                    QVERIFY(store.deleteEntry(QStringLiteral("K\\Keys"), name));
                    continue;
                }
                const int n = step.section(u'=', 1).toInt();
                QVERIFY(store.writeValue(QStringLiteral("K\\Values"), name, {SettingsValue::Int32, n}));
                QVERIFY(store.writeValue(QStringLiteral("K\\Keys\\") + name, QStringLiteral("n"), {SettingsValue::Int32, n}));
            }
        }
        const SettingsKey back = *SettingsStore(path()).readKey(QStringLiteral("K"));
        const SettingsKey& values = *back.subKey(QStringLiteral("values"));
        const SettingsKey& keys = *back.subKey(QStringLiteral("KEYS"));
        QStringList gotValues, gotKeys;
        for (qsizetype i = 0; i < values.valueCount(); ++i)
            gotValues << values.valueNameAt(i) + u'=' + QString::number(values.valueAt(i).data.toInt());
        for (qsizetype i = 0; i < keys.subKeyCount(); ++i)
            gotKeys << keys.subKeyAt(i).name() + u'='
                           + QString::number(keys.subKeyAt(i).value(QStringLiteral("N"))->data.toInt());
        QCOMPARE(gotValues, expected);
        QCOMPARE(gotKeys, expected);
        // Each entry is found by each spelling the steps used.
        for (const QString& step : steps) {
            const QString name = step.mid(1).section(u'=', 0, 0);
            QCOMPARE(bool(values.value(name)), bool(keys.subKey(name)));
        }
    }

    // Every character against its other cases: one entry exactly when sameName says one name, in
    // a short key and in a long one.
    void namesFallTogetherExactlyWhenSameNameSaysSo_data()
    {
        QTest::addColumn<int>("others");
        QTest::newRow("short key") << 0;
        QTest::newRow("long key") << 10;
    }

    void namesFallTogetherExactlyWhenSameNameSaysSo()
    {
        QFETCH(int, others);
        SettingsKey filled;
        for (int i = 0; i < others; ++i) {
            filled.setValue(QStringLiteral("other %1").arg(i), SettingsValue::Int32, i);
            filled.addSubKey(QStringLiteral("other %1").arg(i));
        }
        for (char32_t c = 1; c <= 0x1FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const QString name = QString::fromUcs4(&c, 1);
            if (name.toUpper() == name && name.toLower() == name && name.toCaseFolded() == name)
                continue; // a character without other cases
            for (const QString& other : {name.toUpper(), name.toLower(), name.toCaseFolded(),
                                         QStringLiteral("x") + name.toUpper()}) {
                SettingsKey key = filled;
                key.setValue(name, SettingsValue::Int32, 1);
                key.addSubKey(name);
                key.setValue(other, SettingsValue::Int32, 2);
                key.addSubKey(other);
                const qsizetype want = others + (SettingsKey::sameName(name, other) ? 1 : 2);
                if (key.valueCount() != want || key.subKeyCount() != want)
                    QFAIL(qPrintable(QStringLiteral("U+%1 against \"%2\"").arg(uint(c), 4, 16, QChar(u'0')).arg(other)));
            }
        }
    }

    void failedWriteLeavesEverythingAsItWas()
    {
        SettingsStore store(path());
        QVERIFY(store.writeValue(QString(), QStringLiteral("k"), {SettingsValue::Text, QStringLiteral("old")}));
        // Put a folder where the file must go: the new file cannot be moved into place.
        QVERIFY(QFile::remove(path()));
        QVERIFY(QDir().mkpath(path() + QStringLiteral("/blocker")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Settings: could not write")));
        QVERIFY(!store.writeValue(QString(), QStringLiteral("k"), {SettingsValue::Text, QStringLiteral("new")}));
        QVERIFY(!store.lastError().isEmpty());
        QCOMPARE(store.readValue(QString(), QStringLiteral("k"))->data.toString(), QStringLiteral("old"));
        QVERIFY(QDir(path()).removeRecursively());
    }

    void unreadableFileIsSetAsideNotOverwritten()
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<settings><key name=\"x\">"); // truncated
        f.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be read")));
        SettingsStore store(path());
        QVERIFY(!store.keyExists(QStringLiteral("x")));
        QVERIFY(store.writeValue(QString(), QStringLiteral("k"), {SettingsValue::Int32, 5}));
        const QStringList aside = QDir(QFileInfo(path()).absolutePath())
                                      .entryList({QStringLiteral("settings.xml.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(path()).absolutePath() + QLatin1Char('/') + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("<settings><key name=\"x\">"));
        kept.close();
        kept.remove();
        QCOMPARE(SettingsStore(path()).readValue(QString(), QStringLiteral("k"))->data.toInt(), 5);
    }

    void onlyARegularFileIsRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        QTest::newRow("named pipe") << "fifo" << false;
        QTest::newRow("link to /dev/zero") << "zero" << false;
        QTest::newRow("far too large") << "huge" << false;
        QTest::newRow("link to a settings file") << "link" << true;
    }

    // A named pipe at the path held the start in open() for ever; a link to /dev/zero read until
    // memory ran out. Such a file is unreadable: the store starts empty and sets it aside at the
    // first write, which leaves a regular file in its place.
    void onlyARegularFileIsRead()
    {
        QFETCH(QString, kind);
        QFETCH(bool, read);
        const QString folder = QFileInfo(path()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        const QString real = m_dir.filePath(QStringLiteral("real.xml"));
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path()));
        } else if (kind == QLatin1String("huge")) {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<settings format=\"1\">");
            // Sparse: three gigabytes that take no room on the disk.
            QVERIFY(file.resize(qint64(3) << 30));
            file.close();
        } else {
            QVERIFY(SettingsStore(real).writeValue(QString(), QStringLiteral("x"), {SettingsValue::Text, QStringLiteral("b")}));
            QVERIFY(QFile::link(real, path()));
        }
        const auto asideFiles = [&] {
            return QDir(folder).entryList({QStringLiteral("settings.xml.unreadable-*")},
                                          QDir::Files | QDir::System | QDir::Hidden);
        };
        QVERIFY(TestSupport::RunBounded([&] {
            if (!read)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be read")));
            SettingsStore store(path());
            QCOMPARE(store.readValue(QString(), QStringLiteral("x")).has_value(), read);
            QVERIFY(store.writeValue(QString(), QStringLiteral("k"), {SettingsValue::Int32, 5}));
            QCOMPARE(asideFiles().size(), read ? 0 : 1);
            QCOMPARE(SettingsStore(path()).readValue(QString(), QStringLiteral("k"))->data.toInt(), 5);
            if (!read)
                QVERIFY(QFileInfo(path()).isFile() && !QFileInfo(path()).isSymLink());
        }, {10, qint64(64) << 20, qint64(256) << 20}));
        for (const QString& name : asideFiles())
            QFile::remove(folder + QLatin1Char('/') + name);
        QFile::remove(path());
        QFile::remove(real);
    }

    void onlyALockFileIsTakenAtTheLockName_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<bool>("locked"); // the write took the lock
        for (const QString& thing : TestSupport::ThingsAtALockName())
            QTest::newRow(qPrintable(thing)) << thing << (thing == QLatin1String("nothing") || thing == QLatin1String("ended lock"));
        // Taken as any lock file is.
        QTest::newRow("link to an ended lock") << QStringLiteral("link to an ended lock") << true;
        QTest::newRow("small file at rmlock beside a killed lock") << QStringLiteral("small file at rmlock beside a killed lock") << true;
        // No lock file: the first read whole at every try for 5 s, the second waited for for ever.
        for (const char* thing : {"large file", "link to a large file", "named pipe at rmlock beside a killed lock"})
            QTest::newRow(thing) << QString::fromLatin1(thing) << false;
        // Another running program writes its settings: waited for, as long as it takes (up to 5 s).
        QTest::newRow("a writer holding it") << QStringLiteral("held") << true;
    }

    // A named pipe or a link to /dev/zero at the lock's name, or a named pipe beside a stale lock
    // where QLockFile takes it over, held every write (and so the start) for ever, a folder held
    // each write 5 s, and a large file there cost its size at every try for 5 s. Anything but a
    // lock file there is left as it stands and the write goes on at once without the lock; a lock
    // left by a program that was killed is taken over, and one held is waited for.
    void onlyALockFileIsTakenAtTheLockName()
    {
        QFETCH(QString, thing);
        QFETCH(bool, locked);
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        const QString lock = path() + QStringLiteral(".lock");
        const bool held = thing == QLatin1String("held");
        if (!held)
            QVERIFY(TestSupport::PutAtLockName(lock, thing));
        const auto remove = qScopeGuard([&lock] {
            if (!QFile::remove(lock))
                QDir().rmdir(lock);
            QFile::remove(lock + QStringLiteral(".target"));
            QFile::remove(lock + QStringLiteral(".rmlock"));
        });
        // Far less memory than the large file: a write that reads it whole fails.
        QVERIFY(TestSupport::RunBounded([&] {
            if (!locked)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not lock .*writing without the lock")));
            // The other writer holds the lock from before this write to a while into it.
            constexpr int kHeldMs = 500;
            QSemaphore taken;
            std::unique_ptr<QThread> writer;
            if (held) {
                writer.reset(QThread::create([&lock, &taken] {
                    QLockFile other(lock);
                    taken.release(other.tryLock(0) ? 1 : 2);
                    QThread::msleep(kHeldMs);
                }));
                writer->start();
                taken.acquire();
                QVERIFY(!taken.tryAcquire());
            }
            QElapsedTimer took;
            took.start();
            SettingsStore store(path());
            QVERIFY(store.writeValue(QStringLiteral("App"), QStringLiteral("k"), {SettingsValue::Int32, 7}));
            if (held) {
                QVERIFY2(took.elapsed() >= kHeldMs * 4 / 5, qPrintable(QString::number(took.elapsed())));
                writer->wait();
            } else {
                // Nothing was waited for: a write that waited for the lock at a thing that is no
                // lock file would wait the store's 5 s for it. Quiet, the write takes under 5 ms.
                // Not scaled: that wait is the same in the sanitizer build.
                QVERIFY2(took.elapsed() < 4000, qPrintable(QString::number(took.elapsed())));
            }
            QCOMPARE(SettingsStore(path()).readValue(QStringLiteral("App"), QStringLiteral("k"))->data.toInt(), 7);
        }, {8, qint64(64) << 20, qint64(64) << 20}));
        QVERIFY(TestSupport::StandsAtLockName(lock, thing));
        // A lock taken is given back: its file goes.
        if (locked)
            QVERIFY(!QFileInfo::exists(lock));
    }

    void unknownKindsSurviveASave()
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<settings format=\"1\"><key name=\"A\"><value name=\"future\" kind=\"42\">x%20y</value></key></settings>");
        f.close();
        {
            SettingsStore store(path());
            QVERIFY(store.writeValue(QStringLiteral("A"), QStringLiteral("other"), {SettingsValue::Int32, 1}));
        }
        const auto v = SettingsStore(path()).readValue(QStringLiteral("A"), QStringLiteral("future"));
        QVERIFY(v.has_value());
        QCOMPARE(int(v->kind), 42);
        QCOMPARE(v->data.toString(), QStringLiteral("x y"));
    }

    void twoRunningCopiesKeepEachOthersChanges()
    {
        SettingsStore a(path());
        SettingsStore b(path());
        QVERIFY(a.writeValue(QStringLiteral("App"), QStringLiteral("SetByA"), {SettingsValue::Text, QStringLiteral("a")}));
        QVERIFY(b.writeValue(QStringLiteral("App"), QStringLiteral("SetByB"), {SettingsValue::Text, QStringLiteral("b")}));
        QCOMPARE(a.readValue(QStringLiteral("App"), QStringLiteral("SetByB"))->data.toString(), QStringLiteral("b"));
        QVERIFY(a.writeValue(QStringLiteral("App"), QStringLiteral("Again"), {SettingsValue::Int32, 1}));
        QVERIFY(b.deleteValue(QStringLiteral("App"), QStringLiteral("SetByA")));
        QVERIFY(!a.readValue(QStringLiteral("App"), QStringLiteral("SetByA")).has_value());
        const SettingsKey app = *SettingsStore(path()).readKey(QStringLiteral("App"));
        QCOMPARE(app.valueCount(), 2);
        QCOMPARE(app.value(QStringLiteral("SetByB"))->data.toString(), QStringLiteral("b"));
        QCOMPARE(app.value(QStringLiteral("Again"))->data.toInt(), 1);
    }

    void aBurstInOneTurnOfTheLoopIsOneWrite()
    {
        SettingsStore store(path());
        SettingsStore other(path());
        QVERIFY(store.writeValue(QString(), QStringLiteral("before"), {SettingsValue::Int32, 0}));
        const QDateTime written = QFileInfo(path()).lastModified();
        bool fileUnchangedDuringBurst = false;
        bool readBackDuringBurst = false;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            for (int i = 0; i < 50; ++i)
                store.writeValue(QStringLiteral("Burst"), QStringLiteral("v%1").arg(i), {SettingsValue::Int32, i});
            fileUnchangedDuringBurst = !other.keyExists(QStringLiteral("Burst"))
                                       && QFileInfo(path()).lastModified() == written;
            readBackDuringBurst = store.readValue(QStringLiteral("Burst"), QStringLiteral("v49"))->data.toInt() == 49;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        loop.exec();
        QVERIFY(fileUnchangedDuringBurst);
        QVERIFY(readBackDuringBurst);
        QCOMPARE(other.readKey(QStringLiteral("Burst"))->valueCount(), 50);
        QCOMPARE(other.readValue(QString(), QStringLiteral("before"))->data.toInt(), 0);
    }

    void threadsDoNotLoseWrites()
    {
        auto store = std::make_shared<SettingsStore>(path());
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back(QThread::create([store, t] {
                for (int i = 0; i < 25; ++i) {
                    store->writeValue(QStringLiteral("T"), QStringLiteral("t%1-%2").arg(t).arg(i),
                                      {SettingsValue::Int32, i});
                    store->readKey(QStringLiteral("T"));
                }
            }));
            threads.back()->start();
        }
        for (auto& th : threads)
            QVERIFY(th->wait(60000));
        QCOMPARE(SettingsStore(path()).readKey(QStringLiteral("T"))->valueCount(), 100);
    }

    void twoStoresWritingAtOnceLoseNothing()
    {
        auto a = std::make_shared<SettingsStore>(path());
        auto b = std::make_shared<SettingsStore>(path());
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            std::shared_ptr<SettingsStore> store = t % 2 ? a : b;
            threads.emplace_back(QThread::create([store, t] {
                for (int i = 0; i < 25; ++i)
                    store->writeValue(QStringLiteral("T"), QStringLiteral("t%1-%2").arg(t).arg(i), {SettingsValue::Int32, i});
            }));
            threads.back()->start();
        }
        for (auto& th : threads)
            QVERIFY(th->wait(60000));
        QCOMPARE(SettingsStore(path()).readKey(QStringLiteral("T"))->valueCount(), 100);
        QCOMPARE(a->readKey(QStringLiteral("T"))->valueCount(), 100);
    }
};

QTEST_MAIN(TestSettingsStore)
#include "tst_SettingsStore.moc"
