/*
 * Exercises RealFileSystem against a fresh folder made by mkdtemp for each test, with paths built
 * the core's way from the folder text, a backslash and a name. Writes are checked to replace whole
 * files, keep old rights, leave link targets and unchanged files alone, and fail without a trace.
 * Reads, head reads, pattern listings in the order SortLikeNtfs gives, and pattern deletion are
 * checked against what plain streams, stat and readdir see. TearDown makes folders writable again
 * before removing everything. The file is compiled only where _WIN32 is undefined.
 */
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

// Reads the whole file in binary mode, apart from RealFileSystem; a file that cannot be opened
// gives an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The entries of a folder as a plain readdir loop gives them.
std::vector<std::string> ReaddirNames(const fs::path& folder, bool withFolders) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    struct stat info;
    // Dot names and entries whose stat fails, such as broken links, are skipped; stat follows
    // links, so a link to a folder counts as a folder. This is the independent reference for the
    // root listing.
    if (entry->d_name[0] == '.' || stat((folder / entry->d_name).c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode) || (withFolders && S_ISDIR(info.st_mode))) names.push_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class RealFileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pathTemplate = (fs::temp_directory_path() / "quillmora_fs_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pathTemplate holds the created folder's name
    // afterwards.
    ASSERT_NE(mkdtemp(pathTemplate.data()), nullptr) << std::strerror(errno);
    folder_ = pathTemplate;
  }

  void TearDown() override {
    // Folders a test made read-only have to be writable again before they can be removed.
    std::error_code errors;
    // The error_code overloads make a failing step end the loop instead of throwing out of
    // TearDown; removal also ignores its errors.
    for (auto it = fs::recursive_directory_iterator(folder_, errors); !errors && it != fs::end(it);
         it.increment(errors)) {
      // Links are skipped because chmod follows them and would change the rights of whatever they
      // point to.
      if (it->is_directory(errors) && !it->is_symlink(errors)) chmod(it->path().c_str(), 0700);
    }
    chmod(folder_.c_str(), 0700);
    fs::remove_all(folder_, errors);
  }

  /// A path as the core builds it: folder text, "\", name.
  std::string Path(const std::string& name) const { return folder_.string() + "\\" + name; }

  std::vector<std::string> Listing(const std::string& pattern, bool withFolders) {
    std::vector<std::string> names;
    EXPECT_EQ(files_.List(pattern, withFolders, names).reason, "") << pattern;
    return names;
  }

  // Root, and anyone else allowed to override them, writes through permission bits; then a read-only file
  // cannot be shown to refuse a write.
  bool PermissionsApply() {
    const fs::path probe = folder_ / "probe";
    Write(probe, "");
    chmod(probe.c_str(), 0444);
    // Opening the 0444 file for writing succeeds only for a process that overrides permission
    // bits.
    const int fd = open(probe.c_str(), O_WRONLY);
    if (fd >= 0) close(fd);
    fs::remove(probe);
    return fd < 0;
  }

  /// Everything in the test folder, hidden names included, in name order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // directory_iterator gives hidden names too, so a temporary file left behind by a write would
    // show here.
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    return Sorted(names);
  }

  fs::path folder_;
  RealFileSystem files_;
};

