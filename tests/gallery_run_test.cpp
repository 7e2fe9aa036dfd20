// The gallery run on a file system in memory: the pages and the script byte for byte, and what a run does when a
// step fails.
#include "gallery/gallery_run.h"

#include <gtest/gtest.h>

#include "fake_file_system.h"
#include "file_helpers.h"
#include "gallery/index_page.h"
#include "gallery/script_lines.h"
#include "runner/script_line.h"
#include "text/codepage.h"
#include "text/path.h"

namespace quillmora {
namespace {

// Compares bytes and, when they differ, names the first offset and shows the text around it.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  const size_t from = i < 40 ? 0 : i - 40;
  return ::testing::AssertionFailure() << "first difference at byte " << i << "\n  is:     ..."
                                       << actual.substr(from, 80) << "\n  wanted: ..." << expected.substr(from, 80);
}

std::vector<std::string> Lines(const std::string& bytes) {
  EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << "the last line has no CR LF";
  return CrLfLines(bytes);
}

// The table rows of an index page: the lines between "<table bgcolor=black>" and "</table>".
std::vector<std::string> TableRows(const std::string& bytes) {
  const std::vector<std::string> all = Lines(bytes);
  // A shorter page must not be sliced: the test stops here instead (what ASSERT does in a test body).
  if (all.size() < 26) {
    ADD_FAILURE() << "an index page has at least 26 lines, this one " << all.size();
    return {};
  }
  return {all.begin() + 21, all.end() - 5};
}

class GalleryRunTest : public ::testing::Test {
 protected:
  static constexpr const char* kFolder = "C:\\Bilder";

  void SetUp() override { fs.AddFolder(kFolder); }

  void Pictures(std::initializer_list<const char*> names) {
    for (const char* name : names) fs.AddFile(std::string(kFolder) + "\\" + name, "jpeg");
  }
  GalleryResult RunOf(GalleryFields fields = {}) {
    if (fields.Verzeichnis.empty()) fields.Verzeichnis = kFolder;
    return GalleryRun(fs, starter, fields, list);
  }
  std::string File(const std::string& name) { return fs.Bytes(std::string(kFolder) + "\\" + name); }

  FakeFileSystem fs;
  RecordingStarter starter;
  Bilderliste list;
};

TEST_F(GalleryRunTest, FourPicturesInThreeColumnsGiveTheWorkedExample) {
  Pictures({"d.jpg", "b.jpg", "a.jpg", "c.jpg"});
  GalleryFields fields;
  fields.Spalten = "3";
  const GalleryResult result = RunOf(fields);

  EXPECT_TRUE(result.report.Succeeded());
  UpdateGolden("galerie/index_n3_abcd.htm", File("index.htm"));
  UpdateGolden("galerie/wizard_n3_abcd.bat", File("wizard.bat"));
  UpdateGolden("galerie/picture_abcd.htm", File("picture.htm"));
  EXPECT_TRUE(SameBytes(File("index.htm"), Golden("galerie/index_n3_abcd.htm")));
  EXPECT_TRUE(SameBytes(File("wizard.bat"), Golden("galerie/wizard_n3_abcd.bat")));
  EXPECT_EQ(starter.started, std::vector<std::string>{"C:\\Bilder\\wizard.bat"});
  EXPECT_EQ(File("film.gif").size(), 861u);
  EXPECT_EQ(File("blank.gif").size(), 100u);
  EXPECT_TRUE(SameBytes(File("picture.htm"), Golden("galerie/picture_abcd.htm")));
}

TEST(WizardZeilen, GiveTheFourWorkedLines) {
  // The stamp sign is the byte 0xB8 in both the golden file and the script's code page.
  const std::vector<std::string> expected = Lines(Golden("galerie/wizard_urlaub_vier_zeilen.bat"));
  const auto lines = [](const char* copyright, bool resize) {
    std::vector<std::string> bytes;
    for (const std::string& line : WizardZeilen("C:\\Bilder", "urlaub.jpg", 640, 480, copyright, resize)) {
      bytes.push_back(Encode(line, Codepage::Cp850).value_or("<not encodable>"));
    }
    return bytes;
  };
  EXPECT_EQ(lines("", false), (std::vector<std::string>{expected[0]}));
  EXPECT_EQ(lines("Muster", true), (std::vector<std::string>{expected[0], expected[1]}));
  EXPECT_EQ(lines("Muster", false), (std::vector<std::string>{expected[0], expected[2]}));
  EXPECT_EQ(lines("", true), (std::vector<std::string>{expected[0], expected[3]}));
}

TEST(WizardZeilen, KeepOutsideTextFromChangingTheCommand) {
  struct Case {
    const char* folder;
    const char* name;
    const char* copyright;
    const char* secondLine;
  };
  const Case cases[] = {
      // A blank copyright is not empty: the blanks are stamped.
      {"D:", "a.jpg", " ",
       "C:\\Programme\\VisualMagick\\bin\\convert \"D:\\a.jpg\" -auto-orient -font %SystemRoot%\\Fonts\\arial.ttf"
       " -pointsize 14 -draw \"fill black text 3,10 '© ' fill white text 3,11 '© '\" \"D:\\a_c.jpg\""},
      // "%" is doubled everywhere the command interpreter would expand it; convert's own escapes in the draw text.
      {"D:\\100%", "50%.jpg", "Peter's 100% \\o/",
       "C:\\Programme\\VisualMagick\\bin\\convert \"D:\\100%%\\50%%.jpg\" -auto-orient -font "
       "%SystemRoot%\\Fonts\\arial.ttf"
       " -pointsize 14 -draw \"fill black text 3,10 '©Peter\\'s 100%% \\\\o/' fill white text 3,11 '©Peter\\'s 100%%"
       " \\\\o/'\" \"D:\\100%%\\50%%_c.jpg\""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.copyright);
    const auto lines = WizardZeilen(testCase.folder, testCase.name, 640, 480, testCase.copyright, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], testCase.secondLine);
  }
  // A folder that ends in "\" gives two separators in front of every name; several points all get the suffix.
  EXPECT_EQ(WizardZeilen("E:\\", "a.b.jpg", 640, 480, "", false)[0],
            "C:\\Programme\\VisualMagick\\bin\\convert -size 120x160 \"E:\\\\a.b.jpg\" -auto-orient -resize 120x120 "
            "+profile \"*\""
            " \"E:\\\\a_t.b_t.jpg\"");
}

