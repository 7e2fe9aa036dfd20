#include "runner/image_magick_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>

namespace quillmora {
namespace {

struct Fall {
  const char* name;
  std::set<std::string> dateien;
  std::string searchPath;
  std::string registryFolder;
  std::optional<ImageMagickCall> erwartet;
};

TEST(FindImageMagickOn, TakesTheScriptsPathThenPathThenRegistry) {
  const std::string fest = "C:\\Programme\\VisualMagick\\bin\\convert.exe";
  const std::string im7 = "C:\\Program Files\\ImageMagick-7.1.1-Q16-HDRI";
  const std::string im6 = "C:\\Program Files\\ImageMagick-6.9.13-Q16";
  const Fall faelle[] = {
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
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.name);
    ImageMagickSearch umfeld;
    // Letter case does not matter to Windows' file names.
    umfeld.isFile = [&](const std::string& pfad) {
      return std::any_of(fall.dateien.begin(), fall.dateien.end(), [&](const std::string& file) {
        return CompareStringOrdinal(std::wstring(file.begin(), file.end()).c_str(), -1,
                                    std::wstring(pfad.begin(), pfad.end()).c_str(), -1, TRUE) == CSTR_EQUAL;
      });
    };
    umfeld.searchPath = fall.searchPath;
    umfeld.registryFolder = fall.registryFolder;
    umfeld.systemFolders = {"C:\\Windows\\System32", "C:\\Windows\\SysWOW64", "C:\\Windows"};
    const std::optional<ImageMagickCall> call = FindImageMagickOn(umfeld);
    ASSERT_EQ(call.has_value(), fall.erwartet.has_value());
    if (!call) continue;
    EXPECT_EQ(call->program, fall.erwartet->program);
    EXPECT_EQ(call->leading, fall.erwartet->leading);
  }
}

TEST(FindImageMagickOn, ReadsWhatTheInstallerWritesIntoTheRegistry) {
  // Run where HKLM may be written (Wine, an administrator); the key is removed again.
  HKEY schluessel;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ImageMagick", 0, KEY_READ, &schluessel) == ERROR_SUCCESS) {
    RegCloseKey(schluessel);
    GTEST_SKIP() << "an ImageMagick is installed here; its key is left alone";
  }
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ImageMagick\\Current", 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY,
                      nullptr, &schluessel, nullptr) != ERROR_SUCCESS) {
    GTEST_SKIP() << "HKLM cannot be written here";
  }
  const std::wstring wert = L"C:\\Program Files\\ImageMagick-7.1.1-Q16-HDRI";
  RegSetValueExW(schluessel, L"BinPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(wert.c_str()),
                 static_cast<DWORD>((wert.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(schluessel);

  const ImageMagickSearch umfeld = SystemImageMagickSearch();
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ImageMagick\\Current", KEY_WOW64_64KEY, 0);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ImageMagick", KEY_WOW64_64KEY, 0);

  EXPECT_EQ(umfeld.registryFolder, "C:\\Program Files\\ImageMagick-7.1.1-Q16-HDRI");
  ASSERT_FALSE(umfeld.systemFolders.empty());
  EXPECT_TRUE(umfeld.isFile(umfeld.systemFolders.front() + "\\kernel32.dll"));
  EXPECT_FALSE(umfeld.isFile(umfeld.systemFolders.front()));
}

}  // namespace
}  // namespace quillmora
