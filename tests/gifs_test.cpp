/*
 * Checks the four GIF byte tables and the two operations that write them. The GrafikBytes tests
 * read each table directly (length, header, screen size, colour table, descriptor fields, the
 * bytes after the trailer) and compare it byte for byte with files on disk. The Grafik tests run
 * Grafik and GrafikUebersicht against the fake file system to check path texts, write order,
 * overwriting, repeat calls and how a failed write stops the rest. The integration fixture copies
 * the written bytes to a temporary folder and has ImageMagick report size, interlace, frame count
 * and every RGBA pixel, which is compared with the expected picture functions.
 */
#include "assets/gifs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fake_file_system.h"

namespace quillmora {
namespace {

using Operation = std::optional<Problem> (*)(FileSystem&, const std::string&);

// One expected GIF: the function returning its bytes, its total length, the screen width and
// height stored at offsets 6 and 8, and the exact bytes that must follow the trailer.
struct File {
  const char* name;
  std::string_view (*bytes)();
  std::size_t size;
  int width;
  int height;
  std::string_view afterTrailer;  // what follows the GIF trailer 0x3B
};

const File kFiles[] = {
    {"film.gif", FilmGif, 861, 16, 15, std::string_view("\x1A", 1)},
    {"blank.gif", BlankGif, 100, 18, 12, std::string_view("\x1A", 1)},
    {"abzw.gif", AbzwGif, 232, 60, 60, std::string_view("\x1A\r\n", 3)},
    {"linie.gif", LineGif, 175, 60, 35, std::string_view("\x1A\r\n", 3)},
};

// Returns 0 to 255 rather than a possibly negative char. at() throws std::out_of_range past the
// end, which gtest reports as a failure instead of reading outside the view.
int Byte(std::string_view bytes, std::size_t pos) { return static_cast<unsigned char>(bytes.at(pos)); }
// Little-endian 16-bit value, as GIF stores sizes and positions: bytes 0x10 0x00 give 16, bytes
// 0x00 0x01 give 256.
int Number16(std::string_view bytes, std::size_t pos) { return Byte(bytes, pos) | Byte(bytes, pos + 1) << 8; }

// Binary mode, so no line end is translated on the way in. A file that cannot be opened leaves the
// stream failed, and the result is an empty string.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(GrafikBytes, SizeScreenAndTheBytesAfterTheTrailer) {
  for (const File& d : kFiles) {
    SCOPED_TRACE(d.name);
    const std::string_view bytes = d.bytes();
    // An ASSERT inside the loop ends the whole test, so once one length is wrong the later files
    // go unchecked.
    ASSERT_EQ(bytes.size(), d.size);
    EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
    EXPECT_EQ(Number16(bytes, 6), d.width);
    EXPECT_EQ(Number16(bytes, 8), d.height);
    // A reader stops at the trailer; the bytes after it belong to the file all the same, and no line end is added.
    const std::size_t trailer = bytes.size() - d.afterTrailer.size() - 1;
    // The trailer sits just before afterTrailer. For film.gif, 861 - 1 - 1 = 859, so byte 859 must
    // be 0x3B, byte 858 the zero block terminator, and byte 860 the single 0x1A.
    EXPECT_EQ(Byte(bytes, trailer), 0x3B);
    EXPECT_EQ(Byte(bytes, trailer - 1), 0x00);
    EXPECT_EQ(bytes.substr(trailer + 1), d.afterTrailer);
  }
}

TEST(GrafikBytes, FilmHasTheGreyTableAndOneInterlacedImage) {
  const std::string_view film = FilmGif();
  EXPECT_EQ(Byte(film, 10), 0xF7);
  EXPECT_EQ(Byte(film, 11), 0);
  EXPECT_EQ(Byte(film, 12), 0);
  // The 256 entries start at offset 13, three bytes each, and entry i must be i,i,i. Entry i
  // begins at 13 + 3i, so entries 10, 13 and 26 begin at 43, 52 and 91. The table ends at 13 + 768
  // = 781, where the image descriptor must begin.
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Byte(film, 13 + 3 * i), i);
    EXPECT_EQ(Byte(film, 14 + 3 * i), i);
    EXPECT_EQ(Byte(film, 15 + 3 * i), i);
  }
  // Grey entries 10, 13 and 26 are exactly the bytes a text-mode write would translate.
  EXPECT_EQ(film.substr(43, 3), "\n\n\n");
  EXPECT_EQ(film.substr(52, 3), "\r\r\r");
  EXPECT_EQ(film.substr(91, 3), "\x1A\x1A\x1A");
  // No extension block: the image descriptor follows the colour table directly.
  EXPECT_EQ(Byte(film, 781), 0x2C);
  // Descriptor fields from 782 are 16-bit little-endian: left 0, top 0, width 16, height 15. The
  // packed byte at 790 carries the interlace bit 0x40, matching the "GIF" interlace that identify
  // reports below.
  EXPECT_EQ(Number16(film, 782), 0);
  EXPECT_EQ(Number16(film, 784), 0);
  EXPECT_EQ(Number16(film, 786), 16);
  EXPECT_EQ(Number16(film, 788), 15);
  EXPECT_EQ(Byte(film, 790), 0x40);
  // 791 holds the minimum code size 8 and 792 the length 65 of the one data sub-block. The data
  // then spans 793 to 857, and 792 + 1 + 65 = 858 must be the zero terminator.
  EXPECT_EQ(Byte(film, 791), 8);
  EXPECT_EQ(Byte(film, 792), 65);
  EXPECT_EQ(Byte(film, 858), 0x00);
}

