#pragma once

namespace cliploom {

// The shortest range that can become a candidate, in milliseconds.
constexpr int kMinCutLengthMs = 1000;

// Whether an end mark may be set at `position`: only after the start mark.
constexpr bool EndMarkAllowed(int cutStartPos, int position) { return cutStartPos < position; }

// Why a marked range cannot become a candidate, tested in this order.
enum class CutRangeCheck {
  Ok,
  NoEnd,          // the end mark is 0: not set
  StartAfterEnd,  // the start mark lies after the end mark
  TooShort,       // under kMinCutLengthMs
};

constexpr CutRangeCheck CheckCutRange(int cutStartPos, int cutEndPos) {
  if (cutEndPos == 0) return CutRangeCheck::NoEnd;
  if (cutStartPos > cutEndPos) return CutRangeCheck::StartAfterEnd;
  if (cutEndPos - cutStartPos < kMinCutLengthMs) return CutRangeCheck::TooShort;
  return CutRangeCheck::Ok;
}

}  // namespace cliploom
