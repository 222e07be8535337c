#!/bin/sh
# A program answers --help and --version as the other programs do: the
# usage to standard output, starting "Usage: PROGRAM ", every line within
# 80 columns, the values named as the documents name them (no TEXT, INT,
# UINT or [1 - 4096] of the option parser), an "Exit status:" list; the
# version as "PROGRAM VERSION"; status 0 for both, and a line on standard
# error that starts with the program's name and a status other than 0
# when standard output cannot be written. With USAGE-STATUS, an unknown
# option ends with that status and a message that starts with the name.
#
#   HelpCheck.sh PROGRAM-FILE PROGRAM VERSION [USAGE-STATUS]
set -u
file=$1
program=$2
version=$3
usage_status=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "HelpCheck.sh: $program: $*" >&2
  exit 1
}

"$file" --help >"$work/help" 2>"$work/error" || fail "--help ended with status $?"
[ ! -s "$work/error" ] || fail "--help wrote to standard error: $(cat "$work/error")"
head -n 1 "$work/help" | grep -Eq "^Usage: $program( |$)" || fail "the help does not start with 'Usage: $program '"
long=$(awk 'length($0) > 80' "$work/help")
[ -z "$long" ] || fail "lines of the help wider than 80 columns: $long"
if grep -nE '^ +[-A-Z][^ ]* +(TEXT|INT|UINT|FLOAT)\b|\[[0-9]+ - [0-9]+\]|REQUIRED|Excludes:|Needs:' "$work/help"; then
  fail "the help names values as the option parser does (above)"
fi
grep -qx 'Exit status:' "$work/help" || fail "the help has no 'Exit status:' list"

[ "$("$file" --version)" = "$program $version" ] || fail "--version does not say '$program $version'"

for option in --help --version; do
  status=0
  "$file" $option >/dev/full 2>"$work/error" || status=$?
  [ "$status" -ne 0 ] || fail "$option >/dev/full ended with status 0"
  grep -q "^$program: cannot write to standard output: " "$work/error" ||
    fail "$option >/dev/full said: $(cat "$work/error")"
done

if [ -n "$usage_status" ]; then
  status=0
  "$file" --no-such-option >/dev/null 2>"$work/error" || status=$?
  [ "$status" -eq "$usage_status" ] || fail "an unknown option ended with status $status, not $usage_status"
  head -n 1 "$work/error" | grep -q "^$program: " || fail "the usage error does not start with '$program: '"
fi
echo "$program: --help and --version as every program answers them"