TEST(GrafikBytes, SixteenColourPicturesFollowTheirLayout) {
  using namespace std::string_literals;
  // The colour tables as listed entry by entry, independent of the byte tables.
  const std::string blankColours =
      "\xFF\xFF\xFF\xCC\x00\x66\xFF\x99\xCC\x99\x00\x66\x99\x00\x33\x66\x00\x33"
      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
      "\x33\x00\x33\x33\x00\x00\x00\x00\x00"s;
  const std::string treeColours =
      "\x00\x00\x00\xBF\x00\x00\x00\xBF\x00\xBF\xBF\x00\x00\x00\xBF\xBF\x00\xBF\x00\xBF\xBF\xC0\xC0\xC0"
      "\x80\x80\x80\xFF\x00\x00\x00\xFF\x00\xFF\xFF\x00\x00\x00\xFF\xFF\x00\xFF\x00\xFF\xFF\xFF\xFF\xFF"s;
  struct Case {
    const char* name;
    std::string_view bytes;
    const std::string& colours;
    int width, height, transparent, pictureFlags, n;
  };
  const Case cases[] = {
      {"blank.gif", BlankGif(), blankColours, 18, 12, 0, 0x40, 16},
      {"abzw.gif", AbzwGif(), treeColours, 60, 60, 15, 0x00, 146},
      {"linie.gif", LineGif(), treeColours, 60, 35, 15, 0x00, 89},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    // The comparison at offset 13 below needs exactly 16 entries of three bytes.
    ASSERT_EQ(f.colours.size(), 48u);
    const std::string_view b = f.bytes;
    EXPECT_EQ(Byte(b, 10), 0xB3);
    EXPECT_EQ(b.substr(13, 48), f.colours);
    // The table ends at 13 + 48 = 61, where a graphic control extension (0x21, 0xF9) follows. Its
    // last byte is the transparent index: 0 for blank.gif, 15 for both tree pictures.
    EXPECT_EQ(b.substr(61, 7), "\x21\xF9\x04\x01\x00\x00"s + static_cast<char>(f.transparent));
    EXPECT_EQ(Byte(b, 68), 0x00);
    EXPECT_EQ(Byte(b, 69), 0x2C);
    EXPECT_EQ(Number16(b, 70), 0);
    EXPECT_EQ(Number16(b, 72), 0);
    EXPECT_EQ(Number16(b, 74), f.width);
    EXPECT_EQ(Number16(b, 76), f.height);
    EXPECT_EQ(Byte(b, 78), f.pictureFlags);
    EXPECT_EQ(Byte(b, 79), 4);
    // Byte 80 is the length n of the single data sub-block, so data fills 81 to 80 + n, followed
    // by the terminator and the trailer. For abzw.gif, n = 146 puts the trailer at 228, and the
    // three bytes after it make 232; linie.gif gives 171 + 1 + 3 = 175.
    EXPECT_EQ(Byte(b, 80), f.n);
    EXPECT_EQ(Byte(b, 81 + f.n), 0x00);
    EXPECT_EQ(Byte(b, 82 + f.n), 0x3B);
  }
  // A carriage return inside the compressed pixels of both tree pictures.
  EXPECT_EQ(Byte(AbzwGif(), 85), 0x0D);
  EXPECT_EQ(Byte(LineGif(), 85), 0x0D);
}

