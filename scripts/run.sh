#!/usr/bin/env bash
# Sets up the machine with only what building and running the program
# needs, builds it without its tests (the release preset, in
# build/release) and runs it with the arguments given: "check PATH" checks
# a table unattended; none shows the window, or, where no display can be
# reached, the check and the inspection of a sample table and how to go
# on (scripts/run-built.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake --preset release -DZENTROVA_TESTS=OFF -DZENTROVA_BENCHMARKS=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
exec scripts/run-built.sh build/release "$@"
