// The file system on Windows (run under Wine in CI): what the POSIX tests cannot show, because there a leading dot
// hides a name and the wildcard is matched by the program alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/real_file_system.h"
#include "platform/utf16_win32.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) { return FromUtf16(path.wstring()); }
fs::path Path8(const std::string& utf8) { return fs::path(*ToUtf16(utf8)); }

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class RealFileSystemWin32Test : public testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter = 0;
    folder_ = fs::temp_directory_path() /
              ("quillmora_win32_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter++));
    fs::remove_all(folder_);
    ASSERT_TRUE(fs::create_directories(folder_));
  }

  void TearDown() override {
    // Read-only, hidden and system entries refuse to be removed until their attributes are plain again.
    std::error_code errors;
    for (auto it = fs::recursive_directory_iterator(folder_, errors); !errors && it != fs::end(it);
         it.increment(errors)) {
      SetFileAttributesW(it->path().c_str(), it->is_directory() ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(folder_, errors);
  }

  /// A path as the core builds it, in UTF-8: folder text, "\", name.
  std::string Path(const std::string& name) const { return Utf8(folder_) + "\\" + name; }
  fs::path Native(const std::string& name) const { return folder_ / Path8(name); }

  void Attributes(const std::string& name, DWORD attribute) {
    ASSERT_TRUE(SetFileAttributesW(Native(name).c_str(), attribute)) << name;
  }

  std::vector<std::string> Listing(const std::string& pattern, bool withFolders) {
    std::vector<std::string> names;
    EXPECT_EQ(files_.List(Path(pattern), withFolders, names).reason, "") << pattern;
    return names;
  }

  /// The short name Windows gave the file; empty when the volume makes none.
  std::string ShortName(const std::string& name) const {
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(Native(name).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return "";
    FindClose(search);
    return FromUtf16(data.cAlternateFileName);
  }

  /// Everything in the test folder, in name order: what a write left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(Utf8(entry.path().filename()));
    return Sorted(names);
  }

  fs::path folder_;
  RealFileSystem files_;
};

TEST_F(RealFileSystemWin32Test, BytesPassUntranslatedBothWays) {
  // No text mode anywhere: CR LF stays CR LF, a lone LF gets no CR, and Ctrl-Z ends nothing.
  std::string allBytes = "\r\n\n\r\x1A";
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  std::string gross;
  for (int i = 0; i < 300'000; ++i) gross += static_cast<char>((i * 7 + i / 251) & 0xFF);

  for (const std::string& bytes : {allBytes, gross, std::string()}) {
    SCOPED_TRACE(bytes.size());
    ASSERT_EQ(files_.WriteFile(Path("film.gif"), bytes).reason, "");
    EXPECT_EQ(Read(Native("film.gif")), bytes);
    std::string read = "vorher";
    ASSERT_EQ(files_.ReadFile(Path("film.gif"), read).reason, "");
    EXPECT_EQ(read, bytes);
  }
}

TEST_F(RealFileSystemWin32Test, WriteAndReadReportWhyAndLeaveThingsAlone) {
  fs::create_directory(Native("index.htm"));
  Write(Native("datei"), "bleibt");
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {Path("index.htm"), "Is a directory"},
      {Path("fehlt\\x.htm"), "No such file or directory"},
      {Path("datei\\x.htm"), "Not a directory"},
      {Path("ung\xFCltig.htm"), "Invalid or incomplete multibyte or wide character"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    EXPECT_EQ(files_.WriteFile(testCase.path, "neu").reason, testCase.reason);
    std::string bytes = "vorher";
    EXPECT_EQ(files_.ReadFile(testCase.path, bytes).reason, testCase.reason);
    EXPECT_EQ(bytes, "vorher");
  }
  EXPECT_TRUE(fs::is_empty(Native("index.htm")));
  EXPECT_FALSE(fs::exists(Native("fehlt")));
  EXPECT_EQ(Read(Native("datei")), "bleibt");
}

TEST_F(RealFileSystemWin32Test, ReadOnlyFileRefusesWriteAndDeleteAndKeepsItsBytes) {
  // Wine run as root would write through it as Linux root does; Windows never does.
  Write(Native("wizard.bat"), "old script");
  Write(Native("a_t.jpg"), "old thumbnail");
  Attributes("wizard.bat", FILE_ATTRIBUTE_READONLY);
  Attributes("a_t.jpg", FILE_ATTRIBUTE_READONLY);

  EXPECT_EQ(files_.WriteFile(Path("wizard.bat"), "new").reason, "Permission denied");
  EXPECT_EQ(Read(Native("wizard.bat")), "old script");
  EXPECT_EQ(files_.DeleteMatching(Path("*_t.jpg")), std::vector<std::string>{"a_t.jpg: Permission denied"});
  EXPECT_EQ(Read(Native("a_t.jpg")), "old thumbnail");
}

TEST_F(RealFileSystemWin32Test, AFileInUseGivesWindowsOwnReasonAndStays) {
  // A page open in a program that shares it with nobody: a reason POSIX has no word for, so Windows' text.
  Write(Native("index.htm"), "offen");
  const HANDLE notDone = CreateFileW(Native("index.htm").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(notDone, INVALID_HANDLE_VALUE);
  const std::string reason = files_.WriteFile(Path("index.htm"), "neu").reason;
  std::string bytes;
  const std::string readReason = files_.ReadFile(Path("index.htm"), bytes).reason;
  CloseHandle(notDone);

  EXPECT_NE(reason, "");
  EXPECT_NE(readReason, "");
  for (const std::string& text : {reason, readReason}) {
    EXPECT_EQ(text.find("Windows error"), std::string::npos) << text;
    EXPECT_FALSE(text.ends_with(".") || text.ends_with("\n")) << text;
  }
  EXPECT_EQ(Read(Native("index.htm")), "offen");
  // The new bytes waited beside it and went when they could not take its place.
  EXPECT_EQ(Names(), std::vector<std::string>{"index.htm"});
}

TEST_F(RealFileSystemWin32Test, ReplacingLeavesNothingBeside) {
  Write(Native("index.htm"), "a long old page");
  EXPECT_EQ(files_.WriteFile(Path("index.htm"), "neu").reason, "");
  EXPECT_EQ(files_.WriteFile(Path("picture.htm"), "viewer").reason, "");
  EXPECT_EQ(files_.WriteFile(Path("fehlt\\x.htm"), "neu").reason, "No such file or directory");
  EXPECT_EQ(Read(Native("index.htm")), "neu");
  EXPECT_EQ(Names(), (std::vector<std::string>{"index.htm", "picture.htm"}));
}

TEST_F(RealFileSystemWin32Test, APageBeingReadIsNeverChangedUnderItsReader) {
  // A browser that has the old page open and shares it fully: written in place, it would read the new bytes
  // (or a fragment of them) through its open handle. Replaced whole, its handle keeps the old file.
  Write(Native("index.htm"), "the earlier good page");
  const HANDLE reader =
      CreateFileW(Native("index.htm").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const std::string reason = files_.WriteFile(Path("index.htm"), "neu").reason;
  char buffer[64] = {};
  DWORD read = 0;
  ReadFile(reader, buffer, sizeof buffer, &read, nullptr);
  CloseHandle(reader);

  EXPECT_EQ(std::string(buffer, read), "the earlier good page");
  // Windows versions without POSIX rename refuse to replace an open file; then the old one simply stays.
  EXPECT_EQ(Read(Native("index.htm")), reason.empty() ? "neu" : "the earlier good page") << reason;
  EXPECT_EQ(Names(), std::vector<std::string>{"index.htm"});
}

TEST_F(RealFileSystemWin32Test, ReadFileReadsOnlyOrdinaryFiles) {
  // NUL names the device in every folder: it gives no bytes, CON would wait for the keyboard.
  for (const std::string& device : {std::string("NUL"), Path("nul")}) {
    SCOPED_TRACE(device);
    std::string bytes = "vorher";
    EXPECT_EQ(files_.ReadFile(device, bytes).reason, "Not a regular file");
    EXPECT_EQ(bytes, "vorher");
  }
}

TEST_F(RealFileSystemWin32Test, HiddenFileIsReplacedAndStaysHidden) {
  // CREATE_ALWAYS with plain attributes refuses a hidden file on Windows; the page is replaced all the same.
  Write(Native("index.htm"), "a long old page");
  Attributes("index.htm", FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(files_.WriteFile(Path("index.htm"), "neu").reason, "");
  EXPECT_EQ(Read(Native("index.htm")), "neu");
  EXPECT_TRUE(GetFileAttributesW(Native("index.htm").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(RealFileSystemWin32Test, ListLeavesOutHiddenAndSystemEntriesByAttribute) {
  for (const char* file : {"a.jpg", "versteckt.jpg", "system.jpg", "beides.jpg", "schreibgeschuetzt.jpg"}) {
    Write(Native(file), "x");
  }
  for (const char* below : {"sub", "versteckt", "system"}) fs::create_directory(Native(below));
  Attributes("versteckt.jpg", FILE_ATTRIBUTE_HIDDEN);
  Attributes("system.jpg", FILE_ATTRIBUTE_SYSTEM);
  Attributes("beides.jpg", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  Attributes("schreibgeschuetzt.jpg", FILE_ATTRIBUTE_READONLY);
  Attributes("versteckt", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
  Attributes("system", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);

  EXPECT_EQ(Sorted(Listing("*.jpg", false)), (std::vector<std::string>{"a.jpg", "schreibgeschuetzt.jpg"}));
  EXPECT_EQ(Sorted(Listing("*", true)), (std::vector<std::string>{"a.jpg", "schreibgeschuetzt.jpg", "sub"}));
  EXPECT_EQ(files_.DeleteMatching(Path("*.jpg")), std::vector<std::string>{"schreibgeschuetzt.jpg: Permission denied"});
  // Hidden and system pictures are not the gallery's to delete.
  for (const char* stays : {"versteckt.jpg", "system.jpg", "beides.jpg", "schreibgeschuetzt.jpg"}) {
    EXPECT_TRUE(fs::exists(Native(stays))) << stays;
  }
  EXPECT_FALSE(fs::exists(Native("a.jpg")));
}

TEST_F(RealFileSystemWin32Test, StarDotListsNamesWithoutADotOnly) {
  // Wine hands back every name for "*." (the trailing dot is dropped as in any Win32 path); Windows does not.
  for (const char* file : {"ohne", "a.jpg", "a.b", "liesmich.", "index.htm"}) Write(Native(file), "x");
  for (const char* below : {"Reise", "fotos.alt", "Meine Bilder"}) fs::create_directory(Native(below));

  // "liesmich." is the file "liesmich": Windows drops the trailing dot when it makes it.
  EXPECT_EQ(Sorted(Listing("*.", false)), (std::vector<std::string>{"liesmich", "ohne"}));
  EXPECT_EQ(Sorted(Listing("*.", true)), (std::vector<std::string>{"Meine Bilder", "Reise", "liesmich", "ohne"}));
}

TEST_F(RealFileSystemWin32Test, StarDotJpgAlsoMatchesByTheShortName) {
  // The 8.3 name carries the first three letters of the last extension: x.jpgx is X~1.JPG, which "*.jpg" matches,
  // while x.jpeg is X~1.JPE, which it does not.
  for (const char* file : {"a.jpg", "x.jpgx", "y.jpg_alt", "z.jpeg", "b.jpg.bak"}) Write(Native(file), "x");
  const std::string shortName = ShortName("x.jpgx");
  if (shortName.empty()) GTEST_SKIP() << "this volume makes no 8.3 names";
  EXPECT_TRUE(shortName.ends_with(".JPG")) << shortName;
  EXPECT_TRUE(ShortName("z.jpeg").ends_with(".JPE")) << ShortName("z.jpeg");

  EXPECT_EQ(Sorted(Listing("*.jpg", false)), (std::vector<std::string>{"a.jpg", "x.jpgx", "y.jpg_alt"}));
  EXPECT_EQ(Listing("*.jpe", false), std::vector<std::string>{"z.jpeg"});
}

TEST_F(RealFileSystemWin32Test, NamesTravelAsUtf16BothWays) {
  // Latin-1 letters, a blank, CJK and a character outside the BMP (a surrogate pair in UTF-16).
  const std::vector<std::string> names = {
      "\xC3\x84rger \xC3\xBC"
      "ber.jpg",
      "\xE6\x97\xA5\xE6\x9C\xAC.jpg", "\xF0\x9F\x98\x80.jpg",
      "Stra\xC3\x9F"
      "e.jpg"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(files_.WriteFile(Path(name), name).reason, "");
    EXPECT_EQ(Read(Native(name)), name);
    std::string bytes;
    EXPECT_EQ(files_.ReadFile(Path(name), bytes).reason, "");
    EXPECT_EQ(bytes, name);
  }
  EXPECT_EQ(Sorted(Listing("*.jpg", false)), Sorted(names));
  fs::create_directory(
      Native("Reise S\xC3\xBC"
             "d"));
  Write(Native("Reise S\xC3\xBC"
               "d") /
            L"\x00D6l_t.jpg",
        "x");
  EXPECT_EQ(Listing("Reise S\xC3\xBC"
                    "d\\*_t.jpg",
                    false),
            std::vector<std::string>{"\xC3\x96l_t.jpg"});
  EXPECT_EQ(files_.DeleteMatching(Path("Reise S\xC3\xBC"
                                       "d\\*_t.jpg")),
            std::vector<std::string>{});
  EXPECT_TRUE(
      fs::is_empty(Native("Reise S\xC3\xBC"
                          "d")));
}

TEST_F(RealFileSystemWin32Test, ListKeepsTheOrderOfFindNextFile) {
  for (int i = 0; i < 40; ++i) Write(Native("bild" + std::to_string((i * 17) % 40) + ".jpg"), "x");
  for (const char* below : {"zweig", "ast"}) fs::create_directory(Native(below));

  std::vector<std::string> raw;
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW((folder_ / L"*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    const std::wstring_view name = data.cFileName;
    if (name != L"." && name != L"..") raw.push_back(FromUtf16(name));
  } while (FindNextFileW(search, &data));
  FindClose(search);

  EXPECT_EQ(Listing("*", true), raw);
}

TEST_F(RealFileSystemWin32Test, SeparatorsOfAnyKindNameTheSameFile) {
  fs::create_directory(Native("dir"));
  const std::string basis = Utf8(folder_);
  for (const std::string separator : {"\\", "/\\", "//", "/", "\\\\"}) {
    SCOPED_TRACE(separator);
    ASSERT_EQ(files_.WriteFile(basis + separator + "dir" + separator + "x.jpg", separator).reason, "");
    EXPECT_EQ(Read(Native("dir") / L"x.jpg"), separator);
    std::vector<std::string> names;
    EXPECT_EQ(files_.List(basis + separator + "dir" + separator + "*.jpg", false, names).reason, "");
    EXPECT_EQ(names, std::vector<std::string>{"x.jpg"});
  }
  EXPECT_EQ(files_.DeleteMatching(basis + "/dir/\\*.jpg"), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(Native("dir") / L"x.jpg"));
}

TEST_F(RealFileSystemWin32Test, ListReportsAFolderThatCannotBeListedAndDeleteIgnoresIt) {
  Write(Native("datei"), "x");
  fs::create_directory(Native("leer"));
  const std::pair<std::string, std::string> cases[] = {
      {"fehlt\\*.jpg", "No such file or directory"},
      {"datei\\*.jpg", "Not a directory"},
      {"leer\\*.jpg", ""},
  };
  for (const auto& [pattern, reason] : cases) {
    SCOPED_TRACE(pattern);
    std::vector<std::string> names;
    EXPECT_EQ(files_.List(Path(pattern), true, names).reason, reason);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(files_.DeleteMatching(Path(pattern)), std::vector<std::string>{});
  }
}

TEST_F(RealFileSystemWin32Test, DeleteMatchingTakesOnlyOrdinaryFilesOfThatFolder) {
  for (const char* file : {"a.jpg", "a_t.jpg", "B_T.JPG", "a_t.jpg.bak", "a_c.jpg"}) Write(Native(file), "x");
  fs::create_directory(Native("ordner_t.jpg"));
  fs::create_directory(Native("sub"));
  Write(Native("sub") / L"s_t.jpg", "x");

  EXPECT_EQ(files_.DeleteMatching(Path("*_t.jpg")), std::vector<std::string>{});
  std::vector<std::string> rest;
  for (const auto& entry : fs::directory_iterator(folder_)) rest.push_back(Utf8(entry.path().filename()));
  EXPECT_EQ(Sorted(rest), (std::vector<std::string>{"a.jpg", "a_c.jpg", "a_t.jpg.bak", "ordner_t.jpg", "sub"}));
  EXPECT_TRUE(fs::exists(Native("sub") / L"s_t.jpg"));
}

}  // namespace
}  // namespace quillmora
