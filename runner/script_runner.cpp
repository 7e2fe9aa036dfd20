#include "runner/script_runner.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/machine.h"
#include "platform/process_runner.h"
#include "platform/real_file_system.h"
#include "platform/regular_file.h"
#include "runner/cache_key.h"
#include "runner/content_hash.h"
#include "runner/conversion_cache.h"
#include "runner/convert_batch.h"
#include "runner/decoder_hint.h"
#include "runner/derived_record.h"
#include "runner/image_magick.h"
#include "runner/job.h"
#include "runner/jpeg_size.h"
#include "runner/memory_estimate.h"
#include "runner/script_line.h"
#include "runner/script_lock.h"
#include "runner/shared_decode.h"
#include "runner/upright_fit.h"
#include "text/codepage.h"
#include "text/path.h"

namespace quillmora {
namespace {

constexpr size_t kLongestName = 255;  // the longest file name on the usual file systems of both systems

// The last separator of a path the runner made: "/" on POSIX, "\" (or "/") on Windows.
size_t LastSeparator(std::string_view path) { return path.find_last_of(WindowsPaths() ? "\\/" : "/"); }

std::string FileNameOf(std::string_view path) {
  const size_t separator = LastSeparator(path);
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    // The interpreter drops every CR, not only the one in front of the LF.
    std::erase(line, '\r');
    lines.push_back(std::move(line));
  }
  return lines;
}

// ---- The commands ----

std::string TrimRight(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

constexpr std::string_view kTemporaryMark = ".quillmora-tmp";

// ".jpg" of "a_t.jpg"; empty for "out" and ".profile".
std::string Extension(std::string_view path) {
  const std::string_view name = path.substr(LastSeparator(path) + 1);
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0 ? std::string(name.substr(dot)) : "";
}

// ".NAME.quillmora-tmp-RUN.EXT" beside the output: hidden, so that no listing (the picture list, the overview)
// sees it, with the output's extension, from which convert takes the format, and with this run's own mark, so that
// no convert of another run (one that outlived a runner killed outright) writes into the same file.
std::string TemporaryName(const std::string& output, int line, const std::string& runMark) {
  const size_t separator = LastSeparator(output);
  const std::string folder = output.substr(0, separator + 1);
  const std::string name = output.substr(separator + 1);
  const std::string extension = Extension(name);
  const std::string mark = std::string(kTemporaryMark) + "-" + runMark;
  if (name.size() + mark.size() + extension.size() + 1 > kLongestName) {
    return folder + mark + "-" + std::to_string(line) + extension;
  }
  return folder + "." + name + mark + extension;
}

// What sets this run's hidden names apart from every other run's.
std::string RunMark() {
  const auto time = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  char mark[24];
  std::snprintf(mark, sizeof mark, "%08x", static_cast<unsigned>(std::random_device{}() ^ time ^ (time >> 32)));
  return mark;
}

bool IsTemporary(std::string_view name) {
  return name.starts_with('.') && name.find(kTemporaryMark) != std::string_view::npos;
}

// Removes the hidden files of a runner that was killed outright; holding the folder's lock, none are in use.
// `prefix` narrows it to one output's files.
void RemoveTemporaries(FileSystem& files, const std::string& folder, std::string_view prefix = {}) {
  const std::string separator = WindowsPaths() ? "\\" : "/";
  std::vector<std::string> names;
  // A folder that cannot be listed has nothing to clean up that this run could remove.
  (void)files.List(folder + "\\*", false, names);
  for (const std::string& name : names) {
    if (IsTemporary(name) && std::string_view(name).starts_with(prefix)) files.Remove(folder + separator + name);
  }
}

// convert names the files it was told to write; the user knows them by their final names.
std::string WithFinalNames(std::string text, const std::vector<Job>& jobs, const Task& task) {
  for (const size_t index : task.jobs) {
    const Job& job = jobs[index];
    for (const std::string& name : {AsOutputArgument(job.temporary), job.temporary}) {
      for (size_t place = text.find(name); place != std::string::npos;
           place = text.find(name, place + job.call.output.size())) {
        text.replace(place, name.size(), job.call.output);
      }
    }
  }
  return text;
}

// How a line ended: `errors` when it made no picture; else `warning` holds what convert said while it made it
// (a truncated JPEG: "Premature end of JPEG file", the lower part grey).
struct LineOutcome {
  std::string errors;
  std::string warning;
};

// How the job of a convert that ended so went; `stderrText` is what convert said, with the final names.
LineOutcome EndOf(FileSystem& files, const ProcessEnd& end, const Job& job, const std::string& stderrText) {
  const std::string& temporary = job.temporary;
  std::string errors;
  if (end.signal != 0) {
    errors = "convert was ended by signal " + std::to_string(end.signal);
    if (!stderrText.empty()) errors = stderrText + "\n" + errors;
  } else if (end.code != 0) {
    errors = stderrText.empty() ? "convert ended with exit status " + std::to_string(end.code) : stderrText;
  } else if (!files.Exists(temporary)) {
    // A zero exit status with nothing written does happen: a picture of several frames (a GIF named x.jpg) is
    // written as NAME-0.EXT, NAME-1.EXT and so on, none of them the picture the pages show.
    errors = stderrText.empty() ? "convert wrote no output file" : stderrText;
    const size_t separator = LastSeparator(temporary);
    const std::string name = temporary.substr(separator + 1);
    RemoveTemporaries(files, temporary.substr(0, separator),
                      name.substr(0, name.size() - Extension(job.call.output).size()) + "-");
    return {errors, ""};
  } else if (const FileResult renamed = files.Rename(temporary, job.call.output); !renamed.Ok()) {
    errors = "cannot name the picture " + job.call.output + ": " + renamed.reason;
  } else {
    return {"", stderrText};
  }
  files.Remove(temporary);
  return {errors, ""};
}

// ---- The steps of a run ----

// One script of a run: what became of it, its folder's lock, its lines in the run's pool, and its folder's record
// of what made the derived pictures.
struct ScriptRun {
  ScriptResult result;
  ScriptLock lock;
  LineContext context;
  bool askedFont = false;  // a line asked for the Arial substitute
  size_t jobs = 0;         // its understood lines
  bool pooled = false;     // read, understood and locked: its lines run in the pool
  std::string recordPath;  // where its folder's record is; empty: none is used (no cache, no lock held)
  DerivedRecord record;    // as it was before the run
};

// A picture the lines read, as planning found it.
struct PictureState {
  size_t index = 0;  // counted from 0 in the order of first use
  PictureHead head;
  std::string identity;  // the file's identity as its head was read (or as its record has it)
  std::string hash;      // its content hash, when its record vouches for it
};

// The picture's head from its folder's record when the picture is still the one recorded, so that a rerun reads
// neither its head nor its bytes; else read from the picture.
void ReadPicture(const std::string& input, const ScriptRun& script, PictureState& picture) {
  if (!script.recordPath.empty()) {
    const auto recorded = script.record.photos.find(FileNameOf(input));
    if (recorded != script.record.photos.end() && FileIdentity(input) == recorded->second.identity) {
      picture.head = {"", recorded->second.format, recorded->second.header};
      picture.identity = recorded->second.identity;
      picture.hash = recorded->second.hash;
      return;
    }
  }
  picture.head = ReadPictureHead(input, &picture.identity);
}

// Reads the script's bytes (a regular file only: a FIFO would keep the runner waiting); false, with the message in
// `result`, when it cannot be read.
bool ReadScript(FileSystem& files, const std::string& path, std::string& bytes, ScriptResult& result) {
  const FileResult read = files.ReadFile(path, bytes);
  if (read.Ok()) return true;
  // The runner's own reasons are in lower case after the path, as its other messages are.
  result.messages.push_back(
      {0, path, read.status == FileResult::Status::NotRegularFile ? "not a regular file" : read.reason});
  return false;
}

// What the lines are read against; false, with the message in `result`, when the script's folder is unknown.
// `font` is the Arial substitute, looked for once a line of any script asked for it; `asked` turns true when a line
// of this script did.
bool MakeLineContext(const std::string& path, const std::string& nativePath, LineContext& context,
                     std::optional<ArialSubstitute>& font, bool& asked, ScriptResult& result) {
  context.variable = EnvironmentVariable;
  context.windowsPaths = WindowsPaths();
  std::string reason;
  // Relative names are the script's folder's, and no line reaches beyond it.
  context.workingFolder = ScriptFolder(nativePath, reason);
  if (context.workingFolder.empty()) {
    result.messages.push_back({0, path, "its folder cannot be read: " + reason});
    return false;
  }
  // Asked once per folder text: every line of a script names the same folder, and a library has thousands of lines.
  context.sameFolder = [folder = context.workingFolder,
                        known = std::make_shared<std::map<std::string, bool>>()](const std::string& other) {
    const auto [entry, added] = known->try_emplace(other, false);
    if (added) entry->second = SameFolder(other, folder);
    return entry->second;
  };
  // Looked for once, and only when a line asks for it.
  context.arialSubstitute = [&font, &asked]() {
    asked = true;
    if (!font) font = FindArialSubstitute();
    return font->file;
  };
  return true;
}

// One job per understood line; the refused ones are counted as skipped, with their reason.
std::vector<Job> ParseLines(const std::string& bytes, const LineContext& context, ScriptResult& result) {
  std::vector<Job> jobs;
  bool noFont = false;
  const std::vector<std::string> lines = Lines(Decode(bytes, Codepage::Cp850));
  jobs.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    ScriptLine line = ParseScriptLine(lines[i], context);
    if (line.kind == ScriptLine::Kind::Refused) {
      ++result.skipped;
      result.messages.push_back({number, "", "not run: " + line.reason});
    } else if (line.kind == ScriptLine::Kind::Call) {
      noFont = noFont || line.call.noFont;
      Job& job = jobs.emplace_back();
      job.line = number;
      job.call = std::move(line.call);
    }
  }
  if (noFont) {
    result.hints.push_back(
        "no Arial-compatible font found (package fonts-liberation): the copyright is drawn in ImageMagick's "
        "default font");
  }
  return jobs;
}

// Stops the earlier conversion in the script's folder and takes its lock, before anything is written. When that
// runner did not end, every job counts as failed and the lock's state is NotEnded: the run must not go on.
ScriptLock LockFolder(const std::string& nativePath, const std::string& lockFolder, const ProcessRunner& processes,
                      FileSystem& files, size_t jobs, ScriptResult& result) {
  ScriptLock lock = LockScriptFolder(nativePath, lockFolder, [&processes] { return processes.Stopped(); });
  if (lock.state == ScriptLock::State::Held) {
    RemoveTemporaries(files, lock.folder);
  } else if (lock.state == ScriptLock::State::NoLock) {
    result.hints.push_back("the conversion runs without the folder's lock, so an earlier one there is not stopped: " +
                           lock.reason);
  } else if (lock.state == ScriptLock::State::NotEnded) {
    result.failed += static_cast<int>(jobs);
    result.messages.push_back({0, "", lock.reason});
  }
  return lock;
}

// Why a line fails before any convert reads its picture.
std::string Refusal(const PictureHead& head, const std::string& input) {
  if (head.refusal == kNoRegularFile || head.format == PictureFormat::None) {
    return head.refusal + ": " + FileNameOf(input);
  }
  return "cannot read " + FileNameOf(input) + ": " + head.refusal;
}

// Fills in what each job needs to run: which picture it reads, its decoder (by the picture's first bytes), its
// resize fitted to the picture upright, its decoder hint and memory, all from the picture's head (read once per
// picture), and its hidden name; then how many run at once within what memory. A picture no convert may read fails its
// lines here. ImageMagick's limits are asked of it (in `folder`) when the first JPEG needs them. Ends early when the
// run is stopped.
void PlanJobs(RunPlan& plan, const RunScriptOptions& options, ProcessRunner& processes, const std::string& folder,
              const std::vector<ScriptRun>& scripts, std::map<std::string, PictureState>& pictures) {
  std::optional<PictureLimits> limits;
  const std::string runMark = RunMark();
  for (Job& job : plan.jobs) {
    if (processes.Stopped()) return;
    auto [entry, isNew] = pictures.try_emplace(job.call.input, PictureState{pictures.size(), {}, {}, {}});
    if (isNew) ReadPicture(job.call.input, scripts[job.script], entry->second);
    const PictureHead& head = entry->second.head;
    job.picture = entry->second.index;
    job.temporary = TemporaryName(job.call.output, job.line, runMark);
    if (!head.refusal.empty()) {
      job.refusal = Refusal(head, job.call.input);
      continue;
    }
    // The decoder the first bytes show: never one that ImageMagick would guess from the content (SVG, MVG, text),
    // and a drive letter ("C:") is never taken for a format.
    job.call.arguments[job.call.inputIndex] = DecoderPrefix(head.format) + job.call.input;
    const std::optional<JpegHeader>& header = head.header;
    if (header && header->quarterTurned) FitUpright(job.call);
    job.written = job.call;
    if (!header) {
      job.memoryNeed = MemoryNeedUnknown();
      continue;
    }
    job.pictureSize = header->size;
    job.quarterTurned = header->quarterTurned;
    if (!limits) limits = ImageMagickLimits(plan.program, processes, folder);
    // A hint would let a picture past ImageMagick's limits that it refuses at full size.
    job.withinLimits = limits->Allow(header->size);
    const PictureSize decoded =
        job.withinLimits ? AddDecoderHint(job.call, header->size, header->quarterTurned) : header->size;
    job.decoderBuffers = DecoderBuffers(*header);
    job.memoryNeed = MemoryNeed(decoded) + job.decoderBuffers;
  }
  plan.pictures = pictures.size();
  plan.concurrency = options.concurrency > 0 ? options.concurrency : ProcessorCount();
  plan.memory = options.memory > 0 ? options.memory : HalfOfPhysicalMemory();
}

// ---- The conversion cache ----

std::string CacheNotWritten(const std::string& folder, const std::string& reason) {
  return "the conversion cache " + folder + " cannot be written: " + reason + ": converted without storing";
}

// The run's use of the conversion cache.
struct CacheUse {
  ConversionCache store;
  CacheKeys keys;
  bool stored = false;
};

// The cache the options name, keyed for this ImageMagick; nullopt when there is none, or (with a hint) when
// ImageMagick does not tell its version.
std::optional<CacheUse> OpenCache(const RunScriptOptions& options, const RunPlan& plan, ProcessRunner& processes,
                                  std::vector<std::string>& hints) {
  if (options.cacheFolder.empty()) return std::nullopt;
  ConversionCache store(options.cacheFolder, options.cacheLimit);
  std::string reason;
  const std::string scratch = store.MakeScratchFolder(reason);
  if (scratch.empty()) {
    hints.push_back(CacheNotWritten(options.cacheFolder, reason));
    return std::nullopt;
  }
  std::string version = ImageMagickVersion(plan.program, processes, scratch, reason);
  store.RemoveScratchFolder(scratch);
  if (version.empty()) {
    if (!processes.Stopped()) {
      hints.push_back("the conversion cache is not used: ImageMagick gave no version: " + reason);
    }
    return std::nullopt;
  }
  return CacheUse{std::move(store), CacheKeys(std::move(version))};
}

// Whether the job's picture is in place already: its folder's record says it was made the way it is made now, and
// its file is still the one made then.
bool Kept(const Job& job, const ScriptRun& script) {
  if (script.recordPath.empty() || job.cacheKey.empty()) return false;
  const auto recorded = script.record.outputs.find(FileNameOf(job.call.output));
  return recorded != script.record.outputs.end() && recorded->second.key == job.cacheKey &&
         FileIdentity(job.call.output) == recorded->second.identity;
}

// Whether a full run makes the photo's pictures (the jobs, indexes into the plan's) from one decode. Such a picture
// depends on the other line too (the size of the decode), so its key is made of both lines' keys: neither the cache
// nor the record then stands in a picture made alone, which may come out a little otherwise.
bool OneDecode(const RunPlan& plan, const std::vector<size_t>& jobs) {
  if (jobs.size() != 2) return false;
  const Job& first = plan.jobs[jobs[0]];
  const Job& second = plan.jobs[jobs[1]];
  return first.pictureSize && first.withinLimits &&
         ShareDecode(first.written, second.written, *first.pictureSize, first.quarterTurned).has_value();
}

// Leaves the pictures in place that are there already as they are made now, and puts the ones the cache holds in
// place, each as a copy under the job's hidden name and then its own, as a convert's; those jobs are done. The
// others keep their keys for storing what they make. Where a full run makes a photo's two pictures from one decode,
// both are kept or taken, or neither, so that they still come from one decode.
void TakeFromCache(RunPlan& plan, CacheUse& cache, const std::vector<ScriptRun>& scripts,
                   const ProcessRunner& processes, FileSystem& files) {
  std::vector<std::vector<size_t>> perPicture(plan.pictures);
  for (size_t i = 0; i < plan.jobs.size(); ++i) {
    if (processes.Stopped()) return;
    Job& job = plan.jobs[i];
    if (!job.refusal.empty()) continue;
    job.cacheKey = cache.keys.For(job.call);
    perPicture[job.picture].push_back(i);
  }
  for (const std::vector<size_t>& jobs : perPicture) {
    if (processes.Stopped()) return;
    const bool oneDecode = OneDecode(plan, jobs);
    if (oneDecode && !plan.jobs[jobs[0]].cacheKey.empty() && !plan.jobs[jobs[1]].cacheKey.empty()) {
      const std::string both =
          std::string("one decode") + '\0' + plan.jobs[jobs[0]].cacheKey + '\0' + plan.jobs[jobs[1]].cacheKey + '\0';
      plan.jobs[jobs[0]].cacheKey = ContentHash(both + "first");
      plan.jobs[jobs[1]].cacheKey = ContentHash(both + "second");
    }
    // At most a photo's pictures are held at once.
    std::vector<std::optional<std::string>> found(jobs.size());
    bool all = true;
    for (size_t k = 0; k < jobs.size(); ++k) {
      Job& job = plan.jobs[jobs[k]];
      if (job.cacheKey.empty()) {
        all = false;
      } else if (Kept(job, scripts[job.script])) {
        job.cached = job.kept = true;
      } else {
        found[k] = cache.store.Find(job.cacheKey);
        all = all && found[k].has_value();
      }
    }
    for (size_t k = 0; k < jobs.size(); ++k) {
      Job& job = plan.jobs[jobs[k]];
      if (oneDecode && !all) {
        job.cached = job.kept = false;
        continue;
      }
      if (!found[k]) continue;
      if (files.WriteNewFile(job.temporary, *found[k]).Ok() && files.Rename(job.temporary, job.call.output).Ok()) {
        job.cached = true;
      } else {
        files.Remove(job.temporary);  // converted instead, which then says what is wrong with the folder
      }
    }
  }
}

// Stores a picture a job has just made; says once (to the job's script) when the store cannot be written. Returns
// whether the picture was made of the bytes its key names, so that its record may name the key.
bool StoreInCache(FileSystem& files, CacheUse& cache, const Job& job, ScriptResult& result) {
  // Changed while it was converted: what was made may be of other bytes than the key's.
  if (job.cacheKey.empty() || !cache.keys.Unchanged(job.call.input)) return false;
  std::string picture;
  if (!files.ReadFile(job.call.output, picture).Ok()) return true;
  if (const std::string reason = cache.store.Store(job.cacheKey, picture); !reason.empty()) {
    result.hints.push_back(CacheNotWritten(cache.store.Folder(), reason));
  }
  cache.stored = true;
  return true;
}

// ---- The record of the derived pictures ----

// The record's file for the script's folder, and what it holds; only with a cache (the keys) and while the
// folder's lock is held, so that no other run writes the folder or the record meanwhile.
void OpenRecord(const RunScriptOptions& options, ScriptRun& script) {
  if (options.cacheFolder.empty() || options.recordFolder.empty() || script.lock.state != ScriptLock::State::Held) {
    return;
  }
  script.recordPath = DerivedRecordPath(options.recordFolder, script.context.workingFolder);
  if (!script.recordPath.empty()) script.record = ReadDerivedRecord(script.recordPath);
}

// Writes the folder's record anew once its lines have ended: each picture this run made of unchanged bytes, took
// from the cache or kept, with its file as it is now, and each picture read whose hash was taken. A picture the old
// record names that this run did not make or keep goes when its file is still the one made then: the gallery run
// kept it, a full run would have left none (no line makes it any more, or its line failed or was not done).
void RecordDerived(ScriptRun& script, size_t index, const RunPlan& plan,
                   const std::map<std::string, PictureState>& pictures, const std::vector<bool>& made,
                   const CacheKeys* keys, FileSystem& files) {
  DerivedRecord next;
  for (size_t i = 0; i < plan.jobs.size(); ++i) {
    const Job& job = plan.jobs[i];
    if (job.script != index) continue;
    const std::string name = FileNameOf(job.call.output);
    if (job.kept) {
      // Its file was found as recorded just before.
      next.outputs[name] = script.record.outputs.at(name);
    } else if (job.cached || made[i]) {
      if (std::string identity = FileIdentity(job.call.output); !identity.empty()) {
        next.outputs[name] = {job.cacheKey, std::move(identity)};
      }
    }
    const auto picture = pictures.find(job.call.input);
    if (!keys || picture == pictures.end() || !picture->second.head.refusal.empty()) continue;
    auto [hash, identity] = keys->HashOf(job.call.input);
    if (hash.empty() || identity != picture->second.identity) continue;
    next.photos[FileNameOf(job.call.input)] = {std::move(identity), std::move(hash), picture->second.head.format,
                                               picture->second.head.header};
  }
  const std::string separator = WindowsPaths() ? "\\" : "/";
  for (const auto& [name, output] : script.record.outputs) {
    if (next.outputs.contains(name)) continue;
    const std::string path = script.context.workingFolder + separator + name;
    if (FileIdentity(path) == output.identity) files.Remove(path);
  }
  if (next == script.record) return;
  if (const std::string reason = WriteDerivedRecord(script.recordPath, next); !reason.empty()) {
    script.result.hints.push_back("the record of the derived pictures " + script.recordPath +
                                  " cannot be written: " + reason + ": the next run makes them again");
  }
}

// ---- The converts ----

// One convert per job that is left, except where a picture's thumbnail and copy come from one decode.
void PlanTasks(RunPlan& plan) {
  std::vector<std::vector<size_t>> perPicture(plan.pictures);
  for (size_t i = 0; i < plan.jobs.size(); ++i) {
    if (!plan.jobs[i].cached && plan.jobs[i].refusal.empty()) perPicture[plan.jobs[i].picture].push_back(i);
  }
  const auto withTemporary = [&](std::vector<std::string> arguments, size_t outputIndex, size_t job) {
    arguments[outputIndex] = AsOutputArgument(plan.jobs[job].temporary);
    return arguments;
  };
  std::vector<bool> planned(plan.jobs.size(), false);
  for (size_t i = 0; i < plan.jobs.size(); ++i) {
    const Job& job = plan.jobs[i];
    if (job.cached || !job.refusal.empty() || planned[i]) continue;
    const std::vector<size_t>& open = perPicture[job.picture];
    if (open.size() == 2 && open[0] == i && job.pictureSize && job.withinLimits) {
      const size_t other = open[1];
      if (std::optional<SharedDecode> shared =
              ShareDecode(job.written, plan.jobs[other].written, *job.pictureSize, job.quarterTurned)) {
        std::vector<std::string> arguments = withTemporary(shared->arguments, shared->outputIndex[0], i);
        arguments = withTemporary(std::move(arguments), shared->outputIndex[1], other);
        plan.tasks.push_back({{i, other},
                              std::move(arguments),
                              job.call.input,
                              MemoryNeedShared(shared->decoded) + job.decoderBuffers,
                              true,
                              {}});
        planned[other] = true;
        continue;
      }
    }
    plan.tasks.push_back(
        {{i}, withTemporary(job.call.arguments, job.call.outputIndex, i), job.call.input, job.memoryNeed, false, {}});
  }
  plan.tasks = BatchTasks(std::move(plan.tasks), plan.concurrency);
}

// Runs the tasks, at most `plan.concurrency` at once and within `plan.memory`, and collects every failure; the
// cached jobs count as done first. `made` is called for each picture a convert made without a warning (one it warned
// about is not kept for a rerun, which would not hear the warning again). A stop ends the running
// ones and leaves the rest undone. Each line's outcome goes to its script's result.
void Execute(RunPlan& plan, ProcessRunner& processes, FileSystem& files, const ScriptProgressCallback& progress,
             const std::function<void(size_t)>& made, std::vector<ScriptRun>& scripts) {
  std::vector<Job>& jobs = plan.jobs;
  std::vector<Task>& tasks = plan.tasks;
  SetConvertEnvironment(processes, plan.concurrency > 1 && tasks.size() > 1);

  size_t next = 0;
  uint64_t inUse = 0;
  int linesDone = 0;
  int picturesDone = 0;
  std::vector<int> openPerPicture(plan.pictures, 0);
  std::vector<int> openPerScript(scripts.size(), 0);
  for (const Job& job : jobs) {
    ++openPerPicture[job.picture];
    ++openPerScript[job.script];
  }
  int scriptsDone = static_cast<int>(std::ranges::count(openPerScript, 0));
  const int lines = static_cast<int>(jobs.size());

  auto report = [&](size_t index, bool started, const LineOutcome& outcome) {
    if (!progress) return;
    const ConvertCall& call = jobs[index].call;
    progress({linesDone, lines, picturesDone, static_cast<int>(plan.pictures), FileNameOf(call.output),
              FileNameOf(call.input), started, !started && outcome.errors.empty(), !outcome.warning.empty(),
              jobs[index].cached, jobs[index].script, scriptsDone, static_cast<int>(scripts.size())});
  };
  auto finish = [&](size_t index, const LineOutcome& outcome) {
    const Job& job = jobs[index];
    ScriptResult& result = scripts[job.script].result;
    const std::string file = FileNameOf(job.call.output);
    if (!outcome.errors.empty()) {
      ++result.failed;
      result.messages.push_back({job.line, file, outcome.errors});
    } else {
      ++result.done;
      if (job.cached) ++result.cached;
      if (!outcome.warning.empty()) result.warnings.push_back({job.line, file, outcome.warning});
    }
    ++linesDone;
    if (--openPerPicture[job.picture] == 0) ++picturesDone;
    if (--openPerScript[job.script] == 0) ++scriptsDone;
    report(index, false, outcome);
  };

  // Which picture of several failed, or what was said of which, only each one's own convert can tell; they also
  // start where the joined command line is too long for the system.
  auto runPartsAlone = [&](size_t index) {
    for (const size_t job : tasks[index].jobs) files.Remove(jobs[job].temporary);
    std::vector<Task> parts = std::move(tasks[index].parts);
    for (Task& part : parts) tasks.push_back(std::move(part));
  };

  for (size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].cached) finish(i, {});
    if (!jobs[i].refusal.empty()) finish(i, {jobs[i].refusal, ""});
  }
  while ((next < tasks.size() || processes.Running() > 0) && !processes.Stopped()) {
    while (processes.Running() < plan.concurrency && next < tasks.size() &&
           (processes.Running() == 0 || inUse + tasks[next].memoryNeed <= plan.memory)) {
      const size_t index = next++;
      const Task& task = tasks[index];
      std::vector<std::string> argv = plan.program;
      argv.insert(argv.end(), task.arguments.begin(), task.arguments.end());
      if (const std::string reason = processes.Start(index, argv, InputFolder(task.input)); !reason.empty()) {
        if (!task.parts.empty()) {
          runPartsAlone(index);
        } else {
          for (const size_t job : task.jobs) finish(job, {reason, ""});
        }
        continue;
      }
      inUse += task.memoryNeed;
      // Several pictures are made one after the other: the first is the one in the making.
      for (const size_t job : task.parts.empty() ? task.jobs : task.parts.front().jobs) report(job, true, {});
    }
    if (processes.Running() == 0) continue;

    const std::optional<ProcessEnd> end = processes.WaitForOne();
    if (!end) continue;
    const Task& task = tasks[end->id];
    inUse -= task.memoryNeed;
    if (!task.parts.empty() && (end->signal != 0 || end->code != 0 || !TrimRight(end->message).empty())) {
      runPartsAlone(end->id);
      continue;
    }
    const std::string stderrText = WithFinalNames(TrimRight(end->message), jobs, task);
    for (const size_t job : task.jobs) {
      const LineOutcome outcome = EndOf(files, *end, jobs[job], stderrText);
      if (outcome.errors.empty() && outcome.warning.empty() && made) made(job);
      finish(job, outcome);
    }
  }

  if (!processes.Stopped()) return;
  // Stopped: end what runs, and leave nothing half-written behind. What is left undone Summarise counts.
  for (const size_t index : processes.EndAll()) {
    for (const size_t job : tasks[index].jobs) files.Remove(jobs[job].temporary);
  }
}

