#!/usr/bin/env bash
# Installs what is missing, builds in Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOOM_SANITIZE=ON >/dev/null
cmake --build build/debug

export QT_QPA_PLATFORM=offscreen
# shellcheck source=cmake/sanitizers.sh
source cmake/sanitizers.sh
ctest --test-dir build/debug --output-on-failure -j2