// tests/golden/gif holds the four files as they were proven pixel by pixel with ImageMagick (see
// GrafikDecodeIntegration). They are the reference for builds without ImageMagick; never regenerate them from the
// tables.
TEST(GrafikBytes, MatchTheGoldenFiles) {
  for (const File& d : kFiles) {
    SCOPED_TRACE(d.name);
    const std::string golden = ReadWholeFile(std::filesystem::path(QUILLMORA_GOLDEN_DIR) / "gif" / d.name);
    const std::string_view bytes = d.bytes();
    std::size_t pos = 0;
    while (pos < golden.size() && pos < bytes.size() && golden[pos] == bytes[pos]) ++pos;
    // pos stops at the first differing byte or at the end of the shorter input. Requiring both
    // lengths to equal pos also catches one file being a prefix of the other. A golden file that
    // cannot be opened reads as empty and reports offset 0.
    EXPECT_TRUE(pos == golden.size() && pos == bytes.size())
        << "first difference at offset " << pos << " (golden " << golden.size() << " bytes, table " << bytes.size()
        << ")";
  }
}

// Records the exact path texts it is asked to write, then behaves as the fake.
class PathRecorder : public FakeFileSystem {
 public:
  // Records the path before delegating, so writes the fake rejects are listed too.
  FileResult WriteFile(const std::string& path, std::string_view bytes) override {
    paths.push_back(path);
    return FakeFileSystem::WriteFile(path, bytes);
  }
  std::vector<std::string> paths;
};

// Ties an operation to the two file names it writes, in order, and to the tables their contents
// must equal.
struct Pair {
  const char* name;
  Operation operation;
  const char* first;
  std::string_view (*firstBytes)();
  const char* second;
  std::string_view (*secondBytes)();
};

const Pair kPairs[] = {
    {"Grafik", Grafik, "film.gif", FilmGif, "blank.gif", BlankGif},
    {"GrafikUebersicht", GrafikUebersicht, "abzw.gif", AbzwGif, "linie.gif", LineGif},
};

TEST(Grafik, WritesBothPicturesInOrderToTheFolderTextPlusBackslashAndName) {
  for (const Pair& p : kPairs) {
    // Runs with and without a trailing backslash, while the folder itself is registered without
    // one.
    for (const std::string folder : {"C:\\Fotos\\Urlaub", "C:\\Fotos\\Urlaub\\"}) {
      SCOPED_TRACE(std::string(p.name) + " " + folder);
      PathRecorder fs;
      fs.AddFolder("C:\\Fotos\\Urlaub");
      EXPECT_EQ(p.operation(fs, folder), std::nullopt);
      // Nothing is added to or taken from the folder text, not even when it already ends in "\".
      EXPECT_EQ(fs.paths, (std::vector<std::string>{folder + "\\" + p.first, folder + "\\" + p.second}));
      // Names and Bytes are queried with the single-backslash folder in both runs, so the
      // doubled-backslash path is expected to land in that same folder.
      EXPECT_EQ(fs.Names("C:\\Fotos\\Urlaub"), (std::vector<std::string>{p.first, p.second}));
      EXPECT_EQ(fs.Bytes("C:\\Fotos\\Urlaub\\" + std::string(p.first)), p.firstBytes());
      EXPECT_EQ(fs.Bytes("C:\\Fotos\\Urlaub\\" + std::string(p.second)), p.secondBytes());
    }
  }
}

