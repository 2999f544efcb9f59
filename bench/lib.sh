# shellcheck shell=bash
# Shared steps of the benchmark scripts; sourced, not run, from the
# repository root.
#
# Every time taken here is the wall clock of a whole process, taken around
# the process (the preview's open and seek, compared inside one process, are
# timed by its driver). The two sides of a comparison run in pairs, one of each, the
# order swapped from pair to pair so that neither always finds the warmer
# cache; the result is the median of the per-pair ratios (ours / baseline),
# which a slow moment on a busy machine moves less than a ratio of medians.

export LC_ALL=C

# Installs what is missing and builds the given targets in Release.
# BENCH_BUILD_JOBS limits the build's parallel jobs (default: ninja's own).
bench_build() {
  ./scripts/install-deps.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOOM_TESTS=OFF -DLOOM_BENCH=ON >/dev/null
  cmake --build build/release ${BENCH_BUILD_JOBS:+-j "$BENCH_BUILD_JOBS"} --target "$@" >/dev/null
}

# Makes a scratch folder in $work that is removed when the script ends.
bench_workdir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

load_average() { cut -d" " -f1-3 /proc/loadavg; }

# Runs one command as a whole process, its input empty and its output in LOG,
# and puts its wall-clock milliseconds in $elapsed_ms (and the moment it
# started, in microseconds, in $started_us). A failing command ends the
# script with the end of its output: a failed run has no time worth showing.
time_run() {
  local log=$1
  shift
  local start end
  start=${EPOCHREALTIME//[!0-9]/}
  # shellcheck disable=SC2034 # read by the scripts
  started_us=$start
  if ! "$@" </dev/null >"$log" 2>&1; then
    echo "failed: $*" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  end=${EPOCHREALTIME//[!0-9]/}
  elapsed_ms=$(((end - start) / 1000))
}

# Runs DiscLoom's headless driver (discloom_bench_run) as one timed process
# (see time_run), its output in LOG; adds the run's own milliseconds to
# run_ms and keeps the highest peak resident memory (KiB) in peak_kib.
peak_kib=0 run_ms=()
time_discloom_driver() {
  local log=$1 kib
  shift
  time_run "$log" "$@"
  kib=$(awk '$1 == "run_ms" { print $4 }' "$log")
  run_ms+=("$(awk '$1 == "run_ms" { print $2 }' "$log")")
  ((kib > peak_kib)) && peak_kib=$kib
  return 0
}

# Runs RUNS pairs of two sides, each a function that runs one timed process
# and leaves its time in $elapsed_ms; the first pair runs ours first, the next
# the baseline first, and so on. Leaves the times in base_ms and ours_ms.
run_pairs() {
  local runs=$1 base=$2 ours=$3 i
  base_ms=() ours_ms=()
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
      "$ours" && ours_ms+=("$elapsed_ms")
      "$base" && base_ms+=("$elapsed_ms")
    else
      "$base" && base_ms+=("$elapsed_ms")
      "$ours" && ours_ms+=("$elapsed_ms")
    fi
  done
}

# The median of numbers on standard input, one a line.
median_of_lines() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

median() { printf '%s\n' "$@" | median_of_lines; }

# The per-pair ratios ours_i / base_i of the last run_pairs, one a line.
pair_ratios() {
  local i
  for i in "${!base_ms[@]}"; do
    awk -v a="${base_ms[$i]}" -v b="${ours_ms[$i]}" 'BEGIN { printf "%.4f\n", b / a }'
  done
}

# "median M (lowest L, highest H of N pairs)" of the per-pair ratios.
ratio_summary() {
  pair_ratios | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.3f (lowest %.3f, highest %.3f of %d pairs)", m, v[1], v[NR], NR }'
}

# A / B to three decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# The median per-pair ratio alone.
ratio_median() { printf '%.3f' "$(pair_ratios | median_of_lines)"; }

# Runs pairs of BASE and OURS (see run_pairs) pinned with taskset to one core
# and to two, PAIRS_ONE_CORE and PAIRS pairs, WHAT saying which side is which
# ("ours / baseline"); the sides put "${pin[@]}" before their command. Leaves
# the medians of the pair ratios in core_ratio[1] and core_ratio[2].
pin=()
declare -A core_ratio
run_pairs_on_one_and_two_cores() {
  local pairs=$1 pairs_one_core=$2 base=$3 ours=$4 what=$5 cores pairs_here
  for cores in 1 2; do
    pin=(taskset -c "$(seq -s, 0 $((cores - 1)))")
    pairs_here=$pairs
    ((cores == 1)) && pairs_here=$pairs_one_core
    echo
    echo "timing $pairs_here pairs on $cores core(s) (${pin[*]}; $what), load average before:" \
      "$(load_average)"
    run_pairs "$pairs_here" "$base" "$ours"
    core_ratio[$cores]=$(ratio_median)
    echo "  time: ours $(median "${ours_ms[@]}") ms, baseline $(median "${base_ms[@]}") ms" \
      "(medians); load average after: $(load_average)"
    echo "  ours / baseline per pair: $(ratio_summary)"
  done
  pin=()
}

# "yes" when the value is at most the goal, else "NO".
meets() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g) ? "yes" : "NO" }'; }

# One stream entry of a file as ffprobe reports it, e.g. probe F format=duration.
probe() {
  local file=$1 entry=$2 stream=${3:-}
  ffprobe -v error ${stream:+-select_streams "$stream"} -show_entries "$entry" \
    -of default=noprint_wrappers=1:nokey=1 "$file" | head -n 1
}

# "N ms": how long after the start of its sound the picture of a file starts.
picture_after_sound() {
  awk -v v="$(probe "$1" stream=start_time v:0)" -v a="$(probe "$1" stream=start_time a:0)" \
    'BEGIN { printf "%.1f ms", (v - a) * 1000 }'
}

