#!/usr/bin/env bash
# Usage: expect-leak.sh PROGRAM
# Runs PROGRAM (LeakInSlot.cpp) under the sanitizer options that ./test.sh
# gives every test (cmake/sanitizers.sh, with cmake/lsan.supp) and passes only
# when LeakSanitizer fails it for the leak in its slot: a suppression file
# that hid that leak would hide a leak in any handler of ours.
set -uo pipefail
# shellcheck source=../../cmake/sanitizers.sh
source "$(dirname "$0")/../../cmake/sanitizers.sh"

output=$(QT_QPA_PLATFORM=offscreen "$1" 2>&1)
status=$?
if ((status == 0)); then
  echo "the leak in the slot passed unnoticed (exit 0):"
  echo "$output"
  exit 1
fi
if ! grep -q 'ERROR: LeakSanitizer: detected memory leaks' <<<"$output" ||
  ! grep -q 'Direct leak of 4242 byte' <<<"$output" || ! grep -q 'LeakInSlot' <<<"$output"; then
  echo "the program failed (exit $status) without LeakSanitizer reporting the leak in LeakInSlot:"
  echo "$output"
  exit 1
fi
echo "LeakSanitizer reported the leak in the slot (exit $status)"
