#include "CorePreferences.h"
#include "Dictionary.h"
#include "ExtensionDate.h"
#include "SettingsStore.h"
#include "XMLExtension.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QtTest>

#include <limits>
#include <memory>
#include <vector>

using namespace CorePreferences;

class TestCorePreferences : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_round = 0;
    QString m_path;

    std::shared_ptr<SettingsStore> freshStore() const { return std::make_shared<SettingsStore>(m_path); }
    // Reads everything again from the file, as the next start of the program would.
    void reopen() { SetStore(freshStore()); }
    std::optional<SettingsValue> raw(const QString& key) const
    {
        return Store()->readValue(ApplicationKeyPath(), key);
    }
    void writeRaw(const QString& key, SettingsValue::Kind kind, const QVariant& data)
    {
        QVERIFY(Store()->writeValue(ApplicationKeyPath(), key, {kind, data}));
    }
    void listOfTwelve(QList<Dictionary>& list)
    {
        for (int i = 0; i < 12; ++i)
            list.append(Dictionary{{QStringLiteral("n"), i}});
    }

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("round%1/settings.xml").arg(++m_round));
        ResetForTesting();
        SetStore(freshStore());
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void firstRunAnswersDefaults()
    {
        Load();
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("ProxyPort")), 80.0);
        QCOMPARE(GetPrefsBoolValue(QStringLiteral("CheckUpdatesAtStartup")), true);
        QCOMPARE(GetPrefsStrValue(QStringLiteral("SoftwareUpdateLastMsg")), QStringLiteral("Not checked."));
        const QString none = QStringLiteral("NeverRegistered");
        QCOMPARE(GetPrefsBoolValue(none), false);
        QCOMPARE(GetPrefsNumberValue(none), 0.0);
        QCOMPARE(GetPrefsStrValue(none), QString());
        QCOMPARE(GetPrefsColorValue(none), QColor(0, 0, 0));
        QCOMPARE(GetPrefsBinaryValue(none), QByteArray());
        QVERIFY(!GetPrefsDateValue(none).isValid());
        QVERIFY(!GetPrefsDictionaryValue(none).has_value());
        QVERIFY(GetPrefsDictionariesValue(none).isEmpty());
        QVERIFY(GetPrefsStrArrayValue(none).isEmpty());
        // Load itself stores one flag, so the application key exists afterwards.
        QVERIFY(QFile::exists(m_path));
        QCOMPARE(raw(QStringLiteral("NSApplicationShowExceptions"))->data, QVariant(true));
    }

    void beforeLoadOnlyDefaultsAnswer()
    {
        QVERIFY(!HasInitialized());
        SetPrefsValue(QStringLiteral("ShowDebugMenu"), true); // setters write before Load
        SetPrefsValue(QStringLiteral("Name"), QStringLiteral("stored"));
        QCOMPARE(GetPrefsBoolValue(QStringLiteral("ShowDebugMenu"), QString(), true), true);
        QCOMPARE(GetPrefsBoolValue(QStringLiteral("ShowDebugMenu"), QString(), false), false);
        QCOMPARE(GetPrefsStrValue(QStringLiteral("Name")), QString());
        QVERIFY(!GetPrefsDefaultValue(QStringLiteral("ProxyPort")).isValid());
        const QDateTime fallback(QDate(2000, 1, 1), QTime(0, 0));
        QCOMPARE(GetPrefsDateValue(QStringLiteral("Name"), fallback), fallback);
        Load();
        QCOMPARE(GetPrefsStrValue(QStringLiteral("Name")), QStringLiteral("stored"));
        QCOMPARE(GetPrefsDefaultValue(QStringLiteral("ProxyPort")).toLongLong(), 80);
    }

    void loadRunsHooksOnceAndSaveStoresVersion()
    {
        QStringList calls;
        LocalPreferencesHooks hooks;
        hooks.SetupLocalDefaults = [&] {
            calls << QStringLiteral("setup:%1").arg(HasInitialized());
            SetPrefsDefaultValue(QStringLiteral("ProductKey"), QStringLiteral("product"));
        };
        hooks.LoadLocalPreferences = [&] { calls << QStringLiteral("load:%1").arg(HasInitialized()); };
        hooks.SaveLocalPreferences = [&] { calls << QStringLiteral("save"); };
        SetLocalPreferencesHooks(hooks);
        SetVersionTextProvider([] { return QStringLiteral("3.2.1"); });
        Load();
        SetPrefsDefaultValue(QStringLiteral("ProxyPort"), qint64(8080));
        Load(); // does nothing: the default changed after loading stays
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("ProxyPort")), 8080.0);
        QCOMPARE(GetPrefsStrValue(QStringLiteral("ProductKey")), QStringLiteral("product"));
        Save();
        QCOMPARE(calls, QStringList({"setup:0", "load:1", "save"}));
        reopen();
        QCOMPARE(GetPrefsStrValue(QStringLiteral("LastVersion")), QStringLiteral("3.2.1"));
    }

    void scalarsReadBackExactlyFromAFreshStore()
    {
        Load();
        const QDateTime when(QDate(2023, 11, 5), QTime(22, 7, 9), QTimeZone(-(3 * 3600 + 1800)));
        const QDateTime utc(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC);
        const QByteArray bytes("\0a\x7f\x80\xff%20 +", 9);
        SetPrefsValue(QStringLiteral("text"), QStringLiteral("caf\u00e9 \u263A & <x>"));
        SetPrefsValue(QStringLiteral("literal"), "plain");
        SetPrefsValue(QStringLiteral("yes"), true);
        SetPrefsValue(QStringLiteral("no"), false);
        SetPrefsValue(QStringLiteral("three"), 3.0);
        SetPrefsValue(QStringLiteral("limit"), 2147483648.0);
        SetPrefsValue(QStringLiteral("eighth"), 0.125);
        SetPrefsValue(QStringLiteral("third"), 1.0 / 3.0);
        SetPrefsValue(QStringLiteral("huge"), -1.7976931348623157e308);
        SetPrefsValue(QStringLiteral("int"), 42);
        SetPrefsValue(QStringLiteral("int64"), qint64(9007199254740993LL));
        SetPrefsValue(QStringLiteral("when"), when);
        SetPrefsValue(QStringLiteral("utc"), utc);
        SetPrefsValue(QStringLiteral("color"), QColor(12, 34, 56, 78));
        SetPrefsBinaryValue(QStringLiteral("bytes"), bytes);

        // Numbers are locale-independent text.
        QCOMPARE(raw(QStringLiteral("three"))->data.toString(), QStringLiteral("3"));
        QCOMPARE(raw(QStringLiteral("limit"))->data.toString(), QStringLiteral("2147483648"));
        QCOMPARE(raw(QStringLiteral("eighth"))->data.toString(), QStringLiteral("0.125"));
        QCOMPARE(raw(QStringLiteral("utc"))->data.toString(), QStringLiteral("1999-12-31T23:59:59Z"));

        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // decimal comma
        reopen();
        QCOMPARE(GetPrefsStrValue(QStringLiteral("TEXT")), QStringLiteral("caf\u00e9 \u263A & <x>"));
        QCOMPARE(GetPrefsStrValue(QStringLiteral("literal")), QStringLiteral("plain"));
        QCOMPARE(GetPrefsBoolValue(QStringLiteral("yes")), true);
        QCOMPARE(GetPrefsBoolValue(QStringLiteral("no")), false);
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("three")), 3.0);
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("limit")), 2147483648.0);
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("eighth")), 0.125);
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("third")), 1.0 / 3.0);
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("huge")), -1.7976931348623157e308);
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("int")), 42.0);
        QCOMPARE(GetPrefsStrValue(QStringLiteral("int64")), QStringLiteral("9007199254740993"));
        const QDateTime whenBack = GetPrefsDateValue(QStringLiteral("when"));
        QCOMPARE(whenBack, when);
        QCOMPARE(whenBack.offsetFromUtc(), when.offsetFromUtc());
        QCOMPARE(GetPrefsDateValue(QStringLiteral("utc")), utc);
        QCOMPARE(GetPrefsColorValue(QStringLiteral("color")), QColor(12, 34, 56, 78));
        QCOMPARE(GetPrefsBinaryValue(QStringLiteral("bytes")), bytes);
        QLocale::setDefault(QLocale::c());
    }

    void olderNumberTextWithDecimalComma()
    {
        Load();
        writeRaw(QStringLiteral("n"), SettingsValue::Text, QStringLiteral("2,75"));
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("n")), 2.75);
        writeRaw(QStringLiteral("n"), SettingsValue::Text, QStringLiteral("-0,5"));
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("n")), -0.5);
    }

    void removingValuesFallsBackToDefaults()
    {
        Load();
        SetPrefsDefaultValue(QStringLiteral("s"), QStringLiteral("default"));
        SetPrefsDefaultValue(QStringLiteral("b"), true);
        SetPrefsDefaultValue(QStringLiteral("n"), 7.5);
        SetPrefsDefaultValue(QStringLiteral("c"), QColor(Qt::blue));
        SetPrefsDefaultValue(QStringLiteral("bin"), QByteArray("%41"));
        SetPrefsValue(QStringLiteral("s"), QStringLiteral("x"));
        SetPrefsValue(QStringLiteral("s"), QString());
        QCOMPARE(GetPrefsStrValue(QStringLiteral("s")), QStringLiteral("default"));
        // An empty text put there by another writer reads as empty.
        writeRaw(QStringLiteral("s"), SettingsValue::Text, QString(""));
        QCOMPARE(GetPrefsStrValue(QStringLiteral("s")), QString());
        SetPrefsValue(QStringLiteral("b"), false);
        QCOMPARE(GetPrefsBoolValue(QStringLiteral("b")), false);
        SetPrefsValue(QStringLiteral("b"), false, true);
        QCOMPARE(GetPrefsBoolValue(QStringLiteral("b")), true);
        SetPrefsValue(QStringLiteral("n"), 1.0);
        SetPrefsValue(QStringLiteral("n"), 0.0, true);
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("n")), 7.5);
        SetPrefsValue(QStringLiteral("c"), QColor(Qt::red));
        SetPrefsValue(QStringLiteral("c"), QColor(), true);
        QCOMPARE(GetPrefsColorValue(QStringLiteral("c")), QColor(Qt::blue));
        SetPrefsBinaryValue(QStringLiteral("bin"), QByteArray("x"));
        SetPrefsBinaryValue(QStringLiteral("bin"), QByteArray());
        QCOMPARE(GetPrefsBinaryValue(QStringLiteral("bin")), QByteArray("%41")); // not decoded
        SetPrefsValue(QStringLiteral("d"), QDateTime::currentDateTime());
        SetPrefsValue(QStringLiteral("d"), QDateTime());
        QVERIFY(!raw(QStringLiteral("d")).has_value());
    }

    void fileSettings()
    {
        QTemporaryDir files;
        const FolderItem file(files.filePath(QStringLiteral("my file \u00e9.tk3")));
        QFile f(file.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SetPrefsValue(QStringLiteral("Doc"), file);
        QVERIFY(!GetPrefsSmartFileValue(QStringLiteral("Doc"))); // not loaded yet
        Load();
        reopen();
        QVERIFY(GetPrefsSmartFileValue(QStringLiteral("Doc")));
        QCOMPARE(GetPrefsFileValue(QStringLiteral("Doc")), file);
        QVERIFY(f.remove());
        SetPrefsValue(QStringLiteral("Doc"), file); // a file that no longer exists removes the value
        QVERIFY(!raw(QStringLiteral("Doc")).has_value());
        QVERIFY(GetPrefsFileValue(QStringLiteral("Doc")).isNull());
        SetPrefsValue(QStringLiteral("Doc"), FolderItem());
        QVERIFY(!GetPrefsSmartFileValue(QStringLiteral("Doc")));
    }

    void datesFromNumbersAndTimeStamps()
    {
        Load();
        writeRaw(QStringLiteral("legacy"), SettingsValue::Text, QStringLiteral("3000000000"));
        QCOMPARE(GetPrefsDateValue(QStringLiteral("legacy")),
                 ExtensionDate::NewDateTimeFromLegacyDateTotalSeconds(3000000000.0));
        writeRaw(QStringLiteral("legacyInt"), SettingsValue::Int64, qint64(3000000000LL));
        QCOMPARE(GetPrefsDateValue(QStringLiteral("legacyInt")),
                 ExtensionDate::NewDateTimeFromLegacyDateTotalSeconds(3000000000.0));
        writeRaw(QStringLiteral("iso"), SettingsValue::Text, QStringLiteral("2010-05-06T07:08:09+02:00"));
        QCOMPARE(GetPrefsDateValue(QStringLiteral("iso")),
                 QDateTime(QDate(2010, 5, 6), QTime(7, 8, 9), QTimeZone(7200)));
        const QDateTime fallback(QDate(2001, 2, 3), QTime(4, 5, 6));
        QCOMPARE(GetPrefsDateValue(QStringLiteral("missing"), fallback), fallback);
        // A number far beyond any calendar day is no date, as a text that is no date is.
        writeRaw(QStringLiteral("no date"), SettingsValue::Text, QStringLiteral("someday"));
        QVERIFY(!GetPrefsDateValue(QStringLiteral("no date"), fallback).isValid());
        writeRaw(QStringLiteral("huge"), SettingsValue::Double, 1e300);
        QVERIFY(!GetPrefsDateValue(QStringLiteral("huge"), fallback).isValid());
        writeRaw(QStringLiteral("nan"), SettingsValue::Double, std::numeric_limits<double>::quiet_NaN());
        QVERIFY(!GetPrefsDateValue(QStringLiteral("nan"), fallback).isValid());
        writeRaw(QStringLiteral("far"), SettingsValue::Text, QStringLiteral("1e14"));
        QVERIFY(!GetPrefsDateValue(QStringLiteral("far"), fallback).isValid());
    }

    void domainsAndCase()
    {
        Load();
        QVERIFY(Store()->writeValue(CompanyKeyPath() + QStringLiteral("\\other.domain"), QStringLiteral("Flag"),
                                    {SettingsValue::Boolean, true}));
        QVERIFY(Store()->writeValue(CompanyKeyPath() + QStringLiteral("\\other.domain"), QStringLiteral("Num"),
                                    {SettingsValue::Text, QStringLiteral("1.5")}));
        QCOMPARE(GetPrefsBoolValue(QStringLiteral("flag"), QStringLiteral("other.domain")), true);
        QCOMPARE(GetPrefsBoolValue(QStringLiteral("flag")), false);
        QCOMPARE(GetPrefsNumberValue(QStringLiteral("NUM"), QStringLiteral("OTHER.domain")), 1.5);
        SetPrefsValue(QStringLiteral("MixedCase"), QStringLiteral("v"));
        QCOMPARE(GetPrefsStrValue(QStringLiteral("mixedcase")), QStringLiteral("v"));
        SetPrefsValue(QStringLiteral("MIXEDCASE"), QStringLiteral("w"));
        QCOMPARE(GetPrefsStrValue(QStringLiteral("MixedCase")), QStringLiteral("w"));
    }

    void refusedWriteLeavesOldValueSilently()
    {
        Load();
        SetPrefsValue(QStringLiteral("k"), QStringLiteral("old"));
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QDir().mkpath(m_path + QStringLiteral("/blocker")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Settings: could not write")));
        SetPrefsValue(QStringLiteral("k"), QStringLiteral("new"));
        QCOMPARE(GetPrefsStrValue(QStringLiteral("k")), QStringLiteral("old"));
        QVERIFY(QDir(m_path).removeRecursively());
    }

    void dictionariesKeepTypesAndShape()
    {
        Load();
        Dictionary nestedEmpty;
        Dictionary d;
        d.insert(QStringLiteral("i32"), qint32(-5));
        d.insert(QStringLiteral("i64"), qint64(1) << 40);
        d.insert(QStringLiteral("text"), QStringLiteral("t"));
        d.insert(QStringLiteral("real"), 0.1);
        d.insert(QStringLiteral("flag"), true);
        d.insert(QStringLiteral("empty"), nestedEmpty.toVariant());
        d.insert(QStringLiteral("emptyArray"), QStringList());
        d.insert(QStringLiteral("ints"), QVariant::fromValue(QList<int>{3, -1}));
        d.insert(QStringLiteral("colors"), QVariant::fromValue(QList<QColor>{Qt::red}));
        d.insert(QStringLiteral("nil"), QVariant());
        SetPrefsDictionaryValue(QStringLiteral("Dict"), d);
        reopen();
        const Dictionary back = *GetPrefsDictionaryValue(QStringLiteral("dict"));
        QCOMPARE(back.value("i32").typeId(), QMetaType::Int);
        QCOMPARE(back.value("i32").toInt(), -5);
        QCOMPARE(back.value("i64").typeId(), QMetaType::LongLong);
        QCOMPARE(back.value("i64").toLongLong(), qint64(1) << 40);
        QCOMPARE(back.value("text"), QVariant(QStringLiteral("t")));
        QCOMPARE(back.value("real").toDouble(), 0.1);
        QCOMPARE(back.value("flag").toBool(), true);
        QVERIFY(!back.contains("empty"));
        QCOMPARE(Dictionary::fromVariant(back.value("emptyArray")),
                 (Dictionary{{QStringLiteral("ZuviType"), qint64(8)}}));
        QCOMPARE(back.value("ints").value<QList<qint64>>(), QList<qint64>({3, -1}));
        QCOMPARE(Dictionary::fromVariant(back.value("colors")).keyTexts(), QStringList({"ZuviType"}));
        QCOMPARE(back.value("nil"), QVariant(QString()));

        SetPrefsDictionaryValue(QStringLiteral("Empty"), Dictionary());
        QVERIFY(GetPrefsDictionaryValue(QStringLiteral("Empty"))->isEmpty());
        SetPrefsDefaultValue(QStringLiteral("Dict"), Dictionary{{QStringLiteral("d"), 1}}.toVariant());
        SetPrefsDictionaryValue(QStringLiteral("Dict"), std::nullopt);
        QCOMPARE(GetPrefsDictionaryValue(QStringLiteral("Dict"))->value("d").toInt(), 1);
    }

    void textArrays()
    {
        Load();
        const QStringList texts{QStringLiteral("b"), QStringLiteral("a"), QString(), QStringLiteral("c d")};
        SetPrefsValue(QStringLiteral("Texts"), texts);
        reopen();
        QCOMPARE(GetPrefsStrArrayValue(QStringLiteral("texts")), texts);
        SetPrefsValue(QStringLiteral("Texts"), QStringList());
        QCOMPARE(GetPrefsStrArrayValue(QStringLiteral("Texts")), QStringList());
        SetPrefsDictionaryValue(QStringLiteral("NoValues"), Dictionary{{QStringLiteral("x"), 1}});
        SetPrefsDefaultValue(QStringLiteral("NoValues"),
                             Dictionary{{QStringLiteral("values"), QStringList{QStringLiteral("dflt")}}}.toVariant());
        QCOMPARE(GetPrefsStrArrayValue(QStringLiteral("NoValues")), QStringList());
        SetPrefsDefaultValue(QStringLiteral("Missing"),
                             Dictionary{{QStringLiteral("values"), QStringList{QStringLiteral("dflt")}}}.toVariant());
        QStringList copy = GetPrefsStrArrayValue(QStringLiteral("Missing"));
        QCOMPARE(copy, QStringList({"dflt"}));
        copy[0] = QStringLiteral("changed");
        QCOMPARE(GetPrefsDefaultValue_StringArray(QStringLiteral("Missing")), QStringList({"dflt"}));
        // An object array keeps only its texts.
        SetPrefsDictionaryValue(QStringLiteral("Objects"),
                                Dictionary{{QStringLiteral("values"), QVariantList{QStringLiteral("a"), 1}}});
        QCOMPARE(GetPrefsStrArrayValue(QStringLiteral("Objects")), QStringList());
    }

    void listsComeBackInNumericOrder()
    {
        Load();
        QList<Dictionary> twelve;
        listOfTwelve(twelve);
        SetPrefsDictionariesValue(QStringLiteral("List"), twelve);
        // Also when the stored sub-keys are enumerated in text order (0, 1, 10, 11, 2, ...).
        SettingsKey sorted(QStringLiteral("Sorted"));
        QStringList names;
        for (int i = 0; i < 12; ++i)
            names << QString::number(i);
        names.sort();
        for (const QString& n : names)
            sorted.addSubKey(n).setValue(QStringLiteral("n"), SettingsValue::Int32, n.toInt());
        QVERIFY(Store()->replaceSubKey(ApplicationKeyPath(), sorted));
        Dictionary holder;
        QVariantList texts;
        for (int i = 0; i < 11; ++i)
            texts << QString::number(i);
        QVERIFY(Store()->replaceSubKey(ApplicationKeyPath(), SettingsKey(QStringLiteral("Arr"))));
        SetPrefsValue(QStringLiteral("Arr"), QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
        reopen();
        for (const QString& key : {QStringLiteral("List"), QStringLiteral("Sorted")}) {
            const QList<Dictionary> back = GetPrefsDictionariesValue(key);
            QCOMPARE(back.size(), 12);
            for (int i = 0; i < 12; ++i)
                QCOMPARE(back.at(i).value("n").toInt(), i);
        }
        QCOMPARE(GetPrefsStrArrayValue(QStringLiteral("Arr")).at(10), QStringLiteral("10"));
        QCOMPARE(GetPrefsStrArrayValue(QStringLiteral("Arr")).at(2), QStringLiteral("2"));
    }

    void listsOfDictionaries()
    {
        Load();
        SetPrefsDictionariesValue(QStringLiteral("L"),
                                  QList<Dictionary>{Dictionary{{QStringLiteral("a"), 1}}, Dictionary(),
                                                    Dictionary{{QStringLiteral("c"), 3}}});
        QList<Dictionary> back = GetPrefsDictionariesValue(QStringLiteral("L"));
        QCOMPARE(back.size(), 3);
        QVERIFY(back.at(1).isEmpty());
        QCOMPARE(back.at(2).value("c").toInt(), 3);
        SetPrefsDictionariesValue(QStringLiteral("L"), std::nullopt); // leaves it
        QCOMPARE(GetPrefsDictionariesValue(QStringLiteral("L")).size(), 3);
        SetPrefsDictionariesValue(QStringLiteral("L"), QList<Dictionary>()); // removes it
        QVERIFY(!Store()->keyExists(ApplicationKeyPath() + QStringLiteral("\\L")));
        QVERIFY(GetPrefsDictionariesValue(QStringLiteral("L")).isEmpty());

        // A dictionary holding a dictionary under "0" reads back as an array of dictionaries.
        Dictionary inner{{QStringLiteral("x"), 1}};
        SetPrefsDictionaryValue(QStringLiteral("Zero"), Dictionary{{QStringLiteral("0"), inner.toVariant()}});
        const QVariantList asArray = GetPrefsDictionaryValue(QString())->value("Zero").toList();
        QCOMPARE(asArray.size(), 1);
        QCOMPARE(Dictionary::fromVariant(asArray.first()).value("x").toInt(), 1);
    }

    void failedDictionaryWriteKeepsOldSetting()
    {
        Load();
        SetPrefsDictionaryValue(QStringLiteral("D"), Dictionary{{QStringLiteral("keep"), 1}});
        SetPrefsDictionariesValue(QStringLiteral("L"), QList<Dictionary>{Dictionary{{QStringLiteral("keep"), 2}}});
        Dictionary member{{QStringLiteral("m"), 1}};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not a dictionary")));
        SetPrefsDictionaryValue(QStringLiteral("D"),
                                Dictionary{{QStringLiteral("new"), 1},
                                           {QStringLiteral("arr"), QVariantList{member.toVariant(), QVariant()}}});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not a dictionary")));
        SetPrefsDictionariesValue(QStringLiteral("L"),
                                  QList<Dictionary>{Dictionary{{QStringLiteral("new"), 1}},
                                                    Dictionary{{QStringLiteral("arr"),
                                                                QVariantList{member.toVariant(), 5}}}});
        reopen();
        QCOMPARE(*GetPrefsDictionaryValue(QStringLiteral("D")), (Dictionary{{QStringLiteral("keep"), 1}}));
        const QList<Dictionary> list = GetPrefsDictionariesValue(QStringLiteral("L"));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().value("keep").toInt(), 2);
    }

    void wholeKeyReadSkipsUnknownKinds()
    {
        Load();
        SetPrefsValue(QStringLiteral("Scalar"), QStringLiteral("s"));
        SetPrefsValue(QStringLiteral("due date"), 12);
        SetPrefsDictionaryValue(QStringLiteral("Dict"), Dictionary{{QStringLiteral("a"), 1}});
        SetPrefsDictionariesValue(QStringLiteral("List"), QList<Dictionary>{Dictionary{{QStringLiteral("b"), 2}}});
        writeRaw(QStringLiteral("Strange"), static_cast<SettingsValue::Kind>(42), QStringLiteral("?"));
        QTest::ignoreMessage(QtWarningMsg, "Unhandled PlDictFromRegItem() of type: 42 for Strange");
        const Dictionary all = *GetPrefsDictionaryValue(QString());
        QCOMPARE(all.value("Scalar").toString(), QStringLiteral("s"));
        QVERIFY(!all.contains("Strange"));
        QCOMPARE(Dictionary::fromVariant(all.value("Dict")).value("a").toInt(), 1);
        const QVariantList list = all.value("List").toList();
        QCOMPARE(list.size(), 1);
        QCOMPARE(Dictionary::fromVariant(list.first()).value("b").toLongLong(), 2);

        // As XML for a bug report, and back.
        const Dictionary xmlBack =
            Dictionary::fromVariant(XMLExtension::AsDictionaryFromXMLStringQOZ(PlDictToNativeStr(all)));
        QCOMPARE(xmlBack.value("due_rdate").toString(), QStringLiteral("12"));
        QCOMPARE(xmlBack.value("Scalar").toString(), QStringLiteral("s"));
        QCOMPARE(Dictionary::fromVariant(xmlBack.value("Dict")).value("a").toLongLong(), 1);
        QCOMPARE(xmlBack.value("NSApplicationShowExceptions").toBool(), true);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be written as XML")));
        QCOMPARE(PlDictToNativeStr(Dictionary{{QStringLiteral("a/b"), 1}}), QString());
    }

    void mainAndWorkerThreadsShareTheStore()
    {
        Load();
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back(QThread::create([t] {
                for (int i = 0; i < 20; ++i) {
                    SetPrefsValue(QStringLiteral("t%1_%2").arg(t).arg(i), double(i) + 0.5);
                    SetPrefsDefaultValue(QStringLiteral("sort%1").arg(t), i);
                    GetPrefsNumberValue(QStringLiteral("ProxyPort"));
                    GetPrefsDictionaryValue(QString());
                }
            }));
            threads.back()->start();
        }
        for (auto& th : threads)
            QVERIFY(th->wait(60000));
        reopen();
        for (int t = 0; t < 4; ++t)
            QCOMPARE(GetPrefsNumberValue(QStringLiteral("t%1_19").arg(t)), 19.5);
    }
};

QTEST_MAIN(TestCorePreferences)
#include "tst_CorePreferences.moc"
