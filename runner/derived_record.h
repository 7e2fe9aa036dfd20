#pragma once
// The record of what made each derived picture of a gallery folder, so that a rerun keeps in place the pictures
// whose making has not changed instead of deleting them and making them again. One small file per folder, named by
// the folder's identity, in the user's state folder (emptying the cache keeps it). Anyone may have written it: it
// is read defensively, and a damaged or foreign one counts as none (everything converts).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/jpeg_size.h"

namespace quillmora {

struct DerivedRecord {
  /// A photo the folder's lines read, as it was when its content was hashed: a rerun that finds the same identity
  /// takes the hash and the head from here instead of reading the photo.
  struct Photo {
    std::string identity;  ///< FileIdentity
    std::string hash;      ///< ContentHash of its bytes
    PictureFormat format = PictureFormat::None;
    std::optional<JpegHeader> header;  ///< a JPEG's header, when its head gave one

    bool operator==(const Photo&) const = default;
  };
  /// A derived picture this program made (converted or took from the cache) without a warning.
  struct Output {
    std::string key;       ///< the conversion cache's key of the picture as it was made
    std::string identity;  ///< FileIdentity of the file just after it was made

    bool operator==(const Output&) const = default;
  };
  std::map<std::string, Photo> photos;    ///< by file name
  std::map<std::string, Output> outputs;  ///< by file name

  bool operator==(const DerivedRecord&) const = default;
};

/// The record's bytes: a first line with the format's name, one line per photo and per output (tab-separated
/// fields), and a last line with the check hash of all before it. A name or field with a tab, a line end or a NUL
/// cannot be written and is left out, as is an output that is no derived picture's name ("*_t.jpg", "*_a.jpg",
/// "*_c.jpg").
std::string FormatDerivedRecord(const DerivedRecord& record);

/// The record in `bytes`; nullopt for anything but a whole record of this format, unchanged since it was written.
std::optional<DerivedRecord> ParseDerivedRecord(std::string_view bytes);

/// The standard folder of the records: StateFolder()'s "derived"; empty when there is no state folder.
std::string DefaultDerivedRecordFolder();

/// The record file of the gallery folder `nativeFolder` in `recordFolder`; empty when the folder's identity is
/// unknown (it is gone, or no folder).
std::string DerivedRecordPath(const std::string& recordFolder, const std::string& nativeFolder);

/// The record in the file at `path`; an empty record when there is none, or it cannot be read or is damaged.
DerivedRecord ReadDerivedRecord(const std::string& path);

/// Writes the record whole (a temporary file of its own, renamed over the old one), making its folder first;
/// returns the reason when it cannot, else the empty text. An empty record removes the file.
std::string WriteDerivedRecord(const std::string& path, const DerivedRecord& record);

/// The derived pictures of the gallery folder `nativeFolder` (their names) that its record in `recordFolder` says
/// this program made and whose files are still the ones it made. Reads no picture: one status call each.
std::vector<std::string> UnchangedDerivedPictures(const std::string& recordFolder, const std::string& nativeFolder);

}  // namespace quillmora
