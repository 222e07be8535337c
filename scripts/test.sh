#!/usr/bin/env bash
# Runs the project's checks, stage by stage. The builds are the presets of
# CMakePresets.json, each in build/<preset>.
#
#   scripts/test.sh [STAGE...]
#
# With no stage named, all of them, in this order; named ones run in this
# order too:
#   deps      installs the test group of install-deps.sh, and checks that
#             its run group stays in proportion (check-run-deps.sh)
#   lint      clang-format over the sources, the direction of every include
#             (check-layers.sh), then clang-tidy (.clang-tidy) over every
#             source of the release build, through its
#             compile_commands.json
#   unit      the release build and its tests, then the benchmarks, briefly
#   python    the Python module from the release build, its tests with
#             Debian's pytest and Python, every warning an error; its wheel
#             and its Debian package, each installed and used from a fresh
#             folder (python-package-check.sh)
#   newcomer  the build a newcomer makes, with CMake's defaults (Unix
#             Makefiles, no build type) and its tests, and the consumer
#             project with both generators (newcomer-check.sh)
#   sanitize  the build under AddressSanitizer and UndefinedBehaviorSanitizer
#             and its tests
#   fuzz      each fuzz target for a minute, then its replay on real files
#             (scripts/fuzz.sh 60)
#   win32     the 32-bit Windows build and its tests under wine
#   packages  the packages made from the release and win32 builds, checked
#             from outside the tree (scripts/package-check.sh)
# Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

all_stages=(deps lint unit python newcomer sanitize fuzz win32 packages)

usage() {
  echo "usage: $0 [STAGE...]   (stages: ${all_stages[*]}; all by default)" >&2
  exit 2
}

declare -A wanted=()
for stage in "$@"; do
  case " ${all_stages[*]} " in
    *" $stage "*) wanted[$stage]=1 ;;
    *) usage ;;
  esac
done
if [ $# -eq 0 ]; then
  for stage in "${all_stages[@]}"; do wanted[$stage]=1; done
fi

# ZENTROVA_JOBS caps the parallel jobs of the builds and tests (default: one
# per processor).
jobs=${ZENTROVA_JOBS:-$(nproc)}
export ZENTROVA_JOBS=$jobs

# The project's own sources, as clang-format and clang-tidy take them.
source_folders=(table platform app cli diagnosis inspect repair python testing tests bench fuzz)

stage_deps() {
  scripts/install-deps.sh test
  echo "== the run group of install-deps.sh stays in proportion"
  scripts/check-run-deps.sh
}

stage_lint() {
  echo "== source formatting (clang-format)"
  find "${source_folders[@]}" \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
  echo "== includes run the right way (check-layers.sh)"
  scripts/check-layers.sh
  echo "== clang-tidy over the release build's sources"
  cmake --preset release >/dev/null
  # The build folder's own files (Qt's generated code) stay out.
  python3 - "$PWD" build/release/compile_commands.json >build/release/tidy-sources <<'PY'
import json, sys
root = sys.argv[1] + "/"
with open(sys.argv[2]) as f:
    files = {entry["file"] for entry in json.load(f)}
print("\n".join(sorted(f for f in files if f.startswith(root) and not f.startswith(root + "build/"))))
PY
  xargs -P "$jobs" -n 4 clang-tidy -p build/release --quiet --warnings-as-errors='*' <build/release/tidy-sources \
    2> >(grep -Ev '^[0-9]+ warnings( and [0-9]+ errors?)? generated\.$' >&2)
}

stage_unit() {
  echo "== build and test"
  cmake --preset release
  cmake --build --preset release -j "$jobs"
  ctest --preset release -j "$jobs"
  echo "== benchmarks, briefly (they are built to keep compiling; run them longer by hand)"
  build/release/bench/read_bench --benchmark_min_time=0.01
  build/release/bench/write_bench --benchmark_min_time=0.01 --benchmark_filter='-records:2000000'
  bench/inspect_cost.sh 200 build/release/inspect/zentrova-inspect
  bench/repair_cost.sh 1 build/release/repair/zentrova-repair
}

stage_newcomer() {
  scripts/newcomer-check.sh build/newcomer
}

stage_python() {
  echo "== the Python module and its tests (pytest, warnings are errors)"
  cmake --preset release
  cmake --build --preset release -j "$jobs" --target zentrova_python place_inspect_cases zentrova-inspect \
    zentrova-repair
  # Debian's own Python, which has the Debian packages the tests use.
  PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -W error -m pytest -W error -p no:cacheprovider -q python/tests
  echo "== the Python module's wheel and Debian package, each used from a fresh folder"
  scripts/python-package-check.sh
}

stage_sanitize() {
  echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake --preset sanitize
  cmake --build --preset sanitize -j "$jobs"
  ctest --preset sanitize -j "$jobs"
}

stage_fuzz() {
  echo "== fuzz each target for a minute"
  scripts/fuzz.sh 60
}

stage_win32() {
  echo "== build for 32-bit Windows and test under wine"
  cmake --preset win32
  cmake --build --preset win32 -j "$jobs"
  ctest --preset win32 -j "$jobs"
}

stage_packages() {
  echo "== the packages, unpacked and installed outside the tree"
  scripts/package-check.sh
}

for stage in "${all_stages[@]}"; do
  if [ -n "${wanted[$stage]:-}" ]; then "stage_$stage"; fi
done
