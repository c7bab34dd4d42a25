#pragma once

#include <QAction>

// An entry of the Window menu naming one open window by its handle (the action's data).
class MenuItem_Window : public QAction
{
    Q_OBJECT

public:
    explicit MenuItem_Window(QObject* parent = nullptr);

    qint64 TagQOZ() const { return data().toLongLong(); }

    // Brings the entry's window to the front; false when that window is gone.
    bool Action();
};
