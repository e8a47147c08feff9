#!/usr/bin/env bash
# vornel make against ninja running the very same compiler commands (taken
# from compile_commands.json), with a small stand-in compiler that only
# writes its output and dependency file, so the builders' own bookkeeping is
# what is timed. Every source includes one header all share; one source also
# includes a header of its own. For each size: a clean build, a no-op build, a
# build after one source was edited, and one after the header of that one
# source was edited, alternated between the two REPS times; the medians
# are printed with vornel's ratio to ninja measured in the same run, with the
# CPU time (user + system) of each beside the wall time, as a loaded machine
# stretches the wall time of both. CLEAN_REPS (default REPS) limits how many
# of the repetitions start from a clean folder: a 10,000-source clean build
# takes minutes, its no-op a fraction of a second. SIZES default to 1000 and
# 10000; 100000 runs only when named (it makes 100,000 files and takes minutes).
# JOBS (default the processors) is the -j of both. CHAIN=1 builds the whole
# chain: a stand-in converter and assembler (bench/standin_chain.c) are set,
# so each source is compiled, its LLVM file converted and the ASSM source
# assembled into an object, and ninja is given the same three commands per
# source with the same dependencies.
#   [CHAIN=1] [CLEAN_REPS=N] [JOBS=N] bench/ninja_bench.sh [PATH/TO/vornel] [REPS] [SIZES...]
set -euo pipefail
cd "$(dirname "$0")/.."
VORNEL=$(realpath "${1:-build/src/cli/vornel}")
REPS=${2:-3}
shift 2 2>/dev/null || shift $#
SIZES=("${@:-1000 10000}")
read -r -a SIZES <<< "${SIZES[*]}"
CLEAN_REPS=${CLEAN_REPS:-$REPS}
JOBS=${JOBS:-$(nproc)}
CHAIN=${CHAIN:-0}
command -v ninja >/dev/null || { echo "ninja is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in compiler: writes OUT and DEP and does nothing else.
cc -O2 -o "$work/standin" "$(dirname "$0")/standin_compiler.c"
if [ "$CHAIN" = 1 ]; then
  # One program, acting by the name it is started under.
  cc -O2 -o "$work/standin_convert" "$(dirname "$0")/standin_chain.c"
  cp "$work/standin_convert" "$work/standin_assemble"
fi

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
# CPU seconds (user + system) of this shell's finished children so far; the
# builtin runs in this shell, as a subshell would count only its own children.
cpu() { awk 'NR == 2 { for (i = 1; i <= 2; ++i) { split($i, p, "m"); s += p[1] * 60 + p[2] } printf "%.3f", s }' "$1"; }
# timed KEY COMMAND...: adds the command's wall and CPU seconds to t[KEY] and c[KEY].
timed() {
  local key=$1 s e cs ce
  shift
  s=$(now); times > "$work/t0"; "$@"; times > "$work/t1"; e=$(now)
  cs=$(cpu "$work/t0"); ce=$(cpu "$work/t1")
  t[$key]+=" $(elapsed "$s" "$e")"; c[$key]+=" $(elapsed "$cs" "$ce")"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for n in "${SIZES[@]}"; do
  dir="$work/p$n"
  mkdir -p "$dir/src" "$dir/demo" "$dir/ninja" "$dir/bin"
  # One binary object, so there is a process file to make and a no-op build
  # can find it up to date.
  head -c 64 /dev/zero > "$dir/bin/stub.BIN"
  config=
  if [ "$CHAIN" = 1 ]; then config=CORE; printf 'ISET CORE\n' > "$dir/core.iset"; fi
  {
    printf '[Global Settings]\nName=demo\n'
    [ "$CHAIN" = 1 ] && printf '[Build options]\nConverter options CORE=--core CORE\n'
    printf '[C-sources]\n'
    printf '#define SHARED 1\n' > "$dir/src/common.h"
    printf '#define ONLY7 1\n' > "$dir/src/only7.h"
    for i in $(seq 0 $((n - 1))); do
      if [ "$i" -eq 7 ]; then
        printf '#include "common.h"\n#include "only7.h"\nint f%d;\n' "$i" > "$dir/src/u$i.c"
      else
        printf '#include "common.h"\nint f%d;\n' "$i" > "$dir/src/u$i.c"
      fi
      printf 'File%d=%s|%s\n' "$i" "$dir/src/u$i.c" "$config"
    done
    printf '[Binary]\nObject0=%s|stub|%s\n' "$dir/bin/stub.BIN" "$config"
  } > "$dir/demo/demo.project"
  # Builds add what they made to the project: each clean build starts from this one.
  cp "$dir/demo/demo.project" "$dir/demo.project.first"
  printf '[Pathes]\nCLang=%s\n' "$work/standin" > "$dir/vornel.ini"
  if [ "$CHAIN" = 1 ]; then
    printf 'llvm2asm=%s\nAssembler=%s\n[Instruction sets]\nSET0=%s\n' \
      "$work/standin_convert" "$work/standin_assemble" "$dir/core.iset" >> "$dir/vornel.ini"
  fi
  vmake() { "$VORNEL" make "$dir/demo/demo.project" --settings "$dir/vornel.ini" -j "$JOBS" -q "$@" > "$dir/out.txt" 2>&1 \
              || { echo "vornel make failed:" >&2; tail -5 "$dir/out.txt" >&2; exit 1; }; }
  vmake --compdb-only
  # build.ninja from the very commands vornel runs; ninja's outputs go to a folder of their own.
  # With the chain: the converter's and assembler's commands as vornel forms
  # them (CONVERTER OPTIONS LLVM -o ASM beside the LLVM file; ASSEMBLER ASM).
  python3 - "$dir/demo/compile_commands.json" "$dir/demo/" "$dir/ninja/" "$CHAIN" "$work" > "$dir/ninja/build.ninja" <<'PY'
import json, os, shlex, sys
entries = json.load(open(sys.argv[1]))
chain = sys.argv[4] == "1"
q = lambda args: " ".join(shlex.quote(a) for a in args).replace("$", "$$")
print("rule cc\n  command = $cmd\n  depfile = $dep\n  deps = gcc\n")
if chain:
    print("rule convert\n  command = $cmd\n\nrule assemble\n  command = $cmd\n")
for e in entries:
    args = [a.replace(sys.argv[2], sys.argv[3]) if a.startswith(sys.argv[2]) else a for a in e["arguments"]]
    out = args[args.index("-o") + 1]
    dep = args[args.index("-MF") + 1]
    print(f"build {out}: cc {e['file']}\n  cmd = {q(args)}\n  dep = {dep}")
    if chain:
        stem = os.path.splitext(out)[0]
        name = os.path.basename(stem)
        folder = os.path.dirname(out)
        convert = [os.path.join(sys.argv[5], "standin_convert"), "--core", "CORE", out, "-o", stem + ".asm"]
        print(f"build {stem}.asm: convert {out}\n  cmd = {q(convert)}")
        assemble = [os.path.join(sys.argv[5], "standin_assemble"), stem + ".asm"]
        print(f"build {folder}/{name}.BIN {folder}/{name}.LST {stem}.obj {stem}.log: assemble {stem}.asm\n"
              f"  cmd = {q(assemble)}")
PY
  nj() { ninja -C "$dir/ninja" -j "$JOBS" > /dev/null; }
  clean() { find "$dir/demo" -type f ! -name demo.project ! -name compile_commands.json -delete;
           cp "$dir/demo.project.first" "$dir/demo/demo.project"; rm -rf "$dir/ninja/.ninja_log" "$dir/ninja/.ninja_deps"; find "$dir/ninja" -type f ! -name build.ninja -delete; }
  declare -A t=() c=()
  for rep in $(seq "$REPS"); do
    if [ "$rep" -le "$CLEAN_REPS" ]; then
      clean
      timed vc vmake
      timed nc nj
      # Both ran the whole chain: each made the object of a source.
      if [ "$CHAIN" = 1 ] && { [ ! -f "$dir/demo/u7.BIN" ] || [ ! -f "$dir/ninja/u7.BIN" ]; }; then
        echo "the chain did not make the object of u7.c" >&2; exit 1
      fi
    fi
    timed vn vmake
    grep -q "no work to do" "$dir/out.txt" || { echo "the no-op build did work" >&2; exit 1; }
    timed nn nj
    sleep 0.01; printf '#include "common.h"\n#include "only7.h"\nint f%d_edited;\n' "$rep" > "$dir/src/u7.c"
    timed ve vmake
    timed ne nj
    grep -q "no work to do" "$dir/out.txt" && { echo "the edited source was not compiled" >&2; exit 1; }
    sleep 0.01; printf '#define ONLY7 %d\n' "$((rep + 1))" > "$dir/src/only7.h"
    timed vh vmake
    timed nh nj
    grep -q "no work to do" "$dir/out.txt" && { echo "the edited header did not compile its source" >&2; exit 1; }
  done
  echo "$n sources$([ "$CHAIN" = 1 ] && echo " (compile, convert, assemble)"): load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors, -j $JOBS"
  for kind in c:clean n:no-op e:one-edited h:header-1; do
    k=${kind%%:*}
    # shellcheck disable=SC2086
    v=$(median ${t[v$k]}); g=$(median ${t[n$k]}); vc=$(median ${c[v$k]}); gc=$(median ${c[n$k]})
    awk -v n="$n" -v what="${kind#*:}" -v v="$v" -v g="$g" -v vc="$vc" -v gc="$gc" \
      'BEGIN { printf "%6d sources, %-10s vornel make %8.3f s   ninja %8.3f s   ratio %5.2fx   CPU %7.3f s vs %7.3f s  %5.2fx\n", n, what, v, g, v / g, vc, gc, (gc > 0 ? vc / gc : 0) }'
  done
  unset t c
done