TEST(Grafik, ReplacesLongerFilesAndASecondCallChangesNothing) {
  for (const Pair& p : kPairs) {
    SCOPED_TRACE(p.name);
    FakeFileSystem fs;
    fs.AddFolder("D:\\Galerie");
    // The existing files are longer than any table (5000 bytes against at most 861). A write that
    // did not truncate would leave old bytes at the end and fail the comparison.
    fs.AddFile(std::string("D:\\Galerie\\") + p.first, std::string(5000, 'x'));
    fs.AddFile(std::string("D:\\Galerie\\") + p.second, std::string(5000, '\n'));
    ASSERT_EQ(p.operation(fs, "D:\\Galerie"), std::nullopt);
    const std::string first = fs.Bytes(std::string("D:\\Galerie\\") + p.first);
    const std::string second = fs.Bytes(std::string("D:\\Galerie\\") + p.second);
    EXPECT_EQ(first, p.firstBytes());
    EXPECT_EQ(second, p.secondBytes());
    // A second call over the files just written must leave the bytes and the folder listing
    // unchanged, adding no files.
    ASSERT_EQ(p.operation(fs, "D:\\Galerie"), std::nullopt);
    EXPECT_EQ(fs.Bytes(std::string("D:\\Galerie\\") + p.first), first);
    EXPECT_EQ(fs.Bytes(std::string("D:\\Galerie\\") + p.second), second);
    EXPECT_EQ(fs.Names("D:\\Galerie"), (std::vector<std::string>{p.first, p.second}));
  }
}

TEST(Grafik, StopsAtTheFirstFileThatCannotBeWritten) {
  enum class Obstacle { FirstReadOnly, SecondReadOnly, FirstIsFolder, FolderMissing };
  struct Case {
    Obstacle obstacle;
    bool firstWritten;
    bool secondWritten;
    std::string firstReason;   // the result names the first file with this reason, or
    std::string secondReason;  // the second file with this one
  };
  const Case cases[] = {
      {Obstacle::FirstReadOnly, false, false, "Permission denied", ""},
      {Obstacle::SecondReadOnly, true, false, "", "Permission denied"},
      {Obstacle::FirstIsFolder, false, false, "Is a directory", ""},
      {Obstacle::FolderMissing, false, false, "No such file or directory", ""},
  };
  for (const Pair& p : kPairs) {
    for (const Case& f : cases) {
      SCOPED_TRACE(std::string(p.name) + " case " + std::to_string(static_cast<int>(f.obstacle)));
      FakeFileSystem fs;
      const std::string folder = "E:\\Bilder";
      const std::string first = folder + "\\" + p.first;
      const std::string second = folder + "\\" + p.second;
      // Only FolderMissing leaves the folder out, so the first write fails with the missing-folder
      // reason.
      if (f.obstacle != Obstacle::FolderMissing) fs.AddFolder(folder);
      switch (f.obstacle) {
        case Obstacle::FirstReadOnly:
          fs.AddFile(first, "alt");
          fs.MakeReadOnly(first);
          break;
        case Obstacle::SecondReadOnly:
          fs.AddFile(second, "alt");
          fs.MakeReadOnly(second);
          break;
        case Obstacle::FirstIsFolder: fs.AddFolder(first); break;
        case Obstacle::FolderMissing: break;
      }
      // Each case sets exactly one reason, and the Problem must name the file that carries it.
      const Problem expected = !f.firstReason.empty() ? Problem{Problem::Kind::NotWritten, first, f.firstReason}
                                                      : Problem{Problem::Kind::NotWritten, second, f.secondReason};
      EXPECT_EQ(p.operation(fs, folder), expected);
      // Contents are compared with the table rather than checked for existence, since a read-only
      // file exists but keeps its old text.
      EXPECT_EQ(fs.Bytes(first) == p.firstBytes(), f.firstWritten);
      EXPECT_EQ(fs.Bytes(second) == p.secondBytes(), f.secondWritten);
      // The second file is not even attempted after the first failed.
      if (f.obstacle == Obstacle::FirstReadOnly || f.obstacle == Obstacle::FirstIsFolder) {
        EXPECT_FALSE(fs.Exists(second));
      }
      // A file that could not be written stays as it was.
      if (f.obstacle == Obstacle::FirstReadOnly) {
        EXPECT_EQ(fs.Bytes(first), "alt");
      }
      if (f.obstacle == Obstacle::SecondReadOnly) {
        EXPECT_EQ(fs.Bytes(second), "alt");
      }
    }
  }
}

