#include "CrossToolbarItemQOZ.h"
#include "CrossToolbarQOZ.h"
#include "PlToolbarQOZ.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QtTest>

namespace {

using Item = std::shared_ptr<CrossToolbarItemQOZ>;

QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

Item item(const QString& id, qint64 style, const QString& caption = QString(), const PictureQOZ& icon = {},
          const PictureQOZ& selected = {})
{
    return std::make_shared<CrossToolbarItemQOZ>(id, caption.isEmpty() ? id : caption, QVariant(id), icon, selected,
                                                 style, true, false);
}

QAction* actionNamed(PlToolbarQOZ& bar, const QString& id)
{
    for (QAction* action : bar.ButtonActionsQOZ())
        if (action->objectName() == id)
            return action;
    return nullptr;
}

} // namespace

class tst_CrossToolbarQOZ : public QObject
{
    Q_OBJECT

private slots:
    void buildsButtonsFromDescriptions()
    {
        CrossToolbarQOZ toolbar;
        toolbar.CreateToolbar(nullptr, QStringLiteral("Editor"), false, false, 1, 1, true,
                              {item(QStringLiteral("Save"), 0, QStringLiteral("Save & Close")),
                               item(QStringLiteral("Sep"), 1), item(QStringLiteral("Mode"), 2)});
        QCOMPARE(toolbar.xItems.size(), 3);
        QCOMPARE(toolbar.ButtonActionsQOZ().size(), 2);
        QCOMPARE(actionNamed(toolbar, QStringLiteral("Save"))->text(), QStringLiteral("Save && Close"));
        QCOMPARE(toolbar.GetButtonCaption(QStringLiteral("Save")), QStringLiteral("Save && Close"));
        toolbar.SetButtonCaption(QStringLiteral("Save"), QStringLiteral("A & B"));
        QCOMPARE(toolbar.GetButtonCaption(QStringLiteral("Save")), QStringLiteral("A & B"));
        QCOMPARE(toolbar.GetToolbarItemCross(QStringLiteral("Save"))->Caption, QStringLiteral("Save & Close"));
        QCOMPARE(actionNamed(toolbar, QStringLiteral("Save"))->data().toString(), QStringLiteral("Save"));

        // A second call appends.
        toolbar.CreateToolbar(nullptr, QString(), false, false, 0, 0, true,
                              {item(QStringLiteral("A"), 0), item(QStringLiteral("B"), 0)});
        QCOMPARE(toolbar.xItems.size(), 5);
        QCOMPARE(toolbar.ButtonActionsQOZ().last()->objectName(), QStringLiteral("B"));
    }

    void emptyListStillSetsVisibility()
    {
        QMainWindow window;
        auto* toolbar = new CrossToolbarQOZ(&window);
        window.addToolBar(toolbar);
        toolbar->CreateToolbar(nullptr, QString(), false, false, 0, 0, false, {});
        QVERIFY(!toolbar->Visible());
        toolbar->SetVisible(true);
        QVERIFY(toolbar->Visible());
    }

    void separateBackEndShowsTheButtons()
    {
        QMainWindow window;
        auto* front = new CrossToolbarQOZ(&window);
        auto* back = new PlToolbarQOZ(&window);
        window.addToolBar(back);
        front->CreateToolbar(back, QString(), false, false, 0, 0, true, {item(QStringLiteral("Go"), 0)});
        QVERIFY(front->isHidden());
        QCOMPARE(back->ButtonActionsQOZ().size(), 1);
        QVERIFY(front->Visible());
        front->SetVisible(false);
        QVERIFY(back->isHidden());
        QSignalSpy actions(front, &CrossToolbarQOZ::Action);
        back->ButtonActionsQOZ().first()->trigger();
        QCOMPARE(actions.size(), 1);
    }

