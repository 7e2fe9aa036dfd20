#pragma once
// What the core needs of the file system. Paths are texts as the core builds them: the folder text, "\" and a
// name. On POSIX "\" counts as a separator, so "dir\x", "dir/\x" and "dir//x" all name dir/x.
#include <string>
#include <string_view>
#include <vector>

namespace quillmora {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Creates or replaces the file with exactly these bytes. Returns the reason on failure
  /// ("Permission denied"), else an empty text. On failure the old file stays as it was, never half written.
  virtual std::string WriteFile(const std::string& pfad, std::string_view bytes) = 0;

  /// Reads the whole ordinary file. Returns the reason on failure, else an empty text.
  virtual std::string ReadFile(const std::string& pfad, std::string& bytes) = 0;

  /// Deletes every ordinary file that matches the wildcard pattern (folder text, "\", pattern).
  /// Returns "name: reason" for each matching file that could not be deleted; no match is no failure.
  virtual std::vector<std::string> DeleteMatching(const std::string& muster) = 0;

  /// Every entry that matches the wildcard pattern, in the order NTFS keeps them (ntfs_order.h): ordinary files,
  /// and folders too when `mitOrdnern`; hidden entries, "." and ".." left out. "*" and "?" are wildcards, the
  /// match ignores letter case, and a pattern ending in "*." matches names without a dot.
  /// Returns the reason when the folder cannot be listed, else an empty text.
  virtual std::string List(const std::string& muster, bool mitOrdnern, std::vector<std::string>& namen) = 0;
};

}  // namespace quillmora
