#!/usr/bin/env bash
# Times the editor's thumbnail, the one frame at a start mark, on a 2-hour
# 160x120 MPEG-1 clip (keyframes 2 s apart) at 90 % of its length:
#  (a) ClipLoom's GetThumbnail (its first command-line form through the
#      process runner and lib/ffmpeg, then reading the JPEG) in a whole
#      process, against the system ffmpeg's fastest exact form for the same
#      frame: an input seek 3 s early (beyond a keyframe interval), then an
#      output seek of the rest. Goal: <= 1.1.
#  (b) the same against the literal "-i SRC -ss T" form on the plain system
#      ffmpeg, which decodes everything before T.
# Runs are whole processes, interleaved A/B; the ratio is the median of the
# per-pair ratios. Beside each time: whether the editor's frame has exactly
# the pixels of the literal form's frame (which decodes from the start, so is
# the source's first frame at or after T), and the fast form's too.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/lib.sh
bench_build bench_thumbnail lib_ffmpeg

driver=build/release/bench_thumbnail
ffmpeg=$(command -v ffmpeg)
bench_workdir
source="$work/source clip.mpg"
seconds=7200
at=6480.52  # 90 %, between two keyframes
margin=3

echo "load before: $(cut -d" " -f1-3 /proc/loadavg)"
echo "making a 2-hour 160x120 MPEG-1 clip..."
"$ffmpeg" -hide_banner -loglevel error -y \
  -f lavfi -i testsrc=size=160x120:rate=25:duration=$seconds \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=$seconds \
  -c:v mpeg1video -q:v 4 -g 50 -c:a mp2 -f mpeg -shortest "$source" </dev/null

# Milliseconds of one whole process.
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" </dev/null >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

fast_form() {
  "$ffmpeg" -y -ss "$(awk -v t="$at" -v m="$margin" 'BEGIN { print t - m }')" -i "$source" \
    -ss "$margin" -frames:v 1 -an -vcodec mjpeg -f mjpeg "$1"
}
literal_form() { "$ffmpeg" -y -i "$source" -ss "$at" -frames:v 1 -an -vcodec mjpeg -f mjpeg "$1"; }
editor() { "$driver" "$source" "$at" "$work/tmp" "$work/literal.jpg" "$work/fast.jpg"; }

mkdir -p "$work/tmp"
literal_form "$work/literal.jpg" </dev/null >/dev/null 2>&1
fast_form "$work/fast.jpg" </dev/null >/dev/null 2>&1
read -r _ editor_vs_literal fast_vs_literal < <(editor)
echo "exact: editor's frame vs literal form: $editor_vs_literal; fast form vs literal form: $fast_vs_literal"

pairs=9
editor_ms=() fast_ms=() fast_ratio=()
for _ in $(seq $pairs); do
  e=$(time_ms editor)
  f=$(time_ms fast_form "$work/fast-run.jpg")
  editor_ms+=("$e") fast_ms+=("$f") fast_ratio+=("$(ratio "$e" "$f")")
done
literal_ms=() literal_ratio=()
for _ in $(seq 3); do
  e=$(time_ms editor)
  l=$(time_ms literal_form "$work/literal-run.jpg")
  literal_ms+=("$l") literal_ratio+=("$(ratio "$e" "$l")")
done

echo "load after: $(cut -d" " -f1-3 /proc/loadavg)"
echo "thumbnail at $at s of 7200 s: editor ${editor_ms[*]} ms (exact: $editor_vs_literal)"
echo "  system ffmpeg fastest exact form ${fast_ms[*]} ms (exact: $fast_vs_literal)"
echo "  literal \"-i SRC -ss T\" ${literal_ms[*]} ms (exact by definition)"
echo "(a) editor / fastest exact form: median of $pairs pair ratios $(median "${fast_ratio[@]}") (goal <= 1.1)"
echo "(b) editor / literal form: median of 3 pair ratios $(median "${literal_ratio[@]}")"
