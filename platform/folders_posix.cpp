/*
 * POSIX folder lookups: the script's folder through realpath, a folder's identity as device and
 * inode from stat (which SameFolder compares), the state folder from XDG_STATE_HOME or HOME, and
 * the folder of an input path, checked to be a directory.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/folders.h"

namespace quillmora {
namespace {

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

std::string ScriptFolder(const std::string& nativePath, std::string& reason) {
  const size_t separator = nativePath.rfind('/');
  // A name without a slash lies in the current folder and "/x" in the root; realpath then makes
  // either absolute and resolves links.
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
  const std::string first = FolderIdentity(a);
  // An unreachable first folder gives an empty identity and so never matches, even when the second
  // is unreachable too.
  return !first.empty() && first == FolderIdentity(b);
}

std::string FolderIdentity(const std::string& nativePath) {
  struct stat info {};
  if (stat(nativePath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
  return std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino);
}

std::string StateFolder() {
  // A relative XDG_STATE_HOME is to be ignored, as the XDG base directories have it.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/quillmora";
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) + "/.local/state/quillmora" : "";
}

// Paths are absolute already.
std::string InputFolder(const std::string& input) {
  const size_t separator = input.rfind('/');
  // "/a/b.jpg" gives "/a", and "/b.jpg" gives "/".
  const std::string folder = separator == 0 ? "/" : input.substr(0, separator);
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? folder : "";
}
}  // namespace quillmora
