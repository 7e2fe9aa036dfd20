#include "runner/script_line.h"

#include <gtest/gtest.h>

#include <map>

#include "text/codepage.h"

namespace quillmora {
namespace {

using Kind = ScriptLine::Kind;
using Argumente = std::vector<std::string>;

constexpr const char* kArial = "/fonts/LiberationSans-Regular.ttf";
constexpr const char* kDraw = "fill black text 3,10 '\u00A9Muster' fill white text 3,11 '\u00A9Muster'";

LineContext Context(std::string arial = kArial, std::string folder = "/home/anna") {
  LineContext context;
  context.variable = [](const std::string& name) -> std::optional<std::string> {
    static const std::map<std::string, std::string> kVariables{{"SystemRoot", "C:\\WINDOWS"}, {"ORDNER", "/home/anna"}};
    const auto it = kVariables.find(name);
    return it == kVariables.end() ? std::nullopt : std::optional(it->second);
  };
  context.workingFolder = std::move(folder);
  context.arialSubstitute = [arial]() { return arial; };
  return context;
}

std::string ConvertLine(std::string_view rest) { return std::string(kConvertProgram) + " " + std::string(rest); }

TEST(ScriptLine, TurnsTheWriterLinesIntoConvertCalls) {
  // The four lines the writer makes for /home/anna/Pictures, urlaub.jpg, 640x480 and "Muster", as written to
  // wizard.bat (0xB8 is the copyright sign in CP850).
  const std::string in = "/home/anna/Bilder/urlaub.jpg";
  struct Case {
    const char* line;
    Argumente arguments;
    std::string output;
  };
  const Case cases[] = {
      {"C:\\Programme\\VisualMagick\\bin\\convert -size 120x160 \"/home/anna/Bilder\\urlaub.jpg\" -resize 120x120 "
       "+profile \"*\" \"/home/anna/Bilder\\urlaub_t.jpg\"",
       {"-size", "120x160", in, "-resize", "120x120", "+profile", "*", "/home/anna/Bilder/urlaub_t.jpg"},
       "/home/anna/Bilder/urlaub_t.jpg"},
      {"C:\\Programme\\VisualMagick\\bin\\convert -resize 640x480 \"/home/anna/Bilder\\urlaub.jpg\" -font "
       "%SystemRoot%\\Fonts\\arial.ttf -pointsize 14 -draw \"fill black text 3,10 '\xB8Muster' fill white text "
       "3,11 '\xB8Muster'\" \"/home/anna/Bilder\\urlaub_a.jpg\"",
       {"-resize", "640x480", in, "-font", kArial, "-pointsize", "14", "-draw", kDraw,
        "/home/anna/Bilder/urlaub_a.jpg"},
       "/home/anna/Bilder/urlaub_a.jpg"},
      {"C:\\Programme\\VisualMagick\\bin\\convert \"/home/anna/Bilder\\urlaub.jpg\" -font "
       "%SystemRoot%\\Fonts\\arial.ttf -pointsize 14 -draw \"fill black text 3,10 '\xB8Muster' fill white text "
       "3,11 '\xB8Muster'\" \"/home/anna/Bilder\\urlaub_c.jpg\"",
       {in, "-font", kArial, "-pointsize", "14", "-draw", kDraw, "/home/anna/Bilder/urlaub_c.jpg"},
       "/home/anna/Bilder/urlaub_c.jpg"},
      {"C:\\Programme\\VisualMagick\\bin\\convert -resize 640x480 \"/home/anna/Bilder\\urlaub.jpg\" "
       "\"/home/anna/Bilder\\urlaub_a.jpg\"",
       {"-resize", "640x480", in, "/home/anna/Bilder/urlaub_a.jpg"},
       "/home/anna/Bilder/urlaub_a.jpg"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.line);
    const ScriptLine command =
        ParseScriptLine(Decode(testCase.line, Codepage::Cp850), Context(kArial, "/home/anna/Bilder"));
    ASSERT_EQ(command.kind, Kind::Call) << command.reason;
    EXPECT_EQ(command.call.arguments, testCase.arguments);
    EXPECT_EQ(command.call.input, in);
    EXPECT_EQ(command.call.output, testCase.output);
    EXPECT_EQ(command.call.arguments.at(command.call.inputIndex), in);
    EXPECT_EQ(command.call.arguments.at(command.call.outputIndex), testCase.output);
    EXPECT_FALSE(command.call.noFont);
  }
}

TEST(ScriptLine, ReadsTheLineAsTheCommandInterpreterAndTheCRuntimeDo) {
  // Expected values from the batch file rules ("%" expansion, "^" outside quotes) and CommandLineToArgvW. The
  // -size value passes unchanged, so it shows the splitting; the files show the "\" mapping.
  struct Case {
    std::string line;
    Argumente arguments;
  };
  const Case cases[] = {
      // "%%" is one "%"; ImageMagick gets the output's "%" doubled, else it would read "%d" as a frame number.
      {ConvertLine("\"/home/anna\\50%%d.jpg\" \"/home/anna\\50%%d_t.jpg\""),
       {"/home/anna/50%d.jpg", "/home/anna/50%%d_t.jpg"}},
      // Relative names are the script's folder's.
      {ConvertLine("a.jpg a_t.jpg"), {"/home/anna/a.jpg", "/home/anna/a_t.jpg"}},
      {ConvertLine("-size 1^20x160 a.jpg a_t.jpg"), {"-size", "120x160", "/home/anna/a.jpg", "/home/anna/a_t.jpg"}},
      {ConvertLine("\t-size  \"\"  a.jpg\t a_t.jpg "), {"-size", "", "/home/anna/a.jpg", "/home/anna/a_t.jpg"}},
      {"@" + ConvertLine("a.jpg a_c.jpg"), {"/home/anna/a.jpg", "/home/anna/a_c.jpg"}},
      // The writer's escapes in the draw text are ImageMagick's: passed on, "\" not mapped.
      {ConvertLine("\"/home/anna\\a.jpg\" -draw \"fill black text 3,10 '\u00A9a\\\\b\\'c' fill white text 3,11 "
                   "'x\\\\'\" \"/home/anna\\a_c.jpg\""),
       {"/home/anna/a.jpg", "-draw", "fill black text 3,10 '\u00A9a\\\\b\\'c' fill white text 3,11 'x\\\\'",
        "/home/anna/a_c.jpg"}},
      // A folder text that ends in a separator gives two; the call names the file once. "msl:" stays a name,
      // no ImageMagick format prefix, as every file is named by its absolute path.
      {ConvertLine("\"/home/anna/\\a.jpg\" \"/home/anna\\\\a_t.jpg\""), {"/home/anna/a.jpg", "/home/anna/a_t.jpg"}},
      {ConvertLine("\"msl:a.jpg\" \"msl:a_t.jpg\""), {"/home/anna/msl:a.jpg", "/home/anna/msl:a_t.jpg"}},
      // Every "." of the name gets the suffix; the case of ".JPG" stays.
      {ConvertLine("a.b.JPG a_a.b_a.JPG"), {"/home/anna/a.b.JPG", "/home/anna/a_a.b_a.JPG"}},
      {ConvertLine("-size 120x160 \"/home/anna\\a.jpg\" -auto-orient -resize 120x120 \"/home/anna\\a_t.jpg\""),
       {"-size", "120x160", "/home/anna/a.jpg", "-auto-orient", "-resize", "120x120", "/home/anna/a_t.jpg"}},
      {"c:\\programme\\visualmagick\\BIN\\Convert.EXE a.jpg a_t.jpg", {"/home/anna/a.jpg", "/home/anna/a_t.jpg"}},
      {"\"C:\\Programme\\VisualMagick\\bin\\convert\" a.jpg a_t.jpg", {"/home/anna/a.jpg", "/home/anna/a_t.jpg"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.line);
    const ScriptLine command = ParseScriptLine(testCase.line, Context());
    ASSERT_EQ(command.kind, Kind::Call) << command.reason;
    EXPECT_EQ(command.call.arguments, testCase.arguments);
  }
  const ScriptLine percent = ParseScriptLine(cases[0].line, Context());
  EXPECT_EQ(percent.call.output, "/home/anna/50%d_t.jpg");
}

TEST(ScriptLine, RunsNothingItDoesNotUnderstand) {
  struct Case {
    std::string line;
    const char* reason;
  };
  const Case cases[] = {
      {"del *.*", "not a convert command: del"},
      {"format c:", "not a convert command: format"},
      {"convert a.jpg b.jpg", "not a convert command: convert"},
      {"C:\\Windows\\System32\\convert.exe c: /fs:ntfs", "not a convert command"},
      {"C:\\Programme\\VisualMagick\\bin\\convert.com a b", "not a convert command"},
      {"%COMSPEC% /c del *.*", "variable %COMSPEC% is not run"},
      {ConvertLine("a.jpg -write /etc/x a_t.jpg"), "unknown option -write"},
      {ConvertLine("-profile /etc/passwd a.jpg a_t.jpg"), "unknown option -profile"},
      {ConvertLine("a.jpg - "), "unknown option -"},
      {ConvertLine("\"/home/anna\\a.jpg\" \"/home/anna\\a_t.jpg\" & del *.*"), "chained command or redirection (&)"},
      {ConvertLine("a.jpg a_t.jpg > log.txt"), "chained command or redirection (>)"},
      {ConvertLine("a.jpg -draw \"image over 0,0 0,0 '/etc/passwd'\" a_t.jpg"), "draw primitive \"image\""},
      {ConvertLine("a.jpg -draw \"text 3,10 '@/etc/passwd'\" a_t.jpg"), "draw text not understood"},
      {ConvertLine("a.jpg -draw \"fill black text 3,10 'offen\" a_t.jpg"), "draw text not understood"},
      {ConvertLine("a.jpg a_t.jpg a_a.jpg"), "more than one input and one output file: a_a.jpg"},
      {ConvertLine("-size 120x160 a.jpg"), "no output file"},
      {ConvertLine("-size 120x160"), "no input file"},
      {ConvertLine("a.jpg \"\""), "empty file name"},
      {ConvertLine("a.jpg a_t.jpg -resize"), "option -resize lacks its value"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.line);
    const ScriptLine command = ParseScriptLine(testCase.line, Context());
    EXPECT_EQ(command.kind, Kind::Refused);
    EXPECT_NE(command.reason.find(testCase.reason), std::string::npos) << command.reason;
  }
}

TEST(ScriptLine, ReadsOnlyPicturesOfTheScriptsFolderAndWritesOnlyTheirDerivedNames) {
  // The script lies in /home/anna/fold写真; a line that would read or write anything else is refused whole.
  struct Case {
    std::string files;
    const char* reason;
  };
  const Case cases[] = {
      {"a.jpg \\x\\y.jpg", "not in the script's folder: \\x\\y.jpg"},
      {"a.jpg /tmp/a_t.jpg", "not in the script's folder: /tmp/a_t.jpg"},
      {"/etc/a.jpg a_t.jpg", "not in the script's folder: /etc/a.jpg"},
      {"a.jpg C:\\..\\..\\a_t.jpg", "climbs out of the script's folder: C:\\..\\..\\a_t.jpg"},
      {"a.jpg ..\\a_t.jpg", "climbs out of the script's folder: ..\\a_t.jpg"},
      {"a.jpg \"/home/anna/fold\xE5\x86\x99\xE7\x9C\x9F\\..\\a_t.jpg\"", "climbs out of the script's folder"},
      {"a.jpg .\\a_t.jpg", "climbs out of the script's folder"},
      {"a.jpg sub\\a_t.jpg", "not in the script's folder: sub\\a_t.jpg"},
      {"a.jpg %ORDNER%\\a_t.jpg", "variable %ORDNER% is not run"},
      {"a.jpg %SystemRoot%\\a_t.jpg", "not in the script's folder: C:\\WINDOWS\\a_t.jpg"},
      {"a%1.jpg a%1_t.jpg", "argument %1 is not run"},
      {"\"100%.jpg\" 100_t.jpg", "a single % is not run"},
      {"a.jpg out.html", "writes out.html, no _t., _a. or _c. name of the picture it reads"},
      {"a.jpg a_t.jpg.html", "writes a_t.jpg.html"},
      {"a.jpg b_t.jpg", "writes b_t.jpg"},
      {"a.jpg a_x.jpg", "writes a_x.jpg"},
      {"a.png a_t.png", "reads no .jpg picture: a.png"},
      {"a.jpg a.jpg", "writes a.jpg"},
      // A folder text the script cannot carry: "??" for characters outside its code page is another folder,
      // and quotes in the text would be dropped by the C runtime, which reads the sibling "/home/anna/abc".
      {"\"/home/anna/fold??\\a.jpg\" \"/home/anna/fold??\\a_t.jpg\"", "not in the script's folder"},
      {"\"/home/anna/a\"b\"c\\a.jpg\" \"/home/anna/a\"b\"c\\a_t.jpg\"", "quotes inside an argument"},
      {"-size a\\\\\"b c\" a.jpg a_t.jpg", "quotes inside an argument: a\\b c"},
      {"-size a\\\\\\\"b a.jpg a_t.jpg", "quotes inside an argument"},
      {"-size \"a\"\"b\" a.jpg a_t.jpg", "quotes inside an argument: a\"b"},
      {"-size a\"b c\"d a.jpg a_t.jpg", "quotes inside an argument: ab cd"},
      {"\"a.jpg\\\" a_t.jpg\"", "quotes inside an argument"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.files);
    const ScriptLine command =
        ParseScriptLine(ConvertLine(testCase.files), Context(kArial, "/home/anna/fold\xE5\x86\x99\xE7\x9C\x9F"));
    EXPECT_EQ(command.kind, Kind::Refused);
    EXPECT_NE(command.reason.find(testCase.reason), std::string::npos) << command.reason;
  }
}

TEST(ScriptLine, AFolderIsTheScriptsWhenTheSystemSaysSoAndTheCallNamesItsOwn) {
  // Another text for the same folder (a link, "C:" for "c:") counts as the folder; the call names the files in
  // the script's folder as the runner found it. A folder the system does not know is none.
  LineContext context = Context(kArial, "/srv/echt");
  context.sameFolder = [](const std::string& folder) { return folder == "/home/anna/link"; };
  ScriptLine command = ParseScriptLine(ConvertLine("\"/home/anna/link\\a.jpg\" \"/home/anna/link\\a_t.jpg\""), context);
  ASSERT_EQ(command.kind, Kind::Call) << command.reason;
  EXPECT_EQ(command.call.arguments, (Argumente{"/srv/echt/a.jpg", "/srv/echt/a_t.jpg"}));
  command = ParseScriptLine(ConvertLine("\"/srv/echt\\a.jpg\" \"/srv/echt\\a_t.jpg\""), context);
  EXPECT_EQ(command.kind, Kind::Refused);

  // Windows paths: the drive's root with its doubled separator, and no ":" in a name (a file's hidden stream).
  LineContext windows = Context(kArial, "C:\\");
  windows.windowsPaths = true;
  command = ParseScriptLine(ConvertLine("\"C:\\\\a.jpg\" \"C:\\\\a_t.jpg\""), windows);
  ASSERT_EQ(command.kind, Kind::Call) << command.reason;
  EXPECT_EQ(command.call.arguments, (Argumente{"C:\\a.jpg", "C:\\a_t.jpg"}));
  for (const char* files : {"a.jpg a:b_t.jpg", "a.jpg D:\\a_t.jpg", "a.jpg \\\\server\\share\\a_t.jpg"}) {
    SCOPED_TRACE(files);
    EXPECT_EQ(ParseScriptLine(ConvertLine(files), windows).kind, Kind::Refused);
  }
}

TEST(ScriptLine, SkipsEmptyLinesSilently) {
  for (const char* line : {"", "  \t ", "@"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ParseScriptLine(line, Context()).kind, Kind::Empty);
  }
}

TEST(ScriptLine, PutsAnInstalledFontInPlaceOfArial) {
  struct Case {
    const char* font;
    std::string arial;
    Argumente arguments;
  };
  const Case cases[] = {
      {"%SystemRoot%\\Fonts\\arial.ttf", kArial, {"x", "-font", kArial, "y"}},
      {"C:\\WINDOWS\\FONTS\\ARIAL.TTF", kArial, {"x", "-font", kArial, "y"}},
      {"D:\\Schriften\\frei.ttf", kArial, {"x", "-font", "D:/Schriften/frei.ttf", "y"}},
      {"\\Fonts\\arialbd.ttf", kArial, {"x", "-font", "/Fonts/arialbd.ttf", "y"}},
      // Nothing stands in for Arial: ImageMagick's default font draws the stamp rather than no picture at all.
      {"%SystemRoot%\\Fonts\\arial.ttf", "", {"x", "y"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.font);
    const ScriptLine command =
        ParseScriptLine(ConvertLine("a.jpg -font " + std::string(testCase.font) + " a_c.jpg"), Context(testCase.arial));
    ASSERT_EQ(command.kind, Kind::Call) << command.reason;
    Argumente expected = testCase.arguments;
    expected.front() = "/home/anna/a.jpg";
    expected.back() = "/home/anna/a_c.jpg";
    EXPECT_EQ(command.call.arguments, expected);
    EXPECT_EQ(command.call.noFont, testCase.arial.empty());
  }
}

}  // namespace
}  // namespace quillmora
