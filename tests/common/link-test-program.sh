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

# Test objects are the compiled tst_*.cpp files of the link, alone or in batches.
cmd=("$@")
tests=()
shared=()
for arg in "${cmd[@]}"; do
    case "$arg" in
        -*) ;;
        */tst_*.cpp.o|*_tests_batch_*.cpp.o) tests+=("$arg") ;;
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
} | awk 'NF >= 2 && $1 !~ /:$/ { print $1 }' > "$out_dir/shared.txt"

# One list per test object of the names only it (and other test objects) defines. A GNU-unique
# symbol cannot be made local: the test objects are compiled with -fno-gnu-unique.
declare -A private=()
if (( ${#tests[@]} )); then
    i=0
    for obj in "${tests[@]}"; do
        i=$((i + 1))
        printf '%s\t%s\n' "$obj" "$out_dir/$i" >> "$out_dir/objects.txt"
        : > "$out_dir/$i.syms"
        private["$obj"]="$out_dir/$i.o"
    done
    "$nm" -A -g --defined-only --format=posix "${tests[@]}" | awk -v shared="$out_dir/shared.txt" \
        -v objects="$out_dir/objects.txt" '
        BEGIN {
            FS = "\t"; while ((getline line < objects) > 0) { split(line, f, "\t"); list[f[1]] = f[2] ".syms" }
            FS = " "; while ((getline line < shared) > 0) keep[line] = 1
        }
        {
            # "object.o: name type value size"
            obj = substr($1, 1, length($1) - 1)
            if ($3 == "u") { print obj ": has GNU-unique symbols; compile it with -fno-gnu-unique" > "/dev/stderr"; bad = 1 }
            if (!($2 in keep)) print $2 > list[obj]
        }
        END { exit bad }'
    for obj in "${tests[@]}"; do
        list=${private[$obj]%.o}.syms
        "$objcopy" --remove-section=.group --localize-symbols="$list" "$obj" "${private[$obj]}"
    done
fi

link=()
for arg in "${cmd[@]}"; do
    if [[ -n "${private[$arg]+set}" ]]; then
        link+=("${private[$arg]}")
    else
        link+=("$arg")
    fi
done
"${link[@]}"
