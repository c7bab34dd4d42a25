#include "SharedTestMain.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace StackhavenTests {

struct Entry
{
    std::string className;
    std::string fileName; // the source file's name without folder and extension: tst_Name
    RunFunction run;
};

static std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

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

// Usage: <program> <test> [QtTest options...], where <test> is the file's name (tst_Name), as
// ctest passes it, or its class's name. Each run is one class in a process of its own, as when
// every test file was a program: ctest starts one process per class.
int main(int argc, char* argv[])
{
    using StackhavenTests::Entry;
    using StackhavenTests::entries;
    if (argc >= 2) {
        // File names are unique in a layer's folder; class names need not be.
        const Entry* found = nullptr;
        int classMatches = 0;
        for (const auto& entry : entries()) {
            if (entry.fileName == argv[1]) {
                found = &entry;
                classMatches = 1;
                break;
            }
            if (entry.className == argv[1]) {
                found = &entry;
                ++classMatches;
            }
        }
        if (found && classMatches == 1) {
            // The name is not an option of QtTest's: the test sees the rest.
            for (int i = 1; i < argc; ++i)
                argv[i] = argv[i + 1];
            return found->run(argc - 1, argv);
        }
        std::fprintf(stderr, classMatches > 1 ? "%s: several test classes are named %s: give the file's name\n"
                                              : "%s: no test named %s\n", argv[0], argv[1]);
    }
    std::fprintf(stderr, "Usage: %s <test file or class> [QtTest options]\nTests:\n", argv[0]);
    for (const auto& entry : entries())
        std::fprintf(stderr, "  %s (class %s)\n", entry.fileName.c_str(), entry.className.c_str());
    return 2;
}
