#pragma once

// QtTest's QTRY_ macros bound a wait by counting its steps: a bound of 90 s is 1,800 tries of
// 50 ms each, however long each try takes besides. A test that drives the program through X tools
// spends most of a try in its expression (a tool started, a window grabbed), so on a busy machine
// such a wait would run many times its bound, past ctest's own time-out, and end without saying
// what it waited for. Included after QTest, this header bounds those waits by the clock: a wait
// ends once its bound has passed in real time. A wait that ends unmet fails at once with its check;
// QtTest's second wait, which runs up to twice the bound again only to report how much longer
// would have done, is left out, since that time would put the bound past what ctest allows.

#include <QElapsedTimer>
#include <QTest>

namespace StackhavenTests {
inline QElapsedTimer startedClock()
{
    QElapsedTimer clock;
    clock.start();
    return clock;
}
} // namespace StackhavenTests

// As QtTest's own: qt_test_i is read after the loop, so the macro is not wrapped.
#undef QTRY_LOOP_IMPL
#define QTRY_LOOP_IMPL(expr, timeoutValue, step) \
    if (!(expr)) { \
        QTest::qWait(0); \
    } \
    int qt_test_i = 0; \
    for (const QElapsedTimer qt_test_clock = StackhavenTests::startedClock(); \
         qt_test_i < (timeoutValue) && !(QTest::runningTest() && QTest::currentTestFailed()) && !(expr); \
         qt_test_i = int(qt_test_clock.elapsed())) { \
        QTest::qWait(step); \
    }

#undef QTRY_TIMEOUT_DEBUG_IMPL
#define QTRY_TIMEOUT_DEBUG_IMPL(expr, timeoutValue, step)
