// The overview run on a file system in memory.
#include <gtest/gtest.h>

#include "fake_file_system.h"
#include "file_helpers.h"
#include "overview/overview_run.h"
#include "text/path.h"

namespace quillmora {
namespace {

// Every path here is built as this folder, a backslash and a name.
constexpr const char* kFolder = "D:\\Reisen";

class OverviewTest : public ::testing::Test {
 protected:
  // Each test starts from just the folder; the tests that loop reset fs to a fresh fake and call
  // SetUp again for each case.
  void SetUp() override { fs.AddFolder(kFolder); }

  // Adds a subfolder with an index.htm holding the given bytes and one file for each picture name.
  void AddGallery(const std::string& name, const std::string& index, std::initializer_list<const char*> pictures = {}) {
    fs.AddFolder(std::string(kFolder) + "\\" + name);
    fs.AddFile(std::string(kFolder) + "\\" + name + "\\index.htm", index);
    for (const char* picture : pictures) fs.AddFile(std::string(kFolder) + "\\" + name + "\\" + picture);
  }
  Report RunOf() { return OverviewRun(fs, "Unsere Reisen", kFolder); }
  std::vector<std::string> Page() { return CrLfLines(fs.Bytes(std::string(kFolder) + "\\index.htm")); }
  // The page's rows between the table's head and its tail.
  std::vector<std::string> Lines() {
    const std::vector<std::string> all = Page();
    if (all.size() < 19) {
      ADD_FAILURE() << "an overview page has at least 19 lines, this one " << all.size();
      return {};
    }
    // 15 lines of head and 4 of tail are cut off. Each gallery then gives 13 lines: its title link
    // at index 2, five thumbnail cells at 6 to 10, the weiter link at 11 and </tr> at 12.
    return {all.begin() + 15, all.end() - 4};
  }

