/*
 * Checks how FindImageMagickOn picks the ImageMagick program and its leading arguments, and how
 * SystemImageMagickSearch fills its search context from the machine. The table test hands
 * FindImageMagickOn a made-up ImageMagickSearch: an isFile that consults a set of paths, a search
 * path, a registry folder and fixed system folders. The registry test writes a real HKLM key,
 * builds the context from the system, and removes the key before checking anything.
 */
#include "runner/image_magick_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>

namespace quillmora {
namespace {

// One table row: the files that exist, the PATH text and registry folder offered, and the call
// expected, or none.
struct Case {
  const char* name;
  std::set<std::string> files;
  std::string searchPath;
  std::string registryFolder;
  std::optional<ImageMagickCall> expected;
};

TEST(FindImageMagickOn, TakesTheScriptsPathThenPathThenRegistry) {
  const std::string fest = "C:\\Programme\\VisualMagick\\bin\\convert.exe";
  const std::string im7 = "C:\\Program Files\\ImageMagick-7.1.1-Q16-HDRI";
  const std::string im6 = "C:\\Program Files\\ImageMagick-6.9.13-Q16";
  // The cases encode the order: fest when it exists, then PATH folders left to right (quotes and
  // trailing backslashes tolerated), then the registry folder; convert.exe beats magick.exe in one
  // folder, and magick.exe is called with a leading "convert".
  const Case cases[] = {
      {"the script's own path wins", {fest, im7 + "\\magick.exe"}, im7, "", ImageMagickCall{fest, {}}},
      {"ImageMagick 7 on PATH: magick.exe as convert",
       {im7 + "\\magick.exe"},
       "C:\\Windows\\system32;" + im7,
       "",
       ImageMagickCall{im7 + "\\magick.exe", {"convert"}}},
      {"Windows' own convert.exe turns drives into NTFS and is passed over",
       {"C:\\Windows\\System32\\convert.exe", im7 + "\\magick.exe"},
       "c:\\windows\\system32\\;" + im7,
       "",
       ImageMagickCall{im7 + "\\magick.exe", {"convert"}}},
      {"ImageMagick 6 on PATH: its convert.exe",
       {im6 + "\\convert.exe"},
       im6,
       "",
       ImageMagickCall{im6 + "\\convert.exe", {}}},
      {"with the legacy tools installed convert.exe is taken",
       {im7 + "\\convert.exe", im7 + "\\magick.exe"},
       im7,
       "",
       ImageMagickCall{im7 + "\\convert.exe", {}}},
      {"the first PATH folder holding ImageMagick wins",
       {im6 + "\\convert.exe", im7 + "\\magick.exe"},
       ";\"" + im7 + "\\\";" + im6,
       "",
       ImageMagickCall{im7 + "\\magick.exe", {"convert"}}},
      {"not on PATH: the folder the installer put in the registry",
       {im7 + "\\magick.exe"},
       "C:\\Windows\\system32",
       im7 + "\\",
       ImageMagickCall{im7 + "\\magick.exe", {"convert"}}},
      {"a registry folder without the programs", {}, "", im7, std::nullopt},
      {"none at all", {"C:\\Windows\\System32\\convert.exe"}, "C:\\Windows\\System32", "", std::nullopt},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ImageMagickSearch context;
    // Letter case does not matter to Windows' file names.
    context.isFile = [&](const std::string& path) {
      // CompareStringOrdinal with TRUE compares ignoring case, so a search that changes letter
      // case still finds the file.
      return std::any_of(testCase.files.begin(), testCase.files.end(), [&](const std::string& file) {
        return CompareStringOrdinal(std::wstring(file.begin(), file.end()).c_str(), -1,
                                    std::wstring(path.begin(), path.end()).c_str(), -1, TRUE) == CSTR_EQUAL;
      });
    };
    context.searchPath = testCase.searchPath;
    context.registryFolder = testCase.registryFolder;
    // These folders make the search pass over the convert.exe in System32.
    context.systemFolders = {"C:\\Windows\\System32", "C:\\Windows\\SysWOW64", "C:\\Windows"};
    const std::optional<ImageMagickCall> call = FindImageMagickOn(context);
    ASSERT_EQ(call.has_value(), testCase.expected.has_value());
    // For a nullopt row the presence check is all there is to compare.
    if (!call) continue;
    EXPECT_EQ(call->program, testCase.expected->program);
    EXPECT_EQ(call->leading, testCase.expected->leading);
  }
}

TEST(FindImageMagickOn, ReadsWhatTheInstallerWritesIntoTheRegistry) {
  // Run where HKLM may be written (Wine, an administrator); the key is removed again.
  HKEY key;
  // A present key means a real installation; the test would otherwise delete it.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ImageMagick", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    GTEST_SKIP() << "an ImageMagick is installed here; its key is left alone";
  }
  // KEY_WOW64_64KEY writes the 64-bit registry view; the deletes below name the same view.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ImageMagick\\Current", 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    GTEST_SKIP() << "HKLM cannot be written here";
  }
  const std::wstring value = L"C:\\Program Files\\ImageMagick-7.1.1-Q16-HDRI";
  // The byte count includes the terminating null, as REG_SZ expects: 43 characters give 88 bytes.
  RegSetValueExW(key, L"BinPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);

  const ImageMagickSearch context = SystemImageMagickSearch();
  // Deleted before the assertions, since the ASSERT below would return and leave the key behind.
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ImageMagick\\Current", KEY_WOW64_64KEY, 0);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ImageMagick", KEY_WOW64_64KEY, 0);

  EXPECT_EQ(context.registryFolder, "C:\\Program Files\\ImageMagick-7.1.1-Q16-HDRI");
  ASSERT_FALSE(context.systemFolders.empty());
  // isFile must say yes to a file and no to a folder.
  EXPECT_TRUE(context.isFile(context.systemFolders.front() + "\\kernel32.dll"));
  EXPECT_FALSE(context.isFile(context.systemFolders.front()));
}

}  // namespace
}  // namespace quillmora
