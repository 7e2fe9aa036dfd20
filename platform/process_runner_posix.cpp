/*
 * Starts programs through SpawnProcess with stderr, and optionally stdout, on a pipe, and keeps
 * each one's pid, pipe read end, id and collected text in Data::running. WaitForOne polls all of
 * those pipes together with a stop pipe; reading a pipe to its end is taken as the program ending,
 * so it is reaped and turned into a ProcessEnd. The constructor installs handlers for the stop
 * signals, saving the previous ones for the destructor, and hands the stop pipe's write end to
 * WakeOnStop so that a stop wakes the poll. EndAll asks with SIGTERM and forces with SIGKILL.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/process_runner.h"
#include "platform/spawn_posix.h"
#include "platform/stop_request.h"

extern char** environ;

namespace quillmora {
namespace {

constexpr size_t kMessageLimit = size_t{16} * 1024;  // convert's message is a line or two; more is noise

std::string ErrorText(int error) { return std::strerror(error); }

// Checks with WNOHANG every 10 ms until the child is reaped or the limit has passed. It returns
// the pid once reaped, 0 when the child still runs at the deadline, and -1 on error; a 5 s limit
// means about 500 checks.
pid_t WaitUntil(pid_t pid, int& status, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    const pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited != 0 || std::chrono::steady_clock::now() > end) return waited;
    poll(nullptr, 0, 10);
  }
}
// ---- Stopping: SIGTERM, SIGINT and SIGHUP, or RequestStop, wake the runner through a pipe. ----

extern "C" void HandleSignal(int signal) { RequestStop(signal); }  // atomics and write(): safe in a handler

// Index i here matches Data::before[i], the disposition saved in the constructor and put back in
// the destructor.
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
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
  // Non-blocking, so a write made from the signal handler can never block; when the pipe cannot be
  // made, both ends are -1, which the destructor skips.
  if (pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) pipe[0] = pipe[1] = -1;
  ClearStop();
  WakeOnStop(pipe[1]);
  struct sigaction handling {};
  handling.sa_handler = HandleSignal;
  sigemptyset(&handling.sa_mask);
  handling.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    // The previous disposition is saved at the same index before anything is replaced.
    sigaction(kStopSignals[i], nullptr, &d_->before[i]);
    // An ignored SIGINT or SIGHUP (a background job, nohup) stays ignored; SIGTERM is how a newer runner asks.
    if (kStopSignals[i] != SIGTERM && d_->before[i].sa_handler == SIG_IGN) continue;
    sigaction(kStopSignals[i], &handling, nullptr);
  }
  // A copy of the environment at construction; AddEnvironment appends to it and Start hands it to
  // each child.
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
  // The pointers are rebuilt on each Start because appending to environment may move the strings
  // and their characters.
  d_->environmentPointers.clear();
  for (std::string& e : d_->environment) d_->environmentPointers.push_back(e.data());
  d_->environmentPointers.push_back(nullptr);
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return "cannot start convert: " + ErrorText(errno);
  const pid_t pid = SpawnProcess(argv, d_->environmentPointers.data(), withStdout ? pipe[1] : -1, pipe[1], folder);
  // The parent's write end is closed, so the pipe reaches its end only when the child's copies are
  // closed, which WaitForOne takes as the program ending.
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
    // The stop pipe goes last, so fds[i] matches running[i]; its readiness only wakes the loop,
    // which then sees Stopped().
    fds.push_back({d_->pipe[0], POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      fds.clear();  // cannot wait for several: read them one after the other instead
      // With revents preset to POLLIN, each pipe is read in turn with a blocking read.
      for (const Data::Running& l : running) fds.push_back({l.fd, POLLIN, POLLIN});
    }
    for (size_t i = std::min(fds.size(), running.size()); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      Data::Running& l = running[i];
      char buffer[4096];
      const ssize_t n = read(l.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        // Text past 16 KiB is still read but dropped, so the child never blocks on a full pipe.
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
        // -1 when the status shows neither an exit nor a signal.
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
  // All are asked first so that they end side by side; each then gets its own 5 s before SIGKILL,
  // so three stuck programs can take 15 s.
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
}  // namespace quillmora
