#!/usr/bin/env bash
# Times a whole DiscLoom conversion of a DVD title against the plain ffmpeg
# command on the title's VOB files, pinned with taskset to one core and to
# two, and checks both outputs:
#  - DiscLoom: the headless driver (discloom_bench_run) started per run, the
#    program's start and end included, queuing the disc folder (one row per
#    title) and converting it through lib/ffmpeg, which reads the title
#    straight from the disc's files and spreads it over the cores it may use
#    (on one core: ffmpeg alone, the title piped from a reader child).
#  - Plain: ffmpeg reading the concatenated VOB files ("concat:" protocol)
#    with the same maps, filters and codecs as DiscLoom's line.
# Source: a 720x576 interlaced PAL 4:3 title (fields from a 50 frames a second
# picture with a camera's grain, as a camcorder writes them) of
# BENCH_TITLE_SECONDS, authored with dvdauthor, its frames numbered by the
# bench barcode (bench/lib.sh), with a white flash in a corner and a 1 kHz
# beep together every two seconds from the first second on.
# Printed beside the times: frames, duration, the barcode run (every frame
# once, in order) and the sync (largest distance between a flash and its
# beep, beside the source's own) of both outputs; DiscLoom's output against
# the single-process output (lib/ffmpeg told not to split): the same frames
# in order, bit rates, and PSNR of both against the source's frames as the
# conversion takes them. Goals: ratio <= 0.65 on two cores, <= 1.05 on one;
# PSNR gap <= 0.2 dB.
#
# BENCH_SPLIT=1 adds a title longer than 1 GiB (BENCH_SPLIT_SECONDS, 960 by
# default), which dvdauthor splits into VTS_01_1.VOB and VTS_01_2.VOB: it
# must come out as one output with every frame once and its sound in sync.
#
# About 15 minutes on 2 cores at the default sizes (the split title adds about
# 8). Sizes for trying it out: BENCH_TITLE_SECONDS (600), BENCH_PAIRS (3),
# BENCH_PAIRS_ONE_CORE (1), BENCH_TITLE_NOISE (8: the grain; 0 for none).
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/lib.sh
bench_build discloom_bench_run lib_ffmpeg

driver=build/release/discloom_bench_run
front=build/release/lib/ffmpeg
title_seconds=${BENCH_TITLE_SECONDS:-600}
pairs=${BENCH_PAIRS:-3}
pairs_one_core=${BENCH_PAIRS_ONE_CORE:-1}
title_noise=${BENCH_TITLE_NOISE:-8}
export QT_QPA_PLATFORM=offscreen

bench_workdir
mkdir -p "$work/app" "$work/plain"

# A title of SECONDS as a camcorder DVD has it (interlaced PAL 4:3, AC-3
# sound), with the barcode, the flashes and the beeps; NOISE (0 or more)
# fills the stream up to the DVD's bit rate. Authored into folder DISC.
make_title_disc() {
  local disc=$1 seconds=$2 noise=$3 clip="$1.mpg" rate=()
  local flash="drawbox=x=0:y=0:w=96:h=96:color=white:t=fill:enable='lt(mod(t+1,2),0.04)'"
  local picture="testsrc2=size=720x576:rate=50,$flash"
  if ((noise > 0)); then
    picture+=",noise=alls=$noise:allf=t"
    rate=(-b:v 9000k -maxrate 9300k)
  fi
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "$picture,tinterlace=mode=interleave_top,setfield=tff,$(barcode_filter)" \
    -f lavfi -i "aevalsrc='if(lt(mod(t+1,2),0.04),0.5*sin(2*PI*1000*t),0)':s=48000:c=2" \
    -t "$seconds" -target pal-dvd -aspect 4:3 -flags +ildct+ilme -top 1 "${rate[@]}" "$clip" \
    </dev/null
  cat >"$disc.xml" <<XML
<dvdauthor dest="$disc"><vmgm/><titleset><titles>
 <video format="pal" aspect="4:3"/><audio lang="ja"/>
 <pgc><vob file="$clip"/></pgc>
</titles></titleset></dvdauthor>
XML
  VIDEO_FORMAT=PAL dvdauthor -x "$disc.xml" >"$disc.log" 2>&1 || { tail "$disc.log" >&2; exit 1; }
  rm -f "$clip"
}

