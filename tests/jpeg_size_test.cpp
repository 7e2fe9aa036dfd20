// The JPEG header reader on hand-made headers, so that it runs on every system (the pictures ImageMagick makes are
// read in jpeg_size_posix_test.cpp).
#include "runner/jpeg_size.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "runner/memory_estimate.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

// A segment: FF, the marker, the length (two bytes, itself included) and the content.
std::string Segment(unsigned char marker, const std::string& content) {
  // Frame's nine bytes give a length of 11; the FF and marker bytes are not counted.
  const size_t length = content.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         content;
}

// A frame header's content: precision 8, height, width, one component.
std::string Frame(unsigned height, unsigned width) {
  // Height is written before width, so Frame(3000, 4000) reads back as PictureSize{4000, 3000};
  // the single component has sampling 0x11, one by one.
  return std::string{8,
                     static_cast<char>(height >> 8),
                     static_cast<char>(height & 0xFF),
                     static_cast<char>(width >> 8),
                     static_cast<char>(width & 0xFF),
                     1,
                     1,
                     0x11,
                     0};
}

const std::string kStart("\xFF\xD8", 2);

TEST(ReadJpegSize, ReadsTheFrameHeaderOfHandMadeHeaders) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<PictureSize> size;
  };
  // The cases check that a DHT segment (C4) is skipped although its marker sits among the
  // frame-header markers. They also check that a zero height, or a scan (DA) before any frame
  // header, gives no size, and that cutting after seven bytes (FF C0, length, precision, height)
  // leaves the width unread and gives no size.
  const Case cases[] = {
      {"baseline behind APP0", kStart + Segment(0xE0, "JFIF") + Segment(0xC0, Frame(3000, 4000)),
       PictureSize{4000, 3000}},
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
    // Each case overwrites the same file; the temporary stream is flushed and closed at the end of
    // its statement, before the file is read.
    std::ofstream(file, std::ios::binary) << c.bytes;
    EXPECT_EQ(ReadJpegSize(file.string()), c.size);
  }
  fs::remove(file);
  // After removal, the same path covers a file that does not exist.
  EXPECT_EQ(ReadJpegSize(file.string()), std::nullopt);  // no file at all
}

// An EXIF block whose IFD0 holds one entry: `tag`, of `type`, count 1, with `value`; in Motorola ("MM") or Intel
// ("II") byte order.
std::string Exif(bool big, unsigned tag, unsigned type, unsigned value) {
  // word writes the low 16 bits of v, high byte first for "MM" and low byte first for "II".
  const auto word = [big](unsigned v) {
    return big ? std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}
               : std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  };
  const auto number = [&](unsigned v) {
    // number writes 32 bits as two words in the same order, so number(8) becomes 00 00 00 08 in
    // Motorola order and 08 00 00 00 in Intel order.
    return big ? word(v >> 16) + word(v & 0xFFFF) : word(v & 0xFFFF) + word(v >> 16);
  };
  // After the six-byte header come the order mark, 42, the offset 8 to IFD0 (counted from the
  // order mark, landing just past these eight bytes), the entry count, one 12-byte entry whose
  // SHORT value is padded by word(0), and a zero next-IFD offset: 32 bytes in all.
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
  // Orientation values 5 to 8 are the EXIF quarter turns, so 5, 6 and 8 count and 3 does not. The
  // cut-short case keeps 20 bytes, ending right after the entry's tag and type. Only the first
  // EXIF block before the frame header is looked at.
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
    // Every case has the same 800x600 frame, and only the quarter-turn flag differs.
    EXPECT_EQ(ReadJpegHeader(file.string()), (JpegHeader{{800, 600}, c.quarterTurned, false, 256}));
  }
  fs::remove(file);
}

// A frame header's content with three components sampled as given (H<<4|V each).
std::string ColourFrame(unsigned height, unsigned width, unsigned char y, unsigned char cb, unsigned char cr) {
  // Keeps Frame's first five bytes (precision, height, width) and appends a count of 3 and
  // components 1, 2 and 3, each with its sampling byte and table.
  return Frame(height, width).substr(0, 5) +
         std::string{3, 1, static_cast<char>(y), 0, 2, static_cast<char>(cb), 1, 3, static_cast<char>(cr), 1};
}

