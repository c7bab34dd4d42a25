// Objects placed in a slab: each one intact and aligned, those beyond its room placed on the heap,
// and every one destroyed once, in any order, whether the slab's maker lets it go first or last;
// and no slab read once it went back.
//
// A program of its own: it replaces the allocation functions, to make freed memory untouchable.
#include "PageSlab.h"

#include <QCoreApplication>
#include <QtTest>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// ---- Freed memory made untouchable --------------------------------------------------------------
// While a FreedMemoryTrap is open, every block the program allocates gets pages of its own, and a
// block freed has its pages made unreadable and kept, so that nothing else comes to lie there: a
// read or a write of freed memory stops the test at once, in any build, not only under the address
// sanitizer. Blocks allocated otherwise come from malloc as usual.

struct TrapBlock {
    void* pages;
    size_t length;
    bool freed;
};

constexpr int kTrapBlocks = 1024;
std::mutex gTrapLock;
TrapBlock gTrapBlocks[kTrapBlocks];
std::atomic<int> gTrapCount{0};
std::atomic<bool> gTrapOpen{false};
int gTrapFreedAgain = 0;

// Null when the trap is closed or full.
void* trapAllocate(size_t size, size_t align)
{
    if (!gTrapOpen.load())
        return nullptr;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t length = std::max((size + page - 1) / page * page, page);
    if (align > page)
        return nullptr;
    void* pages = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    std::lock_guard guard(gTrapLock);
    const int count = gTrapCount.load();
    if (count == kTrapBlocks) {
        munmap(pages, length);
        return nullptr;
    }
    gTrapBlocks[count] = {pages, length, false};
    gTrapCount.store(count + 1);
    return pages;
}

void* allocate(size_t size, size_t align)
{
    if (void* p = trapAllocate(size, align))
        return p;
    if (align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return std::malloc(size ? size : 1);
    return std::aligned_alloc(align, (std::max<size_t>(size, 1) + align - 1) / align * align);
}

void release(void* p) noexcept
{
    if (!p)
        return;
    if (gTrapCount.load() > 0) {
        std::lock_guard guard(gTrapLock);
        for (int i = gTrapCount.load() - 1; i >= 0; --i) {
            TrapBlock& block = gTrapBlocks[i];
            if (block.pages != p)
                continue;
            if (block.freed)
                ++gTrapFreedAgain;
            else
                mprotect(block.pages, block.length, PROT_NONE);
            block.freed = true;
            return;
        }
    }
    std::free(p);
}

class FreedMemoryTrap
{
public:
    FreedMemoryTrap()
    {
        std::lock_guard guard(gTrapLock);
        m_first = gTrapCount.load();
        gTrapFreedAgain = 0;
        gTrapOpen.store(true);
    }
    ~FreedMemoryTrap() { close(); }
    FreedMemoryTrap(const FreedMemoryTrap&) = delete;
    FreedMemoryTrap& operator=(const FreedMemoryTrap&) = delete;

    void close() { gTrapOpen.store(false); }
    // Blocks allocated under the trap that were not freed.
    int living() const
    {
        std::lock_guard guard(gTrapLock);
        int count = 0;
        for (int i = m_first; i < gTrapCount.load(); ++i)
            count += gTrapBlocks[i].freed ? 0 : 1;
        return count;
    }
    // Frees of a block of the trap's that was freed already.
    int freedAgain() const
    {
        std::lock_guard guard(gTrapLock);
        return gTrapFreedAgain;
    }
    bool full() const { return gTrapCount.load() == kTrapBlocks; }

private:
    int m_first = 0;
};

int gLiving = 0;

struct alignas(32) Placed {
    explicit Placed(int v) : value(v) { ++gLiving; }
    ~Placed() { --gLiving; }
    int value;
    std::array<char, 200> filler{};
};

} // namespace

