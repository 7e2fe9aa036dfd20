#pragma once
#include <string>
#include <string_view>

#include "gallery/picture_list.h"
#include "text/file_system.h"
#include "text/report.h"

namespace quillmora {

/// Writes picture.htm, the viewer, listing the copy the script makes of each picture of the list (or the picture
/// itself when it makes none), in list order. Returns whether the page was written; a failure is in the report.
bool HTMLDateiPicture(FileSystem& fs, const std::string& Verzeichnis, const std::string& Copyright, bool Anpassen,
                      const Bilderliste& pictures, Report& report);

/// Whether `bytes` begin as every picture.htm HTMLDateiPicture writes begins (its fixed head lines).
bool IsViewerPage(std::string_view bytes);

}  // namespace quillmora
