#!/usr/bin/env bash
# The outpost won with --audio-out and --audio-trace: the win holds, the trace has the level's
# ambient music, the game's effects rising from 0 to 1 in 0.01 steps, the level's reverb, its
# sound entity and the script's alarm at three guards, the game sound ducked for the win and back at full,
# and the WAV is 48 kHz stereo 16-bit, as long as the run and not silent.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --play outpost --input-script "$inputs/outpost_win.txt" --audio-out "$runtime/run.wav" \
    --audio-trace "$runtime/trace.txt")
grep -q '^Mission result: won$' <<<"$out" || { echo "the win script did not win: $out" >&2; exit 1; }
trace="$runtime/trace.txt"
grep -qE '^[0-9.]+ music ambient music/outpost_ambient$' "$trace" || { echo "no ambient music" >&2; cat "$trace" >&2; exit 1; }
grep -qE '^[0-9.]+ reverb Outdoor$' "$trace" || { echo "no reverb preset" >&2; exit 1; }
# The airfield's sound entity hums by the player's start; the guards' alarm follows each of the three.
grep -qE '^[0-9.]+ play ambience/outpost_generator -2300 -2300 60$' "$trace" || { echo "no generator hum" >&2; exit 1; }
alarms=$(grep -cE '^[0-9.]+ play mission/alarm ' "$trace")
[ "$alarms" -eq 3 ] || { echo "the alarm played $alarms times, not 3" >&2; exit 1; }
rises=$(grep -cE '^[0-9.]+ volume sound [0-9.]+$' "$trace")
grep -E '^[0-9.]+ volume sound ' "$trace" | awk '
    NR == 1 { if ($4 != "0.00") exit 1; last = 0; next }
    { if ($4 + 0 < last) exit 1; last = $4 + 0 }
    END { if (last != 1) exit 1 }' || { echo "the game sound did not rise from 0 to 1" >&2; exit 1; }
[ "$rises" -eq 101 ] || { echo "the game sound rose in $rises lines, not 101" >&2; exit 1; }
# The win ducks the game sound over its delay; the level started from the command line is left
# once the result takes effect, and the game sound is back at full.
grep -E '^[0-9.]+ volume sound/game ' "$trace" | awk '
    { v[NR] = $4 + 0; if (low == "" || v[NR] < v[low]) low = NR }
    END { exit (low != "" && v[low] == 0 && low < NR && v[NR] == 1) ? 0 : 1 }' ||
    { echo "the game sound did not duck for the win and come back to 1" >&2; grep 'sound/game' "$trace" >&2; exit 1; }
steps=$(sed -n 's/^Fixed steps run: //p' <<<"$out")
python3 - "$runtime/run.wav" "$steps" <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1])
assert (w.getframerate(), w.getnchannels(), w.getsampwidth()) == (48000, 2, 2), "not 48 kHz stereo 16-bit"
seconds = w.getnframes() / 48000.0
run = int(sys.argv[2]) * 0.05
assert abs(seconds - run) < 0.5, "the mix lasts %.2f s, the run %.2f s" % (seconds, run)
data = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
assert max(abs(s) for s in samples) > 1000, "the mix is silent"
PY
