#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "runner/script_runner.h"
#include "platform/utf16_win32.h"
#include "runner/script_line.h"
#include "text/codepage.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

// The state-in convert.exe the build made, as Windows names it (Wine shows the Linux root as Z:).
fs::path FakeConvert() {
  std::string pfad = QUILLMORA_FAKE_CONVERT;
  if (pfad.starts_with('/')) pfad = "Z:" + pfad;
  for (char& c : pfad) {
    if (c == '/') c = '\\';
  }
  return fs::path(*ToUtf16(pfad));
}

std::string Lesen(const fs::path& file) {
  std::ifstream strom(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(strom), {}};
}

class ScriptRunnerWin32Test : public testing::Test {
 protected:
  void SetUp() override {
    ordner_ = fs::temp_directory_path() / (L"quillmora lauf " + std::to_wstring(GetCurrentProcessId()) +
                                           L" S\x00FC"
                                           L"d");
    fs::remove_all(ordner_);
    ASSERT_TRUE(fs::create_directories(ordner_));
    text_ = FromUtf16(ordner_.wstring());
    for (const char* name : {"a.jpg", "b.jpg", "kaputt.jpg"}) std::ofstream(ordner_ / name, std::ios::binary) << name;
  }
  void TearDown() override {
    std::error_code errors;
    fs::remove_all(ordner_, errors);
  }

  // wizard.bat as the gallery writer makes it: CP850, CR LF, the fixed convert path, the folder text as typed.
  std::string Skript(const std::vector<std::string>& zeilen) {
    std::string text;
    for (const std::string& line : zeilen) text += line + "\r\n";
    const std::optional<std::string> bytes = Encode(text, Codepage::Cp850);
    EXPECT_TRUE(bytes);
    std::ofstream(ordner_ / L"wizard.bat", std::ios::binary) << bytes.value_or("");
    return text_ + "\\wizard.bat";
  }
  std::string Daumen(const std::string& picture, const std::string& daumen) {
    return "C:\\Programme\\VisualMagick\\bin\\convert -size 120x160 \"" + text_ + "\\" + picture +
           "\" -auto-orient -resize 120x120 +profile \"*\" \"" + text_ + "\\" + daumen + "\"";
  }
  std::vector<std::string> Namen() {
    std::vector<std::string> namen;
    for (const fs::directory_entry& eintrag : fs::directory_iterator(ordner_)) {
      namen.push_back(FromUtf16(eintrag.path().filename().wstring()));
    }
    std::sort(namen.begin(), namen.end());
    return namen;
  }

  fs::path ordner_;
  std::string text_;
};

TEST_F(ScriptRunnerWin32Test, RunsEveryLineCollectsTheFailureAndRenamesOnlyWhatSucceeded) {
  std::ofstream(ordner_ / "50%.jpg", std::ios::binary) << "50%.jpg";
  const std::string skript = Skript({
      Daumen("a.jpg", "a_t.jpg"),
      "C:\\Programme\\VisualMagick\\bin\\convert -resize 640x480 \"" + text_ + "\\a.jpg\" \"" + text_ + "\\a_a.jpg\"",
      Daumen("kaputt.jpg", "kaputt_t.jpg"),
      "echo nicht von uns",
      Daumen("50%%.jpg", "50%%_t.jpg"),
  });
  RunScriptOptions optionen;
  optionen.program = FromUtf16(FakeConvert().wstring());
  optionen.concurrency = 2;
  int started = 0, beendet = 0;
  const ScriptResult ergebnis = RunScript(skript, optionen, [&](const ScriptProgress& p) {
    (p.started ? started : beendet)++;
    EXPECT_EQ(p.lines, 4);
  });

  EXPECT_EQ(ergebnis.done, 3);
  EXPECT_EQ(ergebnis.failed, 1);
  EXPECT_EQ(ergebnis.skipped, 1);
  EXPECT_FALSE(ergebnis.stopped);
  EXPECT_EQ(started, 4);
  EXPECT_EQ(beendet, 4);
  ASSERT_EQ(ergebnis.messages.size(), 2u);
  EXPECT_EQ(ergebnis.messages[0].line, 3);
  EXPECT_EQ(ergebnis.messages[0].file, "kaputt_t.jpg");
  // convert's own words, with the output under the name the user knows, never the hidden one.
  EXPECT_NE(ergebnis.messages[0].text.find("Premature end of JPEG file"), std::string::npos);
  EXPECT_NE(ergebnis.messages[0].text.find("`" + text_ + "\\kaputt_t.jpg'"), std::string::npos)
      << ergebnis.messages[0].text;
  EXPECT_EQ(ergebnis.messages[0].text.find("quillmora-tmp"), std::string::npos);
  EXPECT_EQ(ergebnis.messages[1].line, 4);

  EXPECT_EQ(Lesen(ordner_ / "a_t.jpg"), "a.jpg");
  EXPECT_EQ(Lesen(ordner_ / "a_a.jpg"), "a.jpg");
  EXPECT_EQ(Lesen(ordner_ / "50%_t.jpg"), "50%.jpg");  // "%%" in the script is one "%"
  EXPECT_EQ(Namen(), (std::vector<std::string>{"50%.jpg", "50%_t.jpg", "a.jpg", "a_a.jpg", "a_t.jpg", "b.jpg",
                                               "kaputt.jpg", "wizard.bat"}));
}

