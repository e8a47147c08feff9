#!/bin/sh
# A STAND-IN FOR THE TARGET'S LLVM TO ASSM CONVERTER, for the sample project
# only. It does not translate instructions: each function's "code" is the
# text of its LLVM instructions. What it does like the real converter is the
# file it writes: an ASSM source that the assembler takes, one object named
# after the LLVM file, for the core that "--core NAME" names, with a label
# per function ("name:") before that function's lines.
# usage: demo-llvm2asm.sh --core NAME [OPTION...] LLVMFILE -o ASSMFILE
set -eu
usage() { echo "usage: $0 --core NAME [OPTION...] LLVMFILE -o ASSMFILE" >&2; exit 2; }
core=
input=
output=
while [ $# -gt 0 ]; do
  case $1 in
    --core) [ $# -ge 2 ] || usage; core=$2; shift 2 ;;
    --core=*) core=${1#--core=}; shift ;;
    -o) [ $# -ge 2 ] || usage; output=$2; shift 2 ;;
    -*) shift ;;  # options of the real converter: taken, not used
    *) [ -z "$input" ] || usage; input=$1; shift ;;
  esac
done
[ -n "$core" ] && [ -n "$input" ] && [ -n "$output" ] || usage
[ -f "$input" ] || { echo "$0: cannot read $input" >&2; exit 1; }
name=$(basename "$input")
name=${name%.*}
# Written beside its place and moved there whole: a stopped run leaves no half file.
tmp="$output.tmp$$"
trap 'rm -f "$tmp"' EXIT
awk -v name="$name" -v core="$core" '
  BEGIN { printf "; made by demo-llvm2asm from %s\n.object %s %s\n", ARGV[1], name, core }
  /^define / {
    fn = $0; sub(/^[^@]*@/, "", fn); sub(/\(.*/, "", fn); gsub(/"/, "", fn)
    printf "%s:\n", fn; inside = 1; next
  }
  inside && /^}/ { inside = 0; next }
  inside && !/^[ \t]*$/ && !/^[ \t]*;/ { line = $0; sub(/^[ \t]+/, "", line); printf "    %s\n", line }
' "$input" > "$tmp"
mv -f "$tmp" "$output"
trap - EXIT