    void pressRaisesActionWithDescription()
    {
        CrossToolbarQOZ toolbar;
        toolbar.CreateToolbar(nullptr, QString(), false, false, 0, 0, true, {item(QStringLiteral("Go"), 0)});
        std::shared_ptr<CrossToolbarItemQOZ> seen;
        int count = 0;
        connect(&toolbar, &CrossToolbarQOZ::Action, this, [&](const Item& pressed) {
            seen = pressed;
            ++count;
        });
        toolbar.SetButtonCaption(QStringLiteral("Go"), QStringLiteral("Changed"));
        actionNamed(toolbar, QStringLiteral("Go"))->trigger();
        QCOMPARE(count, 1);
        QCOMPARE(seen->Identifier, QStringLiteral("Go"));
        toolbar.ButtonPressed(QStringLiteral("Nobody"));
        QCOMPARE(count, 2);
        QVERIFY(!seen);
    }

    void dropDownButtonPopsMenuInsteadOfAction()
    {
        CrossToolbarQOZ toolbar;
        toolbar.CreateToolbar(nullptr, QString(), false, false, 0, 0, true, {item(QStringLiteral("Menu"), 3)});
        QSignalSpy actions(&toolbar, &CrossToolbarQOZ::Action);
        QSignalSpy chosen(&toolbar, &CrossToolbarQOZ::DropDownMenuActionRaised);
        connect(&toolbar, &CrossToolbarQOZ::CreateMenuForItem, this,
                [](const Item&, QMenu* menu) { menu->addAction(QStringLiteral("First")); });
        toolbar.PopUpMenuQOZ = [](QMenu* menu) { return menu->actions().value(0); };
        toolbar.ButtonPressed(QStringLiteral("Menu"));
        QCOMPARE(actions.size(), 0);
        QCOMPARE(chosen.size(), 1);
        toolbar.PopUpMenuQOZ = [](QMenu*) { return static_cast<QAction*>(nullptr); };
        toolbar.ButtonPressed(QStringLiteral("Menu"));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(actions.size(), 0);
    }

    void enablingUnknownButtonLogs()
    {
        CrossToolbarQOZ toolbar;
        toolbar.SetButtonEnabled(QStringLiteral("Go"), false); // before CreateToolbar: nothing, no line
        toolbar.CreateToolbar(nullptr, QString(), false, false, 0, 0, true, {item(QStringLiteral("Go"), 0)});
        QTest::ignoreMessage(QtInfoMsg, "Failed to SetButtonEnabled with name: Gone");
        toolbar.SetButtonEnabled(QStringLiteral("Gone"), false);
        QVERIFY(actionNamed(toolbar, QStringLiteral("Go"))->isEnabled());
        toolbar.SetButtonEnabled(QStringLiteral("Go"), false);
        QVERIFY(!actionNamed(toolbar, QStringLiteral("Go"))->isEnabled());
    }

    // Toggle buttons are checkable actions in one exclusive group: the pushed state is read from
    // the button, and false releases the named button (it used to push it, and reading always
    // answered false).
    void toggleButtonsFormOneGroup()
    {
        CrossToolbarQOZ toolbar;
        toolbar.CreateToolbar(nullptr, QString(), false, false, 0, 0, true,
                              {item(QStringLiteral("Push"), 0), item(QStringLiteral("General"), 2),
                               item(QStringLiteral("Fields"), 2)});
        QVERIFY(!toolbar.GetButtonPushed(QStringLiteral("General")));
        toolbar.SetButtonPushed(QStringLiteral("General"), true);
        QVERIFY(toolbar.GetButtonPushed(QStringLiteral("General")));
        QVERIFY(!toolbar.GetButtonPushed(QStringLiteral("Fields")));
        toolbar.SetButtonPushed(QStringLiteral("Fields"), true);
        QVERIFY(toolbar.GetButtonPushed(QStringLiteral("Fields")));
        QVERIFY(!toolbar.GetButtonPushed(QStringLiteral("General")));
        toolbar.SetButtonPushed(QStringLiteral("Fields"), false);
        QVERIFY(!toolbar.GetButtonPushed(QStringLiteral("Fields")));
        QVERIFY(!toolbar.GetButtonPushed(QStringLiteral("General")));
        // A click on a toggle button pushes it and releases the other.
        actionNamed(toolbar, QStringLiteral("General"))->trigger();
        QVERIFY(toolbar.GetButtonPushed(QStringLiteral("General")));

        QTest::ignoreMessage(QtInfoMsg, "Failed to SetButtonPushed with name: Push");
        toolbar.SetButtonPushed(QStringLiteral("Push"), true);
        QVERIFY(!toolbar.GetButtonPushed(QStringLiteral("General")));
        QTest::ignoreMessage(QtInfoMsg, "Failed to GetButtonPushed with name: Push");
        QVERIFY(!toolbar.GetButtonPushed(QStringLiteral("Push")));
    }