# Video frames of a file, counted by decoding it.
count_frames() {
  ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of default=noprint_wrappers=1:nokey=1 "$1"
}

# The frame barcode: frame n of a made clip carries n in binary in its bottom
# barcode_rows rows, barcode_bits cells across the width, least significant
# on the left, white (luma 235) for 1 and black (16) for 0. It survives the
# re-encodes and scalings to the same width that the programs do, and reads
# back from any picture of the clip (see read_barcodes).
barcode_bits=15 # 18000 frames: ten minutes at 30 frames a second
barcode_rows=16

# The filter chain that draws the barcode into each frame of a source.
barcode_filter() {
  local chain="format=yuv420p,drawbox=x=0:y=ih-$barcode_rows:w=iw:h=$barcode_rows:color=black:t=fill"
  local b
  for ((b = 0; b < barcode_bits; b++)); do
    chain+=",drawbox=x=iw*$b/$barcode_bits:y=ih-$barcode_rows:w=iw/$barcode_bits+1:h=$barcode_rows"
    chain+=":color=white:t=fill:enable='mod(floor(n/$((1 << b))),2)'"
  done
  echo "$chain"
}

# Writes a clip of SECONDS at SIZE and 30 frames a second with a sine tone and
# the frame barcode, as the MPEG-2 program stream a camcorder or a DVD gives:
# B-frames and a keyframe every half second.
make_barcode_clip() {
  local path=$1 seconds=$2 size=$3
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc=size=$size:rate=30:duration=$seconds,$(barcode_filter)" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
    -c:v mpeg2video -b:v 6000k -maxrate 9000k -bufsize 1835k -g 15 -bf 2 \
    -c:a mp2 -b:a 192k -f vob -shortest "$path" </dev/null
}

# Reads barcodes from gray rows of WIDTH bytes on standard input, one row a
# picture, sampling the middle of each cell; prints one index a line.
rows_to_barcodes() {
  od -An -v -tu1 -w"$1" | awk -v bits="$barcode_bits" -v w="$1" '{
    n = 0
    for (b = 0; b < bits; b++) if ($(int((2 * b + 1) * w / (2 * bits)) + 1) > 128) n += 2 ^ b
    print n
  }'
}

# The filter that keeps one gray row through the middle of the barcode.
barcode_row_filter() { echo "format=gray,crop=iw:1:0:ih-$((barcode_rows / 2))"; }

# The barcode of every frame of a video (decoded as it comes, no frame
# dropped or repeated), one index a line; a picture file gives one line.
read_barcodes() {
  local file=$1 width
  width=$(probe "$file" stream=width v:0)
  ffmpeg -v error -i "$file" -map 0:v:0 -fps_mode passthrough -vf "$(barcode_row_filter)" \
    -f rawvideo -pix_fmt gray - </dev/null | rows_to_barcodes "$width"
}

# "first F, N frames, last L, K out of sequence" of a list of barcodes: K counts
# the frames that do not follow the one before (repeats, gaps).
barcode_run() {
  awk 'NR == 1 { first = $1 } NR > 1 && $1 != last + 1 { off++ } { last = $1 }
       END { printf "first %s, %d frames, last %s, %d out of sequence", first, NR, last, off }'
}

# The index of the source's first frame shown at or after START seconds on
# the file's own clock, 0 at the file's start time (the earliest of its
# streams, as a player and a seek with the audio count): decoded from well
# before START with the file's time stamps kept, picked by its time stamp and
# read from its barcode, so it assumes nothing about frame rate or start.
# ORIGIN names another clock's zero, e.g. "stream=start_time v:0" for the
# video's own, which ffmpeg uses when it decodes the video alone.
frame_at_or_after() {
  local file=$1 start=$2 origin from at width
  # shellcheck disable=SC2086 # the entry and its stream are two words
  origin=$(probe "$file" ${3:-format=start_time})
  from=$(awk -v s="$start" 'BEGIN { f = s - 10; print (f > 0) ? f : 0 }')
  at=$(awk -v s="$start" -v o="$origin" 'BEGIN { printf "%.6f", s + o - 1e-6 }')
  width=$(probe "$file" stream=width v:0)
  ffmpeg -v error -copyts -ss "$from" -i "$file" -map 0:v:0 \
    -vf "select='gte(t,$at)',$(barcode_row_filter)" -frames:v 1 -f rawvideo -pix_fmt gray - \
    </dev/null | rows_to_barcodes "$width"
}

# frame_at_or_after on the file's clock, followed by a note when the video's
# own clock would give another frame.
expected_frame() {
  local file=$1 start=$2 on_file on_video
  on_file=$(frame_at_or_after "$file" "$start")
  on_video=$(frame_at_or_after "$file" "$start" "stream=start_time v:0")
  echo "$on_file"
  [[ "$on_file" == "$on_video" ]] || echo "    (on the video's own clock it would be $on_video)" >&2
}

# The keyframes nearest before and after T seconds (file clock), as
# "before X s, after Y s", from the picture types of a decode around T.
keyframes_around() {
  local file=$1 t=$2 origin
  origin=$(probe "$file" format=start_time)
  ffprobe -v error -select_streams v:0 -read_intervals "$(awk -v t="$t" 'BEGIN { print (t > 3 ? t - 3 : 0) "%" t + 3 }')" \
    -show_entries frame=best_effort_timestamp_time,pict_type -of csv=p=0 "$file" |
    awk -F, -v t="$t" -v o="$origin" '$2 == "I" && $1 != "N/A" {
        s = $1 - o
        if (s <= t + 1e-6) before = s; else if (after == "") after = s }
      END { printf "before %.3f s, after %.3f s", before, after }'
}
