#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "text/path.h"
#include "platform/process.h"
#include "runner/script_starters.h"

extern char** environ;

namespace quillmora {
namespace {

// Closes every descriptor from `ab` on except `ausser`. Runs between fork and exec: system calls only.
void AndereSchliessen(int ab, int ausser, long hoechstens) {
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

std::string OwnExecutable() {
  std::vector<char> puffer(PATH_MAX);
  while (true) {
    const ssize_t n = readlink("/proc/self/exe", puffer.data(), puffer.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < puffer.size()) return std::string(puffer.data(), static_cast<size_t>(n));
    puffer.resize(puffer.size() * 2);
  }
}

std::string DetachedRunnerStarter::Start(const std::string& pfad) {
  if (selfExecutable_.empty()) return "the program's own file is not known";
  // The runner could not say so to anyone, so an unreadable script is refused here.
  if (access(NativePath(pfad).c_str(), R_OK) != 0) return std::strerror(errno);
  // Nor could it say that it has nothing to convert with; the caller says so before it returns.
  if (ImageMagickCommandLine({}).empty()) return NoImageMagick();

  // Everything the child needs is made before fork: after it, only system calls are safe in a threaded program.
  std::string befehl = "run-script";
  std::vector<char*> argv{selfExecutable_.data(), befehl.data(), const_cast<char*>(pfad.c_str()), nullptr};
  // This process may hold the folder still (its gallery run writes the viewer page): the runner waits for it.
  const std::string variable = kHandOverVariable;
  std::string uebergeber = variable + "=" + std::to_string(getpid());
  std::vector<char*> umgebung{uebergeber.data()};
  for (char** eintrag = environ; eintrag && *eintrag; ++eintrag) {
    if (!std::string_view(*eintrag).starts_with(variable + "=")) umgebung.push_back(*eintrag);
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
    AndereSchliessen(STDERR_FILENO + 1, rohr[1], hoechstens);
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    sigset_t keine;
    sigemptyset(&keine);
    sigprocmask(SIG_SETMASK, &keine, nullptr);
    execve(argv[0], argv.data(), umgebung.data());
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
    return "cannot start " + selfExecutable_ + ": " + std::strerror(fehler);
  }
  return "";
}

int RunScriptCommand(const std::string& pfad) {
  const ScriptResult ergebnis = RunScriptWithProgressLine(pfad, {});
  PrintScriptSummary(ergebnis);
  EndBySignal(ergebnis.signal);
  return ergebnis.AllDone() ? 0 : 1;
}

}  // namespace quillmora
