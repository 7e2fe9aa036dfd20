#ifndef _WIN32
#include "platform/real_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ntfs_order.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

std::string Lesen(const fs::path& pfad) {
  std::ifstream ein(pfad, std::ios::binary);
  return {std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
}

void Schreiben(const fs::path& pfad, std::string_view bytes) {
  std::ofstream aus(pfad, std::ios::binary);
  aus << bytes;
}

// The entries of a folder as a plain readdir loop gives them.
std::vector<std::string> ReaddirNamen(const fs::path& folder, bool mitOrdnern) {
  std::vector<std::string> namen;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return namen;
  while (const dirent* eintrag = readdir(dir)) {
    struct stat info;
    if (eintrag->d_name[0] == '.' || stat((folder / eintrag->d_name).c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode) || (mitOrdnern && S_ISDIR(info.st_mode))) namen.push_back(eintrag->d_name);
  }
  closedir(dir);
  return namen;
}

std::vector<std::string> Sortiert(std::vector<std::string> namen) {
  std::sort(namen.begin(), namen.end());
  return namen;
}

class RealFileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string vorlage = (fs::temp_directory_path() / "quillmora_fs_XXXXXX").string();
    ASSERT_NE(mkdtemp(vorlage.data()), nullptr) << std::strerror(errno);
    ordner_ = vorlage;
  }

  void TearDown() override {
    // Folders a test made read-only have to be writable again before they can be removed.
    std::error_code errors;
    for (auto it = fs::recursive_directory_iterator(ordner_, errors); !errors && it != fs::end(it);
         it.increment(errors)) {
      if (it->is_directory(errors) && !it->is_symlink(errors)) chmod(it->path().c_str(), 0700);
    }
    chmod(ordner_.c_str(), 0700);
    fs::remove_all(ordner_, errors);
  }

  /// A path as the core builds it: folder text, "\", name.
  std::string Pfad(const std::string& name) const { return ordner_.string() + "\\" + name; }

  std::vector<std::string> Liste(const std::string& muster, bool mitOrdnern) {
    std::vector<std::string> namen;
    EXPECT_EQ(dateien_.List(muster, mitOrdnern, namen).reason, "") << muster;
    return namen;
  }

  // Root, and anyone else allowed to override them, writes through permission bits; then a read-only file
  // cannot be shown to refuse a write.
  bool RechteGelten() {
    const fs::path probe = ordner_ / "probe";
    Schreiben(probe, "");
    chmod(probe.c_str(), 0444);
    const int fd = open(probe.c_str(), O_WRONLY);
    if (fd >= 0) close(fd);
    fs::remove(probe);
    return fd < 0;
  }

  /// Everything in the test folder, hidden names included, in name order.
  std::vector<std::string> Namen() const {
    std::vector<std::string> namen;
    for (const auto& eintrag : fs::directory_iterator(ordner_)) namen.push_back(eintrag.path().filename().string());
    return Sortiert(namen);
  }

  fs::path ordner_;
  RealFileSystem dateien_;
};

