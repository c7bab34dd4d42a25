#include "FolderItem.h"
#include "SystemPath.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class tst_SystemPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resolved_data();
    void resolved();
    void linkTarget_data();
    void linkTarget();

private:
    QTemporaryDir m_root;
};

// root/docs/lib.tk3, root/docs/sub/ (a real folder), root/x/link -> ../docs/sub,
// root/x/absolute -> <root>/docs/sub, root/x/chain -> link, root/x/loop -> loop,
// root/x/lib.tk3 beside the links, root/docs/link.tk3 -> lib.tk3.
void tst_SystemPath::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString root = m_root.path();
    QVERIFY(QDir().mkpath(root + QStringLiteral("/docs/sub")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/x")));
    for (const QString& file : {QStringLiteral("/docs/lib.tk3"), QStringLiteral("/x/lib.tk3")}) {
        QFile made(root + file);
        QVERIFY(made.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(QStringLiteral("../docs/sub"), root + QStringLiteral("/x/link")));
    QVERIFY(QFile::link(root + QStringLiteral("/docs/sub"), root + QStringLiteral("/x/absolute")));
    QVERIFY(QFile::link(QStringLiteral("link"), root + QStringLiteral("/x/chain")));
    QVERIFY(QFile::link(QStringLiteral("loop"), root + QStringLiteral("/x/loop")));
    QVERIFY(QFile::link(QStringLiteral("lib.tk3"), root + QStringLiteral("/docs/link.tk3")));
}

void tst_SystemPath::resolved_data()
{
    QTest::addColumn<QString>("path");     // '@' is the folder of the fixture
    QTest::addColumn<QString>("expected"); // '=' for the path as it was given
    QTest::newRow("no ..") << "@/docs/lib.tk3" << "=";
    QTest::newRow("no .., through a linked folder") << "@/x/link/./lib.tk3" << "=";
    QTest::newRow("no .., relative") << "docs//lib.tk3" << "=";
    QTest::newRow(".. after real folders") << "@/docs/sub/../lib.tk3" << "@/docs/lib.tk3";
    QTest::newRow("relative, .. after real folders") << "docs/sub/../lib.tk3" << "@/docs/lib.tk3";
    QTest::newRow(".. after real folders, to the name of a link") << "@/docs/sub/../link.tk3" << "@/docs/link.tk3";
    QTest::newRow(".. after a linked folder") << "@/x/link/../lib.tk3" << "@/docs/lib.tk3";
    QTest::newRow(".. after a linked folder, a new name") << "@/x/link/../new.pdf" << "@/docs/new.pdf";
    QTest::newRow(".. after a link to an absolute path") << "@/x/absolute/../lib.tk3" << "@/docs/lib.tk3";
    QTest::newRow(".. after a link to a link") << "@/x/chain/../lib.tk3" << "@/docs/lib.tk3";
    QTest::newRow(".. twice after a linked folder") << "@/x/link/../../x/lib.tk3" << "@/x/lib.tk3";
    QTest::newRow("a real folder inside a linked one") << "@/x/link/../sub/../lib.tk3" << "@/docs/lib.tk3";
    QTest::newRow("ends with .. after a linked folder") << "@/x/link/.." << "@/docs";
    QTest::newRow("relative, .. after a linked folder") << "x/link/../lib.tk3" << "@/docs/lib.tk3";
    QTest::newRow(".. after a missing folder") << "@/docs/none/../lib.tk3" << "=";
    QTest::newRow(".. after a file") << "@/docs/lib.tk3/../sub" << "=";
    QTest::newRow(".. after a linked file") << "@/docs/link.tk3/../sub" << "=";
    QTest::newRow(".. after links that loop") << "@/x/loop/../lib.tk3" << "=";
}

// A name is resolved as the system resolves it; a name the system reaches by text alone keeps
// its text (the same as FolderItem makes of it).
void tst_SystemPath::resolved()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root.path()));
    const auto back = qScopeGuard([previous] { QDir::setCurrent(previous); });
    const QString root = QFileInfo(m_root.path()).absoluteFilePath();
    path.replace(QLatin1Char('@'), root);
    expected = expected == QLatin1String("=") ? path : expected.replace(QLatin1Char('@'), root);
    const QString resolved = SystemPath::Resolved(path);
    QCOMPARE(resolved, expected);
    // What FolderItem makes of the resolved name is the file the system opens by the name given.
    const QFileInfo given(path);
    if (given.exists()) {
        QVERIFY(QFileInfo(FolderItem(resolved).path()).exists());
        QCOMPARE(QFileInfo(FolderItem(resolved).path()).canonicalFilePath(), given.canonicalFilePath());
    }
    // Where the folders before each ".." are real, the text is today's.
    if (!path.contains(QStringLiteral("/x/")) && !path.startsWith(QStringLiteral("x/")))
        QCOMPARE(FolderItem(resolved).path(), FolderItem(path).path());
}

void tst_SystemPath::linkTarget_data()
{
    QTest::addColumn<QString>("link");     // '@' is the folder of the fixture
    QTest::addColumn<QString>("text");     // the link's own text; empty: the link is made beforehand
    QTest::addColumn<QString>("expected"); // empty: none
    QTest::newRow(".. after a linked folder") << "@/x/up.tk3" << "link/../lib.tk3" << "@/docs/lib.tk3";
    QTest::newRow("absolute, .. after a linked folder") << "@/x/abs.tk3" << "@/x/link/../lib.tk3" << "@/docs/lib.tk3";
    QTest::newRow("relative, no ..") << "@/x/plain.tk3" << "lib.tk3" << "@/x/lib.tk3";
    QTest::newRow("no .., through a linked folder") << "@/x/through.tk3" << "link/./new.tk3" << "@/x/link/./new.tk3";
    QTest::newRow(".. after a real folder") << "@/docs/real.tk3" << "sub/../lib.tk3" << "@/docs/lib.tk3";
    QTest::newRow(".. after a missing folder") << "@/x/miss.tk3" << "none/../lib.tk3" << "";
    QTest::newRow(".. after a file") << "@/x/file.tk3" << "lib.tk3/../lib.tk3" << "";
    QTest::newRow("a link in the link's folder path") << "@/x/link/inner.tk3" << "../lib.tk3" << "@/docs/lib.tk3";
    QTest::newRow("no link") << "@/docs/lib.tk3" << "" << "";
}

// The file the system reaches by a link's own text, read against the link's folder; none where
// the text leads nowhere, rather than the name tidied by text.
void tst_SystemPath::linkTarget()
{
    QFETCH(QString, link);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString root = QFileInfo(m_root.path()).absoluteFilePath();
    link.replace(QLatin1Char('@'), root);
    text.replace(QLatin1Char('@'), root);
    expected.replace(QLatin1Char('@'), root);
    if (!text.isEmpty()) {
        QFile::remove(link);
        QVERIFY(QFile::link(text, link));
    }
    QCOMPARE(SystemPath::LinkTarget(link), expected);
}

QTEST_MAIN(tst_SystemPath)
#include "tst_SystemPath.moc"
