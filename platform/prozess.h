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
struct ProzessEnde {
  size_t kennung = 0;   ///< what the caller gave to Prozesse::Starten
  int code = 0;         ///< its exit status when `signal` is 0
  int signal = 0;       ///< the signal that ended it (POSIX), 0 when it exited
  std::string meldung;  ///< what it wrote to stderr (the first 16 KiB)
};

/// The programs a script run has started. From construction to destruction the stop requests (SIGTERM, SIGINT
/// and SIGHUP on POSIX; Ctrl+C, Ctrl+Break and closing the console on Windows; StopRunningScripts on both) are
/// caught and wake WartenAufEines. One at a time in a process. Never throws.
class Prozesse {
 public:
  Prozesse();
  /// Ends what still runs, as AlleBeenden does.
  ~Prozesse();
  Prozesse(const Prozesse&) = delete;
  Prozesse& operator=(const Prozesse&) = delete;

  /// NAME=WERT for the programs started from now on, unless the environment already sets NAME.
  void UmgebungErgaenzen(const std::string& name, const std::string& wert);

  /// Starts `argv` (argv[0] a path, or on POSIX a name looked up in PATH) without a shell, in the folder
  /// `ordner` when it is not empty, with stdin and stdout on the null device and stderr captured. Returns the
  /// empty text, or the message for the line ("cannot start ...: reason").
  std::string Starten(size_t kennung, const std::vector<std::string>& argv, const std::string& ordner);

  /// How many started programs have not been collected by WartenAufEines.
  size_t Laufend() const;

  /// Waits until one of the running programs has ended and returns it; nullopt when a stop was asked for (also
  /// before the call) or nothing runs.
  std::optional<ProzessEnde> WartenAufEines();

  /// Ends every running program (asked first, forced after 5 s) and returns the `kennung` of each.
  std::vector<size_t> AlleBeenden();

  /// Whether a stop was asked for.
  bool Gestoppt() const;
  /// The signal that asked for the stop (SIGINT for Ctrl+C on Windows); 0 for StopRunningScripts or none.
  int Signal() const;

  struct Daten;

 private:
  std::unique_ptr<Daten> d_;
};

/// The folder lock of a script's folder, held while the object lives (see LaeuferSperre).
struct SkriptSperre {
  enum class Stand {
    Gehalten,      ///< held: the earlier runner has ended, its hidden files may go
    OhneSperre,    ///< no lock could be used; `grund` says why, nothing was stopped
    NichtBeendet,  ///< the earlier runner did not end; `grund` names it
    Keine,         ///< nothing to do: the folder is unknown, the wait was cut short, or the system has no lock
  };
  Stand stand = Stand::Keine;
  std::string grund;
  std::string ordner;            ///< the script's real folder when `stand` is Gehalten
  std::shared_ptr<void> halter;  ///< keeps the lock
};

/// The environment variable through which a detached runner learns the process id of the gallery run that
/// started it and still holds the folder (POSIX).
inline constexpr const char* kUebergeberVariable = "QUILLMORA_GALLERY_PID";

/// Stops the earlier runner of the folder that holds the script at `nativerPfad` and takes the folder's lock in
/// `sperrOrdner` (empty: the standard folder); the gallery run named by kUebergeberVariable is waited for, not
/// stopped. `abgebrochen` is asked while waiting. Never throws.
SkriptSperre SkriptOrdnerSperren(const std::string& nativerPfad, const std::string& sperrOrdner,
                                 const std::function<bool()>& abgebrochen);

/// Stops a conversion that still runs in the folder `nativerOrdner` and waits until it has ended; returns the
/// reason when it did not end, else the empty text (also when the folder does not exist).
std::string FruehereUmwandlungBeenden(const std::string& nativerOrdner);

/// Whether standard error goes to a terminal or console, where a progress line may be rewritten in place.
bool StderrIstTerminal();

/// The program and the arguments in front of a line's own that run ImageMagick's convert: `programm` of the
/// options when set, else the one found on this system (`suchpfad` of the options, else PATH). Empty when
/// there is none; KeinImageMagick says so.
std::vector<std::string> ImageMagickBefehl(const RunScriptOptions& optionen);

/// The message for a system without ImageMagick.
std::string KeinImageMagick();

/// How many processors this process may use, at least 1.
unsigned Prozessoren();

/// An environment variable as the command interpreter sees it (names ignore case); nullopt when not set.
std::optional<std::string> Umgebungsvariable(const std::string& name);

/// The folder that holds the file at `nativerPfad`, absolute and with links resolved; empty with the reason in
/// `grund` when it cannot be found out.
std::string SkriptOrdner(const std::string& nativerPfad, std::string& grund);

/// Whether the two paths name the same existing folder (the same file system object, whatever the text).
bool GleicherOrdner(const std::string& a, const std::string& b);

/// Whether file names in a script line are Windows paths to this system ("\" stays, drives and UNC names).
bool WindowsPfade();

/// The font file that stands for "%SystemRoot%\Fonts\arial.ttf"; empty when there is none.
std::string ArialErsatzSuchen();

/// Reads the whole file into `bytes` when it is a regular file (never waits on a FIFO or a device); returns the
/// empty text or the reason ("not a regular file" for any other).
std::string DateiLesen(const std::string& pfad, std::string& bytes);

/// Whether anything is at the path.
bool Existiert(const std::string& pfad);

/// Gives the file `von` the name `nach`, replacing a file there; returns the empty text or the reason.
std::string Umbenennen(const std::string& von, const std::string& nach);

/// Deletes the file, if it is there; failures are ignored.
void Entfernen(const std::string& pfad);

/// The names in the folder (without "." and ".."); empty when it cannot be read.
std::vector<std::string> OrdnerNamen(const std::string& ordner);

/// The folder of an input file (an absolute path) when it is one, else empty: ImageMagick 6 reads a name with
/// "?", "*" or "[...]" only in the picture's own folder.
std::string EingabeOrdner(const std::string& eingabe);

}  // namespace quillmora
