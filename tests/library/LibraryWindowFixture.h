#pragma once

#include "AppMenuBarQOZ.h"
#include "LibraryMenuNames.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace LibraryWindowFixture {

// A menu bar holding every item of LibraryMenuNames under its name, registered as the
// application's, for tests of the window's binding and enabling on their own.
inline std::unique_ptr<QMenuBar> MakeMenuBar()
{
    auto bar = std::make_unique<QMenuBar>();
    const QStringList submenus = {QStringLiteral("FileOpenRecent"), QStringLiteral("ViewColumns"),
                                  QStringLiteral("ViewSortBy")};
    for (const LibraryMenuNames::Menu& spec : LibraryMenuNames::Menus()) {
        QMenu* menu = bar->addMenu(spec.title);
        menu->menuAction()->setObjectName(spec.names.first());
        QHash<QString, QMenu*> parents;
        for (const QString& full : spec.names.mid(1)) {
            const QString parent = full.contains(QLatin1Char('/')) ? full.section(QLatin1Char('/'), 0, 0) : QString();
            const QString name = full.section(QLatin1Char('/'), -1);
            QMenu* into = parent.isEmpty() ? menu : parents.value(parent);
            const bool isParent = submenus.contains(name) || std::any_of(spec.names.cbegin(), spec.names.cend(),
                                                                         [&](const QString& other) {
                                                                             return other.startsWith(name + '/');
                                                                         });
            QAction* action = nullptr;
            if (isParent) {
                QMenu* sub = into->addMenu(name);
                parents.insert(name, sub);
                action = sub->menuAction();
            } else {
                action = into->addAction(name);
            }
            action->setObjectName(name);
            action->setEnabled(false);
        }
    }
    AppMenuBarQOZ::SetMenuBar(bar.get());
    return bar;
}

} // namespace LibraryWindowFixture