// Decodes the written files with ImageMagick, a GIF reader that knows nothing of our tables.
class GrafikDecodeIntegration : public ::testing::Test {
 protected:
  // Fixed install paths. A missing tool fails the test instead of skipping it; only Windows builds
  // skip.
  static constexpr const char* kConvert = "/usr/bin/convert";
  static constexpr const char* kIdentify = "/usr/bin/identify";

  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "decoded with the Linux ImageMagick only; the golden files cover the bytes here";
#endif
    if (!std::filesystem::exists(kConvert) || !std::filesystem::exists(kIdentify)) {
      GTEST_FAIL() << "ImageMagick is not installed at " << kConvert << " (package imagemagick)";
    }
    // The random suffix keeps repeated or parallel runs apart. TearDown removes the folder, and
    // does nothing when SetUp returned before folder_ was set.
    folder_ = std::filesystem::temp_directory_path() / ("quillmora_grafik_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // Runs a command; its standard output and error come back as texts.
  int Execute(const std::string& command, std::string& output, std::string& errors) {
    const auto fromPath = folder_ / "aus.txt";
    const auto errorPath = folder_ / "fehler.txt";
    // std::system gives back only the exit status, so output and errors are captured through files
    // in folder_. The names are fixed, so each call overwrites the previous capture. The
    // redirections use shell syntax.
    const int rc = std::system((command + " >\"" + fromPath.string() + "\" 2>\"" + errorPath.string() + "\"").c_str());
    output = ReadWholeFile(fromPath);
    errors = ReadWholeFile(errorPath);
    return rc;
  }

  std::filesystem::path folder_;
};

struct Pixel {
  int r, g, b, a;  // a 0: transparent, the colour does not matter
  // Alpha must match, and colours are compared only for opaque pixels, so whatever colour convert
  // emits under a transparent pixel is accepted.
  bool operator==(const Pixel& o) const { return a == o.a && (a == 0 || (r == o.r && g == o.g && b == o.b)); }
};

constexpr Pixel kTransparent{0, 0, 0, 0};
constexpr Pixel kDarkRed{0xBF, 0x00, 0x00, 255};

// The film-strip tile's grey levels: a black tile with one white, soft-edged hole left of the middle.
constexpr int kFilmGrey[15][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 125, 255, 255, 255, 255, 255, 199, 26, 0, 0, 0, 0, 0},
    {0, 0, 24, 255, 255, 255, 255, 255, 255, 255, 63, 0, 0, 0, 0, 0},
    {0, 0, 24, 255, 255, 255, 255, 255, 255, 255, 63, 0, 0, 0, 0, 0},
    {0, 0, 24, 255, 255, 255, 255, 255, 255, 255, 63, 0, 0, 0, 0, 0},
    {0, 0, 24, 255, 255, 255, 255, 255, 255, 255, 63, 0, 0, 0, 0, 0},
    {0, 0, 24, 255, 255, 255, 255, 255, 255, 255, 63, 0, 0, 0, 0, 0},
    {0, 0, 24, 255, 255, 255, 255, 255, 255, 255, 63, 0, 0, 0, 0, 0},
    {0, 0, 24, 255, 255, 255, 255, 255, 255, 255, 63, 0, 0, 0, 0, 0},
    {0, 0, 24, 255, 255, 255, 255, 255, 255, 255, 63, 0, 0, 0, 0, 0},
    {0, 0, 0, 67, 255, 255, 255, 255, 255, 159, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// kFilmGrey is indexed row first, y then x, giving 15 rows of 16, the tile's height and width.
Pixel Film(int x, int y) {
  const int grey = kFilmGrey[y][x];
  return {grey, grey, grey, 255};
}
Pixel Blank(int, int) { return kTransparent; }
// Column 20 from top to bottom, plus row 28 from column 20 to the right edge. (20,0), (20,59) and
// (45,28) are dark red, while (19,28) is transparent.
Pixel Abzw(int x, int y) { return x == 20 || (y == 28 && x >= 20) ? kDarkRed : kTransparent; }
Pixel Line(int x, int) { return x == 20 ? kDarkRed : kTransparent; }

TEST_F(GrafikDecodeIntegration, EveryWrittenFileDecodesToItsPicture) {
  FakeFileSystem fs;
  fs.AddFolder("C:\\Galerie");
  // Both operations write into the same fake folder, which then holds all four files.
  ASSERT_EQ(Grafik(fs, "C:\\Galerie"), std::nullopt);
  ASSERT_EQ(GrafikUebersicht(fs, "C:\\Galerie"), std::nullopt);

  struct Case {
    const char* name;
    int width, height;
    const char* interlace;
    Pixel (*expected)(int x, int y);
  };
  const Case cases[] = {
      {"film.gif", 16, 15, "GIF", Film},
      {"blank.gif", 18, 12, "GIF", Blank},
      {"abzw.gif", 60, 60, "None", Abzw},
      {"linie.gif", 60, 35, "None", Line},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    const std::filesystem::path file = folder_ / f.name;
    {
      // The inner scope closes the stream, so the file is flushed before identify reads it.
      const std::string bytes = fs.Bytes(std::string("C:\\Galerie\\") + f.name);
      std::ofstream output(file, std::ios::binary);
      output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string source = "\"" + file.string() + "\"";

    std::string output, errors;
    // identify prints width, height, interlace mode and frame count, and the frame count must be
    // 1.
    ASSERT_EQ(Execute(std::string(kIdentify) + " -format \"%w %h %[interlace] %n\" " + source, output, errors), 0)
        << errors;
    EXPECT_EQ(errors, "");  // a reader that had to repair something says so here
    EXPECT_EQ(output, std::to_string(f.width) + " " + std::to_string(f.height) + " " + f.interlace + " 1");

    ASSERT_EQ(Execute(std::string(kConvert) + " " + source + " -depth 8 rgba:-", output, errors), 0) << errors;
    EXPECT_EQ(errors, "");
    // rgba:- with -depth 8 writes raw bytes, four per pixel, row by row. The length must be width
    // * height * 4, for example 16 * 15 * 4 = 960 for film.gif.
    ASSERT_EQ(output.size(), static_cast<std::size_t>(f.width * f.height * 4));
    int wrong = 0;
    std::ostringstream report;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * f.width + x) * 4;
        const Pixel actual{Byte(output, i), Byte(output, i + 1), Byte(output, i + 2), Byte(output, i + 3)};
        const Pixel expected = f.expected(x, y);
        if (actual == expected) continue;
        // Every mismatch is counted, but only the first ten are described, which keeps the failure
        // message short.
        if (++wrong <= 10) {
          report << " (" << x << "," << y << ") is " << actual.r << "," << actual.g << "," << actual.b << ","
                 << actual.a << " not " << expected.r << "," << expected.g << "," << expected.b << "," << expected.a
                 << ";";
        }
      }
    }
    EXPECT_EQ(wrong, 0) << report.str();
  }
}

}  // namespace
}  // namespace quillmora
