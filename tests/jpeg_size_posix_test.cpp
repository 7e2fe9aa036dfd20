/*
 * Checks ReadJpegSize against real pictures that the ImageMagick convert tool writes into a fresh
 * temporary folder, and against files made from them: a copy with extra segments spliced in before
 * the frame header, a cut-off copy, a text file, an empty file and a name that is never created.
 * The test fails at once when convert is absent. It then compares each file with its expected size
 * or std::nullopt, and finally removes the folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_helpers.h"
#include "runner/jpeg_size.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

TEST(ReadJpegSize, ReadsTheFrameHeaderBehindWhateverComesFirst) {
  // scripts/test installs ImageMagick: without it this test has nothing to show, and says so.
  if (access("/usr/bin/convert", X_OK) != 0) GTEST_FAIL() << "ImageMagick is not installed (package imagemagick)";
  const std::string folder = MakeTemporaryFolder("quillmora-jpeg");
  const auto path = [&](const std::string& name) { return folder + "/" + name; };
  const auto create = [&](const std::string& arguments, const std::string& name) {
    const std::string command = "/usr/bin/convert " + arguments + " '" + path(name) + "'";
    // An ASSERT inside the lambda returns only from the lambda, so a failed convert fails the test
    // while the remaining files are still written.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  };
  create("-size 301x200 gradient:", "einfach.jpg");
  create("-size 64x480 gradient: -interlace Plane", "progressiv.jpg");  // SOF2
  create("-size 20x10 xc:blue", "bild.png");
  const std::string simple = ReadWholeFile(path("einfach.jpg"));
  // In front of the frame header: a large EXIF-sized segment, a comment, a Huffman table (whose marker lies
  // among the frame headers' ones) and a fill byte.
  const auto segment = [](char mark, const std::string& data) {
    // The length counts its own two bytes but not FF or the marker: "Urlaub" gives 8, and the
    // 60000-byte block gives 60002, which still fits in two bytes.
    const size_t length = data.size() + 2;
    return std::string{'\xFF', mark, static_cast<char>(length >> 8), static_cast<char>(length)} + data;
  };
  // The first two bytes are the start marker, so the reader must skip three segments and a lone FF
  // fill byte before it reaches the original segments; the expected size stays 301x200.
  std::ofstream(path("vorspann.jpg"), std::ios::binary)
      << simple.substr(0, 2) + segment('\xE1', std::string(60000, 'x')) + segment('\xFE', "Urlaub") +
             segment('\xC4', std::string(4, '\0')) + "\xFF" + simple.substr(2);
  std::ofstream(path("abgeschnitten.jpg"), std::ios::binary) << simple.substr(0, 30);
  std::ofstream(path("text.jpg")) << "no picture\n";
  // The temporary stream is opened and closed at once, which leaves an empty file.
  std::ofstream(path("leer.jpg"));

  struct Case {
    const char* name;
    std::optional<PictureSize> size;
  };
  const Case cases[] = {
      {"einfach.jpg", PictureSize{301, 200}},
      {"progressiv.jpg", PictureSize{64, 480}},
      {"vorspann.jpg", PictureSize{301, 200}},
      {"bild.png", std::nullopt},
      {"abgeschnitten.jpg", std::nullopt},
      {"text.jpg", std::nullopt},
      {"leer.jpg", std::nullopt},
      {"fehlt.jpg", std::nullopt},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(ReadJpegSize(path(testCase.name)), testCase.size);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quillmora
