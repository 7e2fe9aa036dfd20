#pragma once
// What the runner has planned for a script before it runs anything: one job per understood line, with its files,
// its arguments and what it is expected to take. Planning fills it in, executing works through it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/jpeg_size.h"
#include "runner/script_line.h"

namespace quillmora {

/// One convert line as it will be run.
struct Job {
  int line = 0;             ///< the script line, counted from 1
  size_t script = 0;        ///< which script of the run, counted from 0
  ConvertCall call;         ///< input, output and arguments, the decoder hint added by planning
  std::string temporary;    ///< the hidden name convert writes to, renamed to `call.output` when it succeeded
  uint64_t memoryNeed = 0;  ///< memory it is expected to need, in bytes
  size_t picture = 0;       ///< which input file, counted from 0 in the order of first use
  std::optional<PictureSize> pictureSize;  ///< the input's size from its header; nullopt when it is no JPEG
  bool withinLimits = true;     ///< the input's size is within ImageMagick's limits, so a decoder hint may scale it
  bool quarterTurned = false;   ///< the input's orientation tag turns it a quarter (JpegHeader::quarterTurned)
  uint64_t decoderBuffers = 0;  ///< what the decoder holds besides the picture (DecoderBuffers)
  std::string refusal;          ///< why the line fails without a convert (no regular file, no picture); empty: it runs
  ConvertCall written;   ///< the call as the script has it (FitUpright applied) with its decoder, before planning
                         ///< adds the hint
  std::string cacheKey;  ///< its picture's key in the conversion cache; empty: converted and not stored
  bool cached = false;   ///< its picture came from the conversion cache before anything ran, or was kept
  bool kept = false;     ///< its picture was in place already as its folder's record says: nothing was written
};

/// One convert: a job alone, the two jobs of a picture made from one decode (ShareDecode), or several such
/// pictures one after the other (BatchTasks).
struct Task {
  std::vector<size_t> jobs;            ///< indexes into RunPlan::jobs, in line order
  std::vector<std::string> arguments;  ///< after the program; the outputs are the jobs' hidden names
  std::string input;                   ///< the picture it reads (the first one, for several)
  uint64_t memoryNeed = 0;             ///< memory it is expected to need, in bytes
  bool oneDecode = false;              ///< a picture's two jobs from one decode, which may join others
  std::vector<Task> parts;             ///< for several pictures: each one's own task
};

/// A script run ready to execute.
struct RunPlan {
  std::vector<Job> jobs;             ///< in line order
  std::vector<Task> tasks;           ///< the converts for the jobs that were not cached
  size_t pictures = 0;               ///< the distinct input files the jobs read
  std::vector<std::string> program;  ///< ImageMagick's convert: the program and the arguments before a job's own
  unsigned concurrency = 1;          ///< how many jobs run at once
  uint64_t memory = 0;               ///< memory the running jobs may need together; one always runs
};

}  // namespace quillmora
