#!/usr/bin/env python3
"""A modder's main menu that makes 3,000 lines anew every frame, each starting just inside the
screen's right edge and running far past it, in the menu's outlined font at the script's own
scale: once with the sample's font descriptions and once with every description at the largest
size and outline the font reader accepts, whose lines are then taller than a face draws (the
built-in font draws them, a cell a character). The run with the largest fonts peaks at no more
than a quarter over the sample's resident size."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

LIMIT = 1.25
SIZE = "1920x1080"
# The main menu opens at 9.5 s; the lines are made from then on, and three frames are drawn.
DRAWN = [650, 653, 656]

WALK = r"""

-- The modder's lines: made anew every frame once the main menu shows.
walk = {}
walkFrame = 0
local OpenScreenAsShipped = OpenScreen
function OpenScreen(name, titleId, backTo)
    local scene = OpenScreenAsShipped(name, titleId, backTo)
    if name == "MainMenu" and not walkStarted then
        walkStarted = true
        -- Two calls a frame apart, each queued again a little over a frame later: one a frame.
        Menus():DelayedCall(0.02, "WalkStep()")
        Menus():DelayedCall(0.04, "WalkStep()")
    end
    return scene
end
function WalkStep()
    walkFrame = walkFrame + 1
    local scene = screens.MainMenu
    if not scene then return end
    for i = 1, 3000 do
        if walk[i] then pcall(walk[i].Delete, walk[i]) end
        local text = scene:NewText()
        SetOutlinedFont(text, FONT)
        text:SetText(string.rep("Wave " .. (walkFrame * 3000 + i) .. ": the convoy crosses the valley. ", 3))
        text:SetPositionXY(600 + text:GetSizeX() / 2, ((i - 1) % 150) * 4.8 - 360)
        walk[i] = text
    end
    Menus():DelayedCall(0.02, "WalkStep()")
end
"""


def largest(description):
    description = re.sub(r'"size"\s*:\s*[0-9.]+', '"size": 512', description)
    if '"outline"' in description:
        return re.sub(r'"outline"\s*:\s*[0-9.]+', '"outline": 64', description)
    return re.sub(r'\s*\}\s*$', ', "outline": 64 }', description)


def peak(game, archiver, source_data, runtime, case):
    """The run's peak resident size in KiB."""
    packed = os.path.join(runtime, case, "packed")
    system = os.path.join(runtime, case, "system")
    os.makedirs(packed)
    bin_dir = os.path.dirname(game)
    for sub in ("archives", "data", "Loc"):
        shutil.copytree(os.path.join(bin_dir, sub), os.path.join(packed, sub), symlinks=False)
    # The system archive is read before the loose folder: it is packed again from the copy.
    shutil.copytree(os.path.join(source_data, "data"), os.path.join(system, "data"))
    with open(os.path.join(system, "data", "gui", "menu", "Menu.lua"), "a", encoding="utf-8") as menu:
        menu.write(WALK)
    fonts = os.path.join(system, "data", "gui", "fonts")
    if case == "largest":
        for name in os.listdir(fonts):
            if name.endswith(".fnt"):
                path = os.path.join(fonts, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                with open(path, "w", encoding="utf-8") as f:
                    f.write(largest(text))
    subprocess.run([archiver, "pack", os.path.join(system, "data"), os.path.join(packed, "archives", "system")],
                   check=True, stdout=subprocess.DEVNULL)
    keys = os.path.join(runtime, "keys.txt")
    with open(keys, "w", encoding="utf-8") as f:
        f.write("9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n")
    args = [game, "--data-root", packed, "--window-size", SIZE, "--input-script", keys,
            "--frames", str(DRAWN[-1] + 1), "--draw-list", "%d:%s" % (DRAWN[-1], os.path.join(runtime, case, "list.txt"))]
    for frame in DRAWN:
        args += ["--snapshot", "%d:%s" % (frame, os.path.join(runtime, case, "s%d.png" % frame))]
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(runtime, "home"))
    with open(os.path.join(runtime, case, "err.txt"), "w") as err:
        process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        with open(os.path.join(runtime, case, "err.txt"), encoding="utf-8", errors="replace") as err:
            reason = err.read()[-500:]
        if "needs an OpenGL context" in reason:
            print(reason + "\nno off-screen OpenGL context: skipped")
            sys.exit(77)
        sys.exit("the %s run failed: %s" % (case, reason))
    with open(os.path.join(runtime, case, "list.txt"), encoding="utf-8", errors="replace") as f:
        lines = sum(1 for line in f if line.startswith("text ") and " WAVE " in line)
    if lines < 1000:
        sys.exit("the %s run drew %d of the modder's lines at frame %d" % (case, lines, DRAWN[-1]))
    return usage.ru_maxrss


def main():
    game, archiver, source_data = sys.argv[1:4]
    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    try:
        sample = peak(game, archiver, source_data, runtime, "sample")
        large = peak(game, archiver, source_data, runtime, "largest")
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    ratio = large / sample
    print("peak with the sample's fonts %d KiB, with the largest %d KiB: %.2f times" % (sample, large, ratio))
    if ratio > LIMIT:
        sys.exit("the largest fonts' run peaks at %.2f times the sample's resident size (at most %.2f)" % (ratio, LIMIT))


if __name__ == "__main__":
    main()
