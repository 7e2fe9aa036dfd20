/*
 * Surveys the direct subfolders of a photo library and then writes the gallery of each one that
 * qualifies, keeping their conversion scripts to run together afterwards. PlanLibrary classifies
 * each subfolder through Look. MakesGallery and MissingGalleries read that plan. LibraryRun walks
 * the plan in listing order and runs GalleryRun per folder through a ScriptCollector, which
 * records each wizard.bat path instead of starting it. The run relies on the kinds and titles the
 * plan holds, so planning comes first.
 */
#include "library/library_run.h"

#include <algorithm>
#include <variant>

#include "gallery/index_page.h"
#include "gallery/picture_list.h"
#include "text/codepage.h"
#include "text/html_text.h"
#include "text/read_title.h"
#include "text/text_output.h"

namespace quillmora {
namespace {

// Notes each script the gallery runs write, to run them all in one conversion afterwards.
class ScriptCollector : public ScriptStarter {
 public:
  explicit ScriptCollector(ScriptStarter& starter) : starter_(starter) {}
  // Returns an empty reason so the gallery run takes its script as started; the path is only
  // recorded.
  std::string Start(const std::string& path) override {
    scripts.push_back(path);
    return "";
  }
  // Stopping an earlier conversion and keeping derived pictures still go to the real starter,
  // since they act on the folder now.
  std::string StopEarlierConversion(const std::string& Verzeichnis) override {
    return starter_.StopEarlierConversion(Verzeichnis);
  }
  std::vector<std::string> KeptDerived(const std::string& Verzeichnis) override {
    return starter_.KeptDerived(Verzeichnis);
  }
  std::vector<std::string> scripts;

