#!/bin/sh
# A stand-in for the target's assembler: for SOURCE.asm it writes, beside the
# source, one object file (the source's bytes), its label list, the object
# list naming it with the configuration given on the source's "ISET" line, and
# last the log whose appearance ends the run.
set -eu
source=$1
folder=$(dirname "$source")
base=${source%.*}
name=$(basename "$base")
config=$(sed -n 's/^ISET[ ]*//p' "$source" | head -n 1)
cp "$source" "$folder/$name.BIN"
printf 'main:\r\n0010/ entry point\r\nhelper:\r\n0040/\r\n; end\r\n' > "$folder/$name.LST"
printf '0 %s\n\tObject\nsize\nConfig=%s\nend\n' "$name" "$config" > "$base.obj"
printf 'assembled %s\n' "$source" > "$base.log"
