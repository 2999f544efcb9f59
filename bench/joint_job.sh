#!/usr/bin/env bash
# Times the editor's joint save job and looks at what it writes, in one run,
# on two 60 s 720x480 MPEG-2 program streams made like a DVD's:
#  (1) a joint job of 4 candidates (8 to 15 s each, starting between
#      keyframes) written as one 640x480 MPG: TZoJointJob in a headless
#      driver, a whole process, against a shell script that runs the very
#      command lines the job builds (printed by the driver) through the same
#      lib/ffmpeg and joins the intermediates with cat. Beside the times:
#      both outputs' video frames and durations against the sum of the
#      ranges' frames at 30 fps, and whether their bytes are the same. Goal:
#      <= 1.05. The working folder is laid out as the editor's
#      (.../Vorneth/ClipLoom/tmp), where the front knows the intermediates.
#  (2) the join step alone, JoinFiles in a process that loads only Qt Core,
#      against cat, on about 200 MB of intermediates (the job's cuts, each
#      repeated to about 50 MB: the step copies bytes, whatever they are);
#      the joined bytes are compared. Goal: <= 1.1.
#  (3) the picture quality of a joint job of 3 ranges at 640x480: PSNR of
#      its output against the source frames of the ranges at that size,
#      beside a single-pass MPEG-1 encode of the same frames at the same bit
#      rate. The reference frames come from each range's cut line run
#      through lib/ffmpeg with a lossless codec instead of MPEG-1, so they
#      are the frames the job picks, converted to 30 fps the same way; the
#      single pass encodes the joined reference in one run. Frames are
#      compared by index; a shift by one frame either way must do worse in
#      every part. Also shown: the joined intermediates themselves, which is
#      what the output would keep if the joint step did not encode the
#      picture again. Goal: within 0.5 dB of the single pass.
# Runs are whole processes, interleaved A/B with the side that goes first
# alternating from pair to pair; ratios are medians of the per-pair ratios.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/lib.sh
bench_build bench_joint_job bench_join lib_ffmpeg

programs=$PWD/build/release
driver=$programs/bench_joint_job
joiner=$programs/bench_join
ffmpeg=$(command -v ffmpeg)
bench_workdir
mkdir -p "$work/out"

