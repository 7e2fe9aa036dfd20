#pragma once
// A photo library: a folder whose subfolders each hold the photos of one event. One run makes the gallery of every
// subfolder with pictures and then the overview that links them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gallery/gallery_run.h"
#include "gallery/gallery_settings.h"
#include "gallery/script_starter.h"
#include "text/file_system.h"
#include "text/report.h"

namespace quillmora {

/// One direct subfolder of the library and what a library run does with it.
struct LibraryFolder {
  enum class Kind {
    Pictures,    ///< JPEG pictures and no gallery yet: one is made, titled with the folder's name
    Gallery,     ///< JPEG pictures and a gallery of this program: it is made again and keeps its title
    NoPictures,  ///< no JPEG picture: left alone
    Foreign,     ///< JPEG pictures, but a page or file of another kind (`foreign`): left alone unless forced
    Failed,      ///< the folder cannot be read or written (`problem`): left alone
  };
  std::string name;  ///< the entry's name in the library folder
  Kind kind = Kind::NoPictures;
  std::string Titel;                 ///< the title its gallery gets (Pictures, Gallery, Foreign)
  std::vector<std::string> foreign;  ///< Foreign: "index.htm" first when the page is of another kind, then the files
  std::optional<Problem> problem;    ///< Failed: FolderNotReadable or FolderNotWritable
  int pictures = 0;                  ///< the pictures its gallery would show
};

/// What a library run would do, folder by folder, in listing order.
struct LibraryPlan {
  std::vector<LibraryFolder> folders;
  std::optional<Problem> problem;  ///< the library folder itself cannot be listed: nothing to do
};

/// Looks at every direct subfolder of `Verzeichnis` (lists it, reads its index.htm and the files a gallery replaces,
/// makes and deletes a probe file). Writes nothing that stays.
LibraryPlan PlanLibrary(FileSystem& fs, const std::string& Verzeichnis);

/// Whether a library run makes the folder's gallery: pictures and no page of another kind, or `force`.
bool MakesGallery(const LibraryFolder& folder, bool force);

/// The names of the folders with pictures whose gallery would be new (kind Pictures), in listing order.
std::vector<std::string> MissingGalleries(const LibraryPlan& plan);

struct LibraryGallery {
  std::string name;  ///< the subfolder
  GalleryResult result;
};

struct LibraryResult {
  std::vector<LibraryGallery> galleries;  ///< each gallery the run made, in listing order
  std::vector<std::string> scripts;       ///< the wizard.bat each gallery run wrote, in the same order
};

/// Wraps the writing of one gallery (`write`), as a front end needs it: it takes the folder's lock around it.
/// Returns why the folder was not this run's (it could not be taken, or a newer run took it over); empty when it
/// was.
using GalleryGuard = std::function<std::string(const std::string& Verzeichnis, const std::function<void()>& write)>;

/// Writes the gallery of every folder that MakesGallery, with the settings of `fields` (its Verzeichnis and
/// Seitentitel are each folder's own) and notes each written wizard.bat instead of starting it; `starter` only
/// ends an earlier conversion in a folder. A folder the guard says was not this run's fails (FolderNotTaken) and its
/// script is not noted. A settings error is the first gallery's and stops the run. The overview
/// is the caller's next step (OverviewRun), once the thumbnails are there.
LibraryResult LibraryRun(FileSystem& fs, ScriptStarter& starter, const LibraryPlan& plan, const GalleryFields& fields,
                         bool force, const GalleryGuard& guard = {});

}  // namespace quillmora
