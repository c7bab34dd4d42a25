#include "FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void HandBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void SetUpAllocator()
{
#if defined(__GLIBC__)
    // Setting either bound keeps both where they are set. The mapping bound lies above the 3 MB
    // pictures the item picture loaders draw on: mapped on their own, every picture would be fresh
    // memory to fault in, and scrolling a cover flow took three to four times as long.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

} // namespace FreedMemory
