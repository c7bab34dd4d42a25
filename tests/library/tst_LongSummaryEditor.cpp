// The item editor of a real library window (offscreen) on a summary that is one run of characters
// without a break: it opens in a moment and holds every character, as a summary of words does.

#include "TestSupport.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "LibraryDocument.h"
#include "LibraryItemEditors.h"
#include "MenuBarMain.h"
#include "ScratchPreferences.h"
#include "TK3Record.h"
#include "TextAreaUndo.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTextOption>
#include <QtTest>

using ItemPtr = LibraryContents::ItemPtr;

namespace {

QString words(qsizetype length, const QString& word = QStringLiteral("Amet lorem ipsum dolor sit "))
{
    QString text = word.repeated(length / word.size() + 1);
    text.truncate(length);
    return text;
}

} // namespace

class tst_LongSummaryEditor : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> window;
    CoreBasicUI::MsgBoxPresenter previousPresenter;

    LibraryDocument& doc() { return window->Document(); }

    ItemPtr addBook(const QString& summary)
    {
        auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
        book->Title = QStringLiteral("Emma");
        book->Summary = summary;
        book->UniqueID = doc().GenerateNewUIDItem();
        doc().AddItem(book);
        window->SetContentsChanged(false);
        return book;
    }
    // The item's editor opened by the library's edit command, shown and drawn, and its Summary.
    TextAreaUndo* openSummary(const ItemPtr& item, TestSupport::WorkSpan* took = nullptr)
    {
        const TestSupport::WorkClock clock;
        wndItemDetails* editor = LibraryItemEditors::EditorOf(*window, item);
        if (!editor)
            return nullptr;
        editor->show();
        if (!QTest::qWaitForWindowExposed(editor))
            return nullptr;
        auto* area = editor->findChild<TextAreaUndo*>(QStringLiteral("txtSummary"));
        if (!area || !area->isVisible())
            return nullptr;
        area->repaint();
        if (took)
            *took = clock.taken();
        return area;
    }

private slots:
    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
        previousPresenter = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
        MenuBarMain::Shared();
        LibraryItemEditors::SetHooks();
        window = std::make_unique<wndLibrary>();
        window->LoadFile(FolderItem());
    }
    void cleanup()
    {
        for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
            delete editor;
        window.reset();
        wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
        CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
        MenuBarMain::DestroyShared();
        prefs.reset();
    }

    // Before, Qt's wrapping at word boundaries laid out one long word in time that grew with the
    // square of its length: 300,000 characters took ten seconds and more.
    void theEditorOpensQuickly_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("anywhere");
        QTest::newRow("300,000 characters unbroken") << QString(300'000, QLatin1Char('d')) << true;
        QTest::newRow("1,000,000 characters of words") << words(1'000'000) << false;
        QTest::newRow("words holding a 300-character address")
            << words(20'000, QStringLiteral("see https://example.org/") + QString(276, QLatin1Char('p'))
                                 + QStringLiteral(" for more "))
            << false;
        QTest::newRow("a run of 10,000 between words") << words(2000) + QStringLiteral(" ") + QString(10'000, QLatin1Char('d')) + QStringLiteral(" ") + words(2000)
                                                        << false;
        QTest::newRow("a run of 10,001 between words") << words(2000) + QStringLiteral(" ") + QString(10'001, QLatin1Char('d')) + QStringLiteral(" ") + words(2000)
                                                        << true;
    }
    void theEditorOpensQuickly()
    {
        QFETCH(QString, summary);
        QFETCH(bool, anywhere);
        const ItemPtr book = addBook(summary);
        TestSupport::WorkSpan took;
        TextAreaUndo* area = openSummary(book, &took);
        QVERIFY(area);
        // Quiet, the open takes 20 to 40 ms of this thread's CPU time, 215 ms for the run of
        // 300,000 and 505 ms for the 1,000,000 characters of words.
        QVERIFY2(took.cpuMs < TestSupport::TimeBound(3000), qPrintable(QStringLiteral("the editor took %1 to open").arg(took.text())));
        QVERIFY(area->Text() == summary);
        QCOMPARE(area->wordWrapMode(),
                 anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // Pasted into an open editor, the run wraps anywhere as soon as it is there; once a change
    // breaks it, the text wraps at word boundaries again.
    void aPastedRunIsJudgedOnTheChange()
    {
        const ItemPtr book = addBook(QStringLiteral("A summary of words."));
        TextAreaUndo* area = openSummary(book);
        QVERIFY(area);
        QCOMPARE(area->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        area->setFocus();
        area->SetSelStart(area->Text().size());
        QApplication::clipboard()->setText(QString(300'000, QLatin1Char('d')));
        const TestSupport::WorkClock clock;
        QVERIFY(area->HandleMenuItemQOZ(QStringLiteral("EditPaste")));
        area->repaint();
        const TestSupport::WorkSpan took = clock.taken();
        // Quiet, 190 ms of this thread's CPU time.
        QVERIFY2(took.cpuMs < TestSupport::TimeBound(3000), qPrintable(QStringLiteral("the paste took ") + took.text()));
        QCOMPARE(area->Text().size(), qsizetype(19 + 300'000));
        QCOMPARE(area->wordWrapMode(), QTextOption::WrapAnywhere);
        // Typing more of the run keeps it; spaces that break it into short words end it.
        QTest::keyClicks(area, QStringLiteral("dd"));
        QCOMPARE(area->wordWrapMode(), QTextOption::WrapAnywhere);
        qsizetype spaces = 0;
        for (qsizetype at = 20'000; at < area->Text().size(); at += 9000, ++spaces) {
            area->SetSelStart(at);
            QTest::keyClick(area, Qt::Key_Space);
        }
        QCOMPARE(area->wordWrapMode(), QTextOption::WrapAnywhere);
        area->SetSelStart(10'000);
        QTest::keyClick(area, Qt::Key_Space);
        QCOMPARE(area->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QCOMPARE(area->Text().size(), qsizetype(19 + 300'002 + spaces + 1));
    }
};

QTEST_MAIN(tst_LongSummaryEditor)
#include "tst_LongSummaryEditor.moc"