TEST(Bildhoehe, FollowsTheRatio) {
  struct Case {
    int16_t width;
    uint8_t ratio;
    int16_t height;
  };
  const Case cases[] = {{640, 1, 480},   {640, 2, 429}, {800, 1, 600}, {800, 2, 536},
                        {-640, 1, -480}, {0, 1, 0},     {640, 3, 0},   {32767, 1, 24575}};
  for (const Case& testCase : cases) {
    SCOPED_TRACE(std::to_string(testCase.width) + " " + std::to_string(testCase.ratio));
    EXPECT_EQ(Bildhoehe(testCase.width, static_cast<Ratio>(testCase.ratio)), testCase.height);
  }
}

TEST(ReadSettings, ReadsTheNumberFieldsOrNamesTheFieldItCannotUse) {
  using G = SettingsError::Reason;
  struct Case {
    const char* field;
    std::string text;
    std::variant<int16_t, G> result;
  };
  const Case cases[] = {
      {"Spalten", "5", int16_t{5}},
      {"Spalten", " 7 ", int16_t{7}},
      {"Spalten", "0", int16_t{0}},
      {"Spalten", "2.5", int16_t{2}},
      {"Spalten", "3.5", int16_t{4}},
      {"Spalten", "2,5", int16_t{2}},
      {"Spalten", "4.51", int16_t{5}},
      {"Spalten", "+6", int16_t{6}},
      {"Spalten", "32767", int16_t{32767}},
      {"Spalten", "-0.4", int16_t{0}},
      {"Spalten", ".5", int16_t{0}},
      {"Spalten", "5.", int16_t{5}},
      {"Spalten", "1.5e1", int16_t{15}},
      {"Spalten", "4E-1", int16_t{0}},
      // The form is checked before the range: a number too small for a double is 0, not out of range ...
      {"Spalten", "1e-400", int16_t{0}},
      {"Spalten", "0." + std::string(400, '0') + "1", int16_t{0}},
      // ... and what is no number is never called too large.
      {"Spalten", "1e400.", G::NotANumber},
      {"Spalten", "1e", G::NotANumber},
      {"Spalten", "e5", G::NotANumber},
      {"Spalten", "-", G::NotANumber},
      {"Spalten", ".", G::NotANumber},
      {"Spalten", "1.2.3", G::NotANumber},
      {"Spalten", "+-5", G::NotANumber},
      {"Spalten", "abc", G::NotANumber},
      {"Spalten", "", G::NotANumber},
      {"Spalten", "5 Stück", G::NotANumber},
      {"Spalten", "0x10", G::NotANumber},
      {"Spalten", "32768", G::OutOfRange},
      {"Spalten", "32767.5", G::OutOfRange},
      {"Spalten", "1e9", G::OutOfRange},
      {"Spalten", "1e400", G::OutOfRange},
      {"Spalten", std::string(400, '9'), G::OutOfRange},
      {"Spalten", "1" + std::string(400, '0') + "e-1", G::OutOfRange},
      // Columns 0 puts every picture in its own row; fewer than 0 is no count of columns.
      {"Spalten", "-3", G::TooSmall},
      {"Spalten", "-32768", G::TooSmall},
      // A width below 1 would make 1x1 copies and an empty viewer window.
      {"Bildbreite", "1", int16_t{1}},
      {"Bildbreite", "1.5", int16_t{2}},
      {"Bildbreite", "0", G::TooSmall},
      {"Bildbreite", "-640", G::TooSmall},
      {"Bildbreite", "0.5", G::TooSmall},
      {"Bildbreite", "1e-400", G::TooSmall},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.field) + " '" + testCase.text.substr(0, 20) + "'");
    GalleryFields fields;
    fields.Verzeichnis = "C:\\Bilder";
    (std::string(testCase.field) == "Spalten" ? fields.Spalten : fields.Bildbreite) = testCase.text;
    const auto read = ReadSettings(fields);
    if (const auto* number = std::get_if<int16_t>(&testCase.result)) {
      ASSERT_TRUE(std::holds_alternative<GalerieAuftrag>(read));
      const GalerieAuftrag& job = std::get<GalerieAuftrag>(read);
      EXPECT_EQ(std::string(testCase.field) == "Spalten" ? job.TabelleSpalten : job.Bildbreite, *number);
    } else {
      ASSERT_TRUE(std::holds_alternative<SettingsError>(read));
      const auto& errors = std::get<SettingsError>(read);
      EXPECT_EQ(errors.field, testCase.field);
      EXPECT_EQ(errors.text, testCase.text);
      EXPECT_EQ(errors.reason, std::get<G>(testCase.result));
    }
  }
  GalleryFields fields;
  fields.Bildbreite = "0";
  EXPECT_EQ(std::get<SettingsError>(ReadSettings(fields)).minimum, 1) << "the least width, for the message";
}

