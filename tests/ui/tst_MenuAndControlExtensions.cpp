#include "CoreBasicUIWindow.h"
#include "ExtensionMenu.h"
#include "ExtensionRectControl.h"
#include "PictureQOZ.h"
#include "ContainerQOZ.h"
#include "SmartFolderItemQOZ.h"
#include "WindowQOZ.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class tst_MenuAndControlExtensions : public QObject
{
    Q_OBJECT

private slots:
    void separators();
    void appendKeepsOrderAndFields();
    void icons();
    void classMatches();
    void labelMeasures();
    void pathToControl();
    void parentsEnabled();
    void findContainers();
    void fileIconFallsBack();
    void sortDirection_data();
    void sortDirection();
};

void tst_MenuAndControlExtensions::separators()
{
    QMenu menu;
    QVERIFY(ExtensionMenu::LastMenuItemWasSeparatorQOZ(&menu));
    ExtensionMenu::AddSeparatorQOZ(&menu);
    QVERIFY(ExtensionMenu::LastMenuItemWasSeparatorQOZ(&menu));
    QVERIFY(!menu.actions().last()->isEnabled());
    ExtensionMenu::AppendQOZ(&menu, QStringLiteral("Title"));
    QVERIFY(!ExtensionMenu::LastMenuItemWasSeparatorQOZ(&menu));
}

void tst_MenuAndControlExtensions::appendKeepsOrderAndFields()
{
    QMenu menu;
    ExtensionMenu::AppendQOZ(&menu, QStringLiteral("A"));
    ExtensionMenu::AppendQOZ(&menu, QStringLiteral("B"));
    QAction* item = ExtensionMenu::AppendQOZ(&menu, QStringLiteral("C"), 42, false, nullptr, true,
                                             QStringLiteral("ItemC"), false, 3);
    QCOMPARE(menu.actions().size(), 3);
    QCOMPARE(menu.actions().last(), item); // index 3 still appends at the end
    QCOMPARE(item->data().toInt(), 42);
    QVERIFY(!item->isEnabled());
    QVERIFY(item->isChecked());
    QCOMPARE(item->objectName(), QStringLiteral("ItemC"));
    QCOMPARE(item->property("AutoEnable").toBool(), false);
    QVERIFY(item->icon().isNull());
}

void tst_MenuAndControlExtensions::icons()
{
    QMenu menu;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const PictureQOZ picture(image, QImage());
    QAction* item = ExtensionMenu::AppendQOZ(&menu, QStringLiteral("Icon"), QVariant(), true, &picture);
    QVERIFY(!item->icon().isNull());
    ExtensionMenu::IconQOZ(item, nullptr);
    QVERIFY(item->icon().isNull());
}

void tst_MenuAndControlExtensions::classMatches()
{
    WindowQOZ window;
    QVERIFY(ExtensionRectControl::ControlClassMatchesQOZ(&window, QStringLiteral("WindowQOZ")));
    QVERIFY(ExtensionRectControl::ControlClassMatchesQOZ(&window, QStringLiteral("QMainWindow")));
    QVERIFY(!ExtensionRectControl::ControlClassMatchesQOZ(&window, QStringLiteral("QDialog")));
}

void tst_MenuAndControlExtensions::labelMeasures()
{
    QLabel label(QStringLiteral("A fairly long caption that must wrap onto more than one line here"));
    QFont font = label.font();
    font.setPointSizeF(11.9);
    label.setFont(font);
    label.resize(80, 10);
    QFont eleven = font;
    eleven.setPointSize(11);
    const QFontMetrics metrics(eleven);
    QVERIFY(ExtensionRectControl::GetBestHeightQOZ(&label) > metrics.height()); // wrapped, at 11 points
    QCOMPARE(ExtensionRectControl::GetBestWidthQOZ(&label), metrics.horizontalAdvance(label.text()) + 8);
}

void tst_MenuAndControlExtensions::pathToControl()
{
    WindowQOZ window;
    auto* direct = new QPushButton(&window);
    direct->setObjectName(QStringLiteral("btnOK"));
    auto* group = new QGroupBox(&window);
    group->setObjectName(QStringLiteral("grpOptions"));
    auto* inner = new QPushButton(group);
    inner->setObjectName(QStringLiteral("btnApply"));
    QCOMPARE(ExtensionRectControl::PathToControlQOZ(direct), QStringLiteral("WindowQOZ.btnOK"));
    QCOMPARE(ExtensionRectControl::PathToControlQOZ(inner), QStringLiteral("WindowQOZ.grpOptions.btnApply"));
}

void tst_MenuAndControlExtensions::parentsEnabled()
{
    WindowQOZ window;
    auto* group = new QGroupBox(&window);
    auto* inner = new QPushButton(group);
    QVERIFY(CoreBasicUI::ParentsEnabledQOZ(inner));
    group->setEnabled(false);
    QVERIFY(!CoreBasicUI::ParentsEnabledQOZ(inner));
    group->setEnabled(true);
    inner->setEnabled(false);
    QVERIFY(!CoreBasicUI::ParentsEnabledQOZ(inner));
}

void tst_MenuAndControlExtensions::findContainers()
{
    WindowQOZ window;
    auto* outer = new ContainerQOZ(&window);
    auto* inner = new ContainerQOZ(outer);
    new QPushButton(&window);
    WindowQOZ other;
    new ContainerQOZ(&other);
    const QList<QWidget*> panes = CoreBasicUI::FindContainers(&window);
    QCOMPARE(panes.size(), 2);
    QVERIFY(panes.contains(outer) && panes.contains(inner));
}

void tst_MenuAndControlExtensions::fileIconFallsBack()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    const PictureQOZ fallback(image, QImage());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.tk3"));
    auto item = SmartFolderItemQOZ::Create(FolderItem(path));
    QVERIFY(item);
    const PictureQOZ icon = CoreBasicUI::GetFileIconRetina(item.get(), 16, fallback);
    QCOMPARE(icon.Pic, fallback.Pic);
    QCOMPARE(CoreBasicUI::GetFileIconRetina(nullptr, 16, fallback).Pic, fallback.Pic);
}

void tst_MenuAndControlExtensions::sortDirection_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("direction");
    QTest::newRow("ascending") << qint64(1) << int(CoreBasicUI::SortDirectionQOZ::Ascending);
    QTest::newRow("descending") << qint64(-1) << int(CoreBasicUI::SortDirectionQOZ::Descending);
    QTest::newRow("none") << qint64(0) << int(CoreBasicUI::SortDirectionQOZ::None);
    QTest::newRow("anything else") << qint64(7) << int(CoreBasicUI::SortDirectionQOZ::None);
}

void tst_MenuAndControlExtensions::sortDirection()
{
    QFETCH(qint64, value);
    QFETCH(int, direction);
    const auto d = CoreBasicUI::SortDirectionFromIntegerQOZ(value);
    QCOMPARE(int(d), direction);
    QCOMPARE(CoreBasicUI::SortDirectionToIntegerQOZ(d), value == 7 ? 0 : value);
}

QTEST_MAIN(tst_MenuAndControlExtensions)
#include "tst_MenuAndControlExtensions.moc"
