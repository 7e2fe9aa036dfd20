#pragma once
// What the form checks before a run writes anything: the fields, the folder, the page already there and the
// pictures. The defaults of the fields are GalleryFields' ("Meine Bilder", 640, 5, 4:3, no copyright).
#include <optional>
#include <string>
#include <vector>

#include "app/form/form_text.h"
#include "gallery/gallery_settings.h"
#include "text/file_system.h"

namespace quillmora {

/// The label the form shows for a field of GalleryFields ("CopyrightTxt" is "Copyright"), a translatable source.
const char* FieldLabel(const std::string& field);

/// The message for a field the run cannot use, naming the field by its label: "Spalten: keine Zahl angegeben".
FormText SettingsMessage(const SettingsError& error);

/// Whether a run can write into its folder.
struct FolderCheck {
  enum class State { Usable, Missing, Unreadable, ReadOnly, NotWritable };
  State state = State::Usable;
  std::string reason;  ///< the system's words for an unreadable or unwritable folder (not for people in the form)
};

/// Lists the folder and makes (and deletes) a probe file in it.
FolderCheck CheckFolder(FileSystem& fs, const std::string& Verzeichnis);

/// "Der Ordner … existiert nicht" and the like; nothing for a usable folder.
std::optional<FormText> FolderMessage(const FolderCheck& check, const std::string& Verzeichnis);

/// What the folder's index.htm is.
enum class PageKind { None, Gallery, Overview, Foreign };

/// Reads the folder's index.htm and recognises the pages this program writes by their fixed heads. An index.htm
/// that cannot be read counts as foreign: nobody can tell whose it is.
PageKind ExistingPage(FileSystem& fs, const std::string& Verzeichnis);

/// What a user should confirm before a run writes: an index.htm of another kind, other files the run would replace
/// that this program did not write, a folder without pictures.
struct Concern {
  enum Kind { OverwritesForeignPage, OverwritesGallery, OverwritesOverview, OverwritesForeignFiles, NoPictures };
  // Implicit, so that a concern without files reads as its kind.
  Concern(Kind what, std::vector<std::string> names = {}) : kind(what), files(std::move(names)) {}  // NOLINT
  bool operator==(const Concern&) const = default;

  Kind kind;
  std::vector<std::string> files;  ///< OverwritesForeignFiles: the names ("picture.htm", "wizard.bat")
};

/// The concerns before "Start" in the folder: its index.htm is not a gallery page, other files the run replaces are
/// not this program's, it holds no picture the gallery would show. None where the folder cannot be listed: the run
/// says that itself.
std::vector<Concern> GalleryConcerns(FileSystem& fs, const std::string& Verzeichnis);

/// The concerns before "Übersicht": the folder's index.htm is not an overview page, its pictures are not this
/// program's.
std::vector<Concern> OverviewConcerns(FileSystem& fs, const std::string& Verzeichnis);

/// The window's question for a concern: "Keine JPEG-Bilder in …" and the like.
FormText ConcernQuestion(const Concern& concern, const std::string& Verzeichnis);

/// The question of "Übersicht" when subfolders with pictures have no gallery yet (`missing`, their names): whether
/// to make their galleries first. Names the first three.
FormText LibraryQuestion(const std::vector<std::string>& missing, const std::string& Verzeichnis);

/// The folder as the messages show it: native separators, control characters escaped.
std::string ShownFolder(const std::string& Verzeichnis);

}  // namespace quillmora