 private:
  ScriptStarter& starter_;
};

// Returns at the first check that fails: an unreadable listing, no pictures (the kind stays
// NoPictures), a path the settings reject as Verzeichnis, or a failed probe write. Otherwise
// index.htm's head and the other gallery files decide between Foreign, Gallery and Pictures.
LibraryFolder Look(FileSystem& fs, const std::string& root, const std::string& name) {
  using K = LibraryFolder::Kind;
  LibraryFolder folder;
  folder.name = name;
  const std::string path = root + "\\" + name;
  std::vector<std::string> entries;
  if (const FileResult listed = fs.List(path + "\\*", true, entries); !listed.Ok()) {
    folder.kind = K::Failed;
    folder.problem = Problem{Problem::Kind::FolderNotReadable, path, listed.reason};
    return folder;
  }
  Bilderliste pictures;
  Report ignored;  // the gallery run says again what it leaves out
  FillList(fs, path, pictures, ignored);
  folder.pictures = pictures.count;
  if (pictures.count == 0) return folder;
  // The script names its folder: one whose name it cannot write cannot be a gallery.
  GalleryFields named;
  named.Verzeichnis = path;
  const auto settings = ReadSettings(named);
  if (const auto* error = std::get_if<SettingsError>(&settings); error && error->field == "Verzeichnis") {
    folder.kind = K::Failed;
    folder.problem = Problem{Problem::Kind::UnnameableFolder, path};
    return folder;
  }
  if (const FileResult probed = ProbeWrite(fs, path); !probed.Ok()) {
    folder.kind = K::Failed;
    folder.problem = Problem{Problem::Kind::FolderNotWritable, path, probed.reason};
    return folder;
  }
  std::string head;
  const FileResult read = fs.ReadFileHead(path + "\\index.htm", kPageHeadBytes, head);
  const bool gallery = read.Ok() && IsGalleryIndexPage(head);
  // Only a missing index.htm leaves the folder free; one that exists but cannot be read, or is not
  // a gallery page, counts as foreign.
  if (read.status != FileResult::Status::NotFound && !gallery) folder.foreign.push_back("index.htm");
  for (std::string& file : ForeignGalleryFiles(fs, path)) folder.foreign.push_back(std::move(file));
  // The title stands in the page as written there; a folder's name is outside text and goes in as text.
  folder.Titel = gallery ? TitelLesen(Decode(head, Codepage::Windows1252)) : HtmlText(name);
  // Foreign wins over Gallery: a gallery index with one foreign file beside it is left alone
  // unless forced.
  folder.kind = !folder.foreign.empty() ? K::Foreign : gallery ? K::Gallery : K::Pictures;
  return folder;
}

}  // namespace

LibraryPlan PlanLibrary(FileSystem& fs, const std::string& Verzeichnis) {
  LibraryPlan plan;
  std::vector<std::string> entries;
  std::vector<std::string> files;
  if (FileResult listed = fs.List(Verzeichnis + "\\*", true, entries); !listed.Ok()) {
    plan.problem = Problem{Problem::Kind::FolderNotReadable, Verzeichnis, listed.reason};
    return plan;
  }
  // A name that also appears in this second listing is skipped below; only the other names are
  // looked at as subfolders.
  if (FileResult listed = fs.List(Verzeichnis + "\\*", false, files); !listed.Ok()) {
    plan.problem = Problem{Problem::Kind::FolderNotReadable, Verzeichnis, listed.reason};
    return plan;
  }
  for (const std::string& name : entries) {
    if (std::find(files.begin(), files.end(), name) != files.end()) continue;
    plan.folders.push_back(Look(fs, Verzeichnis, name));
  }
  return plan;
}

bool MakesGallery(const LibraryFolder& folder, bool force) {
  using K = LibraryFolder::Kind;
  return folder.kind == K::Pictures || folder.kind == K::Gallery || (force && folder.kind == K::Foreign);
}

std::vector<std::string> MissingGalleries(const LibraryPlan& plan) {
  std::vector<std::string> names;
  for (const LibraryFolder& folder : plan.folders) {
    if (folder.kind == LibraryFolder::Kind::Pictures) names.push_back(folder.name);
  }
  return names;
}

LibraryResult LibraryRun(FileSystem& fs, ScriptStarter& starter, const LibraryPlan& plan, const GalleryFields& fields,
                         bool force, const GalleryGuard& guard) {
  LibraryResult result;
  ScriptCollector collector(starter);
  // Each folder gets its own copy of the fields, so one folder's Verzeichnis and Seitentitel never
  // carry over to the next.
  const std::string root = fields.Verzeichnis;
  for (const LibraryFolder& folder : plan.folders) {
    if (!MakesGallery(folder, force)) continue;
    GalleryFields own = fields;
    own.Verzeichnis = root + "\\" + folder.name;
    own.Seitentitel = folder.Titel;
    LibraryGallery gallery{folder.name, {}};
    const auto write = [&] {
      Bilderliste pictures;
      gallery.result = GalleryRun(fs, collector, own, pictures);
    };
    // Remembers the count so that a lost folder drops exactly the script its run added: with 2
    // noted before, resize(2) removes the third.
    const size_t noted = collector.scripts.size();
    // Without a guard the gallery is written directly and can never fail as FolderNotTaken.
    if (!guard) {
      write();
    } else if (const std::string lost = guard(own.Verzeichnis, write); !lost.empty()) {
      gallery.result.report.errors.push_back({Problem::Kind::FolderNotTaken, own.Verzeichnis, lost});
      collector.scripts.resize(noted);  // its script is the newer run's to convert
    }
    // The overview takes only names without a dot (as the file system's "*." lists them).
    if (gallery.result.indexWritten && folder.name.find('.') != std::string::npos) {
      gallery.result.report.warnings.push_back({Problem::Kind::NotInOverview, own.Verzeichnis});
    }
    // Read before the move on the next line empties the gallery.
    const bool settingsError = gallery.result.settingsError.has_value();
    result.galleries.push_back(std::move(gallery));
    if (settingsError) break;  // the same fields fail in every folder
  }
  // The scripts follow the order of the galleries, minus those of folders the guard lost.
  result.scripts = std::move(collector.scripts);
  return result;
}

}  // namespace quillmora
