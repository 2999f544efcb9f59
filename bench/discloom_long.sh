# shellcheck shell=bash
# shellcheck disable=SC2154 # work, front, driver, line, conversion: set by discloom_run.sh
# The long stream of bench/discloom_run.sh, sourced by it after the five
# files (it uses that script's driver, front, work folder, conversion and
# discloom_line): one DVD stream of BENCH_LONG_SECONDS (600), which lib/ffmpeg
# converts on every core it may use. Leaves its closing line in long_summary.

long_seconds=${BENCH_LONG_SECONDS:-600}
long_pairs=${BENCH_LONG_PAIRS:-3}
# One core gains nothing from splitting (the front runs ffmpeg alone there):
# fewer pairs tell that.
long_pairs_one_core=${BENCH_LONG_PAIRS_ONE_CORE:-1}
long="$work/VIDEO_TS/VTS_02_1.VOB"
mkdir -p "$work/long"

echo
echo "making one DVD stream of ${long_seconds} s at 720x480 with a camera's grain and frame barcodes..."
# The grain gives the encoder work to do and makes its bit rate control count,
# as a camera's picture does.
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc=size=720x480:rate=30000/1001:duration=$long_seconds,noise=alls=${BENCH_LONG_NOISE:-8}:allf=t,$(barcode_filter)" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$long_seconds" \
  -shortest -target ntsc-dvd "$long" </dev/null

# The single-process output, to hold DiscLoom's against: lib/ffmpeg told not
# to split, on both cores.
single="$work/long/single.mpg"
discloom_line "$long" "$single"
LOOM_SEGMENT_MIN_SECONDS=1e9 "$front" "${line[@]}" </dev/null >"$work/long/single.log" 2>&1

plain_long() {
  rm -f "$work/long/plain.mpg"
  time_run "$work/long/plain.log" "${pin[@]}" \
    ffmpeg -y -i "$long" "${conversion[@]}" "$work/long/plain.mpg"
}
discloom_long() {
  rm -f "$work/app"/*.mpg
  time_run "$work/long/app.log" "${pin[@]}" "$driver" "$work/app/" "$long"
}

run_pairs_on_one_and_two_cores "$long_pairs" "$long_pairs_one_core" plain_long discloom_long \
  "ours: DiscLoom over the long stream / baseline: plain ffmpeg on it"

# The source's frames as the conversion takes them (deinterlaced where
# flagged, at 30 a second on the clock of picture and sound together), held
# frame by frame against FILE.
psnr_against_source() {
  ffmpeg -v error -i "$long" -map 0:v:0 -vf yadif=deint=interlaced -r 30 -f yuv4mpegpipe - \
    -map 0:a:0 -f null /dev/null </dev/null 2>/dev/null |
    ffmpeg -v info -i "$1" -f yuv4mpegpipe -i - \
      -lavfi "[0:v]setpts=N/30/TB[a];[1:v]setpts=N/30/TB[b];[a][b]psnr" -f null - 2>&1 |
    grep -o 'average:[0-9.inf]*' | cut -d: -f2
}
kbits() { awk -v b="$(probe "$1" format=bit_rate)" 'BEGIN { printf "%.0f kbit/s", b / 1000 }'; }

ours="$work/app/VTS_02_1.mpg"
echo
echo "the last DiscLoom output (two cores) against the single-process output:"
read_barcodes "$ours" >"$work/long/ours.codes"
read_barcodes "$single" >"$work/long/single.codes"
if cmp -s "$work/long/ours.codes" "$work/long/single.codes"; then
  order="the same frames in the same order"
else
  order="frames DIFFER ($(diff "$work/long/ours.codes" "$work/long/single.codes" | grep -c '^[<>]') lines)"
fi
echo "  frames: $(barcode_run <"$work/long/ours.codes") / $(barcode_run <"$work/long/single.codes"): $order"
echo "  duration: $(probe "$ours" format=duration) s / $(probe "$single" format=duration) s"
echo "  picture after sound: $(picture_after_sound "$ours") / $(picture_after_sound "$single")"
echo "  bit rate: $(kbits "$ours") / $(kbits "$single")"
psnr_ours=$(psnr_against_source "$ours")
psnr_single=$(psnr_against_source "$single")
psnr_gap=$(awk -v a="$psnr_ours" -v b="$psnr_single" 'BEGIN { d = b - a; printf "%.3f", d < 0 ? -d : d }')
echo "  PSNR against the source: $psnr_ours dB / $psnr_single dB (gap $psnr_gap dB)"

long_summary="long stream, DiscLoom / plain ffmpeg: ${core_ratio[2]} on 2 cores (goal <= 0.65:"
long_summary+=" $(meets "${core_ratio[2]}" 0.65)), ${core_ratio[1]} on 1 core; $order;"
long_summary+=" PSNR gap $psnr_gap dB (goal <= 0.2: $(meets "$psnr_gap" 0.2))"
