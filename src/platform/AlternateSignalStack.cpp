#include "AlternateSignalStack.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Room for the fault handler: it walks the stack and writes the report with plain system calls.
constexpr size_t kStackBytes = 128 * 1024;

// The calling thread's alternate stack, with an inaccessible page below it, so that a handler that
// ran out of even this stack faults at once instead of writing over other memory.
class ThreadStack
{
public:
    ThreadStack()
    {
        const long page = ::sysconf(_SC_PAGESIZE);
        m_pageBytes = page > 0 ? size_t(page) : 4096;
        size_t stackBytes = kStackBytes;
#ifdef _SC_SIGSTKSZ
        const long wanted = ::sysconf(_SC_SIGSTKSZ);
        if (wanted > 0 && size_t(wanted) * 4 > stackBytes)
            stackBytes = size_t(wanted) * 4;
#endif
        stackBytes = (stackBytes + m_pageBytes - 1) / m_pageBytes * m_pageBytes;
        void* block = ::mmap(nullptr, stackBytes + m_pageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return;
        ::mprotect(block, m_pageBytes, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(block) + m_pageBytes;
        stack.ss_size = stackBytes;
        stack.ss_flags = 0;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(block, stackBytes + m_pageBytes);
            return;
        }
        m_block = block;
        m_blockBytes = stackBytes + m_pageBytes;
    }
    ~ThreadStack()
    {
        if (!m_block)
            return;
        // Switch the stack off before its memory goes; a thread that is ending runs no handler on it.
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(m_block, m_blockBytes);
    }
    ThreadStack(const ThreadStack&) = delete;
    ThreadStack& operator=(const ThreadStack&) = delete;

private:
    void* m_block = nullptr;
    size_t m_blockBytes = 0;
    size_t m_pageBytes = 0;
};
#endif

} // namespace

bool AlternateSignalStack::CurrentThreadHasOne()
{
#ifdef Q_OS_UNIX
    stack_t current{};
    return ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE);
#else
    return false;
#endif
}

void AlternateSignalStack::EnsureForCurrentThread()
{
#ifdef Q_OS_UNIX
    thread_local bool checked = false;
    if (checked)
        return;
    checked = true;
    // A thread that has one already (the main thread's, set up with the fault handlers) keeps it.
    if (CurrentThreadHasOne())
        return;
    thread_local ThreadStack stack;
#endif
}
