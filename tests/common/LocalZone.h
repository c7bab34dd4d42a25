#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace TestSupport {

// Runs the rest of a scope in another local time zone (the TZ variable, read again by tzset
// before any date is made in the zone); the zone before comes back at the end of the scope.
class LocalZone
{
public:
    explicit LocalZone(const QByteArray& zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

} // namespace TestSupport
