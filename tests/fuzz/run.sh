#!/usr/bin/env bash
# Runs every fuzz target in BINDIR over its seed corpus (each seed once), then
# fuzzes it for SECONDS with new inputs kept in a scratch folder, never in the
# committed corpus. Prints the executions of each; fails on the first finding,
# whose input is kept in BINDIR/artifacts.
#   tests/fuzz/run.sh BINDIR [SECONDS]
set -euo pipefail
bindir=$(cd "$1" && pwd)
seconds=${2:-30}
corpus=$(cd "$(dirname "$0")/corpus" && pwd)
artifacts="$bindir/artifacts"
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

summary=()
for target in "$bindir"/*_fuzz; do
  name=$(basename "$target" _fuzz)
  seeds="$corpus/$name"
  [ -d "$seeds" ] || { echo "no seed corpus for $name in $seeds" >&2; exit 1; }
  echo "== $name: seeds"
  log="$scratch/$name-seeds.log"
  if ! "$target" -runs=0 -artifact_prefix="$artifacts/$name-" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "a seed of $name fails; the input is in $artifacts" >&2
    exit 1
  fi
  tail -n 1 "$log"
  echo "== $name: ${seconds}s"
  mkdir -p "$scratch/$name"
  log="$scratch/$name.log"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$artifacts/$name-" "$scratch/$name" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzzing $name found a fault; the input is in $artifacts" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  summary+=("$(printf '%-18s %10s executions in %ss (%s/s)' "$name" "$runs" "$seconds" "$rate")")
done
echo "== fuzzing done"
printf '%s\n' "${summary[@]}"
