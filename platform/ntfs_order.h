#pragma once
// The order in which NTFS keeps the names of a folder, and so the order a Windows listing gives them: each UTF-16
// unit upcased, then compared as a number. Listings elsewhere use it too, so that the 500-picture cap, the
// subfolders and the thumbnails of an overview come in the same order on every system.
#include <string>
#include <vector>

namespace quillmora {

/// The unit as NTFS upcases it: its simple uppercase mapping (Unicode 14; one unit to one unit, so "ß" and
/// surrogates stay as they are). Pure.
char16_t NtfsUpcase(char16_t unit);

/// Sorts UTF-8 names into NTFS order. A byte that is not part of valid UTF-8 counts as the unit 0xDC00 + byte
/// (a lone low surrogate, as Python's "surrogateescape" maps it), so such names sort stably too; names equal after
/// upcasing
/// ("a.jpg", "A.jpg", possible outside Windows) keep the order of their bytes.
void SortLikeNtfs(std::vector<std::string>& names);

}  // namespace quillmora
