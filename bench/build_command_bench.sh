#!/usr/bin/env bash
# `vornel build` writing the process file of OBJECTS small binary objects
# (1-4 KiB each, default 20,000) against the durable replace a shell script
# would make of the same bytes: cat every object into a temporary file, sync
# it, rename it over the old output. Both sides run alternately REPS times
# (default 7), each replacing its own output of the round before; prints the
# medians and their ratio (goal: at most 1.05).
#   bench/build_command_bench.sh [PATH/TO/vornel] [REPS] [OBJECTS]
set -euo pipefail
cd "$(dirname "$0")/.."
VORNEL=$(realpath "${1:-build/src/cli/vornel}")
REPS=${2:-7}
OBJECTS=${3:-20000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/demo/obj"
python3 - "$work/demo" "$OBJECTS" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(31)
lines = ["[Global Settings]", "Name=demo", "[Binary]"]
for i in range(count):
    name = "obj/o%d.bin" % i
    with open(os.path.join(folder, name), "wb") as f:
        f.write(rng.randbytes(rng.randint(1024, 4096)))
    lines.append("Object%d=%s|o%d|" % (i, name, i))
with open(os.path.join(folder, "demo.project"), "w") as f:
    f.write("\r\n".join(lines) + "\r\n")
with open(os.path.join(folder, "list"), "w") as f:
    f.write("\n".join("obj/o%d.bin" % i for i in range(count)) + "\n")
PY
: > "$work/VornelManager.ini"

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

vornel_times=()
cat_times=()
for _ in $(seq "$REPS"); do
  t0=$(now)
  "$VORNEL" build --settings "$work/VornelManager.ini" "$work/demo/demo.project" > /dev/null 2>&1
  t1=$(now)
  (cd "$work/demo" && xargs cat < list > out.tmp && sync out.tmp && mv out.tmp out.cat)
  t2=$(now)
  vornel_times+=("$(echo "$t1 - $t0" | bc -l)")
  cat_times+=("$(echo "$t2 - $t1" | bc -l)")
done
v=$(printf '%s\n' "${vornel_times[@]}" | median)
c=$(printf '%s\n' "${cat_times[@]}" | median)
printf 'objects %d, process file %d bytes, cat output %d bytes\n' "$OBJECTS" \
  "$(stat -c %s "$work/demo/demo.process")" "$(stat -c %s "$work/demo/out.cat")"
printf 'vornel build: %.3f s   durable cat: %.3f s   ratio %.2fx (median of %d, alternated)\n' "$v" "$c" \
  "$(echo "$v / $c" | bc -l)" "$REPS"