TEST_F(ScriptRunnerWin32Test, FindsMagickOnThePathAndCallsItAsConvert) {
  const fs::path bin = ordner_ / L"Image Magick";
  fs::create_directories(bin);
  fs::copy_file(FakeConvert(), bin / L"magick.exe");
  const std::string skript = Skript({Daumen("a.jpg", "a_t.jpg"), Daumen("b.jpg", "b_t.jpg")});

  RunScriptOptions optionen;
  optionen.searchPath = FromUtf16((ordner_ / L"leer").wstring()) + ";" + FromUtf16(bin.wstring());
  const ScriptResult ergebnis = RunScript(skript, optionen);
  EXPECT_TRUE(ergebnis.AllDone()) << (ergebnis.messages.empty() ? "" : MessageText(ergebnis.messages[0]));
  EXPECT_EQ(ergebnis.done, 2);
  EXPECT_EQ(Lesen(ordner_ / "b_t.jpg"), "b.jpg");

  // Nowhere to be found: one message for the whole script, every line failed, nothing written.
  fs::remove(bin / L"magick.exe");
  fs::remove(ordner_ / "a_t.jpg");
  const ScriptResult ohne = RunScript(skript, optionen);
  EXPECT_EQ(ohne.failed, 2);
  ASSERT_EQ(ohne.messages.size(), 1u);
  EXPECT_EQ(ohne.messages[0].line, 0);
  EXPECT_NE(ohne.messages[0].text.find("ImageMagick is not installed"), std::string::npos);
  EXPECT_FALSE(fs::exists(ordner_ / "a_t.jpg"));
}

TEST(WizardBefehlWindowsPfade, ReadsOnlyTheScriptsFolderAndNamesItsFilesThere) {
  LineContext umfeld;
  umfeld.windowsPaths = true;
  umfeld.workingFolder = "D:\\Arbeit";
  // The runner asks the file system; here the folder's other spellings differ in case only.
  umfeld.gleicherOrdner = [](const std::string& folder) { return _stricmp(folder.c_str(), "D:\\Arbeit") == 0; };
  std::string arial = "C:\\windows\\Fonts\\arial.ttf";
  umfeld.arialSubstitute = [&arial] { return arial; };
  struct Fall {
    std::string file;
    bool gelesen;
  };
  for (const Fall& fall : std::vector<Fall>{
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
    SCOPED_TRACE(fall.file);
    const std::string output = fall.file.substr(0, fall.file.size() - 4) + "_t.jpg";
    const ScriptLine befehl = ParseScriptLine(
        "C:\\Programme\\VisualMagick\\bin\\convert \"" + fall.file + "\" \"" + output + "\"", umfeld);
    if (!fall.gelesen) {
      EXPECT_EQ(befehl.kind, ScriptLine::Kind::Refused);
      continue;
    }
    ASSERT_EQ(befehl.kind, ScriptLine::Kind::Call) << befehl.reason;
    EXPECT_EQ(befehl.call.input, "D:\\Arbeit\\a.jpg");
    EXPECT_EQ(befehl.call.output, "D:\\Arbeit\\a_t.jpg");
  }

  umfeld.workingFolder = "C:\\";
  umfeld.gleicherOrdner = nullptr;
  // Arial: the line's own path while the system has the font, ImageMagick's default font when not.
  const std::string stempel =
      "C:\\Programme\\VisualMagick\\bin\\convert \"C:\\a.jpg\" -font %SystemRoot%\\Fonts\\arial.ttf -pointsize 14 "
      "\"C:\\a_c.jpg\"";
  umfeld.variable = [](const std::string& name) -> std::optional<std::string> {
    if (name == "SystemRoot") return "C:\\windows";
    return std::nullopt;
  };
  ScriptLine befehl = ParseScriptLine(stempel, umfeld);
  ASSERT_EQ(befehl.kind, ScriptLine::Kind::Call) << befehl.reason;
  EXPECT_EQ(befehl.call.arguments, (std::vector<std::string>{"C:\\a.jpg", "-font", "C:\\windows\\Fonts\\arial.ttf",
                                                               "-pointsize", "14", "C:\\a_c.jpg"}));
  arial.clear();
  befehl = ParseScriptLine(stempel, umfeld);
  EXPECT_TRUE(befehl.call.noFont);
  EXPECT_EQ(befehl.call.arguments, (std::vector<std::string>{"C:\\a.jpg", "-pointsize", "14", "C:\\a_c.jpg"}));
}

}  // namespace
}  // namespace quillmora
