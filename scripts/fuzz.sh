#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the fuzz preset of
# CMakePresets.json, in build/fuzz) and runs each for a bounded time on the
# seed corpus and the committed regression inputs, with one worker per
# core, the table file in memory. Then replays every input of the
# corpus, the seeds and the regressions with the table in a real file.
# Prints each target's executions and executions per second. Fails on any
# finding; what was found is left in build/fuzz/artifacts/.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
# SECONDS_PER_TARGET defaults to 60; the targets default to all.
# FUZZ_JOBS sets the number of workers (default: ZENTROVA_JOBS, the cap of
# scripts/test.sh, or else the number of cores).
# FUZZ_RUNS, when set, ends each target after that many executions
# instead (SECONDS_PER_TARGET still bounds it).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
jobs=${FUZZ_JOBS:-${ZENTROVA_JOBS:-$(nproc)}}
runs=${FUZZ_RUNS:--1}

# The fuzz preset of CMakePresets.json: clang, in build/fuzz.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${ZENTROVA_JOBS:-$(nproc)}"
if [ ${#targets[@]} -eq 0 ]; then
  for exe in build/fuzz/fuzz/*_fuzzer; do targets+=("$(basename "${exe%_fuzzer}")"); done
fi

python3 fuzz/make_seeds.py build/fuzz/seeds
mkdir -p build/fuzz/artifacts
# The replay's table files go to memory, not to the disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A table of more than 255 columns takes 8,225 bytes; the write target's
# inputs put up to 256 bytes of script before it.
max_len=8500
# No single allocation may pass 64 MB: every input is a few kilobytes, and
# no file may pass 16 MB, whatever its header claims.
limits=(-max_len="$max_len" -timeout=10 -malloc_limit_mb=64 -rss_limit_mb=1024)

for target in "${targets[@]}"; do
  echo "== fuzz ${target} for ${seconds} s with ${jobs} workers"
  mkdir -p "build/fuzz/corpus/${target}"
  inputs=("build/fuzz/corpus/${target}" "build/fuzz/seeds/${target}")
  if [ -d "fuzz/regressions/${target}" ]; then inputs+=("fuzz/regressions/${target}"); fi
  # The fuzzer's running log goes to a file; the executions and their rate
  # are shown, or the end of the log when it found something.
  log="build/fuzz/${target}.log"
  start=$(date +%s.%N)
  if ! "build/fuzz/fuzz/${target}_fuzzer" -fork="$jobs" -max_total_time="${seconds}" -runs="$runs" "${limits[@]}" \
    -artifact_prefix="build/fuzz/artifacts/${target}-" "${inputs[@]}" >"$log" 2>&1; then
    tail -n 150 "$log"
    echo "fuzz ${target}: finding, see $log and build/fuzz/artifacts/" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  # The fork-mode fuzzer's progress lines: "#EXECUTIONS: cov: EDGES ft: FEATURES corp: INPUTS ...".
  awk -v target="$target" -v start="$start" -v end="$end" '
    /^#[0-9]+:/ { executions = substr($1, 2) + 0; edges = $3; features = $5; corpus = $7 }
    END {
      seconds = end - start
      printf "fuzz %s: %d executions in %.0f s, %.0f per second (%s edges, %s features, %s corpus inputs)\n",
        target, executions, seconds, executions / seconds, edges, features, corpus
    }' "$log"

  echo "== replay ${target}'s corpus, seeds and regressions on real files"
  if ! ZENTROVA_FUZZ_ON_DISK=1 "build/fuzz/fuzz/${target}_fuzzer" -runs=0 "${limits[@]}" \
    -artifact_prefix="build/fuzz/artifacts/${target}-disk-" "${inputs[@]}" >"$log.disk" 2>&1; then
    tail -n 150 "$log.disk"
    echo "fuzz ${target}: finding on real files, see $log.disk and build/fuzz/artifacts/" >&2
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log.disk" | sed -E "s/^#([0-9]+).*/replay ${target}: \1 executions, no finding/"
done