TEST(ReadJpegHeader, TellsAProgressivePictureAndHowItsColoursAreSampled) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<JpegHeader> header;
    uint64_t decoderBuffers;  // what the decoder holds besides the picture, whatever a hint asks for
  };
  // In the progressive cases the expected buffers equal width times height times the header's last
  // field divided by 128: 30000 x 30000 x 384 / 128 = 2.7e9, and 2000 x 1000 x 768 / 128 = 1.2e7.
  // A baseline picture needs none, and both C2 and the arithmetic-coded CA count as progressive.
  const Case cases[] = {
      // 1.4 KB on the disk that says 30000x30000: the full-size coefficients, 2.7 GB.
      {"progressive 4:2:0", kStart + Segment(0xC2, ColourFrame(30000, 30000, 0x22, 0x11, 0x11)),
       JpegHeader{{30000, 30000}, false, true, 384}, 2'700'000'000},
      {"progressive 4:4:4", kStart + Segment(0xC2, ColourFrame(1000, 2000, 0x11, 0x11, 0x11)),
       JpegHeader{{2000, 1000}, false, true, 768}, 12'000'000},
      {"progressive grey", kStart + Segment(0xC2, Frame(100, 100)), JpegHeader{{100, 100}, false, true, 256}, 20'000},
      {"arithmetic-coded progressive", kStart + Segment(0xCA, Frame(100, 100)),
       JpegHeader{{100, 100}, false, true, 256}, 20'000},
      {"baseline: nothing besides the picture", kStart + Segment(0xC0, ColourFrame(3000, 4000, 0x22, 0x11, 0x11)),
       JpegHeader{{4000, 3000}, false, false, 384}, 0},
      {"components cut off: counted as full-size colour", kStart + Segment(0xC2, Frame(100, 100).substr(0, 5) + "\3"),
       JpegHeader{{100, 100}, false, true, 768}, 60'000},
  };
  const fs::path file = fs::temp_directory_path() / "quillmora-jpeg-frame-test.jpg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary) << c.bytes;
    const std::optional<JpegHeader> header = ReadJpegHeader(file.string());
    EXPECT_EQ(header, c.header);
    // DecoderBuffers is checked only when a header was read, since *header on an empty optional is
    // undefined.
    if (header) {
      EXPECT_EQ(DecoderBuffers(*header), c.decoderBuffers);
    }
  }
  fs::remove(file);
}

TEST(ReadPictureHead, ChoosesTheDecoderByTheFirstBytesAndRefusesEverythingElse) {
  struct Case {
    const char* name;
    std::string bytes;
    PictureFormat format;
    const char* decoder;
  };
  // The PNG and WebP heads are built with an explicit length because they hold NUL bytes. WebP
  // needs WEBP after the RIFF size, and the bare JPEG start marker with no frame header behind it
  // is refused too.
  const Case cases[] = {
      {"JPEG", kStart + Segment(0xC0, Frame(480, 640)), PictureFormat::Jpeg, "jpeg:"},
      {"PNG", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), PictureFormat::Png, "png:"},
      {"GIF 87a", "GIF87a\x01\x01", PictureFormat::Gif, "gif:"},
      {"GIF 89a", "GIF89a\x01\x01", PictureFormat::Gif, "gif:"},
      {"WebP", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), PictureFormat::WebP, "webp:"},
      // Each of these ImageMagick would recognise by its content and read with a coder of its own.
      {"SVG", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>", PictureFormat::None, ""},
      {"SVG without a declaration", "<svg width=\"10\" height=\"10\"/>", PictureFormat::None, ""},
      {"MVG", "viewbox 0 0 10 10 image over 0,0 0,0 'text:/etc/passwd'", PictureFormat::None, ""},
      {"PostScript", "%!PS-Adobe-3.0\n", PictureFormat::None, ""},
      {"RIFF of another kind", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), PictureFormat::None, ""},
      {"a JPEG's first two bytes only", "\xFF\xD8", PictureFormat::None, ""},
      {"empty", "", PictureFormat::None, ""},
  };
  const fs::path file = fs::temp_directory_path() / "quillmora-picture-head-test.jpg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary) << c.bytes;
    const PictureHead head = ReadPictureHead(file.string());
    EXPECT_EQ(head.format, c.format);
    EXPECT_EQ(DecoderPrefix(head.format), c.decoder);
    // The refusal text is exactly "not a picture" for every refused format and empty otherwise;
    // only a JPEG comes with a header.
    EXPECT_EQ(head.refusal, c.format == PictureFormat::None ? "not a picture" : "");
    EXPECT_EQ(head.header.has_value(), c.format == PictureFormat::Jpeg);
  }
  fs::remove(file);
  // A missing file is refused with some text that the test leaves open, while a directory is
  // refused as not a regular file.
  EXPECT_FALSE(ReadPictureHead(file.string()).refusal.empty());  // no file at all
  EXPECT_EQ(ReadPictureHead(fs::temp_directory_path().string()).refusal, "not a regular file");
}

}  // namespace
}  // namespace quillmora
