#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# on the seed corpus and the committed regression inputs. Fails on any
# finding; what was found is left in build/fuzz/artifacts/.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
# SECONDS_PER_TARGET defaults to 60; the targets default to all.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZENTROVA_FUZZ=ON -DZENTROVA_TESTS=OFF -DZENTROVA_APP=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)"
if [ ${#targets[@]} -eq 0 ]; then
  for exe in build/fuzz/fuzz/*_fuzzer; do targets+=("$(basename "${exe%_fuzzer}")"); done
fi

python3 fuzz/make_seeds.py build/fuzz/seeds
mkdir -p build/fuzz/artifacts
# The table files go to memory, not to the disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for target in "${targets[@]}"; do
  echo "== fuzz ${target} for ${seconds} s"
  mkdir -p "build/fuzz/corpus/${target}"
  inputs=("build/fuzz/corpus/${target}" "build/fuzz/seeds/${target}")
  if [ -d "fuzz/regressions/${target}" ]; then inputs+=("fuzz/regressions/${target}"); fi
  # No single allocation may pass 64 MB: every input is a few kilobytes,
  # whatever its header claims.
  # The fuzzer's running log goes to a file; its final statistics, or the
  # end of the log when it found something, are shown.
  log="build/fuzz/${target}.log"
  if "build/fuzz/fuzz/${target}_fuzzer" -max_total_time="${seconds}" -max_len=8192 -timeout=10 \
    -malloc_limit_mb=64 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/${target}-" \
    "${inputs[@]}" >"$log" 2>&1; then
    grep -E "^(Done|stat::)" "$log"
  else
    tail -n 150 "$log"
    echo "fuzz ${target}: finding, see $log and build/fuzz/artifacts/" >&2
    exit 1
  fi
done
