#include "SharedTestMain.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace StackhavenTests {
namespace {

struct Entry
{
    std::string className;
    std::string fileName; // the source file's name without folder and extension: tst_Name
    RunFunction run;
};

std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

} // namespace

bool add(const char* className, const char* sourceFile, RunFunction run)
{
    std::string file = sourceFile;
    if (const auto slash = file.find_last_of('/'); slash != std::string::npos)
        file.erase(0, slash + 1);
    if (const auto dot = file.find('.'); dot != std::string::npos)
        file.erase(dot);
    entries().push_back({className, file, run});
    return true;
}

} // namespace StackhavenTests

// Usage: <program> <test class> [QtTest options...]. Each run is one class in a process of its
// own, as when every test file was a program: ctest starts one process per class.
int main(int argc, char* argv[])
{
    using StackhavenTests::entries;
    if (argc >= 2) {
        for (const auto& entry : entries()) {
            if (entry.className == argv[1] || entry.fileName == argv[1]) {
                // The class name is not an option of QtTest's: the test sees the rest.
                for (int i = 1; i < argc; ++i)
                    argv[i] = argv[i + 1];
                return entry.run(argc - 1, argv);
            }
        }
        std::fprintf(stderr, "%s: no test class named %s\n", argv[0], argv[1]);
    }
    std::fprintf(stderr, "Usage: %s <test class> [QtTest options]\nTest classes:\n", argv[0]);
    for (const auto& entry : entries())
        std::fprintf(stderr, "  %s (%s)\n", entry.className.c_str(), entry.fileName.c_str());
    return 2;
}
