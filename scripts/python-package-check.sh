#!/usr/bin/env bash
# python-package-check.sh: makes the Python module's two packages and checks
# each from a fresh folder, as a user takes it:
#   - the wheel, made with python3 -m build --wheel --no-isolation (setup.py
#     builds the core with CMake in build/wheel) and installed with pip
#     install --no-index into a fresh virtual environment;
#   - the Debian package python3-zentrova, the wheel's files in the
#     system's dist-packages, installed with dpkg (and removed again).
# Each is then imported and used from a folder outside the tree by
# python/tests/installed_check.py. The packages are left in
# build/python-dist.
set -euo pipefail
cd "$(dirname "$0")/.."

python=/usr/bin/python3
dist=$PWD/build/python-dist
check=$PWD/python/tests/installed_check.py
version=$(sed -n 's/^project(Zentrova VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)

fail() {
  echo "python-package-check.sh: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== the wheel"
rm -rf "$dist"
PYTHONDONTWRITEBYTECODE=1 "$python" -m build --wheel --no-isolation --outdir "$dist" python/
wheel=$(echo "$dist"/zentrova-"$version"-*.whl)
[ -f "$wheel" ] || fail "no wheel of version $version in $dist"

echo "== the wheel in a fresh virtual environment"
"$python" -m venv "$work/venv"
"$work/venv/bin/pip" install --quiet --no-index "$wheel"
mkdir "$work/wheel-use"
(cd "$work/wheel-use" && "$work/venv/bin/python" -W error "$check" "$work/venv/lib/")

echo "== the Debian package python3-zentrova"
stage=$work/deb
packages=$stage/usr/lib/python3/dist-packages
mkdir -p "$packages" "$stage/DEBIAN" "$stage/usr/share/doc/python3-zentrova"
"$python" -m zipfile -e "$wheel" "$packages"
cp LICENSE "$stage/usr/share/doc/python3-zentrova/copyright"
size=$(du -sk "$stage/usr" | cut -f1)
cat >"$stage/DEBIAN/control" <<CONTROL
Package: python3-zentrova
Version: $version
Architecture: $arch
Section: python
Priority: optional
Maintainer: Zentrova developers <zentrova@localhost>
Installed-Size: $size
Depends: python3 (>= 3.11), python3 (<< 3.12), libc6, libstdc++6, libgcc-s1
Suggests: python3-numpy, python3-pandas
Description: dBASE tables inspected, mended and read from Python
 The module zentrova: inspect and inspect_many say why a dBASE table (.dbf)
 opens or not, as zentrova-inspect reports it; repair mends it as
 zentrova-repair does; Table reads its records, opening it for reading only.
CONTROL
deb=$dist/python3-zentrova_${version}_${arch}.deb
dpkg-deb --root-owner-group --build "$stage" "$deb" >/dev/null
[ "$(dpkg-deb --field "$deb" Package)" = python3-zentrova ] || fail "$deb is not python3-zentrova"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO dpkg -i "$deb" >/dev/null
status=0
mkdir "$work/deb-use"
(cd "$work/deb-use" && PYTHONDONTWRITEBYTECODE=1 "$python" -W error "$check" /usr/lib/python3/dist-packages/zentrova/) ||
  status=$?
$SUDO dpkg -r python3-zentrova >/dev/null
[ "$status" -eq 0 ] || fail "the Debian package's module failed"
[ ! -e /usr/lib/python3/dist-packages/zentrova ] || fail "dpkg -r left the module behind"
echo "python-package-check.sh: the wheel and the Debian package work"
