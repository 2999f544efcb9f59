# shellcheck shell=bash
# The sanitizers' options for every test run; sourced by ./test.sh and by the
# leak check's own test (tests/leak/expect-leak.sh).
loom_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$loom_root/cmake/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
unset loom_root