# The times (s) at which a file shows its corner flash and sounds its beep,
# and the largest distance between the n-th of each ("N flashes, M beeps,
# largest distance D ms").
sync_report() {
  local file=$1 flashes beeps
  flashes=$(ffmpeg -v error -i "$file" -map 0:v:0 -vf "crop=64:64:8:8,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-" \
    -f null - </dev/null | awk '/pts_time/ { split($3, a, ":"); t = a[2] }
      /YAVG/ { split($1, v, "="); if (v[2] > 200 && !lit) print t; lit = (v[2] > 200) }')
  # A beep is where a silence ends and another starts after it (the end of the
  # file ends a silence too).
  beeps=$(ffmpeg -nostats -v info -i "$file" -map 0:a:0 -af silencedetect=n=-30dB:d=0.01 -f null - \
    </dev/null 2>&1 | grep -o 'silence_[a-z]*: [0-9.]*' |
    awk '$1 == "silence_end:" { end = $2 } $1 == "silence_start:" && end != "" { print end; end = "" }')
  paste <(echo "$flashes") <(echo "$beeps") | awk '
    NF == 2 { d = ($1 - $2) * 1000; if (d < 0) d = -d; if (d > worst) worst = d; n++ }
    END { printf "%d flash/beep pairs, largest distance %.0f ms", n, worst }'
  printf " (%d flashes, %d beeps)" "$(grep -c . <<<"$flashes")" "$(grep -c . <<<"$beeps")"
}

# The largest flash-to-beep distance of a sync report, in ms.
largest_distance() { awk '{ gsub(/[(,]/, ""); print $6 }' <<<"$1"; }

# Frames, duration, barcode run and sync of an output of a title of FRAMES
# whose source has the sync report SOURCE_SYNC; "exact" when every frame is
# there once, in order, every flash has its beep, and none is heard more than
# a frame (40 ms) further from its flash than in the source.
describe() {
  local file=$1 frames=$2 source_sync=$3 run sync verdict=exact
  run=$(read_barcodes "$file" | barcode_run)
  sync=$(sync_report "$file")
  [[ "$run" == "first 0, $frames frames, last $((frames - 1)), 0 out of sequence" ]] || verdict="NOT exact"
  # "N flash/beep pairs, largest distance D ms (F flashes, B beeps)"
  awk -v s="$sync" -v limit=$(($(largest_distance "$source_sync") + 40)) 'BEGIN {
    gsub(/[(,]/, "", s); split(s, w, " ")
    exit !(w[1] > 0 && w[6] <= limit && w[8] == w[1] && w[10] == w[1]) }' || verdict="NOT exact"
  echo "    $(count_frames "$file") frames, $(probe "$file" format=duration) s," \
    "$(probe "$file" stream=width v:0)x$(probe "$file" stream=height v:0)" \
    "shown at $(probe "$file" stream=display_aspect_ratio v:0), $(probe "$file" stream=r_frame_rate v:0) fps"
  echo "    barcodes: $run"
  echo "    sync: $sync"
  echo "    -> $verdict"
  [[ $verdict == exact ]]
}

load_start=$(load_average)
echo "load average at start: $load_start"
echo "making a ${title_seconds} s interlaced PAL 4:3 title..."
make_title_disc "$work/disc" "$title_seconds" "$title_noise"
vobs=("$work"/disc/VIDEO_TS/VTS_01_[1-9].VOB)
echo "title set VOB files: ${#vobs[@]} ($(du -ch "${vobs[@]}" | tail -n 1 | cut -f1))"
concat="concat:$(IFS='|'; echo "${vobs[*]}")"
source_sync=$(sync_report "$concat")
echo "source sync: $source_sync"

# DiscLoom's line for the title, as its queue builds it, through lib/ffmpeg
# with the environment given before it.
title_line() {
  "$@" "$front" -y -dvd_title 1 -i "$work/disc" -map 0:v:0 -map 0:i:0x80 \
    -vf "bwdif=mode=send_frame:parity=auto:deint=interlaced,scale=704:ih,setsar=10000/9157" \
    -vcodec mpeg1video -b 4096kb -async 1000 -acodec mp2 -ac 2 -ar 48000 -ab 256k -f mpeg \
    "${title_output:-OUT}"
}
conversion=(-map 0:v:0 -map 0:i:0x80
  -vf "bwdif=mode=send_frame:parity=auto:deint=interlaced,scale=704:ih,setsar=10000/9157"
  -vcodec mpeg1video -b:v 4096k -af aresample=async=1000:min_hard_comp=0.01 -acodec mp2 -ac 2
  -ar 48000 -ab 256k -f mpeg)
echo "plain ffmpeg runs: ffmpeg -y -i \"concat:VTS_01_1.VOB|...\" ${conversion[*]} OUT"
echo "DiscLoom's front, in one run, hands on: $(title_line env LOOM_FFMPEG=/bin/echo LOOM_SEGMENT_COUNT=1)"

# The single-process output, to hold DiscLoom's against.
single="$work/single.mpg"
title_output=$single title_line env LOOM_SEGMENT_COUNT=1 </dev/null >"$work/single.log" 2>&1

plain_run() {
  rm -f "$work/plain"/*.mpg
  time_run "$work/plain.log" "${pin[@]}" ffmpeg -y -i "$concat" "${conversion[@]}" \
    "$work/plain/title.mpg"
}
discloom_run() {
  rm -f "$work/app"/*.mpg
  time_discloom_driver "$work/app.log" "${pin[@]}" "$driver" "$work/app/" "$work/disc"
}

run_pairs_on_one_and_two_cores "$pairs" "$pairs_one_core" plain_run discloom_run \
  "ours: DiscLoom on the disc / baseline: plain ffmpeg on its VOB files"
echo "peak resident memory of the DiscLoom process: $((peak_kib / 1024)) MiB"

ours=("$work"/app/*.mpg)
echo
echo "outputs of the last runs:"
echo "  source title: $title_seconds s at 25 frames a second, $((title_seconds * 25)) frames;" \
  "sync $source_sync"
exact=yes
echo "  DiscLoom (${ours[0]##*/}):"
describe "${ours[0]}" $((title_seconds * 25)) "$source_sync" || exact=no
echo "  plain ffmpeg:"
describe "$work/plain/title.mpg" $((title_seconds * 25)) "$source_sync" || exact=no

