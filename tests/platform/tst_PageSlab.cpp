// Objects placed in a slab: each one intact and aligned, those beyond its room placed on the heap,
// and every one destroyed once, in any order, whether the slab's maker lets it go first or last.
#include "PageSlab.h"

#include <QtTest>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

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
};

QTEST_MAIN(TestPageSlab)
#include "tst_PageSlab.moc"
