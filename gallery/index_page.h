#pragma once
#include <string_view>

#include "gallery/gallery_settings.h"
#include "gallery/picture_list.h"
#include "gallery/script_starter.h"
#include "text/file_system.h"
#include "text/report.h"

namespace quillmora {

/// Deletes the derived pictures of an earlier run, fills and sorts the list, writes index.htm and wizard.bat in
/// one pass over the pictures and starts the script. A step that fails is skipped and noted in the report; the
/// procedure always goes on to the end. Whether index.htm was written.
bool HTMLDateiIndex(FileSystem& fs, ScriptStarter& starter, const GalerieAuftrag& job, Bilderliste& pictures,
                    Report& report);

/// Whether `bytes` are an index page HTMLDateiIndex wrote (any title, any pictures): its fixed head is there.
bool IsGalleryIndexPage(std::string_view bytes);

}  // namespace quillmora
