#!/usr/bin/env bash
# The repository's own scripts, copied into a folder as a fresh clone holds them, with the system's
# package tools, sudo, cmake and ctest stood in for by fakes that log their calls: setup.sh
# installs only what is missing (through sudo when not root), run.sh and test.sh set up, configure
# and build before they start anything, and each ends with the failure of any step it takes, its
# arguments passed on. run.sh without arguments plays the built game as the README says.
#   root_scripts.sh GAME SOURCE_DIR
set -euo pipefail
game=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work" XDG_DATA_HOME="$work/data"

tree="$work/clone"
mkdir -p "$tree" "$work/fakes"
cp "$source_dir/setup.sh" "$source_dir/run.sh" "$source_dir/test.sh" "$tree/"
ln -s "$source_dir/Data" "$tree/Data"
log="$work/calls.txt"

# dpkg-query knows every package but those in FAKE_MISSING; id -u says FAKE_UID; apt-get, cmake
# and ctest end with FAKE_APT, FAKE_CMAKE and FAKE_CTEST. cmake's build puts the game there.
fake() {
    printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/fakes/$1"
    chmod +x "$work/fakes/$1"
}
fake dpkg-query 'for p in $FAKE_MISSING; do [ "${@: -1}" = "$p" ] && exit 1; done; printf "install ok installed"'
fake id '[ "$1" = -u ] && echo "$FAKE_UID"'
fake sudo 'echo "sudo $*" >>"$FAKE_LOG"; exec "$@"'
fake apt-get 'echo "apt-get $*" >>"$FAKE_LOG"; exit "$FAKE_APT"'
fake cmake 'echo "cmake $*" >>"$FAKE_LOG"
if [ "$1" = --build ] && [ "$FAKE_CMAKE" = 0 ]; then mkdir -p "$2"; ln -sfn "$(dirname "$FAKE_GAME")" "$2/bin"; fi
exit "$FAKE_CMAKE"'
fake ctest 'echo "ctest $*" >>"$FAKE_LOG"; exit "$FAKE_CTEST"'
export PATH="$work/fakes:$PATH" FAKE_LOG="$log" FAKE_GAME="$game"

fail() {
    echo "$1" >&2
    echo "--- calls:" >&2
    cat "$log" >&2
    echo "--- output:" >&2
    cat "$work/out.txt" >&2
    exit 1
}

# name | script and its arguments | missing packages | uid | apt-get, cmake, ctest exit codes |
# the script's exit code | lines the call log must hold in that order ('-' for none; ';' between) |
# a word no call may start with | a word its output must hold
while IFS='|' read -r name command missing uid apt cmake_code ctest_code expected calls never said; do
    rm -rf "$tree/build" "$tree/build-test"
    : >"$log"
    status=0
    (cd "$work" && FAKE_MISSING="$missing" FAKE_UID="$uid" FAKE_APT="$apt" FAKE_CMAKE="$cmake_code" \
        FAKE_CTEST="$ctest_code" bash $command) >"$work/out.txt" 2>&1 || status=$?
    [ "$status" = "$expected" ] || fail "$name: exit code $status, expected $expected"
    if [ "$calls" != - ]; then
        IFS=';' read -ra wanted <<<"$calls"
        at=0
        while IFS= read -r call; do
            [ "$at" -lt "${#wanted[@]}" ] && [[ "$call" == ${wanted[$at]} ]] && at=$((at + 1))
        done <"$log"
        [ "$at" = "${#wanted[@]}" ] || fail "$name: no call like '${wanted[$at]}' in its place"
    fi
    if [ -n "$never" ] && grep -q "^$never" "$log"; then
        fail "$name: it called $never"
    fi
    if [ -n "$said" ] && ! grep -q -- "$said" "$work/out.txt"; then
        fail "$name: its output does not hold '$said'"
    fi
done <<CASES
nothing missing|$tree/setup.sh||0|0|0|0|0|-|apt-get
two missing, as root|$tree/setup.sh|xvfb clang|0|0|0|0|0|apt-get update -qq;apt-get install -y -qq --no-install-recommends xvfb clang|sudo
missing, not root|$tree/setup.sh|ccache|1000|0|0|0|0|sudo apt-get update -qq;sudo apt-get install * ccache|
installing fails|$tree/setup.sh|ccache|0|100|0|0|100|apt-get update -qq|apt-get install
run.sh: a failed set-up builds nothing|$tree/run.sh|ccache|0|100|0|0|100|apt-get update -qq|cmake
run.sh: a failed build starts nothing|$tree/run.sh||0|0|1|0|1|cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVALDRAKE_BUILD_TESTS=OFF|
run.sh: its arguments go to the game|$tree/run.sh --no-such-option||0|0|0|0|2|cmake -S . -B build *;cmake --build build||--no-such-option
test.sh: a failed build tests nothing|$tree/test.sh||0|0|1|0|1|cmake -S . -B build-test *-DVALDRAKE_SANITIZE=ON -DVALDRAKE_BUILD_TESTS=ON*|ctest
test.sh: ctest's arguments and verdict|$tree/test.sh -L core||0|0|0|8|8|cmake -S . -B build-test *;cmake --build build-test;ctest --output-on-failure -j * -L core|
CASES

# Without arguments run.sh plays the outpost headless, from any folder, and prints what the README shows.
: >"$log"
(cd "$work" && FAKE_MISSING= FAKE_UID=0 FAKE_APT=0 FAKE_CMAKE=0 FAKE_CTEST=0 "$tree/run.sh") >"$work/out.txt" 2>&1 ||
    fail "run.sh without arguments: exit code $?"
for line in "cutscene skipped" "Fixed steps run: 300" "Game state at exit: 9" "Mission result: running" \
    "Active camera: PlayerTPSCamera"; do
    grep -qx "$line" "$work/out.txt" || fail "run.sh without arguments: no line '$line'"
done
echo "setup.sh, run.sh and test.sh: each step's failure ends them, the README's run plays"
