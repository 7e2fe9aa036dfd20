#pragma once
// The sorted names of a gallery folder's pictures. Belongs to the window: it outlives every run.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/file_system.h"
#include "text/report.h"

namespace quillmora {

struct Bilderliste {
  static constexpr int kCapacity = 500;
  std::array<std::string, kCapacity + 1> names;  ///< slots 1 to count; slot 0 is never used
  int16_t count = 0;
};

/// Whether the file name is one of a thumbnail, stamped or resized copy ("*_t.jpg", "*_c.jpg", "*_a.jpg", letters in
/// any case).
bool IsDerivedPicture(std::string_view name);

/// Deletes the thumbnails, stamped and resized copies of an earlier run ("*_t.jpg", "*_c.jpg", "*_a.jpg") but the
/// ones named in `kept` (which the conversion would make again as they are). Nothing to delete is normal; files
/// that stay are noted as one failure (the script cannot replace them).
void DeleteDerivedPictures(FileSystem& fs, const std::string& Verzeichnis, const std::vector<std::string>& kept,
                           Report& report);

/// Fills the list with the folder's "*.jpg" files in listing order, leaving out the derived pictures of an earlier
/// run. A name the pages or the script could not carry (outside Windows-1252 or code page 850, with a double quote,
/// a backslash or a control character) is left out with a warning; beyond 500 names the rest is left out with a
/// warning naming the first of them, and ".jpeg" files get one warning. A folder that cannot be listed gives an
/// empty list and a failure.
void FillList(FileSystem& fs, const std::string& Verzeichnis, Bilderliste& pictures, Report& report);

/// Sorts slots 1 to count by the names' bytes.
void DatSort(Bilderliste& pictures);

/// The name of a derived picture: every "." of the name replaced by `ersatz` ("_t.", "_a." or "_c.").
std::string DerivedName(std::string_view name, std::string_view ersatz);

}  // namespace quillmora
