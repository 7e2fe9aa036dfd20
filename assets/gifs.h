#pragma once
// The four small pictures the generated pages name, held as complete GIF files and written byte for byte.
#include <optional>
#include <string>
#include <string_view>

#include "text/file_system.h"
#include "text/report.h"

namespace quillmora {

/// film.gif, the film-strip tile behind the index page's strip rows: 861 bytes. Cannot fail.
std::string_view FilmGif();
/// blank.gif, the transparent picture element of the viewer page: 100 bytes. Cannot fail.
std::string_view BlankGif();
/// abzw.gif, the tree branch of the overview page: 232 bytes. Cannot fail.
std::string_view AbzwGif();
/// linie.gif, the tree line of the overview page: 175 bytes. Cannot fail.
std::string_view LineGif();

/// Writes "film.gif", then "blank.gif" to Verzeichnis + "\name", replacing what was there. Returns the problem of
/// the first file that cannot be written and stops there, so the second is not written; nothing on success.
std::optional<Problem> Grafik(FileSystem& fs, const std::string& Verzeichnis);

/// Writes "abzw.gif", then "linie.gif", the same way as Grafik, with the same result.
std::optional<Problem> GrafikUebersicht(FileSystem& fs, const std::string& Verzeichnis);

}  // namespace quillmora
