/*
 * Keeps the same atomic stop state as on POSIX, but wakes a waiter by setting a manual-reset
 * event, which stays set until reset. A stopped process ends with the console's Ctrl+C exit status
 * instead of re-raising a signal.
 */
#include <windows.h>

#include <atomic>

#include "platform/stop_request.h"

namespace quillmora {
namespace {

std::atomic<bool> gStop{false};
std::atomic<int> gSignal{0};
std::atomic<HANDLE> gWake{nullptr};

}  // namespace

void RequestStop(int signal) {
  int none = 0;
  if (signal != 0) gSignal.compare_exchange_strong(none, signal);
  gStop.store(true);
  if (const HANDLE wake = gWake.load()) SetEvent(wake);
}

bool StopRequested() { return gStop.load(); }

int StopSignal() { return gSignal.load(); }

void ClearStop() {
  gStop.store(false);
  gSignal.store(0);
}

void WakeOnStop(void* event) { gWake.store(static_cast<HANDLE>(event)); }

void EndBySignal(int signal) {
  if (signal == 0) return;
  // What a console program stopped by Ctrl+C ends with.
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace quillmora