class TestPageSlab : public QObject
{
    Q_OBJECT

private slots:
    void objectsLiveAndDieOnce_data()
    {
        QTest::addColumn<int>("room");  // objects the slab is made for
        QTest::addColumn<int>("count"); // objects placed
        QTest::addColumn<bool>("makerLast");
        QTest::newRow("fewer than the room") << 1000 << 600 << false;
        QTest::newRow("more than the room") << 100 << 5000 << false;
        QTest::newRow("maker lets go last") << 3000 << 3000 << true;
        QTest::newRow("no room at all") << 0 << 50 << false;
    }
    void objectsLiveAndDieOnce()
    {
        QFETCH(int, room);
        QFETCH(int, count);
        QFETCH(bool, makerLast);
        gLiving = 0;
        PageSlab* slab = PageSlab::Create(size_t(room) * (sizeof(Placed) + 64));
#if defined(Q_OS_LINUX)
        QCOMPARE(slab != nullptr, room > 0);
#endif
        const PageSlab::Allocator<Placed> allocator(slab);
        std::vector<std::shared_ptr<Placed>> objects;
        for (int i = 0; i < count; ++i)
            objects.push_back(std::allocate_shared<Placed>(allocator, i));
        QCOMPARE(gLiving, count);
        int inSlab = 0;
        for (int i = 0; i < count; ++i) {
            QCOMPARE(objects[size_t(i)]->value, i);
            QCOMPARE(reinterpret_cast<std::uintptr_t>(objects[size_t(i)].get()) % alignof(Placed), std::uintptr_t(0));
            if (slab && slab->Owns(objects[size_t(i)].get()))
                ++inSlab;
        }
        if (slab)
            QVERIFY(inSlab >= qMin(room, count));
        if (slab && !makerLast)
            slab->Release();
        // Freed out of order, as a user deletes items.
        std::shuffle(objects.begin(), objects.end(), std::mt19937(7));
        while (objects.size() > 1)
            objects.pop_back();
        QCOMPARE(gLiving, qMin(count, 1));
        objects.clear();
        QCOMPARE(gLiving, 0);
        if (slab && makerLast)
            slab->Release();
    }

    // A full slab (its room rounds up to a page) and one object more, which goes to the heap; the
    // slab's objects, the heap's and the maker let go in every order, some on another thread.
    // Freed memory stays untouchable (FreedMemoryTrap), so a slab asked about an object after it
    // went back stops the test. Each object is destroyed once, the heap's goes back to the heap,
    // and the slab goes back once.
    void heapObjectNeverReadsAGoneSlab_data()
    {
        QTest::addColumn<QString>("order"); // who lets go, first to last
        QTest::addColumn<bool>("otherThread"); // the objects freed on another thread
        for (const char* order : {"maker slab heap", "slab maker heap", "maker heap slab", "heap maker slab",
                                  "slab heap maker", "heap slab maker"})
            QTest::newRow(order) << QString::fromLatin1(order) << false;
        QTest::newRow("maker slab heap, on another thread") << QStringLiteral("maker slab heap") << true;
        QTest::newRow("heap slab maker, on another thread") << QStringLiteral("heap slab maker") << true;
    }
    void heapObjectNeverReadsAGoneSlab()
    {
        QFETCH(QString, order);
        QFETCH(bool, otherThread);
        const QStringList steps = order.split(QLatin1Char(' '));
        gLiving = 0;
        bool made = false;
        size_t inSlab = 0;
        int living = 0;
        int freedAgain = 0;
        {
            FreedMemoryTrap trap;
            PageSlab* slab = PageSlab::Create(sizeof(Placed) + 64);
            if (slab) {
                made = true;
                const PageSlab::Allocator<Placed> allocator(slab);
                std::vector<std::shared_ptr<Placed>> placed;
                std::shared_ptr<Placed> onHeap;
                while (!onHeap && placed.size() < 1000) {
                    std::shared_ptr<Placed> object = std::allocate_shared<Placed>(allocator, int(placed.size()));
                    if (slab->Owns(object.get()))
                        placed.push_back(std::move(object));
                    else
                        onHeap = std::move(object);
                }
                inSlab = placed.size();
                for (const QString& step : steps) {
                    if (step == QLatin1String("maker")) {
                        slab->Release();
                        continue;
                    }
                    auto let = [&] {
                        if (step == QLatin1String("heap"))
                            onHeap.reset();
                        else
                            placed.clear();
                    };
                    if (otherThread)
                        std::thread(let).join();
                    else
                        let();
                }
            }
            trap.close();
            QVERIFY(!trap.full());
            living = trap.living();
            freedAgain = trap.freedAgain();
        }
#if defined(Q_OS_LINUX)
        QVERIFY(made);
#endif
        if (!made)
            QSKIP("no slab on this system");
        QVERIFY(inSlab >= 1 && inSlab < 1000);
        QCOMPARE(gLiving, 0);
        // The slab's own block and the heap object's went back, each once.
        QCOMPARE(living, 0);
        QCOMPARE(freedAgain, 0);
    }
};

// Every form of new and delete, each given here: a runtime that replaces them too (the address
// sanitizer's) would otherwise pair its own new with this delete.
void* operator new(std::size_t size)
{
    if (void* p = allocate(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align)
{
    if (void* p = allocate(size, size_t(align)))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return allocate(size, size_t(align));
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return operator new(size, align);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept
{
    return operator new(size, align, tag);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TestPageSlab test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PageSlab.moc"
