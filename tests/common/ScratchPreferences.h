#pragma once

#include "CorePreferences.h"
#include "SettingsStore.h"

#include <QTemporaryDir>

#include <memory>

namespace TestSupport {

// A settings store of the test's own: a file in a fresh temporary folder stands in for whatever
// store was installed, with the registered defaults and hooks forgotten. On destruction they are
// forgotten again and the previous store is put back, so no test sees another's settings.
// Make one in init() (then register defaults and call CorePreferences::Load() as the test needs)
// and drop it in cleanup().
class ScratchPreferences
{
public:
    ScratchPreferences()
    {
        CorePreferences::ResetForTesting();
        m_previous = CorePreferences::SetStore(std::make_shared<SettingsStore>(filePath(QStringLiteral("settings.xml"))));
    }
    ~ScratchPreferences()
    {
        CorePreferences::ResetForTesting();
        CorePreferences::SetStore(m_previous);
    }
    ScratchPreferences(const ScratchPreferences&) = delete;
    ScratchPreferences& operator=(const ScratchPreferences&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // A path in the test's temporary folder.
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<SettingsStore> m_previous;
};

} // namespace TestSupport