TEST(ReadSettings, RefusesAFolderOrCopyrightTheScriptCannotCarry) {
  using G = SettingsError::Reason;
  struct Case {
    const char* field;
    const char* text;
    G reason;
  };
  const Case cases[] = {
      {"Verzeichnis", "", G::Empty},
      // The line parser would drop the quotes and convert the pictures of the sibling folder C:\g\abc.
      {"Verzeichnis", "C:\\g\\a\"b\"c", G::DoubleQuote},
      // Code page 850 has no such characters: the script would name the folder "fold??".
      {"Verzeichnis", "/x/fold写真", G::NotEncodable},
      {"Verzeichnis", "-x", G::Sign},
      {"Verzeichnis", "+x", G::Sign},
      // The runner takes only files of the folder itself: every line of such a script would be refused.
      {"Verzeichnis", "/.", G::DotPart},
      {"Verzeichnis", "C:\\g\\..\\h", G::DotPart},
      {"Verzeichnis", "./Bilder", G::DotPart},
      {"Verzeichnis", "C:\\a\r\ndel *.*\r\nrem", G::ControlCharacters},
      {"Verzeichnis", "C:\\a\tb", G::ControlCharacters},
      {"Verzeichnis", "C:\\a\x1B[2J", G::ControlCharacters},
      {"Verzeichnis", "C:\\a\xC2\x85z", G::ControlCharacters},  // U+0085, next line
      {"CopyrightTxt", "Anna\r\ndel *.*\r\nrem", G::ControlCharacters},
      {"CopyrightTxt", "Anna\x7F", G::ControlCharacters},
      {"CopyrightTxt", "Anna \"AB\" Beispiel", G::DoubleQuote},
      {"CopyrightTxt", "€ Anna", G::NotEncodable},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.field) + " " + testCase.text);
    GalleryFields fields;
    fields.Verzeichnis = "C:\\Bilder";
    (std::string(testCase.field) == "Verzeichnis" ? fields.Verzeichnis : fields.CopyrightTxt) = testCase.text;
    const auto read = ReadSettings(fields);
    ASSERT_TRUE(std::holds_alternative<SettingsError>(read));
    EXPECT_EQ(std::get<SettingsError>(read).field, testCase.field);
    EXPECT_EQ(std::get<SettingsError>(read).reason, testCase.reason);
  }
}

