#pragma once

#include <QEventLoop>
#include <QObject>

// While it lives, keeps every keyboard, mouse, wheel and touch event from reaching the program's
// objects, so that a caller waiting in a local event loop cannot be re-entered by the user (a
// second click on the button that started the wait, a window closed under it). Blocked events are
// dropped. It acts only on the application's main thread; elsewhere it does nothing.
class UserInputBlockerQOZ : public QObject
{
    Q_OBJECT

public:
    UserInputBlockerQOZ();
    ~UserInputBlockerQOZ() override;

    // Runs loop until it quits, with user input held back both by the loop and by this blocker.
    static void ExecWithoutUserInput(QEventLoop& loop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_installed = false;
};
