#pragma once
// A picture's head read without decoding: which decoder reads it, and a JPEG's size and kind, so that the runner
// decides the decoder, memory and decoder hints before convert starts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
  /// Progressive (or otherwise of several scans): the decoder holds every coefficient of the full-size picture,
  /// whatever size it delivers.
  bool progressive = false;
  /// The components' blocks per largest block, in 1/256: 384 for the usual 4:2:0 colour, 768 for 4:4:4, 256 for
  /// grey.
  uint32_t componentShare = 0;

  bool operator==(const JpegHeader&) const = default;
};

/// The raster formats a picture named .jpg may hold, told by its first bytes; None for everything else (SVG, MVG,
/// text, PostScript ...), which no convert line may read.
enum class PictureFormat { None, Jpeg, Png, Gif, WebP };

/// The format the first bytes of a file show (FF D8 FF; the PNG signature; GIF87a or GIF89a; RIFF....WEBP).
PictureFormat FormatOf(std::string_view head);

/// ImageMagick's explicit decoder for the format, to stand in front of the input ("jpeg:"); empty for None.
std::string DecoderPrefix(PictureFormat format);

/// What the runner knows of a picture before it runs anything.
struct PictureHead {
  /// Why no convert may read it ("not a regular file", "not a picture", or the system's reason); empty when one
  /// may.
  std::string refusal;
  PictureFormat format = PictureFormat::None;
  std::optional<JpegHeader> header;  ///< a JPEG's header, when it has a frame header that gives its size
};

/// Opens the file at `path` (UTF-8) without waiting (a FIFO is refused at once, as is anything but a regular
/// file) and reads its first bytes and, for a JPEG, its header up to the frame header. `identity`, when given, gets
/// the file's RegularFile::Identity when it did not change while its head was read, else the empty text.
PictureHead ReadPictureHead(const std::string& path, std::string* identity = nullptr);

/// The size in the frame header (SOF) of the JPEG file at `path`, its kind and its orientation, read without
/// decoding. nullopt when the file cannot be read or is no regular file, is no JPEG, or its header ends or breaks
/// before the frame header; a broken or missing EXIF block only means no turn.
std::optional<JpegHeader> ReadJpegHeader(const std::string& path);

/// ReadJpegHeader's size alone.
std::optional<PictureSize> ReadJpegSize(const std::string& path);

}  // namespace quillmora