TEST(WizardZeilen, ReadBackToExactlyTheFolderAndNamesTheyWereWrittenFor) {
  // Every folder text the settings accept reaches the runner's line parser as that folder, and the picture is
  // named there.
  struct Case {
    const char* folder;
    bool windows;
    const char* readFolder;  ///< the folder the parser asks the runner about
  };
  const Case cases[] = {
      {"C:\\Bilder", true, "C:\\Bilder"},
      {"D:\\100% ^&|<> (x) 'y'", true, "D:\\100% ^&|<> (x) 'y'"},
      {"E:\\", true, "E:\\"},
      {"\\\\server\\share\\Jürgen ", true, "\\\\server\\share\\Jürgen "},
      {"/home/anna/Bilder %PATH% !x!", false, "/home/anna/Bilder %PATH% !x!"},
      // On POSIX "\\" separates: a folder named "Bilder\\" is not this one, and the runner's check says so.
      {"/home/anna/Bilder\\", false, "/home/anna/Bilder"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.folder);
    GalleryFields fields;
    fields.Verzeichnis = testCase.folder;
    fields.CopyrightTxt = "Anna";
    ASSERT_TRUE(std::holds_alternative<GalerieAuftrag>(ReadSettings(fields)));
    LineContext context;
    context.windowsPaths = testCase.windows;
    context.workingFolder = testCase.readFolder;
    std::vector<std::string> asked;
    context.sameFolder = [&](const std::string& folder) {
      asked.push_back(folder);
      return true;
    };
    context.arialSubstitute = [] { return std::string("arial.ttf"); };
    const std::string separator = testCase.windows ? "\\" : "/";
    const std::string picture = std::string(testCase.readFolder).ends_with(separator)
                                    ? testCase.readFolder + std::string("a b.jpg")
                                    : testCase.readFolder + separator + "a b.jpg";
    for (const std::string& line : WizardZeilen(testCase.folder, "a b.jpg", 640, 480, "Anna", false)) {
      const std::string read = Decode(Encode(line, Codepage::Cp850).value(), Codepage::Cp850);
      asked.clear();
      const ScriptLine command = ParseScriptLine(read, context);
      ASSERT_EQ(command.kind, ScriptLine::Kind::Call) << command.reason;
      EXPECT_EQ(command.call.input, picture);
      ASSERT_FALSE(asked.empty());
      for (const std::string& folder : asked) EXPECT_EQ(folder, testCase.readFolder);
    }
  }
}

TEST_F(GalleryRunTest, TableRowsFollowTheColumnCount) {
  struct Case {
    const char* columns;
    int pictures;
    std::vector<std::string> expected;  // the table rows, with "cell Xn" for a cell's three lines
  };
  const std::string film0 = "<td background=\"film.gif\" colspan=0 height=15></td>";
  const std::string closing0 = "<td background=\"film.gif\" colspan=0  height=15></td>";
  const std::string spacing0 = "<td colspan=0 height=5 bgcolor=white></td>";
  const std::string film2 = "<td background=\"film.gif\" colspan=2 height=15></td>";
  const std::string spacing2 = "<td colspan=2 height=5 bgcolor=white></td>";
  const Case cases[] = {
      {"5", 0, {}},
      {"0", 0, {"<tr>", closing0, "</tr>"}},
      {"0", 2, {"<tr>", film0,    "</tr>", "<tr>", "cell A1", "</tr>", "<tr>", film0,     "</tr>",
                "<tr>", spacing0, "</tr>", "<tr>", film0,     "</tr>", "<tr>", "cell B1", "</tr>",
                "<tr>", film0,    "</tr>", "<tr>", spacing0,  "</tr>", "<tr>", closing0,  "</tr>"}},
      {"2", 4, {"<tr>",    film2,   "</tr>",  "<tr>",  "cell A1", "cell A2", "</tr>",  "<tr>", film2,
                "</tr>",   "<tr>",  spacing2, "</tr>", "<tr>",    film2,     "</tr>",  "<tr>", "cell B1",
                "cell B2", "</tr>", "<tr>",   film2,   "</tr>",   "<tr>",    spacing2, "</tr>"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.columns) + " columns, " + std::to_string(testCase.pictures) + " pictures");
    FakeFileSystem empty;
    empty.AddFolder(kFolder);
    for (int i = 0; i < testCase.pictures; ++i) empty.AddFile(std::string(kFolder) + "\\" + char('a' + i) + ".jpg");
    GalleryFields fields;
    fields.Verzeichnis = kFolder;
    fields.Spalten = testCase.columns;
    GalleryRun(empty, starter, fields, list);
    std::vector<std::string> lines = TableRows(empty.Bytes(std::string(kFolder) + "\\index.htm"));
    // Fold each cell's three lines into "cell <label>" so the table's shape reads at a glance.
    std::vector<std::string> form;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with("<td style=")) {
        form.push_back("cell " + lines[i + 1].substr(0, lines[i + 1].find('<')));
        EXPECT_EQ(lines[i + 2], "</td>");
        i += 2;
      } else {
        form.push_back(lines[i]);
      }
    }
    EXPECT_EQ(form, testCase.expected);
  }
}

TEST_F(GalleryRunTest, LabelsBeginAgainAfterZ) {
  for (int i = 0; i < 27; ++i) fs.AddFile(std::string(kFolder) + "\\bild" + std::to_string(100 + i) + ".jpg");
  GalleryFields fields;
  fields.Spalten = "1";
  RunOf(fields);
  const std::string index = File("index.htm");
  EXPECT_NE(index.find("Z1<br><a href=\"javascript:BildOeffnen( 25 ,"), std::string::npos);
  EXPECT_NE(index.find("A1<br><a href=\"javascript:BildOeffnen( 26 ,"), std::string::npos);
}

