#!/usr/bin/env python3
"""A profile that belongs to a user is never moved to another. Two real players in one data folder:
the first one's profile holds a setting of theirs, then the second, whose name spells the file it is
named after (the id the store made, an id from the environment, one past the signed range), starts
for the first time. The second begins from the defaults and is told in one line; the first's profile
stays as it was and the first's next start finds it. An old profile that is certainly its user's (a
plain file named after a name no id is written as) is still taken over; a link is not.

  profile_owners.py GAME
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

MUSIC = 20            # the music volume's offset in the profile
DEFAULT_MUSIC = 10
SET_MUSIC = 3


def music(path):
    with open(path, "rb") as profile:
        return struct.unpack("<h", profile.read()[MUSIC:MUSIC + 2])[0]


def set_music(path, value):
    with open(path, "rb") as profile:
        block = bytearray(profile.read())
    block[MUSIC:MUSIC + 2] = struct.pack("<h", value)
    block[340:344] = struct.pack("<I", zlib.crc32(bytes(block[:340])) & 0xFFFFFFFF)
    with open(path, "wb") as profile:
        profile.write(block)


class Folder:
    def __init__(self, game, runtime, label):
        self.game = game
        self.runtime = runtime
        self.data = os.path.join(runtime, label)
        self.folder = os.path.join(self.data, "Valdrake")

    def play(self, name, user_id=None):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, XDG_DATA_HOME=self.data, VALDRAKE_USER_NAME=name)
        for variable in ("DISPLAY", "WAYLAND_DISPLAY", "VALDRAKE_USER_ID"):
            env.pop(variable, None)
        if user_id:
            env["VALDRAKE_USER_ID"] = user_id
        result = subprocess.run([self.game, "--frames", "30"], env=env, cwd=self.runtime, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=120, text=True, errors="backslashreplace")
        if result.returncode != 0:
            raise RuntimeError(f"{name!r} did not run: exit code {result.returncode}: {result.stderr[-300:]!r}")
        return result.stderr

    def profiles(self):
        return sorted(name for name in os.listdir(self.folder) if name.endswith(".profile"))

    def path(self, name):
        return os.path.join(self.folder, name)


def first_player(folder, user_id):
    """The first player's one profile, holding a music volume of theirs: its file name."""
    folder.play("alpha", user_id)
    (own,) = folder.profiles()
    set_music(folder.path(own), SET_MUSIC)
    return own


def check_taken(folder, own, second, named, said, failures, label):
    """The second player found `named`, which is or leads to the first one's profile, and must leave it be."""
    with open(folder.path(own), "rb") as kept:
        before = kept.read()
    stderr = folder.play(second)
    lines = [line for line in stderr.splitlines() if "not taken over" in line]
    others = [name for name in folder.profiles() if name not in (own, named)]
    if not os.path.isfile(folder.path(own)) or open(folder.path(own), "rb").read() != before:
        failures.append(f"{label}: {second!r}'s first start took or changed the first player's {own} "
                        f"(profiles now: {folder.profiles()})")
    elif len(others) != 1 or music(folder.path(others[0])) != DEFAULT_MUSIC:
        failures.append(f"{label}: {second!r} has no profile of their own from the defaults: {folder.profiles()}")
    if len(lines) != 1 or folder.path(named) not in lines[0] or said not in lines[0]:
        failures.append(f"{label}: not one line naming {named} ({said}): {stderr[-400:]!r}")


def main():
    game = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as runtime:
        # The first player's id | the second player's name from the first's profile file
        cases = [
            ("the id the store made", None, lambda own: own[:-len(".profile")]),
            ("an id from the environment", "5", lambda own: "5"),
            ("an id past the signed range", "18446744073709551615", lambda own: "-1"),
        ]
        for label, user_id, second_name in cases:
            folder = Folder(game, runtime, label.replace(" ", "-"))
            own = first_player(folder, user_id)
            check_taken(folder, own, second_name(own), own, "user id", failures, label)
            folder.play("alpha", user_id)
            if not os.path.isfile(folder.path(own)) or music(folder.path(own)) != SET_MUSIC:
                failures.append(f"{label}: the first player's next start lost their profile: {folder.profiles()}")

        # A link named after a user may lead to another player's profile.
        folder = Folder(game, runtime, "link")
        own = first_player(folder, None)
        os.symlink(own, folder.path("charlie.profile"))
        check_taken(folder, own, "charlie", "charlie.profile", "link", failures, "a link named after a user")
        if not os.path.islink(folder.path("charlie.profile")):
            failures.append("a link named after a user: the link was moved")

        # Old profiles that are certainly their users' own still move to their ids.
        for name in ("bravo", "007"):
            folder = Folder(game, runtime, "own-" + name)
            own = first_player(folder, None)
            os.rename(folder.path(own), folder.path(name + ".profile"))
            stderr = folder.play(name)
            profiles = folder.profiles()
            if (len(profiles) != 1 or profiles[0] == name + ".profile" or music(folder.path(profiles[0])) != SET_MUSIC
                    or "not taken over" in stderr):
                failures.append(f"{name!r}'s own old profile was not taken over: {profiles}, {stderr[-300:]!r}")
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("a profile of one user never went to another; old profiles of their own moved to their ids")


main()
