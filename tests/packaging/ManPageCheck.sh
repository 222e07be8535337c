#!/bin/sh
# A manual page reads without a warning and holds what a user looks for:
# lexgrog finds its NAME line, naming PROGRAM; man formats it 80 columns
# wide, in the C locale and in UTF-8, with every groff warning on and
# nothing on standard error; the page has a synopsis of PROGRAM, a
# description, the options, the exit status and where to look further:
# the other two programs, and no file of the sources.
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

for heading in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' 'SEE ALSO'; do
  grep -qx "$heading" "$work/page" || fail "no section $heading"
done
# SEE ALSO names the other two programs, and no file of the sources, which
# no package holds.
sed -n '/^SEE ALSO$/,$p' "$work/page" >"$work/see-also"
for other in zentrova zentrova-inspect zentrova-repair; do
  [ "$other" = "$program" ] || grep -q "$other(1)" "$work/see-also" || fail "SEE ALSO does not name $other(1)"
done
if grep -n 'doc/\|in the sources' "$work/page"; then
  fail "the page points into the sources (above)"
fi
sed -n '/^SYNOPSIS$/{n;p;}' "$work/page" | grep -q "^       $program " || fail "the synopsis is not of $program"