TEST_F(GalleryRunTest, TitleIsTheUsersOwnMarkupButNamesCannotChangeThePage) {
  Pictures({"Peter's #1 & <b>.jpg", "50%.jpg", "Jürgen.jpg"});
  GalleryFields fields;
  fields.Seitentitel = "<i>Urlaub</i> & mehr";
  RunOf(fields);
  const std::vector<std::string> index = Lines(File("index.htm"));
  EXPECT_EQ(index[1], "<head><title><i>Urlaub</i> & mehr</title>");
  EXPECT_EQ(index[19], "<h1><i>Urlaub</i> & mehr</h1>");
  const std::string page = File("index.htm");
  EXPECT_NE(page.find("<img src=\"50%25_t.jpg\" alt=\"50%.jpg\" border=0></a><br>50%.jpg"), std::string::npos);
  EXPECT_NE(page.find("<img src=\"J\xFCrgen_t.jpg\" alt=\"J\xFCrgen.jpg\" border=0></a><br>J\xFCrgen.jpg"),
            std::string::npos);
  EXPECT_NE(page.find("<img src=\"Peter%27s %231 %26 %3Cb%3E_t.jpg\" alt=\"Peter&#39;s #1 &amp; &lt;b&gt;.jpg\" "
                      "border=0></a><br>Peter&#39;s #1 &amp; &lt;b&gt;.jpg"),
            std::string::npos);
  const std::string viewer = File("picture.htm");
  EXPECT_NE(viewer.find("\"Peter%27s %231 %26 %3Cb%3E.jpg\");"), std::string::npos);
  EXPECT_NE(File("wizard.bat").find("\"C:\\Bilder\\50%%.jpg\""), std::string::npos);
}

TEST_F(GalleryRunTest, ViewerListsTheCopyTheScriptMakes) {
  struct Case {
    const char* copyright;
    bool resize;
    const char* entry;
  };
  const Case cases[] = {{"", false, "\"haus.alt.jpg\");"},
                        {"", true, "\"haus_a.alt_a.jpg\");"},
                        {"Muster", true, "\"haus_a.alt_a.jpg\");"},
                        {"Muster", false, "\"haus_c.alt_c.jpg\");"},
                        {" ", false, "\"haus_c.alt_c.jpg\");"}};
  Pictures({"haus.alt.jpg"});
  for (const Case& testCase : cases) {
    SCOPED_TRACE(std::string("'") + testCase.copyright + "' " + (testCase.resize ? "resized" : "as is"));
    GalleryFields fields;
    fields.CopyrightTxt = testCase.copyright;
    fields.Anpassen = testCase.resize;
    RunOf(fields);
    // One picture: no entry line, just the closing one, right after "BildListe = new Array(".
    EXPECT_EQ(Lines(File("picture.htm"))[7], testCase.entry);
  }
}

TEST_F(GalleryRunTest, AnEmptyFolderStillGetsEveryFileAndAnEmptyScript) {
  const GalleryResult result = RunOf();
  EXPECT_TRUE(result.report.Succeeded());
  EXPECT_EQ(Lines(File("index.htm"))[20], "<table bgcolor=black>");
  EXPECT_EQ(Lines(File("index.htm"))[21], "</table>");
  EXPECT_EQ(File("wizard.bat"), "");
  EXPECT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(Lines(File("picture.htm"))[7], "\"\");");
}

TEST_F(GalleryRunTest, AnEarlierConversionEndsBeforeItsPicturesAreDeleted) {
  // Were it still running, it would write the pictures again after they were deleted.
  struct Watcher : RecordingStarter {
    FakeFileSystem* fs;
    std::vector<bool> thumbnailThere;
    std::string StopEarlierConversion(const std::string& Verzeichnis) override {
      thumbnailThere.push_back(fs->Exists(Verzeichnis + "\\a_t.jpg"));
      return "";
    }
  } watcher;
  watcher.fs = &fs;
  Pictures({"a.jpg", "a_t.jpg"});
  GalleryFields fields;
  fields.Verzeichnis = kFolder;
  GalleryRun(fs, watcher, fields, list);
  EXPECT_EQ(watcher.thumbnailThere, std::vector<bool>{true});
  EXPECT_FALSE(fs.Exists(std::string(kFolder) + "\\a_t.jpg"));
}

TEST_F(GalleryRunTest, ThePicturesAreInTheOrderOfTheirNamesBytes) {
  // Digits before capitals before "_" before small letters, a space before the dot, a non-ASCII letter last.
  Pictures({"\xC3\x84pfel.jpg", "apfel.jpg", "a.jpg", "_x.jpg", "Zebra.jpg", "9.jpg", "a b.jpg", "10.jpg"});
  RunOf();
  ASSERT_EQ(list.count, 8);
  EXPECT_EQ(std::vector<std::string>(list.names.begin() + 1, list.names.begin() + 9),
            (std::vector<std::string>{"10.jpg", "9.jpg", "Zebra.jpg", "_x.jpg", "a b.jpg", "a.jpg", "apfel.jpg",
                                      "\xC3\x84pfel.jpg"}));
}

