/*
 * Turns a Win32 error code into a text for the user: a fixed POSIX-style phrase for a short list
 * of common codes, otherwise the system's own message with its trailing line break and full stop
 * trimmed, and "Windows error N" when the system gives no text.
 */
#include "platform/error_text_win32.h"

#include <windows.h>

#include "platform/utf16_win32.h"

namespace quillmora {

std::string Win32ErrorText(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return "No such file or directory";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_DIRECTORY: return "Not a directory";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "No space left on device";
    case ERROR_WRITE_PROTECT: return "Read-only file system";
    case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
    case ERROR_NO_UNICODE_TRANSLATION: return "Invalid or incomplete multibyte or wide character";
    default: break;
  }
  // Anything rarer (a file in use by another program, a full share) in Windows' words and the user's language.
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? FromUtf16(std::wstring_view(buffer, length)) : "";
  if (buffer) LocalFree(buffer);
  // Trailing dots, blanks and line breaks go in any order, so a message made only of them ends
  // empty and falls to the numbered form.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "Windows error " + std::to_string(error) : text;
}

}  // namespace quillmora
