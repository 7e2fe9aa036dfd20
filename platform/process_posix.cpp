#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>


extern char** environ;

namespace quillmora {
namespace {

constexpr uint64_t kMiB = uint64_t{1024} * 1024;
constexpr size_t kMeldungHoechstens = size_t{16} * 1024;  // convert's message is a line or two; more is noise

std::string ErrorText(int fehler) { return std::strerror(fehler); }

bool IsExecutable(const std::string& pfad) {
  struct stat info {};
  return stat(pfad.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(pfad.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindOnSearchPath(std::string_view suchpfad, std::string_view name) {
  size_t anfang = 0;
  while (anfang <= suchpfad.size()) {
    size_t ende = suchpfad.find(':', anfang);
    if (ende == std::string_view::npos) ende = suchpfad.size();
    std::string ordner(suchpfad.substr(anfang, ende - anfang));
    if (ordner.empty()) ordner = ".";
    const std::string kandidat = ordner + "/" + std::string(name);
    if (IsExecutable(kandidat)) return kandidat;
    anfang = ende + 1;
  }
  return "";
}

namespace {

// Starts argv without a shell (argv[0] a path, or a name looked up in PATH): stdin from /dev/null, stdout and
// stderr to the given descriptors (-1: /dev/null), in the folder `ordner` when one is given. The child ends with
// the thread that started it, however that ends (kill -9 too), so that no convert outlives its runner. Returns
// the process id, or -errno.
pid_t SpawnProcess(const std::vector<std::string>& argv, char* const* umgebung, int ausgabeFd, int fehlerFd,
                     const std::string& ordner = "") {
  // Everything the child needs is made before fork: after it, only system calls are safe in a threaded program.
  const char* suchpfad = std::getenv("PATH");
  std::string programm = argv.front();
  if (programm.find('/') == std::string::npos) {
    programm = FindOnSearchPath(suchpfad ? suchpfad : "/usr/local/bin:/usr/bin:/bin", programm);
    if (programm.empty()) return -ENOENT;
  }
  std::vector<char*> zeiger;
  for (const std::string& a : argv) zeiger.push_back(const_cast<char*>(a.c_str()));
  zeiger.push_back(nullptr);
  int message[2];  // a failed exec sends its errno here; a successful one closes it unwritten
  if (pipe2(message, O_CLOEXEC) != 0) return -errno;

  // No handler of this process may run in the child; it gets the stop signals as the system gives them.
  sigset_t alle, vorher;
  sigfillset(&alle);
  pthread_sigmask(SIG_SETMASK, &alle, &vorher);
  const pid_t eltern = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != eltern) _exit(127);  // the runner ended before the line above
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaction(signal, &standard, nullptr);
    int fehler = 0;
    const int leer = open("/dev/null", O_RDWR);
    if (leer < 0 || dup2(leer, STDIN_FILENO) < 0 || dup2(ausgabeFd >= 0 ? ausgabeFd : leer, STDOUT_FILENO) < 0 ||
        dup2(fehlerFd >= 0 ? fehlerFd : leer, STDERR_FILENO) < 0) {
      fehler = errno;
    }
    if (fehler == 0 && !ordner.empty() && chdir(ordner.c_str()) != 0) fehler = errno;
    if (fehler == 0) {
      sigset_t keine;
      sigemptyset(&keine);
      sigprocmask(SIG_SETMASK, &keine, nullptr);
      execve(programm.c_str(), zeiger.data(), umgebung);
      fehler = errno;
    }
    (void)!write(message[1], &fehler, sizeof fehler);
    _exit(127);
  }
  const int gabelFehler = errno;
  pthread_sigmask(SIG_SETMASK, &vorher, nullptr);
  close(message[1]);
  if (pid < 0) {
    close(message[0]);
    return -gabelFehler;
  }
  int fehler = 0;
  ssize_t n;
  while ((n = read(message[0], &fehler, sizeof fehler)) < 0 && errno == EINTR) {
  }
  close(message[0]);
  if (n != static_cast<ssize_t>(sizeof fehler)) return pid;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return -fehler;
}

int Warten(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

pid_t WaitUntil(pid_t pid, int& status, std::chrono::milliseconds hoechstens) {
  const auto ende = std::chrono::steady_clock::now() + hoechstens;
  while (true) {
    const pid_t fertig = waitpid(pid, &status, WNOHANG);
    if (fertig != 0 || std::chrono::steady_clock::now() > ende) return fertig;
    poll(nullptr, 0, 10);
  }
}

// Reads until end of file; returns 0 or the errno of a failed read.
int ReadAll(int fd, std::string& text) {
  char puffer[4096];
  while (true) {
    const ssize_t n = read(fd, puffer, sizeof puffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    text.append(puffer, static_cast<size_t>(n));
  }
}

// ---- Stopping: SIGTERM, SIGINT and SIGHUP, or RequestStop, wake the runner through a pipe. ----

std::atomic<int> gWeckFd{-1};  // write end of the running RunScript's pipe
std::atomic<int> gSignal{0};
std::atomic<bool> gStopp{false};

extern "C" void HandleSignal(int signal) { RequestStop(signal); }  // atomics and write(): safe in a handler

constexpr int kStoppSignale[] = {SIGTERM, SIGINT, SIGHUP};

// Closes every descriptor from `ab` on except `ausser`. Runs between fork and exec: system calls only.
void CloseOthers(int ab, int ausser, long hoechstens) {
#ifdef SYS_close_range
  const bool geschlossen = (ausser <= ab || syscall(SYS_close_range, ab, ausser - 1, 0) == 0) &&
                           syscall(SYS_close_range, std::max(ab, ausser + 1), UINT_MAX, 0) == 0;
  if (geschlossen) return;
#endif
  for (long fd = ab; fd < hoechstens; ++fd) {
    if (fd != ausser) close(static_cast<int>(fd));
  }
}

}  // namespace

struct ProcessSet::Data {
  struct Running {
    pid_t pid;
    int fd;
    size_t id;
    std::string message;
  };
  int rohr[2];
  struct sigaction vorher[std::size(kStoppSignale)]{};
  std::vector<std::string> umgebung;
  std::vector<char*> umgebungZeiger;
  std::vector<Running> laufend;
};

// While it lives, the stop signals are caught and written into a pipe that the runner polls.
ProcessSet::ProcessSet() : d_(std::make_unique<Data>()) {
  int* rohr = d_->rohr;
  if (pipe2(rohr, O_CLOEXEC | O_NONBLOCK) != 0) rohr[0] = rohr[1] = -1;
  gSignal.store(0);
  gStopp.store(false);
  gWeckFd.store(rohr[1]);
  struct sigaction behandlung {};
  behandlung.sa_handler = HandleSignal;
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

ProcessSet::~ProcessSet() {
  EndAll();
  for (size_t i = 0; i < std::size(kStoppSignale); ++i) sigaction(kStoppSignale[i], &d_->vorher[i], nullptr);
  gWeckFd.store(-1);
  for (int fd : d_->rohr) {
    if (fd >= 0) close(fd);
  }
}

void ProcessSet::AddEnvironment(const std::string& name, const std::string& wert) {
  if (std::getenv(name.c_str())) return;
  d_->umgebung.push_back(name + "=" + wert);
}

std::string ProcessSet::Start(size_t id, const std::vector<std::string>& argv, const std::string& ordner) {
  d_->umgebungZeiger.clear();
  for (std::string& e : d_->umgebung) d_->umgebungZeiger.push_back(e.data());
  d_->umgebungZeiger.push_back(nullptr);
  int rohr[2];
  if (pipe2(rohr, O_CLOEXEC) != 0) return "cannot start convert: " + ErrorText(errno);
  const pid_t pid = SpawnProcess(argv, d_->umgebungZeiger.data(), -1, rohr[1], ordner);
  close(rohr[1]);
  if (pid < 0) {
    close(rohr[0]);
    return "cannot start " + argv.front() + ": " + ErrorText(-pid);
  }
  d_->laufend.push_back({pid, rohr[0], id, ""});
  return "";
}

size_t ProcessSet::Running() const { return d_->laufend.size(); }

std::optional<ProcessEnd> ProcessSet::WaitForOne() {
  std::vector<Data::Running>& laufend = d_->laufend;
  while (!laufend.empty() && !Stopped()) {
    std::vector<pollfd> fds;
    for (const Data::Running& l : laufend) fds.push_back({l.fd, POLLIN, 0});
    fds.push_back({d_->rohr[0], POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      fds.clear();  // cannot wait for several: read them one after the other instead
      for (const Data::Running& l : laufend) fds.push_back({l.fd, POLLIN, POLLIN});
    }
    for (size_t i = std::min(fds.size(), laufend.size()); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      Data::Running& l = laufend[i];
      char puffer[4096];
      const ssize_t n = read(l.fd, puffer, sizeof puffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        if (l.message.size() < kMeldungHoechstens) l.message.append(puffer, static_cast<size_t>(n));
        continue;
      }
      // End of its stderr: the process is ending.
      close(l.fd);
      const int status = Warten(l.pid);
      ProcessEnd ende;
      ende.id = l.id;
      ende.message = std::move(l.message);
      if (WIFSIGNALED(status)) {
        ende.signal = WTERMSIG(status);
      } else {
        ende.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      laufend.erase(laufend.begin() + static_cast<std::ptrdiff_t>(i));
      return ende;
    }
  }
  return std::nullopt;
}

std::vector<size_t> ProcessSet::EndAll() {
  std::vector<size_t> beendet;
  for (const Data::Running& l : d_->laufend) kill(l.pid, SIGTERM);
  for (const Data::Running& l : d_->laufend) {
    int status = 0;
    if (WaitUntil(l.pid, status, std::chrono::seconds(5)) == 0) {
      kill(l.pid, SIGKILL);
      Warten(l.pid);
    }
    close(l.fd);
    beendet.push_back(l.id);
  }
  d_->laufend.clear();
  return beendet;
}

bool ProcessSet::Stopped() const { return gStopp.load(); }

int ProcessSet::Signal() const { return gSignal.load(); }

void RequestStop(int signal) {
  int none = 0;
  if (signal != 0) gSignal.compare_exchange_strong(none, signal);
  gStopp.store(true);
  const int fd = gWeckFd.load();
  if (fd >= 0) {
    const int saved = errno;
    (void)!write(fd, "s", 1);
    errno = saved;
  }
}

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

unsigned ProcessorCount() {
#ifdef __linux__
  cpu_set_t menge;
  if (sched_getaffinity(0, sizeof(menge), &menge) == 0) return std::max(1, CPU_COUNT(&menge));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Environment names are case-insensitive to the command interpreter; an exact match wins.
std::optional<std::string> EnvironmentVariable(const std::string& name) {
  if (const char* wert = std::getenv(name.c_str())) return std::string(wert);
  for (char** eintrag = environ; eintrag && *eintrag; ++eintrag) {
    const std::string_view paar(*eintrag);
    const size_t gleich = paar.find('=');
    if (gleich != name.size()) continue;
    if (std::equal(name.begin(), name.end(), paar.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return std::string(paar.substr(gleich + 1));
    }
  }
  return std::nullopt;
}

std::string ScriptFolder(const std::string& nativerPfad, std::string& grund) {
  const size_t trenner = nativerPfad.rfind('/');
  const std::string ordner = trenner == std::string::npos ? "." : trenner == 0 ? "/" : nativerPfad.substr(0, trenner);
  char* echt = realpath(ordner.c_str(), nullptr);
  if (!echt) {
    grund = ErrorText(errno);
    return "";
  }
  std::string ergebnis = echt;
  std::free(echt);
  return ergebnis;
}

bool SameFolder(const std::string& a, const std::string& b) {
  struct stat erster {
  }, zweiter{};
  return stat(a.c_str(), &erster) == 0 && stat(b.c_str(), &zweiter) == 0 && S_ISDIR(erster.st_mode) &&
         erster.st_dev == zweiter.st_dev && erster.st_ino == zweiter.st_ino;
}

bool WindowsPaths() { return false; }

uint64_t HalfOfPhysicalMemory() {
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
    if (std::fscanf(grenze, "%llu", &bytes) == 1 && bytes > 0 && (gesamt == 0 || bytes < gesamt)) gesamt = bytes;
    std::fclose(grenze);
  }
  return gesamt > 0 ? gesamt / 2 : 1024 * kMiB;
}

// Liberation Sans has Arial's metrics, so the stamp sits where it would on Windows.
std::string FindArialSubstitute() {
  for (const char* pfad :
       {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation/LiberationSans-Regular.ttf", "/usr/share/fonts/TTF/LiberationSans-Regular.ttf"}) {
    if (access(pfad, R_OK) == 0) return pfad;
  }
  int rohr[2];
  if (pipe2(rohr, O_CLOEXEC) != 0) return "";
  const pid_t pid = SpawnProcess({"fc-match", "-f", "%{file}", "Liberation Sans"}, environ, rohr[1], -1);
  close(rohr[1]);
  std::string datei;
  if (pid > 0) {
    ReadAll(rohr[0], datei);
    const int status = Warten(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) datei.clear();
  }
  close(rohr[0]);
  return !datei.empty() && access(datei.c_str(), R_OK) == 0 ? datei : "";
}

// Regular files only: O_NONBLOCK opens a FIFO without waiting for a writer, and the check refuses it (and a
// device) before anything is read.
std::string ReadWholeFile(const std::string& pfad, std::string& bytes) {
  const int fd = open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ErrorText(errno);
  struct stat info {};
  std::string fehler;
  if (fstat(fd, &info) != 0) {
    fehler = ErrorText(errno);
  } else if (S_ISDIR(info.st_mode)) {
    fehler = ErrorText(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    fehler = "not a regular file";
  } else if (const int lesefehler = ReadAll(fd, bytes); lesefehler != 0) {
    fehler = ErrorText(lesefehler);
  }
  close(fd);
  return fehler;
}

std::string WriteNewFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return ErrorText(errno);
  int error = 0;
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error = errno;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0) return "";
  unlink(path.c_str());
  return ErrorText(error);
}

bool Exists(const std::string& pfad) { return access(pfad.c_str(), F_OK) == 0; }

std::string Rename(const std::string& von, const std::string& nach) {
  return rename(von.c_str(), nach.c_str()) == 0 ? "" : ErrorText(errno);
}

void Remove(const std::string& pfad) { unlink(pfad.c_str()); }

std::vector<std::string> FolderNames(const std::string& ordner) {
  std::vector<std::string> namen;
  DIR* verzeichnis = opendir(ordner.c_str());
  if (!verzeichnis) return namen;
  while (const dirent* eintrag = readdir(verzeichnis)) {
    const std::string_view name = eintrag->d_name;
    if (name != "." && name != "..") namen.emplace_back(name);
  }
  closedir(verzeichnis);
  return namen;
}

// Paths are absolute already.
std::string InputFolder(const std::string& eingabe) {
  const size_t trenner = eingabe.rfind('/');
  const std::string ordner = trenner == 0 ? "/" : eingabe.substr(0, trenner);
  struct stat info {};
  return stat(ordner.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ordner : "";
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string OwnExecutable() {
  std::vector<char> puffer(PATH_MAX);
  while (true) {
    const ssize_t n = readlink("/proc/self/exe", puffer.data(), puffer.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < puffer.size()) return std::string(puffer.data(), static_cast<size_t>(n));
    puffer.resize(puffer.size() * 2);
  }
}

unsigned long OwnProcessId() { return static_cast<unsigned long>(getpid()); }

std::string CannotRead(const std::string& path) { return access(path.c_str(), R_OK) == 0 ? "" : ErrorText(errno); }

std::string StartDetached(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  // Everything the child needs is made before fork: after it, only system calls are safe in a threaded program.
  std::vector<std::string> texts = argv;
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  std::vector<std::string> own = environment;
  std::vector<char*> umgebung;
  for (std::string& entry : own) umgebung.push_back(entry.data());
  for (char** eintrag = environ; eintrag && *eintrag; ++eintrag) {
    const std::string_view pair(*eintrag);
    const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const std::string& e) {
      return pair.substr(0, pair.find('=') + 1) == std::string_view(e).substr(0, e.find('=') + 1);
    });
    if (!replaced) umgebung.push_back(*eintrag);
  }
  umgebung.push_back(nullptr);
  const long hoechstens = std::min(sysconf(_SC_OPEN_MAX) > 0 ? sysconf(_SC_OPEN_MAX) : 1024L, 65536L);

  // The grandchild reports a failed exec through this pipe; a successful exec closes it unwritten.
  int rohr[2];
  if (pipe2(rohr, O_CLOEXEC) != 0) return std::string("cannot start the runner: ") + std::strerror(errno);
  for (int& ende : rohr) {
    // Above stdin, stdout and stderr, which the runner gets anew (they may be closed in this program).
    if (ende > STDERR_FILENO) continue;
    const int hoeher = fcntl(ende, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(ende);
    ende = hoeher;
  }
  if (rohr[0] < 0 || rohr[1] < 0) {
    const int fehler = errno;
    for (int ende : rohr) {
      if (ende >= 0) close(ende);
    }
    return std::string("cannot start the runner: ") + std::strerror(fehler);
  }

  const pid_t kind = fork();
  if (kind < 0) {
    const int fehler = errno;
    close(rohr[0]);
    close(rohr[1]);
    return std::string("cannot start the runner: ") + std::strerror(fehler);
  }
  if (kind == 0) {
    // The middle process: a new session without a terminal, then leave at once so that the runner is
    // re-parented to init, which reaps it; this program never has a zombie to collect.
    close(rohr[0]);
    setsid();
    const pid_t enkel = fork();
    if (enkel != 0) {
      if (enkel < 0) {
        const int fehler = errno;
        (void)!write(rohr[1], &fehler, sizeof fehler);
      }
      _exit(0);
    }
    // A process group of its own, with its convert processes: a newer runner for the folder stops them all.
    setpgid(0, 0);
    // The runner: nothing is left of the program but the current folder (relative script paths are read against
    // it). stdout and stderr go to /dev/null: a runner that lives on must not hold a pipe of whoever started the
    // program open (a shell pipeline or a test would wait for the whole conversion), and nobody reads it anyway.
    const int leer = open("/dev/null", O_RDWR);
    if (leer >= 0) {
      dup2(leer, STDIN_FILENO);
      dup2(leer, STDOUT_FILENO);
      dup2(leer, STDERR_FILENO);
    }
    CloseOthers(STDERR_FILENO + 1, rohr[1], hoechstens);
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    sigset_t keine;
    sigemptyset(&keine);
    sigprocmask(SIG_SETMASK, &keine, nullptr);
    execve(pointers[0], pointers.data(), umgebung.data());
    const int fehler = errno;
    (void)!write(rohr[1], &fehler, sizeof fehler);
    _exit(127);
  }

  close(rohr[1]);
  int status = 0;
  while (waitpid(kind, &status, 0) < 0 && errno == EINTR) {
  }
  int fehler = 0;
  ssize_t n;
  while ((n = read(rohr[0], &fehler, sizeof fehler)) < 0 && errno == EINTR) {
  }
  close(rohr[0]);
  if (n == static_cast<ssize_t>(sizeof fehler)) {
    return "cannot start " + argv.front() + ": " + std::strerror(fehler);
  }
  return "";
}

bool SucceedsInChild(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    body();
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quillmora