TEST_F(GalleryRunTest, ASecondRunDeletesTheDerivedPicturesAndNeverListsAStaleName) {
  Pictures({"urlaub.jpg", "urlaub_t.jpg", "urlaub_a.jpg", "urlaub_c.jpg", "mein_t.jpg", "notiz.txt"});
  fs.AddFolder(std::string(kFolder) + "\\alt_t.jpg");
  RunOf();
  EXPECT_EQ(fs.Names(kFolder), (std::vector<std::string>{"urlaub.jpg", "notiz.txt", "alt_t.jpg", "film.gif",
                                                         "blank.gif", "wizard.bat", "index.htm", "picture.htm"}));
  EXPECT_EQ(list.count, 1);

  // The pictures go; the list keeps its old slot, but the viewer's closing entry is the empty name.
  FakeFileSystem empty;
  empty.AddFolder(kFolder);
  GalleryFields fields;
  fields.Verzeichnis = kFolder;
  GalleryRun(empty, starter, fields, list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.names[1], "urlaub.jpg");
  EXPECT_EQ(Lines(empty.Bytes(std::string(kFolder) + "\\picture.htm"))[7], "\"\");");
}

TEST_F(GalleryRunTest, NamesThePagesOrTheScriptCannotHoldAreLeftOutEverywhereWithAWarning) {
  struct Case {
    const char* name;
    Problem::Kind kind;
  };
  const Case cases[] = {
      {"富士山.jpg", Problem::Kind::UnnameablePicture},
      {"€uro.jpg", Problem::Kind::UnnameablePicture},  // no "€" in code page 850
      {"Zitat \"x\".jpg", Problem::Kind::QuoteInName},
      // CR LF would end the script's line: "del *.*" would state on a line of its own.
      {"x\r\ndel *.*\r\nrem.jpg", Problem::Kind::ControlCharacterName},
      {"tab\tx.jpg", Problem::Kind::ControlCharacterName},
      {"esc\x1B[2J.jpg", Problem::Kind::ControlCharacterName},
      {"next\xC2\x85line.jpg", Problem::Kind::ControlCharacterName},
      // "u" and the combining diaeresis: the script could only name the composed "ü", another file.
      {"Mu\xCC\x88ller.jpg", Problem::Kind::DecomposedName},
  };
  for (const Case& testCase : cases) Pictures({testCase.name});
  Pictures({"a.jpg"});
  const GalleryResult result = RunOf();
  EXPECT_TRUE(result.report.Succeeded());
  ASSERT_EQ(result.report.warnings.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(result.report.warnings[i].name, cases[i].name);
    EXPECT_EQ(result.report.warnings[i].kind, cases[i].kind);
  }
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(Lines(File("wizard.bat")).size(), 1u);
}

TEST_F(GalleryRunTest, JpegFilesAreNamedOnceWithTheirCount) {
  Pictures({"a.jpeg", "b.jpg", "C.JPEG"});
  const GalleryResult result = RunOf();
  EXPECT_EQ(result.report.warnings, (std::vector<Problem>{{Problem::Kind::JpegLeftOut, "", "", "a.jpeg", 2}}));
  EXPECT_EQ(list.count, 1);
}

TEST_F(GalleryRunTest, MoreThan500PicturesKeep500AndSaySo) {
  for (int i = 0; i < 503; ++i) fs.AddFile(std::string(kFolder) + "\\p" + std::to_string(1000 + i) + ".jpg");
  const GalleryResult result = RunOf();
  EXPECT_EQ(result.report.warnings,
            (std::vector<Problem>{{Problem::Kind::TooManyPictures, "", "", "p1500.jpg", 3, 500}}));
  EXPECT_EQ(list.count, 500);
  EXPECT_EQ(Lines(File("wizard.bat")).size(), 500u);
  const std::vector<std::string> viewer = Lines(File("picture.htm"));
  EXPECT_EQ(viewer[7], "\"p1000.jpg\",");
  EXPECT_EQ(viewer[506], "\"p1499.jpg\");");
  EXPECT_NE(File("index.htm").find("BildOeffnen( 499 ,"), std::string::npos);
  EXPECT_EQ(File("index.htm").find("BildOeffnen( 500 ,"), std::string::npos);
}

