/*
 * Runs a job on a worker thread while the calling thread keeps pumping its message queue, so the
 * disabled window stays drawn. An exception from the job is caught on the worker and rethrown here
 * after the join.
 */
#include "app/win32_window/busy_wait_win32.h"

#include <atomic>
#include <exception>
#include <thread>

namespace quillmora::win32 {

void RunWhileBusy(HWND window, const std::function<void()>& work) {
  EnableWindow(window, FALSE);
  const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  std::atomic<bool> done = false;
  std::exception_ptr fault;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      fault = std::current_exception();
    }
    done = true;
    PostMessageW(window, WM_NULL, 0, 0);  // wakes the loop below
  });
  MSG message;
  bool quit = false;
  while (!done) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      quit = true;  // handed on once the work has ended
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  worker.join();
  // The quit message that ended the loop above is posted again, so the caller's own loop still
  // ends, with the same code.
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
  SetCursor(before);
  EnableWindow(window, TRUE);
  SetForegroundWindow(window);
  if (fault) std::rethrow_exception(fault);
}

}  // namespace quillmora::win32
