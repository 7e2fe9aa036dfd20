#pragma once
// A file system in memory for the writers' tests: files keep the order in which they were added, which stands in
// for the order a real file system lists them in, and a file or folder can be made unwritable or unreadable.
#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "gallery/script_starter.h"
#include "text/file_system.h"
#include "text/path.h"
#include "text/report.h"
#include "text/wildcard.h"

namespace quillmora {

// A problem in a test's failure: its fields, readable.
inline void PrintTo(const Problem& problem, std::ostream* out) {
  *out << "{kind " << static_cast<int>(problem.kind) << ", path \"" << problem.path << "\", reason \"" << problem.reason
       << "\", name \"" << problem.name << "\", count " << problem.count << ", limit " << problem.limit << "}";
}

class FakeFileSystem : public FileSystem {
 public:
  /// What a missing file is called, as the system's language has it.
  std::string notFoundText = "No such file or directory";
  /// The most bytes one read handed out: a check that needs a page's head must not read a huge file whole.
  size_t largestRead = 0;

  /// Paths are normalised: "\" and "/" both separate; repeated and trailing separators do not count.
  static std::string Normal(std::string_view path) {
    std::string normal;
    for (char c : path) {
      if (c == '\\') c = '/';
      if (c == '/' && !normal.empty() && normal.back() == '/') continue;
      normal += c;
    }
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
  }

  void AddFolder(const std::string& path) { Add(path, Entry{true, ""}); }
  void AddFile(const std::string& path, std::string bytes = "") { Add(path, Entry{false, std::move(bytes)}); }
  void MakeReadOnly(const std::string& path) { readOnly_.insert(Normal(path)); }
  void MakeUnreadable(const std::string& path) { unreadable_.insert(Normal(path)); }

  bool Exists(const std::string& path) const override { return Find(path) != nullptr; }
  std::string Bytes(const std::string& path) const {
    const Entry* e = Find(path);
    return e ? e->bytes : "<missing>";
  }
  /// The names in a folder, in listing order.
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& [path, e] : entries_) {
      if (SplitPath(path).folder == Normal(folder)) names.push_back(SplitPath(path).name);
    }
    return names;
  }

  FileResult WriteFile(const std::string& path, std::string_view bytes) override {
    const std::string p = Normal(path);
    if (!FolderExists(SplitPath(p).folder)) return NotFound();
    if (readOnly_.count(p)) return {FileResult::Status::Denied, "Permission denied"};
    // A read-only folder takes no new file; the files in it stay writable, as on POSIX.
    if (!Find(p) && readOnly_.count(SplitPath(p).folder)) return {FileResult::Status::Denied, "Permission denied"};
    if (Entry* e = Find(p)) {
      if (e->folder) return {FileResult::Status::Other, "Is a directory"};
      e->bytes = std::string(bytes);
    } else {
      entries_.push_back({p, Entry{false, std::string(bytes)}});
    }
    return {};
  }

  FileResult ReadFile(const std::string& path, std::string& bytes) override {
    return ReadFileHead(path, std::string::npos, bytes);
  }

  FileResult ReadFileHead(const std::string& path, size_t atMost, std::string& bytes) override {
    const Entry* e = Find(path);
    if (!e) return NotFound();
    if (e->folder) return {FileResult::Status::Other, "Is a directory"};
    if (unreadable_.count(Normal(path))) return {FileResult::Status::Denied, "Permission denied"};
    bytes = e->bytes.substr(0, atMost);
    largestRead = std::max(largestRead, bytes.size());
    return {};
  }

  std::vector<std::string> DeleteMatching(const std::string& pattern) override {
    std::vector<std::string> error;
    const PathParts parts = SplitPath(Normal(pattern));
    std::erase_if(entries_, [&](const auto& pair) {
      const PathParts file = SplitPath(pair.first);
      if (pair.second.folder || file.folder != parts.folder || !MatchesWildcard(file.name, parts.name)) return false;
      if (readOnly_.count(pair.first) || readOnly_.count(file.folder)) {
        error.push_back(file.name + ": Permission denied");
        return false;
      }
      return true;
    });
    return error;
  }

  FileResult List(const std::string& pattern, bool withFolders, std::vector<std::string>& names) override {
    const PathParts parts = SplitPath(Normal(pattern));
    if (!FolderExists(parts.folder)) return NotFound();
    if (unreadable_.count(parts.folder)) return {FileResult::Status::Denied, "Permission denied"};
    for (const auto& [path, e] : entries_) {
      const PathParts file = SplitPath(path);
      if (file.folder != parts.folder || (e.folder && !withFolders) || file.name.starts_with('.')) continue;
      if (MatchesWildcard(file.name, parts.name)) names.push_back(file.name);
    }
    return {};
  }

  FileResult WriteNewFile(const std::string& path, std::string_view bytes) override {
    if (Find(path)) return {FileResult::Status::Other, "File exists"};
    return WriteFile(path, bytes);
  }

  FileResult Rename(const std::string& from, const std::string& to) override {
    const Entry* source = Find(from);
    if (!source) return NotFound();
    const std::string target = Normal(to);
    if (!FolderExists(SplitPath(target).folder)) return NotFound();
    if (readOnly_.count(SplitPath(target).folder) || readOnly_.count(SplitPath(Normal(from)).folder)) {
      return {FileResult::Status::Denied, "Permission denied"};
    }
    Entry moved = *source;
    Remove(from);
    Remove(to);
    entries_.push_back({target, std::move(moved)});
    return {};
  }

  void Remove(const std::string& path) override {
    const std::string p = Normal(path);
    // As DeleteMatching: a read-only file or folder keeps it.
    if (readOnly_.count(p) || readOnly_.count(SplitPath(p).folder)) return;
    std::erase_if(entries_, [&](const auto& pair) { return pair.first == p && !pair.second.folder; });
  }

  FileResult NotFound() const { return {FileResult::Status::NotFound, notFoundText}; }

 private:
  struct Entry {
    bool folder;
    std::string bytes;
  };

  void Add(const std::string& path, Entry entry) {
    const std::string p = Normal(path);
    if (Entry* e = Find(p)) {
      *e = std::move(entry);
    } else {
      entries_.push_back({p, std::move(entry)});
    }
  }
  const Entry* Find(const std::string& path) const {
    const std::string p = Normal(path);
    for (const auto& [name, e] : entries_) {
      if (name == p) return &e;
    }
    return nullptr;
  }
  Entry* Find(const std::string& path) {
    return const_cast<Entry*>(static_cast<const FakeFileSystem*>(this)->Find(path));
  }
  bool FolderExists(const std::string& folder) const {
    const Entry* e = Find(folder);
    return e && e->folder;
  }

  std::vector<std::pair<std::string, Entry>> entries_;
  std::set<std::string> readOnly_;
  std::set<std::string> unreadable_;
};

/// Records the scripts it was asked to start; starts nothing.
class RecordingStarter : public ScriptStarter {
 public:
  std::string Start(const std::string& path) override {
    started.push_back(path);
    return "";
  }
  std::vector<std::string> started;
};

}  // namespace quillmora
