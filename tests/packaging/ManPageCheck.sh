#!/bin/sh
# A manual page reads without a warning and holds what a user looks for:
# lexgrog finds its NAME line, naming PROGRAM; man formats it 80 columns
# wide, in the C locale and in UTF-8, with every groff warning on and
# nothing on standard error; the page has a synopsis of PROGRAM, a
# description, the options, the exit status and where to look further.
#
#   ManPageCheck.sh PAGE PROGRAM
set -eu
page=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "ManPageCheck.sh: $page: $*" >&2
  exit 1
}

whatis=$(lexgrog "$page") || fail "lexgrog finds no NAME line"
echo "$whatis"
case $whatis in
"$page: \"$program - "?*) ;;
*) fail "the NAME line does not name $program" ;;
esac

for locale in C C.UTF-8; do
  LC_ALL=$locale MANWIDTH=80 man --warnings=all,mac -l "$page" >"$work/page" 2>"$work/warnings" ||
    fail "man -l failed ($locale): $(cat "$work/warnings")"
  if [ -s "$work/warnings" ]; then
    cat "$work/warnings" >&2
    fail "man warns ($locale), above"
  fi
done

for heading in NAME SYNOPSIS DESCRIPTION OPTIONS 'SEE ALSO'; do
  grep -qx "$heading" "$work/page" || fail "no section $heading"
done
# help2man makes an "Exit status:" paragraph of --help a subsection.
grep -Eqx 'EXIT STATUS|   Exit status:' "$work/page" || fail "no exit status"
sed -n '/^SYNOPSIS$/{n;p;}' "$work/page" | grep -q "^       $program " || fail "the synopsis is not of $program"
