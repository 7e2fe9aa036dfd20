#pragma once
// A JPEG's size read from its header alone: the runner decides memory and decoder hints before convert starts.
#include <cstdint>
#include <optional>
#include <string>

namespace quillmora {

/// Width and height in pixels, as stored (before any orientation tag is applied).
struct PictureSize {
  uint32_t width = 0;
  uint32_t height = 0;

  bool operator==(const PictureSize&) const = default;
};

/// What the runner reads from a JPEG's header.
struct JpegHeader {
  PictureSize size;
  /// Its EXIF orientation tag (in front of the frame header) turns it a quarter (values 5 to 8): upright, its
  /// width and height change places.
  bool quarterTurned = false;

  bool operator==(const JpegHeader&) const = default;
};

/// The size in the frame header (SOF) of the JPEG file at `path` and its orientation, read without decoding.
/// nullopt when the file cannot be read, is no JPEG, or its header ends or breaks before the frame header; a
/// broken or missing EXIF block only means no turn.
std::optional<JpegHeader> ReadJpegHeader(const std::string& path);

/// ReadJpegHeader's size alone.
std::optional<PictureSize> ReadJpegSize(const std::string& path);

}  // namespace quillmora
