/*
 * Holds the stop state in atomics, which a signal handler may touch. The first nonzero signal is
 * kept, and each request writes one byte to the registered pipe, so a loop waiting on its read end
 * wakes up.
 */
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/stop_request.h"

namespace quillmora {
namespace {

std::atomic<bool> gStop{false};
std::atomic<int> gSignal{0};
std::atomic<int> gWakeFd{-1};

}  // namespace

void RequestStop(int signal) {
  int none = 0;
  // This succeeds only while gSignal is still 0, so a later signal never overwrites the first.
  if (signal != 0) gSignal.compare_exchange_strong(none, signal);
  gStop.store(true);
  const int fd = gWakeFd.load();
  if (fd >= 0) {
    const int saved = errno;  // a signal handler must leave errno as it found it
    (void)!write(fd, "s", 1);
    errno = saved;
  }
}

bool StopRequested() { return gStop.load(); }

int StopSignal() { return gSignal.load(); }

void ClearStop() {
  gSignal.store(0);
  gStop.store(false);
}

void WakeOnStop(int fd) { gWakeFd.store(fd); }

void EndBySignal(int signal) {
  if (signal == 0) return;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Reached only if raise returned, for the shell's usual 128+signal status.
  _exit(128 + signal);
}

}  // namespace quillmora