    void highlightingShowsSelectedPicture()
    {
        const PictureQOZ normal(solid(16, 16, Qt::red), QImage());
        const PictureQOZ selected(solid(16, 16, Qt::blue), QImage());
        CrossToolbarQOZ toolbar;
        toolbar.CreateToolbar(nullptr, QString(), false, false, 0, 0, true,
                              {item(QStringLiteral("A"), 2, QString(), normal, selected),
                               item(QStringLiteral("B"), 2, QString(), normal)});
        toolbar.SetButtonHighlighted(QStringLiteral("A"), true);
        QVERIFY(toolbar.GetToolbarItemCross(QStringLiteral("A"))->Highlighted);
        QVERIFY(!toolbar.GetToolbarItemCross(QStringLiteral("B"))->Highlighted);
        auto centre = [&](const QString& id) {
            return actionNamed(toolbar, id)->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
        };
        QCOMPARE(centre(QStringLiteral("A")), QColor(Qt::blue));
        QCOMPARE(centre(QStringLiteral("B")), QColor(Qt::red));
        toolbar.SetButtonHighlighted(QStringLiteral("B"), true);
        QCOMPARE(centre(QStringLiteral("A")), QColor(Qt::red));
        QCOMPARE(centre(QStringLiteral("B")), QColor(Qt::red)); // no selected picture
    }

    void createImageChoosesByScale()
    {
        CrossToolbarItemQOZ description(QStringLiteral("A"), QStringLiteral("A"), QVariant(),
                                        PictureQOZ(solid(8, 8, Qt::red), QImage()), 0, true, false);
        QCOMPARE(PlToolbarQOZ::CreateImageQOZ(1.0, description).width(), 8);
        QCOMPARE(PlToolbarQOZ::CreateImageQOZ(1.5, description).width(), 16);
        description.SelectedIcon = PictureQOZ(solid(4, 4, Qt::blue), QImage());
        QCOMPARE(PlToolbarQOZ::CreateImageQOZ(1.0, description).width(), 8); // not highlighted
        description.Highlighted = true;
        QCOMPARE(PlToolbarQOZ::CreateImageQOZ(1.0, description).width(), 4);
        CrossToolbarItemQOZ bare(QStringLiteral("B"), QStringLiteral("B"), QVariant(), PictureQOZ(), 0, true, false);
        QVERIFY(PlToolbarQOZ::CreateImageQOZ(1.0, bare).isNull());
    }

    void viewModeIsUnsupported()
    {
        CrossToolbarQOZ toolbar;
        QTest::ignoreMessage(QtInfoMsg, "ViewMode is not supported on this platform.");
        QCOMPARE(toolbar.ViewMode(), 0);
        QTest::ignoreMessage(QtInfoMsg, "ViewSize is not supported on this platform.");
        QCOMPARE(toolbar.ViewSize(), 0);
        QVERIFY(!toolbar.IsCustomizable());
    }
};

QTEST_MAIN(tst_CrossToolbarQOZ)
#include "tst_CrossToolbarQOZ.moc"
