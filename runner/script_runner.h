#pragma once
// Runs wizard.bat without the Windows command interpreter: every line the gallery writer makes becomes a call of
// the local ImageMagick, several at once; lines it does not understand are reported, never run.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process_runner.h"
#include "runner/conversion_cache.h"
#include "text/file_system.h"

namespace quillmora {

/// How a script is run; the defaults suit every caller but the tests.
struct RunScriptOptions {
  /// How many commands run at once; 0: one per processor this process may use, counted at run time.
  unsigned concurrency = 0;
  /// ImageMagick's program; empty: `convert` looked up in `searchPath`, else `magick` (on Windows as FindImageMagickOn
  /// finds it, "magick.exe convert" where only magick.exe is there).
  std::string program;
  /// Folders to look in, ":" separated (";" on Windows); empty: the PATH of the environment.
  std::string searchPath;
  /// Memory the running commands may need together, in bytes; 0: half of the machine's. One always runs.
  uint64_t memory = 0;
  /// Where the folders' lock files are; empty: FolderLock's standard folder.
  std::string lockFolder;
  /// The conversion cache's folder (DefaultCacheFolder: the user's); empty: every line converts, nothing is stored.
  std::string cacheFolder;
  /// The conversion cache's size cap in bytes.
  uint64_t cacheLimit = kDefaultCacheLimit;
  /// The folder of the records of what made each derived picture (DefaultDerivedRecordFolder: the user's); used
  /// with a conversion cache only. A picture its record vouches for (the same key, its file unchanged) stays as it
  /// is and counts as cached. Empty: no record is read or written.
  std::string recordFolder;
};

/// One line that was not converted, or (line 0) something that concerns the whole script.
struct ScriptMessage {
  int line = 0;
  std::string file;  ///< the output file's name when the line was understood; for line 0 the script, if it is one
  std::string text;  ///< convert's own message, or why the line was not run
};

/// What a script run did: the counts by line, and a message for each line that made no picture.
struct ScriptResult {
  int done = 0;                         ///< lines whose picture was made
  int cached = 0;                       ///< of those, the lines whose picture came from the conversion cache
  int failed = 0;                       ///< lines that were run (or would have been) and made nothing
  int skipped = 0;                      ///< lines that were not understood and not run
  int notDone = 0;                      ///< lines left undone because the run was stopped
  int signal = 0;                       ///< the signal (SIGTERM, SIGINT, SIGHUP) that stopped the run, 0 when none did
  bool stopped = false;                 ///< stopped by a signal or RequestStop before every line was done
  bool noImageMagick = false;           ///< no line ran: there is no ImageMagick (the first message says so)
  bool superseded = false;              ///< the signal came from a newer run in the folder, which waits to take it over
  std::vector<ScriptMessage> messages;  ///< in line order
  std::vector<ScriptMessage> warnings;  ///< convert's warnings for lines whose picture was made, in line order
  std::vector<std::string> hints;       ///< the pictures were made, but not quite as asked (the font)

  /// Whether every line made its picture.
  bool AllDone() const { return failed == 0 && skipped == 0 && notDone == 0 && !stopped && messages.empty(); }
};

/// One line that has just started or ended, for a progress display. Run with several scripts, the counts of lines
/// and pictures are over all of them.
struct ScriptProgress {
  int linesDone = 0;     ///< lines ended so far
  int lines = 0;         ///< lines to run
  int picturesDone = 0;  ///< pictures (input files) whose every line has ended
  int pictures = 0;      ///< pictures the lines read
  std::string file;      ///< the output file's name
  std::string picture;   ///< the input file's name
  bool started = false;  ///< true: the line has just started; false: it has just ended, `ok` says how
  bool ok = false;
  bool warning = false;  ///< ended with its picture made, but convert warned (see ScriptResult::warnings)
  bool cached = false;   ///< ended with its picture taken from the conversion cache, nothing converted
  size_t script = 0;     ///< which of the scripts run together the line belongs to (an index into their paths)
  int scriptsDone = 0;   ///< scripts whose every line has ended
  int scripts = 0;       ///< scripts run together
};

using ScriptProgressCallback = std::function<void(const ScriptProgress&)>;

/// "3 / 12 a_t.jpg".
std::string ProgressText(const ScriptProgress& progress);

/// "line 3, x_t.jpg: convert: ..." (further lines of convert's message indented).
std::string MessageText(const ScriptMessage& message);

/// "line 3, x_t.jpg: warning: convert: ...": the picture was made, but convert warned.
std::string WarningText(const ScriptMessage& warning);

/// "N done, N failed, N skipped", with "(N with warnings)" after the done ones when convert warned, and
/// ", N not done: stopped" when the run was stopped.
std::string SummaryText(const ScriptResult& result);

/// Reads the script at the path text (CP850, "\" as separator; a regular file only) and runs every understood line
/// (one that reads a picture of the script's own folder and writes its derived name there, see ParseScriptLine),
/// several at once within the memory cap, and waits for all of them. First it stops an earlier runner of the script's
/// folder (the folder lock). convert writes to a hidden name of this run beside the output
/// (".NAME.quillmora-tmp-RUN.EXT"), which becomes the output's name only when convert succeeded; a failed or stopped
/// line leaves no file. SIGTERM, SIGINT and SIGHUP (on Windows: Ctrl+C, Ctrl+Break, closing the console, and a newer
/// runner's request) stop the run: the running commands are ended, their files removed, and `signal` is set. Never
/// throws: an unreadable script, a missing ImageMagick and every failed line are in the result. `progress` is called
/// on this thread when a line starts and when it ends. One RunScript at a time in a process.
[[nodiscard]] ScriptResult RunScript(const std::string& path, const RunScriptOptions& options = {},
                                     const ScriptProgressCallback& progress = {});

/// RunScript with the programs started by `processes` and the files read, written, renamed and removed by `files`
/// (which must list hidden names: the runner's own are). A stop is what `processes` says it is; the folder's lock,
/// the pictures' heads and the conversion cache stay the system's.
[[nodiscard]] ScriptResult RunScript(const std::string& path, const RunScriptOptions& options,
                                     const ScriptProgressCallback& progress, ProcessRunner& processes,
                                     FileSystem& files);

/// RunScript for several scripts at once: the lines of all share the converts, the memory cap and the conversion
/// cache; ImageMagick is asked its version and limits once. Each script's folder lock is held while its pictures are
/// made (all are taken before the first convert starts); a lock that cannot be taken fails that script's lines
/// only, and a stop ends every script. One result per path, in the order of `paths`.
[[nodiscard]] std::vector<ScriptResult> RunScripts(const std::vector<std::string>& paths,
                                                   const RunScriptOptions& options,
                                                   const ScriptProgressCallback& progress, ProcessRunner& processes,
                                                   FileSystem& files);
[[nodiscard]] std::vector<ScriptResult> RunScripts(const std::vector<std::string>& paths,
                                                   const RunScriptOptions& options = {},
                                                   const ScriptProgressCallback& progress = {});

}  // namespace quillmora
