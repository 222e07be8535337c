#!/usr/bin/env bash
# Checks that every include of the project's own headers runs the right
# way: each folder includes only from the folders below it.
#
#   table/      table/, and of platform/ only Env.h and CodePages.h (not
#               the programs' Process.h, FileSystem.h, Folders.h or
#               StandardOutput.h)
#   platform/   platform/
#   diagnosis/  diagnosis/, table/, platform/: no program, and no CLI11
#   cli/        cli/, platform/
#   inspect/    inspect/, cli/, diagnosis/, table/, platform/
#   repair/     repair/, cli/, diagnosis/, table/, platform/
#   app/        app/, table/, platform/
#   python/     python/, inspect/, repair/, diagnosis/, table/, platform/;
#               its tests' helpers (python/tests/) anything
#   testing/    anything it helps test, but not tests/, fuzz/ or bench/
#   fuzz/, bench/, tests/, and the tests beside the sources (*Test.cpp):
#   anything.
# Nothing outside tests/, fuzz/ and bench/ includes from them. "KVDBF.h",
# the public header, and headers generated into the build (Version.h) may
# be included by name anywhere.
#
# The system headers of one platform (POSIX's, Linux's, Windows') are
# included only in platform/, and in what tests (testing/, tests/, fuzz/,
# bench/, *Test.cpp). The Win32 window's own toolkit (<commctrl.h>,
# <commdlg.h>) is the front's, as Qt is the Linux window's.
#
# Prints each wrong-way include and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {  # allowed FILE INCLUDE
  local file=$1 include=$2 from=${1%%/*} to=${2%%/*}
  case "$include" in KVDBF.h | Version.h) return 0 ;; esac
  case "$to" in
    tests | fuzz | bench) [ "$from" = "$to" ]; return ;;
  esac
  case "$file" in *Test.cpp) return 0 ;; esac
  case "$from" in
    table) [ "$to" = table ] || [[ "$include" =~ ^platform/(Env|CodePages)\.h$ ]] ;;
    platform) [ "$to" = platform ] ;;
    diagnosis) [[ "$to" =~ ^(diagnosis|table|platform)$ ]] ;;
    cli) [[ "$to" =~ ^(cli|platform)$ ]] ;;
    inspect) [[ "$to" =~ ^(inspect|cli|diagnosis|table|platform)$ ]] ;;
    repair) [[ "$to" =~ ^(repair|cli|diagnosis|table|platform)$ ]] ;;
    app) [[ "$to" =~ ^(app|table|platform)$ ]] ;;
    python) [[ "$file" == python/tests/* ]] || [[ "$to" =~ ^(python|inspect|repair|diagnosis|table|platform)$ ]] ;;
    *) return 0 ;;
  esac
}

# The headers of one platform's system, as <name>: the C library's and the
# C++ library's are everyone's.
platform_header() {
  [[ "$1" =~ ^(unistd|fcntl|dirent|sched|spawn|poll|netdb|pwd|grp|termios|dlfcn|pthread|io|direct|windows|winbase|winnt|shlwapi|shellapi|objbase|shlobj|process|fileapi|sys/.*|linux/.*|netinet/.*|arpa/.*)\.h$ ]]
}

status=0
while IFS=: read -r file line text; do
  include=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$text")
  if ! allowed "$file" "$include"; then
    echo "$file:$line: wrong-way include \"$include\"" >&2
    status=1
  fi
done < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.c' |
  xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' /dev/null)

while IFS=: read -r file line text; do
  include=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+<([^>]+)>.*/\1/' <<<"$text")
  if [ "${file%%/*}" = diagnosis ] && [[ "$include" == CLI/* ]]; then
    echo "$file:$line: the diagnosis takes no command line: <$include>" >&2
    status=1
  fi
  case "${file%%/*}" in platform | testing | tests | fuzz | bench) continue ;; esac
  case "$file" in *Test.cpp) continue ;; esac
  if platform_header "$include"; then
    echo "$file:$line: a system header of one platform outside platform/: <$include>" >&2
    status=1
  fi
done < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.c' |
  xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+<' /dev/null)
exit $status
