#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; packages already
# present are skipped, so a second run does nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    zlib1g-dev nlohmann-json3-dev libbullet-dev libsqlite3-dev libenet-dev nettle-dev
    libepoxy-dev libsdl2-dev libpng-dev libegl-dev libegl-mesa0 libgl1-mesa-dri xvfb
    python3 clang
    liblua5.1-0-dev
    libfreetype-dev fonts-dejavu-extra
    libopenal-dev libsndfile1-dev
    libtinygltf-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