TEST_F(RealFileSystemTest, WriteFileReplacesTheWholeFile) {
  // umask 022 makes a new file's rights predictable: owner read and write, and group and others
  // read, as checked below.
  const mode_t oldMask = umask(022);
  EXPECT_EQ(files_.WriteFile(Path("index.htm"), "a long first version of the page").reason, "");
  EXPECT_EQ(files_.WriteFile(Path("index.htm"), "short").reason, "");
  EXPECT_EQ(Read(folder_ / "index.htm"), "short");
  EXPECT_EQ(fs::status(folder_ / "index.htm").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  umask(oldMask);

  // Empty bytes still replace the file, leaving it empty rather than untouched.
  EXPECT_EQ(files_.WriteFile(Path("index.htm"), "").reason, "");
  EXPECT_EQ(fs::file_size(folder_ / "index.htm"), 0u);
}

TEST_F(RealFileSystemTest, BytesPassUntranslatedBothWays) {
  // Line-end bytes in several forms come first, then every byte value once, so any text-mode
  // translation would show.
  std::string allBytes = "\r\n\n\r\x1A";
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  // Larger than any single read or write buffer, so the loops over partial transfers are walked.
  std::string gross;
  for (int i = 0; i < 300'000; ++i) gross += static_cast<char>((i * 7 + i / 251) & 0xFF);

  for (const std::string& bytes : {allBytes, gross}) {
    SCOPED_TRACE(bytes.size());
    ASSERT_EQ(files_.WriteFile(Path("film.gif"), bytes).reason, "");
    EXPECT_EQ(Read(folder_ / "film.gif"), bytes);
    std::string read;
    ASSERT_EQ(files_.ReadFile(Path("film.gif"), read).reason, "");
    EXPECT_EQ(read, bytes);
  }
}

TEST_F(RealFileSystemTest, WriteFileReportsWhyAndLeavesThingsAlone) {
  // A folder sits where index.htm would be written, and datei is a file, so a path through it is
  // not a directory.
  fs::create_directory(folder_ / "index.htm");
  Write(folder_ / "datei", "bleibt");
  struct Case {
    std::string path;
    std::string reason;
  };
  ASSERT_EQ(mkfifo((folder_ / "rohr.htm").c_str(), 0600), 0);
  const Case cases[] = {
      {Path("index.htm"), "Is a directory"},
      {Path("fehlt\\x.htm"), "No such file or directory"},
      {Path("datei\\x.htm"), "Not a directory"},
      // Opened for writing, a fifo waits for a reader forever.
      {Path("rohr.htm"), "Not a regular file"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    EXPECT_EQ(files_.WriteFile(testCase.path, "neu").reason, testCase.reason);
  }
  // After the failures nothing changed: the folder is still empty, fehlt was not created, datei
  // keeps its bytes and no temporary file is left.
  EXPECT_TRUE(fs::is_directory(folder_ / "index.htm"));
  EXPECT_TRUE(fs::is_empty(folder_ / "index.htm"));
  EXPECT_FALSE(fs::exists(folder_ / "fehlt"));
  EXPECT_EQ(Read(folder_ / "datei"), "bleibt");
  EXPECT_TRUE(fs::is_fifo(folder_ / "rohr.htm"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"datei", "index.htm", "rohr.htm"}));
}

TEST_F(RealFileSystemTest, FullDiskLeavesTheOldFileWholeAndNoTrace) {
  // A file size limit fails write() as a full disk does, after the bytes that still fit.
  Write(folder_ / "index.htm", "the earlier good page");
  // 3 * 4096 = 12288 bytes against a limit of 4096, so the write fails after the first 4096 bytes.
  const std::string gross(3 * 4096, 'x');
  rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Ignoring SIGXFSZ makes the over-limit write return an error, instead of the signal ending the
  // test process.
  const auto signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit eng = before;
  eng.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &eng), 0);
  const std::string reason = files_.WriteFile(Path("index.htm"), gross).reason;
  // A file that did not exist before must not be created by a failing write either, as Names shows
  // below.
  const std::string newReason = files_.WriteFile(Path("picture.htm"), gross).reason;
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, signal);

  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(newReason, "File too large");
  EXPECT_EQ(Read(folder_ / "index.htm"), "the earlier good page");
  EXPECT_EQ(Names(), std::vector<std::string>{"index.htm"});
}

TEST_F(RealFileSystemTest, WriteFileReplacesALinkInsteadOfWritingThroughIt) {
  fs::create_directory(folder_ / "anderswo");
  Write(folder_ / "anderswo" / "ziel.htm", "not ours");
  // The link's target is relative to the link's own folder, so it points into anderswo.
  fs::create_symlink("anderswo/ziel.htm", folder_ / "index.htm");
  EXPECT_EQ(files_.WriteFile(Path("index.htm"), "page").reason, "");
  EXPECT_EQ(Read(folder_ / "anderswo" / "ziel.htm"), "not ours");
  EXPECT_FALSE(fs::is_symlink(folder_ / "index.htm"));
  EXPECT_EQ(Read(folder_ / "index.htm"), "page");
}

