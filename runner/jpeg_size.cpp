#include "runner/jpeg_size.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace quillmora {
namespace {

// Reads exactly `n` bytes at `place`; false at the end of the file or on an error.
bool ReadAt(std::ifstream& file, uint64_t place, unsigned char* target, size_t n) {
  file.clear();
  file.seekg(static_cast<std::streamoff>(place));
  file.read(reinterpret_cast<char*>(target), static_cast<std::streamsize>(n));
  return file.gcount() == static_cast<std::streamsize>(n);
}

// The frame headers: every SOFn but DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(unsigned char mark) {
  return mark >= 0xC0 && mark <= 0xCF && mark != 0xC4 && mark != 0xC8 && mark != 0xCC;
}

}  // namespace

std::optional<PictureSize> ReadJpegSize(const std::string& path) {
  // The path text is UTF-8; on Windows it becomes the wide name the file system knows.
  const std::u8string name(path.begin(), path.end());
  std::ifstream file(std::filesystem::path(name), std::ios::binary);
  if (!file) return std::nullopt;
  std::optional<PictureSize> size;
  unsigned char header[9];
  uint64_t place = 2;
  if (ReadAt(file, 0, header, 2) && header[0] == 0xFF && header[1] == 0xD8) {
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
        // Length, precision, height, width.
        if (length < 7 || !ReadAt(file, place + 2, header, 7)) break;
        const uint32_t height = (uint32_t{header[3]} << 8) | header[4];
        const uint32_t width = (uint32_t{header[5]} << 8) | header[6];
        // A height of 0 is given later in a DNL segment; rare enough to leave unknown.
        if (width > 0 && height > 0) size = PictureSize{width, height};
        break;
      }
      place += 2 + uint64_t{length};
    }
  }
  return size;
}

}  // namespace quillmora