// Counts what a stop left undone, names the signal, and puts the messages in line order.
void Summarise(const ProcessRunner& processes, size_t jobs, ScriptResult& result) {
  if (processes.Stopped() && !result.stopped) {
    result.stopped = true;
    result.notDone = static_cast<int>(jobs) - result.done - result.failed;
  }
  result.signal = processes.Signal();
  for (std::vector<ScriptMessage>* list : {&result.messages, &result.warnings}) {
    std::stable_sort(list->begin(), list->end(),
                     [](const ScriptMessage& a, const ScriptMessage& b) { return a.line < b.line; });
  }
}

}  // namespace

std::string ProgressText(const ScriptProgress& progress) {
  return std::to_string(progress.linesDone) + " / " + std::to_string(progress.lines) + " " + progress.file;
}

namespace {

std::string WithPlace(const ScriptMessage& message, std::string_view kind) {
  std::string text;
  if (message.line > 0) text = "line " + std::to_string(message.line);
  if (!message.file.empty()) text += (text.empty() ? "" : ", ") + message.file;
  if (!text.empty()) text += ": ";
  text += kind;
  for (char c : message.text) {
    text += c;
    if (c == '\n') text += "  ";
  }
  return text;
}

}  // namespace

std::string MessageText(const ScriptMessage& message) { return WithPlace(message, ""); }

