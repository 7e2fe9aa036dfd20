#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/folders.h"

namespace quillmora {
namespace {

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

std::string ScriptFolder(const std::string& nativePath, std::string& reason) {
  const size_t separator = nativePath.rfind('/');
  const std::string folder = separator == std::string::npos ? "."
                             : separator == 0               ? "/"
                                                            : nativePath.substr(0, separator);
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
// Paths are absolute already.
std::string InputFolder(const std::string& input) {
  const size_t separator = input.rfind('/');
  const std::string folder = separator == 0 ? "/" : input.substr(0, separator);
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? folder : "";
}
}  // namespace quillmora
