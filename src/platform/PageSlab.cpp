#include "PageSlab.h"

#include <QtGlobal>

#include <cstdint>
#include <new>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_LINUX)
constexpr size_t kLargePage = size_t(2) << 20;
#endif

} // namespace

PageSlab* PageSlab::Create(size_t bytes)
{
#if defined(Q_OS_LINUX)
    if (bytes == 0)
        return nullptr;
    // Placed on a large-page boundary, where the system can give large pages; the end is not
    // rounded up to one, so that a part-used last large page never holds memory that nothing
    // uses (the slab's end is small pages). The extra mapped to find the boundary is unmapped at
    // once.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t size = (bytes + page - 1) & ~(page - 1);
    const size_t mapped = size + kLargePage;
    void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    char* const start = static_cast<char*>(at);
    char* const base = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kLargePage - 1) &
                                               ~std::uintptr_t(kLargePage - 1));
    if (base > start)
        munmap(start, size_t(base - start));
    if (start + mapped > base + size)
        munmap(base + size, size_t(start + mapped - (base + size)));
#if defined(MADV_HUGEPAGE)
    // Advice only: without large pages the slab still works, page by page.
    madvise(base, size, MADV_HUGEPAGE);
#endif
    PageSlab* slab = new (std::nothrow) PageSlab(base, size);
    if (!slab)
        munmap(base, size);
    return slab;
#else
    Q_UNUSED(bytes);
    return nullptr;
#endif
}

void* PageSlab::Allocate(size_t bytes, size_t align)
{
    const size_t start = (mUsed + align - 1) & ~(align - 1);
    if (start > mSize || bytes > mSize - start)
        return nullptr;
    mUsed = start + bytes;
    mHolds.fetch_add(1, std::memory_order_relaxed);
    return mBase + start;
}

void PageSlab::Release()
{
    if (mHolds.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
#if defined(Q_OS_LINUX)
    munmap(mBase, mSize);
#endif
    delete this;
}
