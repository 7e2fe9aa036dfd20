#include "runner/jpeg_size.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace quillmora {
namespace {

// Reads exactly `n` bytes at `ort`; false at the end of the file or on an error.
bool Lesen(std::ifstream& datei, uint64_t ort, unsigned char* ziel, size_t n) {
  datei.clear();
  datei.seekg(static_cast<std::streamoff>(ort));
  datei.read(reinterpret_cast<char*>(ziel), static_cast<std::streamsize>(n));
  return datei.gcount() == static_cast<std::streamsize>(n);
}

// The frame headers: every SOFn but DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(unsigned char marke) {
  return marke >= 0xC0 && marke <= 0xCF && marke != 0xC4 && marke != 0xC8 && marke != 0xCC;
}

}  // namespace

std::optional<PictureSize> ReadJpegSize(const std::string& pfad) {
  // The path text is UTF-8; on Windows it becomes the wide name the file system knows.
  const std::u8string name(pfad.begin(), pfad.end());
  std::ifstream datei(std::filesystem::path(name), std::ios::binary);
  if (!datei) return std::nullopt;
  std::optional<PictureSize> groesse;
  unsigned char kopf[9];
  uint64_t ort = 2;
  if (Lesen(datei, 0, kopf, 2) && kopf[0] == 0xFF && kopf[1] == 0xD8) {
    // Segments with a length follow one another up to the frame header; the entropy-coded data comes after it.
    while (Lesen(datei, ort, kopf, 2) && kopf[0] == 0xFF) {
      const unsigned char marke = kopf[1];
      if (marke == 0xFF) {  // fill byte
        ++ort;
        continue;
      }
      if (marke == 0x01 || (marke >= 0xD0 && marke <= 0xD7)) {  // markers without a length
        ort += 2;
        continue;
      }
      if (marke == 0xD9 || marke == 0xDA) break;  // end of picture or start of scan before any frame header
      if (!Lesen(datei, ort + 2, kopf, 2)) break;
      const unsigned laenge = (unsigned{kopf[0]} << 8) | kopf[1];
      if (laenge < 2) break;
      if (IsFrameHeader(marke)) {
        // Length, precision, height, width.
        if (laenge < 7 || !Lesen(datei, ort + 2, kopf, 7)) break;
        const uint32_t height = (uint32_t{kopf[3]} << 8) | kopf[4];
        const uint32_t width = (uint32_t{kopf[5]} << 8) | kopf[6];
        // A height of 0 is given later in a DNL segment; rare enough to leave unknown.
        if (width > 0 && height > 0) groesse = PictureSize{width, height};
        break;
      }
      ort += 2 + uint64_t{laenge};
    }
  }
  return groesse;
}

}  // namespace quillmora
