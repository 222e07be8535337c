#!/usr/bin/env bash
# Checks that the run group of scripts/install-deps.sh stays in proportion:
# asks apt what installing it would pull onto a machine that has only
# Debian's required packages, and fails if that takes in wine, mingw-w64,
# GDAL, clang or a second architecture. Installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/status"

# The required packages of this machine stand for a fresh system's base.
mapfile -t base < <(awk -v RS= '/\nPriority: required/ && /Status: install ok installed/ {
    match($0, /Package: [^\n]+/); print substr($0, RSTART + 9, RLENGTH - 9) }' /var/lib/dpkg/status | sort -u)
mapfile -t run < <(scripts/install-deps.sh run --print)

simulate() {
  apt-get install --simulate --no-install-recommends -o Dir::State::status="$work/status" \
    -o APT::Architectures::=amd64 -o APT::Architectures=amd64 "$@" 2>&1 | awk '/^Inst / { print $2 }' | sort -u
}
simulate "${base[@]}" >"$work/base"
simulate "${base[@]}" "${run[@]}" >"$work/with-run"
comm -13 "$work/base" "$work/with-run" >"$work/pulled"

echo "the run group pulls $(wc -l <"$work/pulled") packages onto a base system"
if unwanted=$(grep -E '^(wine|libwine|mingw|gcc-mingw|g\+\+-mingw|binutils-mingw|gdal|libgdal|clang|libclang|llvm)|:i386$' "$work/pulled"); then
  echo "check-run-deps.sh: the run group pulls in:" >&2
  echo "$unwanted" >&2
  exit 1
fi
