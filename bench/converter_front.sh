#!/usr/bin/env bash
# Times the converter front (build/release/lib/ffmpeg, started as a whole
# process with the arguments the programs write) against the fastest form a
# user would type on the system ffmpeg, and checks what each wrote:
#  (a) the editor's cut: 20 s of a 10-minute MPEG-2 program stream (640x480,
#      B-frames, a keyframe every half second, sine audio) from a start that
#      is not a keyframe, as ClipLoom writes it ("-t D -i SRC ... -ss S"),
#      against the input seek "-ss S -i SRC -t D". Exact: the first frame
#      is the source's first frame at or after S, then 600 frames in sequence.
#  (b) the editor's thumbnail ("-i SRC -ss T -vframes 1 ... mjpeg") late in
#      the clip, against "-ss T -i SRC -vframes 1 ...". Exact: the picture is
#      the source's first frame at or after T.
#  (c) the editor's long cut: 180 s of the same clip, which the front spreads
#      over the cores, against the same plain command as (a), in each of the
#      editor's output types (MPEG-1, MP4, FLV). Exact as (a); beside it,
#      against the front's own single-process output of the same line: the
#      same frames in order, where the picture starts after the sound, how
#      long the sound lasts, the picture's bit rate, and the PSNR of each
#      against the source's frames.
# Each frame of the clip carries its index as a barcode (bench/lib.sh), read
# back from the outputs. Goals: (a) ratio <= 1.2 and exact, (b) <= 1.5 and
# exact, (c) <= 0.65 on 2 cores, exact, the single-process output's frames
# and a PSNR within 0.2 dB of it.
#
# Sizes for trying it out: BENCH_CLIP_SECONDS (600), BENCH_CUT_START (middle
# of the clip + 0.4), BENCH_CUT_SECONDS (20), BENCH_THUMB_AT (29.7 s before
# the end), BENCH_CUT_PAIRS (7), BENCH_THUMB_PAIRS (11), BENCH_LONG_CUT_START
# (a third of the clip + 0.4), BENCH_LONG_CUT_SECONDS (180),
# BENCH_LONG_CUT_PAIRS (5).
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/lib.sh
bench_build lib_ffmpeg

front=build/release/lib/ffmpeg
clip_seconds=${BENCH_CLIP_SECONDS:-600}
cut_start=${BENCH_CUT_START:-$(awk -v s="$clip_seconds" 'BEGIN { print int(s / 2) + 0.4 }')}
cut_seconds=${BENCH_CUT_SECONDS:-20}
thumb_at=${BENCH_THUMB_AT:-$(awk -v s="$clip_seconds" 'BEGIN { print s - 29.7 }')}
cut_pairs=${BENCH_CUT_PAIRS:-7}
thumb_pairs=${BENCH_THUMB_PAIRS:-11}
long_start=${BENCH_LONG_CUT_START:-$(awk -v s="$clip_seconds" 'BEGIN { print int(s / 3) + 0.4 }')}
long_seconds=${BENCH_LONG_CUT_SECONDS:-180}
long_pairs=${BENCH_LONG_CUT_PAIRS:-5}

bench_workdir
source="$work/source clip.mpg"

load_start=$(load_average)
echo "load average at start: $load_start"
echo "making a ${clip_seconds} s 640x480 MPEG-2 program stream with the frame barcode..."
make_barcode_clip "$source" "$clip_seconds" 640x480
echo "clip: start time $(probe "$source" format=start_time) s, video from" \
  "$(probe "$source" stream=start_time v:0) s, B-frames (reorder delay" \
  "$(probe "$source" stream=has_b_frames v:0)), $(read_barcodes "$source" | barcode_run)"

# The two sides of a comparison: the front with the line a program writes,
# and the system ffmpeg with the fast seek, each line in its array.
front_run() { time_run "$work/front.log" "$front" "${front_line[@]}"; }
fast_run() { time_run "$work/fast.log" ffmpeg "${fast_line[@]}"; }

# Shows both lines (and what the front hands on), times them in PAIRS
# interleaved pairs and shows the times; leaves the median per-pair ratio in
# $ratio.
compare_with_fast_seek() {
  echo "    front:     lib/ffmpeg ${front_line[*]}"
  echo "    hands on:  $(LOOM_SEGMENT_MIN_SECONDS=1e9 LOOM_FFMPEG=/bin/echo "$front" "${front_line[@]}")"
  echo "    fast seek: ffmpeg ${fast_line[*]}"
  run_pairs "$1" fast_run front_run
  ratio=$(ratio_median)
  echo "    time: front $(median "${ours_ms[@]}") ms, fast seek $(median "${base_ms[@]}") ms" \
    "(medians); front / fast seek per pair: $(ratio_summary)"
}

