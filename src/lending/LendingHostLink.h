#pragma once

#include <QPointer>
#include <QWidget>

class LendingHost;

// The library window a lending window (or list) belongs to, held only while that library window
// lives: once it is gone, Host() answers none.
class LendingHostLink
{
public:
    LendingHost* Host() const { return mWindow ? mHost : nullptr; }
    // Links to host (none unlinks); owner, when given, carries the library window as its
    // "wParentLibraryQOZ" property, which the library window reads when it closes.
    void Set(LendingHost* host, QObject* owner);

private:
    LendingHost* mHost = nullptr;
    QPointer<QWidget> mWindow;
};
