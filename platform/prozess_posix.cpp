/*
 * POSIX side of the runner's process layer. Programs start through posix_spawnp with stdin and
 * stdout on /dev/null and stderr in a pipe per child. WartenAufEines polls those pipes together
 * with a self-pipe that SignalBehandeln and StopRunningScripts write to, so a stop request wakes
 * the wait; a child's stderr reaching end of file is taken as its end, and only then is its status
 * collected. The globals gWeckFd, gSignal and gStopp are shared between the one live Prozesse, the
 * signal handler and StopRunningScripts. The remaining functions answer file, environment, memory,
 * font and folder-lock questions with plain system calls and LaeuferSperre.
 */
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/laeufer_sperre.h"
#include "platform/prozess.h"
#include "platform/script_runner.h"
#include "platform/speicher_grenze.h"

// POSIX defines environ but no header has to declare it; it is read to copy the environment and to
// search names without regard to case.
extern char** environ;

namespace quillmora {
namespace {

constexpr std::string_view kNichtInstalliert = "ImageMagick is not installed: install the package imagemagick";
constexpr uint64_t kMiB = uint64_t{1024} * 1024;
constexpr size_t kMeldungHoechstens = size_t{16} * 1024;  // convert's message is a line or two; more is noise

std::string Fehlertext(int fehler) { return std::strerror(fehler); }

bool IstAusfuehrbar(const std::string& pfad) {
  struct stat info {};
  // stat follows links, so a link to convert counts; a folder with its x bit set is refused by
  // S_ISREG.
  return stat(pfad.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(pfad.c_str(), X_OK) == 0;
}

// Starts argv without a shell: stdin from /dev/null, stdout and stderr to the given descriptors (-1: /dev/null),
// in the folder `ordner` when one is given. Returns the process id, or -errno.
pid_t ProzessStarten(const std::vector<std::string>& argv, char* const* umgebung, int ausgabeFd, int fehlerFd,
                     const std::string& ordner = "") {
  std::vector<char*> zeiger;
  // posix_spawnp takes char* const*, hence the const_cast; the pointers stay valid because argv
  // outlives the call.
  for (const std::string& a : argv) zeiger.push_back(const_cast<char*>(a.c_str()));
  zeiger.push_back(nullptr);

  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
  if (ausgabeFd >= 0) {
    // dup2 clears close-on-exec on the copy, so the child keeps fd 1 or 2 while the O_CLOEXEC
    // original closes at exec; siblings never inherit another child's pipe, which is what lets
    // each pipe reach end of file.
    posix_spawn_file_actions_adddup2(&aktionen, ausgabeFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
  }
  if (fehlerFd >= 0) {
    posix_spawn_file_actions_adddup2(&aktionen, fehlerFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
  }
  // When the folder cannot be entered, the spawn fails and the reason comes back through
  // posix_spawnp's result like any other start failure.
  if (!ordner.empty()) posix_spawn_file_actions_addchdir_np(&aktionen, ordner.c_str());
  // The stop signals as the system gives them, whatever this process (a window's thread) has made of them.
  posix_spawnattr_t attribute;
  posix_spawnattr_init(&attribute);
  sigset_t signale;
  sigemptyset(&signale);
  // The attribute stores a copy of the empty mask, so the sigaddset calls below change only the
  // set of signals reset to default, not the child's mask.
  posix_spawnattr_setsigmask(&attribute, &signale);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&signale, signal);
  posix_spawnattr_setsigdefault(&attribute, &signale);
  posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // posix_spawnp returns an error number instead of setting errno; the sign of the result tells a
  // pid (positive) from a failure (negative errno).
  const int fehler = posix_spawnp(&pid, zeiger[0], &aktionen, &attribute, zeiger.data(), umgebung);
  posix_spawnattr_destroy(&attribute);
  posix_spawn_file_actions_destroy(&aktionen);
  return fehler == 0 ? pid : -fehler;
}

int Warten(pid_t pid) {
  int status = 0;
  // Retries only on EINTR; any other failure leaves status 0, which reads as a normal exit with
  // code 0.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Checks with WNOHANG every 10 ms: returns the pid once collected, 0 when the child still runs at
// the deadline (5 s is about 500 checks), -1 on error.
pid_t WartenBis(pid_t pid, int& status, std::chrono::milliseconds hoechstens) {
  const auto ende = std::chrono::steady_clock::now() + hoechstens;
  while (true) {
    const pid_t fertig = waitpid(pid, &status, WNOHANG);
    if (fertig != 0 || std::chrono::steady_clock::now() > ende) return fertig;
    poll(nullptr, 0, 10);
  }
}

// Reads until end of file; returns 0 or the errno of a failed read.
int AllesLesen(int fd, std::string& text) {
  char puffer[4096];
  while (true) {
    const ssize_t n = read(fd, puffer, sizeof puffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    text.append(puffer, static_cast<size_t>(n));
  }
}

// ---- Stopping: SIGTERM, SIGINT and SIGHUP, or StopRunningScripts, wake the runner through a pipe. ----

std::atomic<int> gWeckFd{-1};  // write end of the running RunScript's pipe
// Holds the first stop signal only; StopRunningScripts never sets it.
std::atomic<int> gSignal{0};
std::atomic<bool> gStopp{false};

// Does only atomic stores and one write, both usable in a signal handler; compare_exchange keeps
// the first signal, so a later SIGHUP does not replace an earlier SIGINT. errno is saved because
// the interrupted code may be about to read it.
extern "C" void SignalBehandeln(int signal) {
  int keins = 0;
  gSignal.compare_exchange_strong(keins, signal);
  gStopp.store(true);
  const int fd = gWeckFd.load();
  if (fd >= 0) {
    const int alt = errno;
    (void)!write(fd, "s", 1);
    errno = alt;
  }
}

constexpr int kStoppSignale[] = {SIGTERM, SIGINT, SIGHUP};

// The real folder of the script, the key of its lock; empty when it cannot be resolved.
std::string SkriptOrdner(const std::string& nativerPfad) {
  const size_t trenner = nativerPfad.rfind('/');
  // "s.txt" gives ".", "/s.txt" gives "/", "/a/b/s.txt" gives "/a/b"; realpath then makes two
  // spellings of one folder the same lock key.
  const std::string ordner = trenner == std::string::npos ? "." : trenner == 0 ? "/" : nativerPfad.substr(0, trenner);
  char* echt = realpath(ordner.c_str(), nullptr);
  if (!echt) return "";
  std::string ergebnis = echt;
  std::free(echt);
  return ergebnis;
}

}  // namespace

struct Prozesse::Daten {
  struct Laufend {
    pid_t pid;
    int fd;
    size_t kennung;
    std::string meldung;
  };
  // Self-pipe: [0] is polled by WartenAufEines, [1] is published in gWeckFd; both are -1 when the
  // pipe could not be made, and poll then ignores it, so a stop is seen only when the loop checks
  // gStopp.
  int rohr[2];
  // Earlier dispositions, in the order of kStoppSignale, restored by the destructor.
  struct sigaction vorher[std::size(kStoppSignale)]{};
  // A copy of environ taken at construction plus UmgebungErgaenzen's additions; umgebungZeiger is
  // rebuilt at each Starten because growing the vector can move the strings' data.
  std::vector<std::string> umgebung;
  std::vector<char*> umgebungZeiger;
  std::vector<Laufend> laufend;
};

// While it lives, the stop signals are caught and written into a pipe that the runner polls.
Prozesse::Prozesse() : d_(std::make_unique<Daten>()) {
  int* rohr = d_->rohr;
  // Nonblocking so the handler's write never hangs on a full pipe; close-on-exec so children do
  // not inherit it.
  if (pipe2(rohr, O_CLOEXEC | O_NONBLOCK) != 0) rohr[0] = rohr[1] = -1;
  // Reset before the handlers go in, so a stop from an earlier Prozesse does not carry over.
  gSignal.store(0);
  gStopp.store(false);
  gWeckFd.store(rohr[1]);
  struct sigaction behandlung {};
  behandlung.sa_handler = SignalBehandeln;
  sigemptyset(&behandlung.sa_mask);
  behandlung.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kStoppSignale); ++i) {
    sigaction(kStoppSignale[i], nullptr, &d_->vorher[i]);
    // An ignored SIGINT or SIGHUP (a background job, nohup) stays ignored; SIGTERM is how a newer runner asks.
    if (kStoppSignale[i] != SIGTERM && d_->vorher[i].sa_handler == SIG_IGN) continue;
    sigaction(kStoppSignale[i], &behandlung, nullptr);
  }
  for (char** eintrag = environ; eintrag && *eintrag; ++eintrag) d_->umgebung.emplace_back(*eintrag);
}

Prozesse::~Prozesse() {
  // Children end while the handlers are still installed; gWeckFd is cleared before the pipe closes
  // so a late signal or StopRunningScripts cannot write into a closed or reused descriptor.
  AlleBeenden();
  for (size_t i = 0; i < std::size(kStoppSignale); ++i) sigaction(kStoppSignale[i], &d_->vorher[i], nullptr);
  gWeckFd.store(-1);
  for (int fd : d_->rohr) {
    if (fd >= 0) close(fd);
  }
}

void Prozesse::UmgebungErgaenzen(const std::string& name, const std::string& wert) {
  // Checks this process's environment, not the copy, so calling twice with one name adds two
  // entries.
  if (std::getenv(name.c_str())) return;
  d_->umgebung.push_back(name + "=" + wert);
}

std::string Prozesse::Starten(size_t kennung, const std::vector<std::string>& argv, const std::string& ordner) {
  d_->umgebungZeiger.clear();
  for (std::string& e : d_->umgebung) d_->umgebungZeiger.push_back(e.data());
  d_->umgebungZeiger.push_back(nullptr);
  int rohr[2];
  // Blocking pipe: the parent reads it only after poll reports it ready.
  if (pipe2(rohr, O_CLOEXEC) != 0) return "cannot start convert: " + Fehlertext(errno);
  const pid_t pid = ProzessStarten(argv, d_->umgebungZeiger.data(), -1, rohr[1], ordner);
  // The parent drops its write end at once; afterwards end of file means the child side has closed
  // it.
  close(rohr[1]);
  if (pid < 0) {
    close(rohr[0]);
    return "cannot start " + argv.front() + ": " + Fehlertext(-pid);
  }
  d_->laufend.push_back({pid, rohr[0], kennung, ""});
  return "";
}

size_t Prozesse::Laufend() const { return d_->laufend.size(); }

std::optional<ProzessEnde> Prozesse::WartenAufEines() {
  std::vector<Daten::Laufend>& laufend = d_->laufend;
  // gStopp is checked before every wait, so a stop asked before the call returns nullopt at once.
  while (!laufend.empty() && !Gestoppt()) {
    std::vector<pollfd> fds;
    for (const Daten::Laufend& l : laufend) fds.push_back({l.fd, POLLIN, 0});
    // The self-pipe goes last so that entries 0 to n-1 of fds line up with laufend; its bytes are
    // never drained, which is harmless because gStopp ends the loop.
    fds.push_back({d_->rohr[0], POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      fds.clear();  // cannot wait for several: read them one after the other instead
      // Every child is marked ready, so the reads below block on one child after another.
      for (const Daten::Laufend& l : laufend) fds.push_back({l.fd, POLLIN, POLLIN});
    }
    // min leaves out the self-pipe entry.
    for (size_t i = std::min(fds.size(), laufend.size()); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      Daten::Laufend& l = laufend[i];
      char puffer[4096];
      const ssize_t n = read(l.fd, puffer, sizeof puffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        // Output past the limit is still read and dropped so the child never blocks on a full
        // pipe; one read can overshoot, e.g. 16000 held plus 4096 read keeps 20096.
        if (l.meldung.size() < kMeldungHoechstens) l.meldung.append(puffer, static_cast<size_t>(n));
        continue;
      }
      // End of its stderr: the process is ending.
      close(l.fd);
      const int status = Warten(l.pid);
      ProzessEnde ende;
      ende.kennung = l.kennung;
      ende.meldung = std::move(l.meldung);
      if (WIFSIGNALED(status)) {
        ende.signal = WTERMSIG(status);
      } else {
        // -1 when the status shows neither an exit nor a signal.
        ende.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      laufend.erase(laufend.begin() + static_cast<std::ptrdiff_t>(i));
      return ende;
    }
  }
  return std::nullopt;
}

std::vector<size_t> Prozesse::AlleBeenden() {
  std::vector<size_t> beendet;
  // Every child is sent SIGTERM before any wait, so they wind down together; each then gets its
  // own 5 s, at worst 5 s times their number.
  for (const Daten::Laufend& l : d_->laufend) kill(l.pid, SIGTERM);
  for (const Daten::Laufend& l : d_->laufend) {
    int status = 0;
    // 0 means still running after 5 s, so SIGKILL follows; -1 counts as already gone.
    if (WartenBis(l.pid, status, std::chrono::seconds(5)) == 0) {
      kill(l.pid, SIGKILL);
      Warten(l.pid);
    }
    close(l.fd);
    // Only the kennung is reported; the status and captured message are dropped.
    beendet.push_back(l.kennung);
  }
  d_->laufend.clear();
  return beendet;
}

bool Prozesse::Gestoppt() const { return gStopp.load(); }

int Prozesse::Signal() const { return gSignal.load(); }

void StopRunningScripts() {
  // Wakes the runner like a signal but records none, so Signal() stays 0.
  gStopp.store(true);
  const int fd = gWeckFd.load();
  if (fd >= 0) (void)!write(fd, "s", 1);
}

// Restores the default action, unblocks the signal and raises it so the parent sees death by that
// signal; if raise returns, _exit gives 128 plus the number, 130 for SIGINT (2).
void EndBySignal(int signal) {
  if (signal == 0) return;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  sigset_t nur;
  sigemptyset(&nur);
  sigaddset(&nur, signal);
  pthread_sigmask(SIG_UNBLOCK, &nur, nullptr);
  raise(signal);
  _exit(128 + signal);
}

SkriptSperre SkriptOrdnerSperren(const std::string& nativerPfad, const std::string& sperrOrdner,
                                 const std::function<bool()>& abgebrochen) {
  SkriptSperre ergebnis;
  const std::string ordner = SkriptOrdner(nativerPfad);
  if (ordner.empty()) return ergebnis;
  // The lock object is kept in halter for every outcome; Abgebrochen leaves stand at Keine.
  auto sperre = std::make_shared<LaeuferSperre>(LaeuferSperre::Erwerben(ordner, sperrOrdner, abgebrochen));
  ergebnis.grund = sperre->Grund();
  switch (sperre->stand()) {
    case LaeuferSperre::Stand::Gehalten:
      ergebnis.stand = SkriptSperre::Stand::Gehalten;
      ergebnis.ordner = ordner;
      break;
    case LaeuferSperre::Stand::OhneSperre: ergebnis.stand = SkriptSperre::Stand::OhneSperre; break;
    case LaeuferSperre::Stand::NichtBeendet: ergebnis.stand = SkriptSperre::Stand::NichtBeendet; break;
    case LaeuferSperre::Stand::Abgebrochen: break;
  }
  ergebnis.halter = std::move(sperre);
  return ergebnis;
}

std::string FindImageMagick(std::string_view suchpfad) {
  // Every search entry is tried for "convert" before any for "magick"; with "/opt/bin:" that is
  // /opt/bin/convert, ./convert, /opt/bin/magick, ./magick.
  for (const char* name : {"convert", "magick"}) {
    size_t anfang = 0;
    // The <= lets a trailing empty entry be tried; after the last entry anfang becomes size+1 and
    // the loop ends.
    while (anfang <= suchpfad.size()) {
      size_t ende = suchpfad.find(':', anfang);
      if (ende == std::string_view::npos) ende = suchpfad.size();
      std::string ordner(suchpfad.substr(anfang, ende - anfang));
      if (ordner.empty()) ordner = ".";  // an empty entry is the current folder
      const std::string kandidat = ordner + "/" + name;
      if (IstAusfuehrbar(kandidat)) return kandidat;
      anfang = ende + 1;
    }
  }
  return "";
}

std::vector<std::string> ImageMagickBefehl(const RunScriptOptions& optionen) {
  const char* umgebungsPfad = std::getenv("PATH");
  // Order: the options' search path, then PATH, then the fixed list.
  const std::string suchpfad = !optionen.suchpfad.empty() ? optionen.suchpfad
                               : umgebungsPfad            ? umgebungsPfad
                                                          : "/usr/local/bin:/usr/bin:/bin";
  const std::string programm = !optionen.programm.empty() ? optionen.programm : FindImageMagick(suchpfad);
  if (programm.empty()) return {};
  // A single element: no arguments are put in front of the line's own, whichever name was found.
  return {programm};
}

std::string KeinImageMagick() { return std::string(kNichtInstalliert); }

unsigned Prozessoren() {
#ifdef __linux__
  cpu_set_t menge;
  // The affinity mask counts only the processors this process may run on; hardware_concurrency may
  // return 0, hence the max with 1.
  if (sched_getaffinity(0, sizeof(menge), &menge) == 0) return std::max(1, CPU_COUNT(&menge));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Environment names are case-insensitive to the command interpreter; an exact match wins.
std::optional<std::string> Umgebungsvariable(const std::string& name) {
  if (const char* wert = std::getenv(name.c_str())) return std::string(wert);
  for (char** eintrag = environ; eintrag && *eintrag; ++eintrag) {
    const std::string_view paar(*eintrag);
    const size_t gleich = paar.find('=');
    // Compares lengths first; npos never equals a name's size, so entries without '=' are skipped.
    if (gleich != name.size()) continue;
    // The first case-insensitive match in environ order wins, e.g. "Path" finds "PATH=...".
    if (std::equal(name.begin(), name.end(), paar.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return std::string(paar.substr(gleich + 1));
    }
  }
  return std::nullopt;
}

std::string Arbeitsordner(std::string& grund) {
  std::string ordner(4096, '\0');
  while (getcwd(ordner.data(), ordner.size()) == nullptr) {
    if (errno != ERANGE) {
      grund = Fehlertext(errno);
      return "";
    }
    // On ERANGE the buffer doubles, 4096 to 8192 and so on; the strlen resize then trims the
    // trailing zeros.
    ordner.resize(ordner.size() * 2);
  }
  ordner.resize(std::strlen(ordner.c_str()));
  return ordner;
}

bool WindowsPfade() { return false; }

// MemTotal in kB, else pages times page size, then the smaller of that and a cgroup v2 or v1
// limit, halved: 16 GiB with memory.max at 4 GiB gives 2 GiB; with nothing known, 1 GiB.
uint64_t HalberArbeitsspeicher() {
  uint64_t gesamt = 0;
  if (FILE* info = std::fopen("/proc/meminfo", "re")) {
    char zeile[256];
    unsigned long long kib = 0;
    while (std::fgets(zeile, sizeof zeile, info)) {
      if (std::sscanf(zeile, "MemTotal: %llu kB", &kib) == 1) {
        gesamt = kib * 1024;
        break;
      }
    }
    std::fclose(info);
  }
  if (gesamt == 0) {
    const long seiten = sysconf(_SC_PHYS_PAGES);
    const long groesse = sysconf(_SC_PAGESIZE);
    if (seiten > 0 && groesse > 0) gesamt = static_cast<uint64_t>(seiten) * static_cast<uint64_t>(groesse);
  }
  // In a container the machine's memory is not what this process may use: its control group's limit is.
  for (const char* datei : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    FILE* grenze = std::fopen(datei, "re");
    if (!grenze) continue;
    unsigned long long bytes = 0;  // "max" (no limit) reads as nothing
    // A v1 "no limit" value is larger than the machine's memory and is therefore not taken.
    if (std::fscanf(grenze, "%llu", &bytes) == 1 && bytes > 0 && (gesamt == 0 || bytes < gesamt)) gesamt = bytes;
    std::fclose(grenze);
  }
  return gesamt > 0 ? gesamt / 2 : 1024 * kMiB;
}

// Liberation Sans has Arial's metrics, so the stamp sits where it would on Windows.
std::string ArialErsatzSuchen() {
  for (const char* pfad :
       {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation/LiberationSans-Regular.ttf", "/usr/share/fonts/TTF/LiberationSans-Regular.ttf"}) {
    if (access(pfad, R_OK) == 0) return pfad;
  }
  int rohr[2];
  if (pipe2(rohr, O_CLOEXEC) != 0) return "";
  // fc-match gets this process's own environment, not the runner's copy; its stderr goes to
  // /dev/null and its answer is kept only on exit status 0 and when the file can be read.
  const pid_t pid = ProzessStarten({"fc-match", "-f", "%{file}", "Liberation Sans"}, environ, rohr[1], -1);
  close(rohr[1]);
  std::string datei;
  if (pid > 0) {
    AllesLesen(rohr[0], datei);
    const int status = Warten(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) datei.clear();
  }
  close(rohr[0]);
  return !datei.empty() && access(datei.c_str(), R_OK) == 0 ? datei : "";
}

// A folder is refused when read, not when opened.
std::string DateiLesen(const std::string& pfad, std::string& bytes) {
  const int fd = open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fehlertext(errno);
  // Appends to what `bytes` already holds; a failed read leaves what was read so far in place.
  const int fehler = AllesLesen(fd, bytes);
  close(fd);
  return fehler == 0 ? "" : Fehlertext(fehler);
}

// access follows links, so a dangling link counts as nothing there.
bool Existiert(const std::string& pfad) { return access(pfad.c_str(), F_OK) == 0; }

std::string Umbenennen(const std::string& von, const std::string& nach) {
  // Within one file system the name is replaced in one step; across file systems rename fails with
  // the reason.
  return rename(von.c_str(), nach.c_str()) == 0 ? "" : Fehlertext(errno);
}

void Entfernen(const std::string& pfad) { unlink(pfad.c_str()); }

std::vector<std::string> OrdnerNamen(const std::string& ordner) {
  std::vector<std::string> namen;
  DIR* verzeichnis = opendir(ordner.c_str());
  if (!verzeichnis) return namen;
  while (const dirent* eintrag = readdir(verzeichnis)) {
    const std::string_view name = eintrag->d_name;
    // Names come in readdir's order, unsorted.
    if (name != "." && name != "..") namen.emplace_back(name);
  }
  closedir(verzeichnis);
  return namen;
}

// Paths are absolute already.
std::string EingabeOrdner(const std::string& eingabe) {
  const size_t trenner = eingabe.rfind('/');
  const std::string ordner = trenner == 0 ? "/" : eingabe.substr(0, trenner);
  struct stat info {};
  return stat(ordner.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ordner : "";
}

std::string FruehereUmwandlungBeenden(const std::string& nativerOrdner) {
  char* ordner = realpath(nativerOrdner.c_str(), nullptr);
  if (ordner == nullptr) return "";
  // Taking the folder's lock stops whoever holds it; giving it up at once leaves the folder to the new run.
  const LaeuferSperre sperre = LaeuferSperre::Erwerben(ordner, "", {});
  std::free(ordner);
  // Only NichtBeendet is reported; a folder without a lock or any other outcome counts as ended.
  return sperre.stand() == LaeuferSperre::Stand::NichtBeendet ? sperre.Grund() : "";
}

// isatty returns 1 only for a terminal; 0 for a file, pipe or closed descriptor.
bool StderrIstTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace quillmora
