#pragma once

#include "FileDialogPresenter.h"

#include <memory>

namespace TestSupport {

// Counts the system beeps the program sounds (FileDialogPresenter::beep) for the rest of a scope;
// the presenter installed before comes back at its end.
class BeepCount
{
public:
    BeepCount() : m_previous(FileDialogPresenter::install(m_counter)) {}
    ~BeepCount() { FileDialogPresenter::install(m_previous); }
    BeepCount(const BeepCount&) = delete;
    BeepCount& operator=(const BeepCount&) = delete;

    int count() const { return m_counter->count; }

private:
    struct Counter : FileDialogPresenter {
        int count = 0;
        void beep() override { ++count; }
    };
    // Made before the presenter it stands in for is taken out.
    std::shared_ptr<Counter> m_counter = std::make_shared<Counter>();
    std::shared_ptr<FileDialogPresenter> m_previous;
};

} // namespace TestSupport