TEST_F(RealFileSystemTest, WriteFileReplacesTheWholeFile) {
  const mode_t alteMaske = umask(022);
  EXPECT_EQ(dateien_.WriteFile(Pfad("index.htm"), "a long first version of the page").reason, "");
  EXPECT_EQ(dateien_.WriteFile(Pfad("index.htm"), "short").reason, "");
  EXPECT_EQ(Lesen(ordner_ / "index.htm"), "short");
  EXPECT_EQ(fs::status(ordner_ / "index.htm").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  umask(alteMaske);

  EXPECT_EQ(dateien_.WriteFile(Pfad("index.htm"), "").reason, "");
  EXPECT_EQ(fs::file_size(ordner_ / "index.htm"), 0u);
}

TEST_F(RealFileSystemTest, BytesPassUntranslatedBothWays) {
  std::string alleBytes = "\r\n\n\r\x1A";
  for (int b = 0; b < 256; ++b) alleBytes += static_cast<char>(b);
  // Larger than any single read or write buffer, so the loops over partial transfers are walked.
  std::string gross;
  for (int i = 0; i < 300'000; ++i) gross += static_cast<char>((i * 7 + i / 251) & 0xFF);

  for (const std::string& bytes : {alleBytes, gross}) {
    SCOPED_TRACE(bytes.size());
    ASSERT_EQ(dateien_.WriteFile(Pfad("film.gif"), bytes).reason, "");
    EXPECT_EQ(Lesen(ordner_ / "film.gif"), bytes);
    std::string gelesen;
    ASSERT_EQ(dateien_.ReadFile(Pfad("film.gif"), gelesen).reason, "");
    EXPECT_EQ(gelesen, bytes);
  }
}

TEST_F(RealFileSystemTest, WriteFileReportsWhyAndLeavesThingsAlone) {
  fs::create_directory(ordner_ / "index.htm");
  Schreiben(ordner_ / "datei", "bleibt");
  struct Fall {
    std::string pfad;
    std::string reason;
  };
  ASSERT_EQ(mkfifo((ordner_ / "rohr.htm").c_str(), 0600), 0);
  const Fall faelle[] = {
      {Pfad("index.htm"), "Is a directory"},
      {Pfad("fehlt\\x.htm"), "No such file or directory"},
      {Pfad("datei\\x.htm"), "Not a directory"},
      // Opened for writing, a fifo waits for a reader forever.
      {Pfad("rohr.htm"), "Not a regular file"},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.pfad);
    EXPECT_EQ(dateien_.WriteFile(fall.pfad, "neu").reason, fall.reason);
  }
  EXPECT_TRUE(fs::is_directory(ordner_ / "index.htm"));
  EXPECT_TRUE(fs::is_empty(ordner_ / "index.htm"));
  EXPECT_FALSE(fs::exists(ordner_ / "fehlt"));
  EXPECT_EQ(Lesen(ordner_ / "datei"), "bleibt");
  EXPECT_TRUE(fs::is_fifo(ordner_ / "rohr.htm"));
  EXPECT_EQ(Namen(), (std::vector<std::string>{"datei", "index.htm", "rohr.htm"}));
}

TEST_F(RealFileSystemTest, FullDiskLeavesTheOldFileWholeAndNoTrace) {
  // A file size limit fails write() as a full disk does, after the bytes that still fit.
  Schreiben(ordner_ / "index.htm", "the earlier good page");
  const std::string gross(3 * 4096, 'x');
  rlimit vorher;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &vorher), 0);
  const auto signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit eng = vorher;
  eng.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &eng), 0);
  const std::string reason = dateien_.WriteFile(Pfad("index.htm"), gross).reason;
  const std::string grundNeu = dateien_.WriteFile(Pfad("picture.htm"), gross).reason;
  setrlimit(RLIMIT_FSIZE, &vorher);
  std::signal(SIGXFSZ, signal);

  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(grundNeu, "File too large");
  EXPECT_EQ(Lesen(ordner_ / "index.htm"), "the earlier good page");
  EXPECT_EQ(Namen(), std::vector<std::string>{"index.htm"});
}

TEST_F(RealFileSystemTest, WriteFileReplacesALinkInsteadOfWritingThroughIt) {
  fs::create_directory(ordner_ / "anderswo");
  Schreiben(ordner_ / "anderswo" / "ziel.htm", "not ours");
  fs::create_symlink("anderswo/ziel.htm", ordner_ / "index.htm");
  EXPECT_EQ(dateien_.WriteFile(Pfad("index.htm"), "page").reason, "");
  EXPECT_EQ(Lesen(ordner_ / "anderswo" / "ziel.htm"), "not ours");
  EXPECT_FALSE(fs::is_symlink(ordner_ / "index.htm"));
  EXPECT_EQ(Lesen(ordner_ / "index.htm"), "page");
}

TEST_F(RealFileSystemTest, ReplacementKeepsTheRightsOfTheOldFile) {
  Schreiben(ordner_ / "wizard.bat", "old");
  chmod((ordner_ / "wizard.bat").c_str(), 0600);
  EXPECT_EQ(dateien_.WriteFile(Pfad("wizard.bat"), "new").reason, "");
  EXPECT_EQ(fs::status(ordner_ / "wizard.bat").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Namen(), std::vector<std::string>{"wizard.bat"});
}

TEST_F(RealFileSystemTest, ReadOnlyFileRefusesTheWriteAndKeepsItsBytes) {
  if (!RechteGelten()) GTEST_SKIP() << "running with rights that write through read-only files (root?)";
  Schreiben(ordner_ / "wizard.bat", "old script");
  chmod((ordner_ / "wizard.bat").c_str(), 0444);
  const FileResult written = dateien_.WriteFile(Pfad("wizard.bat"), "new");
  EXPECT_EQ(written.reason, "Permission denied");
  EXPECT_EQ(written.status, FileResult::Status::Denied) << "the form tells a read-only folder by the status";
  EXPECT_EQ(Lesen(ordner_ / "wizard.bat"), "old script");
}