std::string WarningText(const ScriptMessage& warning) { return WithPlace(warning, "warning: "); }

std::string SummaryText(const ScriptResult& result) {
  std::string text = std::to_string(result.done) + " done";
  std::string details;
  if (result.cached > 0) details = std::to_string(result.cached) + " from the cache";
  if (!result.warnings.empty()) {
    details += (details.empty() ? "" : ", ") + std::to_string(result.warnings.size()) + " with warnings";
  }
  if (!details.empty()) text += " (" + details + ")";
  text += ", " + std::to_string(result.failed) + " failed, " + std::to_string(result.skipped) + " skipped";
  if (result.stopped) text += ", " + std::to_string(result.notDone) + " not done: stopped";
  return text;
}

ScriptResult RunScript(const std::string& path, const RunScriptOptions& options,
                       const ScriptProgressCallback& progress) {
  return RunScripts({path}, options, progress).front();
}

ScriptResult RunScript(const std::string& path, const RunScriptOptions& options, const ScriptProgressCallback& progress,
                       ProcessRunner& processes, FileSystem& files) {
  return RunScripts({path}, options, progress, processes, files).front();
}

std::vector<ScriptResult> RunScripts(const std::vector<std::string>& paths, const RunScriptOptions& options,
                                     const ScriptProgressCallback& progress) {
  // From the start, so that a stop asked for at once is not lost.
  ProcessSet processes;
  RealFileSystem files(RealFileSystem::Hidden::Listed);
  return RunScripts(paths, options, progress, processes, files);
}

