/*
 * Runs RunScript on CP850 wizard.bat files in a temporary folder and checks counts, progress
 * calls, messages and the files left behind. SetUp fills the folder with three pictures, Script
 * writes the lines and returns the script's UTF-8 path, and Thumbnail builds a writer-style
 * convert line into that folder. RunScript reaches the build's convert.exe either through
 * options.program or as magick.exe on searchPath. The last test calls ParseScriptLine directly for
 * the Windows path and font rules.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/utf16_win32.h"
#include "runner/script_line.h"
#include "runner/script_runner.h"
#include "text/codepage.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

// The state-in convert.exe the build made, as Windows names it (Wine shows the Linux root as Z:).
fs::path FakeConvert() {
  // A POSIX path gets a drive, e.g. "/b/convert.exe" becomes "Z:\b\convert.exe" once the slashes
  // are turned round below.
  std::string path = QUILLMORA_FAKE_CONVERT;
  if (path.starts_with('/')) path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  // Going through UTF-16 keeps fs::path from reading a std::string in the narrow Windows code
  // page.
  return fs::path(*ToUtf16(path));
}

// A stand-in picture: a JPEG's first bytes (the runner reads nothing else as a picture), then its name.
std::string Picture(const std::string& name) { return "\xFF\xD8\xFF" + name; }

std::string Read(const fs::path& file) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), {}};
}

class ScriptRunnerWin32Test : public testing::Test {
 protected:
  void SetUp() override {
    // The blank and U+00FC force quoting and a code-page conversion on every path; the literal is
    // split so "d" is not read into the \x escape.
    folder_ = fs::temp_directory_path() / (L"quillmora lauf " + std::to_wstring(GetCurrentProcessId()) +
                                           L" S\x00FC"
                                           L"d");
    // create_directories answers false for an existing folder, so leftovers of an earlier run with
    // the same id go first.
    fs::remove_all(folder_);
    ASSERT_TRUE(fs::create_directories(folder_));
    text_ = FromUtf16(folder_.wstring());
    for (const char* name : {"a.jpg", "b.jpg", "kaputt.jpg"}) {
      // Each picture holds its own name, so an output's bytes show which input it came from.
      std::ofstream(folder_ / name, std::ios::binary) << Picture(name);
    }
  }
  void TearDown() override {
    std::error_code errors;
    fs::remove_all(folder_, errors);
  }

  // wizard.bat as the gallery writer makes it: CP850, CR LF, the fixed convert path, the folder text as typed.
  std::string Script(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    // Encode fails for characters without a CP850 byte, which would leave an empty script.
    const std::optional<std::string> bytes = Encode(text, Codepage::Cp850);
    EXPECT_TRUE(bytes);
    std::ofstream(folder_ / L"wizard.bat", std::ios::binary) << bytes.value_or("");
    return text_ + "\\wizard.bat";
  }
  std::string Thumbnail(const std::string& picture, const std::string& thumbnail) {
    // The convert path is the writer's fixed one, not the program that is run; both files are
    // quoted for the blank in the folder name.
    return "C:\\Programme\\VisualMagick\\bin\\convert -size 120x160 \"" + text_ + "\\" + picture +
           "\" -auto-orient -resize 120x120 +profile \"*\" \"" + text_ + "\\" + thumbnail + "\"";
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
      names.push_back(FromUtf16(entry.path().filename().wstring()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  std::string text_;
};

TEST_F(ScriptRunnerWin32Test, RunsEveryLineCollectsTheFailureAndRenamesOnlyWhatSucceeded) {
  std::ofstream(folder_ / "50%.jpg", std::ios::binary) << Picture("50%.jpg");
  const std::string script = Script({
      Thumbnail("a.jpg", "a_t.jpg"),
      "C:\\Programme\\VisualMagick\\bin\\convert -resize 640x480 \"" + text_ + "\\a.jpg\" \"" + text_ + "\\a_a.jpg\"",
      Thumbnail("kaputt.jpg", "kaputt_t.jpg"),
      "echo nicht von uns",
      Thumbnail("50%%.jpg", "50%%_t.jpg"),
  });
  RunScriptOptions options;
  options.program = FromUtf16(FakeConvert().wstring());
  // Two lines may run at once; the counts must not depend on the order in which they finish.
  options.concurrency = 2;
  int started = 0, ended = 0;
  // lines is 4, not 5, because the echo line is not run and gets no started or ended call.
  const ScriptResult result = RunScript(script, options, [&](const ScriptProgress& p) {
    (p.started ? started : ended)++;
    EXPECT_EQ(p.lines, 4);
  });

  EXPECT_EQ(result.done, 3);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_FALSE(result.stopped);
  EXPECT_EQ(started, 4);
  EXPECT_EQ(ended, 4);
  ASSERT_EQ(result.messages.size(), 2u);
  // Message lines count from 1; file is the output name without its folder.
  EXPECT_EQ(result.messages[0].line, 3);
  EXPECT_EQ(result.messages[0].file, "kaputt_t.jpg");
  // convert's own words, with the output under the name the user knows, never the hidden one.
  EXPECT_NE(result.messages[0].text.find("Premature end of JPEG file"), std::string::npos);
  EXPECT_NE(result.messages[0].text.find("`" + text_ + "\\kaputt_t.jpg'"), std::string::npos)
      << result.messages[0].text;
  EXPECT_EQ(result.messages[0].text.find("quillmora-tmp"), std::string::npos);
  EXPECT_EQ(result.messages[1].line, 4);

  EXPECT_EQ(Read(folder_ / "a_t.jpg"), Picture("a.jpg"));
  EXPECT_EQ(Read(folder_ / "a_a.jpg"), Picture("a.jpg"));
  EXPECT_EQ(Read(folder_ / "50%_t.jpg"), Picture("50%.jpg"));  // "%%" in the script is one "%"
  // No kaputt_t.jpg and no temporary file remain: only succeeded outputs are renamed into place.
  EXPECT_EQ(Names(), (std::vector<std::string>{"50%.jpg", "50%_t.jpg", "a.jpg", "a_a.jpg", "a_t.jpg", "b.jpg",
                                               "kaputt.jpg", "wizard.bat"}));
}

TEST_F(ScriptRunnerWin32Test, FindsMagickOnThePathAndCallsItAsConvert) {
  const fs::path bin = folder_ / L"Image Magick";
  fs::create_directories(bin);
  fs::copy_file(FakeConvert(), bin / L"magick.exe");
  const std::string script = Script({Thumbnail("a.jpg", "a_t.jpg"), Thumbnail("b.jpg", "b_t.jpg")});

  RunScriptOptions options;
  // The first folder does not exist, so the lookup must pass over it to find magick.exe behind a
  // blank in the folder name.
  options.searchPath = FromUtf16((folder_ / L"leer").wstring()) + ";" + FromUtf16(bin.wstring());
  const ScriptResult result = RunScript(script, options);
  EXPECT_TRUE(result.AllDone()) << (result.messages.empty() ? "" : MessageText(result.messages[0]));
  EXPECT_EQ(result.done, 2);
  EXPECT_EQ(Read(folder_ / "b_t.jpg"), Picture("b.jpg"));

  // Nowhere to be found: one message for the whole script, every line failed, nothing written.
  fs::remove(bin / L"magick.exe");
  fs::remove(folder_ / "a_t.jpg");
  const ScriptResult notFound = RunScript(script, options);
  EXPECT_EQ(notFound.failed, 2);
  ASSERT_EQ(notFound.messages.size(), 1u);
  EXPECT_EQ(notFound.messages[0].line, 0);
  EXPECT_NE(notFound.messages[0].text.find("ImageMagick is not installed"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_ / "a_t.jpg"));
}

TEST(ScriptLineWindowsPaths, ReadsOnlyTheScriptsFolderAndNamesItsFilesThere) {
  LineContext context;
  context.windowsPaths = true;
  context.workingFolder = "D:\\Arbeit";
  // The runner asks the file system; here the folder's other spellings differ in case only.
  context.sameFolder = [](const std::string& folder) { return _stricmp(folder.c_str(), "D:\\Arbeit") == 0; };
  std::string arial = "C:\\windows\\Fonts\\arial.ttf";
  context.arialSubstitute = [&arial] { return arial; };
  struct Case {
    std::string file;
    bool read;
  };
  // Only files in the working folder are read: other spellings of it pass through sameFolder and a
  // bare name is taken there, while other drives, shares, root-relative, subfolder and ".." paths
  // are refused.
  for (const Case& testCase : std::vector<Case>{
           {"D:\\Arbeit\\a.jpg", true},
           {"d:/arbeit/a.jpg", true},
           {"a.jpg", true},
           {"C:\\Bilder\\a.jpg", false},
           {"\\\\server\\fotos\\a.jpg", false},
           {"\\Bilder\\a.jpg", false},
           {"Urlaub\\a.jpg", false},  // no such folder here
           {"D:\\Arbeit\\..\\Arbeit\\a.jpg", false},
           {"msl:a.jpg", false},  // a drive, or a file's hidden stream
       }) {
    SCOPED_TRACE(testCase.file);
    // Dropping ".jpg" gives the output, e.g. "d:/arbeit/a.jpg" becomes "d:/arbeit/a_t.jpg".
    const std::string output = testCase.file.substr(0, testCase.file.size() - 4) + "_t.jpg";
    const ScriptLine command = ParseScriptLine(
        "C:\\Programme\\VisualMagick\\bin\\convert \"" + testCase.file + "\" \"" + output + "\"", context);
    if (!testCase.read) {
      EXPECT_EQ(command.kind, ScriptLine::Kind::Refused);
      continue;
    }
    ASSERT_EQ(command.kind, ScriptLine::Kind::Call) << command.reason;
    // Each accepted spelling comes back in the working folder's own form.
    EXPECT_EQ(command.call.input, "D:\\Arbeit\\a.jpg");
    EXPECT_EQ(command.call.output, "D:\\Arbeit\\a_t.jpg");
  }

  context.workingFolder = "C:\\";
  context.sameFolder = nullptr;
  // Arial: the line's own path while the system has the font, ImageMagick's default font when not.
  const std::string stampLine =
      "C:\\Programme\\VisualMagick\\bin\\convert \"C:\\a.jpg\" -font %SystemRoot%\\Fonts\\arial.ttf -pointsize 14 "
      "\"C:\\a_c.jpg\"";
  context.variable = [](const std::string& name) -> std::optional<std::string> {
    if (name == "SystemRoot") return "C:\\windows";
    return std::nullopt;
  };
  ScriptLine command = ParseScriptLine(stampLine, context);
  ASSERT_EQ(command.kind, ScriptLine::Kind::Call) << command.reason;
  EXPECT_EQ(command.call.arguments, (std::vector<std::string>{"C:\\a.jpg", "-font", "C:\\windows\\Fonts\\arial.ttf",
                                                              "-pointsize", "14", "C:\\a_c.jpg"}));
  // arialSubstitute captures arial by reference, so clearing it changes the next parse without a
  // new context; the empty answer drops -font with its value.
  arial.clear();
  command = ParseScriptLine(stampLine, context);
  EXPECT_TRUE(command.call.noFont);
  EXPECT_EQ(command.call.arguments, (std::vector<std::string>{"C:\\a.jpg", "-pointsize", "14", "C:\\a_c.jpg"}));
}

}  // namespace
}  // namespace quillmora
