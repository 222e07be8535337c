#!/usr/bin/env bash
# Sets up the machine, builds and runs every test: the plain build, the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer, each
# fuzz target for a minute, then the 32-bit Windows build with the suite
# under wine, and last the packages made from both builds.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

echo "== the run group of install-deps.sh stays in proportion"
scripts/check-run-deps.sh

# ZENTROVA_JOBS caps the parallel jobs of the builds and tests (default: one
# per processor).
jobs=${ZENTROVA_JOBS:-$(nproc)}
export ZENTROVA_JOBS=$jobs

echo "== source formatting (clang-format)"
find table platform app inspect repair tests bench fuzz \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

echo "== build and test"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVA_TESTS=ON -DZENTROVA_BENCHMARKS=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== benchmarks, briefly (they are built to keep compiling; run them longer by hand)"
build/release/bench/read_bench --benchmark_min_time=0.01
build/release/bench/write_bench --benchmark_min_time=0.01 --benchmark_filter='-MB:400'
bench/inspect_cost.sh 200 build/release/inspect/zentrova-inspect

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZENTROVA_SANITIZE=ON -DZENTROVA_TESTS=ON
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== fuzz each target for a minute"
scripts/fuzz.sh 60

echo "== build for 32-bit Windows and test under wine"
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
  -DZENTROVA_TESTS=ON
cmake --build build/win32 -j "$jobs"
ctest --test-dir build/win32 --output-on-failure --no-tests=error -j "$jobs"

echo "== the packages, unpacked and installed outside the tree"
scripts/package-check.sh