TEST_F(RealFileSystemTest, AFileHoldingTheseBytesAlreadyIsLeftAsItIsUnlessItHasOtherNames) {
  // lstat inspects the name itself, so a link gives its own inode, not its target's.
  const auto inode = [](const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_ino;
  };
  EXPECT_EQ(files_.WriteFile(Path("index.htm"), "page").reason, "");
  const ino_t written = inode(folder_ / "index.htm");
  EXPECT_EQ(files_.WriteFile(Path("index.htm"), "page").reason, "");
  // The same bytes keep the same inode; bytes of the same length that differ in one letter give a
  // new one.
  EXPECT_EQ(inode(folder_ / "index.htm"), written) << "the same bytes again: left in place";
  EXPECT_EQ(files_.WriteFile(Path("index.htm"), "pagE").reason, "");
  EXPECT_NE(inode(folder_ / "index.htm"), written) << "other bytes of the same length: replaced";
  EXPECT_EQ(Read(folder_ / "index.htm"), "pagE");

  // A hard link and a symbolic link are replaced even when they hold these bytes, as any other write replaces them.
  fs::create_hard_link(folder_ / "index.htm", folder_ / "copy.htm");
  EXPECT_EQ(files_.WriteFile(Path("index.htm"), "pagE").reason, "");
  // The written name gets a new inode, while copy.htm keeps the old file.
  EXPECT_NE(inode(folder_ / "index.htm"), inode(folder_ / "copy.htm"));
  fs::create_symlink("copy.htm", folder_ / "picture.htm");
  EXPECT_EQ(files_.WriteFile(Path("picture.htm"), "pagE").reason, "");
  EXPECT_FALSE(fs::is_symlink(folder_ / "picture.htm"));
}

TEST_F(RealFileSystemTest, ReplacementKeepsTheRightsOfTheOldFile) {
  Write(folder_ / "wizard.bat", "old");
  // Rights of 0600 on the old file must survive the replacement, and no second name is left
  // behind.
  chmod((folder_ / "wizard.bat").c_str(), 0600);
  EXPECT_EQ(files_.WriteFile(Path("wizard.bat"), "new").reason, "");
  EXPECT_EQ(fs::status(folder_ / "wizard.bat").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Names(), std::vector<std::string>{"wizard.bat"});
}

TEST_F(RealFileSystemTest, ReadOnlyFileRefusesTheWriteAndKeepsItsBytes) {
  if (!PermissionsApply()) GTEST_SKIP() << "running with rights that write through read-only files (root?)";
  Write(folder_ / "wizard.bat", "old script");
  chmod((folder_ / "wizard.bat").c_str(), 0444);
  const FileResult written = files_.WriteFile(Path("wizard.bat"), "new");
  EXPECT_EQ(written.reason, "Permission denied");
  EXPECT_EQ(written.status, FileResult::Status::Denied) << "the form tells a read-only folder by the status";
  EXPECT_EQ(Read(folder_ / "wizard.bat"), "old script");
}