TEST_F(RealFileSystemTest, ReadFileReportsWhyAndLeavesTheBufferAlone) {
  fs::create_directory(ordner_ / "sub");
  ASSERT_EQ(mkfifo((ordner_ / "rohr.htm").c_str(), 0600), 0);
  const std::pair<std::string, std::string> faelle[] = {
      {Pfad("fehlt.htm"), "No such file or directory"},
      {Pfad("sub"), "Is a directory"},
      // A fifo would wait for a writer forever, a device give endless or no bytes.
      {Pfad("rohr.htm"), "Not a regular file"},
      {"/dev/null", "Not a regular file"},
  };
  for (const auto& [pfad, reason] : faelle) {
    SCOPED_TRACE(pfad);
    std::string bytes = "vorher";
    EXPECT_EQ(dateien_.ReadFile(pfad, bytes).reason, reason);
    EXPECT_EQ(bytes, "vorher");
  }
}

TEST_F(RealFileSystemTest, ListFiltersByKindVisibilityAndPattern) {
  for (const char* file : {"a.jpg", "B.JPG", "c.Jpg", "a_t.jpg", "a.jpg.bak", "ohne", ".versteckt.jpg", ".ohne"}) {
    Schreiben(ordner_ / file, "x");
  }
  for (const char* unter : {"sub", "ordner.jpg", "fotos.alt", ".versteckt"}) fs::create_directory(ordner_ / unter);
  fs::create_symlink("a.jpg", ordner_ / "verweis.jpg");
  fs::create_symlink("nirgends.jpg", ordner_ / "kaputt.jpg");
  fs::create_directory_symlink("sub", ordner_ / "unterverweis");
  ASSERT_EQ(mkfifo((ordner_ / "rohr.jpg").c_str(), 0600), 0);

  struct Fall {
    std::string muster;
    bool mitOrdnern;
    std::vector<std::string> namen;
  };
  const Fall faelle[] = {
      // Links count as what they point to; broken links, fifos and hidden names never show.
      {"*.jpg", false, {"B.JPG", "a.jpg", "a_t.jpg", "c.Jpg", "verweis.jpg"}},
      {"*.jpg", true, {"B.JPG", "a.jpg", "a_t.jpg", "c.Jpg", "ordner.jpg", "verweis.jpg"}},
      {"*.", false, {"ohne"}},
      {"*.", true, {"ohne", "sub", "unterverweis"}},
      {"*_t.jpg", false, {"a_t.jpg"}},
      {"*.gif", true, {}},
      {"*",
       true,
       {"B.JPG", "a.jpg", "a.jpg.bak", "a_t.jpg", "c.Jpg", "fotos.alt", "ohne", "ordner.jpg", "sub", "unterverweis",
        "verweis.jpg"}},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.muster + (fall.mitOrdnern ? " with folders" : ""));
    EXPECT_EQ(Sortiert(Liste(Pfad(fall.muster), fall.mitOrdnern)), fall.namen);
  }
}

TEST_F(RealFileSystemTest, ListGivesTheNamesInTheOrderOfAWindowsListing) {
  // Made out of name order, so that readdir's or creation order would show as a difference.
  const std::vector<std::string> ordnung = {"a.jpg", "a_t.jpg", "B.jpg",  "bild1.jpg",    "bild10.jpg",   "bild2.jpg",
                                            "c.jpg", "Zweig",   "_x.jpg", "\xC3\xA4.jpg", "\xC3\x9F.jpg", "\xFF.jpg"};
  for (size_t k = 0; k < ordnung.size(); ++k) {
    const std::string& name = ordnung[(k * 5) % ordnung.size()];
    if (name == "Zweig") {
      fs::create_directory(ordner_ / name);
    } else {
      Schreiben(ordner_ / name, "x");
    }
  }
  Schreiben(ordner_ / ".versteckt", "x");

  EXPECT_EQ(Liste(Pfad("*"), true), ordnung);
  std::vector<std::string> dateien = ordnung;
  std::erase(dateien, "Zweig");
  EXPECT_EQ(Liste(Pfad("*"), false), dateien);
  // A pattern that begins with its only separator lists the root folder.
  std::vector<std::string> wurzel = ReaddirNamen("/", true);
  SortLikeNtfs(wurzel);
  EXPECT_EQ(Liste("\\*", true), wurzel);
}

