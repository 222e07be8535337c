#!/bin/sh
# Puts Zentrova into the desktop's menu of the user who runs it: the entry
# starts the zentrova in this folder. Run it again after moving the folder;
# "./install.sh --remove" takes the entry away. The programs stay where
# they are and write their flag beside themselves, in this folder.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
entry=$data/applications/zentrova.desktop
icon=$data/icons/hicolor/64x64/apps/zentrova.png

if [ "${1:-}" = --remove ]; then
  rm -f "$entry" "$icon"
  echo "removed $entry and $icon"
  exit 0
fi

# The entry quotes the path; these characters would need escapes within.
case $here in
  *[\"\`\$\\]*)
    echo "install.sh: move the folder to a path without \" \` \$ or \\ first: $here" >&2
    exit 1
    ;;
esac

mkdir -p "$(dirname "$entry")" "$(dirname "$icon")"
cp "$here/zentrova.png" "$icon"
sed "s|^Exec=.*|Exec=\"$here/zentrova\"|" "$here/zentrova.desktop" >"$entry.new"
mv "$entry.new" "$entry"
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$(dirname "$entry")" || true
fi
echo "added $entry, starting $here/zentrova"
