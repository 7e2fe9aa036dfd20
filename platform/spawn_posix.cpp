#include "platform/spawn_posix.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/machine.h"

namespace quillmora {

pid_t SpawnProcess(const std::vector<std::string>& argv, char* const* environment, int outputFd, int errorFd,
                   const std::string& folder) {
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
    if (nullDevice < 0 || dup2(nullDevice, STDIN_FILENO) < 0 ||
        dup2(outputFd >= 0 ? outputFd : nullDevice, STDOUT_FILENO) < 0 ||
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

}  // namespace quillmora
