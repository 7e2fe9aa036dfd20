#pragma once
// A Windows handle that is closed when it goes out of scope: with CloseHandle, or FindClose for a directory search.
#include <windows.h>

namespace quillmora {

template <BOOL(WINAPI* Closer)(HANDLE)>
class BasicWin32Handle {
 public:
  explicit BasicWin32Handle(HANDLE handle) : handle_(handle) {}
  ~BasicWin32Handle() {
    if (Valid()) Closer(handle_);
  }
  BasicWin32Handle(const BasicWin32Handle&) = delete;
  BasicWin32Handle& operator=(const BasicWin32Handle&) = delete;
  bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  /// Closes now; false (GetLastError set) when closing failed.
  bool Close() {
    const BOOL ok = Closer(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

using Win32Handle = BasicWin32Handle<CloseHandle>;
using FindHandle = BasicWin32Handle<FindClose>;

}  // namespace quillmora
