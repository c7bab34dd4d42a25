#pragma once

#include <QAction>

// A menu entry made while the program runs (the documents of Open Recent, the entries of Sort By
// and Columns). It answers its own choice and enables itself in each enabling pass; its AutoEnable
// is off, so it is disabled in a pass unless EnableMenu enables it.
class MenuItemQOZ : public QAction
{
    Q_OBJECT

public:
    explicit MenuItemQOZ(QObject* parent = nullptr);

    // The entry was chosen; true when handled.
    virtual bool Action() = 0;
    // The enabling pass reached the entry (it was disabled just before).
    virtual void EnableMenu() {}
};
