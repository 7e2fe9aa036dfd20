#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "platform/detached_process.h"

extern char** environ;

namespace quillmora {
namespace {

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
