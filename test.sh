#!/usr/bin/env bash
# Set-up, a build with AddressSanitizer and UndefinedBehaviorSanitizer, then every test.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
# Unity batches and precompiled headers keep a clean build short; configure without them
# (-DVALDRAKE_UNITY=OFF -DVALDRAKE_PCH=OFF) to check that every file includes what it uses.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDRAKE_SANITIZE=ON -DVALDRAKE_BUILD_TESTS=ON \
    -DVALDRAKE_UNITY=ON -DVALDRAKE_PCH=ON
cmake --build build-test
cd build-test
ctest --output-on-failure -j "$(nproc)" "$@"
