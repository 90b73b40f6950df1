#!/usr/bin/env bash
# Set-up, a build with AddressSanitizer and UndefinedBehaviorSanitizer, then every test.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDRAKE_SANITIZE=ON -DVALDRAKE_BUILD_TESTS=ON
cmake --build build-test
cd build-test
ctest --output-on-failure -j "$(nproc)" "$@"
