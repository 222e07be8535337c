#!/usr/bin/env bash
# Sets up the machine with only what building and running the program
# needs, builds it without its tests and runs it with the arguments given:
# none shows the window, "check PATH" checks a table unattended.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVA_TESTS=OFF \
  -DZENTROVA_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null
exec build/release/app/zentrova "$@"
