#!/usr/bin/env bash
# Set-up, release build, then the game program's main job on the bundled data. Without
# arguments it plays the outpost level headless: Enter at the title, then the level and its mission.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVALDRAKE_BUILD_TESTS=OFF
cmake --build build
if [ "$#" -eq 0 ]; then
    # Headless by name: on a desktop the program alone would open its window.
    set -- --headless --input-script Data/input/press_enter.txt --frames 900 --play outpost
fi
exec build/bin/ValdrakeGame "$@"
