#include "UserInputBlockerQOZ.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

UserInputBlockerQOZ::UserInputBlockerQOZ()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        app->installEventFilter(this);
        m_installed = true;
    }
}

UserInputBlockerQOZ::~UserInputBlockerQOZ()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void UserInputBlockerQOZ::ExecWithoutUserInput(QEventLoop& loop)
{
    const UserInputBlockerQOZ blocker;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool UserInputBlockerQOZ::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
