#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

// One block of memory taken from the system at once, for many objects made together and freed one
// by one: the records of a library as it is read from its file. Handing out a hundred thousand
// records one page at a time costs the system a fault per page touched, several times the cost
// of filling them; a slab is asked for large pages where the system has them, so that its memory
// comes in few pieces.
//
// Objects are placed one after another; a freed object's room is not used again, and the slab goes
// back to the system when every object made through it (in it, or on the heap once it is full) and
// its maker have let it go. Allocation is for one thread at a time (the maker's); freeing may
// happen on any thread.
class PageSlab
{
public:
    // A slab with room for at least bytes; null where the system maps no memory this way or has
    // none to give.
    static PageSlab* Create(size_t bytes);
    PageSlab(const PageSlab&) = delete;
    PageSlab& operator=(const PageSlab&) = delete;

    // bytes of room aligned to align, holding the slab until Release; null when the slab is full.
    void* Allocate(size_t bytes, size_t align);
    // Whether p lies in the slab.
    bool Owns(const void* p) const { return p >= mBase && p < mBase + mSize; }
    // Lets the slab go: once for every allocation, and once by its maker.
    void Release();

    // An allocator that places objects in a slab while it has room, and on the heap otherwise (or
    // with no slab): for std::allocate_shared, which places an object with its counts. An object it
    // put on the heap holds the slab as one in it does: freeing it asks the slab whether it lies
    // there, so the slab must outlive it as well.
    template <typename T>
    class Allocator
    {
    public:
        using value_type = T;
        explicit Allocator(PageSlab* slab) noexcept : mSlab(slab) {}
        template <typename U>
        Allocator(const Allocator<U>& other) noexcept : mSlab(other.slab())
        {
        }
        T* allocate(size_t n)
        {
            if (!mSlab)
                return std::allocator<T>().allocate(n);
            if (void* p = mSlab->Allocate(n * sizeof(T), alignof(T)))
                return static_cast<T*>(p);
            T* onHeap = std::allocator<T>().allocate(n);
            mSlab->Hold();
            return onHeap;
        }
        void deallocate(T* p, size_t n) noexcept
        {
            if (!mSlab) {
                std::allocator<T>().deallocate(p, n);
                return;
            }
            if (!mSlab->Owns(p))
                std::allocator<T>().deallocate(p, n);
            mSlab->Release(); // last: it may free the slab
        }
        PageSlab* slab() const noexcept { return mSlab; }
        template <typename U>
        bool operator==(const Allocator<U>& other) const noexcept
        {
            return mSlab == other.slab();
        }

    private:
        PageSlab* mSlab;
    };

private:
    PageSlab(char* base, size_t size) : mBase(base), mSize(size) {}
    ~PageSlab() = default;
    // One hold more, for an object made through the slab outside it.
    void Hold() { mHolds.fetch_add(1, std::memory_order_relaxed); }

    char* const mBase;
    const size_t mSize;
    size_t mUsed = 0;
    std::atomic<size_t> mHolds{1};
};
