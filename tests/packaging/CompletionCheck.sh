#!/usr/bin/env bash
# The bash completion of a tool offers the options its --help lists (each
# "--name=value" the help shows as "--name=a|b" once for each value), and
# file names where no option is being typed: a table, and a folder.
#
#   CompletionCheck.sh PROGRAM-FILE PROGRAM COMPLETION
set -euo pipefail
file=$1
program=$2
completion=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "CompletionCheck.sh: $program: $*" >&2
  exit 1
}

# complete WORD...: what the completion offers for the last word, sorted.
complete_words() {
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _zentrova_tool
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

# shellcheck source=/dev/null
. "$completion"

"$file" --help |
  sed -nE 's/^ +(-([0-9a-zA-Z]), )?(--[a-z-]+)(=([a-z|]+))?.*/S\2 \3 V\5/p' |
  while read -r short long values; do
    short=${short#S} values=${values#V}
    [ -z "$short" ] || echo "-$short"
    if [ -n "$values" ]; then
      for value in ${values//|/ }; do echo "$long=$value"; done
    else
      echo "$long"
    fi
  done | sort >"$work/help"
[ -s "$work/help" ] || fail "no options found in the help"
complete_words - >"$work/offered"
diff "$work/help" "$work/offered" >&2 || fail "the options offered (>) are not the help's (<)"

mkdir "$work/tables"
: >"$work/tables/t.dbf"
cd "$work/tables"
[ "$(complete_words t)" = t.dbf ] || fail "no file name offered for 't'"
[ "$(complete_words --json t)" = t.dbf ] || fail "no file name offered after an option"
echo "$program: the completion offers $(wc -l <"$work/offered") options and file names"
