#!/usr/bin/env bash
# Takes the image view's screenshots of the real window under Xvfb: the sample
# project after two writes of its process file (an object grew in between),
# a project of 300 objects in three configurations whose file is larger
# than its "Max memory", written again after some objects changed, and one
# of 3,000 objects.
# Needs xvfb, xdotool and imagemagick.
#   tools/image_screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-$top/docs/screens}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

k() { xdotool key --delay 80 "$@"; sleep 0.5; }

# shot DIR PROJECT SETTINGS PNG: opens the project, writes its process file
# ("Create process file"), shows "Process image" and takes the screen.
shot() {
  export DISPLAY=:$((90 + RANDOM % 9))
  Xvfb "$DISPLAY" -screen 0 1400x900x24 >/dev/null 2>&1 &
  local xvfb=$!
  sleep 1
  (cd "$1" && "$build/src/vornel-manager" --settings "$3" "$2" >/dev/null 2>&1) &
  local app=$!
  sleep 2.5
  local window
  window=$(xdotool search --name "Vornel Manager" | head -1)
  xdotool windowmove "$window" 0 0
  xdotool windowsize "$window" 1400 880
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.5
  k alt+p; k p; sleep 1      # Project > Create process file
  k alt+r; k i; sleep 1.5    # Run > Process image
  import -window root "$4"
  kill "$app"; sleep 0.3; kill "$xvfb"
}

# The sample: assembled, built once headless, then boot grows and the window writes again.
cp -r "$top/examples/demo" "$work/demo"
(cd "$work/demo" && sh demo-assembler.sh boot.asm >/dev/null && "$build/src/cli/vornel" build demo.project --settings vornel.ini >/dev/null)
printf 'extra line of boot code, long enough for one more unit\n' >> "$work/demo/boot.BIN"
shot "$work/demo" demo.project vornel.ini "$out/image-view-sample.png"

# 300 objects in three configurations.
big=$work/big
mkdir -p "$big"
printf 'ISET CORE_A\n' > "$big/core-a.iset"
printf 'ISET CORE_B\n' > "$big/core-b.iset"
printf 'ISET DSP\n' > "$big/dsp.iset"
printf '[Instruction sets]\nSET0=core-a.iset\nSET1=core-b.iset\nSET2=dsp.iset\n' > "$big/vornel.ini"
{
  printf '[Global Settings]\nName=big\nMax memory=196608\nEntry selector=0\n'
  printf '[Binary]\n'
  configs=(CORE_A CORE_B DSP)
  for i in $(seq 0 299); do
    size=$(( (i * 7919) % 1400 + 40 ))
    [ $((i % 50)) -eq 7 ] && size=$((size + 6000))
    head -c "$size" /dev/urandom | tr '\377' 'x' > "$big/obj$i.BIN"
    printf 'Object%d=obj%d.BIN|obj%d|%s\n' "$i" "$i" "$i" "${configs[$((i / 20 % 3))]}"
  done
  printf '[Exported procedures]\nExport 0=main:0010:0:\nExport 1=irq:0040:3:\n'
  printf '[Imported procedures]\nImport 0=kernel:print\nImport 1=kernel:exit\n'
} > "$big/big.project"
(cd "$big" && "$build/src/cli/vornel" build big.project --settings vornel.ini >/dev/null)
# Some objects change before the window writes the file again.
head -c 900 /dev/urandom | tr '\377' 'x' >> "$big/obj3.BIN"
head -c 300 /dev/urandom | tr '\377' 'x' >> "$big/obj120.BIN"
head -c 40 /dev/urandom | tr '\377' 'x' > "$big/obj250.BIN"
shot "$big" big.project vornel.ini "$out/image-view-300-objects.png"

# 3,000 small objects: most merge into runs banded in their configurations' colours.
many=$work/many
mkdir -p "$many"
cp "$big"/*.iset "$big/vornel.ini" "$many/"
{
  printf '[Global Settings]\nName=many\nMax memory=4194304\nEntry selector=0\n'
  printf '[Binary]\n'
  configs=(CORE_A CORE_B DSP)
  for i in $(seq 0 2999); do
    size=$(( (i * 7919) % 900 + 40 ))
    [ $((i % 500)) -eq 7 ] && size=$((size + 60000))
    head -c "$size" /dev/zero | tr '\0' 'x' > "$many/obj$i.BIN"
    printf 'Object%d=obj%d.BIN|obj%d|%s\n' "$i" "$i" "$i" "${configs[$((i / 7 % 3))]}"
  done
} > "$many/many.project"
shot "$many" many.project vornel.ini "$out/image-view-3000-objects.png"
echo "screenshots in $out"