  FakeFileSystem fs;
};

TEST_F(OverviewTest, TwoGalleriesGiveThePage) {
  AddGallery("Urlaub", "<html>\r\n<head><title>Urlaub 2026</title>\r\n",
             {"a_t.jpg", "a.jpg", "b_t.jpg", "c_t.jpg", "d_t.jpg", "e_t.jpg", "f_t.jpg", "g_t.jpg"});
  // The title tag is in mixed case and the title holds a byte outside ASCII; both must still be
  // found and copied.
  AddGallery("Peter's Party", "<TITLE>Gartenfest \xE4</Title>", {"x_t.jpg"});
  const Report report = RunOf();
  EXPECT_TRUE(report.Succeeded());
  EXPECT_TRUE(report.warnings.empty());
  UpdateGolden("uebersicht/zwei_galerien.htm", fs.Bytes(std::string(kFolder) + "\\index.htm"));
  EXPECT_EQ(fs.Bytes(std::string(kFolder) + "\\index.htm"), Golden("uebersicht/zwei_galerien.htm"));
  EXPECT_EQ(fs.Bytes(std::string(kFolder) + "\\abzw.gif").size(), 232u);
  EXPECT_EQ(fs.Bytes(std::string(kFolder) + "\\linie.gif").size(), 175u);
}

TEST_F(OverviewTest, OnlyFoldersWithAGalleryGetRowsInListingOrder) {
  AddGallery("Zypern", "<title>Z</title>");
  fs.AddFolder(std::string(kFolder) + "\\Leer");              // no index.htm
  AddGallery("fotos.alt", "<title>alt</title>");              // a dot: not listed by "*."
  fs.AddFile(std::string(kFolder) + "\\LIESMICH", "a file");  // listed, but no index.htm inside
  fs.AddFolder(std::string(kFolder) + "\\.versteckt");
  AddGallery("Alpen", "<title>A</title>");
  EXPECT_TRUE(RunOf().Succeeded());
  std::vector<std::string> titles;
  for (const std::string& line : Lines()) {
    if (line.starts_with("<td colspan=6")) titles.push_back(line);
  }
  // Zypern stays ahead of Alpen, the order in which they were added, not the order of their names
  // or titles.
  EXPECT_EQ(titles,
            (std::vector<std::string>{"<td colspan=6 valign=bottom><a href='Zypern/index.htm'><b>Z</b></a></td>",
                                      "<td colspan=6 valign=bottom><a href='Alpen/index.htm'><b>A</b></a></td>"}));
}

TEST_F(OverviewTest, TitlesComeFromTheGalleryPageByteForByte) {
  struct Case {
    const char* page;
    const char* title;
  };
  // No title, an unclosed one, or a close before the open gives unknown; an empty title stays
  // empty; only a lone CR becomes CRLF; markup is copied as it is.
  const Case cases[] = {
      {"", "unknown"},
      {"<title>ohne Ende", "unknown"},
      {"</title><title>verkehrt", "unknown"},
      {"<title></title>", ""},
      {"<title>Zeile 1\r\nZeile 2</title>", "Zeile 1\r\nZeile 2"},
      {"<title>Zeile 1\rZeile 2</title>", "Zeile 1\r\nZeile 2"},  // a lone CR ends a line
      {"<title>LF\nbleibt</title>", "LF\nbleibt"},                // a lone LF does not
      {"<title>Gr\xFC\xDF"
       "e \x81\x8D</title>",
       "Gr\xFC\xDF"
       "e \x81\x8D"},  // bytes without a character too
      {"<title><i>Markup</i></title>", "<i>Markup</i>"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.page);
    FakeFileSystem fresh;
    // Assigning a fresh fake clears the previous case's folders before SetUp adds the folder
    // again.
    fs = fresh;
    SetUp();
    AddGallery("G", testCase.page);
    RunOf();
    const std::string page = fs.Bytes(std::string(kFolder) + "\\index.htm");
    // The title must fill the whole bold cell, with the row's CRLF and </tr> around it.
    EXPECT_NE(page.find(std::string("\r\n<td colspan=6 valign=bottom><a href='G/index.htm'><b>") + testCase.title +
                        "</b></a></td>\r\n</tr>\r\n"),
              std::string::npos);
  }
}

TEST_F(OverviewTest, AHugeGalleryPageIsReadOnlyAsFarAsItsHead) {
  // 8 << 20 adds 8 MiB after the head, eight times the 1 MiB read limit checked below.
  AddGallery("G", "<html>\r\n<head><title>Riesig</title>\r\n" + std::string(8 << 20, 'x'));
  EXPECT_TRUE(RunOf().Succeeded());
  EXPECT_NE(fs.Bytes(std::string(kFolder) + "\\index.htm").find("<b>Riesig</b>"), std::string::npos);
  EXPECT_LE(fs.largestRead, size_t{1} << 20);
}

TEST_F(OverviewTest, EveryGalleryKeepsFiveCellsAndItsLink) {
  // No thumbnails, fewer than five, exactly five and more than five: the row keeps five cells in
  // each case.
  for (int k : {0, 3, 4, 5, 7}) {
    SCOPED_TRACE(std::to_string(k) + " thumbnails");
    FakeFileSystem fresh;
    fs = fresh;
    SetUp();
    AddGallery("G", "<title>G</title>");
    // Thumbnails a_t.jpg, b_t.jpg and on, as many as k.
    for (int i = 0; i < k; ++i) fs.AddFile(std::string(kFolder) + "\\G\\" + char('a' + i) + "_t.jpg");
    RunOf();
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 13u);
    for (int i = 0; i < 5; ++i) {
      const std::string t = std::string(1, char('a' + i)) + "_t.jpg";
      // Cell i shows the i-th thumbnail while one exists and is empty otherwise; with k = 7 only a
      // to e are shown.
      EXPECT_EQ(lines[6 + i], i < k ? "<td><img src='G/" + t + "' alt='" + t + "' border=0 width=80></td>"
                                    : std::string("<td></td>"));
    }
    EXPECT_EQ(lines[11], "<td><a href='G/index.htm'>weiter ...</a></td>");
    EXPECT_EQ(lines[12], "</tr>");
  }
}

TEST_F(OverviewTest, AnEmptyFolderGivesAnEmptyTable) {
  EXPECT_TRUE(RunOf().Succeeded());
  EXPECT_TRUE(Lines().empty());
  // With no rows the page is just the 15 head and 4 tail lines.
  EXPECT_EQ(Page().size(), 19u);
}

TEST_F(OverviewTest, ItsOwnGalleryPageIsReplacedAndOddNamesStayLinks) {
  // The folder's own index.htm is overwritten by the overview page.
  fs.AddFile(std::string(kFolder) + "\\index.htm", "the folder's own gallery");
  AddGallery("Meine Reise #2 & 100%", "<title>R</title>", {"<b>_t.jpg"});
  RunOf();
  const std::vector<std::string> lines = Lines();
  // #, & and % in the folder name are percent-escaped in the link, while the spaces stay as they
  // are.
  EXPECT_EQ(lines[2], "<td colspan=6 valign=bottom><a href='Meine Reise %232 %26 100%25/index.htm'><b>R</b></a></td>");
  // The same picture name is percent-escaped in src but HTML-escaped in alt.
  EXPECT_EQ(lines[6],
            "<td><img src='Meine Reise %232 %26 100%25/%3Cb%3E_t.jpg' alt='&lt;b&gt;_t.jpg' border=0 "
            "width=80></td>");
}

TEST_F(OverviewTest, FoldersBrowsersWouldMisreadAreLinkedToTheirOwnGallery) {
  // Outer spaces are trimmed by browsers, "png:" is read as a scheme.
  AddGallery(" Rand ", "<title>R</title>", {"a_t.jpg"});
  AddGallery("png:x", "<title>P</title>", {"b_t.jpg"});
  RunOf();
  const std::vector<std::string> lines = Lines();
  // Two galleries give 2 × 13 lines; the second starts at 13, so 15, 19 and 24 are its title link,
  // first thumbnail and weiter link.
  ASSERT_EQ(lines.size(), 26u);
  // Only the leading space is escaped as %20; the trailing one is kept inside the link.
  EXPECT_EQ(lines[2], "<td colspan=6 valign=bottom><a href='%20Rand /index.htm'><b>R</b></a></td>");
  EXPECT_EQ(lines[6], "<td><img src='%20Rand /a_t.jpg' alt='a_t.jpg' border=0 width=80></td>");
  EXPECT_EQ(lines[15], "<td colspan=6 valign=bottom><a href='./png:x/index.htm'><b>P</b></a></td>");
  EXPECT_EQ(lines[19], "<td><img src='./png:x/b_t.jpg' alt='b_t.jpg' border=0 width=80></td>");
  EXPECT_EQ(lines[24], "<td><a href='./png:x/index.htm'>weiter ...</a></td>");
}

TEST_F(OverviewTest, AFolderNameThePageCannotHoldIsLeftOutWithAWarning) {
  AddGallery("写真", "<title>Fotos</title>", {"a_t.jpg"});
  AddGallery("Alpen", "<title>A</title>");
  const Report report = RunOf();
  EXPECT_TRUE(report.Succeeded());
  // The folder is named in a warning and left out, the run still succeeds, and only Alpen's 13
  // lines remain.
  EXPECT_EQ(report.warnings,
            (std::vector<Problem>{{Problem::Kind::UnnameableSubfolder, std::string(kFolder) + "\\写真"}}));
  EXPECT_EQ(Lines().size(), 13u);
  EXPECT_EQ(fs.Bytes(std::string(kFolder) + "\\index.htm").find('?'), std::string::npos);
}

TEST_F(OverviewTest, MoreThanFiftyFoldersKeepTheFirstFifty) {
  for (int i = 0; i < 52; ++i) AddGallery("G" + std::to_string(100 + i), "<title>t</title>");
  const Report report = RunOf();
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0], (Problem{Problem::Kind::TooManySubfolders, "", "", "", 2, 50}));
  EXPECT_EQ(Lines().size(), 50u * 13);
  // 50 * 13 - 11 = 639 = 49 * 13 + 2, the title line of the fiftieth row, which is G149, the
  // fiftieth name counted from G100.
  EXPECT_EQ(Lines()[50 * 13 - 11], "<td colspan=6 valign=bottom><a href='G149/index.htm'><b>t</b></a></td>");
}

