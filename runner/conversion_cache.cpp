#include "runner/conversion_cache.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "platform/file_operations.h"
#include "platform/machine.h"
#include "platform/real_file_system.h"
#include "platform/regular_file.h"
#include "runner/content_hash.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

// An entry: this mark, the picture's length and its hash (8 bytes each, least significant first), the picture.
constexpr std::string_view kMark = "QMC1";
constexpr size_t kHeader = kMark.size() + 16;
constexpr std::string_view kEnding = ".qmc";
// A half-written entry older than this belongs to no running store any more.
constexpr auto kAbandoned = std::chrono::hours(1);

fs::path Native(const std::string& path) { return fs::path(std::u8string(path.begin(), path.end())); }

void AppendNumber(std::string& bytes, uint64_t number) {
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((number >> (8 * i)) & 0xFF);
}

uint64_t NumberAt(std::string_view bytes, size_t at) {
  uint64_t number = 0;
  for (int i = 7; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(bytes[at + i]);
  return number;
}

// An entry's name: 32 hex digits and the ending; anything else in the folder is not ours to count or remove.
bool IsEntryName(const std::string& name) {
  return name.size() == 32 + kEnding.size() && name.ends_with(kEnding) &&
         std::all_of(name.begin(), name.begin() + 32,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What Store writes before the rename, and the scratch folders.
bool IsHalfWritten(const std::string& name) { return name.starts_with(".quillmora-") && name.ends_with(".tmp"); }
constexpr std::string_view kScratch = ".scratch-";

}  // namespace

std::string DefaultCacheFolder() {
#ifdef _WIN32
  const std::optional<std::string> local = EnvironmentVariable("LOCALAPPDATA");
  return local && !local->empty() ? *local + "\\QuillMora\\cache" : "";
#else
  // A relative XDG_CACHE_HOME is to be ignored, as the XDG base directories have it.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/quillmora";
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) + "/.cache/quillmora" : "";
#endif
}

ConversionCache::ConversionCache(std::string folder, uint64_t limit) : folder_(std::move(folder)), limit_(limit) {}

std::string ConversionCache::EntryPath(const std::string& key) const {
  return folder_ + (WindowsPaths() ? "\\" : "/") + key + std::string(kEnding);
}

std::optional<std::string> ConversionCache::Find(const std::string& key) {
  const std::string path = EntryPath(key);
  std::string picture;
  bool good = false;
  {
    RegularFile file(path);
    if (!file.Open() && !file.NotRegular()) return std::nullopt;
    // Checked against its header before its picture is read: an entry of another length (one grown to gigabytes)
    // is never read whole.
    char header[kHeader];
    const std::string_view head(header, kHeader);
    const uint64_t size = file.Size();
    if (file.ReadAt(0, header, kHeader) == kHeader && head.starts_with(kMark) &&
        size - kHeader == NumberAt(head, kMark.size())) {
      picture.resize(size - kHeader);
      good = file.ReadAt(kHeader, picture.data(), picture.size()) == picture.size() &&
             NumberAt(head, kMark.size() + 8) == CheckHash(picture);
    }
  }
  if (!good) {
    Remove(path);
    return std::nullopt;
  }
  // Marked as just used for Trim; where that fails, the entry only goes out sooner.
  std::error_code ignored;
  fs::last_write_time(Native(path), fs::file_time_type::clock::now(), ignored);
  return picture;
}

std::string ConversionCache::Store(const std::string& key, std::string_view picture) {
  if (broken_) return "";
  std::string entry(kMark);
  AppendNumber(entry, picture.size());
  AppendNumber(entry, CheckHash(picture));
  entry.append(picture);
  std::error_code error;
  fs::create_directories(Native(folder_), error);
  std::string reason = error ? error.message() : "";
  if (reason.empty()) {
    // Written whole under a name of its own, then put in place: a reader sees the old entry or the new one.
    const std::string temporary =
        folder_ + (WindowsPaths() ? "\\" : "/") + ".quillmora-" + std::to_string(std::random_device{}()) + ".tmp";
    reason = WriteNewFile(temporary, entry);
    if (reason.empty()) reason = Rename(temporary, EntryPath(key));
    if (!reason.empty()) Remove(temporary);
    // Windows refuses to replace an entry that another run is reading. The key decides the bytes, so an entry
    // already there is as good as this one.
    if (!reason.empty() && fs::exists(Native(EntryPath(key)), error)) reason.clear();
  }
  if (reason.empty()) return "";
  broken_ = true;
  return reason;
}

std::string ConversionCache::MakeScratchFolder(std::string& reason) {
  std::error_code error;
  fs::create_directories(Native(folder_), error);
  for (int attempt = 0; !error && attempt < 10; ++attempt) {
    const std::string folder =
        folder_ + (WindowsPaths() ? "\\" : "/") + std::string(kScratch) + std::to_string(std::random_device{}());
    if (fs::create_directory(Native(folder), error)) return folder;
  }
  broken_ = true;
  reason = error ? error.message() : "no new folder can be made there";
  return "";
}

void ConversionCache::RemoveScratchFolder(const std::string& folder) {
  std::error_code ignored;
  fs::remove_all(Native(folder), ignored);
}

void ConversionCache::Trim() {
  struct Entry {
    fs::path path;
    fs::file_time_type used;
    uint64_t size;
  };
  std::vector<Entry> entries;
  uint64_t total = 0;
  const auto now = fs::file_time_type::clock::now();
  std::error_code error;
  for (fs::directory_iterator it(Native(folder_), error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    const std::u8string name8 = it->path().filename().u8string();
    const std::string name(name8.begin(), name8.end());
    const fs::file_time_type used = it->last_write_time(ignored);
    if (it->is_directory(ignored)) {
      if (name.starts_with(kScratch) && !ignored && now - used > kAbandoned) fs::remove_all(it->path(), ignored);
      continue;
    }
    if (!it->is_regular_file(ignored)) continue;
    if (IsHalfWritten(name)) {
      if (!ignored && now - used > kAbandoned) fs::remove(it->path(), ignored);
      continue;
    }
    if (!IsEntryName(name)) continue;
    const uint64_t size = it->file_size(ignored);
    if (ignored) continue;
    entries.push_back({it->path(), used, size});
    total += size;
  }
  if (total <= limit_) return;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  for (const Entry& entry : entries) {
    if (total <= limit_) break;
    // Another run may have removed it already, or (on Windows) still read it: either way it counts as gone.
    std::error_code ignored;
    fs::remove(entry.path, ignored);
    total -= entry.size;
  }
}

}  // namespace quillmora
