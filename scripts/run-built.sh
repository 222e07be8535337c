#!/usr/bin/env bash
# Runs the programs of a build folder, as scripts/run.sh does once it has
# built them:
#
#   scripts/run-built.sh BUILD [ARGUMENTS...]
#
# With arguments, zentrova runs with them ("check PATH" checks a table).
# Without, zentrova shows its window; where no display can be reached it
# says so and ends with status 2, and then this shows instead what the
# programs do on a copy of the sample table doc/sample/people.dbf, how to
# check a table of your own and how to see the window, and ends with 0.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD [ARGUMENTS...]" >&2
  exit 2
fi
build=$1
shift
zentrova="$build/app/zentrova"
inspect="$build/inspect/zentrova-inspect"
if [ $# -gt 0 ]; then exec "$zentrova" "$@"; fi

status=0
"$zentrova" || status=$?
if [ "$status" -ne 2 ]; then exit "$status"; fi

# The check stamps today's date into the table: it gets a copy, never the
# shipped file.
sample="$(dirname "$0")/../doc/sample/people.dbf"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$sample" "$work/people.dbf"
flag="$build/app/flag"
rm -f "$flag"

echo
echo "No display to show the window on; here instead is what the programs do, on a copy of the sample table"
echo "doc/sample/people.dbf."
echo
echo "== does the table open? (zentrova check)"
echo "\$ $zentrova check $work/people.dbf"
"$zentrova" check "$work/people.dbf"
echo "The flag, $flag, holds \"$(head -c 1 "$flag")\": 1 when the table opened, 0 when it did not."
echo
echo "== what the table says about itself (zentrova-inspect)"
echo "\$ $inspect $work/people.dbf"
"$inspect" "$work/people.dbf"
cat <<TEXT
== your own table
    scripts/run.sh check /path/to/table.dbf; cat $flag
    $inspect /path/to/table.dbf
== the window
on a virtual display (package xvfb):
    xvfb-run -a scripts/run.sh
as a picture of the window checking the sample, build/screenshot.png by default:
    scripts/screenshot.sh [out.png]
TEXT
