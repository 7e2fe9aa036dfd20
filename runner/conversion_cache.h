#pragma once
// The store of derived pictures that spares a rerun the conversions it already did: each picture lies under the key
// of everything that decides its bytes (see CacheKeys), written whole and checked when read. Only pictures are
// stored; nothing in the store is ever run or read as a script.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmora {

/// The user's cache folder for QuillMora: $XDG_CACHE_HOME/quillmora (default ~/.cache/quillmora), on Windows
/// %LOCALAPPDATA%\QuillMora\cache. Empty when none can be named (no home folder).
std::string DefaultCacheFolder();

/// The store's default size cap: 1 GiB.
inline constexpr uint64_t kDefaultCacheLimit = uint64_t{1} << 30;

class ConversionCache {
 public:
  /// The store in `folder` (made when the first picture is stored), kept to `limit` bytes by Trim.
  ConversionCache(std::string folder, uint64_t limit = kDefaultCacheLimit);

  /// The picture stored under `key` and marks it as just used; nullopt when there is none or it is damaged
  /// (cut short, changed, not ours), which is then removed.
  std::optional<std::string> Find(const std::string& key);

  /// Stores the picture under `key`, replacing what is there only once it is whole. Returns the empty text, or
  /// the reason the first time the store cannot be written; from then on it stores nothing and says nothing.
  std::string Store(const std::string& key, std::string_view picture);

  /// Makes a new empty folder of this run in the store (and the store, if need be), for a program that must run
  /// where no file can stand in its way; returns its path, or the empty text with the reason in `reason` when the
  /// store cannot be written (nothing is stored then).
  std::string MakeScratchFolder(std::string& reason);

  /// Removes the scratch folder and what is in it.
  void RemoveScratchFolder(const std::string& folder);

  /// Removes the least recently used pictures until the store keeps to its cap, and what a run stopped outright
  /// left half-written (or as scratch) long ago.
  void Trim();

  const std::string& Folder() const { return folder_; }

 private:
  std::string EntryPath(const std::string& key) const;

  std::string folder_;
  uint64_t limit_;
  bool broken_ = false;  // a store failed: the rest of the run converts without storing
};

}  // namespace quillmora
