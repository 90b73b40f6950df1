#!/usr/bin/env bash
# Set-up, release build, then the game program's main job on the bundled data.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVALDRAKE_BUILD_TESTS=OFF
cmake --build build
exec build/bin/ValdrakeGame "$@"
