#!/bin/sh
# scripts/run.sh without arguments where no display can be reached, on the
# programs of a build folder: zentrova's no-display line, then the check of
# a copy of the sample table (its flag holds 1), its inspection, how to go
# on, and status 0; the shipped sample keeps its bytes.
#
#   RunWithoutDisplayCheck.sh SOURCE BUILD
set -eu
source=$1
build=$2
sample="$source/doc/sample/people.dbf"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

fail() {
  echo "RunWithoutDisplayCheck.sh: $*" >&2
  exit 1
}

before=$(cksum <"$sample")
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$source/scripts/run-built.sh" "$build" >"$out" 2>&1 || status=$?
cat "$out"
[ "$status" -eq 0 ] || fail "status $status"
grep -q '^zentrova: no display to show the window on' "$out" || fail "no no-display line"
[ "$(head -c 1 "$build/app/flag")" = 1 ] || fail "the flag does not hold 1"
grep -q '^The flag, .*, holds "1"' "$out" || fail "the flag's byte is not shown"
grep -q '^  zentrova: 1$' "$out" || fail "no inspection of the sample"
grep -q 'scripts/run.sh check ' "$out" || fail "no word on checking a table of one's own"
grep -q 'xvfb-run -a scripts/run.sh' "$out" || fail "no word on xvfb-run"
grep -q 'scripts/screenshot.sh' "$out" || fail "no word on scripts/screenshot.sh"
[ "$(cksum <"$sample")" = "$before" ] || fail "the shipped sample was changed"