TEST_F(RealFileSystemTest, ReadFileReportsWhyAndLeavesTheBufferAlone) {
  fs::create_directory(folder_ / "sub");
  ASSERT_EQ(mkfifo((folder_ / "rohr.htm").c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {Path("fehlt.htm"), "No such file or directory"},
      {Path("sub"), "Is a directory"},
      // A fifo would wait for a writer forever, a device give endless or no bytes.
      {Path("rohr.htm"), "Not a regular file"},
      {"/dev/null", "Not a regular file"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    // The buffer is filled beforehand, so a failed read can be seen to leave it unchanged, for
    // ReadFile and ReadFileHead alike.
    std::string bytes = "vorher";
    EXPECT_EQ(files_.ReadFile(path, bytes).reason, reason);
    EXPECT_EQ(bytes, "vorher");
    EXPECT_EQ(files_.ReadFileHead(path, 4, bytes).reason, reason);
    EXPECT_EQ(bytes, "vorher");
  }
}

TEST_F(RealFileSystemTest, ReadFileHeadGivesAtMostItsBytes) {
  const std::string content = std::string(200000, 'a') + "Ende";
  Write(folder_ / "gross.htm", content);
  // The file holds 200004 bytes. The limits run from 0, which gives an empty result, through
  // values below the size, to the exact size and 1 << 30, where substr clamps and the whole file
  // is expected.
  for (const size_t atMost : {size_t{0}, size_t{5}, size_t{65536}, size_t{150000}, content.size(), size_t{1} << 30}) {
    SCOPED_TRACE(atMost);
    std::string bytes;
    ASSERT_TRUE(files_.ReadFileHead(Path("gross.htm"), atMost, bytes).Ok());
    EXPECT_EQ(bytes, content.substr(0, atMost));
  }
}

TEST_F(RealFileSystemTest, ListFiltersByKindVisibilityAndPattern) {
  for (const char* file : {"a.jpg", "B.JPG", "c.Jpg", "a_t.jpg", "a.jpg.bak", "ohne", ".versteckt.jpg", ".ohne"}) {
    Write(folder_ / file, "x");
  }
  for (const char* below : {"sub", "ordner.jpg", "fotos.alt", ".versteckt"}) fs::create_directory(folder_ / below);
  fs::create_symlink("a.jpg", folder_ / "verweis.jpg");
  fs::create_symlink("nirgends.jpg", folder_ / "kaputt.jpg");
  fs::create_directory_symlink("sub", folder_ / "unterverweis");
  ASSERT_EQ(mkfifo((folder_ / "rohr.jpg").c_str(), 0600), 0);

  struct Case {
    std::string pattern;
    bool withFolders;
    std::vector<std::string> names;
  };
  // Patterns match without regard to case; *. matches only names without a dot, so fotos.alt and
  // ordner.jpg stay out, while the link unterverweis counts as a folder.
  const Case cases[] = {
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
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.pattern + (testCase.withFolders ? " with folders" : ""));
    EXPECT_EQ(Sorted(Listing(Path(testCase.pattern), testCase.withFolders)), testCase.names);
  }
  // Asked for, the hidden names show too; "." and ".." still do not.
  std::vector<std::string> all;
  // Hidden::Listed makes the same listing include the dot names, with the fifo and the broken link
  // still left out.
  ASSERT_TRUE(RealFileSystem(RealFileSystem::Hidden::Listed).List(Path("*"), true, all).Ok());
  EXPECT_EQ(Sorted(all), (std::vector<std::string>{".ohne", ".versteckt", ".versteckt.jpg", "B.JPG", "a.jpg",
                                                   "a.jpg.bak", "a_t.jpg", "c.Jpg", "fotos.alt", "ohne", "ordner.jpg",
                                                   "sub", "unterverweis", "verweis.jpg"}));
}

TEST_F(RealFileSystemTest, ListGivesTheNamesInTheOrderOfAWindowsListing) {
  // Made out of name order, so that readdir's or creation order would show as a difference.
  const std::vector<std::string> order = {"a.jpg", "a_t.jpg", "B.jpg",  "bild1.jpg",    "bild10.jpg",   "bild2.jpg",
                                          "c.jpg", "Zweig",   "_x.jpg", "\xC3\xA4.jpg", "\xC3\x9F.jpg", "\xFF.jpg"};
  // 5 and 12 share no factor, so k * 5 % 12 visits every index once (0, 5, 10, 3, 8, 1, and so
  // on), creating a.jpg, then bild2.jpg, far from name order.
  for (size_t k = 0; k < order.size(); ++k) {
    const std::string& name = order[(k * 5) % order.size()];
    if (name == "Zweig") {
      fs::create_directory(folder_ / name);
    } else {
      Write(folder_ / name, "x");
    }
  }
  Write(folder_ / ".versteckt", "x");

  // The listing must give exactly the expected vector, order included, with the folder Zweig in
  // its place.
  EXPECT_EQ(Listing(Path("*"), true), order);
  std::vector<std::string> files = order;
  std::erase(files, "Zweig");
  EXPECT_EQ(Listing(Path("*"), false), files);
  // A pattern that begins with its only separator lists the root folder.
  std::vector<std::string> root = ReaddirNames("/", true);
  SortLikeNtfs(root);
  // The root listing is checked against readdir and stat sorted by SortLikeNtfs rather than a
  // fixed list, since a root's contents differ between systems.
  EXPECT_EQ(Listing("\\*", true), root);
}

TEST_F(RealFileSystemTest, SeparatorsOfAnyKindNameTheSameFile) {
  fs::create_directory(folder_ / "dir");
  const std::string basis = folder_.string();
  // Each separator form is written as the file's content, so every round shows its own write
  // rather than an earlier one.
  for (const std::string separator : {"\\", "/\\", "//", "/", "\\\\"}) {
    SCOPED_TRACE(separator);
    ASSERT_EQ(files_.WriteFile(basis + separator + "dir" + separator + "x.jpg", separator).reason, "");
    EXPECT_EQ(Read(folder_ / "dir" / "x.jpg"), separator);
    std::string bytes;
    EXPECT_EQ(files_.ReadFile(basis + "/dir" + separator + "x.jpg", bytes).reason, "");
    EXPECT_EQ(bytes, separator);
    EXPECT_EQ(Listing(basis + separator + "dir" + separator + "*.jpg", false), std::vector<std::string>{"x.jpg"});
  }
  // DeleteMatching gives the failures it met; empty means the file matched through the mixed
  // separators and was removed.
  EXPECT_EQ(files_.DeleteMatching(basis + "/dir/\\*.jpg"), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(folder_ / "dir" / "x.jpg"));
}

TEST_F(RealFileSystemTest, ListReportsAFolderThatCannotBeListed) {
  Write(folder_ / "datei", "x");
  // A missing folder and a path that goes through a file; names stays empty in both.
  const std::pair<std::string, std::string> cases[] = {
      {Path("fehlt\\*.jpg"), "No such file or directory"},
      {Path("datei\\*.jpg"), "Not a directory"},
  };
  for (const auto& [pattern, reason] : cases) {
    SCOPED_TRACE(pattern);
    std::vector<std::string> names;
    EXPECT_EQ(files_.List(pattern, true, names).reason, reason);
    EXPECT_TRUE(names.empty());
  }
}

TEST_F(RealFileSystemTest, PatternWithoutFolderPartUsesTheCurrentFolder) {
  Write(folder_ / "a.jpg", "x");
  Write(folder_ / "a_t.jpg", "x");
  const fs::path before = fs::current_path();
  // The current folder is restored before the checks, so a failing check does not leave the
  // process inside a folder that TearDown removes.
  fs::current_path(folder_);
  const std::vector<std::string> names = Sorted(Listing("*.jpg", false));
  const std::vector<std::string> errors = files_.DeleteMatching("*_t.jpg");
  fs::current_path(before);

  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "a_t.jpg"}));
  EXPECT_EQ(errors, std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(folder_ / "a.jpg"));
  EXPECT_FALSE(fs::exists(folder_ / "a_t.jpg"));
}

