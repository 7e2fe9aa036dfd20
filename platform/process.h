#pragma once
// Processes and the few file and environment questions of the runner: starting programs with their stderr captured,
// waiting for any of them, stopping them all, the stop request, and starting a program that outlives this one.
// One implementation per system (process_posix.cpp, process_win32.cpp).
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stop_request.h"

namespace quillmora {

/// How one started program ended.
struct ProcessEnd {
  size_t id = 0;        ///< what the caller gave to ProcessSet::Start
  int code = 0;         ///< its exit status when `signal` is 0
  int signal = 0;       ///< the signal that ended it (POSIX), 0 when it exited
  std::string message;  ///< what it wrote to stderr (the first 16 KiB)
};

/// The programs a script run has started. From construction to destruction the stop requests (SIGTERM, SIGINT
/// and SIGHUP on POSIX; Ctrl+C, Ctrl+Break and closing the console on Windows; RequestStop on both) are
/// caught and wake WaitForOne (a stop asked for before construction is forgotten). One at a time in a process.
/// Never throws.
class ProcessSet {
 public:
  ProcessSet();
  /// Ends what still runs, as EndAll does.
  ~ProcessSet();
  ProcessSet(const ProcessSet&) = delete;
  ProcessSet& operator=(const ProcessSet&) = delete;

  /// NAME=WERT for the programs started from now on, unless the environment already sets NAME.
  void AddEnvironment(const std::string& name, const std::string& value);

  /// Starts `argv` (argv[0] a path, or on POSIX a name looked up in PATH) without a shell, in the folder
  /// `folder` when it is not empty, with stdin and stdout on the null device and stderr captured (with
  /// `withStdout` stdout too, into the same message). Returns the empty text, or the message for the line
  /// ("cannot start ...: reason").
  [[nodiscard]] std::string Start(size_t id, const std::vector<std::string>& argv, const std::string& folder,
                                  bool withStdout = false);

  /// How many started programs have not been collected by WaitForOne.
  size_t Running() const;

  /// Waits until one of the running programs has ended and returns it; nullopt when a stop was asked for (also
  /// before the call) or nothing runs.
  std::optional<ProcessEnd> WaitForOne();

  /// Ends every running program (asked first, forced after 5 s) and returns the `id` of each.
  std::vector<size_t> EndAll();

  /// Whether a stop was asked for.
  bool Stopped() const;
  /// The signal that asked for the stop (SIGINT for Ctrl+C on Windows); 0 for RequestStop or none.
  int Signal() const;

  struct Data;

 private:
  std::unique_ptr<Data> d_;
};

/// Whether standard error goes to a terminal or console, where a progress line may be rewritten in place.
bool StderrIsTerminal();

/// How many processors this process may use, at least 1.
unsigned ProcessorCount();

/// An environment variable as the command interpreter sees it (names ignore case); nullopt when not set.
std::optional<std::string> EnvironmentVariable(const std::string& name);

/// The folder that holds the file at `nativePath`, absolute and with links resolved; empty with the reason in
/// `reason` when it cannot be found out.
[[nodiscard]] std::string ScriptFolder(const std::string& nativePath, std::string& reason);

/// Whether the two paths name the same existing folder (the same file system object, whatever the text).
bool SameFolder(const std::string& a, const std::string& b);

/// Whether file names in a script line are Windows paths to this system ("\" stays, drives and UNC names).
bool WindowsPaths();

/// The font that stands for "%SystemRoot%\Fonts\arial.ttf".
struct ArialSubstitute {
  std::string file;          ///< empty when there is no font at all
  std::string family;        ///< its family name, "Liberation Sans"
  bool sameMetrics = false;  ///< Arial, or a font drawn to Arial's measures; false: whatever font the system offered
};
ArialSubstitute FindArialSubstitute();

/// Creates the file, which must not exist yet (a link there is not followed), with exactly these bytes; returns the
/// empty text or the reason. A failed write removes what it created. No flush to the disk: for files that are
/// checked when read, or remade when lost.
[[nodiscard]] std::string WriteNewFile(const std::string& path, std::string_view bytes);

/// Whether anything is at the path.
bool Exists(const std::string& path);

/// Gives the file `from` the name `to`, replacing a file there; returns the empty text or the reason.
[[nodiscard]] std::string Rename(const std::string& from, const std::string& to);

/// Deletes the file, if it is there; failures are ignored.
void Remove(const std::string& path);

/// The folder of an input file (an absolute path) when it is one, else empty: ImageMagick 6 reads a name with
/// "?", "*" or "[...]" only in the picture's own folder.
std::string InputFolder(const std::string& input);

/// Half of the machine's memory (MemTotal in /proc/meminfo, else the physical pages, or the control group's
/// memory.max where that is lower; on Windows the physical memory from GlobalMemoryStatusEx); 1 GiB when none can
/// be read.
uint64_t HalfOfPhysicalMemory();

/// `name` in one of the ":" separated folders of `searchPath` (an empty entry is the current folder) as an
/// executable file; empty when in none. POSIX only.
std::string FindOnSearchPath(std::string_view searchPath, std::string_view name);

/// The path of the running program; empty when it cannot be found out.
std::string OwnExecutable();

/// This process's id.
unsigned long OwnProcessId();

/// Why the file cannot be opened for reading; empty when it can.
[[nodiscard]] std::string CannotRead(const std::string& path);

/// Starts `argv` (argv[0] the program's path) as a process that outlives this one and that nothing waits for. POSIX:
/// its own session and process group, stdin, stdout and stderr on /dev/null, every signal at its default, no
/// zombie left, `environment` ("NAME=VALUE") replacing those names in this process's environment. Windows: a
/// console window of its own that may take the focus. Returns the reason when it cannot be started.
[[nodiscard]] std::string StartDetached(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& environment = {});

#ifndef _WIN32
/// Runs `body` in a forked child with stdout and stderr on /dev/null and returns whether it exited with status 0.
/// Only for a process without threads (fork copies just the calling one).
[[nodiscard]] bool SucceedsInChild(const std::function<void()>& body);
#endif

}  // namespace quillmora
