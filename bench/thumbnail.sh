#!/usr/bin/env bash
# Times the editor's thumbnail, the one frame at a start mark, on a 2-hour
# 160x120 MPEG-1 clip (keyframes 2 s apart) at 90 % of its length:
#  (a) ClipLoom's GetThumbnail (its first command-line form through the
#      process runner and lib/ffmpeg, then reading the JPEG) in a whole
#      process, against the system ffmpeg's fastest exact form for the same
#      frame: an input seek 3 s early (beyond a keyframe interval), then an
#      output seek of the rest. Goal: <= 1.0.
#  (b) the same against the literal "-i SRC -ss T" form on the plain system
#      ffmpeg, which decodes everything before T.
#  (c) the start of the bare front (its libraries loaded, a line handed on to
#      a program that does nothing) against the start of the system ffmpeg
#      ("-version"): what a program that starts before ffmpeg costs.
# Runs are whole processes in pairs, the order swapped from pair to pair; the
# ratio is the median of the per-pair ratios (bench/lib.sh). Beside the times:
# whether the editor's frame has exactly the pixels of the literal form's
# frame (which decodes from the start, so is the source's first frame at or
# after T), and the fast form's too. BENCH_THUMB_PAIRS (11) sets the pairs.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/lib.sh
bench_build bench_thumbnail lib_ffmpeg

driver=build/release/bench_thumbnail
front=build/release/lib/ffmpeg
ffmpeg=$(command -v ffmpeg)
pairs=${BENCH_THUMB_PAIRS:-11}
bench_workdir
source="$work/source clip.mpg"
seconds=7200
at=6480.52 # 90 %, between two keyframes
margin=3

echo "load average at start: $(load_average)"
echo "making a 2-hour 160x120 MPEG-1 clip..."
"$ffmpeg" -hide_banner -loglevel error -y \
  -f lavfi -i testsrc=size=160x120:rate=25:duration=$seconds \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=$seconds \
  -c:v mpeg1video -q:v 4 -g 50 -c:a mp2 -f mpeg -shortest "$source" </dev/null
mkdir -p "$work/tmp"

fast_form() {
  "$ffmpeg" -y -ss "$(awk -v t="$at" -v m="$margin" 'BEGIN { print t - m }')" -i "$source" \
    -ss "$margin" -frames:v 1 -an -vcodec mjpeg -f mjpeg "$1"
}
literal_form() { "$ffmpeg" -y -i "$source" -ss "$at" -frames:v 1 -an -vcodec mjpeg -f mjpeg "$1"; }
editor() { "$driver" "$source" "$at" "$work/tmp" "$work/literal.jpg" "$work/fast.jpg"; }

editor_run() { time_run "$work/editor.log" editor; }
fast_run() { time_run "$work/fast.log" fast_form "$work/fast-run.jpg"; }
literal_run() { time_run "$work/literal.log" literal_form "$work/literal-run.jpg"; }
front_start() { LOOM_FFMPEG=/bin/true time_run "$work/start.log" "$front" -version; }
ffmpeg_start() { time_run "$work/start.log" "$ffmpeg" -version; }

literal_form "$work/literal.jpg" </dev/null >/dev/null 2>&1
fast_form "$work/fast.jpg" </dev/null >/dev/null 2>&1
read -r _ editor_vs_literal fast_vs_literal < <(editor)

run_pairs "$pairs" fast_run editor_run
fast_ratio=$(ratio_median)
echo "(a) editor ${ours_ms[*]} ms (exact: $editor_vs_literal)"
echo "    system ffmpeg fastest exact form ${base_ms[*]} ms (exact: $fast_vs_literal)"
echo "    editor / fastest exact form: $(ratio_summary)"

run_pairs 3 literal_run editor_run
echo "(b) literal \"-i SRC -ss T\" ${base_ms[*]} ms (exact by definition);" \
  "editor / literal form: $(ratio_summary)"

run_pairs "$pairs" ffmpeg_start front_start
echo "(c) bare front start ${ours_ms[*]} ms; system ffmpeg start ${base_ms[*]} ms;" \
  "front / ffmpeg: $(ratio_summary)"

echo "load average at end: $(load_average)"
echo "thumbnail at $at s of $seconds s: editor / fastest exact form $fast_ratio" \
  "(goal <= 1.0: $(meets "$fast_ratio" 1.0)); editor's frame $editor_vs_literal as the literal form's"
