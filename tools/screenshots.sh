#!/usr/bin/env bash
# Takes the README's and the issues' screenshots of the real window under Xvfb,
# driven with xdotool: each detail panel, the window after a typical build
# (clang and the fixture assembler), and the tree's icons, a context menu, the
# title with the unsaved mark and the settings dialog under a window manager.
# Needs xvfb, xdotool, imagemagick and twm.
#   tools/screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
out=${2:-$top/docs/screens}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'int main(void){return 0;}\n' > "$work/main.c"
printf 'ISET DSP\nstart: nop\n' > "$work/boot.asm"
printf 'int main(void) {\n  return missing;\n}\n' > "$work/broken.c"
printf 'ISET CORE1\n' > "$work/core.iset"
printf 'ISET DSP\n' > "$work/dsp.iset"
printf 'main:\r\n0010/ entry point\r\nhelper:\r\n0040/\r\n; end\r\n' > "$work/hand.LST"
head -c 1000 /dev/urandom > "$work/hand.BIN"
cat > "$work/VornelManager.ini" <<INI
[Instruction sets]
SET0=$work/core.iset
SET1=$work/dsp.iset
[Pathes]
CLang=$(command -v clang)
Assembler=$top/tests/e2e/fixture_assembler.sh
INI

k() { xdotool key --delay 80 "$@"; sleep 0.4; }
t() { xdotool type --delay 60 "$1"; sleep 0.3; }
# menu X KEYS...: opens the menu whose title is at X and walks its enabled items.
menu() { xdotool mousemove "$1" 10 click 1; sleep 0.6; shift; k "$@"; sleep 1.5; }

session() {  # session NAME: one window on its own display, fresh project NAME
  export DISPLAY=:$((90 + RANDOM % 9))
  Xvfb "$DISPLAY" -screen 0 1400x900x24 >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  wm=
  if [ -n "${WITH_WM:-}" ]; then
    # Windows are placed where they ask, without the user placing them.
    printf 'RandomPlacement\nUsePPosition "on"\nNoGrabServer\n' > "$work/twmrc"
    twm -f "$work/twmrc" >/dev/null 2>&1 &
    wm=$!
    sleep 1
  fi
  "$build/src/vornel-manager" --settings "$work/VornelManager.ini" >/dev/null 2>&1 &
  app=$!
  sleep 2
  local window
  window=$(xdotool search --name "Vornel Manager" | head -1)
  xdotool windowmove "$window" 0 0
  xdotool windowsize "$window" 1400 880
  sleep 0.5
  menu 20 Down Return; t "$work/$1"; k Return; sleep 1; k Return; sleep 1
}
end_session() { kill "$app"; sleep 0.3; [ -n "$wm" ] && kill "$wm"; kill "$xvfb"; }

# ONLY_MANNERS=1 takes the last set only.
if [ -z "${ONLY_MANNERS:-}" ]; then
# Every panel: a source, an ASSM source, an object added by hand, an export and an import.
session panels
menu 70 Down Return; t "\"$work/main.c\""; k Return
menu 70 Down Down Return; t "\"$work/boot.asm\""; k Return
menu 70 Down Down Down Down Down Return; t "\"$work/hand.BIN\""; k Return
menu 70 Down Down Down Return
menu 70 Down Down Down Down Return
xdotool mousemove 60 25 click 1; sleep 0.5; k asterisk
k Home; sleep 0.8; import -window root "$out/panel-settings.png"
k Home Down Down; sleep 0.8; import -window root "$out/panel-source.png"
k Home Down Down Down Down Down Down Down Down; sleep 0.8; import -window root "$out/panel-binary.png"
k Home Down Down Down Down Down Down Down Down Down Down; sleep 0.8; import -window root "$out/panel-export.png"
k Home Down Down Down Down Down Down Down Down Down Down Down Down; sleep 0.8; import -window root "$out/panel-import.png"
end_session

# A typical build: compile, assemble, harvest, write the process file.
session build
menu 70 Down Return; t "\"$work/main.c\""; k Return
menu 70 Down Down Return; t "\"$work/boot.asm\""; k Return
xdotool mousemove 60 25 click 1; sleep 0.5; k asterisk
k Home Down Down; menu 110 Down Return; sleep 2
k Home Down Down Down Down Down Down; menu 110 Down Down Return; sleep 4
k Home; k asterisk
menu 70 Down Down Down Down Down Down Return
k Home; sleep 0.8; import -window root "$out/after-build.png"
end_session
# The build output pane after a compile that failed, and after "Build all".
session output
menu 70 Down Return; t "\"$work/broken.c\""; k Return
xdotool mousemove 60 25 click 1; sleep 0.5; k asterisk
k Home Down Down; k F7; sleep 4
import -window root "$out/output-failed-compile.png"
end_session

session buildall
menu 70 Down Return; t "\"$work/main.c\""; k Return
menu 70 Down Down Return; t "\"$work/boot.asm\""; k Return
xdotool mousemove 60 25 click 1; sleep 0.5; k asterisk
k Home; k ctrl+b; sleep 6
import -window root "$out/output-build-all.png"
end_session
fi

# The window's manners: icons, the unsaved mark in the title, a context menu, the settings dialog.
WITH_WM=1 session demo
menu 70 Down Return; t "\"$work/main.c\""; k Return
menu 70 Down Down Return; t "\"$work/boot.asm\""; k Return
menu 70 Down Down Down Down Down Return; t "\"$work/hand.BIN\""; k Return
menu 70 Down Down Down Return
menu 70 Down Down Down Down Return
# Room for the window manager's title bar above the window.
window=$(xdotool search --name "Vornel Manager" | head -1)
xdotool windowmove "$window" 0 24; xdotool windowsize "$window" 1400 860; sleep 0.5
xdotool mousemove 200 500 click 1; sleep 0.5
k ctrl+Home; k Down Down; sleep 0.8
import -window root "$out/tree-icons.png"
import -window root -crop 700x60+0+0 "$out/title-unsaved.png"
k Menu; sleep 1; import -window root "$out/context-menu.png"
k Escape
k alt+s; k s; sleep 1; import -window root "$out/settings-dialog.png"
k Escape
end_session
echo "screenshots in $out"