# The source's frames as the conversion takes them (deinterlaced, scaled),
# held frame by frame against FILE.
psnr_against_source() {
  ffmpeg -v error -i "$concat" -map 0:v:0 \
    -vf "bwdif=mode=send_frame:parity=auto:deint=interlaced,scale=704:ih" -f yuv4mpegpipe - \
    </dev/null 2>/dev/null |
    ffmpeg -v info -i "$1" -f yuv4mpegpipe -i - \
      -lavfi "[0:v]setpts=N/25/TB[a];[1:v]setpts=N/25/TB[b];[a][b]psnr" -f null - 2>&1 |
    grep -o 'average:[0-9.inf]*' | cut -d: -f2
}
kbits() { awk -v b="$(probe "$1" format=bit_rate)" 'BEGIN { printf "%.0f kbit/s", b / 1000 }'; }
echo "  DiscLoom's output (two cores) against the single-process output:"
if cmp -s <(read_barcodes "${ours[0]}") <(read_barcodes "$single"); then
  order="the same frames in the same order"
else
  order="frames DIFFER"
  exact=no
fi
echo "    $order; duration $(probe "${ours[0]}" format=duration) s /" \
  "$(probe "$single" format=duration) s; bit rate $(kbits "${ours[0]}") / $(kbits "$single")"
psnr_ours=$(psnr_against_source "${ours[0]}")
psnr_single=$(psnr_against_source "$single")
psnr_gap=$(awk -v a="$psnr_ours" -v b="$psnr_single" 'BEGIN { d = b - a; printf "%.3f", d < 0 ? -d : d }')
echo "    PSNR against the source: $psnr_ours dB / $psnr_single dB (gap $psnr_gap dB)"

if [[ ${BENCH_SPLIT:-0} == 1 ]]; then
  split_seconds=${BENCH_SPLIT_SECONDS:-960}
  echo
  echo "making a ${split_seconds} s title at the DVD's bit rate, over 1 GiB..."
  rm -rf "$work/disc"
  make_title_disc "$work/long" "$split_seconds" 30
  vobs=("$work"/long/VIDEO_TS/VTS_01_[1-9].VOB)
  ls -l "${vobs[@]}" | awk '{ print "  " $5 " bytes  " $NF }'
  long_sync=$(sync_report "concat:$(IFS='|'; echo "${vobs[*]}")")
  rm -f "$work/app"/*.mpg
  time_run "$work/app.log" "$driver" "$work/app/" "$work/long"
  ours=("$work"/app/*.mpg)
  echo "DiscLoom converted it in $elapsed_ms ms into ${#ours[@]} output(s)" \
    "(source title: $((split_seconds * 25)) frames, sync $long_sync):"
  describe "${ours[0]}" $((split_seconds * 25)) "$long_sync" || exact=no
  ((${#ours[@]} == 1)) || exact=no
fi

echo
echo "load average at start: $load_start, at end: $(load_average) (2 cores)"
echo "DiscLoom / plain ffmpeg: ${core_ratio[2]} on 2 cores (goal <= 0.65: $(meets "${core_ratio[2]}" 0.65))," \
  "${core_ratio[1]} on 1 core (goal <= 1.05: $(meets "${core_ratio[1]}" 1.05)); outputs exact: $exact;" \
  "PSNR gap $psnr_gap dB (goal <= 0.2: $(meets "$psnr_gap" 0.2)); peak memory $((peak_kib / 1024)) MiB"
