#pragma once
// A file system in memory for the writers' tests: files keep the order in which they were added, which stands in
// for the order a real file system lists them in, and a file or folder can be made unwritable or unreadable.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/file_system.h"
#include "text/path.h"
#include "gallery/script_starter.h"
#include "text/wildcard.h"

namespace quillmora {

class FakeFileSystem : public FileSystem {
 public:
  /// What a missing file is called, as the system's language has it.
  std::string notFoundText = "No such file or directory";

  /// Paths are normalised: "\" and "/" both separate; repeated and trailing separators do not count.
  static std::string Normal(std::string_view pfad) {
    std::string normal;
    for (char c : pfad) {
      if (c == '\\') c = '/';
      if (c == '/' && !normal.empty() && normal.back() == '/') continue;
      normal += c;
    }
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
  }

  void AddFolder(const std::string& pfad) { Add(pfad, Eintrag{true, ""}); }
  void AddFile(const std::string& pfad, std::string bytes = "") { Add(pfad, Eintrag{false, std::move(bytes)}); }
  void MakeReadOnly(const std::string& pfad) { schreibgeschuetzt_.insert(Normal(pfad)); }
  void MakeUnreadable(const std::string& pfad) { unlesbar_.insert(Normal(pfad)); }

  bool Exists(const std::string& pfad) const { return Find(pfad) != nullptr; }
  std::string Bytes(const std::string& pfad) const {
    const Eintrag* e = Find(pfad);
    return e ? e->bytes : "<missing>";
  }
  /// The names in a folder, in listing order.
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> namen;
    for (const auto& [pfad, e] : eintraege_) {
      if (SplitPath(pfad).folder == Normal(folder)) namen.push_back(SplitPath(pfad).name);
    }
    return namen;
  }

  FileResult WriteFile(const std::string& pfad, std::string_view bytes) override {
    const std::string p = Normal(pfad);
    if (!FolderExists(SplitPath(p).folder)) return NotFound();
    if (schreibgeschuetzt_.count(p)) return {FileResult::Status::Denied, "Permission denied"};
    // A read-only folder takes no new file; the files in it stay writable, as on POSIX.
    if (!Find(p) && schreibgeschuetzt_.count(SplitPath(p).folder)) return {FileResult::Status::Denied, "Permission denied"};
    if (Eintrag* e = Find(p)) {
      if (e->folder) return {FileResult::Status::Other, "Is a directory"};
      e->bytes = std::string(bytes);
    } else {
      eintraege_.push_back({p, Eintrag{false, std::string(bytes)}});
    }
    return {};
  }

  FileResult ReadFile(const std::string& pfad, std::string& bytes) override {
    const Eintrag* e = Find(pfad);
    if (!e) return NotFound();
    if (e->folder) return {FileResult::Status::Other, "Is a directory"};
    if (unlesbar_.count(Normal(pfad))) return {FileResult::Status::Denied, "Permission denied"};
    bytes = e->bytes;
    return {};
  }

  std::vector<std::string> DeleteMatching(const std::string& muster) override {
    std::vector<std::string> fehler;
    const PathParts teile = SplitPath(Normal(muster));
    std::erase_if(eintraege_, [&](const auto& paar) {
      const PathParts datei = SplitPath(paar.first);
      if (paar.second.folder || datei.folder != teile.folder || !MatchesWildcard(datei.name, teile.name)) return false;
      if (schreibgeschuetzt_.count(paar.first) || schreibgeschuetzt_.count(datei.folder)) {
        fehler.push_back(datei.name + ": Permission denied");
        return false;
      }
      return true;
    });
    return fehler;
  }

  FileResult List(const std::string& muster, bool mitOrdnern, std::vector<std::string>& namen) override {
    const PathParts teile = SplitPath(Normal(muster));
    if (!FolderExists(teile.folder)) return NotFound();
    if (unlesbar_.count(teile.folder)) return {FileResult::Status::Denied, "Permission denied"};
    for (const auto& [pfad, e] : eintraege_) {
      const PathParts datei = SplitPath(pfad);
      if (datei.folder != teile.folder || (e.folder && !mitOrdnern) || datei.name.starts_with('.')) continue;
      if (MatchesWildcard(datei.name, teile.name)) namen.push_back(datei.name);
    }
    return {};
  }

  FileResult NotFound() const { return {FileResult::Status::NotFound, notFoundText}; }

 private:
  struct Eintrag {
    bool folder;
    std::string bytes;
  };

  void Add(const std::string& pfad, Eintrag eintrag) {
    const std::string p = Normal(pfad);
    if (Eintrag* e = Find(p)) {
      *e = std::move(eintrag);
    } else {
      eintraege_.push_back({p, std::move(eintrag)});
    }
  }
  const Eintrag* Find(const std::string& pfad) const {
    const std::string p = Normal(pfad);
    for (const auto& [name, e] : eintraege_) {
      if (name == p) return &e;
    }
    return nullptr;
  }
  Eintrag* Find(const std::string& pfad) {
    return const_cast<Eintrag*>(static_cast<const FakeFileSystem*>(this)->Find(pfad));
  }
  bool FolderExists(const std::string& folder) const {
    const Eintrag* e = Find(folder);
    return e && e->folder;
  }

  std::vector<std::pair<std::string, Eintrag>> eintraege_;
  std::set<std::string> schreibgeschuetzt_;
  std::set<std::string> unlesbar_;
};

/// Records the scripts it was asked to start; starts nothing.
class RecordingStarter : public ScriptStarter {
 public:
  std::string Start(const std::string& pfad) override {
    gestartet.push_back(pfad);
    return "";
  }
  std::vector<std::string> gestartet;
};

}  // namespace quillmora
