#!/usr/bin/env python3
"""Numbers the player's store and profile hold past the types they are read into are shown as
stored, or held at the type's end, never cut to their low bits: best scores of 5,000,000,000 and
more on the leaderboards screen, kill counters above 32767 on the profile screen, a won outpost's
campaign total and a "Skill" statistic past a float's range in what the store keeps.

  stored_numbers.py GAME INPUT_FOLDER
"""
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile
import zlib

USER_ID = 4242
BOARDS = {
    "outpost": 'Single Mission - "Outpost"',
    "campaign": "Overall Campaign - Single Player",
    "coop outpost": 'Co-op Mission - "Outpost"',
    "coop campaign": "Overall Campaign - Local Co-op",
}
# board | stored best | the words the leaderboards screen shows for it. Each stored value is one
# that a 32-bit read shows as another number: its low bits, a negative one, or one so small the
# screen would hide it.
SHOWN_SCORES = [
    ("outpost", 5_000_000_000, "OUTPOST 5000000000"),
    ("campaign", 4_294_967_297, "CAMPAIGN 4294967297"),
    ("coop outpost", 2_147_483_648, "CO-OP OUTPOST 2147483648"),
    ("coop campaign", 9_223_372_036_854_775_807, "CO-OP CAMPAIGN 9223372036854775807"),
]
# Profile field offsets (bytes) | stored unsigned 16-bit counter | the words the profile screen shows.
SHOWN_COUNTERS = [
    (188, 60000, "HELICOPTERS DESTROYED 60000"),
    (190, 32768, "UNITS DESTROYED 32768"),
    (192, 65535, "BUILDINGS DESTROYED 65535"),
    (194, 7, "SMASHED 7"),
]
CHECKSUM_OFFSET = 340
PROFILE_BYTES = 344

PROFILE_INPUT = ("9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n"
                 + "".join(f"{t:.1f} key CT_KB_DOWN down\n{t + 0.1:.1f} key CT_KB_DOWN up\n"
                           for t in (10.5, 11.0, 11.5, 12.0))
                 + "12.5 key CT_KB_ENTER down\n12.6 key CT_KB_ENTER up\n")


def run(game, env, args):
    result = subprocess.run([game] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(args)}: exit code {result.returncode}\n{result.stderr.decode()[:3000]}")
    return result.stdout.decode("utf-8", "replace")


def screen_words(draw_list):
    """The white words of a draw list's texts, in drawing order."""
    words = []
    with open(draw_list, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 8 and fields[0] == "text" and fields[6] != "FF000000":
                words.extend(fields[7:])
    return " ".join(words)


def set_scores(store, scores):
    with sqlite3.connect(store) as db:
        for board, value in scores.items():
            found = db.execute("SELECT id FROM boards WHERE name = ?", (BOARDS[board],)).fetchone()
            assert found, f"the store made no board {BOARDS[board]!r}"
            db.execute("INSERT INTO scores(board, user, score) VALUES(?, ?, ?) ON CONFLICT(board, user)"
                       " DO UPDATE SET score = excluded.score", (found[0], USER_ID, value))
        db.execute("INSERT INTO stats(user, name, value) VALUES(?, 'Skill', 1e300) ON CONFLICT(user, name)"
                   " DO UPDATE SET value = excluded.value", (USER_ID,))


def best(store, board):
    with sqlite3.connect(store) as db:
        row = db.execute("SELECT s.score FROM scores s JOIN boards b ON b.id = s.board WHERE b.name = ? AND"
                         " s.user = ?", (BOARDS[board], USER_ID)).fetchone()
    return row[0] if row else None


def set_counters(profile):
    with open(profile, "rb") as f:
        block = bytearray(f.read())
    assert len(block) == PROFILE_BYTES, f"a profile of {len(block)} bytes"
    for offset, value, _ in SHOWN_COUNTERS:
        block[offset:offset + 2] = struct.pack("<H", value)
    block[CHECKSUM_OFFSET:] = struct.pack("<I", zlib.crc32(bytes(block[:CHECKSUM_OFFSET])))
    with open(profile, "wb") as f:
        f.write(block)


def main():
    game, inputs = sys.argv[1:3]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, XDG_RUNTIME_DIR=folder, XDG_DATA_HOME=os.path.join(folder, "data"),
                   VALDRAKE_USER_NAME="pilot", VALDRAKE_USER_ID=str(USER_ID))
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        store = os.path.join(folder, "data", "Valdrake", "store", "store.db")
        profile = os.path.join(folder, "data", "Valdrake", f"{USER_ID}.profile")
        # A first run makes the store's boards and the profile.
        run(game, env, ["--frames", "30"])
        set_scores(store, {board: value for board, value, _ in SHOWN_SCORES})
        set_counters(profile)

        boards = os.path.join(folder, "boards.txt")
        run(game, env, ["--input-script", os.path.join(inputs, "menu_leaderboards.txt"), "--frames", "761",
                        "--draw-list", f"760:{boards}"])
        shown = screen_words(boards)
        for board, value, words in SHOWN_SCORES:
            if words not in shown:
                failures.append(f"leaderboards: a stored best of {value} on {board} is not shown as {words!r}")

        profile_input = os.path.join(folder, "profile.txt")
        with open(profile_input, "w") as f:
            f.write(PROFILE_INPUT)
        counters = os.path.join(folder, "profile_screen.txt")
        run(game, env, ["--input-script", profile_input, "--frames", "821", "--draw-list", f"820:{counters}"])
        shown_counters = screen_words(counters)
        for offset, value, words in SHOWN_COUNTERS:
            if words not in shown_counters:
                failures.append(f"profile: a counter of {value} at byte {offset} is not shown as {words!r}")

        # A won outpost: the campaign's total counts the stored 5,000,000,000, held at the board's
        # 32-bit end rather than cut to 705032704; the outpost's own best stays as stored; "Skill"
        # stored past a float's range is held at the float's end, not made infinite.
        set_scores(store, {"campaign": 100})
        won = run(game, env, ["--play", "outpost", "--input-script", os.path.join(inputs, "outpost_win.txt")])
        if "Mission result: won" not in won:
            failures.append(f"the win script did not win: {won[:400]}")
        for board, wanted in (("outpost", 5_000_000_000), ("campaign", 2_147_483_647)):
            if best(store, board) != wanted:
                failures.append(f"after the win {board} holds {best(store, board)}, not {wanted}")
        with sqlite3.connect(store) as db:
            skill = db.execute("SELECT value FROM stats WHERE name = 'Skill' AND user = ?", (USER_ID,)).fetchone()
        if not skill or not (3.4e38 < skill[0] < 3.41e38):
            failures.append(f"Skill after the win is {skill}, not the largest float")
        if failures:
            failures.append("leaderboards showed: " + shown)
            failures.append("profile showed: " + shown_counters)
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{len(SHOWN_SCORES)} scores, {len(SHOWN_COUNTERS)} counters and a won outpost: every number as stored or held")


main()
