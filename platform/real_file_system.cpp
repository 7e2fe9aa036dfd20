// The single file operations of RealFileSystem, the same on both systems.
#include "platform/real_file_system.h"

#include "platform/file_operations.h"
#include "text/path.h"

namespace quillmora {
namespace {

// Maps a reason text onto a FileResult: empty means success, and any other text becomes
// Status::Other, so these calls never report NotFound or Denied.
FileResult Outcome(const std::string& reason) {
  return reason.empty() ? FileResult{} : FileResult{FileResult::Status::Other, reason};
}

}  // namespace

FileResult RealFileSystem::WriteNewFile(const std::string& path, std::string_view bytes) {
  return Outcome(quillmora::WriteNewFile(NativePath(path), bytes));
}

bool RealFileSystem::Exists(const std::string& path) const { return quillmora::Exists(NativePath(path)); }

FileResult RealFileSystem::Rename(const std::string& from, const std::string& to) {
  return Outcome(quillmora::Rename(NativePath(from), NativePath(to)));
}

void RealFileSystem::Remove(const std::string& path) { quillmora::Remove(NativePath(path)); }

bool RealFileSystem::Holds(const std::string& path, std::string_view bytes) {
  std::string present;
  // Reading one byte more than `bytes` lets a longer file fail the comparison without being read
  // whole: for "abc", a file "abcd" gives "abcd". A file that cannot be read counts as not holding
  // them.
  return ReadFileHead(path, bytes.size() + 1, present).Ok() && present == bytes;
}

}  // namespace quillmora