TEST_F(GalleryRunTest, NamesBrowsersWouldMisreadAreLinkedToTheirOwnFile) {
  // Browsers trim an address's outer spaces and read "png:" as a scheme.
  struct Case {
    const char* name;
    const char* thumbnail;
    const char* viewer;
  };
  const Case cases[] = {
      {" a.jpg", "%20a_t.jpg", "\"%20a.jpg\","},
      {"  b c.jpg", "%20%20b c_t.jpg", "\"%20%20b c.jpg\","},
      {"png:b.jpg", "./png:b_t.jpg", "\"./png:b.jpg\");"},
  };
  for (const Case& testCase : cases) Pictures({testCase.name});
  RunOf();
  const std::string index = File("index.htm");
  const std::string viewer = File("picture.htm");
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_NE(index.find(std::string("<img src=\"") + testCase.thumbnail + "\" alt=\"" + testCase.name + "\""),
              std::string::npos);
    EXPECT_NE(viewer.find(std::string("\r\n") + testCase.viewer + "\r\n"), std::string::npos);
  }
}

TEST_F(GalleryRunTest, AFolderThatCannotBeWrittenOrListedIsNamedOnceAndLeftAsItIs) {
  // Written but not listed, the folder would hide its pictures and keep the probe; where it takes no new file, its
  // files may still be rewritten, but no thumbnail can be made there: each would fail on its own.
  struct Case {
    void (FakeFileSystem::*refuse)(const std::string&);
    Problem::Kind error;
  };
  const Case cases[] = {
      {&FakeFileSystem::MakeReadOnly, Problem::Kind::FolderNotWritable},
      {&FakeFileSystem::MakeUnreadable, Problem::Kind::FolderNotReadable},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(static_cast<int>(testCase.error));
    fs = FakeFileSystem();
    fs.AddFolder(kFolder);
    Pictures({"a.jpg", "a_t.jpg", "b.jpg"});
    fs.AddFile(std::string(kFolder) + "\\index.htm", "old page");
    (fs.*testCase.refuse)(kFolder);
    const GalleryResult result = RunOf();
    EXPECT_EQ(result.report.errors, (std::vector<Problem>{{testCase.error, kFolder, "Permission denied"}}));
    EXPECT_EQ(fs.Names(kFolder), (std::vector<std::string>{"a.jpg", "a_t.jpg", "b.jpg", "index.htm"}));
    EXPECT_EQ(File("index.htm"), "old page");
    EXPECT_TRUE(starter.started.empty());
  }
}

TEST_F(GalleryRunTest, ThumbnailsThatCannotBeDeletedAreNoPicturesAndAreNamedOnce) {
  // Listed as pictures, they would get thumbnails such as a_t_t.jpg.
  Pictures({"a.jpg", "a_t.jpg", "b.jpg", "B_T.JPG", "b_c.jpg"});
  for (const char* name : {"a_t.jpg", "B_T.JPG", "b_c.jpg"}) fs.MakeReadOnly(std::string(kFolder) + "\\" + name);
  const GalleryResult result = RunOf();
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(File("wizard.bat").find("_t_t"), std::string::npos);
  EXPECT_EQ(result.report.errors,
            (std::vector<Problem>{{Problem::Kind::DerivedKept, kFolder, "Permission denied", "a_t.jpg", 3}}));
}

TEST_F(GalleryRunTest, DerivedPicturesTheConversionKeepsStayAndTheOthersGoAsBefore) {
  // A conversion that would make a_t.jpg and b_a.jpg again as they are, asked once the earlier one was stopped.
  class Keeping : public RecordingStarter {
   public:
    std::string StopEarlierConversion(const std::string&) override {
      stopped = true;
      return "";
    }
    std::vector<std::string> KeptDerived(const std::string& Verzeichnis) override {
      EXPECT_TRUE(stopped);
      EXPECT_EQ(Verzeichnis, kFolder);
      return {"a_t.jpg", "b_a.jpg", "gone_t.jpg"};
    }
    bool stopped = false;
  } keeping;
  Pictures({"a.jpg", "a_t.jpg", "a_c.jpg", "b.jpg", "b_t.jpg", "b_a.jpg", "c_t.jpg", "c_c.jpg"});
  fs.MakeReadOnly(std::string(kFolder) + "\\c_c.jpg");
  fs.MakeReadOnly(std::string(kFolder) + "\\c_t.jpg");
  GalleryFields fields;
  fields.Verzeichnis = kFolder;
  const GalleryResult result = GalleryRun(fs, keeping, fields, list);
  EXPECT_EQ(fs.Names(kFolder),
            (std::vector<std::string>{"a.jpg", "a_t.jpg", "b.jpg", "b_a.jpg", "c_t.jpg", "c_c.jpg", "film.gif",
                                      "blank.gif", "wizard.bat", "index.htm", "picture.htm"}));
  // The kept ones are no pictures of the list either; the ones that could not go are named as before.
  EXPECT_EQ(list.count, 2);
  ASSERT_EQ(result.report.errors.size(), 1u);
  EXPECT_EQ(result.report.errors[0].kind, Problem::Kind::DerivedKept);
  EXPECT_EQ(result.report.errors[0].reason, "Permission denied");
  EXPECT_EQ(result.report.errors[0].count, 2u);
}

