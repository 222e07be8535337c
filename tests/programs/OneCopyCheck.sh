#!/bin/sh
# Each program given holds exactly one copy of the table class and of the
# checker's core: nm shows KVDBF::OpenDBF and MdlGlobal::Table defined once.
#
#   OneCopyCheck.sh PROGRAM...
set -eu
status=0
for program in "$@"; do
  symbols=$(nm -C --defined-only "$program" | grep -v '\[clone ')
  for pattern in ' KVDBF::OpenDBF(' ' MdlGlobal::Table$'; do
    count=$(printf '%s\n' "$symbols" | grep -c -- "$pattern" || true)
    echo "$program: $count definition(s) matching '$pattern'"
    if [ "$count" -ne 1 ]; then status=1; fi
  done
done
exit $status
