#!/usr/bin/env bash
# Times a whole DiscLoom conversion against a plain shell loop of the same
# conversions, and checks that both wrote the same:
#  - DiscLoom: a headless driver process (discloom_bench_run) started per run,
#    program start and end included, that makes the main window, queues the
#    DVD video object files and presses the convert button; the run converts
#    them one after the other through the process runner and lib/ffmpeg.
#  - Plain loop: a shell loop that runs the system ffmpeg on each file with the
#    arguments DiscLoom's command line (ZoConvertInfo) comes to in today's
#    syntax.
# Sources: 720x480 NTSC DVD streams of a minute each (-target ntsc-dvd).
# Exact: each of DiscLoom's outputs exists and has the video frame count and
# duration (within a frame) of the loop's output for the same file. Goal:
# ratio <= 1.02.
# Also the DiscLoom process's peak resident memory.
#
# Then one long DVD stream (ten minutes, 720x480, AC-3, navigation packets,
# a camera's grain, each frame's index in a barcode), which lib/ffmpeg converts on every core:
# DiscLoom's whole process against the plain ffmpeg command on the same file,
# pinned with taskset to one core and to two; goal on two: ratio <= 0.65.
# Beside it, DiscLoom's output against the single-process output (lib/ffmpeg
# told not to split): frames and their order by barcode, duration, the start
# of the picture against the sound, bit rate, and PSNR of both against the
# source's frames as the conversion takes them.
#
# Sizes for trying it out: BENCH_VOB_COUNT (5), BENCH_VOB_SECONDS (60),
# BENCH_PAIRS (5), BENCH_LONG_SECONDS (600), BENCH_LONG_PAIRS (3),
# BENCH_LONG_PAIRS_ONE_CORE (1), BENCH_LONG_NOISE (8: the grain; 0 for none);
# BENCH_LONG_ONLY=1 skips the five files.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/lib.sh
bench_build discloom_bench_run lib_ffmpeg

driver=build/release/discloom_bench_run
front=build/release/lib/ffmpeg
vob_count=${BENCH_VOB_COUNT:-5}
[[ -n "${BENCH_LONG_ONLY:-}" ]] && vob_count=0
vob_seconds=${BENCH_VOB_SECONDS:-60}
pairs=${BENCH_PAIRS:-5}
export QT_QPA_PLATFORM=offscreen

bench_workdir
mkdir -p "$work/VIDEO_TS" "$work/app" "$work/loop"

load_start=$(load_average)
echo "load average at start: $load_start"
echo "making $vob_count DVD video object files of ${vob_seconds} s at 720x480..."
sources=()
for ((i = 1; i <= vob_count; i++)); do
  source="$work/VIDEO_TS/VTS_01_$i.VOB"
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc=size=720x480:rate=30000/1001:duration=$vob_seconds" \
    -f lavfi -i "sine=frequency=$((220 * i)):sample_rate=48000:duration=$vob_seconds" \
    -shortest -target ntsc-dvd "$source" </dev/null
  sources+=("$source")
done

# DiscLoom's arguments for one file (ZoConvertInfoObjectList::BuildCommandLine)
# and what they mean to today's ffmpeg, which the plain loop types.
# discloom_line SOURCE OUTPUT leaves the line's arguments in `line`.
discloom_line() {
  line=(-y -i "$1" -vcodec mpeg1video -async 1000 -r 30 -acodec mp2 -b 4096kb
    -ac 2 -ar 48000 -ab 256k -f mpeg "$2")
}
conversion=(-vcodec mpeg1video -async 1000 -r 30 -acodec mp2 -b:v 4096k -ac 2 -ar 48000 -ab 256k -f mpeg)
if ((vob_count > 0)); then
  typed=(-y -i "${sources[0]}" "${conversion[@]}" "$work/loop/VTS_01_1.mpg")
  echo "plain loop runs per file: ffmpeg ${typed[*]}"
  discloom_line "${sources[0]}" "$work/loop/VTS_01_1.mpg"
  handed_on=$(LOOM_SEGMENT_MIN_SECONDS=1e9 LOOM_FFMPEG=/bin/echo "$front" "${line[@]}")
  if [[ "$handed_on" != "${typed[*]}" ]]; then
    echo "note: for DiscLoom's line lib/ffmpeg hands on other arguments (when it runs ffmpeg" \
      "alone): $handed_on"
  fi
fi

plain_loop() {
  local source name
  for source in "${sources[@]}"; do
    name=${source##*/}
    ffmpeg -y -i "$source" "${conversion[@]}" "$work/loop/${name%.VOB}.mpg" </dev/null || return 1
  done
}
loop_run() {
  rm -f "$work/loop"/*.mpg
  time_run "$work/loop.log" plain_loop
}

discloom_run() {
  rm -f "$work/app"/*.mpg
  time_discloom_driver "$work/app.log" "$driver" "$work/app/" "${sources[@]}"
}

if ((vob_count > 0)); then
echo
echo "timing $pairs pairs (DiscLoom over $vob_count files / plain loop over the same)..."
run_pairs "$pairs" loop_run discloom_run
ratio=$(ratio_median)
echo "time: DiscLoom process $(median "${ours_ms[@]}") ms (of which the run itself" \
  "$(median "${run_ms[@]}") ms), plain loop $(median "${base_ms[@]}") ms (medians)"
echo "DiscLoom / plain loop per pair: $(ratio_summary)"
echo "states of the last DiscLoom run: $(awk '$1 == "states" { $1 = ""; print substr($0, 2) }' "$work/app.log")"
echo "peak resident memory of the DiscLoom process: $((peak_kib / 1024)) MiB"

echo
echo "exactness of the last runs (video frames, duration in s; DiscLoom / plain loop):"
exact=yes
for source in "${sources[@]}"; do
  name=$(basename "$source" .VOB).mpg
  ours="$work/app/$name" theirs="$work/loop/$name"
  if [[ ! -f "$ours" ]]; then
    echo "  $name: DiscLoom wrote no output -> NOT exact"
    exact=no
    continue
  fi
  ours_frames=$(count_frames "$ours") ours_seconds=$(probe "$ours" format=duration)
  theirs_frames=$(count_frames "$theirs") theirs_seconds=$(probe "$theirs" format=duration)
  ours_facts="$ours_frames frames, $ours_seconds s"
  theirs_facts="$theirs_frames frames, $theirs_seconds s"
  same_bytes=$(cmp -s "$ours" "$theirs" && echo "same bytes" || echo "bytes differ")
  # A conversion split over the cores writes the last frame's time stamp in
  # another packet of the program stream, where ffprobe's duration may miss
  # it: the durations may differ by one frame.
  if [[ "$ours_frames" == "$theirs_frames" ]] &&
    awk -v a="$ours_seconds" -v b="$theirs_seconds" 'BEGIN { d = a - b; exit !(d * d < 0.034 ^ 2) }'; then
    verdict=exact
  else
    verdict="NOT exact"
    exact=no
  fi
  echo "  $name: $ours_facts / $theirs_facts ($same_bytes) -> $verdict"
done

fi

# shellcheck source=bench/discloom_long.sh
source bench/discloom_long.sh

echo
echo "load average at start: $load_start, at end: $(load_average) (2 cores)"
if ((vob_count > 0)); then
  echo "DiscLoom / plain loop: $ratio (goal <= 1.02: $(meets "$ratio" 1.02));" \
    "outputs exact: $exact; peak memory $((peak_kib / 1024)) MiB"
fi
echo "$long_summary"