TEST_F(GalleryRunTest, AReadOnlyIndexStaysWhileTheRestIsWrittenAndTheUserIsTold) {
  Pictures({"a.jpg"});
  fs.AddFile(std::string(kFolder) + "\\index.htm", "old page");
  fs.MakeReadOnly(std::string(kFolder) + "\\index.htm");
  const GalleryResult result = RunOf();
  EXPECT_EQ(File("index.htm"), "old page");
  EXPECT_NE(File("wizard.bat").find("a_t.jpg"), std::string::npos);
  EXPECT_NE(File("picture.htm"), "<missing>");
  EXPECT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(result.report.errors,
            (std::vector<Problem>{{Problem::Kind::NotWritten, "C:\\Bilder\\index.htm", "Permission denied"}}));
}

TEST_F(GalleryRunTest, AnOldScriptThisRunCouldNotWriteIsNeverStarted) {
  // Its lines may be anybody's: one planted there would run with the user's rights.
  Pictures({"a.jpg"});
  fs.AddFile(std::string(kFolder) + "\\wizard.bat", "del *.*\r\n");
  fs.MakeReadOnly(std::string(kFolder) + "\\wizard.bat");
  const GalleryResult result = RunOf();
  EXPECT_EQ(File("wizard.bat"), "del *.*\r\n");
  EXPECT_TRUE(starter.started.empty());
  const std::string wizard = "C:\\Bilder\\wizard.bat";
  EXPECT_EQ(result.report.errors, (std::vector<Problem>{{Problem::Kind::NotWritten, wizard, "Permission denied"},
                                                        {Problem::Kind::ScriptNotWritten, wizard}}));
}

TEST_F(GalleryRunTest, AFailureTheRunCannotGoOnFromStopsIt) {
  // A folder that does not exist: the first image fails, nothing else is tried, nothing is created.
  FakeFileSystem withoutFolder;
  GalleryFields fields;
  fields.Verzeichnis = "C:\\Fehlt";
  const GalleryResult missing = GalleryRun(withoutFolder, starter, fields, list);
  EXPECT_EQ(missing.report.errors,
            (std::vector<Problem>{{Problem::Kind::FolderNotWritable, "C:\\Fehlt", "No such file or directory"}}));
  EXPECT_TRUE(starter.started.empty());

  // A settings error comes before anything is written or deleted.
  Pictures({"a.jpg", "a_t.jpg"});
  const auto changed = [](void (*change)(GalleryFields&)) {
    GalleryFields f;
    change(f);
    return f;
  };
  const GalleryFields wrongFields[] = {changed([](GalleryFields& f) { f.Spalten = "abc"; }),
                                       changed([](GalleryFields& f) { f.CopyrightTxt = "x\r\ndel *.*"; }),
                                       changed([](GalleryFields& f) { f.Bildbreite = "0"; })};
  for (GalleryFields wrong : wrongFields) {
    SCOPED_TRACE(wrong.Spalten + wrong.CopyrightTxt + wrong.Bildbreite);
    const GalleryResult result = RunOf(wrong);
    EXPECT_TRUE(result.settingsError.has_value());
    EXPECT_EQ(fs.Names(kFolder), (std::vector<std::string>{"a.jpg", "a_t.jpg"}));
    EXPECT_TRUE(starter.started.empty());
  }
  fields = {};
  fields.Verzeichnis = "-x";  // the script would read its file arguments as options
  fs.AddFolder(fields.Verzeichnis);
  EXPECT_EQ(GalleryRun(fs, starter, fields, list).settingsError->reason, SettingsError::Reason::Sign);
  EXPECT_TRUE(fs.Names(fields.Verzeichnis).empty());

  // An empty folder text would write into the root folder.
  fields = {};
  fields.Verzeichnis = "";
  EXPECT_EQ(GalleryRun(fs, starter, fields, list).settingsError->reason, SettingsError::Reason::Empty);
}

TEST_F(GalleryRunTest, AFolderEndingInASeparatorChangesOnlyTheScript) {
  fs.AddFolder("C:\\");
  fs.AddFile("C:\\a.jpg");
  GalleryFields fields;
  fields.Verzeichnis = "C:\\";
  GalleryRun(fs, starter, fields, list);
  EXPECT_NE(fs.Bytes("C:\\index.htm").find("<img src=\"a_t.jpg\""), std::string::npos);
  EXPECT_NE(fs.Bytes("C:\\wizard.bat").find("\"C:\\\\a.jpg\""), std::string::npos);
  EXPECT_EQ(starter.started.back(), "C:\\\\wizard.bat");
}

}  // namespace
}  // namespace quillmora
