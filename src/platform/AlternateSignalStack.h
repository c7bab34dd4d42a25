#pragma once

#include <functional>
#include <thread>
#include <type_traits>
#include <utility>

// A thread whose own stack has overflowed has no room left to run a signal handler: the fault
// handler can only report a stack overflow when the thread has an alternate signal stack. Such a
// stack belongs to one thread (a new thread does not inherit it), so every thread the program
// starts sets up its own here: ThreadQOZ workers, the worker pools, and the plain std::thread
// workers, which are started through StartThread.
class AlternateSignalStack
{
public:
    // Gives the calling thread an alternate signal stack unless it already has one; the stack is
    // released when the thread ends. Cheap after the first call on a thread.
    static void EnsureForCurrentThread();

    // Whether the calling thread has an alternate signal stack in use.
    static bool CurrentThreadHasOne();

    // std::thread(work, args...), with the new thread's alternate signal stack set up first.
    template <typename Work, typename... Args>
    static std::thread StartThread(Work&& work, Args&&... args)
    {
        return std::thread(
            [](std::decay_t<Work> body, std::decay_t<Args>... values) {
                EnsureForCurrentThread();
                std::invoke(std::move(body), std::move(values)...);
            },
            std::forward<Work>(work), std::forward<Args>(args)...);
    }
};
