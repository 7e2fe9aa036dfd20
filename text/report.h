#pragma once
// What a run tells its user afterwards. The writers go on past a failure; they note it here instead, as a value:
// what happened, the file or folder it concerns and the system's own reason. The front ends put it into words.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace quillmora {

struct Problem {
  enum class Kind {
    NotWritten,            ///< `path` could not be written
    UnencodableLine,       ///< `path` was written, but its line `count` holds characters its code page lacks ("?")
    FolderNotReadable,     ///< the folder `path` cannot be listed: nothing was written
    FolderNotWritable,     ///< no new file can be made in the folder `path`: nothing was written
    FolderNotTaken,        ///< the folder `path` could not be taken for this run (its lock)
    NotListed,             ///< the folder `path` could not be listed while the run wrote
    EarlierConversion,     ///< the conversion an earlier run started in the folder `path` did not end
    ScriptNotWritten,      ///< `path` (wizard.bat) is not started: this run could not write it
    ScriptNotStarted,      ///< `path` (wizard.bat) could not be started
    DerivedKept,           ///< `count` pictures of an earlier run in the folder `path` stayed; `name` is the first
    ControlCharacterName,  ///< the picture `name` is left out: its name holds a control character
    QuoteInName,           ///< the picture `name` is left out: its name holds a double quote or a backslash
    DecomposedName,        ///< the picture `name` is left out: its accents are stored decomposed
    UnnameablePicture,     ///< the picture `name` is left out: the pages cannot name it
    TooManyPictures,       ///< `count` pictures are left out from `name` on: a gallery holds at most `limit`
    JpegLeftOut,           ///< `count` pictures ending in .jpeg are left out; `name` is the first
    SubfolderUnreadable,   ///< the subfolder page `path` could not be read: left out of the overview
    UnnameableSubfolder,   ///< the subfolder `path` is left out of the overview: the page cannot name it
    ThumbnailsNotListed,   ///< the thumbnails of the subfolder `path` could not be listed: none shown
    TooManySubfolders,     ///< `count` subfolders are left out: an overview holds at most `limit`
    UnnameableFolder,      ///< the folder `path` holds pictures, but the conversion script cannot name it
    NotInOverview,         ///< the gallery `path` is made, but no overview lists it: its name holds a dot
    NoFolder,              ///< the field Verzeichnis is empty
    Fault,                 ///< a fault of the program; `reason` is all there is
  };

  // Implicit, so that a kind alone reads as a problem; what a kind does not name stays empty.
  Problem(Kind what, std::string file = {}, std::string why = {}, std::string named = {}, size_t number = 0,
          size_t most = 0)
      : kind(what), path(std::move(file)), reason(std::move(why)), name(std::move(named)), count(number), limit(most) {}

  Kind kind;
  std::string path;    ///< in the run's own form ("\" between names); empty where the kind names no path
  std::string reason;  ///< the system's own words; empty where it gave none
  std::string name;    ///< the picture or other file the kind names
  size_t count = 0;
  size_t limit = 0;

  bool operator==(const Problem&) const = default;
};

struct Report {
  std::vector<Problem> errors;    ///< a file or step that failed
  std::vector<Problem> warnings;  ///< the run did its work, but the user should know: a picture left out

  bool Succeeded() const { return errors.empty(); }
};

}  // namespace quillmora