std::vector<ScriptResult> RunScripts(const std::vector<std::string>& paths, const RunScriptOptions& options,
                                     const ScriptProgressCallback& progress, ProcessRunner& processes,
                                     FileSystem& files) {
  // Never resized: each script's line context refers to its own flag.
  std::vector<ScriptRun> scripts(paths.size());
  std::optional<ArialSubstitute> font;
  RunPlan plan;
  for (size_t index = 0; index < paths.size(); ++index) {
    ScriptRun& script = scripts[index];
    ScriptResult& result = script.result;
    const std::string nativePath = NativePath(paths[index]);
    std::string bytes;
    if (!ReadScript(files, paths[index], bytes, result) ||
        !MakeLineContext(paths[index], nativePath, script.context, font, script.askedFont, result)) {
      continue;
    }
    std::vector<Job> jobs = ParseLines(bytes, script.context, result);
    script.jobs = jobs.size();
    script.lock = LockFolder(nativePath, options.lockFolder, processes, files, jobs.size(), result);
    if (script.lock.state == ScriptLock::State::NotEnded) continue;
    script.pooled = true;
    OpenRecord(options, script);
    for (Job& job : jobs) {
      job.script = index;
      plan.jobs.push_back(std::move(job));
    }
  }
  for (ScriptRun& script : scripts) {
    if (script.askedFont && font && !font->file.empty() && !font->sameMetrics) {
      script.result.hints.push_back(
          "no Arial-compatible font found (package fonts-liberation): the copyright is drawn in " + font->family +
          " (" + font->file + ")");
    }
  }

  std::map<std::string, PictureState> pictures;
  std::optional<CacheUse> cache;
  std::vector<bool> made;
  if (!plan.jobs.empty() && !processes.Stopped()) {
    plan.program = ImageMagickCommandLine(options);
    if (plan.program.empty()) {
      for (ScriptRun& script : scripts) {
        if (!script.pooled || script.jobs == 0) continue;
        script.result.failed += static_cast<int>(script.jobs);
        script.result.noImageMagick = true;
        script.result.messages.push_back({0, "", NoImageMagick()});
      }
    } else {
      PlanJobs(plan, options, processes, scripts[plan.jobs.front().script].context.workingFolder, scripts, pictures);
      if (!processes.Stopped()) {
        // What concerns the cache concerns every script that has lines.
        std::vector<std::string> hints;
        cache = OpenCache(options, plan, processes, hints);
        for (ScriptRun& script : scripts) {
          if (script.pooled && script.jobs > 0)
            script.result.hints.insert(script.result.hints.end(), hints.begin(), hints.end());
        }
      }
      if (cache) {
        // The pictures the records vouch for are not read again.
        for (const auto& [input, picture] : pictures) {
          if (!picture.hash.empty()) cache->keys.Known(input, picture.identity, picture.hash);
        }
        TakeFromCache(plan, *cache, scripts, processes, files);
      }
      made.assign(plan.jobs.size(), false);
      if (!processes.Stopped()) {
        PlanTasks(plan);
        Execute(
            plan, processes, files, progress,
            [&](size_t index) {
              const Job& job = plan.jobs[index];
              if (cache) made[index] = StoreInCache(files, *cache, job, scripts[job.script].result);
            },
            scripts);
      }
    }
  }
  made.resize(plan.jobs.size(), false);
  for (size_t index = 0; index < scripts.size(); ++index) {
    if (!scripts[index].recordPath.empty()) {
      RecordDerived(scripts[index], index, plan, pictures, made, cache ? &cache->keys : nullptr, files);
    }
  }
  if (cache && cache->stored) cache->store.Trim();
  std::vector<ScriptResult> results;
  results.reserve(scripts.size());
  for (ScriptRun& script : scripts) {
    ScriptResult& result = script.result;
    if (script.pooled) {
      Summarise(processes, script.jobs, result);
      // Asked while the lock is still held: a newer run waits for it until this run has given it up.
      result.superseded = result.signal != 0 && script.lock.otherWaits && script.lock.otherWaits();
    }
    results.push_back(std::move(result));
  }
  return results;
}

}  // namespace quillmora
