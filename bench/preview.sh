#!/usr/bin/env bash
# Times the editor's preview on a 10-minute MPEG-2 program stream (640x480,
# B-frames, a keyframe every half second, the frame barcode of bench/lib.sh)
# and checks the picture it shows:
#  (i)  open and exact seek, in one process (bench_preview pairs): the
#       editor's player (TZoMediaPlayer on MpvDevice) against bare libmpv
#       with the same options and the demuxer offset that an exact seek in a
#       program stream needs, in rounds that rotate the order, on targets in
#       the second half between keyframes; also bare libmpv with the options
#       alone, for comparison. Goal: player / bare <= 1.2.
#  (ii) the first picture as a whole process: the driver process that opens
#       the clip in the player, seeks exactly to T and waits until the
#       picture is shown (bench_preview first), against the system ffmpeg
#       decoding one frame at T ("-ss T -i SRC -frames:v 1 -f rawvideo"), in
#       interleaved pairs. Goal: <= 2.
# Exact: the picture shown carries the barcode of the clip's first frame at or
# after the target. Also the peak memory of the driver processes and of the
# editor's window with the clip loaded and playing.
#
# Sizes for trying it out: BENCH_CLIP_SECONDS (600), BENCH_TARGETS (21),
# BENCH_FIRST_PAIRS (9).
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/lib.sh
bench_build bench_preview

driver=build/release/bench_preview
clip_seconds=${BENCH_CLIP_SECONDS:-600}
target_count=${BENCH_TARGETS:-21}
first_pairs=${BENCH_FIRST_PAIRS:-9}
export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="cliploom.mediaplayer.debug=false"

bench_workdir
clip="$work/ten minutes.mpg"

load_start=$(load_average)
echo "load average at start: $load_start"
echo "making a ${clip_seconds} s 640x480 MPEG-2 program stream with the frame barcode..."
make_barcode_clip "$clip" "$clip_seconds" 640x480
echo "clip: start time $(probe "$clip" format=start_time) s, video from" \
  "$(probe "$clip" stream=start_time v:0) s, $(read_barcodes "$clip" | barcode_run)"

# A target 17 ms after frame N's time on the video's clock: between frames on
# the file's clock too, whose zero lies a few milliseconds earlier, so both
# clocks agree on the frame expected; N + 1 is never a keyframe.
target_after() {
  local n=$1
  (((n + 1) % 15 == 0)) && n=$((n + 1))
  echo $((n * 1000 / 30 + 17))
}
frames=$((clip_seconds * 30))
targets=()
for ((i = 0; i < target_count; i++)); do
  ms=$(target_after $((frames / 2 + 4 + i * (frames / 2 - 300) / target_count)))
  targets+=("$ms:$(expected_frame "$clip" "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 1000 }')")")
done

# ---- (i) open and seek in one process
echo
echo "(i) open and exact seek, ${#targets[@]} targets from $((${targets[0]%%:*} / 1000)) s to" \
  "$((${targets[-1]%%:*} / 1000)) s, one untimed round first"
"$driver" pairs "$clip" "${targets[@]}" >"$work/pairs.txt" 2>"$work/pairs.log" || {
  cat "$work/pairs.log" >&2
  exit 1
}
# Times (open + seek) of one side, one a line in round order.
side_ms() { awk -v side="$1" '$4 == side { print $10 + $12 }' "$work/pairs.txt"; }
side_part() { awk -v side="$1" -v col="$2" '$4 == side { print $col }' "$work/pairs.txt" | median_of_lines; }
# "N of M exact" and the first few misses as "target ms: frame shown / expected".
side_exactness() {
  awk -v side="$1" '$4 == side {
      total++
      if ($14 == $8) exact++
      else if (++missed <= 4) misses = misses sprintf(" %d ms: %d/%d", $6, $14, $8)
    }
    END {
      printf "%d of %d exact", exact, total
      if (missed) printf "; shown/expected at%s%s", misses, (missed > 4) ? " ..." : ""
    }' "$work/pairs.txt"
}
mapfile -t ours_ms < <(side_ms player)
mapfile -t base_ms < <(side_ms bare)
seek_ratio=$(ratio_median)
seek_summary=$(ratio_summary)
mapfile -t base_ms < <(side_ms bare_plain)
plain_ratio=$(ratio_median)
for side in player bare bare_plain; do
  printf '    %-10s open %6.2f ms, seek %6.2f ms (medians); %s\n' "$side" \
    "$(side_part "$side" 10)" "$(side_part "$side" 12)" "$(side_exactness "$side")"
