#!/usr/bin/env bash
# Builds the Debian package of both programs from a Release build into
# build/package/ and prints its path. Install it with
#   sudo dpkg -i build/package/loom-video-tools_*.deb; sudo apt-get -f install
# and remove it with
#   sudo dpkg -r loom-video-tools
# The programs are stripped in the package. Where lintian is installed, the
# package is checked and an error of lintian's fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOOM_TESTS=OFF >/dev/null
cmake --build build/package --target ClipLoom DiscLoom lib_ffmpeg
(cd build/package && cpack >/dev/null)
package=$(ls "$PWD"/build/package/loom-video-tools_*.deb)
if command -v lintian >/dev/null; then
  # lintian exits non-zero on errors (E:); warnings are printed for the reader.
  lintian --info "$package" >&2
fi
echo "$package"
