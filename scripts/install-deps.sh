#!/usr/bin/env bash
# install-deps.sh [run|screenshot|test] [--print | --log FILE]: installs from Debian's
# packages what the project needs, or with --print only names the group's
# packages, one a line. With --log it says in one line how many packages
# it installs and keeps the package manager's own output in FILE, shown
# only when the installation fails. Safe to run again.
#   run         building and running the program
#   screenshot  the run group, and the virtual display, the typing and the
#               picture of scripts/screenshot.sh
#   test        everything: the run group and what the tests, the fuzzing, the
#         benchmarks, the Windows build and the packages need (the default)
set -euo pipefail

group=${1:-test}
print=${2:-}
log=/dev/stdout
if [ "$print" = --log ]; then
  [ $# -eq 3 ] || { echo "usage: $0 [run|screenshot|test] [--print | --log FILE]" >&2; exit 2; }
  log=$3
fi

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev fonts-dejavu-core
  # The command lines of the inspect tool and its JSON output.
  libcli11-dev nlohmann-json3-dev
  # The manual pages, made from the programs' --help.
  help2man
)

screenshot_packages=(
  xvfb xdotool imagemagick
)

test_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xauth
  python3 hyperfine
  # The repair's memory benchmark: GNU time's peak resident set.
  time
  # The recipes of the documents: GNU parallel in doc/inspect.md's "Many
  # machines", strace in bench/inspect_cost.sh's count of system calls,
  # perf for where a benchmark's time goes (bench/README.md).
  parallel strace linux-perf
  # Independent DBF tools the interop tests run as black boxes.
  shapelib gdal-bin python3-dbfread
  # The Windows build and its tests under wine with a Russian locale.
  mingw-w64 g++-mingw-w64-i686-posix wine wine32:i386 locales
  # The Windows window's screenshot: window names on the display, wine's fonts.
  x11-utils fonts-wine
  # The packages: CPack's Debian generator and the checks of what it made.
  file dpkg-dev desktop-file-utils unzip
  # The manual pages' check: lexgrog and man.
  man-db
  # The Python module: its build, its tests against dbfread, NumPy, pandas
  # and Dask on a local cluster, the wheel made and installed into a fresh
  # virtual environment.
  python3-dev python3-pybind11 python3-pytest python3-numpy python3-pandas python3-distributed
  python3-build python3-venv python3-pip python3-setuptools python3-wheel
  # Word lists of the languages whose code pages the inspection tells apart: the letter frequencies
  # (diagnosis/make_letter_data.py) and the labelled tables of its benchmark
  # (tests/data/make_code_page_tables.py).
  wamerican wngerman wfrench wspanish wportuguese wpolish wukrainian wbulgarian wdanish
  hunspell-ru hunspell-cs hunspell-hu hunspell-el hunspell-tr
)

case $group in
  run) packages=("${run_packages[@]}") ;;
  screenshot) packages=("${run_packages[@]}" "${screenshot_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${screenshot_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|screenshot|test] [--print | --log FILE]" >&2
    exit 2
    ;;
esac

if [ "$print" = --print ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# wine32 comes from the 32-bit architecture.
# install COMMAND...: runs a command of the package manager, its output
# going to the log; where that is a file, it is shown when the command fails.
install() {
  if [ "$log" = /dev/stdout ]; then
    "$@"
  elif ! "$@" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "install-deps.sh: $* failed; its output is above and in $log" >&2
    exit 1
  fi
}
[ "$log" = /dev/stdout ] || : >"$log"

if [ "$group" = test ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  install $SUDO dpkg --add-architecture i386
  install $SUDO apt-get update -qq
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$log" = /dev/stdout ]; then
    echo "installing ${#missing[@]} packages from Debian and what they need"
  else
    echo "installing ${#missing[@]} packages from Debian and what they need (the package manager's output: $log)"
  fi
  install $SUDO apt-get update -qq
  install $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
