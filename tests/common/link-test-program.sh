#!/usr/bin/env bash
# Link launcher for a program that holds several test files: link-test-program.sh <objcopy> <nm>
# <link command...>.
#
# Each test file is written as a program of its own, so two of them may well define a helper
# class, a fake or an inline function of the same name. Linked together as they are, the linker
# would keep one file's definition for both without a word: the other file's test would run
# against code it never wrote. So before the link, every symbol a test file's object defines
# that nothing but test files defines is made local to that object (and the object's COMDAT
# groups, which would merge such definitions by name, are dissolved). What a test file shares
# with the libraries (the layers, Qt, the C++ library) stays shared, as when it was linked alone.
set -euo pipefail
objcopy=$1
nm=$2
shift 2

# Test objects are the compiled tst_*.cpp files of the link.
cmd=("$@")
tests=()
shared=()
for arg in "${cmd[@]}"; do
    case "$arg" in
        -*) ;;
        */tst_*.cpp.o) tests+=("$arg") ;;
        *.o|*.a) shared+=("$arg") ;;
    esac
done

# Every name defined outside the test objects: the other objects, the static libraries, and the
# shared libraries of the link, the C++ library included.
dynamic=()
for arg in "${cmd[@]}"; do
    case "$arg" in
        -*) ;;
        *.so|*.so.*) dynamic+=("$arg") ;;
    esac
done
libstdcxx=$("${cmd[0]}" -print-file-name=libstdc++.so)
[[ -f "$libstdcxx" ]] && dynamic+=("$libstdcxx")

out_dir=$(mktemp -d)
trap 'rm -rf "$out_dir"' EXIT
{
    if (( ${#shared[@]} )); then "$nm" -g --defined-only --format=posix "${shared[@]}"; fi
    if (( ${#dynamic[@]} )); then "$nm" -D --defined-only --format=posix "${dynamic[@]}" 2>/dev/null || true; fi
} | awk 'NF >= 2 && $1 !~ /:$/ { print $1 }' | sort -u > "$out_dir/shared.txt"

declare -A private=()
i=0
for obj in "${tests[@]}"; do
    i=$((i + 1))
    "$nm" -g --defined-only --format=posix "$obj" | awk 'NF >= 2 { print $1 }' | sort -u \
        | comm -23 - "$out_dir/shared.txt" > "$out_dir/$i.syms"
    # A GNU-unique symbol cannot be made local: the test objects are compiled with -fno-gnu-unique.
    if "$nm" -g --defined-only --format=posix "$obj" | awk '$2 == "u" { found = 1 } END { exit !found }'; then
        echo "link-test-program.sh: $obj has GNU-unique symbols; compile it with -fno-gnu-unique" >&2
        exit 1
    fi
    "$objcopy" --remove-section=.group --localize-symbols="$out_dir/$i.syms" "$obj" "$out_dir/$i.o"
    private["$obj"]="$out_dir/$i.o"
done

link=()
for arg in "${cmd[@]}"; do
    if [[ -n "${private[$arg]+set}" ]]; then
        link+=("${private[$arg]}")
    else
        link+=("$arg")
    fi
done
"${link[@]}"
