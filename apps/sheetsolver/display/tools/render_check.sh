#!/bin/sh
# sheetsolver-render on the bundled parts: a PNG for each, with hidden lines
# removed, and the texts of a linear dimension and a note.
set -eu
render=$1
parts=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export KORVEN_ROOT="$out"
for p in plate angle_bracket bracket; do
  "$render" "$parts/$p.3d" --out "$out/$p.png" --hidden --size 320x240
  test -s "$out/$p.png"
  head -c 8 "$out/$p.png" | od -An -c | grep -q 'P   N   G'
done
"$render" "$parts/lbracket.mdl" --out "$out/lbracket.png" --hidden
texts=$("$render" "$parts/plate.3d" --out "$out/dim.png" --dim linear 0,0,1.5 80,0,1.5 1,0,0 40,-10,1.5 \
  --note "DEBURR" 40,60,0 --texts)
test "$texts" = "$(printf '80.0000\nDEBURR')" || { echo "texts: $texts"; exit 1; }
texts=$("$render" "$parts/plate.3d" --out "$out/dim.png" --units mm --dim linear 0,0,1.5 80,0,1.5 1,0,0 40,-10,1.5 --texts)
test "$texts" = "2032.00" || { echo "texts: $texts"; exit 1; }
# Refusals: a missing file, a bad option.
if "$render" "$out/missing.3d" --out "$out/x.png" 2>/dev/null; then exit 1; fi
if "$render" "$parts/plate.3d" --out "$out/x.png" --size 0x0 2>/dev/null; then exit 1; fi
echo "render ok"
