#pragma once
// What the core needs of the file system. Paths are texts as the core builds them: the folder text, "\" and a
// name. On POSIX "\" counts as a separator, so "dir\x", "dir/\x" and "dir//x" all name dir/x.
#include <string>
#include <string_view>
#include <vector>

namespace quillmora {

/// How a file-system call ended. Code decides on `status` alone; `reason` is the system's own text for people, in
/// the language of the user's desktop ("Permission denied", "Datei oder Verzeichnis nicht gefunden").
struct [[nodiscard]] FileResult {
  enum class Status {
    Ok,
    NotFound,        ///< the file, or a folder on its path, is not there (or a part of the path is no folder)
    Denied,          ///< the system refuses: no permission, or a read-only medium
    NotRegularFile,  ///< there is something else under the name (a pipe, a device), which is not read or written
    Other,           ///< any other failure; `reason` says which
  };
  Status status = Status::Ok;
  std::string reason;  ///< empty when ok

  bool Ok() const { return status == Status::Ok; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Creates or replaces the file with exactly these bytes. On failure the result says why. On failure the old file
  /// stays as it was, never half written.
  virtual FileResult WriteFile(const std::string& path, std::string_view bytes) = 0;

  /// Reads the whole ordinary file. On failure the result says why.
  virtual FileResult ReadFile(const std::string& path, std::string& bytes) = 0;

  /// Reads at most the first `atMost` bytes of the ordinary file (all of a shorter one), as ReadFile does: a check
  /// that needs only a page's head does not hold a huge file in memory.
  virtual FileResult ReadFileHead(const std::string& path, size_t atMost, std::string& bytes) = 0;

  /// Deletes every ordinary file that matches the wildcard pattern (folder text, "\", pattern).
  /// Returns "name: reason" for each matching file that could not be deleted; no match is no failure.
  virtual std::vector<std::string> DeleteMatching(const std::string& pattern) = 0;

  /// Every entry that matches the wildcard pattern, in the order NTFS keeps them (ntfs_order.h): ordinary files,
  /// and folders too when `withFolders`; hidden entries, "." and ".." left out. "*" and "?" are wildcards, the
  /// match ignores letter case, and a pattern ending in "*." matches names without a dot.
  /// On failure (the folder cannot be listed) the result says why and nothing is appended.
  virtual FileResult List(const std::string& pattern, bool withFolders, std::vector<std::string>& names) = 0;

  /// Creates the file, which must not be there yet (a link there is not followed), with exactly these bytes. On
  /// failure the result says why, and nothing is left of the file.
  virtual FileResult WriteNewFile(const std::string& path, std::string_view bytes) = 0;

  /// Whether anything is at the path.
  virtual bool Exists(const std::string& path) const = 0;

  /// Gives the file `from` the name `to`, replacing a file there. On failure the result says why.
  virtual FileResult Rename(const std::string& from, const std::string& to) = 0;

  /// Deletes the file, if it is there; a failure leaves it, and is not reported.
  virtual void Remove(const std::string& path) = 0;
};

/// Whether a new file can be made in the folder: writes an empty probe file there and removes it again. On failure
/// the result says why.
inline FileResult ProbeWrite(FileSystem& fs, const std::string& folder) {
  const std::string probe = folder + "\\quillmora-probe.tmp";
  FileResult written = fs.WriteFile(probe, "");
  if (written.Ok()) fs.Remove(probe);
  return written;
}

}  // namespace quillmora
