#!/usr/bin/env bash
# Builds the fuzz targets of the parsers with clang's libFuzzer (AddressSanitizer
# and UndefinedBehaviorSanitizer) into build/fuzz/ and runs each for a bounded
# time. Not part of ./test.sh.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 600, all)
# Each target keeps its corpus in build/fuzz/corpus/<target>/ and starts from
# the seeds in fuzz/seeds/<target>/ with the dictionary fuzz/<target>.dict; a
# crash is written into the corpus folder as crash-*, to be kept as a test
# case.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(fuzz_argument_rewrite fuzz_command_line fuzz_line_splitter fuzz_progress_reader)
fi

./scripts/install-deps.sh
if ! command -v clang++ >/dev/null; then
  SUDO=()
  [[ $(id -u) -ne 0 ]] && SUDO=(sudo)
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang
fi

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DLOOM_FUZZ=ON -DLOOM_TESTS=OFF >/dev/null
cmake --build build/fuzz --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1
status=0
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== $target: $seconds s"
  # Seed inputs and a dictionary of the tokens the parser looks for (fuzz/)
  # lead the fuzzer past comparisons made inside Qt, which carries no
  # coverage of its own.
  extra=()
  [[ -f fuzz/$target.dict ]] && extra+=(-dict="$PWD/fuzz/$target.dict")
  seeds=()
  [[ -d fuzz/seeds/$target ]] && seeds+=("$PWD/fuzz/seeds/$target")
  if ! (cd "$corpus" && ../../"$target" -max_total_time="$seconds" -print_final_stats=1 \
    -max_len=4096 "${extra[@]}" . "${seeds[@]}" 2>&1 |
    grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|^(stat::|==[0-9]+==ERROR|SUMMARY)|Done [0-9]+ runs"); then
    :
  fi
  if compgen -G "$corpus/crash-*" >/dev/null; then
    echo "   findings: $(ls "$corpus"/crash-* | wc -l) (in $corpus)"
    status=1
  else
    echo "   findings: none"
  fi
done
exit $status