done
echo "    player / bare (open + seek) per round: $seek_summary"
echo "    (player / bare_plain, which does not seek exactly: median $plain_ratio)"
echo "    peak resident memory of that process (three players): $(($(awk '$1 == "peak_kib" { print $2 }' "$work/pairs.txt") / 1024)) MiB"
player_exact=$(side_exactness player)
bare_exact=$(side_exactness bare)

# ---- (ii) the first picture, whole processes
first_ms=$(target_after $((frames - 900 + 4)))
first_at=$(awk -v ms="$first_ms" 'BEGIN { printf "%.3f", ms / 1000 }')
first_expected=$(expected_frame "$clip" "$first_at")
width=$(probe "$clip" stream=width v:0)
height=$(probe "$clip" stream=height v:0)
ffmpeg_line=(-v error -ss "$first_at" -i "$clip" -frames:v 1 -f rawvideo -y "$work/frame.raw")
echo
echo "(ii) first picture at ${first_at} s (keyframes $(keyframes_around "$clip" "$first_at")):"
echo "    driver: bench_preview first CLIP $first_ms $first_expected"
echo "    ffmpeg: ffmpeg ${ffmpeg_line[*]}"
first_peak=0 to_picture_ms=() first_frames=()
driver_first() {
  time_run "$work/first.log" "$driver" first "$clip" "$first_ms" "$first_expected"
  local frame shown kib
  read -r frame shown kib < <(awk '$1 == "frame" { print $2, $4, $6 }' "$work/first.log")
  first_frames+=("$frame")
  to_picture_ms+=($(((shown - started_us) / 1000)))
  ((kib > first_peak)) && first_peak=$kib
  return 0
}
ffmpeg_frames=()
ffmpeg_first() {
  time_run "$work/ffmpeg.log" ffmpeg "${ffmpeg_line[@]}"
  # The luma plane comes first: the row through the middle of the barcode.
  ffmpeg_frames+=("$(head -c $(((height - barcode_rows / 2 + 1) * width)) "$work/frame.raw" |
    tail -c "$width" | rows_to_barcodes "$width")")
}
run_pairs "$first_pairs" ffmpeg_first driver_first
first_ratio=$(ratio_median)
# "N of M exact (frames shown: ...)" of a list of frames shown.
first_exactness() {
  printf '%s\n' "$@" | sort | uniq -c | awk -v want="$first_expected" -v total=$# '
    { if ($2 == want) exact = $1; shown = shown sprintf(" %s x%d", $2, $1) }
    END { printf "%d of %d exact (frames shown:%s)", exact, total, shown }'
}
driver_exact=$(first_exactness "${first_frames[@]}")
ffmpeg_exact=$(first_exactness "${ffmpeg_frames[@]}")
echo "    time: driver process $(median "${ours_ms[@]}") ms (picture shown after" \
  "$(median "${to_picture_ms[@]}") ms), ffmpeg $(median "${base_ms[@]}") ms (medians)"
echo "    driver / ffmpeg per pair: $(ratio_summary)"
echo "    exactness (expected frame $first_expected): driver $driver_exact; ffmpeg $ffmpeg_exact"
echo "    peak resident memory of the driver process: $((first_peak / 1024)) MiB"

editor_kib=$("$driver" memory "$clip" 2>/dev/null | awk '$1 == "peak_kb" { print $2 }')
echo
echo "editor window with the clip loaded and playing for 3 s: peak resident memory $((editor_kib / 1024)) MiB"

echo
echo "load average at start: $load_start, at end: $(load_average) (2 cores)"
echo "(i)  open + exact seek: player / bare libmpv $seek_ratio (goal <= 1.2: $(meets "$seek_ratio" 1.2));" \
  "player ${player_exact%%;*}, bare ${bare_exact%%;*}"
echo "(ii) first picture:     driver / ffmpeg $first_ratio (goal <= 2: $(meets "$first_ratio" 2));" \
  "driver ${driver_exact%% (*}, ffmpeg ${ffmpeg_exact%% (*}"
