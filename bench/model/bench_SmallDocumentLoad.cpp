// Opening a small library document (one item, as a new document saved once holds) and a read's
// text interner on its own: what every document read pays before its first item, whatever the
// library's size. Run by hand; QBENCHMARK gives the time of one open.
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "TK3Record.h"
#include "TK3RecordCredits.h"
#include "TextInterner.h"

#include <QTemporaryDir>
#include <QtTest>

class bench_SmallDocumentLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->Title = QStringLiteral("Stored");
        TK3RecordCredits credit;
        credit.Name = QStringLiteral("Someone");
        credit.Role = QStringLiteral("Author");
        item->Credits = {credit};
        item->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(item);
        QVERIFY(document.SaveDocument(file(), false));
    }

    // The document of one item opened, as a reread after a save opens it.
    void openOneItem()
    {
        QBENCHMARK {
            LibraryDocument document;
            if (!document.LoadFile(file()))
                QFAIL("not opened");
        }
    }

    // An interner made, given the few texts of one item, and dropped.
    void internerForAFewTexts()
    {
        const QList<QByteArray> texts = {"Book", "Stored", "Someone", "Author", "en", "USD", "Shelf 2", "Fantasy"};
        qsizetype held = 0;
        QBENCHMARK {
            TextInterner interner;
            for (const QByteArray& text : texts)
                held += interner.text(text).size();
        }
        QVERIFY(held > 0);
    }

private:
    QTemporaryDir m_dir;
    FolderItem file() const { return FolderItem(m_dir.filePath(QStringLiteral("Small.tk3"))); }
};

QTEST_GUILESS_MAIN(bench_SmallDocumentLoad)
#include "bench_SmallDocumentLoad.moc"
