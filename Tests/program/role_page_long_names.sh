#!/usr/bin/env bash
# The co-op role page (Data/input/menu_coop.txt up to its role step) names the signed-in player
# at the height of the page's other lines: a name too long for the room before the role labels
# is cut and ends in "...", so two names that agree in their first 64 characters read as cut;
# a short name is drawn whole. At 800x600 and 1920x1080.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
cd "$runtime"

long="Commander Alexandrina Konstantinopolskaya of the Northern Outpost Wing"
run() {   # name, size, list
    XDG_RUNTIME_DIR="$runtime/$3.rt" XDG_DATA_HOME="$runtime/$3.rt/data" VALDRAKE_USER_NAME="$1" \
        "$game" --frames 976 --input-script "$inputs/menu_coop.txt" --window-size "$2" --draw-list "975:$3" \
        >"$3.out" 2>&1 || { cat "$3.out" >&2; exit 1; }
}
mkdir -p a.txt.rt b.txt.rt short.txt.rt
for size in 800x600 1920x1080; do
    run "$long A" "$size" a.txt
    run "$long B" "$size" b.txt
    python3 - "$size" "$long" <<'PYTHON'
import sys
size, long = sys.argv[1], sys.argv[2].upper()

def row(path, words):
    for line in open(path, encoding="utf-8", errors="replace"):
        parts = line.rstrip("\n").split(" ", 7)
        if parts[0] == "text" and len(parts) == 8 and words(parts[7]):
            return float(parts[3]), float(parts[4]), parts[7]
    sys.exit("%s %s: no such line in the role page's draw list" % (size, path))

for path in ("a.txt", "b.txt"):
    pilot = row(path, lambda t: t == "PILOT")
    name = row(path, lambda t: t.startswith("COMMANDER"))
    if not name[2].endswith("...") or not long.startswith(name[2][:-3].rstrip()):
        sys.exit("%s %s: the name %r is not cut with its mark" % (size, path, name[2]))
    if len(name[2]) < 8:
        sys.exit("%s %s: the cut name %r keeps too little" % (size, path, name[2]))
    # Both are centred on their row: the same top means the same height.
    if abs(name[1] - pilot[1]) > 0.5:
        sys.exit("%s %s: the name's top %.2f is not the role label's %.2f: drawn at another height"
                 % (size, path, name[1], pilot[1]))
    if name[0] >= pilot[0]:
        sys.exit("%s %s: the name starts right of the role label" % (size, path))
PYTHON
done
run "Leader" 800x600 short.txt
grep -q ' LEADER$' short.txt || { echo "the short name is not drawn whole" >&2; grep '^text' short.txt >&2; exit 1; }
echo "long names cut with their mark at the page's height"
