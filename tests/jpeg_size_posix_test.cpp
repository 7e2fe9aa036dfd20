#include "runner/jpeg_size.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillmora {
namespace {

namespace fs = std::filesystem;

std::string Lesen(const std::string& pfad) {
  std::ifstream file(pfad, std::ios::binary);
  std::stringstream inhalt;
  inhalt << file.rdbuf();
  return inhalt.str();
}

TEST(ReadJpegSize, ReadsTheFrameHeaderBehindWhateverComesFirst) {
  // scripts/test installs ImageMagick: without it this test has nothing to show, and says so.
  if (access("/usr/bin/convert", X_OK) != 0) GTEST_FAIL() << "ImageMagick is not installed (package imagemagick)";
  std::string muster = (fs::temp_directory_path() / "quillmora-jpeg-XXXXXX").string();
  ASSERT_NE(mkdtemp(muster.data()), nullptr);
  const std::string folder = muster;
  const auto pfad = [&](const std::string& name) { return folder + "/" + name; };
  const auto machen = [&](const std::string& arguments, const std::string& name) {
    const std::string befehl = "/usr/bin/convert " + arguments + " '" + pfad(name) + "'";
    ASSERT_EQ(std::system(befehl.c_str()), 0) << befehl;
  };
  machen("-size 301x200 gradient:", "einfach.jpg");
  machen("-size 64x480 gradient: -interlace Plane", "progressiv.jpg");  // SOF2
  machen("-size 20x10 xc:blue", "bild.png");
  const std::string einfach = Lesen(pfad("einfach.jpg"));
  // In front of the frame header: a large EXIF-sized segment, a comment, a Huffman table (whose marker lies
  // among the frame headers' ones) and a fill byte.
  const auto segment = [](char marke, const std::string& daten) {
    const size_t laenge = daten.size() + 2;
    return std::string{'\xFF', marke, static_cast<char>(laenge >> 8), static_cast<char>(laenge)} + daten;
  };
  std::ofstream(pfad("vorspann.jpg"), std::ios::binary)
      << einfach.substr(0, 2) + segment('\xE1', std::string(60000, 'x')) + segment('\xFE', "Urlaub") +
             segment('\xC4', std::string(4, '\0')) + "\xFF" + einfach.substr(2);
  std::ofstream(pfad("abgeschnitten.jpg"), std::ios::binary) << einfach.substr(0, 30);
  std::ofstream(pfad("text.jpg")) << "no picture\n";
  std::ofstream(pfad("leer.jpg"));

  struct Fall {
    const char* name;
    std::optional<PictureSize> groesse;
  };
  const Fall faelle[] = {
      {"einfach.jpg", PictureSize{301, 200}},
      {"progressiv.jpg", PictureSize{64, 480}},
      {"vorspann.jpg", PictureSize{301, 200}},
      {"bild.png", std::nullopt},
      {"abgeschnitten.jpg", std::nullopt},
      {"text.jpg", std::nullopt},
      {"leer.jpg", std::nullopt},
      {"fehlt.jpg", std::nullopt},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.name);
    EXPECT_EQ(ReadJpegSize(pfad(fall.name)), fall.groesse);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quillmora
