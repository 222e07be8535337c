#!/usr/bin/env bash
# package-check.sh: makes the packages with CPack and checks each one from
# outside the source tree, as a user or a developer would take it:
#   - the Linux tar.gz, unpacked into a fresh folder: it carries the
#     license, a batch check writes its flag there, --help leaves it alone,
#     both manual pages are there, the window starts, install.sh adds a
#     valid menu entry;
#   - the Windows zip, unpacked into a fresh folder: it carries the
#     license, zentrova.exe carries no debug sections and checks a table
#     under wine;
#   - the library installed with cmake --install, and the libkvdbf-dev
#     package (its archive stripped) installed with dpkg (and removed
#     again): the header lies in
#     include/kvdbf/, the license is the package's copyright file, and the
#     consumer project in tests/consumer builds against each, through its
#     CMake package and through pkg-config, and runs on a table;
#   - the zentrova package of the programs, installed with apt: its
#     dependencies declared, each program run from it, its manual pages,
#     completion, menu entry and license there, and nothing left once it
#     is purged.
# Uses the release and win32 builds of scripts/test.sh (the presets, in
# build/release and build/win32), configuring them if they are not there
# yet.
set -euo pipefail
cd "$(dirname "$0")/.."

release=$PWD/build/release
win32=$PWD/build/win32
version=$(sed -n 's/^project(Zentrova VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

fail() {
  echo "package-check.sh: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect_license FOLDER: FOLDER holds the project's license.
expect_license() {
  cmp -s LICENSE "$1/LICENSE" || fail "$1 holds no LICENSE, or another one"
}

# expect_header PREFIX: the public header lies in PREFIX/include/kvdbf/,
# and nowhere else in PREFIX/include.
expect_header() {
  [ -f "$1/include/kvdbf/KVDBF.h" ] || fail "no $1/include/kvdbf/KVDBF.h"
  [ ! -e "$1/include/KVDBF.h" ] || fail "$1/include/KVDBF.h is there too"
}

# expect_flag FOLDER WANTED: the flag file in FOLDER holds WANTED.
expect_flag() {
  [ -f "$1/flag" ] || fail "no flag in $1"
  [ "$(head -c 1 "$1/flag")" = "$2" ] || fail "the flag in $1 holds '$(head -c 1 "$1/flag")', not '$2'"
}

# A table made by an independent tool, and a path that is none.
dbfcreate "$work/t.dbf" -s NAME 20 -n AGE 3 0
dbfadd "$work/t.dbf" Ann 42
missing="$work/no-such-table.dbf"

echo "== packages"
[ -f "$release/CMakeCache.txt" ] || cmake --preset release
[ -f "$win32/CMakeCache.txt" ] || cmake --preset win32
cmake --build "$release" -j "${ZENTROVA_JOBS:-$(nproc)}"
cmake --build "$win32" -j "${ZENTROVA_JOBS:-$(nproc)}"
(cd "$release" && cpack -B packages >/dev/null)
(cd "$win32" && cpack -B packages >/dev/null)
tgz="$release/packages/zentrova-$version-Linux.tar.gz"
zip="$win32/packages/zentrova-$version-win32.zip"
ls -l "$tgz" "$zip"

echo "== the tar.gz from a fresh folder"
# A folder name with a space: the programs and the menu entry cope with it.
mkdir "$work/from tgz"
tar -xzf "$tgz" -C "$work/from tgz"
unpacked="$work/from tgz/zentrova-$version-Linux"
expect_license "$unpacked"
"$unpacked/zentrova" check "$work/t.dbf"
expect_flag "$unpacked" 1
"$unpacked/zentrova" check "$missing"
expect_flag "$unpacked" 0
# --help alone prints the usage and leaves the flag as it was.
usage=$("$unpacked/zentrova" --help)
[ "${usage%%$'\n'*}" = "Usage: zentrova WORD TABLE [WORD]..." ] || fail "zentrova --help from the tar.gz: $usage"
expect_flag "$unpacked" 0
[ -f "$unpacked/zentrova.bash-completion" ] || fail "the tar.gz holds no bash completion"
# The manual pages, beside the programs.
for page in zentrova.1 zentrova-inspect.1 zentrova-repair.1; do
  [ -f "$unpacked/$page" ] || fail "the tar.gz holds no manual page $page"
  lexgrog "$unpacked/$page" >/dev/null || fail "lexgrog cannot read $page from the tar.gz"
done
# The inspect tool from the unpacked folder: a sound table, then a missing one.
"$unpacked/zentrova-inspect" --quiet "$work/t.dbf" || fail "zentrova-inspect from the tar.gz found the table unsound"
status=0
"$unpacked/zentrova-inspect" --quiet "$missing" >/dev/null || status=$?
[ "$status" -eq 2 ] || fail "zentrova-inspect from the tar.gz gave status $status for a missing table"
# The repair from the unpacked folder: a sound table has nothing to mend, a
# cut one is mended to a new file.
"$unpacked/zentrova-repair" "$work/t.dbf" >/dev/null || fail "zentrova-repair from the tar.gz found something to mend"
head -c -3 "$work/t.dbf" >"$work/cut.dbf"
status=0
"$unpacked/zentrova-repair" --output "$work/mended.dbf" "$work/cut.dbf" >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "zentrova-repair from the tar.gz gave status $status for a cut table"
"$unpacked/zentrova-inspect" --quiet "$work/mended.dbf" || fail "the table zentrova-repair mended is not sound"
# The window comes up and keeps running until it is stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$unpacked/zentrova" >"$work/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the window from the unpacked folder ended with status $status: $(cat "$work/window.log")"
# The menu entry, for a user of its own.
HOME="$work/home" XDG_DATA_HOME="" "$unpacked/install.sh"
entry="$work/home/.local/share/applications/zentrova.desktop"
[ -f "$work/home/.local/share/icons/hicolor/64x64/apps/zentrova.png" ] || fail "install.sh put no icon"
grep -qx "Exec=\"$unpacked/zentrova\"" "$entry" || fail "the menu entry does not start $unpacked/zentrova"
desktop-file-validate "$entry"
HOME="$work/home" XDG_DATA_HOME="" "$unpacked/install.sh" --remove
[ ! -e "$entry" ] || fail "install.sh --remove left $entry"

echo "== the zip from a fresh folder, under wine"
mkdir "$work/zip"
unzip -q "$zip" -d "$work/zip"
unpacked="$work/zip/zentrova-$version-win32"
expect_license "$unpacked"
if i686-w64-mingw32-objdump -h "$unpacked/zentrova.exe" | grep -q '\.debug'; then
  fail "zentrova.exe in the zip carries debug sections"
fi
windows_path() { echo "Z:${1//\//\\}"; }
cmake/wine-run.sh "$win32/wine" "$unpacked/zentrova.exe" check "$(windows_path "$work/t.dbf")"
expect_flag "$unpacked" 1
cmake/wine-run.sh "$win32/wine" "$unpacked/zentrova.exe" check "$(windows_path "$missing")"
expect_flag "$unpacked" 0
cmake/wine-run.sh "$win32/wine" "$unpacked/zentrova-inspect.exe" --json "$(windows_path "$work/t.dbf")" >"$work/inspect.json"
grep -q '"opens":true' "$work/inspect.json" || fail "zentrova-inspect.exe from the zip: $(cat "$work/inspect.json")"
cmake/wine-run.sh "$win32/wine" "$unpacked/zentrova-repair.exe" --json "$(windows_path "$work/t.dbf")" >"$work/repair.json"
grep -q '"status":0' "$work/repair.json" || fail "zentrova-repair.exe from the zip: $(cat "$work/repair.json")"

# consumer_check NAME WHERE CMAKE-ARGUMENTS...: configures and builds the consumer
# project outside the tree with the arguments given, checks that its build
# took the library from WHERE (the folder of the CMake package or of
# kvdbf.pc, as its cache records it), and runs it on the table.
consumer_check() {
  local name=$1 where=$2
  shift 2
  local build="$work/consumer-$name"
  if ! { cmake -S tests/consumer -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" &&
    cmake --build "$build" --target kvdbf_consumer; } >"$build.log" 2>&1; then
    cat "$build.log" >&2
    fail "the consumer project does not build ($name)"
  fi
  grep -q "=$where" "$build/CMakeCache.txt" || fail "the consumer ($name) did not take the library from $where"
  local counts
  counts=$("$build/kvdbf_consumer" "$work/t.dbf")
  [ "$counts" = "1 rows, 2 columns" ] || fail "the consumer ($name) read '$counts'"
  echo "consumer ($name): $counts"
}

echo "== the installed library, from the consumer project"
prefix="$work/prefix"
cmake --install "$release" --prefix "$prefix" >/dev/null
expect_header "$prefix"
cmp -s LICENSE "$prefix/share/doc/libkvdbf-dev/copyright" || fail "the install holds no license"
consumer_check package "$prefix/lib/cmake/kvdbf" -DKVDBF_CONSUMER_SOURCE=package -DCMAKE_PREFIX_PATH="$prefix"
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" consumer_check pkg-config "$prefix/lib/pkgconfig" \
  -DKVDBF_CONSUMER_SOURCE=pkg-config
# The installed program writes its flag in its own folder, reached through
# its link in bin/.
"$prefix/bin/zentrova" check "$work/t.dbf"
expect_flag "$prefix/lib/zentrova" 1
"$prefix/bin/zentrova-inspect" --quiet "$work/t.dbf" || fail "the installed zentrova-inspect found the table unsound"
for page in zentrova.1 zentrova-inspect.1 zentrova-repair.1; do
  [ -f "$prefix/share/man/man1/$page" ] || fail "cmake --install put no $page into share/man/man1"
done

echo "== the libkvdbf-dev package, installed and removed again"
deb="$release/packages/libkvdbf-dev_${version}_$(dpkg --print-architecture).deb"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if dpkg-query -W -f='${Status}' libkvdbf-dev 2>/dev/null | grep -q "install ok installed"; then
  fail "libkvdbf-dev is installed already; remove it first (dpkg -r libkvdbf-dev)"
fi
# Nothing but the library's files.
dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/deb-files"
if grep -Ev '^\./(usr/?|usr/include/?|usr/include/kvdbf/?|usr/include/kvdbf/KVDBF\.h|usr/lib/?|usr/lib/libkvdbf\.a|usr/lib/cmake/?|usr/lib/cmake/kvdbf/.*|usr/lib/pkgconfig/?|usr/lib/pkgconfig/kvdbf\.pc|usr/share/?|usr/share/doc/?|usr/share/doc/libkvdbf-dev/?|usr/share/doc/libkvdbf-dev/copyright)$' "$work/deb-files"; then
  fail "the package holds more than the library (above)"
fi
dpkg-deb -x "$deb" "$work/library-deb"
if objdump -h "$work/library-deb/usr/lib/libkvdbf.a" | grep -q '\.debug'; then
  fail "libkvdbf.a in the package carries debugging symbols"
fi
$SUDO dpkg -i "$deb" >/dev/null
trap '$SUDO dpkg -r libkvdbf-dev >/dev/null; rm -rf "$work"' EXIT
expect_header /usr
cmp -s LICENSE /usr/share/doc/libkvdbf-dev/copyright || fail "the package's copyright file is not the license"
consumer_check deb-package /usr/lib/cmake/kvdbf -DKVDBF_CONSUMER_SOURCE=package
PKG_CONFIG_PATH="" consumer_check deb-pkg-config /usr/lib/pkgconfig -DKVDBF_CONSUMER_SOURCE=pkg-config
$SUDO dpkg -r libkvdbf-dev >/dev/null
trap 'rm -rf "$work"' EXIT

echo "== the zentrova package, installed with apt and removed again"
deb="$release/packages/zentrova_${version}_$(dpkg --print-architecture).deb"
if dpkg-query -W -f='${Status}' zentrova 2>/dev/null | grep -q "install ok installed"; then
  fail "zentrova is installed already; remove it first (apt-get purge zentrova)"
fi
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the zentrova package declares no dependency on Qt's widgets"
$SUDO apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt cannot install $deb"; }
trap '$SUDO apt-get purge -y -q zentrova >/dev/null 2>&1; rm -rf "$work"' EXIT
# Each program, from the package.
zentrova check "$work/t.dbf"
[ "$(head -c 1 /var/lib/zentrova/flag)" = 1 ] || fail "the packaged zentrova wrote no 1 into /var/lib/zentrova/flag"
zentrova --version | grep -qx "zentrova $version" || fail "the packaged zentrova --version"
/usr/lib/zentrova/zentrova-window --help >/dev/null || fail "the packaged zentrova-window --help"
zentrova-inspect --quiet "$work/t.dbf" || fail "the packaged zentrova-inspect found the table unsound"
zentrova-repair "$work/t.dbf" >/dev/null || fail "the packaged zentrova-repair found something to mend"
for page in zentrova zentrova-inspect zentrova-repair; do
  man -w "$page" >/dev/null 2>&1 || fail "no manual page $page from the package"
done
for program in zentrova-inspect zentrova-repair; do
  [ -f "/usr/share/bash-completion/completions/$program" ] || fail "the package holds no bash completion of $program"
done
desktop-file-validate /usr/share/applications/zentrova.desktop
cmp -s LICENSE /usr/share/doc/zentrova/copyright || fail "the zentrova package's copyright file is not the license"
$SUDO apt-get purge -y -q zentrova >/dev/null 2>&1
trap 'rm -rf "$work"' EXIT
for left in /usr/lib/zentrova /var/lib/zentrova /usr/bin/zentrova /usr/share/bash-completion/completions/zentrova-inspect; do
  [ ! -e "$left" ] && [ ! -L "$left" ] || fail "the purged package left $left"
done

echo "== every package checked"
