#!/bin/sh
# A STAND-IN FOR THE TARGET'S ASSEMBLER, for the sample project only. It does
# not translate instructions: each object's "code" is the text of its lines.
# What it does like the real assembler is the files it leaves beside SOURCE:
#   NAME.BIN     one object file per ".object NAME CONFIG" line
#   NAME.LST     the object's label list: "label:", then "OFFSET/ comment"
#   SOURCE.obj   the object list, five lines per object
#   SOURCE.log   the log, written last: its appearance ends the run
# usage: demo-assembler.sh SOURCE.asm
set -eu
[ $# -eq 1 ] || { echo "usage: $0 SOURCE.asm" >&2; exit 2; }
source=$1
folder=$(dirname "$source")
base=${source%.*}
[ -f "$source" ] || { echo "$0: cannot read $source" >&2; exit 1; }
rm -f "$base.log"

awk -v folder="$folder" -v list="$base.obj" '
  function finish() {
    if (name == "") return
    close(bin); close(lst)
    printf "%d %s\n\tObject\nsize=%d\nConfig=%s\nend\n", count, name, offset, config > list
    count++
  }
  BEGIN { count = 0; name = ""; printf "" > list }
  /^[ \t]*;/ || /^[ \t]*$/ { next }
  $1 == ".object" {
    finish()
    name = $2; config = $3; offset = 0
    bin = folder "/" name ".BIN"; lst = folder "/" name ".LST"
    printf "" > bin; printf "" > lst
    next
  }
  name == "" { print FILENAME ": code before the first .object: " $0 > "/dev/stderr"; exit 1 }
  /^[A-Za-z_][A-Za-z0-9_]*:$/ { printf "%s\r\n%04X/ %s\r\n", $0, offset, name > lst; next }
  { sub(/^[ \t]+/, ""); printf "%s\n", $0 > bin; offset += length($0) + 1 }
  END { finish() }
' "$source"

objects=$(grep -c "^	Object$" "$base.obj" || true)
printf 'demo assembler: %s: %s object(s)\n' "$source" "$objects" > "$base.log"
