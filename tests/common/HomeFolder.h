#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace TestSupport {

// Runs the rest of a scope with another home folder (the HOME variable, which QDir::homePath()
// and a typed "~" read); the home before comes back at the end of the scope.
class HomeFolder
{
public:
    explicit HomeFolder(const QString& path) : m_had(qEnvironmentVariableIsSet("HOME")), m_before(qgetenv("HOME"))
    {
        qputenv("HOME", path.toLocal8Bit());
    }
    ~HomeFolder()
    {
        if (m_had)
            qputenv("HOME", m_before);
        else
            qunsetenv("HOME");
    }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

} // namespace TestSupport
