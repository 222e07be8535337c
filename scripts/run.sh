#!/usr/bin/env bash
# Sets up the machine with only what building and running the program
# needs, builds it without its tests (the run preset, in build/run, a
# folder of its own that no other command builds in) and runs it with the arguments given: "check PATH" checks
# a table unattended; none shows the window, or, where no display can be
# reached, the check and the inspection of a sample table and how to go
# on (scripts/run-built.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step says what it does in a line; the package manager's and the
# build's own output go to logs, shown only when a step fails.
mkdir -p build
echo "zentrova: setting up"
scripts/install-deps.sh run --log build/run-setup.log
echo "zentrova: building build/run (its output: build/run-build.log)"
if ! { cmake --preset run && cmake --build --preset run -j "$(nproc)"; } >build/run-build.log 2>&1; then
  tail -n 60 build/run-build.log >&2
  echo "zentrova: the build failed; its whole output is in build/run-build.log" >&2
  exit 1
fi
echo "zentrova: running"
exec scripts/run-built.sh build/run "$@"
