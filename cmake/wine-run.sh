#!/usr/bin/env bash
# wine-run.sh STATE PROGRAM [ARGS...]: runs a Windows program under wine
# with the prefix STATE/prefix and a Russian locale, so that the ANSI code
# page is Windows-1251 and the OEM code page CP866. The first call makes
# the locale and the prefix; later calls reuse them.
#
# Windows are not shown: the prefix gets wine's null display driver, so
# that tests that open windows need no X server. ZENTROVA_WINE_GRAPHICS=x11
# at the first call makes a prefix that shows them on $DISPLAY instead.
set -euo pipefail

state=$1
shift
mkdir -p "$state"

export WINEPREFIX="$state/prefix"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The Russian locale is compiled into the build folder, so the machine's
# own locale set need not contain it.
export LOCPATH="$state/locale"
locale=ru_RU.UTF-8

(
  flock 9
  if [ ! -e "$state/ready" ]; then
    mkdir -p "$LOCPATH"
    localedef -i ru_RU -f UTF-8 "$LOCPATH/$locale"
    if ! LANG=$locale LC_ALL=$locale wineboot -i >"$state/wineboot.log" 2>&1; then
      echo "wine-run.sh: wineboot failed; see $state/wineboot.log" >&2
      exit 1
    fi
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "${ZENTROVA_WINE_GRAPHICS:-null}" /f \
      >>"$state/wineboot.log" 2>&1
    wineserver -w
    touch "$state/ready"
  fi
) 9>"$state/lock"

exec env LANG=$locale LC_ALL=$locale wine "$@"
