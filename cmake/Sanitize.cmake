# The sanitizer build (-DSTACKHAVEN_SANITIZE=ON, made by `scripts/test.sh --sanitize`): the program
# and its tests under the address and undefined-behaviour sanitizers, so that memory used after it
# was freed, a read past an object or undefined behaviour fails a test instead of passing unseen.
#
# The undefined-behaviour checks are compiled recoverable and made fatal at run time (see
# tests/sanitize/run-checked.sh). -O1 keeps the run within reach of CI; -g1 gives reports lines.
option(STACKHAVEN_SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)

# Wall-clock bounds of the tests (and ctest's time-out of each test) are multiplied by this factor:
# a bound there catches a hang, not a speed, and the sanitizers make everything several times slower.
if(STACKHAVEN_SANITIZE)
    set(STACKHAVEN_TIME_FACTOR 4)
else()
    set(STACKHAVEN_TIME_FACTOR 1)
endif()

if(STACKHAVEN_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        message(FATAL_ERROR "The sanitizer build is set up for GCC")
    endif()
    set(sanitizers -fsanitize=address,undefined -fno-omit-frame-pointer)
    add_compile_options(${sanitizers})
    add_link_options(${sanitizers})
    # In place of the build type's -O3 (the tests' own -O1 comes after it anyway).
    foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
        set(CMAKE_CXX_FLAGS_${config} "-O1 -g1 -DNDEBUG")
    endforeach()
    # Every test runs under tests/sanitize/run-checked.sh, which sets the sanitizers' options and
    # fails the test on any report of the test or of a program it starts.
    set(STACKHAVEN_TEST_LAUNCHER "${CMAKE_SOURCE_DIR}/tests/sanitize/run-checked.sh")
else()
    set(STACKHAVEN_TEST_LAUNCHER "")
endif()
