#include "runner/jpeg_size.h"

#include <algorithm>
#include <string>

#include "platform/regular_file.h"

namespace quillmora {
namespace {

// Reads exactly `n` bytes at `place`; false at the end of the file or on an error.
bool ReadAt(RegularFile& file, uint64_t place, unsigned char* target, size_t n) {
  return file.ReadAt(place, target, n) == n;
}

// The frame headers: every SOFn but DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(unsigned char mark) {
  return mark >= 0xC0 && mark <= 0xCF && mark != 0xC4 && mark != 0xC8 && mark != 0xCC;
}

// The frame headers whose pictures come in several scans: progressive (C2, C6, CA, CE), and the arithmetic-coded
// and lossless ones, which the decoder also buffers whole.
bool IsBuffered(unsigned char mark) { return mark != 0xC0 && mark != 0xC1; }

// The components' sampling factors after precision, height, width and their count: id, H<<4|V, table, each.
uint32_t ComponentShare(const unsigned char* components, unsigned count) {
  unsigned blocks = 0;
  unsigned widest = 1;
  unsigned tallest = 1;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned horizontal = std::max(1u, unsigned{components[3 * i + 1]} >> 4);
    const unsigned vertical = std::max(1u, unsigned{components[3 * i + 1]} & 0xFu);
    blocks += horizontal * vertical;
    widest = std::max(widest, horizontal);
    tallest = std::max(tallest, vertical);
  }
  return blocks * 256 / (widest * tallest);
}

// The Orientation tag (0x0112) of IFD0 in the TIFF structure of an EXIF block; 0 when it holds none or is broken.
unsigned ExifOrientation(std::string_view tiff) {
  if (tiff.size() < 8 || (!tiff.starts_with("MM") && !tiff.starts_with("II"))) return 0;
  const bool big = tiff[0] == 'M';
  const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(tiff[at])); };
  const auto word = [&](size_t at) { return big ? (byte(at) << 8) | byte(at + 1) : (byte(at + 1) << 8) | byte(at); };
  const auto number = [&](size_t at) {
    return big ? (word(at) << 16) | word(at + 2) : (word(at + 2) << 16) | word(at);
  };
  if (word(2) != 42) return 0;
  const uint32_t ifd = number(4);
  if (ifd < 8 || ifd > tiff.size() - 2) return 0;
  const uint32_t entries = word(ifd);
  for (uint32_t k = 0; k < entries; ++k) {
    const size_t entry = ifd + 2 + size_t{k} * 12;
    if (entry + 12 > tiff.size()) return 0;
    // A SHORT, count 1: the value stands in the entry itself.
    if (word(entry) == 0x0112) return word(entry + 2) == 3 && number(entry + 4) == 1 ? word(entry + 8) : 0;
  }
  return 0;
}

std::optional<JpegHeader> ReadHeader(RegularFile& file) {
  if (!file.Open()) return std::nullopt;
  unsigned orientation = 0;
  bool exifSeen = false;
  unsigned char header[9];
  uint64_t place = 2;
  if (!ReadAt(file, 0, header, 2) || header[0] != 0xFF || header[1] != 0xD8) return std::nullopt;
  // Segments with a length follow one another up to the frame header; the entropy-coded data comes after it.
  while (ReadAt(file, place, header, 2) && header[0] == 0xFF) {
    const unsigned char mark = header[1];
    if (mark == 0xFF) {  // fill byte
      ++place;
      continue;
    }
    if (mark == 0x01 || (mark >= 0xD0 && mark <= 0xD7)) {  // markers without a length
      place += 2;
      continue;
    }
    if (mark == 0xD9 || mark == 0xDA) break;  // end of picture or start of scan before any frame header
    if (!ReadAt(file, place + 2, header, 2)) break;
    const unsigned length = (unsigned{header[0]} << 8) | header[1];
    if (length < 2) break;
    if (IsFrameHeader(mark)) {
      // Length, precision, height, width; then the number of components and three bytes for each.
      if (length < 7 || !ReadAt(file, place + 2, header, 7)) break;
      const uint32_t height = (uint32_t{header[3]} << 8) | header[4];
      const uint32_t width = (uint32_t{header[5]} << 8) | header[6];
      // A height of 0 is given later in a DNL segment; rare enough to leave unknown.
      if (width == 0 || height == 0) break;
      // Where the components cannot be read, they count as three of full size, the most a photo has.
      JpegHeader result{{width, height}, orientation >= 5 && orientation <= 8, IsBuffered(mark), 3 * 256};
      unsigned char components[3 * 255];
      unsigned char count = 0;
      if (length >= 8 && ReadAt(file, place + 9, &count, 1) && count > 0 && 8 + 3 * unsigned{count} <= length &&
          ReadAt(file, place + 10, components, 3 * size_t{count})) {
        result.componentShare = ComponentShare(components, count);
      }
      return result;
    }
    // ImageMagick takes the orientation from the first EXIF block.
    if (mark == 0xE1 && !exifSeen) {
      constexpr std::string_view kExif("Exif\0\0", 6);
      std::string content(length - 2, '\0');
      if (ReadAt(file, place + 4, reinterpret_cast<unsigned char*>(content.data()), content.size()) &&
          content.starts_with(kExif)) {
        exifSeen = true;
        orientation = ExifOrientation(std::string_view(content).substr(kExif.size()));
      }
    }
    place += 2 + uint64_t{length};
  }
  return std::nullopt;
}

}  // namespace

PictureFormat FormatOf(std::string_view head) {
  if (head.starts_with("\xFF\xD8\xFF")) return PictureFormat::Jpeg;
  if (head.starts_with("\x89PNG\r\n\x1A\n")) return PictureFormat::Png;
  if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return PictureFormat::Gif;
  if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") return PictureFormat::WebP;
  return PictureFormat::None;
}

std::string DecoderPrefix(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg: return "jpeg:";
    case PictureFormat::Png: return "png:";
    case PictureFormat::Gif: return "gif:";
    case PictureFormat::WebP: return "webp:";
    case PictureFormat::None: break;
  }
  return "";
}

PictureHead ReadPictureHead(const std::string& path, std::string* identity) {
  PictureHead head;
  RegularFile file(path);
  if (!file.Open()) {
    head.refusal = file.Reason();
    return head;
  }
  const std::string before = identity ? file.Identity() : "";
  char first[12];
  head.format = FormatOf(std::string_view(first, file.ReadAt(0, first, sizeof first)));
  if (head.format == PictureFormat::None) {
    head.refusal = "not a picture";
  } else if (head.format == PictureFormat::Jpeg) {
    head.header = ReadHeader(file);
  }
  if (identity) *identity = file.Identity() == before ? before : "";
  return head;
}

std::optional<JpegHeader> ReadJpegHeader(const std::string& path) {
  RegularFile file(path);
  return ReadHeader(file);
}

std::optional<PictureSize> ReadJpegSize(const std::string& path) {
  const std::optional<JpegHeader> header = ReadJpegHeader(path);
  return header ? std::optional<PictureSize>(header->size) : std::nullopt;
}

}  // namespace quillmora
