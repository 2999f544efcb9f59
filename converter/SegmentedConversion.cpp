#include "converter/SegmentedConversion.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "converter/ArgumentRewrite.h"
#include "converter/ByteRangeUrl.h"
#include "converter/ChildProcess.h"
#include "converter/SegmentProbe.h"
#include "converter/SegmentProgress.h"
#include "converter/StartProbe.h"

namespace converter {
namespace {

// Outputs shorter than this gain too little from more cores to pay for
// starting more runs.
constexpr double kShortestSegmented = 60.0;
// How often the summed progress is written at most.
constexpr auto kProgressInterval = std::chrono::milliseconds(500);
// The front's exit code when a run failed; 255 when a signal ended it, as
// ffmpeg's own.
constexpr int kFailed = 1;
constexpr int kSignalled = 255;

std::optional<double> EnvironmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (*end) return std::nullopt;
  return value;
}

int CoreCount() {
  if (const std::optional<double> count = EnvironmentNumber("LOOM_SEGMENT_COUNT"))
    return static_cast<int>(*count);
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return CPU_COUNT(&cores);
}

bool IsRegularFile(const std::string& path) {
  struct stat facts {};
  return ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

// A file, or bytes of files as the front names a disc's part or a split
// title's span (ByteRangeUrl.h): every run can open it and seek in it. Not a
// pipe or a device.
bool IsSeekableSource(const std::string& source) {
  if (!source.starts_with("concat:") && !source.starts_with("subfile,"))
    return IsRegularFile(source);
  const std::optional<std::vector<std::string>> files = FilesOfUrl(source);
  return files && std::all_of(files->begin(), files->end(), IsRegularFile);
}

// The frames a single run writes of a cut: it ends the picture at the first
// frame slot at or after the cut's length. None for the whole input.
std::optional<long long> CutFrames(const SegmentableLine& line, double rate) {
  if (!line.cut) return std::nullopt;
  return static_cast<long long>(std::ceil(line.cut->length * rate - 1e-6));
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Unnamed files in one folder: they have no name to leave behind and vanish
// with their last descriptor, also when the front is killed.
class TemporaryFiles {
 public:
  TemporaryFiles() = default;
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;
  ~TemporaryFiles() {
    for (const int file : files_) ::close(file);
  }

  // Beside the output, else in the temporary folder; false when neither
  // takes unnamed files.
  bool Make(const std::string& output, std::size_t count) {
    const char* temporary = std::getenv("TMPDIR");
    for (const std::string& folder :
         {DirectoryOf(output), std::string(temporary && *temporary ? temporary : "/tmp")}) {
      for (const int file : files_) ::close(file);
      files_.clear();
      while (files_.size() < count) {
        const int file = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (file < 0) break;
        files_.push_back(file);
      }
      if (files_.size() == count) return true;
    }
    return false;
  }
  int operator[](std::size_t index) const { return files_[index]; }

 private:
  std::vector<int> files_;
};

// Text that arrives in pieces, handed on in whole lines.
class LineBuffer {
 public:
  template <typename Handle>
  void Add(const char* bytes, std::size_t size, Handle handle) {
    text_.append(bytes, size);
    std::size_t end;
    while ((end = text_.find_first_of("\r\n")) != std::string::npos) {
      if (end > 0) handle(text_.substr(0, end));
      text_.erase(0, end + 1);
    }
  }

 private:
  std::string text_;
};

// The summed progress on standard error, at most every kProgressInterval
// and once more at the end.
class ProgressReport {
 public:
  explicit ProgressReport(SegmentProgress& progress) : progress_(progress) {}
  SegmentProgress& Progress() { return progress_; }
  void Show(bool last) {
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - shown_ < kProgressInterval) return;
    shown_ = now;
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    std::fprintf(stderr, "%s%c", progress_.StatisticsLine(elapsed).c_str(), last ? '\n' : '\r');
    std::fflush(stderr);
  }

 private:
  SegmentProgress& progress_;
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown_{};
};

// The runs of one step, watched until they have all ended or one failed.
class Runs {
 public:
  struct Run {
    std::string name;
    ChildProcess process;
    LineBuffer output;
    LineBuffer errors;
    bool ended = false;
    int status = 0;
  };

  Runs(int signals, ProgressReport* report) : signals_(signals), report_(report) {}
  ~Runs() { EndAll(); }
  Runs(const Runs&) = delete;
  Runs& operator=(const Runs&) = delete;

  bool Start(const std::string& name, const std::string& program,
             const std::vector<std::string>& arguments, const std::vector<int>& files) {
    runs_.push_back(Run{name, StartChild(program, arguments, files)});
    if (runs_.back().process.pid > 0) return true;
    std::fprintf(stderr, "lib/ffmpeg: cannot start %s for %s: %s\n", program.c_str(), name.c_str(),
                 std::strerror(errno));
    runs_.back().ended = true;
    runs_.back().status = 127 << 8;
    return false;
  }

  enum class Outcome { kDone, kFailed, kSignalled };

  // Forwards the runs' error lines, feeds their progress, and waits until all
  // ended well, one failed (the others are then ended), or a signal came.
  Outcome Wait() {
    for (;;) {
      if (const Run* failed = FirstFailed()) {
        EndAll();
        Report(*failed);
        return Outcome::kFailed;
      }
      if (AllEnded()) return Outcome::kDone;
      std::vector<pollfd> watched = {{signals_, POLLIN, 0}};
      std::vector<std::pair<Run*, bool>> owners = {{nullptr, false}};
      for (Run& run : runs_) {
        for (const bool isOutput : {true, false}) {
          const int file = isOutput ? run.process.output : run.process.errors;
          if (file < 0) continue;
          watched.push_back({file, POLLIN, 0});
          owners.emplace_back(&run, isOutput);
        }
      }
      if (watched.size() == 1) {
        ReapEnded();
        continue;
      }
      if (::poll(watched.data(), watched.size(), 500) < 0 && errno != EINTR) return Fail();
      if (watched[0].revents) return Outcome::kSignalled;
      for (std::size_t i = 1; i < watched.size(); ++i)
        if (watched[i].revents) Drain(*owners[i].first, owners[i].second);
      if (report_) report_->Show(false);
      ReapEnded();
    }
  }

  // Kills every run that has not ended and waits for it.
  void EndAll() {
    for (Run& run : runs_)
      if (!run.ended) ::kill(run.process.pid, SIGKILL);
    for (Run& run : runs_) {
      if (!run.ended) ::waitpid(run.process.pid, &run.status, 0);
      run.ended = true;
      CloseFiles(run);
    }
  }

 private:
  Outcome Fail() {
    EndAll();
    return Outcome::kFailed;
  }

  static void CloseFiles(Run& run) {
    for (int* file : {&run.process.output, &run.process.errors}) {
      if (*file >= 0) ::close(*file);
      *file = -1;
    }
  }

  void Drain(Run& run, bool isOutput) {
    int& file = isOutput ? run.process.output : run.process.errors;
    char bytes[4096];
    const ssize_t size = ::read(file, bytes, sizeof bytes);
    if (size <= 0) {
      ::close(file);
      file = -1;
      return;
    }
    const std::size_t index = static_cast<std::size_t>(&run - runs_.data());
    if (isOutput) {
      run.output.Add(bytes, static_cast<std::size_t>(size), [&](const std::string& line) {
        if (report_) report_->Progress().Read(index, line);
      });
    } else {
      // The runs' own error lines go on as they are, so that whoever reads
      // the front's output sees what ffmpeg says of the source.
      run.errors.Add(bytes, static_cast<std::size_t>(size),
                     [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    }
  }

  void ReapEnded() {
    for (Run& run : runs_) {
      if (run.ended || run.process.output >= 0 || run.process.errors >= 0) continue;
      ::waitpid(run.process.pid, &run.status, 0);
      run.ended = true;
    }
  }

  const Run* FirstFailed() const {
    for (const Run& run : runs_)
      if (run.ended && run.status != 0) return &run;
    return nullptr;
  }

  bool AllEnded() const {
    for (const Run& run : runs_)
      if (!run.ended) return false;
    return true;
  }

  static void Report(const Run& run) {
    if (WIFSIGNALED(run.status))
      std::fprintf(stderr, "lib/ffmpeg: %s was ended by signal %d\n", run.name.c_str(),
                   WTERMSIG(run.status));
    else
      std::fprintf(stderr, "lib/ffmpeg: %s failed with exit code %d\n", run.name.c_str(),
                   WEXITSTATUS(run.status));
  }

  int signals_;
  ProgressReport* report_;
  std::vector<Run> runs_;
};

std::string ProcFile(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// The part of the source that the output holds, on the source's clock, and
// the raw times from which the single run counts its clocks.
struct OutputSpan {
  // Where the first segment's decoding begins, and its first frame (none:
  // the source's first).
  double seek = 0;
  std::optional<double> start;
  // Where the output ends (none: with the source), and its length.
  std::optional<double> end;
  double seconds = 0;
  // The first frame shown.
  double firstFrame = 0;
  double runStart = 0;
  std::optional<double> soundStart;
};

// The whole source, counted from the file's start time, as ffmpeg counts a
// run's clock.
OutputSpan WholeSource(const SourceLength& length, const StartPoint& first) {
  return {.seconds = length.seconds,
          .firstFrame = first.firstFrame,
          .runStart = length.start,
          .soundStart = length.soundStart};
}

// A cut: the frames from its first one for its length, with both clocks
// counted from its start, as the single run keeps the source's time stamps
// and starts its output there. Its start lies just before its first frame.
OutputSpan CutOfSource(const SegmentableLine::Cut& cut, const SourceLength& length,
                       const StartPoint& first) {
  const double firstFrame = cut.start - first.origin + kBeforeFirstFrame;
  return {.seek = cut.seek,
          .start = firstFrame,
          .end = firstFrame + cut.length,
          .seconds = std::min(cut.length, length.seconds - firstFrame),
          .firstFrame = firstFrame,
          .runStart = cut.start,
          .soundStart = length.soundStart ? std::optional(cut.start) : std::nullopt};
}

// The picture trimmed on the source's raw clock, which the single run keeps
// as its own: the frames from the trim's start up to its end (each bound
// lies just before its frame), the sound trimmed alike on the same clock.
OutputSpan TrimOfSource(const SegmentableLine::Trim& trim, const SourceLength& length,
                        const StartPoint& first) {
  const auto onSourceClock = [&](const std::optional<double>& raw) -> std::optional<double> {
    if (!raw) return std::nullopt;
    return *raw - first.origin + kBeforeFirstFrame;
  };
  const std::optional<double> start = onSourceClock(trim.start);
  const std::optional<double> end = onSourceClock(trim.end);
  return {.start = start,
          .end = end,
          .seconds = end.value_or(length.seconds) - start.value_or(0),
          .firstFrame = start.value_or(first.firstFrame),
          .runStart = 0,
          .soundStart = length.soundStart ? std::optional(0.0) : std::nullopt};
}

// The start of a part at the first frame from `time` on (on the source's
// clock) that the frame rate conversion meets as in the single run (see
// PartStartsAsTheSingleRun); nullopt where none of the next few frames does.
std::optional<StartPoint> PartStartFrom(const std::string& source, double time,
                                        const SourceClock& clock, const FrameRate& output,
                                        const FrameRate& sourceRate) {
  // A frame a source doubles once every few frames lies at most this many
  // frames from one it shows once.
  constexpr int kFramesTried = 8;
  for (int tried = 0; tried < kFramesTried; ++tried) {
    const std::optional<StartPoint> start = ProbeStart(source, time);
    if (!start) return std::nullopt;
    if (PartStartsAsTheSingleRun(clock.fileStart + start->firstFrame - clock.runStart, output,
                                 sourceRate))
      return start;
    time = start->firstFrame + 0.5 / sourceRate.PerSecond();
  }
  return std::nullopt;
}

}  // namespace

std::optional<SegmentedConversion> PlanSegmentedConversion(
    const std::vector<std::string>& arguments) {
  std::optional<SegmentableLine> line = ReadSegmentableLine(arguments);
  if (!line || !IsSeekableSource(line->source)) return std::nullopt;
  const int cores = CoreCount();
  const double shortest =
      EnvironmentNumber("LOOM_SEGMENT_MIN_SECONDS").value_or(kShortestSegmented);
  // A short cut is known without reading its source.
  if (cores < 2 || (line->cut && line->cut->length < shortest)) return std::nullopt;
  const std::optional<SourceLength> length = ProbeSourceLength(line->source, line->soundMap);
  if (!length || length->seconds < shortest) return std::nullopt;
  // A line that keeps the source's frame rate gets it as ffmpeg guesses it,
  // for the runs that read the joined picture.
  if (line->frameRate.empty()) line->frameRate = length->frameRate;
  const std::optional<FrameRate> outputRate = ReadFrameRate(line->frameRate);
  const std::optional<FrameRate> sourceRate = ReadFrameRate(length->frameRate);
  if (!outputRate || !sourceRate) return std::nullopt;
  const std::optional<StartPoint> first = ProbeStart(line->source, 0);
  if (!first) return std::nullopt;
  const OutputSpan span = line->cut    ? CutOfSource(*line->cut, *length, *first)
                          : line->trim ? TrimOfSource(*line->trim, *length, *first)
                                       : WholeSource(*length, *first);
  if (span.seconds < shortest || !HasSteadyClock(line->source)) return std::nullopt;

  SegmentedConversion conversion{
      *line, {}, span.seconds, {first->origin, span.runStart}, span.firstFrame, span.soundStart};
  Segment segment{span.seek, span.start, std::nullopt};
  for (const double point : SplitPoints(span.seconds, cores)) {
    const std::optional<StartPoint> start = PartStartFrom(
        line->source, span.start.value_or(0) + point, conversion.clock, *outputRate, *sourceRate);
    if (!start || start->firstFrame <= segment.start.value_or(span.firstFrame)) return std::nullopt;
    segment.end = start->firstFrame;
    conversion.segments.push_back(segment);
    segment = Segment{start->seek, start->firstFrame, std::nullopt};
  }
  segment.end = span.end;
  conversion.segments.push_back(segment);
  return conversion;
}

std::optional<int> RunSegmentedConversion(const SegmentedConversion& conversion,
                                          const std::string& ffmpeg) {
  const SegmentableLine& line = conversion.line;
  const std::size_t parts = conversion.segments.size();
  TemporaryFiles temporary;
  if (!temporary.Make(line.output, parts + 1)) return std::nullopt;

  sigset_t ending;
  ::sigemptyset(&ending);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::sigaddset(&ending, signal);
  ::sigprocmask(SIG_BLOCK, &ending, nullptr);
  const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) {
    ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);  // ffmpeg would inherit the mask
    return std::nullopt;
  }

  // The output is made at once, as a single run does, so that a folder that
  // cannot take it fails the conversion before the work.
  const int output = ::open(line.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (output < 0) {
    std::fprintf(stderr, "%s: %s\n", line.output.c_str(), std::strerror(errno));
    return kFailed;
  }
  ::close(output);
  const auto failed = [&](Runs::Outcome outcome) {
    ::unlink(line.output.c_str());
    return outcome == Runs::Outcome::kSignalled ? kSignalled : kFailed;
  };

  const double rate = ReadFrameRate(line.frameRate)->PerSecond();
  std::vector<double> lengths;
  for (const Segment& segment : conversion.segments)
    lengths.push_back(segment.end.value_or(conversion.seconds) - segment.start.value_or(0));
  SegmentProgress progress(lengths, rate);
  ProgressReport report(progress);
  // Each run writes its file by name rather than as a pipe, so that a format
  // that goes back to complete what it wrote (MP4's index) can.
  {
    Runs encoding(signals, &report);
    for (std::size_t k = 0; k < parts; ++k) {
      const std::string name =
          "part " + std::to_string(k + 1) + " of " + std::to_string(parts) + " of the picture";
      if (!encoding.Start(
              name, ffmpeg,
              VideoSegmentArguments(line, conversion.segments[k], conversion.clock, ProcFile(3)),
              {temporary[k]}))
        break;
    }
    if (conversion.soundStart)
      encoding.Start("the sound", ffmpeg, SoundArguments(line, ProcFile(3)), {temporary[parts]});
    const Runs::Outcome outcome = encoding.Wait();
    if (outcome != Runs::Outcome::kDone) {
      encoding.EndAll();
      return failed(outcome);
    }
  }

  // The joined elementary stream is stamped from the time the single run's
  // encoder hands out its first frame, a frame before it is shown, and the
  // single run's multiplexer moves both streams later until nothing starts
  // before zero: the same moves put sound and picture where it puts them.
  // Parts in a container keep the time stamps the single run's encoder
  // gives, and the output's multiplexer moves them as it moves that run's.
  const bool elementary = line.kind->ElementaryParts();
  const SourceClock& clock = conversion.clock;
  const double firstFrame = clock.fileStart + conversion.firstFrame - clock.runStart;
  const double videoStart = std::nearbyint(firstFrame * rate) / rate - (elementary ? 1 / rate : 0);
  std::optional<std::string> sound;
  double soundStart = videoStart;
  if (conversion.soundStart) {
    sound = ProcFile(3 + static_cast<int>(parts));
    const std::optional<double> written = ProbeStartTime(ProcFile(temporary[parts]));
    if (!written) {
      std::fprintf(stderr, "lib/ffmpeg: the sound's run wrote no sound\n");
      return failed(Runs::Outcome::kFailed);
    }
    // The sound's run counts its clock from the sound's own start.
    soundStart = *written - line.kind->soundOffset + *conversion.soundStart - clock.runStart;
  }
  // A line that keeps the raw time stamps writes them as they are; the
  // others start their output at its earliest stream.
  const double earliest = line.trim || !elementary ? 0 : std::min(videoStart, soundStart);
  std::vector<std::string> videoParts;
  std::vector<int> files;
  for (std::size_t k = 0; k < parts; ++k) {
    videoParts.push_back(ProcFile(3 + static_cast<int>(k)));
    files.push_back(temporary[k]);
  }
  files.push_back(temporary[parts]);
  Runs multiplexing(signals, nullptr);
  multiplexing.Start(
      "the multiplexing", ffmpeg,
      MultiplexArguments(line, conversion.segments, clock, videoParts, videoStart - earliest, sound,
                         soundStart - earliest, CutFrames(line, rate)),
      files);
  const Runs::Outcome outcome = multiplexing.Wait();
  if (outcome != Runs::Outcome::kDone) {
    multiplexing.EndAll();
    return failed(outcome);
  }
  report.Show(true);
  return 0;
}

}  // namespace converter
