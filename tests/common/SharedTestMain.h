#pragma once

// The test files of a layer are linked into one program, yet each is written as a program of its
// own: QTEST_MAIN(Class) at its end, as QtTest documents. Here that macro registers the class with
// the program's shared main (SharedTestMain.cpp) instead of defining main(); the shared main runs
// the one class its first argument names, with the application object the macro asked for.
// A test file that defines its own main() (one that starts itself as a child process, say) stays
// a program of its own.
//
// A class listed with a number of shares in tests/CMakeLists.txt is run by ctest in that many
// processes side by side, each given "--share K N" (TestSupport::qExecShare).

#include "TestSupport.h"
#include <QTest>

namespace StackhavenTests {

using RunFunction = int (*)(int argc, char* argv[]);

// Called while the program starts, once per test file; `sourceFile` is the file's __FILE__.
bool add(const char* className, const char* sourceFile, RunFunction run);

} // namespace StackhavenTests

// Qt's QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN all expand to this macro; the body
// is Qt's own, moved from main() into a function of the test file, and takes a share as well.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
    static int stackhavenRunTest_##TestObject(int argc, char* argv[]) \
    { \
        TESTLIB_SELFCOVERAGE_START(#TestObject) \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__ \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return TestSupport::qExecShare(&tc, argc, argv); \
    } \
    [[maybe_unused]] static const bool stackhavenTestRegistered_##TestObject = \
        StackhavenTests::add(#TestObject, __FILE__, &stackhavenRunTest_##TestObject);