# Milliseconds of one whole process, its standard output into the file $1.
time_ms_into() {
  local out=$1 start end
  shift
  start=$(date +%s%N)
  "$@" </dev/null >"$out" 2>/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
time_ms() { time_ms_into /dev/null "$@"; }

# interleave N A B: runs the functions A and B, which print milliseconds, N
# times each in pairs, the one that goes first alternating from pair to pair;
# prints "<A's ms> <B's ms> <A / B>" a pair.
interleave() {
  local pair a b
  for pair in $(seq "$1"); do
    if ((pair % 2)); then
      a=$($2)
      b=$($3)
    else
      b=$($3)
      a=$($2)
    fi
    echo "$a $b $(ratio "$a" "$b")"
  done
}
# column K FILE: the K-th column of FILE's rows, one a line.
column() { cut -d" " -f"$1" "$2"; }

# Frames of the ranges "SOURCE START_MS END_MS..." at 30 fps together: a
# frame belongs to a range of D seconds when at least half of its 1/30 s
# lies within it, floor(30 D + 1/2) of them.
ranges_frames() {
  printf '%s\n' "$@" | awk '(NR % 3) == 2 { start = $1 }
    (NR % 3) == 0 { n += int(($1 - start) * 30 / 1000 + 0.5) } END { print n }'
}

# Seconds of the ranges "SOURCE START_MS END_MS..." together.
ranges_seconds() {
  printf '%s\n' "$@" | awk '(NR % 3) == 2 { start = $1 } (NR % 3) == 0 { t += $1 - start }
    END { printf "%.3f", t / 1000 }'
}

# "<video frames> <duration>" of a file.
frames_and_duration() {
  local frames duration
  frames=$(ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames -of csv=p=0 "$1")
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1")
  echo "$frames $duration"
}

# Writes a shell script that renews the working folder $2 and runs the cut
# lines of the job (arguments after $3) as the job does: from the programs'
# folder, so that "lib/ffmpeg" is the same front; with $3 = joint it also
# joins with cat, runs the joint line and empties the working folder again.
write_shell_job() {
  local script=$1 tmp=$2 mode=$3 lines count quiet='</dev/null >/dev/null 2>&1'
  mapfile -t lines < <("$driver" commands "${@:4}")
  count=$((${#lines[@]} - 1))
  {
    echo 'set -e'
    echo "cd $(printf %q "$programs")"
    echo "rm -rf $(printf %q "$tmp") && mkdir -p $(printf %q "$tmp")"
    for line in "${lines[@]:0:count}"; do echo "$line $quiet"; done
    if [[ $mode == joint ]]; then
      echo -n "cat"
      for ((i = 0; i < count; i++)); do echo -n " $(printf %q "$tmp/$i.mpg")"; done
      echo " >$(printf %q "$tmp/joint.mpg")"
      echo "${lines[count]} $quiet"
      echo "rm -rf $(printf %q "$tmp") && mkdir -p $(printf %q "$tmp")"
    fi
  } >"$script"
}

echo "load at start: $(cut -d" " -f1-3 /proc/loadavg)"
echo "making two 60 s 720x480 MPEG-2 program streams (DVD target)..."
# make_source PATTERN TONE FILE
make_source() {
  "$ffmpeg" -hide_banner -loglevel error -y \
    -f lavfi -i "$1=size=720x480:rate=30000/1001:duration=60" \
    -f lavfi -i "sine=frequency=$2:sample_rate=48000:duration=60" \
    -target ntsc-dvd -aspect 4:3 "$3" </dev/null
}
a="$work/source a.mpg" b="$work/source b.mpg"
make_source testsrc 440 "$a"
make_source testsrc2 660 "$b"

# (1) The job of 4 candidates against the shell script of its command lines.
tmp="$work/Vorneth/ClipLoom/tmp"
candidates=("$a" 3217 14017 "$b" 21533 33100 "$a" 40050 52800 "$b" 5300 14450)
job=("$tmp" "$work/out" joined.mpg 640 480 "${candidates[@]}")
write_shell_job "$work/shell_job.sh" "$tmp" joint "${job[@]}"
# Each side's milliseconds; its output is kept aside for the checks.
editor() {
  local ms
  ms=$(time_ms "$driver" run "${job[@]}")
  mv "$work/out/joined.mpg" "$work/editor.mpg" && echo "$ms"
}
shell() {
  local ms
  ms=$(time_ms bash "$work/shell_job.sh")
  mv "$work/out/joined.mpg" "$work/shell.mpg" && echo "$ms"
}

pairs=9
interleave $pairs editor shell >"$work/job pairs"
mapfile -t editor_ms < <(column 1 "$work/job pairs")
mapfile -t shell_ms < <(column 2 "$work/job pairs")
mapfile -t job_ratio < <(column 3 "$work/job pairs")
read -r editor_frames editor_seconds < <(frames_and_duration "$work/editor.mpg")
read -r shell_frames shell_seconds < <(frames_and_duration "$work/shell.mpg")
cmp -s "$work/editor.mpg" "$work/shell.mpg" && same_bytes=yes || same_bytes=no

echo
echo "(1) joint job of 4 candidates ($(ranges_seconds "${candidates[@]}") s) as 640x480 MPG"
echo "  editor's job: ${editor_ms[*]} ms, median $(median "${editor_ms[@]}") ms;" \
  "output $editor_frames frames, $editor_seconds s"
echo "  shell script: ${shell_ms[*]} ms, median $(median "${shell_ms[@]}") ms;" \
  "output $shell_frames frames, $shell_seconds s"
expected_frames=$(ranges_frames "${candidates[@]}")
echo "  output frames / the ranges' frames at 30 fps: $editor_frames / $expected_frames" \
  "($([[ $editor_frames == "$expected_frames" ]] && echo equal || echo NOT EQUAL))"
echo "  same frames: $([[ $editor_frames == "$shell_frames" ]] && echo yes || echo NO)," \
  "same duration: $([[ $editor_seconds == "$shell_seconds" ]] && echo yes || echo NO)," \
  "same bytes: $same_bytes"
echo "  editor / shell: median of $pairs pair ratios $(median "${job_ratio[@]}") (goal <= 1.05)"

# (2) The join step alone on about 200 MB of intermediates.
write_shell_job "$work/cuts.sh" "$tmp" cuts "${job[@]}"
bash "$work/cuts.sh"
parts=()
for i in 0 1 2 3; do
  part="$work/part $i.mpg"
  while [[ ! -e $part || $(stat -c %s "$part") -lt 50000000 ]]; do
    cat "$tmp/$i.mpg" >>"$part"
  done
  parts+=("$part")
done
total_mb=$(($(cat "${parts[@]}" | wc -c) / 1000000))
join_with_job() {
  rm -f "$work/joined by job"
  time_ms "$joiner" "$work/joined by job" "${parts[@]}"
}
join_with_cat() {
  rm -f "$work/joined by cat"
  time_ms_into "$work/joined by cat" cat "${parts[@]}"
}
join_pairs=21
interleave $join_pairs join_with_job join_with_cat >"$work/join pairs"
mapfile -t join_ms < <(column 1 "$work/join pairs")
mapfile -t cat_ms < <(column 2 "$work/join pairs")
mapfile -t join_ratio < <(column 3 "$work/join pairs")
cmp -s "$work/joined by job" "$work/joined by cat" && same_join=yes || same_join=NO
rm -f "$work/joined by job" "$work/joined by cat" "${parts[@]}"

echo
echo "(2) join of 4 intermediates, $total_mb MB"
echo "  JoinFiles: ${join_ms[*]} ms, median $(median "${join_ms[@]}") ms"
echo "  cat:       ${cat_ms[*]} ms, median $(median "${cat_ms[@]}") ms"
echo "  same bytes: $same_join"
echo "  JoinFiles / cat: median of $join_pairs pair ratios $(median "${join_ratio[@]}") (goal <= 1.1)"

# (3) Picture quality of a joint job of 3 ranges.
ranges=("$a" 3217 14017 "$b" 21533 33100 "$a" 40050 52800)
quality=("$tmp" "$work/out" quality.mpg 640 480 "${ranges[@]}")
"$driver" run "${quality[@]}" </dev/null
write_shell_job "$work/quality_cuts.sh" "$tmp" cuts "${quality[@]}"
bash "$work/quality_cuts.sh"
cat "$tmp"/{0,1,2}.mpg >"$work/intermediates.mpg"
# The reference: each range's cut line with a lossless codec and no sound.
mapfile -t cut < <("$driver" commands "${quality[@]}")
refs=()
for i in 0 1 2; do
  ref="$work/reference $i.nut"
  eval "words=(${cut[i]})"
  # The cut line up to its size; its codec, format and output are replaced.
  for ((w = 0; w < ${#words[@]}; w++)); do [[ ${words[w]} == -s ]] && break; done
  (cd "$programs" && "${words[@]:0:w+2}" -an -vcodec ffv1 -f nut "$ref" </dev/null >/dev/null 2>&1)
  refs+=(-i "$ref")
done
"$ffmpeg" -hide_banner -loglevel error -y "${refs[@]}" \
  -filter_complex "[0:v][1:v][2:v]concat=n=3:v=1:a=0,split[r][e]" \
  -map "[r]" -vcodec ffv1 "$work/reference.nut" \
  -map "[e]" -vcodec mpeg1video -b:v 2048k -f mpeg "$work/single pass.mpg" </dev/null
part_frames=()
for ((i = 0; i < 3; i++)); do
  part_frames+=("$(frames_and_duration "$work/reference $i.nut" | cut -d" " -f1)")
done

# PSNR of $1 against the reference, frame n of $1 against frame n+$2 of the
# reference (frames by index, whatever their time stamps); prints
# "<average of Y, U and V> <Y>" of the whole and writes per-frame stats to $3.
psnr() {
  "$ffmpeg" -hide_banner -nostats -i "$1" -i "$work/reference.nut" -filter_complex \
    "[0:v]settb=1/30,setpts=N+($2)[o];[1:v]settb=1/30,setpts=N[r];[o][r]psnr=stats_file='$3'" \
    -f null - </dev/null 2>&1 |
    sed -n 's/.*PSNR y:\([0-9.inf]*\) .*average:\([0-9.inf]*\) .*/\2 \1/p' |
    awk '{ printf "%.2f %.2f\n", $1, $2 }'
}
# The mean squared error of each part's frames in a stats file of psnr.
part_mse() {
  awk -v sizes="${part_frames[*]}" 'BEGIN { n = split(sizes, s, " "); end[0] = 0
      for (i = 1; i <= n; i++) end[i] = end[i - 1] + s[i] }
    { f = substr($1, 3) + 0; split($2, m, ":")
      for (i = 1; i <= n; i++) if (f > end[i - 1] && f <= end[i]) { sum[i] += m[2]; c[i]++ } }
    END { for (i = 1; i <= n; i++) printf "%s%.3f", (i > 1 ? " " : ""), sum[i] / c[i]; print "" }' "$1"
}
# Each part's PSNR (of its mean squared error) in a stats file of psnr.
part_db() {
  part_mse "$1" | awk '{ for (i = 1; i <= NF; i++)
    printf "%s%.2f", (i > 1 ? " " : ""), 10 * log(255 * 255 / $i) / log(10); print "" }'
}
# Each part's video bit rate in kbit/s (the parts' frames in order; MPEG-1
# as written here has no B-frames, so packets come in display order).
part_kbps() {
  ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$1" |
    awk -v sizes="${part_frames[*]}" 'BEGIN { n = split(sizes, s, " "); p = 1 }
      { if (c[p] == s[p] && p < n) p++; sum[p] += $1; c[p]++ }
      END { for (i = 1; i <= n; i++) printf "%s%.0f", (i > 1 ? " " : ""), sum[i] * 8 * 30 / c[i] / 1000
        print "" }'
}
# "<dB> dB (Y <dB>), parts <dB...> dB, video <kbit/s...> kbit/s" of $1, with
# its stats in $2.
describe() {
  local db y
  read -r db y < <(psnr "$1" 0 "$2")
  echo "$db dB (Y $y); parts $(part_db "$2") dB at $(part_kbps "$1") kbit/s"
}

job_line=$(describe "$work/out/quality.mpg" "$work/psnr-job.log")
single_line=$(describe "$work/single pass.mpg" "$work/psnr-single.log")
inter_line=$(describe "$work/intermediates.mpg" "$work/psnr-intermediates.log")
job_db=${job_line%% *} single_db=${single_line%% *} inter_db=${inter_line%% *}
psnr "$work/out/quality.mpg" -1 "$work/psnr-early.log" >/dev/null
psnr "$work/out/quality.mpg" 1 "$work/psnr-late.log" >/dev/null
read -r -a aligned < <(part_mse "$work/psnr-job.log")
read -r -a early < <(part_mse "$work/psnr-early.log")
read -r -a late < <(part_mse "$work/psnr-late.log")
alignment=yes
for i in 0 1 2; do
  awk -v a="${aligned[i]}" -v e="${early[i]}" -v l="${late[i]}" 'BEGIN { exit !(a < e && a < l) }' ||
    alignment="NO, not in part $((i + 1))"
done
job_frames=$(frames_and_duration "$work/out/quality.mpg" | cut -d" " -f1)
single_frames=$(frames_and_duration "$work/single pass.mpg" | cut -d" " -f1)
difference() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a - b }'; }

echo
echo "(3) PSNR against the ranges' source frames at 640x480" \
  "(3 ranges, $(ranges_seconds "${ranges[@]}") s, reference ${part_frames[*]} frames)"
echo "  joint job output ($job_frames frames):            $job_line"
echo "  single pass, same bit rate ($single_frames frames): $single_line"
echo "  joined intermediates:                     $inter_line"
echo "  frames aligned: $alignment (each part's mean squared error ${aligned[*]};" \
  "shifted by one frame either way ${early[*]} / ${late[*]})"
echo "  output frames / the ranges' frames at 30 fps: $job_frames / $(ranges_frames "${ranges[@]}")"
echo "  single pass - joint job: $(difference "$single_db" "$job_db") dB (goal <= 0.5);" \
  "single pass - intermediates: $(difference "$single_db" "$inter_db") dB;" \
  "intermediates - joint job: $(difference "$inter_db" "$job_db") dB"
if awk -v d="$(difference "$single_db" "$job_db")" 'BEGIN { exit !(d > 0.5) }'; then
  echo "  the joint job is more than 0.5 dB below the single pass"
fi

echo
echo "load at end: $(cut -d" " -f1-3 /proc/loadavg)"
