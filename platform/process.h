#pragma once
// The script runner's side of the operating system: starting convert with its stderr captured, waiting for any
// of the running ones, stopping them all, and the few file, environment and lock questions the runner asks.
// One implementation per system (prozess_posix.cpp, prozess_win32.cpp); the runner itself is the same on both.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmora {

struct RunScriptOptions;

/// How one started program ended.
struct ProcessEnd {
  size_t id = 0;   ///< what the caller gave to ProcessSet::Start
  int code = 0;         ///< its exit status when `signal` is 0
  int signal = 0;       ///< the signal that ended it (POSIX), 0 when it exited
  std::string message;  ///< what it wrote to stderr (the first 16 KiB)
};

/// The programs a script run has started. From construction to destruction the stop requests (SIGTERM, SIGINT
/// and SIGHUP on POSIX; Ctrl+C, Ctrl+Break and closing the console on Windows; RequestStop on both) are
/// caught and wake WaitForOne. One at a time in a process. Never throws.
class ProcessSet {
 public:
  ProcessSet();
  /// Ends what still runs, as EndAll does.
  ~ProcessSet();
  ProcessSet(const ProcessSet&) = delete;
  ProcessSet& operator=(const ProcessSet&) = delete;

  /// NAME=WERT for the programs started from now on, unless the environment already sets NAME.
  void AddEnvironment(const std::string& name, const std::string& wert);

  /// Starts `argv` (argv[0] a path, or on POSIX a name looked up in PATH) without a shell, in the folder
  /// `folder` when it is not empty, with stdin and stdout on the null device and stderr captured. Returns the
  /// empty text, or the message for the line ("cannot start ...: reason").
  std::string Start(size_t id, const std::vector<std::string>& argv, const std::string& folder);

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

  struct Daten;

 private:
  std::unique_ptr<Daten> d_;
};

/// The folder lock of a script's folder, held while the object lives (see FolderLock).
struct ScriptLock {
  enum class State {
    Held,      ///< held: the earlier runner has ended, its hidden files may go
    NoLock,    ///< no lock could be used; `reason` says why, nothing was stopped
    NotEnded,  ///< the earlier runner did not end; `reason` names it
    None,         ///< nothing to do: the folder is unknown, the wait was cut short, or the system has no lock
  };
  State state = State::None;
  std::string reason;
  std::string folder;            ///< the script's real folder when `state` is Held
  std::shared_ptr<void> holder;  ///< keeps the lock
};

/// The environment variable through which a detached runner learns the process id of the gallery run that
/// started it and still holds the folder (POSIX).
inline constexpr const char* kHandOverVariable = "QUILLMORA_GALLERY_PID";

/// Stops the earlier runner of the folder that holds the script at `nativerPfad` and takes the folder's lock in
/// `sperrOrdner` (empty: the standard folder); the gallery run named by kHandOverVariable is waited for, not
/// stopped. `abgebrochen` is asked while waiting. Never throws.
ScriptLock LockScriptFolder(const std::string& nativerPfad, const std::string& sperrOrdner,
                                 const std::function<bool()>& abgebrochen);

/// Stops a conversion that still runs in the folder `nativerOrdner` and waits until it has ended; returns the
/// reason when it did not end, else the empty text (also when the folder does not exist).
std::string StopConversionIn(const std::string& nativerOrdner);

/// Whether standard error goes to a terminal or console, where a progress line may be rewritten in place.
bool StderrIsTerminal();

/// The program and the arguments in front of a line's own that run ImageMagick's convert: `programm` of the
/// options when set, else the one found on this system (`suchpfad` of the options, else PATH). Empty when
/// there is none; NoImageMagick says so.
std::vector<std::string> ImageMagickCommandLine(const RunScriptOptions& optionen);

/// The message for a system without ImageMagick.
std::string NoImageMagick();

/// How many processors this process may use, at least 1.
unsigned ProcessorCount();

/// An environment variable as the command interpreter sees it (names ignore case); nullopt when not set.
std::optional<std::string> EnvironmentVariable(const std::string& name);

/// The folder that holds the file at `nativerPfad`, absolute and with links resolved; empty with the reason in
/// `reason` when it cannot be found out.
std::string ScriptFolder(const std::string& nativerPfad, std::string& reason);

/// Whether the two paths name the same existing folder (the same file system object, whatever the text).
bool SameFolder(const std::string& a, const std::string& b);

/// Whether file names in a script line are Windows paths to this system ("\" stays, drives and UNC names).
bool WindowsPaths();

/// The font file that stands for "%SystemRoot%\Fonts\arial.ttf"; empty when there is none.
std::string FindArialSubstitute();

/// Reads the whole file into `bytes` when it is a regular file (never waits on a FIFO or a device); returns the
/// empty text or the reason ("not a regular file" for any other).
std::string ReadWholeFile(const std::string& pfad, std::string& bytes);

/// Whether anything is at the path.
bool Exists(const std::string& pfad);

/// Gives the file `von` the name `nach`, replacing a file there; returns the empty text or the reason.
std::string Rename(const std::string& von, const std::string& nach);

/// Deletes the file, if it is there; failures are ignored.
void Remove(const std::string& pfad);

/// The names in the folder (without "." and ".."); empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);

/// The folder of an input file (an absolute path) when it is one, else empty: ImageMagick 6 reads a name with
/// "?", "*" or "[...]" only in the picture's own folder.
std::string InputFolder(const std::string& eingabe);

}  // namespace quillmora