TEST_F(RealFileSystemTest, DeleteMatchingTakesOnlyVisibleOrdinaryFilesOfThatFolder) {
  for (const char* file : {"a.jpg", "a_t.jpg", "B_T.JPG", "a_t.jpg.bak", ".h_t.jpg", "a_c.jpg"}) {
    Write(folder_ / file, "x");
  }
  fs::create_directory(folder_ / "ordner_t.jpg");
  fs::create_directory(folder_ / "sub");
  Write(folder_ / "sub" / "s_t.jpg", "x");
  fs::create_symlink("a.jpg", folder_ / "verweis_t.jpg");

  // Removes a_t.jpg, B_T.JPG despite its case, and the link verweis_t.jpg; the hidden file, the
  // .bak, other names, the folder ordner_t.jpg and the file inside sub all stay.
  EXPECT_EQ(files_.DeleteMatching(Path("*_t.jpg")), std::vector<std::string>{});

  std::vector<std::string> rest;
  for (const auto& entry : fs::directory_iterator(folder_)) rest.push_back(entry.path().filename().string());
  // The link goes, the picture it pointed to stays.
  EXPECT_EQ(Sorted(rest),
            (std::vector<std::string>{".h_t.jpg", "a.jpg", "a_c.jpg", "a_t.jpg.bak", "ordner_t.jpg", "sub"}));
  EXPECT_TRUE(fs::exists(folder_ / "sub" / "s_t.jpg"));
  // A missing folder gives no failure entry at all, unlike the unreadable one below.
  EXPECT_EQ(files_.DeleteMatching(Path("fehlt\\*_t.jpg")), std::vector<std::string>{});
}

TEST_F(RealFileSystemTest, DeleteMatchingNamesEachFileThatStays) {
  if (!PermissionsApply()) GTEST_SKIP() << "running with rights that delete from read-only folders (root?)";
  fs::create_directory(folder_ / "fest");
  Write(folder_ / "fest" / "a_t.jpg", "x");
  Write(folder_ / "fest" / "b_t.jpg", "x");
  // With the folder at 0555, its entries can be listed but not removed, so each file is named with
  // the reason.
  chmod((folder_ / "fest").c_str(), 0555);

  // Sorted, so the check does not depend on the order in which failures come.
  EXPECT_EQ(Sorted(files_.DeleteMatching(Path("fest\\*_t.jpg"))),
            (std::vector<std::string>{"a_t.jpg: Permission denied", "b_t.jpg: Permission denied"}));
  EXPECT_TRUE(fs::exists(folder_ / "fest" / "a_t.jpg"));

  // Mode 0 forbids even listing the folder, so the single failure names the folder instead of any
  // file.
  chmod((folder_ / "fest").c_str(), 0);
  EXPECT_EQ(files_.DeleteMatching(Path("fest\\*_t.jpg")),
            std::vector<std::string>{(folder_ / "fest").string() + ": Permission denied"});
}

}  // namespace
}  // namespace quillmora
#endif