# Shows the exactness of what each side wrote: WHAT is expected, then the
# verdicts of the front and the fast seek.
show_exactness() {
  echo "    exactness (expected $1):"
  echo "      front:     $2"
  echo "      fast seek: $3"
}

# ---- (a) the cut
echo
echo "(a) cut ${cut_seconds} s at ${cut_start} s (keyframes $(keyframes_around "$source" "$cut_start"))"
front_line=(-y -t "$cut_seconds" -i "$source" -async 100 -r 30 -ss "$cut_start"
  -vcodec mpeg1video -b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb "$work/front cut.mpg")
fast_line=(-y -ss "$cut_start" -i "$source" -t "$cut_seconds" -async 1 -r 30
  -vcodec mpeg1video -b:v 2048k -f mpeg -acodec mp2 -ac 2 -ar 48000 -b:a 256k "$work/fast cut.mpg")
compare_with_fast_seek "$cut_pairs"
cut_ratio=$ratio

expected_first=$(expected_frame "$source" "$cut_start")
expected_frames=$(awk -v d="$cut_seconds" 'BEGIN { print d * 30 }')
# "exact" when the cut starts on the expected frame and runs on in sequence
# for the expected number of frames.
cut_exactness() {
  local run
  run=$(read_barcodes "$1" | barcode_run)
  awk -v run="$run" -v first="$expected_first" -v frames="$expected_frames" 'BEGIN {
    split(run, f, /[ ,]+/)  # first F N frames last L K out
    printf "%s -> %s", run, (f[2] == first && f[3] == frames && f[7] == 0) ? "exact" : "NOT exact" }'
}
cut_front=$(cut_exactness "$work/front cut.mpg")
cut_fast=$(cut_exactness "$work/fast cut.mpg")
show_exactness "first frame $expected_first, $expected_frames frames in sequence" \
  "$cut_front" "$cut_fast"

# ---- (b) the thumbnail
echo
echo "(b) thumbnail at ${thumb_at} s (keyframes $(keyframes_around "$source" "$thumb_at"))"
front_line=(-y -i "$source" -ss "$thumb_at" -vframes 1 -an -vcodec mjpeg -f mjpeg "$work/front thumb.jpg")
fast_line=(-y -ss "$thumb_at" -i "$source" -vframes 1 -an -vcodec mjpeg -f mjpeg "$work/fast thumb.jpg")
compare_with_fast_seek "$thumb_pairs"
thumb_ratio=$ratio

expected_thumb=$(expected_frame "$source" "$thumb_at")
thumb_exactness() {
  local shown
  shown=$(read_barcodes "$1")
  echo "frame $shown -> $([[ "$shown" == "$expected_thumb" ]] && echo exact || echo "NOT exact")"
}
thumb_front=$(thumb_exactness "$work/front thumb.jpg")
thumb_fast=$(thumb_exactness "$work/fast thumb.jpg")
show_exactness "frame $expected_thumb" "$thumb_front" "$thumb_fast"

# ---- (c) the long cut, on every core, in each of the editor's output types

# The bytes of the picture's packets of a file, as kilobits a second of the
# cut's length.
picture_kbps() {
  ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$1" |
    awk -v d="$long_seconds" '{ s += $1 } END { printf "%.0f", s * 8 / d / 1000 }'
}

# Seconds of sound a file decodes to.
decoded_sound_seconds() {
  ffmpeg -v error -i "$1" -map 0:a:0 -ac 1 -ar 48000 -f s16le - </dev/null |
    wc -c | awk '{ printf "%.3f", $1 / 2 / 48000 }'
}

# The PSNR of a cut's frames against the source's frames from the expected
# first one on (the clip runs at the output's 30 frames a second).
psnr_against_source() {
  local from at
  from=$(awk -v s="$long_start" 'BEGIN { f = s - 10; print (f > 0) ? f : 0 }')
  at=$(awk -v s="$long_start" -v o="$(probe "$source" format=start_time)" \
    'BEGIN { printf "%.6f", s + o - 1e-6 }')
  ffmpeg -v error -copyts -ss "$from" -i "$source" -map 0:v:0 -vf "select='gte(t,$at)'" \
    -frames:v "$expected_frames" -f yuv4mpegpipe - </dev/null 2>/dev/null |
    ffmpeg -v info -i "$1" -f yuv4mpegpipe -i - \
      -lavfi "[0:v]setpts=N/30/TB[a];[1:v]setpts=N/30/TB[b];[a][b]psnr" -f null - 2>&1 |
    grep -o 'average:[0-9.inf]*' | cut -d: -f2
}

