// The delete question of a library window: its form, the answer each way of closing it gives, and
// the texts and buttons the library window's delete command fills in for the Trash, a plain
// collection and a built-in one.
#include "ApplicationIconCanvas.h"
#include "LibraryDocument.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndDeleteItem.h"
#include "wndLibrary.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using ItemPtr = LibraryContents::ItemPtr;
using CollectionPtr = LibraryContents::CollectionPtr;

namespace {

struct Seen {
    QString big;
    QString small;
    bool middleShown = false;
    QString rightCaption;
};

} // namespace

class tst_wndDeleteItem : public QObject
{
    Q_OBJECT

private slots:
    void layout()
    {
        wndDeleteItem dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Delete Record"));
        QCOMPARE(dialog.size(), QSize(475, 152));
        QCOMPARE(dialog.cvsAppIcon()->geometry(), QRect(20, 14, 64, 64));
        QCOMPARE(dialog.lblBigInfo()->geometry(), QRect(96, 14, 359, 34));
        QCOMPARE(dialog.lblSmallInfo()->geometry(), QRect(96, 56, 359, 28));
        QCOMPARE(dialog.btnCancel()->geometry(), QRect(20, 112, 80, 20));
        QCOMPARE(dialog.btnRemoveFromCollectionOnly()->geometry(), QRect(112, 112, 216, 20));
        QCOMPARE(dialog.btnDelete()->geometry(), QRect(342, 112, 113, 20));
        QCOMPARE(dialog.btnDelete()->text(), QStringLiteral("&Move to Trash"));
        QCOMPARE(dialog.btnCancel()->text(), QStringLiteral("&Cancel"));
        QVERIFY(dialog.lblBigInfo()->font().bold());
        QCOMPARE(dialog.iDeleteMode, qint64(0));
        if (const QString folder = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !folder.isEmpty())
            dialog.grab().save(folder + QStringLiteral("/wndDeleteItem.png"));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("mode");
        QTest::newRow("Escape") << "Escape" << qint64(0);
        QTest::newRow("Return") << "Return" << qint64(2);
        QTest::newRow("Cancel") << "btnCancel" << qint64(0);
        QTest::newRow("Remove from Collection Only") << "btnRemoveFromCollectionOnly" << qint64(1);
        QTest::newRow("Move to Trash") << "btnDelete" << qint64(2);
        QTest::newRow("File > Close") << "FileClose" << qint64(0);
    }
    void answers()
    {
        QFETCH(QString, action);
        QFETCH(qint64, mode);
        wndDeleteItem dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        // The focus on the middle button: Return still presses the default button.
        dialog.btnRemoveFromCollectionOnly()->setFocus();
        if (action == QLatin1String("Escape") || action == QLatin1String("Return"))
            QTest::keyClick(dialog.btnRemoveFromCollectionOnly(),
                            action == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
        else if (action == QLatin1String("FileClose"))
            QVERIFY(dialog.HandleMenuActionQOZ(QStringLiteral("FileClose")));
        else
            dialog.findChild<QPushButton*>(action)->click();
        QCOMPARE(dialog.iDeleteMode, mode);
        QVERIFY(!dialog.isVisible());
    }

    void libraryFillsTheQuestion_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("big");
        QTest::addColumn<QString>("small");
        QTest::addColumn<bool>("middle");
        QTest::addColumn<QString>("right");
        const QString recoverable = QStringLiteral("This action can be recoverd by visiting the Trash and dragging  back out.");
        QTest::newRow("trash") << "TRASH" << QStringList{}
                               << "Items in the Trash cannot be individually deleted, would you like to empty the Trash instead?"
                               << "This action cannot be undone." << false << "Empty Trash";
        QTest::newRow("plain collection, one item")
            << "Shelf" << QStringList{"b1"} << "Are you sure you wish to remove the item \"Emma\"?" << recoverable << true
            << "&Move to Trash";
        QTest::newRow("built-in collection, two items")
            << "MASTERLIBRARY" << QStringList{"b1", "b2"} << "Are you sure you wish to remove the selected items?"
            << recoverable << false << "&Move to Trash";
    }
    void libraryFillsTheQuestion()
    {
        QFETCH(QString, collection);
        QFETCH(QStringList, selected);
        QFETCH(QString, big);
        QFETCH(QString, small);
        QFETCH(bool, middle);
        QFETCH(QString, right);
        TestSupport::ScratchPreferences prefs;
        auto window = std::make_unique<wndLibrary>();
        window->xConfigWindow.LibraryViewMode = 0;
        window->wCollections->lstCollections()->events.Change = nullptr;
        QList<ItemPtr> items;
        for (const auto& [id, title] : QList<std::pair<QString, QString>>{{"b1", "Emma"}, {"b2", "Dune"}}) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->UniqueID = id;
            item->Title = title;
            item->WasInTrash = collection == QLatin1String("TRASH");
            items << item;
        }
        window->Document().SetItems(items);
        auto viewed = std::make_shared<TK3Collection>(collection);
        viewed->MemberUIDs = QStringList{"b1", "b2"};
        SidebarListbox* sidebar = window->wCollections->lstCollections();
        sidebar->AddRowSmartQOZ(collection, false, QVariant::fromValue<CollectionPtr>(viewed), PictureQOZ(), 0);
        sidebar->SetSelectedRowIndex(0);
        window->wLibrary->Reload(false);
        window->SelectMatchingRecords(selected, {});

        // The dialog the library shows, answered with Cancel: nothing may change.
        auto& hooks = wndLibrary::ChildWindowHooks();
        const auto saved = hooks.AskDeleteItems;
        hooks.AskDeleteItems = [](wndLibrary& library, const wndLibrary::DeleteQuestion& q) {
            return wndDeleteItem::Ask(library, q.headline, q.detail, q.showRemoveFromCollectionOnly, q.deleteCaption);
        };
        Seen seen;
        int shown = 0;
        const auto previous = wndDeleteItem::SetPresenter([&](wndDeleteItem* dialog) {
            ++shown;
            seen.big = dialog->lblBigInfo()->text();
            seen.small = dialog->lblSmallInfo()->text();
            seen.middleShown = !dialog->btnRemoveFromCollectionOnly()->isHidden();
            seen.rightCaption = dialog->btnDelete()->text();
            QCOMPARE(dialog->wParent.data(), window.get());
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        window->Handle_Delete();
        wndDeleteItem::SetPresenter(previous);
        hooks.AskDeleteItems = saved;
        QCOMPARE(shown, 1);
        QCOMPARE(seen.big, big);
        QCOMPARE(seen.small, small);
        QCOMPARE(seen.middleShown, middle);
        QCOMPARE(seen.rightCaption, right);
        QCOMPARE(window->Document().xInventoryItems().size(), 2);
        for (const ItemPtr& item : window->Document().xInventoryItems())
            QCOMPARE(item->WasInTrash, collection == QLatin1String("TRASH"));
        QVERIFY(!window->ContentsChanged());
    }
};

QTEST_MAIN(tst_wndDeleteItem)
#include "tst_wndDeleteItem.moc"
