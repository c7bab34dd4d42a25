#include "CoreFileTypes.h"
#include "FileType.h"
#include "FolderItemExtension.h"

#include <QtTest>

class tst_CoreFileTypes : public QObject
{
    Q_OBJECT

private slots:
    void nothingBeforeInitialize();
    void theThreeTypes();
    void sameRecordEveryCall();
    void dialogFilters();
};

void tst_CoreFileTypes::nothingBeforeInitialize()
{
    QVERIFY(!CoreFileTypes::TKDatabase());
    QVERIFY(!CoreFileTypes::EveryFile());
    QVERIFY(!CoreFileTypes::Stackhaven3Database());
}

void tst_CoreFileTypes::theThreeTypes()
{
    CoreFileTypes::_Initialize();
    const FileType* v2 = CoreFileTypes::TKDatabase();
    const FileType* any = CoreFileTypes::EveryFile();
    const FileType* v3 = CoreFileTypes::Stackhaven3Database();
    QVERIFY(v2 && any && v3);
    QCOMPARE(v3->Name, QStringLiteral("Stackhaven Database"));
    QCOMPARE(v3->Extensions, QStringLiteral(".tk3"));
    QCOMPARE(v3->MacType, QStringLiteral("SKDB"));
    QCOMPARE(v3->UTI, QStringLiteral("com.quorvelsoft.stackhaven-3-database"));
    QCOMPARE(v2->Name, QStringLiteral("Stackhaven 2 Database"));
    QCOMPARE(v2->Extensions, QStringLiteral(".skdb"));
    QCOMPARE(v2->MacType, QStringLiteral("SKDB"));
    QCOMPARE(v2->UTI, QStringLiteral("com.quorvelsoft.stackhaven-database"));
    QCOMPARE(any->Name, QStringLiteral("special/any"));
    QVERIFY(any->Extensions.isEmpty() && any->MacType.isEmpty());
    QCOMPARE(any->UTI, QStringLiteral("public.item"));
    for (const FileType* t : {v2, any, v3}) {
        QVERIFY(t->Imported);
        QVERIFY(t->MacCreator.isEmpty() && t->MIMEType.isEmpty() && t->ConformsTo.isEmpty());
    }
    QVERIFY(any->MatchesAnyFile());
    QVERIFY(!v3->MatchesAnyFile());
}

void tst_CoreFileTypes::sameRecordEveryCall()
{
    CoreFileTypes::_Initialize();
    const FileType* first = CoreFileTypes::Stackhaven3Database();
    CoreFileTypes::_Initialize();
    QCOMPARE(CoreFileTypes::Stackhaven3Database(), first);
}

void tst_CoreFileTypes::dialogFilters()
{
    CoreFileTypes::_Initialize();
    // File > Open offers the library document first, then the older one.
    QCOMPARE(FolderItemExtension::DialogFilterQOZ({*CoreFileTypes::Stackhaven3Database(), *CoreFileTypes::TKDatabase()}),
             QStringLiteral(".tk3;.skdb"));
    QCOMPARE(FolderItemExtension::DialogFilterQOZ({*CoreFileTypes::Stackhaven3Database()}), QStringLiteral(".tk3"));
    // Any file: no filter at all.
    QCOMPARE(FolderItemExtension::DialogFilterQOZ({*CoreFileTypes::EveryFile()}), QString());
}

QTEST_GUILESS_MAIN(tst_CoreFileTypes)
#include "tst_CoreFileTypes.moc"
