#pragma once

#include <QLocale>

namespace TestSupport {

// Makes a locale the program's default for a scope, as a user's own locale would be (QLocale()
// reads it); the default before comes back at the end of the scope.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_before); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_before; // made before the constructor's body sets the new default
};

} // namespace TestSupport