# Times the cut of one output TYPE (file extension EXT) written with the
# editor's codec words FRONT_CODEC against the plain command with
# FAST_CODEC, and holds it against the front's single-process output; adds
# its summary line to long_summaries.
long_summaries=()
long_cut() {
  local type=$1 ext=$2 front_codec=$3 fast_codec=$4
  local front_out="$work/front long.$ext" fast_out="$work/fast long.$ext" single_out="$work/single long.$ext"
  echo
  echo "(c) $type cut ${long_seconds} s at ${long_start} s on every core (keyframes" \
    "$(keyframes_around "$source" "$long_start"))"
  # shellcheck disable=SC2206 # the codec words are meant to split
  front_line=(-y -t "$long_seconds" -i "$source" -async 100 -r 30 -ss "$long_start"
    $front_codec "$front_out")
  # shellcheck disable=SC2206
  fast_line=(-y -ss "$long_start" -i "$source" -t "$long_seconds" -async 1 -r 30
    $fast_codec "$fast_out")
  local load_before load_after
  load_before=$(load_average)
  echo "    load average before: $load_before"
  compare_with_fast_seek "$long_pairs"
  local long_ratio=$ratio
  load_after=$(load_average)
  echo "    load average after: $load_after"

  local long_front long_fast
  long_front=$(cut_exactness "$front_out")
  long_fast=$(cut_exactness "$fast_out")
  show_exactness "first frame $expected_first, $expected_frames frames in sequence" \
    "$long_front" "$long_fast"

  # The front's single-process output of the same line.
  single_line=("${front_line[@]}")
  single_line[-1]="$single_out"
  LOOM_SEGMENT_MIN_SECONDS=1e9 "$front" "${single_line[@]}" </dev/null >"$work/single.log" 2>&1
  read_barcodes "$front_out" >"$work/front long.codes"
  read_barcodes "$single_out" >"$work/single long.codes"
  local long_order
  if cmp -s "$work/front long.codes" "$work/single long.codes"; then
    long_order="the same frames in the same order"
  else
    long_order="frames DIFFER ($(diff "$work/front long.codes" "$work/single long.codes" | grep -c '^[<>]') lines)"
  fi
  local psnr_front psnr_single psnr_gap
  psnr_front=$(psnr_against_source "$front_out")
  psnr_single=$(psnr_against_source "$single_out")
  psnr_gap=$(awk -v a="$psnr_front" -v b="$psnr_single" 'BEGIN { d = b - a; printf "%.3f", d < 0 ? -d : d }')
  echo "    against the front's single-process output (front / single process):"
  echo "      frames: $(barcode_run <"$work/front long.codes") / $(barcode_run <"$work/single long.codes"): $long_order"
  echo "      picture after sound: $(picture_after_sound "$front_out") / $(picture_after_sound "$single_out")"
  echo "      sound: $(decoded_sound_seconds "$front_out") s / $(decoded_sound_seconds "$single_out") s decoded"
  echo "      picture: $(picture_kbps "$front_out") kb/s / $(picture_kbps "$single_out") kb/s"
  echo "      PSNR against the source: $psnr_front dB / $psnr_single dB (gap $psnr_gap dB)"
  long_summaries+=("(c) $type long cut: front / fast seek $long_ratio (goal <= 0.65: $(meets "$long_ratio" 0.65);
    load average $load_before before, $load_after after); front ${long_front##*-> }, fast seek ${long_fast##*-> };
    $long_order; PSNR gap $psnr_gap dB (goal <= 0.2: $(meets "$psnr_gap" 0.2))")
}

expected_first=$(expected_frame "$source" "$long_start")
expected_frames=$(awk -v d="$long_seconds" 'BEGIN { print d * 30 }')
long_cut MPEG-1 mpg "-vcodec mpeg1video -b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb" \
  "-vcodec mpeg1video -b:v 2048k -f mpeg -acodec mp2 -ac 2 -ar 48000 -b:a 256k"
long_cut MP4 mp4 "-vcodec mpeg4 -b 2048kb -f mp4 -acodec libfaac -ac 2 -ar 48000 -ab 256kb" \
  "-vcodec mpeg4 -b:v 2048k -f mp4 -acodec aac -ac 2 -ar 48000 -b:a 256k"
long_cut FLV flv "-vcodec flv -b 2048kb -f flv -acodec libmp3lame -ac 2 -ar 44100 -ab 256kb" \
  "-vcodec flv -b:v 2048k -f flv -acodec libmp3lame -ac 2 -ar 44100 -b:a 256k"

echo
echo "load average at start: $load_start, at end: $(load_average) (2 cores)"
echo "(a) cut:       front / fast seek $cut_ratio (goal <= 1.2: $(meets "$cut_ratio" 1.2));" \
  "front ${cut_front##*-> }, fast seek ${cut_fast##*-> }"
echo "(b) thumbnail: front / fast seek $thumb_ratio (goal <= 1.5: $(meets "$thumb_ratio" 1.5));" \
  "front ${thumb_front##*-> }, fast seek ${thumb_fast##*-> }"
printf '%s\n' "${long_summaries[@]}"
