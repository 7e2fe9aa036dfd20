#pragma once
#include <string>
#include <string_view>

#include "text/file_system.h"
#include "text/report.h"

namespace quillmora {

/// Writes the overview page index.htm: every subfolder (up to 50, in listing order) with its gallery's title,
/// its first five thumbnails and a link to it. A subfolder without a readable index.htm gets no rows. A folder
/// that cannot be listed or a page that cannot be written is a failure in the report; returns whether the page
/// was written.
bool HTMLDateiIndexUebersicht(FileSystem& fs, const std::string& Titel, const std::string& Verzeichnis, Report& report);

/// Whether `bytes` are an overview page HTMLDateiIndexUebersicht wrote (any title, any folders).
bool IsOverviewPage(std::string_view bytes);

}  // namespace quillmora
