// The JPEG header reader on hand-made headers, so that it runs on every system (the pictures ImageMagick makes are
// read in jpeg_size_posix_test.cpp).
#include "runner/jpeg_size.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace quillmora {
namespace {

namespace fs = std::filesystem;

// A segment: FF, the marker, the length (two bytes, itself included) and the content.
std::string Segment(unsigned char marker, const std::string& content) {
  const size_t length = content.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} +
         content;
}

// A frame header's content: precision 8, height, width, one component.
std::string Frame(unsigned height, unsigned width) {
  return std::string{8, static_cast<char>(height >> 8), static_cast<char>(height & 0xFF), static_cast<char>(width >> 8),
                     static_cast<char>(width & 0xFF), 1, 1, 0x11, 0};
}

const std::string kStart("\xFF\xD8", 2);

TEST(ReadJpegSize, ReadsTheFrameHeaderOfHandMadeHeaders) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<PictureSize> size;
  };
  const Case cases[] = {
      {"baseline behind APP0", kStart + Segment(0xE0, "JFIF") + Segment(0xC0, Frame(3000, 4000)), PictureSize{4000, 3000}},
      {"progressive", kStart + Segment(0xC2, Frame(480, 640)), PictureSize{640, 480}},
      {"fill bytes before a marker", kStart + "\xFF\xFF" + Segment(0xC0, Frame(1, 2)), PictureSize{2, 1}},
      {"DHT is no frame header", kStart + Segment(0xC4, std::string(20, '\0')) + Segment(0xC1, Frame(5, 6)),
       PictureSize{6, 5}},
      {"height 0 (given later by DNL)", kStart + Segment(0xC0, Frame(0, 640)), std::nullopt},
      {"scan before any frame header", kStart + Segment(0xDA, "xx") + Segment(0xC0, Frame(1, 1)), std::nullopt},
      {"ends inside the frame header", kStart + Segment(0xC0, Frame(480, 640)).substr(0, 7), std::nullopt},
      {"no JPEG", "GIF89a", std::nullopt},
      {"empty", "", std::nullopt},
  };
  const fs::path file = fs::temp_directory_path() / "quillmora-jpeg-size-test.jpg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary) << c.bytes;
    EXPECT_EQ(ReadJpegSize(file.string()), c.size);
  }
  fs::remove(file);
  EXPECT_EQ(ReadJpegSize(file.string()), std::nullopt);  // no file at all
}

// An EXIF block whose IFD0 holds one entry: `tag`, of `type`, count 1, with `value`; in Motorola ("MM") or Intel
// ("II") byte order.
std::string Exif(bool big, unsigned tag, unsigned type, unsigned value) {
  const auto word = [big](unsigned v) {
    return big ? std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}
               : std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  };
  const auto number = [&](unsigned v) {
    return big ? word(v >> 16) + word(v & 0xFFFF) : word(v & 0xFFFF) + word(v >> 16);
  };
  return std::string("Exif\0\0", 6) + (big ? "MM" : "II") + word(42) + number(8) + word(1) + word(tag) + word(type) +
         number(1) + word(value) + word(0) + number(0);
}

TEST(ReadJpegHeader, TellsAPictureTurnedAQuarterByItsOrientationTag) {
  struct Case {
    const char* name;
    std::string bytes;
    bool quarterTurned;
  };
  const std::string frame = Segment(0xC0, Frame(600, 800));
  const Case cases[] = {
      {"Motorola order, 6", kStart + Segment(0xE1, Exif(true, 0x0112, 3, 6)) + frame, true},
      {"Intel order, 8", kStart + Segment(0xE0, "JFIF") + Segment(0xE1, Exif(false, 0x0112, 3, 8)) + frame, true},
      {"mirrored and turned, 5", kStart + Segment(0xE1, Exif(true, 0x0112, 3, 5)) + frame, true},
      {"upside down, 3", kStart + Segment(0xE1, Exif(false, 0x0112, 3, 3)) + frame, false},
      {"another tag", kStart + Segment(0xE1, Exif(true, 0x0110, 3, 6)) + frame, false},
      {"not a SHORT", kStart + Segment(0xE1, Exif(true, 0x0112, 4, 6)) + frame, false},
      {"an XMP block, no EXIF", kStart + Segment(0xE1, "http://ns.adobe.com/xap/1.0/") + frame, false},
      {"the block cut short", kStart + Segment(0xE1, Exif(true, 0x0112, 3, 6).substr(0, 20)) + frame, false},
      {"only the first EXIF block counts",
       kStart + Segment(0xE1, Exif(true, 0x0112, 3, 1)) + Segment(0xE1, Exif(true, 0x0112, 3, 6)) + frame, false},
      {"behind the frame header", kStart + frame + Segment(0xE1, Exif(true, 0x0112, 3, 6)), false},
  };
  const fs::path file = fs::temp_directory_path() / "quillmora-jpeg-header-test.jpg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary) << c.bytes;
    EXPECT_EQ(ReadJpegHeader(file.string()), (JpegHeader{{800, 600}, c.quarterTurned}));
  }
  fs::remove(file);
}

}  // namespace
}  // namespace quillmora