TEST_F(RealFileSystemTest, SeparatorsOfAnyKindNameTheSameFile) {
  fs::create_directory(ordner_ / "dir");
  const std::string basis = ordner_.string();
  for (const std::string trenner : {"\\", "/\\", "//", "/", "\\\\"}) {
    SCOPED_TRACE(trenner);
    ASSERT_EQ(dateien_.WriteFile(basis + trenner + "dir" + trenner + "x.jpg", trenner).reason, "");
    EXPECT_EQ(Lesen(ordner_ / "dir" / "x.jpg"), trenner);
    std::string bytes;
    EXPECT_EQ(dateien_.ReadFile(basis + "/dir" + trenner + "x.jpg", bytes).reason, "");
    EXPECT_EQ(bytes, trenner);
    EXPECT_EQ(Liste(basis + trenner + "dir" + trenner + "*.jpg", false), std::vector<std::string>{"x.jpg"});
  }
  EXPECT_EQ(dateien_.DeleteMatching(basis + "/dir/\\*.jpg"), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(ordner_ / "dir" / "x.jpg"));
}

TEST_F(RealFileSystemTest, ListReportsAFolderThatCannotBeListed) {
  Schreiben(ordner_ / "datei", "x");
  const std::pair<std::string, std::string> faelle[] = {
      {Pfad("fehlt\\*.jpg"), "No such file or directory"},
      {Pfad("datei\\*.jpg"), "Not a directory"},
  };
  for (const auto& [muster, reason] : faelle) {
    SCOPED_TRACE(muster);
    std::vector<std::string> namen;
    EXPECT_EQ(dateien_.List(muster, true, namen).reason, reason);
    EXPECT_TRUE(namen.empty());
  }
}

TEST_F(RealFileSystemTest, PatternWithoutFolderPartUsesTheCurrentFolder) {
  Schreiben(ordner_ / "a.jpg", "x");
  Schreiben(ordner_ / "a_t.jpg", "x");
  const fs::path vorher = fs::current_path();
  fs::current_path(ordner_);
  const std::vector<std::string> namen = Sortiert(Liste("*.jpg", false));
  const std::vector<std::string> errors = dateien_.DeleteMatching("*_t.jpg");
  fs::current_path(vorher);

  EXPECT_EQ(namen, (std::vector<std::string>{"a.jpg", "a_t.jpg"}));
  EXPECT_EQ(errors, std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(ordner_ / "a.jpg"));
  EXPECT_FALSE(fs::exists(ordner_ / "a_t.jpg"));
}

TEST_F(RealFileSystemTest, DeleteMatchingTakesOnlyVisibleOrdinaryFilesOfThatFolder) {
  for (const char* file : {"a.jpg", "a_t.jpg", "B_T.JPG", "a_t.jpg.bak", ".h_t.jpg", "a_c.jpg"}) {
    Schreiben(ordner_ / file, "x");
  }
  fs::create_directory(ordner_ / "ordner_t.jpg");
  fs::create_directory(ordner_ / "sub");
  Schreiben(ordner_ / "sub" / "s_t.jpg", "x");
  fs::create_symlink("a.jpg", ordner_ / "verweis_t.jpg");

  EXPECT_EQ(dateien_.DeleteMatching(Pfad("*_t.jpg")), std::vector<std::string>{});

  std::vector<std::string> rest;
  for (const auto& eintrag : fs::directory_iterator(ordner_)) rest.push_back(eintrag.path().filename().string());
  // The link goes, the picture it pointed to stays.
  EXPECT_EQ(Sortiert(rest), (std::vector<std::string>{".h_t.jpg", "a.jpg", "a_c.jpg", "a_t.jpg.bak", "ordner_t.jpg",
                                                       "sub"}));
  EXPECT_TRUE(fs::exists(ordner_ / "sub" / "s_t.jpg"));
  EXPECT_EQ(dateien_.DeleteMatching(Pfad("fehlt\\*_t.jpg")), std::vector<std::string>{});
}

TEST_F(RealFileSystemTest, DeleteMatchingNamesEachFileThatStays) {
  if (!RechteGelten()) GTEST_SKIP() << "running with rights that delete from read-only folders (root?)";
  fs::create_directory(ordner_ / "fest");
  Schreiben(ordner_ / "fest" / "a_t.jpg", "x");
  Schreiben(ordner_ / "fest" / "b_t.jpg", "x");
  chmod((ordner_ / "fest").c_str(), 0555);

  EXPECT_EQ(Sortiert(dateien_.DeleteMatching(Pfad("fest\\*_t.jpg"))),
            (std::vector<std::string>{"a_t.jpg: Permission denied", "b_t.jpg: Permission denied"}));
  EXPECT_TRUE(fs::exists(ordner_ / "fest" / "a_t.jpg"));

  chmod((ordner_ / "fest").c_str(), 0);
  EXPECT_EQ(dateien_.DeleteMatching(Pfad("fest\\*_t.jpg")),
            std::vector<std::string>{(ordner_ / "fest").string() + ": Permission denied"});
}

}  // namespace
}  // namespace quillmora
#endif
