#!/bin/sh
# Puts Zentrova into the desktop's menu of the user who runs it: the entry
# starts the zentrova in this folder. Run it again after moving the folder;
# "./install.sh --remove" takes the entry away. It adds the bash
# completion of the tools too, to the user's own folder of completions. The programs stay where
# they are and write their flag beside themselves, in this folder.
set -eu
# A CDPATH would let cd pick a folder of the same name elsewhere.
unset CDPATH

nl='
'
# $(...) drops the newlines a name ends in; a dot after the name keeps
# them, and is taken off again with the newline the command printed.
dir=$(dirname -- "$0" && echo .)
dir=${dir%"$nl".}
here=$(cd -- "$dir" && pwd && echo .)
here=${here%"$nl".}
data=${XDG_DATA_HOME:-$HOME/.local/share}
entry=$data/applications/zentrova.desktop
icon=$data/icons/hicolor/64x64/apps/zentrova.png
completions=$data/bash-completion/completions

if [ "${1:-}" = --remove ]; then
  rm -f "$entry" "$icon" "$completions/zentrova-inspect" "$completions/zentrova-repair"
  printf 'removed %s and %s\n' "$entry" "$icon"
  exit 0
fi

# A desktop entry's value cannot hold a control character.
case $here in
  *[[:cntrl:]]*)
    echo "install.sh: this folder's path holds a newline or another control character; move the folder to a path without one first" >&2
    exit 1
    ;;
esac

# The Exec value: the path quoted as one argument, with ", `, $ and \
# escaped inside the quotes, % doubled (a single one starts a field code),
# and then every backslash doubled, as the entry's string values escape it.
exec_path=$(printf '%s\n' "$here/zentrova" |
  LC_ALL=C sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' -e 's/\\/\\\\/g')

# Nothing is left half-written: each file is made beside its place and
# renamed into it.
trap 'rm -f "$entry.new" "$icon.new" "$completions"/*.new' EXIT
mkdir -p "$(dirname "$entry")" "$(dirname "$icon")"
exec_path=$exec_path awk '/^Exec=/ { print "Exec=\"" ENVIRON["exec_path"] "\""; next } { print }' \
  "$here/zentrova.desktop" >"$entry.new"
cp "$here/zentrova.png" "$icon.new"
mv "$icon.new" "$icon"
mv "$entry.new" "$entry"
# Bash completion of the tools, which bash-completion finds there by name.
mkdir -p "$completions"
for program in zentrova-inspect zentrova-repair; do
  cp "$here/zentrova.bash-completion" "$completions/$program.new"
  mv "$completions/$program.new" "$completions/$program"
done
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$(dirname "$entry")" || true
fi
printf 'added %s, starting %s\n' "$entry" "$here/zentrova"
