#!/usr/bin/env bash
# Builds the Debian package of both programs from a Release build into
# build/package/ and prints its path. Install it with
#   sudo dpkg -i build/package/loom-video-tools_*.deb; sudo apt-get -f install
# and remove it with
#   sudo dpkg -r loom-video-tools
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOOM_TESTS=OFF >/dev/null
cmake --build build/package --target ClipLoom DiscLoom lib_ffmpeg
(cd build/package && cpack >/dev/null)
ls "$PWD"/build/package/loom-video-tools_*.deb
