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
constexpr size_t kMessageLimit = size_t{16} * 1024;  // convert's message is a line or two; more is noise

std::string ErrorText(int error) { return std::strerror(error); }

bool IsExecutable(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindOnSearchPath(std::string_view searchPath, std::string_view name) {
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(':', start);
    if (end == std::string_view::npos) end = searchPath.size();
    std::string folder(searchPath.substr(start, end - start));
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + std::string(name);
    if (IsExecutable(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

namespace {

// Starts argv without a shell (argv[0] a path, or a name looked up in PATH): stdin from /dev/null, stdout and
// stderr to the given descriptors (-1: /dev/null), in the folder `folder` when one is given. The child ends with
// the thread that started it, however that ends (kill -9 too), so that no convert outlives its runner. Returns
// the process id, or -errno.
pid_t SpawnProcess(const std::vector<std::string>& argv, char* const* environment, int outputFd, int errorFd,
                     const std::string& folder = "") {
  // Everything the child needs is made before fork: after it, only system calls are safe in a threaded program.
  const char* searchPath = std::getenv("PATH");
  std::string program = argv.front();
  if (program.find('/') == std::string::npos) {
    program = FindOnSearchPath(searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin", program);
    if (program.empty()) return -ENOENT;
  }
  std::vector<char*> pointer;
  for (const std::string& a : argv) pointer.push_back(const_cast<char*>(a.c_str()));
  pointer.push_back(nullptr);
  int message[2];  // a failed exec sends its errno here; a successful one closes it unwritten
  if (pipe2(message, O_CLOEXEC) != 0) return -errno;

  // No handler of this process may run in the child; it gets the stop signals as the system gives them.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the runner ended before the line above
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaction(signal, &standard, nullptr);
    int error = 0;
    const int nullDevice = open("/dev/null", O_RDWR);
    if (nullDevice < 0 || dup2(nullDevice, STDIN_FILENO) < 0 || dup2(outputFd >= 0 ? outputFd : nullDevice, STDOUT_FILENO) < 0 ||
        dup2(errorFd >= 0 ? errorFd : nullDevice, STDERR_FILENO) < 0) {
      error = errno;
    }
    if (error == 0 && !folder.empty() && chdir(folder.c_str()) != 0) error = errno;
    if (error == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execve(program.c_str(), pointer.data(), environment);
      error = errno;
    }
    (void)!write(message[1], &error, sizeof error);
    _exit(127);
  }
  const int forkError = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  close(message[1]);
  if (pid < 0) {
    close(message[0]);
    return -forkError;
  }
  int error = 0;
  ssize_t n;
  while ((n = read(message[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(message[0]);
  if (n != static_cast<ssize_t>(sizeof error)) return pid;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return -error;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

pid_t WaitUntil(pid_t pid, int& status, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    const pid_t fertig = waitpid(pid, &status, WNOHANG);
    if (fertig != 0 || std::chrono::steady_clock::now() > end) return fertig;
    poll(nullptr, 0, 10);
  }
}

// Reads until end of file; returns 0 or the errno of a failed read.
int ReadAll(int fd, std::string& text) {
  char buffer[4096];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    text.append(buffer, static_cast<size_t>(n));
  }
}

// ---- Stopping: SIGTERM, SIGINT and SIGHUP, or RequestStop, wake the runner through a pipe. ----

extern "C" void HandleSignal(int signal) { RequestStop(signal); }  // atomics and write(): safe in a handler

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Closes every descriptor from `from` on except `except`. Runs between fork and exec: system calls only.
void CloseOthers(int from, int except, long limit) {
#ifdef SYS_close_range
  const bool closed = (except <= from || syscall(SYS_close_range, from, except - 1, 0) == 0) &&
                           syscall(SYS_close_range, std::max(from, except + 1), UINT_MAX, 0) == 0;
  if (closed) return;
#endif
  for (long fd = from; fd < limit; ++fd) {
    if (fd != except) close(static_cast<int>(fd));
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
  int pipe[2];
  struct sigaction before[std::size(kStopSignals)]{};
  std::vector<std::string> environment;
  std::vector<char*> environmentPointers;
  std::vector<Running> running;
};

// While it lives, the stop signals are caught and written into a pipe that the runner polls.
ProcessSet::ProcessSet() : d_(std::make_unique<Data>()) {
  int* pipe = d_->pipe;
  if (pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) pipe[0] = pipe[1] = -1;
  ClearStop();
  WakeOnStop(pipe[1]);
  struct sigaction handling {};
  handling.sa_handler = HandleSignal;
  sigemptyset(&handling.sa_mask);
  handling.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], nullptr, &d_->before[i]);
    // An ignored SIGINT or SIGHUP (a background job, nohup) stays ignored; SIGTERM is how a newer runner asks.
    if (kStopSignals[i] != SIGTERM && d_->before[i].sa_handler == SIG_IGN) continue;
    sigaction(kStopSignals[i], &handling, nullptr);
  }
  for (char** entry = environ; entry && *entry; ++entry) d_->environment.emplace_back(*entry);
}

ProcessSet::~ProcessSet() {
  EndAll();
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &d_->before[i], nullptr);
  WakeOnStop(-1);
  for (int fd : d_->pipe) {
    if (fd >= 0) close(fd);
  }
}

void ProcessSet::AddEnvironment(const std::string& name, const std::string& value) {
  if (std::getenv(name.c_str())) return;
  d_->environment.push_back(name + "=" + value);
}

std::string ProcessSet::Start(size_t id, const std::vector<std::string>& argv, const std::string& folder,
                              bool withStdout) {
  d_->environmentPointers.clear();
  for (std::string& e : d_->environment) d_->environmentPointers.push_back(e.data());
  d_->environmentPointers.push_back(nullptr);
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return "cannot start convert: " + ErrorText(errno);
  const pid_t pid = SpawnProcess(argv, d_->environmentPointers.data(), withStdout ? pipe[1] : -1, pipe[1], folder);
  close(pipe[1]);
  if (pid < 0) {
    close(pipe[0]);
    return "cannot start " + argv.front() + ": " + ErrorText(-pid);
  }
  d_->running.push_back({pid, pipe[0], id, ""});
  return "";
}

size_t ProcessSet::Running() const { return d_->running.size(); }

std::optional<ProcessEnd> ProcessSet::WaitForOne() {
  std::vector<Data::Running>& running = d_->running;
  while (!running.empty() && !Stopped()) {
    std::vector<pollfd> fds;
    for (const Data::Running& l : running) fds.push_back({l.fd, POLLIN, 0});
    fds.push_back({d_->pipe[0], POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      fds.clear();  // cannot wait for several: read them one after the other instead
      for (const Data::Running& l : running) fds.push_back({l.fd, POLLIN, POLLIN});
    }
    for (size_t i = std::min(fds.size(), running.size()); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      Data::Running& l = running[i];
      char buffer[4096];
      const ssize_t n = read(l.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        if (l.message.size() < kMessageLimit) l.message.append(buffer, static_cast<size_t>(n));
        continue;
      }
      // End of its stderr: the process is ending.
      close(l.fd);
      const int status = WaitFor(l.pid);
      ProcessEnd end;
      end.id = l.id;
      end.message = std::move(l.message);
      if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
      } else {
        end.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      return end;
    }
  }
  return std::nullopt;
}

std::vector<size_t> ProcessSet::EndAll() {
  std::vector<size_t> ended;
  for (const Data::Running& l : d_->running) kill(l.pid, SIGTERM);
  for (const Data::Running& l : d_->running) {
    int status = 0;
    if (WaitUntil(l.pid, status, std::chrono::seconds(5)) == 0) {
      kill(l.pid, SIGKILL);
      WaitFor(l.pid);
    }
    close(l.fd);
    ended.push_back(l.id);
  }
  d_->running.clear();
  return ended;
}

bool ProcessSet::Stopped() const { return StopRequested(); }

int ProcessSet::Signal() const { return StopSignal(); }

unsigned ProcessorCount() {
#ifdef __linux__
  cpu_set_t amount;
  if (sched_getaffinity(0, sizeof(amount), &amount) == 0) return std::max(1, CPU_COUNT(&amount));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Environment names are case-insensitive to the command interpreter; an exact match wins.
std::optional<std::string> EnvironmentVariable(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view pair(*entry);
    const size_t same = pair.find('=');
    if (same != name.size()) continue;
    if (std::equal(name.begin(), name.end(), pair.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return std::string(pair.substr(same + 1));
    }
  }
  return std::nullopt;
}

std::string ScriptFolder(const std::string& nativePath, std::string& reason) {
  const size_t separator = nativePath.rfind('/');
  const std::string folder = separator == std::string::npos ? "." : separator == 0 ? "/" : nativePath.substr(0, separator);
  char* real = realpath(folder.c_str(), nullptr);
  if (!real) {
    reason = ErrorText(errno);
    return "";
  }
  std::string result = real;
  std::free(real);
  return result;
}

bool SameFolder(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && S_ISDIR(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool WindowsPaths() { return false; }

uint64_t HalfOfPhysicalMemory() {
  uint64_t total = 0;
  if (FILE* info = std::fopen("/proc/meminfo", "re")) {
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, info)) {
      if (std::sscanf(line, "MemTotal: %llu kB", &kib) == 1) {
        total = kib * 1024;
        break;
      }
    }
    std::fclose(info);
  }
  if (total == 0) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) total = static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
  }
  // In a container the machine's memory is not what this process may use: its control group's limit is.
  for (const char* file : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    FILE* limit = std::fopen(file, "re");
    if (!limit) continue;
    unsigned long long bytes = 0;  // "max" (no limit) reads as nothing
    if (std::fscanf(limit, "%llu", &bytes) == 1 && bytes > 0 && (total == 0 || bytes < total)) total = bytes;
    std::fclose(limit);
  }
  return total > 0 ? total / 2 : 1024 * kMiB;
}

// Liberation Sans has Arial's metrics, so the stamp sits where it would on Windows. Without it fontconfig offers
// some other font, which is said.
ArialSubstitute FindArialSubstitute() {
  for (const char* path :
       {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation/LiberationSans-Regular.ttf", "/usr/share/fonts/TTF/LiberationSans-Regular.ttf"}) {
    if (access(path, R_OK) == 0) return {path, "Liberation Sans", true};
  }
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return {};
  const pid_t pid = SpawnProcess({"fc-match", "-f", "%{family[0]}\n%{file}", "Liberation Sans"}, environ, pipe[1], -1);
  close(pipe[1]);
  std::string answer;
  if (pid > 0) {
    ReadAll(pipe[0], answer);
    const int status = WaitFor(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer.clear();
  }
  close(pipe[0]);
  const size_t newline = answer.find('\n');
  if (newline == std::string::npos) return {};
  ArialSubstitute font{answer.substr(newline + 1), answer.substr(0, newline), false};
  if (font.file.empty() || access(font.file.c_str(), R_OK) != 0) return {};
  // Fonts drawn to Arial's measures, or to Helvetica's, which Arial shares (fontconfig's metric aliases).
  for (const char* family : {"Liberation Sans", "Arial", "Arimo", "Albany AMT", "Helvetica", "Nimbus Sans",
                             "Nimbus Sans L", "TeX Gyre Heros"}) {
    if (font.family == family) font.sameMetrics = true;
  }
  return font;
}

// Regular files only: O_NONBLOCK opens a FIFO without waiting for a writer, and the check refuses it (and a
// device) before anything is read.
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

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string Rename(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? "" : ErrorText(errno);
}

void Remove(const std::string& path) { unlink(path.c_str()); }

// Paths are absolute already.
std::string InputFolder(const std::string& input) {
  const size_t separator = input.rfind('/');
  const std::string folder = separator == 0 ? "/" : input.substr(0, separator);
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? folder : "";
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string OwnExecutable() {
  std::vector<char> buffer(PATH_MAX);
  while (true) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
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
  std::vector<char*> envp;
  for (std::string& entry : own) envp.push_back(entry.data());
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view pair(*entry);
    const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const std::string& e) {
      return pair.substr(0, pair.find('=') + 1) == std::string_view(e).substr(0, e.find('=') + 1);
    });
    if (!replaced) envp.push_back(*entry);
  }
  envp.push_back(nullptr);
  const long limit = std::min(sysconf(_SC_OPEN_MAX) > 0 ? sysconf(_SC_OPEN_MAX) : 1024L, 65536L);

  // The grandchild reports a failed exec through this pipe; a successful exec closes it unwritten.
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return std::string("cannot start the runner: ") + std::strerror(errno);
  for (int& end : pipe) {
    // Above stdin, stdout and stderr, which the runner gets anew (they may be closed in this program).
    if (end > STDERR_FILENO) continue;
    const int higher = fcntl(end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(end);
    end = higher;
  }
  if (pipe[0] < 0 || pipe[1] < 0) {
    const int error = errno;
    for (int end : pipe) {
      if (end >= 0) close(end);
    }
    return std::string("cannot start the runner: ") + std::strerror(error);
  }

  const pid_t kind = fork();
  if (kind < 0) {
    const int error = errno;
    close(pipe[0]);
    close(pipe[1]);
    return std::string("cannot start the runner: ") + std::strerror(error);
  }
  if (kind == 0) {
    // The middle process: a new session without a terminal, then leave at once so that the runner is
    // re-parented to init, which reaps it; this program never has a zombie to collect.
    close(pipe[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild != 0) {
      if (grandchild < 0) {
        const int error = errno;
        (void)!write(pipe[1], &error, sizeof error);
      }
      _exit(0);
    }
    // A process group of its own, with its convert processes: a newer runner for the folder stops them all.
    setpgid(0, 0);
    // The runner: nothing is left of the program but the current folder (relative script paths are read against
    // it). stdout and stderr go to /dev/null: a runner that lives on must not hold a pipe of whoever started the
    // program open (a shell pipeline or a test would wait for the whole conversion), and nobody reads it anyway.
    const int nullDevice = open("/dev/null", O_RDWR);
    if (nullDevice >= 0) {
      dup2(nullDevice, STDIN_FILENO);
      dup2(nullDevice, STDOUT_FILENO);
      dup2(nullDevice, STDERR_FILENO);
    }
    CloseOthers(STDERR_FILENO + 1, pipe[1], limit);
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(pointers[0], pointers.data(), envp.data());
    const int error = errno;
    (void)!write(pipe[1], &error, sizeof error);
    _exit(127);
  }

  close(pipe[1]);
  int status = 0;
  while (waitpid(kind, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  while ((n = read(pipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(pipe[0]);
  if (n == static_cast<ssize_t>(sizeof error)) {
    return "cannot start " + argv.front() + ": " + std::strerror(error);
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
