#pragma once
// The "Start" button: one gallery run.
#include <optional>
#include <string>
#include <vector>

#include "gallery/gallery_settings.h"
#include "gallery/picture_list.h"
#include "gallery/script_starter.h"
#include "text/file_system.h"
#include "text/report.h"

namespace quillmora {

struct GalleryResult {
  Report report;
  std::optional<SettingsError> settingsError;  ///< set when the fields could not be read
  bool indexWritten = false;                   ///< this run wrote index.htm
};

/// Reads the settings, writes film.gif and blank.gif, writes index.htm and wizard.bat, starts the script and
/// writes picture.htm. The settings (before anything is written), the images and the viewer page stop the run
/// when they fail; the index writer goes on past its failures. Everything that failed is in the result.
GalleryResult GalleryRun(FileSystem& fs, ScriptStarter& starter, const GalleryFields& fields, Bilderliste& pictures);

/// The files besides index.htm that a gallery run in the folder would replace although this program did not write
/// them: a picture.htm or wizard.bat without the fixed lines written here, a film.gif or blank.gif of other bytes
/// (or any of them unreadable). Their names, in that order.
std::vector<std::string> ForeignGalleryFiles(FileSystem& fs, const std::string& Verzeichnis);

}  // namespace quillmora
