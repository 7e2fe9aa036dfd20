// The pure parts of the Windows window: the drive and folder texts and the form's pixels; and the folder list's
// listing on a real folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/form/layout.h"
#include "app/win32_window/drives_win32.h"
#include "app/win32_window/form_geometry.h"

namespace quillmora::win32 {
namespace {

using Texts = std::vector<std::wstring>;

// The answer is a run of NUL-terminated roots ended by an empty one, so the views carry explicit
// lengths: a literal would stop at its first NUL. Three roots of 4 units plus the final NUL make
// 13.
TEST(DrivesWin32Test, DriveRootsReadsTheNulSeparatedAnswer) {
  const struct {
    std::wstring_view answer;
    Texts roots;
  } cases[] = {
      {std::wstring_view(L"C:\\\0D:\\\0Z:\\\0\0", 13), {L"C:\\", L"D:\\", L"Z:\\"}},
      {std::wstring_view(L"C:\\\0", 4), {L"C:\\"}},  // the final NUL cut off by the length
      {std::wstring_view(L"\0", 1), {}},
      {L"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer.size() << " units");
    EXPECT_EQ(DriveRoots(c.answer), c.roots);
  }
}

// A share root matches only up to a separator, "/" counts as "\", a bare "C:" finds "C:\", and the
// root comes back as listed, not as the path spells it.
TEST(DrivesWin32Test, DriveOfFindsTheLongestRootIgnoringCase) {
  const Texts roots{L"C:\\", L"Z:\\", L"\\\\server\\share\\", L"\\\\server\\share\\deep\\"};
  const struct {
    std::wstring_view path;
    std::wstring drive;
  } cases[] = {
      {L"c:\\Users\\anna", L"C:\\"},
      {L"C:", L"C:\\"},
      {L"Z:/home/anna/Bilder", L"Z:\\"},
      {L"\\\\SERVER\\share\\Bilder", L"\\\\server\\share\\"},
      {L"\\\\server\\share\\deep\\x", L"\\\\server\\share\\deep\\"},
      {L"\\\\server\\shares\\x", L""},  // another share that only begins like it
      {L"D:\\Bilder", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(DriveOf(roots, c.path), c.drive);
  }
}

// Trace for "C:\a\\b": root "C:\", then one entry per folder with the doubled separator collapsed.
// "/" becomes "\", a trailing separator adds nothing, a share root always ends in "\", and a
// relative path has no root.
TEST(DrivesWin32Test, RootAndChainOfAPath) {
  const struct {
    std::wstring_view path;
    std::wstring root;
    Texts chain;
  } cases[] = {
      {L"C:\\Users\\anna\\", L"C:\\", {L"C:\\", L"C:\\Users", L"C:\\Users\\anna"}},
      {L"C:\\", L"C:\\", {L"C:\\"}},
      {L"C:\\a\\\\b", L"C:\\", {L"C:\\", L"C:\\a", L"C:\\a\\b"}},
      {L"d:/fotos/2024", L"d:\\", {L"d:\\", L"d:\\fotos", L"d:\\fotos\\2024"}},
      {L"\\\\server\\share\\Bilder", L"\\\\server\\share\\", {L"\\\\server\\share\\", L"\\\\server\\share\\Bilder"}},
      {L"\\\\server\\share", L"\\\\server\\share\\", {L"\\\\server\\share\\"}},
      {L"Bilder\\2024", L"", {L""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(RootOf(c.path), c.root);
    // FolderChain is only asked for paths that have a root.
    if (!c.root.empty()) {
      EXPECT_EQ(FolderChain(c.root, c.path), c.chain);
    }
  }
}

TEST(DrivesWin32Test, SubfoldersLeavesOutFilesAndHiddenFoldersAndSortsAsNtfs) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("quillmora_folders_" + std::to_string(GetCurrentProcessId()));
  // Clears leftovers of an earlier run with the same process id.
  fs::remove_all(folder);
  for (const wchar_t* name : {L"b", L"Z", L"a", L"_x", L"versteckt", L"10", L"9"})
    fs::create_directories(folder / name);
  std::ofstream(folder / L"bild.jpg") << "x";
  ASSERT_TRUE(SetFileAttributesW((folder / L"versteckt").c_str(), FILE_ATTRIBUTE_HIDDEN));

  // Comparing upper-cased code units puts "10" before "9" ('1' < '9') and "b" before "Z" before
  // "_x" ('B' < 'Z' < '_'); the file and the hidden folder are left out.
  EXPECT_EQ(Subfolders(folder.wstring()), (Texts{L"10", L"9", L"a", L"b", L"Z", L"_x"}));
  // A missing folder lists as empty rather than failing.
  EXPECT_EQ(Subfolders((folder / L"fehlt").wstring()), Texts{});

  SetFileAttributesW((folder / L"versteckt").c_str(), FILE_ATTRIBUTE_DIRECTORY);
  fs::remove_all(folder);
}

TEST(FormGeometryTest, ControlsKeepTheirPlacesAtEveryScale) {
  // At 96 dots per inch 15 twips make a pixel; the options lie in their frame, which lies in the window, and
  // side by side.
  EXPECT_EQ(PixelPlace("Seitentitel", 96), (PixelRect{96, 8, 217, 19}));
  // 96 dpi and 1440 twips to the inch give 15 twips a pixel: Option1's 224-pixel left is 3360
  // twips.
  EXPECT_EQ(PixelPlace("Option1", 96), (PixelRect{224, 192, 40, 13}));
  EXPECT_EQ(PixelPlace("Option2", 96), (PixelRect{264, 192, 41, 13}));
  // Rounding at each scale must not push an option out of its frame, let the two options overlap,
  // or place any control past the client area.
  for (const int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(dpi);
    const PixelRect frame = PixelPlace("Verhaeltnis", dpi);
    for (const char* option : {"Option1", "Option2"}) {
      const PixelRect place = PixelPlace(option, dpi);
      EXPECT_GE(place.left, frame.left);
      EXPECT_LE(place.top + place.height, frame.top + frame.height);
    }
    const PixelRect option1 = PixelPlace("Option1", dpi);
    EXPECT_LE(option1.left + option1.width, PixelPlace("Option2", dpi).left);
    for (const ControlPlace& control : kLayout) {
      const PixelRect place = PixelPlace(control.name, dpi);
      EXPECT_LE(place.left + place.width, ToPixels(ClientTwips().width, dpi)) << control.name;
      EXPECT_LE(place.top + place.height, ToPixels(ClientTwips().height, dpi)) << control.name;
    }
  }
  // The status line's right edge and bottom keep the labels' left margin of 120 twips.
  const ControlPlace& status = *PlaceOf("Statuszeile");
  // These compare twips, so no rounding blurs the 120-twip margin.
  EXPECT_EQ(ClientTwips().width, status.left + status.width + 120);
  EXPECT_EQ(ClientTwips().height, status.top + status.height + 120);
  // Twice the dots, twice the pixels.
  EXPECT_EQ(PixelPlace("Command1", 192), (PixelRect{192, 528, 210, 50}));
  // Command2 is expected to have no place in the layout, so asking for it throws.
  EXPECT_THROW(PixelPlace("Command2", 96), std::logic_error);
}

}  // namespace
}  // namespace quillmora::win32
