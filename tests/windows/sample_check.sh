#!/bin/sh
# vornel.exe under Wine against the Linux build, on the sample project:
#  1. "vornel.exe make" (the stand-ins for clang and the demo's assembler built
#     as Windows programs) writes a process file byte for byte the Linux
#     build's (the real clang and demo-assembler.sh);
#  2. "vornel.exe build" killed at a random moment while it writes a large
#     process file leaves the old file or the new one, never a torn one, and
#     no temporary file, in each of TRIES tries.
# usage: sample_check.sh SOURCE_DIR LINUX_VORNEL WINDOWS_VORNEL STANDIN_DIR [TRIES]
set -eu
source_dir=$1 linux_vornel=$2 windows_vornel=$3 standins=$4 tries=${5:-20}
[ -x "$linux_vornel" ] || { echo "no Linux vornel at $linux_vornel: build it first (./dev.sh test)" >&2; exit 1; }
work=$(mktemp -d /tmp/vornel-sample.XXXXXX)
trap 'rm -rf "$work"' EXIT
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# The make runs without the sample's converter on both sides, as the Linux
# side's LLVM files come from the real clang and this side's from demo-cc.
cp -r "$source_dir/examples/demo" "$work/linux"
sed -i 's|^llvm2asm=.*|llvm2asm=|' "$work/linux/vornel.ini"
(cd "$work/linux" && "$linux_vornel" make demo.project --settings vornel.ini -j 1 >/dev/null)

cp -r "$source_dir/examples/demo" "$work/windows"
# (Windows reads '/' as a separator too.)
sed -i -e "s|^CLang=clang|CLang=Z:$standins/demo-cc.exe|" -e 's|^llvm2asm=.*|llvm2asm=|' \
       -e "s|^Assembler=./demo-assembler.sh|Assembler=Z:$standins/demo-as.exe|" "$work/windows/vornel.ini"
wine "$windows_vornel" make "$(winpath "$work/windows/demo.project")" --settings "$(winpath "$work/windows/vornel.ini")" \
  -j 1 >"$work/make.out" 2>&1 || { cat "$work/make.out" >&2; exit 1; }
if ! cmp "$work/linux/demo.process" "$work/windows/demo.process"; then
  echo "vornel.exe make wrote another process file than the Linux build" >&2
  exit 1
fi
echo "make: demo.process from vornel.exe is byte-identical to the Linux build's ($(wc -c <"$work/linux/demo.process") bytes)"

# The converter's stand-in gives the sample's script's bytes, on the real
# clang's LLVM files of a Linux build with the converter.
cp -r "$source_dir/examples/demo" "$work/converted"
(cd "$work/converted" && "$linux_vornel" make demo.project --settings vornel.ini -j 1 >/dev/null)
for llvm in "$work"/converted/out/*.llvm; do
  name=$(basename "$llvm" .llvm)
  (cd "$work/converted/out" && wine "$standins/demo-llvm2asm.exe" --core CORE_X --opt "$name.llvm" -o "$name.win.asm") ||
    { echo "demo-llvm2asm.exe failed on $llvm" >&2; exit 1; }
  (cd "$work/converted/out" && sh ../demo-llvm2asm.sh --core CORE_X --opt "$name.llvm" -o "$name.sh.asm")
  cmp "$work/converted/out/$name.sh.asm" "$work/converted/out/$name.win.asm" ||
    { echo "demo-llvm2asm.exe converted $llvm otherwise than demo-llvm2asm.sh" >&2; exit 1; }
  grep -q '^    ' "$work/converted/out/$name.sh.asm" || { echo "no instruction converted from $llvm" >&2; exit 1; }
done
echo "convert: demo-llvm2asm.exe gives demo-llvm2asm.sh's bytes for $(ls "$work"/converted/out/*.llvm | wc -l) LLVM files"

# A project whose process file takes a while to write: one large object.
big() {  # big FOLDER BYTE
  mkdir -p "$1"
  cp -r "$source_dir/examples/demo/." "$1/"
  sed -i 's|^llvm2asm=.*|llvm2asm=|' "$1/vornel.ini"
  head -c 200000000 /dev/zero | tr '\0' "$2" >"$1/big.BIN"
  sed -i 's/^Object1=\(.*\)$/Object1=\1\nObject2=big.BIN|big|CORE_A/' "$1/demo.project"
}
build() {  # build FOLDER
  wine "$windows_vornel" build "$(winpath "$1/demo.project")" --settings "$(winpath "$1/vornel.ini")"
}
big "$work/old" A && build "$work/old" >/dev/null 2>&1
big "$work/new" B && build "$work/new" >/dev/null 2>&1
cmp -s "$work/old/demo.process" "$work/new/demo.process" && { echo "the two process files should differ" >&2; exit 1; }
big "$work/kill" B
start=$(date +%s%N)
cp "$work/old/demo.process" "$work/kill/demo.process"
build "$work/kill" >/dev/null 2>&1
whole=$(( ($(date +%s%N) - start) / 1000000 ))
cmp -s "$work/kill/demo.process" "$work/new/demo.process" || { echo "the build did not write the new file" >&2; exit 1; }

old=0 new=0 during=0
for try in $(seq "$tries"); do
  cp "$work/old/demo.process" "$work/kill/demo.process"
  wine "$windows_vornel" build "$(winpath "$work/kill/demo.project")" \
    --settings "$(winpath "$work/kill/vornel.ini")" >/dev/null 2>&1 &
  pid=$!
  # From a third into the run to a little past its end: the write is its last part.
  delay=$(( whole / 3 + (whole * try) / tries ))
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  # Killed while the temporary file was there: during the write.
  [ -n "$(find "$work/kill" -name '.demo.process.*')" ] && during=$((during + 1))
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # Wine's server closes the killed program's files a moment after its end.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -z "$(find "$work/kill" -name '.demo.process.*')" ] && break
    sleep 0.1
  done
  if cmp -s "$work/kill/demo.process" "$work/old/demo.process"; then
    old=$((old + 1))
  elif cmp -s "$work/kill/demo.process" "$work/new/demo.process"; then
    new=$((new + 1))
  else
    echo "try $try (killed after $delay ms): demo.process is neither the old file nor the new one" >&2
    exit 1
  fi
  left=$(find "$work/kill" -name '.demo.process.*' | wc -l)
  if [ "$left" -ne 0 ]; then
    echo "try $try (killed after $delay ms): a temporary file was left behind" >&2
    exit 1
  fi
done
echo "kill: $tries tries over a $whole ms run, $during of them during the write: $old left the old file," \
  "$new the new one, none torn, no temporary file left"
