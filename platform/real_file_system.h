#pragma once
// The file system of the machine the program runs on. One header; the source file is chosen per OS at build time.
#include <string>
#include <string_view>
#include <vector>

#include "text/file_system.h"

namespace quillmora {

/// The reason for a path that is there but neither an ordinary file nor a folder (a FIFO, a device).
inline constexpr const char* kNotRegularFile = "Not a regular file";

class RealFileSystem : public FileSystem {
 public:
  /// Whether List gives the hidden names too (a leading dot on POSIX, the hidden attribute on Windows): the
  /// pages leave them out, cleaning up after a killed conversion needs them.
  enum class Hidden { Left, Listed };
  explicit RealFileSystem(Hidden hidden = Hidden::Left) : hidden_(hidden) {}

  /// Writes every byte untranslated into a new file beside the target and puts it in the target's place only once
  /// it is whole; a link there is replaced, not written through. A file that holds these very bytes already is left
  /// as it is, its time too, so that a rerun costs no flush to disk per page. Returns the system's reason
  /// ("Permission denied", "No space left on device", "Is a directory", "Not a regular file") on failure; the old file
  /// then stays as it was.
  FileResult WriteFile(const std::string& path, std::string_view bytes) override;

  /// Reads the whole file untranslated; only an ordinary file (or a link to one) is read, anything else is
  /// "Not a regular file". Returns the system's reason on failure and leaves `bytes` alone then.
  FileResult ReadFile(const std::string& path, std::string& bytes) override;

  /// ReadFile's first `atMost` bytes; the rest of the file is never read.
  FileResult ReadFileHead(const std::string& path, size_t atMost, std::string& bytes) override;

  /// Deletes the listed ordinary files that match. Returns "name: reason" per file that stays; a missing folder
  /// matches nothing, another folder that cannot be listed gives one "folder: reason".
  std::vector<std::string> DeleteMatching(const std::string& pattern) override;

  /// Appends the matching names in NTFS order (on Windows as FindNextFileW gives them, elsewhere sorted into it,
  /// see ntfs_order.h); links count as what they point to, broken links, special files and (unless Hidden::Listed)
  /// hidden names are left out. Returns the system's reason when the folder cannot be listed (nothing appended).
  FileResult List(const std::string& pattern, bool withFolders, std::vector<std::string>& names) override;

  /// On native paths, as file_operations.h's functions of the same names.
  FileResult WriteNewFile(const std::string& path, std::string_view bytes) override;
  bool Exists(const std::string& path) const override;
  FileResult Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;

 private:
  /// Whether the file at `path` holds exactly `bytes`.
  bool Holds(const std::string& path, std::string_view bytes);

  Hidden hidden_;
};

}  // namespace quillmora
