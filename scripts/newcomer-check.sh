#!/usr/bin/env bash
# Builds the project the way a newcomer does, with CMake's defaults (Unix
# Makefiles, no build type, the tests on) and runs its tests; runs
# CONTRIBUTING.md's inner loop on one test program as the page writes it;
# then builds the consumer project (tests/consumer) with its defaults, and
# in its three ways of taking the library with both generators and every
# build type.
#
#   scripts/newcomer-check.sh [BUILD]   (default: build/newcomer)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/newcomer}
jobs=${ZENTROVA_JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "newcomer-check: $*" >&2
  exit 1
}

echo "== cmake -S . -B $build && cmake --build $build (Unix Makefiles, no build type)"
cmake -S . -B "$build" -G "Unix Makefiles" >"$work/configure.log" 2>&1 || {
  cat "$work/configure.log" >&2
  fail "the plain configure fails"
}
cmake --build "$build" -j "$jobs" >"$work/build.log" 2>&1 || {
  tail -n 80 "$work/build.log" >&2
  fail "the plain build fails"
}
ctest --test-dir "$build" -j "$jobs" --output-on-failure >"$work/ctest.log" 2>&1 || {
  grep -v '^ *[0-9]*/[0-9]* Test *#.* Passed' "$work/ctest.log" >&2
  fail "the plain build's tests fail"
}
grep -E '^[0-9]+% tests passed' "$work/ctest.log"

echo "== CONTRIBUTING.md's inner loop on the table class's tests, copied out of the page"
# The page's commands of the dev preset that build one test program and
# run it: the configure, the build of that program and its run, then the
# run of its suite through ctest (the page's whole dev build between is
# the plain build above).
sed -nE 's/^    ((cmake --preset dev|cmake --build --preset dev --target |build\/dev\/|ctest --preset dev -R ).*)$/\1/p' \
  CONTRIBUTING.md | sed -E 's/ {2,}# .*$//' | awk '/^ctest/ { last = last $0 "\n"; next } { print } END { printf "%s", last }' \
  >"$work/inner-loop"
[ "$(wc -l <"$work/inner-loop")" -ge 4 ] || fail "CONTRIBUTING.md's inner loop is not where this check looks for it"
while read -r -u 3 command; do
  echo "$command"
  CMAKE_BUILD_PARALLEL_LEVEL=$jobs bash -c "$command" >"$work/inner-loop.log" 2>&1 || {
    cat "$work/inner-loop.log" >&2
    fail "CONTRIBUTING.md: $command"
  }
done 3<"$work/inner-loop"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" --component library >/dev/null

# consumer GENERATOR TYPE MODE ARGUMENTS...: builds the consumer with the
# library taken in MODE and runs it on a table it makes.
consumer() {
  local generator=$1 type=$2 mode=$3
  shift 3
  local dir="$work/consumer-${generator// /}-${type:-none}-$mode"
  if ! { cmake -S tests/consumer -B "$dir" -G "$generator" ${type:+-DCMAKE_BUILD_TYPE=$type} \
    -DKVDBF_CONSUMER_SOURCE="$mode" "$@" && cmake --build "$dir" --target kvdbf_consumer -j "$jobs"; } \
    >"$dir.log" 2>&1; then
    cat "$dir.log" >&2
    fail "the consumer does not build ($generator, build type ${type:-none}, $mode)"
  fi
  local counts
  counts=$("$dir/kvdbf_consumer" --create "$dir/t.dbf")
  [ "$counts" = "2 rows, 3 columns" ] || fail "the consumer ($generator, ${type:-none}, $mode) read '$counts'"
}

# The consumer as its README shows it, with its defaults only.
plain="$work/consumer-plain"
{ cmake -S tests/consumer -B "$plain" && cmake --build "$plain" --target kvdbf_consumer -j "$jobs"; } \
  >"$plain.log" 2>&1 || {
  cat "$plain.log" >&2
  fail "the consumer does not build with its defaults"
}
[ "$("$plain/kvdbf_consumer" --create "$plain/t.dbf")" = "2 rows, 3 columns" ] || fail "the plain consumer"
echo "consumer with its defaults: builds and reads a table"

for generator in "Unix Makefiles" Ninja; do
  for type in "" Debug Release RelWithDebInfo; do
    consumer "$generator" "$type" subdirectory -DZENTROVA_SOURCE_DIR="$PWD"
  done
  consumer "$generator" "" package -DCMAKE_PREFIX_PATH="$prefix"
  PKG_CONFIG_PATH="$prefix/lib/pkgconfig" consumer "$generator" "" pkg-config
  echo "consumer with $generator: add_subdirectory (every build type), find_package and pkg-config build and read a table"
done
