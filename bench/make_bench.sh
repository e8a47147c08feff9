#!/usr/bin/env bash
# vornel make over 200 generated C sources: one run at a time (-j 1, the
# baseline), two at a time (-j 2), and through distcc with two distccd
# daemons on localhost ports (-j 8). Every build starts clean; each is timed
# REPS times, alternating, and the medians are printed with their ratio
# against -j 1 measured in the same run.
#   bench/make_bench.sh [PATH/TO/vornel] [REPS]
set -euo pipefail
cd "$(dirname "$0")/.."
VORNEL=$(realpath "${1:-build/src/cli/vornel}")
REPS=${2:-3}
SOURCES=200
CLANG=$(command -v clang)

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/src" "$work/demo" "$work/distcc"
printf '#define SCALE 3\nstruct pair { int a, b; };\n' > "$work/src/shared.h"
{
  printf '[Global Settings]\nName=demo\n[C-sources]\n'
  for i in $(seq 0 $((SOURCES - 1))); do
    f="$work/src/unit$i.c"
    {
      printf '#include "shared.h"\n'
      for k in $(seq 0 9); do
        printf 'int unit%d_%d(struct pair p) { int s = 0; for (int i = 0; i < p.a; ++i) s += SCALE * i + %d * p.b; return s; }\n' "$i" "$k" "$k"
      done
    } > "$f"
    printf 'File%d=%s|\n' "$i" "$f"
  done
} > "$work/demo/demo.project"
printf '[Pathes]\nCLang=%s\n' "$CLANG" > "$work/VornelManager.ini"

# distccd gives up root only when told whom to become; that user writes its log.
start_daemon() {  # start_daemon PORT LOG
  local user=()
  if [ "$(id -u)" -eq 0 ]; then
    user=(--user nobody)
    : > "$2" && chown nobody "$2"
  fi
  setsid distccd --daemon --no-detach --port "$1" --listen 127.0.0.1 --allow 127.0.0.1 --jobs 4 \
    --log-file "$2" --log-level info "${user[@]}" </dev/null &
  pids+=($!)
}
port1=$((20000 + RANDOM % 20000))
port2=$((port1 + 1))
start_daemon "$port1" "$work/distccd-1.log"
start_daemon "$port2" "$work/distccd-2.log"
for port in "$port1" "$port2"; do
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
done

clean() { find "$work/demo" -type f ! -name demo.project -delete; }

# time_make LABEL [make options...]: seconds of one clean build
time_make() {
  clean
  local start end
  start=$(date +%s.%N)
  if ! "$VORNEL" make "$work/demo/demo.project" --settings "$work/VornelManager.ini" "$@" >"$work/out.txt" 2>&1; then
    echo "vornel make $* failed:" >&2
    tail -20 "$work/out.txt" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

export DISTCC_HOSTS="--randomize 127.0.0.1:$port1/4 127.0.0.1:$port2/4"
export DISTCC_FALLBACK=0 DISTCC_BACKOFF_PERIOD=0 DISTCC_DIR="$work/distcc"

declare -A times
for rep in $(seq "$REPS"); do
  times[j1]+="$(time_make -j 1) "
  times[j2]+="$(time_make -j 2) "
  times[distcc]+="$(time_make -j 8 --launcher distcc) "
done
remote=$(cat "$work"/distccd-*.log | grep -c ' COMPILE_OK ' || true)

median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
base=$(echo "${times[j1]}" | median)
echo "vornel make, $SOURCES C sources, clean builds, median of $REPS on $(nproc) processors"
for key in j1 j2 distcc; do
  m=$(echo "${times[$key]}" | median)
  case $key in
    j1) label="-j 1 (baseline)" ;;
    j2) label="-j 2" ;;
    distcc) label="distcc, 2 local daemons, -j 8" ;;
  esac
  printf '  %-32s %7.2f s   %5.2fx the time of -j 1\n' "$label" "$m" "$(awk -v m="$m" -v b="$base" 'BEGIN { print m / b }')"
done
echo "  compiles the daemons logged: $remote of $((SOURCES * REPS))"