TEST_F(OverviewTest, FailuresAreReportedAndUnreadableGalleriesNamed) {
  AddGallery("Gesperrt", "<title>x</title>");
  // An unreadable index.htm is named with its reason as a warning; the run succeeds and still
  // writes Offen's row.
  fs.MakeUnreadable(std::string(kFolder) + "\\Gesperrt\\index.htm");
  AddGallery("Offen", "<title>o</title>");
  const Report report = RunOf();
  EXPECT_TRUE(report.Succeeded());
  EXPECT_EQ(report.warnings,
            (std::vector<Problem>{{Problem::Kind::SubfolderUnreadable, std::string(kFolder) + "\\Gesperrt\\index.htm",
                                   "Permission denied"}}));
  EXPECT_EQ(Lines().size(), 13u);

  FakeFileSystem empty;
  // With the folder missing, the run's one error is the failed write of abzw.gif; index.htm is not
  // reported as well.
  EXPECT_EQ(OverviewRun(empty, "T", "D:\\Fehlt").errors,
            (std::vector<Problem>{{Problem::Kind::NotWritten, "D:\\Fehlt\\abzw.gif", "No such file or directory"}}));
  fs.MakeReadOnly(std::string(kFolder) + "\\index.htm");
  EXPECT_EQ(
      RunOf().errors,
      (std::vector<Problem>{{Problem::Kind::NotWritten, std::string(kFolder) + "\\index.htm", "Permission denied"}}));

  // Written but not listed: nothing is written there, not even the pictures.
  FakeFileSystem hidden;
  hidden.AddFolder(kFolder);
  hidden.MakeUnreadable(kFolder);
  // The error names the folder itself, with the system's reason.
  EXPECT_EQ(OverviewRun(hidden, "T", kFolder).errors,
            (std::vector<Problem>{{Problem::Kind::FolderNotReadable, kFolder, "Permission denied"}}));
  EXPECT_TRUE(hidden.Names(kFolder).empty());
}

// On a German desktop the system calls a missing file "Datei oder Verzeichnis nicht gefunden": a subfolder
// without a gallery is still left out silently, and one that cannot be read is still named.
TEST_F(OverviewTest, AMissingGalleryIsLeftOutSilentlyInTheSystemsOwnLanguage) {
  // The not-found reason is set to the German text; Leer has no index.htm to read.
  fs.notFoundText = "Datei oder Verzeichnis nicht gefunden";
  AddGallery("Alpen", "<title>A</title>");
  fs.AddFolder(std::string(kFolder) + "\\Leer");
  const Report report = RunOf();
  EXPECT_TRUE(report.Succeeded());
  // The path after << is evaluated only when the check fails, that is, when a warning exists, so
  // front() has an element.
  EXPECT_TRUE(report.warnings.empty()) << report.warnings.front().path;
}

}  // namespace
}  // namespace quillmora
