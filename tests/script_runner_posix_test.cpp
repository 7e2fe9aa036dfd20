// The runner's logic with a fake process runner: which converts start, with what, how many at once, what becomes of
// their files and messages, the conversion cache and a stop. The pictures are JPEG heads in a real folder; nothing
// runs, so each test takes milliseconds. What only the real programs show is in script_runner_integration_posix_test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "fake_process_runner.h"
#include "file_helpers.h"
#include "gallery/gallery_run.h"
#include "keeping_starter.h"
#include "platform/real_file_system.h"
#include "platform/regular_file.h"
#include "runner/image_magick.h"
#include "runner/script_runner.h"
#include "runner/script_starters.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

// Never started: the fake process runner only sees it as the first argument.
constexpr const char* kConvert = "/opt/imagemagick/convert";
// The text every convert line of the generated scripts begins with, a Windows program path ending
// in a space; in the started argv it is replaced by options_.program, as the check that
// converts[0][0] equals kConvert shows.
constexpr const char* kProgram = "C:\\Programme\\VisualMagick\\bin\\convert ";
// Marks the names the runner makes its converts write to. Outputs and InputOf tell outputs from
// inputs by it, and the expected hidden name ".NAME.EXT.quillmora-tmp-*.EXT" holds it.
constexpr std::string_view kHiddenMark = ".quillmora-tmp";

// The start of a baseline JPEG up to its frame header: enough for the runner, which reads no further.
std::string JpegHeader(unsigned width, unsigned height) {
  // High byte first, then low: 4000 = 15 * 256 + 160 gives the bytes 15 and 160. Height goes
  // before width because the frame header is built in that order below.
  const auto twoBytes = [](unsigned value) {
    return std::string{static_cast<char>(value >> 8), static_cast<char>(value)};
  };
  // The explicit lengths 7 and 12 are needed because both literals hold NUL bytes, and a plain
  // char* constructor would stop at the first one.
  return std::string("\xFF\xD8\xFF\xC0\x00\x11\x08", 7) + twoBytes(height) + twoBytes(width) +
         std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
}

// Matches whole arguments only, so "-define" is found but "jpeg:size=..." never counts as "jpeg".
bool Has(const std::vector<std::string>& argv, std::string_view argument) {
  return std::find(argv.begin(), argv.end(), argument) != argv.end();
}

// The files a convert was told to write: the runner's hidden names ("%%" is a "%" to ImageMagick).
std::vector<std::string> Outputs(const std::vector<std::string>& argv) {
  std::vector<std::string> outputs;
  for (const std::string& argument : argv) {
    // Each argument holding the mark is one output, so a joined convert that writes several
    // pictures yields several entries, one per hidden name.
    if (argument.find(kHiddenMark) == std::string::npos) continue;
    std::string path;
    // Copies each character but skips the second of a "%%" pair, so "a%%b" becomes "a%b" while a
    // lone "%" stays as it is.
    for (size_t i = 0; i < argument.size(); ++i) {
      path += argument[i];
      if (argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%') ++i;
    }
    outputs.push_back(path);
  }
  return outputs;
}

// The picture a convert reads, from its decoder-prefixed argument ("jpeg:/tmp/x/a.jpg"); empty when none.
std::string InputOf(const std::string& argument) {
  // Needs something before ":/" (colon > 0) and no hidden mark, so "jpeg:/f/a.jpg" gives
  // "/f/a.jpg", while "jpeg:size=120x160" (no ":/") and any output name give "".
  const size_t colon = argument.find(":/");
  return colon != std::string::npos && colon > 0 && argument.find(kHiddenMark) == std::string::npos
             ? argument.substr(colon + 1)
             : "";
}

// Each test gets its own temporary folder, a fake process runner whose program is Convert, and a
// RealFileSystem. Run hands all three to RunScript, so a test only writes pictures and a script
// and then reads the folder.
class ScriptRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every test writes into this folder, and TearDown removes it whole.
    folder_ = MakeTemporaryFolder("quillmora-runner");
    options_.program = kConvert;
    // Runs after options_.program is set, so the first fake already converts the way the tests
    // expect.
    Fresh();
  }
  void TearDown() override {
    // Guards against a SetUp that failed before the folder was made, where remove_all on "" must
    // not run.
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // A new fake for the next run, converting as Convert does.
  void Fresh() {
    // Replacing the whole fake drops its started list, mostAtOnce, environment, stopAfter, refuse
    // and any program a test set. That is why tests that change processes_.program do so after
    // Fresh, and why one test saves the program first and sets it again.
    processes_ = FakeProcessRunner();
    // Captures this, so Convert sees limits_ as it is when the process runs, not when Fresh was
    // called.
    processes_.program = [this](const std::vector<std::string>& argv) { return Convert(argv); };
  }

  // What the fake convert does: answers the version and limits questions, and writes each output as the bytes of
  // the picture it reads and the arguments that made it, so that other pictures or settings give other bytes.
  FakeEnd Convert(const std::vector<std::string>& argv) {
    // The limits question is answered first, from limits_, which a test may change between runs;
    // the version question gets a fixed text.
    if (Has(argv, "-list")) return {0, 0, limits_};
    if (Has(argv, "%[version]")) return {0, 0, "ImageMagick 6.9.11-60 Q16 x86_64"};
    // Walks the arguments after the program. Each input empties the settings, so an output's bytes
    // hold only the settings written after its input. Example: "-size 120x160 jpeg:/f/a.jpg
    // -resize 120x90! +profile * /f/.a_t..." writes a.jpg's bytes, "|" and "-resize 120x90!
    // +profile * ".
    std::string input, settings;
    for (size_t i = 1; i < argv.size(); ++i) {
      if (const std::string picture = InputOf(argv[i]); !picture.empty()) {
        input = picture;
        settings.clear();
      } else if (argv[i].find(kHiddenMark) != std::string::npos) {
        // The hidden name goes through Outputs so that "%%" becomes the single "%" ImageMagick
        // would write. Settings are not emptied after an output, so a second output of the same
        // input also carries the first one's settings.
        std::ofstream(Outputs({argv[i]}).front(), std::ios::binary) << ReadWholeFile(input) << "|" << settings;
      } else {
        settings += argv[i] + " ";
      }
    }
    // A default FakeEnd is a success: exit code 0, no signal, no message, as the three-field
    // FakeEnd{code, signal, message} used elsewhere shows.
    return {};
  }

  // Uses whatever options_ and processes_ hold at call time, so a test sets both before calling.
  ScriptResult Run(const std::string& script, const ScriptProgressCallback& progress = {}) {
    return RunScript(script, options_, progress, processes_, files_);
  }

  // Joins with "/" for the real file system, whereas Script returns the script path joined with
  // "\" as the gallery writer gives it.
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  void File(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  // wizard.bat as the gallery writer makes it: the folder text, "\" and the names, CP850 bytes, CR LF.
  std::string Script(const std::vector<std::string>& lines) const {
    // Each line ends in CR LF. The bytes go out unchanged, so CP850 names in a line reach the
    // runner as they are.
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    File("wizard.bat", bytes);
    // The returned path mixes the folder's "/" with a final "\", and the runner must accept it as
    // the script's path.
    return folder_ + "\\wizard.bat";
  }
  std::string Preview(const std::string& name, const std::string& preview) const {
    // The thumbnail line. The runner rewrites it: for a 4000x3000 picture the 120x120 box at 4:3
    // becomes "-resize 120x90!", with "-define jpeg:size=120x160" added before the
    // decoder-prefixed input.
    return std::string(kProgram) + "-size 120x160 \"" + folder_ + "\\" + name + "\" -resize 120x120 +profile \"*\" \"" +
           folder_ + "\\" + preview + "\"";
  }
  // The writer's resized and stamped copy line.
  std::string StampedCopy(const std::string& name, const std::string& copy, const std::string& frame,
                          const std::string& copyright = "Muster") const {
    return std::string(kProgram) + "-resize " + frame + " \"" + folder_ + "\\" + name +
           "\" -auto-orient -font %SystemRoot%\\Fonts\\arial.ttf -pointsize 14 -draw \"fill black text 3,10 '\xB8" +
           copyright + "' fill white text 3,11 '\xB8" + copyright + "'\" \"" + folder_ + "\\" + copy + "\"";
  }

  // Hidden files in the folder: what a convert was writing and never became a picture.
  std::vector<std::string> Hidden() const {
    // Counts every name that starts with ".", not only names with the mark, so a leftover of any
    // kind fails the checks. It does not go into subfolders, which is why the multi-folder test
    // checks its own folders itself.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().filename().string().starts_with('.')) names.push_back(entry.path().filename());
    }
    return names;
  }

  // The picture converts the fake saw started (not the version and limits questions).
  std::vector<std::vector<std::string>> Converts() const {
    // An argv counts once even when it writes several pictures; callers that need the number of
    // pictures add up Outputs sizes instead.
    std::vector<std::vector<std::string>> converts;
    for (const auto& argv : processes_.started) {
      if (!Outputs(argv).empty()) converts.push_back(argv);
    }
    return converts;
  }

  std::string folder_;
  std::string limits_;  // what the fake says to "-list resource"; nothing: ImageMagick's usual limits
  RunScriptOptions options_;
  FakeProcessRunner processes_;
  RealFileSystem files_{RealFileSystem::Hidden::Listed};
};

// Six script lines: two of a.jpg, a CP850-named picture, x.jpg which convert refuses, a "del" and
// a resize of a.jpg. The result should be four done, one failed and one skipped, and progress
// should cover the five convert lines and three pictures.
TEST_F(ScriptRunnerTest, RunsEveryUnderstoodLineReportsEachAndNamesTheOneThatFailed) {
  File("a.jpg", JpegHeader(200, 150));
  File(
      "Gr\xC3\xBC\xC3\x9F"
      "e.jpg",
      JpegHeader(64, 48));  // "Grüße.jpg": a name the script holds in CP850
  File("x.jpg", JpegHeader(64, 48));
  const std::string path = Script({
      Preview("a.jpg", "a_t.jpg"),
      StampedCopy("a.jpg", "a_c.jpg", "640x480"),
      Preview("Gr\x81\xE1"
              "e.jpg",
              "Gr\x81\xE1"
              "e_t.jpg"),
      Preview("x.jpg", "x_t.jpg"),
      "del *.*",
      std::string(kProgram) + "-resize 32x24 \"" + folder_ + "\\a.jpg\" \"" + folder_ + "\\a_a.jpg\"",
  });
  // Any convert reading x.jpg exits with 1 and a message naming it; every other convert goes on to
  // Convert, so the remaining pictures are still made.
  processes_.program = [this](const std::vector<std::string>& argv) {
    for (const std::string& argument : argv) {
      if (argument.find("x.jpg") != std::string::npos && !argument.starts_with(".")) {
        return FakeEnd{1, 0, "convert: Not a JPEG file: starts with 0xff 0xd8 `" + Path("x.jpg") + "'\n"};
      }
    }
    return Convert(argv);
  };
  std::vector<ScriptProgress> steps;
  const ScriptResult result = Run(path, [&](const ScriptProgress& p) { steps.push_back(p); });

  // The "del" line counts as skipped, not as failed, and AllDone is false once anything failed.
  EXPECT_EQ(result.done, 4);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_FALSE(result.AllDone());
  // The script names the picture in CP850 bytes while the file on disk has a UTF-8 name, so the
  // runner must map the name both to find the input and to write the thumbnail under the UTF-8
  // name.
  for (const char* made : {"a_t.jpg", "a_c.jpg",
                           "Gr\xC3\xBC\xC3\x9F"
                           "e_t.jpg",
                           "a_a.jpg"}) {
    EXPECT_TRUE(fs::exists(Path(made))) << made;
  }
  EXPECT_FALSE(fs::exists(Path("x_t.jpg")));
  // Even after the failed convert no hidden file is left behind.
  EXPECT_TRUE(Hidden().empty());
  // The stamp's font: Arial's stand-in where the system has one, else ImageMagick's default and a hint.
  const auto copy = std::find_if(processes_.started.begin(), processes_.started.end(),
                                 [](const std::vector<std::string>& argv) { return Has(argv, "-draw"); });
  ASSERT_NE(copy, processes_.started.end());
  const bool withFont = Has(*copy, "-font");
  EXPECT_EQ(result.hints.empty(), withFont);

  // Messages come in script order. The failure text loses its trailing newline and is prefixed
  // with the script line and the picture it should have made.
  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(MessageText(result.messages[0]),
            "line 4, x_t.jpg: convert: Not a JPEG file: starts with 0xff 0xd8 `" + Path("x.jpg") + "'");
  EXPECT_EQ(MessageText(result.messages[1]), "line 5: not run: not a convert command: del");
  EXPECT_EQ(SummaryText(result), "4 done, 1 failed, 1 skipped");

  // Every line starts and ends once; a picture counts as done when its last line has ended.
  ASSERT_EQ(steps.size(), 10u);
  // Five lines, not six: the skipped "del" is not counted among the lines. All three pictures
  // count as done, x.jpg included, because its only line ended.
  EXPECT_EQ(steps.back().linesDone, 5);
  EXPECT_EQ(steps.back().lines, 5);
  EXPECT_EQ(steps.back().picturesDone, 3);
  EXPECT_EQ(steps.back().pictures, 3);
  // Each start must add a file not already running, and each end must remove exactly one running
  // file, so a doubled start or an end without a start fails here.
  std::set<std::string> running;
  int failures = 0;
  for (const ScriptProgress& p : steps) {
    if (p.started) {
      EXPECT_TRUE(running.insert(p.file).second) << p.file;
      continue;
    }
    EXPECT_EQ(running.erase(p.file), 1u) << p.file;
    if (!p.ok) {
      ++failures;
      EXPECT_EQ(p.file, "x_t.jpg");
      EXPECT_EQ(p.picture, "x.jpg");
    }
  }
  EXPECT_EQ(failures, 1);
}

TEST_F(ScriptRunnerTest, TouchesNothingOutsideTheScriptsFolder) {
  // The script lies in g/a"b"c; its siblings hold pictures of the same names. Relative names are the script's
  // folder's, not the current folder's; every line that would read or write elsewhere is refused whole.
  const std::string g = Path("g");
  const std::string own = g + "/a\"b\"c";
  for (const std::string& folder : {own, g + "/abc", g + "/fold??"}) {
    fs::create_directories(folder);
    std::ofstream(folder + "/a.jpg", std::ios::binary) << JpegHeader(200, 150);
  }
  const auto preview = [](const std::string& dir) {
    return std::string(kProgram) + "-size 120x160 \"" + dir + "\\a.jpg\" -resize 120x120 +profile \"*\" \"" + dir +
           "\\a_t.jpg\"";
  };
  // Only the plain relative second line may run. The first has quotes inside a path, the third
  // climbs out with "..", the fourth names a sibling folder and the fifth writes a non-picture
  // name.
  const std::vector<std::string> lines = {
      preview(own),  // the C runtime would drop the quotes: g/abc
      std::string(kProgram) + "a.jpg a_t.jpg",
      std::string(kProgram) + "a.jpg ..\\a_t.jpg",
      preview(g + "/fold??"),  // what an unencodable folder name becomes
      std::string(kProgram) + "a.jpg out.html",
  };
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  // Written directly because Script only writes into folder_ itself.
  std::ofstream(own + "/wizard.bat", std::ios::binary) << bytes;

  const ScriptResult result = Run(own + "\\wizard.bat");
  EXPECT_EQ(result.done, 1);
  EXPECT_EQ(result.skipped, 4);
  // One convert in all, for the relative second line; none of the refused lines reached the fake.
  ASSERT_EQ(Converts().size(), 1u);
  EXPECT_EQ(processes_.folders.back(), own);           // where ImageMagick reads a name with "?" or "[...]"
  EXPECT_TRUE(fs::exists(Path("g/a\"b\"c/a_t.jpg")));  // line 2, a plain copy
  for (const char* file : {"g/abc/a_t.jpg", "g/a_t.jpg", "g/fold?\?/a_t.jpg", "g/a\"b\"c/out.html", "a_t.jpg"}) {
    EXPECT_FALSE(fs::exists(Path(file))) << file;
  }
  ASSERT_EQ(result.messages.size(), 4u);
  // Comparing find with 0 checks only that the text starts this way; the rest of the message may
  // name the offending argument.
  EXPECT_EQ(MessageText(result.messages[0]).find("line 1: not run: quotes inside an argument"), 0u);
  EXPECT_EQ(MessageText(result.messages[1]), "line 3: not run: climbs out of the script's folder: ..\\a_t.jpg");
  EXPECT_EQ(MessageText(result.messages[2]).find("line 4: not run: not in the script's folder"), 0u);
}

TEST_F(ScriptRunnerTest, SaysOnceThatImageMagickIsMissing) {
  File("a.jpg", JpegHeader(64, 48));
  fs::create_directory(Path("leer"));
  // Two convert lines and one non-convert line, with a search path that points at an empty folder,
  // so FindImageMagick finds no program.
  const std::string path = Script({Preview("a.jpg", "a_t.jpg"), Preview("a.jpg", "a_a.jpg"), "echo fertig"});
  RunScriptOptions options;
  options.searchPath = Path("leer");
  WaitingRunner runner(options);
  // Start returns the reason, and the result still records every line as unrun.
  EXPECT_EQ(runner.Start(path), "ImageMagick is not installed: install the package imagemagick");
  ASSERT_TRUE(runner.Result().has_value());
  const ScriptResult& result = *runner.Result();
  EXPECT_TRUE(result.noImageMagick);
  EXPECT_EQ(result.done, 0);
  // The two convert lines count as failed and the echo line as skipped. There are only two
  // messages, the second for the echo line, so the missing program is not repeated once for each
  // convert line.
  EXPECT_EQ(result.failed, 2);
  EXPECT_EQ(result.skipped, 1);
  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(result.messages[1].line, 3);
  EXPECT_EQ(runner.Failures(), std::vector<std::string>{"line 3: not run: not a convert command: echo"});
  EXPECT_FALSE(fs::exists(Path("a_t.jpg")));
}

TEST_F(ScriptRunnerTest, ReportsAScriptItCannotRead) {
  fs::create_directory(Path("ordner"));
  // The third pair is typed explicitly: its literal path would otherwise deduce a pair of two
  // const char*, which cannot share an initializer list with the std::string pairs.
  for (const auto& [path, reason] : {std::pair{folder_ + "\\fehlt\\wizard.bat", "No such file or directory"},
                                     std::pair{folder_ + "\\ordner", "Is a directory"},
                                     std::pair<std::string, const char*>{"/dev/null", "not a regular file"}}) {
    SCOPED_TRACE(path);
    WaitingRunner runner;
    EXPECT_EQ(runner.Start(path), reason);
    EXPECT_EQ(MessageText(runner.Result()->messages.at(0)), path + ": " + reason);
    EXPECT_TRUE(runner.Failures().empty());
    EXPECT_EQ(runner.Result()->done + runner.Result()->failed, 0);
  }
}

TEST_F(ScriptRunnerTest, FindsConvertBeforeMagick) {
  // "beide" has both programs, "nur-magick" only magick, and "kaputt" a convert that exists but
  // cannot be executed.
  for (const char* file : {"nur-magick/magick", "beide/convert", "beide/magick", "kaputt/convert"}) {
    fs::create_directories(fs::path(Path(file)).parent_path());
    File(file, "#!/bin/sh\n");
    // Mode 0644 leaves the file without execute bits, so the search must skip it.
    chmod(Path(file).c_str(), std::string_view(file) == "kaputt/convert" ? 0644 : 0755);
  }
  EXPECT_EQ(FindImageMagick(Path("nur-magick")), Path("nur-magick/magick"));
  // magick in the first folder loses to convert in the second, so convert is looked for along the
  // whole search path before magick is considered.
  EXPECT_EQ(FindImageMagick(Path("nur-magick") + ":" + Path("beide")), Path("beide/convert"));
  // A non-executable convert and a folder that does not exist both give "", never a path.
  EXPECT_EQ(FindImageMagick(Path("kaputt")), "");
  EXPECT_EQ(FindImageMagick(Path("fehlt")), "");
}

TEST_F(ScriptRunnerTest, RunsSeveralAtOnceWithinTheMemoryCap) {
  std::vector<std::string> whole, preview;
  for (const std::string n : {"1", "2", "3", "4"}) {
    // Without a hint a 12-megapixel picture is decoded in full (about 180 MB); the thumbnail's hint needs 1/64.
    File("g" + n + ".jpg", JpegHeader(4000, 3000));
    // A line with no size option, so the runner can give no decoder hint and must plan for a full
    // decode.
    whole.push_back(std::string(kProgram) + "\"" + folder_ + "\\g" + n + ".jpg\" -strip \"" + folder_ + "\\g" + n +
                    "_a.jpg\"");
    preview.push_back(Preview("g" + n + ".jpg", "g" + n + "_a.jpg"));
  }
  // concurrency and memory go into options_; limit is the mostAtOnce the fake must have seen.
  struct Case {
    const char* name;
    // A reference to whole or preview, which both outlive the loop over the cases.
    const std::vector<std::string>& lines;
    unsigned concurrency;
    uint64_t memory;
    size_t limit;
  };
  // At about 180 MB per full decode, 400,000,000 bytes fit two (360 MB) but not three (540 MB). A
  // cap of 1 byte still allows one convert, and the thumbnail hints let three fit.
  const Case cases[] = {
      {"no cap but the processors", whole, 3, uint64_t{1} << 40, 3},
      {"room for two", whole, 3, 400'000'000, 2},
      {"room for none: still one at a time", whole, 3, 1, 1},
      {"decoder hints need less", preview, 3, 400'000'000, 3},
      {"one processor", whole, 1, uint64_t{1} << 40, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake per case, so mostAtOnce and environment count this run only.
    Fresh();
    options_.concurrency = c.concurrency;
    options_.memory = c.memory;
    const ScriptResult result = Run(Script(c.lines));
    EXPECT_EQ(result.done, 4);
    EXPECT_TRUE(result.AllDone());
    EXPECT_EQ(processes_.mostAtOnce, c.limit);
    // Each convert uses one thread when several run at once; the allocator setting is always asked for.
    EXPECT_EQ(processes_.environment.count("MAGICK_THREAD_LIMIT"), c.concurrency > 1 ? 1u : 0u);
    EXPECT_EQ(processes_.environment.count("GLIBC_TUNABLES"), 1u);
    // The outputs are removed so that the next case makes them again and the existence checks stay
    // meaningful.
    for (const char* file : {"g1_a.jpg", "g2_a.jpg", "g3_a.jpg", "g4_a.jpg"}) {
      EXPECT_TRUE(fs::exists(Path(file))) << file;
      fs::remove(Path(file));
    }
  }
}

TEST_F(ScriptRunnerTest, SeveralScriptsShareOnePoolAndEachGetsItsOwnOutcome) {
  // Three gallery folders: two pictures, one good and one convert refuses, and one whose script is missing.
  const auto preview = [](const std::string& folder, const std::string& name) {
    return std::string(kProgram) + "-size 120x160 \"" + folder + "\\" + name + ".jpg\" -resize 120x120 \"" + folder +
           "\\" + name + "_t.jpg\"";
  };
  std::vector<std::string> paths;
  for (const std::string name : {"one", "two", "three"}) {
    const std::string folder = Path(name);
    fs::create_directory(folder);
    // The third folder gets a path but no wizard.bat, so RunScripts must report a script it cannot
    // read next to two that run.
    if (name == "three") {
      paths.push_back(folder + "\\wizard.bat");
      continue;
    }
    std::string script;
    for (const std::string picture : {"p", "q"}) {
      // The folder and picture names after the header make every picture's bytes differ, so no
      // cached or converted result can stand in for another picture's.
      File(name + "/" + picture + ".jpg", JpegHeader(400, 300) + name + picture);
      script += preview(folder, picture) + "\r\n";
    }
    File(name + "/wizard.bat", script);
    paths.push_back(folder + "\\wizard.bat");
  }
  processes_.program = [this](const std::vector<std::string>& argv) {
    for (const std::string& argument : argv) {
      // Matches the decoder-prefixed input of two/q.jpg, so exactly one line in the second script
      // fails.
      if (argument.ends_with("two/q.jpg")) return FakeEnd{1, 0, "convert: Not a JPEG file"};
    }
    return Convert(argv);
  };
  // Memory is set far above any need, so concurrency alone limits how many converts run at once.
  options_.concurrency = 4;
  options_.memory = uint64_t{1} << 40;
  options_.cacheFolder = Path("cache");
  std::vector<ScriptProgress> steps;
  const std::vector<ScriptResult> results = RunScripts(
      paths, options_, [&](const ScriptProgress& p) { steps.push_back(p); }, processes_, files_);

  // One result per path, in the order given, even for the script that could not be read.
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].done, 2);
  EXPECT_TRUE(results[0].AllDone());
  EXPECT_EQ(results[1].done, 1);
  EXPECT_EQ(results[1].failed, 1);
  ASSERT_EQ(results[1].messages.size(), 1u);
  EXPECT_EQ(MessageText(results[1].messages[0]), "line 2, q_t.jpg: convert: Not a JPEG file");
  ASSERT_EQ(results[2].messages.size(), 1u);
  EXPECT_EQ(results[2].messages[0].line, 0);
  EXPECT_EQ(results[2].done + results[2].failed, 0);
  for (const char* made : {"one/p_t.jpg", "one/q_t.jpg", "two/p_t.jpg"}) EXPECT_TRUE(fs::exists(Path(made))) << made;
  EXPECT_FALSE(fs::exists(Path("two/q_t.jpg")));
  // The four lines of two folders ran at once; ImageMagick was asked its version and limits once for all.
  EXPECT_EQ(processes_.mostAtOnce, 4u);
  // Version and limits are asked once for the whole set of scripts, not once per script.
  EXPECT_EQ(std::ranges::count_if(processes_.started, [](const auto& argv) { return Has(argv, "%[version]"); }), 1);
  EXPECT_EQ(std::ranges::count_if(processes_.started, [](const auto& argv) { return Has(argv, "-list"); }), 1);

  // Progress counts over the whole, and names each line's script.
  ASSERT_FALSE(steps.empty());
  int scriptsDone = 0;
  for (const ScriptProgress& step : steps) {
    // Totals over all scripts: four lines and four pictures in the two readable scripts, three
    // scripts in all.
    EXPECT_EQ(step.lines, 4);
    EXPECT_EQ(step.pictures, 4);
    EXPECT_EQ(step.scripts, 3);
    EXPECT_GE(step.scriptsDone, scriptsDone);
    scriptsDone = step.scriptsDone;
    // Only scripts 0 and 1 have lines, so no step names script 2.
    ASSERT_LT(step.script, 2u);
  }
  // The missing script has nothing to wait for: done from the start.
  EXPECT_EQ(steps.front().scriptsDone, 1);
  EXPECT_EQ(steps.back().linesDone, 4);
  EXPECT_EQ(steps.back().picturesDone, 4);
  EXPECT_EQ(steps.back().scriptsDone, 3);
  const auto ended = [&](size_t script) {
    return std::ranges::count_if(steps, [&](const ScriptProgress& p) { return !p.started && p.script == script; });
  };
  EXPECT_EQ(ended(0), 2);
  EXPECT_EQ(ended(1), 2);

  // A stop ends every script: what did not end counts as not done in its own script.
  for (const char* made : {"one/p_t.jpg", "one/q_t.jpg", "two/p_t.jpg"}) fs::remove(Path(made));
  fs::remove_all(Path("cache"));
  Fresh();
  options_.concurrency = 1;
  // Counting ends: the version query, the limits query and one picture end before the stop. With
  // concurrency 1, the first script gets one picture done and one not done, and the second gets
  // none done.
  processes_.stopAfter = 3;  // the version, the limits and one picture
  const std::vector<ScriptResult> stopped = RunScripts(paths, options_, {}, processes_, files_);
  EXPECT_TRUE(stopped[0].stopped);
  EXPECT_TRUE(stopped[1].stopped);
  EXPECT_EQ(stopped[0].done + stopped[0].notDone, 2);
  EXPECT_EQ(stopped[0].done, 1);
  EXPECT_EQ(stopped[1].notDone, 2);
  // A stop without a stopSignal set ends converts with SIGTERM, and the result records it.
  EXPECT_EQ(stopped[1].signal, SIGTERM);
  for (const char* folder : {"one", "two"}) {
    for (const auto& entry : fs::directory_iterator(Path(folder))) {
      EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
    }
  }
}

TEST_F(ScriptRunnerTest, ConvertWritesAHiddenNameThatBecomesThePictureOnlyOnSuccess) {
  File("gross.jpg", JpegHeader(4000, 3000));
  File("gross.JPG", JpegHeader(4000, 3000));
  const std::string in = "jpeg:" + Path("gross.jpg");
  // Writes a part of the picture to the first output, so each case also shows that a hidden file
  // left by a failing convert is removed.
  const auto write = [](const std::vector<std::string>& argv) {
    std::ofstream(Outputs(argv).front(), std::ios::binary) << "teil";
  };
  struct Case {
    std::string line;
    std::function<FakeEnd(const std::vector<std::string>&)> end;
    // Empty for cases whose argv is not checked.
    std::vector<std::string> arguments;  // the last one, the hidden name, is checked apart
    const char* output;
    std::string message;
  };
  // What the runner makes of the thumbnail line for a 4000x3000 picture: the hint at the
  // thumbnail's size and the exact 4:3 result size.
  const std::vector<std::string> previewArguments = {"-size",   "120x160",
                                                     "-define", "jpeg:size=120x160",
                                                     in,        "-resize",
                                                     "120x90!", "+profile",
                                                     "*",       Path(".gross_t.jpg.quillmora-tmp-*.jpg")};
  // The second case has a 640x480 frame on 4000x3000: hint 1280x960, exact size "640x480!". Its
  // upper-case extension stays in both the output and the hidden name.
  const Case cases[] = {
      {Preview("gross.jpg", "gross_t.jpg"),
       [&](const std::vector<std::string>& argv) {
         write(argv);
         return FakeEnd{};
       },
       previewArguments, "gross_t.jpg", ""},
      // The resize line's hint at twice the size, and the exact size a full decode gives.
      {std::string(kProgram) + "-resize 640x480 \"" + folder_ + "\\gross.JPG\" \"" + folder_ + "\\gross_a.JPG\"",
       [&](const std::vector<std::string>& argv) {
         write(argv);
         return FakeEnd{};
       },
       {"-resize", "640x480!", "-define", "jpeg:size=1280x960", "jpeg:" + Path("gross.JPG"),
        Path(".gross_a.JPG.quillmora-tmp-*.JPG")},
       "gross_a.JPG",
       ""},
      // Its message names the picture by its own name, never the hidden one.
      {Preview("gross.jpg", "gross_t.jpg"),
       [&](const std::vector<std::string>& argv) {
         write(argv);
         // The message names the hidden file, and the runner must show it under gross_t.jpg's path
         // with the trailing newline dropped.
         return FakeEnd{1, 0, "convert: kaputt " + Outputs(argv).front() + "\n"};
       },
       previewArguments, nullptr, "convert: kaputt " + Path("gross_t.jpg")},
      {Preview("gross.jpg", "gross_t.jpg"),
       [&](const std::vector<std::string>& argv) {
         write(argv);
         // A signal with no message gives only the signal sentence; with a message, as in the next
         // case, the two are joined by a newline.
         return FakeEnd{0, 9, ""};
       },
       {},
       nullptr,
       "convert was ended by signal 9"},
      {Preview("gross.jpg", "gross_t.jpg"),
       [&](const std::vector<std::string>& argv) {
         write(argv);
         return FakeEnd{0, 9, "convert: halb\n"};
       },
       {},
       nullptr,
       "convert: halb\nconvert was ended by signal 9"},
      {Preview("gross.jpg", "gross_t.jpg"),
       [](const std::vector<std::string>&) {
         // A non-zero exit with no message and no output gives the exit status sentence.
         return FakeEnd{2, 0, ""};
       },
       {},
       nullptr,
       "convert ended with exit status 2"},
      {Preview("gross.jpg", "gross_t.jpg"),
       [](const std::vector<std::string>&) { return FakeEnd{}; },
       {},
       nullptr,
       "convert wrote no output file"},
      // A picture of several frames (a GIF named .jpg) comes out as NAME-0.EXT, NAME-1.EXT.
      {Preview("gross.jpg", "gross_t.jpg"),
       [](const std::vector<std::string>& argv) {
         // The frames are named after the hidden name with its four-character ".jpg" removed, so
         // they too start with "."; the Hidden check shows the runner removes them, not only the
         // name it expected.
         const std::string out = Outputs(argv).front();
         for (const char* frame : {"-0.jpg", "-1.jpg"}) {
           std::ofstream(out.substr(0, out.size() - 4) + frame, std::ios::binary) << "x";
         }
         return FakeEnd{};
       },
       {},
       nullptr,
       "convert wrote no output file"},
  };
  std::set<std::string> hiddenNames;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " / " + c.message);
    Fresh();
    // The limits question is answered with an empty success. Every other process goes to the
    // case's end function.
    processes_.program = [&](const std::vector<std::string>& argv) {
      return Has(argv, "-list") ? FakeEnd{} : c.end(argv);
    };
    const ScriptResult result = Run(Script({c.line}));
    const std::vector<std::vector<std::string>> converts = Converts();
    ASSERT_EQ(converts.size(), 1u);
    // The program is dropped from the copy; it is checked against kConvert on its own.
    std::vector<std::string> arguments(converts[0].begin() + 1, converts[0].end());
    EXPECT_EQ(converts[0][0], kConvert);
    hiddenNames.insert(arguments.back());
    if (!c.arguments.empty()) {
      ASSERT_EQ(arguments.size(), c.arguments.size());
      const std::string pattern = c.arguments.back();
      const std::string hidden = arguments.back();
      // The hidden name's middle part is different in each run, so only the text before and after
      // the "*" of the pattern is compared.
      EXPECT_TRUE(hidden.starts_with(pattern.substr(0, pattern.find('*'))) &&
                  hidden.ends_with(pattern.substr(pattern.find('*') + 1)))
          << hidden;
      arguments.pop_back();
      EXPECT_EQ(arguments, std::vector<std::string>(c.arguments.begin(), c.arguments.end() - 1));
    }
    EXPECT_TRUE(Hidden().empty());
    for (const char* file : {"gross_t.jpg", "gross_a.JPG"}) {
      // Only the case's named output may exist, and both names are removed so the next case starts
      // with neither.
      const bool expected = c.output && std::string_view(c.output) == file;
      EXPECT_EQ(fs::exists(Path(file)), expected) << file;
      fs::remove(Path(file));
    }
    if (c.output) {
      EXPECT_TRUE(result.AllDone());
    } else {
      EXPECT_EQ(result.failed, 1);
      ASSERT_EQ(result.messages.size(), 1u);
      EXPECT_EQ(result.messages[0].text, c.message);
    }
  }
  // Each run has hidden names of its own, so that a convert left over from another run never writes into them.
  EXPECT_EQ(hiddenNames.size(), std::size(cases));
}

TEST_F(ScriptRunnerTest, AConvertThatCannotStartFailsItsLineAndTheOthersGoOn) {
  for (const char* name : {"a.jpg", "b.jpg"}) File(name, JpegHeader(40, 30));
  // A non-empty text makes the fake refuse to start that process and reports the text as the start
  // failure; an empty text lets it run.
  processes_.refuse = [](const std::vector<std::string>& argv) {
    for (const std::string& argument : argv) {
      if (argument.ends_with("/a.jpg")) return std::string("cannot start convert: Too many open files");
    }
    return std::string();
  };
  const ScriptResult result = Run(Script({Preview("a.jpg", "a_t.jpg"), Preview("b.jpg", "b_t.jpg")}));
  EXPECT_EQ(result.done, 1);
  EXPECT_EQ(result.failed, 1);
  ASSERT_EQ(result.messages.size(), 1u);
  // The start failure is reported like an exit message: prefixed with the script line and the
  // picture it should have made.
  EXPECT_EQ(MessageText(result.messages[0]), "line 1, a_t.jpg: cannot start convert: Too many open files");
  EXPECT_TRUE(fs::exists(Path("b_t.jpg")));
}

TEST_F(ScriptRunnerTest, APictureConvertWarnedAboutIsMadeReportedAndNeverCached) {
  // A truncated JPEG: convert makes the picture, its lower part grey, and says so.
  File("a.jpg", JpegHeader(400, 300));
  // Every picture convert succeeds but also writes a message. The runner keeps the picture and
  // files the text as a warning, not as a failure.
  processes_.program = [this](const std::vector<std::string>& argv) {
    FakeEnd end = Convert(argv);
    if (!Outputs(argv).empty()) end.message = "convert: Premature end of JPEG file `" + Path("a.jpg") + "'\n";
    return end;
  };
  // Saved because Fresh replaces the fake's program before each rerun.
  const auto program = processes_.program;
  std::vector<ScriptProgress> steps;
  const ScriptResult result =
      Run(Script({Preview("a.jpg", "a_t.jpg")}), [&](const ScriptProgress& p) { steps.push_back(p); });
  EXPECT_EQ(result.done, 1);
  EXPECT_TRUE(result.AllDone());
  EXPECT_TRUE(fs::exists(Path("a_t.jpg")));
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(WarningText(result.warnings[0]),
            "line 1, a_t.jpg: warning: convert: Premature end of JPEG file `" + Path("a.jpg") + "'");
  // The warned picture counts among the done ones, noted in brackets in the summary.
  EXPECT_EQ(SummaryText(result), "1 done (1 with warnings), 0 failed, 0 skipped");
  ASSERT_FALSE(steps.empty());
  EXPECT_TRUE(steps.back().ok);
  EXPECT_TRUE(steps.back().warning);

  // The cache keeps no picture convert warned about: every rerun converts it again and warns again.
  options_.cacheFolder = Path("cache");
  // Two reruns: if the first had stored the warned picture, the second would report it as cached.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Fresh();
    processes_.program = program;
    fs::remove(Path("a_t.jpg"));
    const ScriptResult again = Run(Script({Preview("a.jpg", "a_t.jpg")}));
    EXPECT_EQ(again.done, 1);
    EXPECT_EQ(again.cached, 0);
    EXPECT_EQ(again.warnings.size(), 1u);
  }
}

TEST_F(ScriptRunnerTest, AStopEndsTheRunningConvertsAndLeavesNoHalfWrittenPicture) {
  // Each convert writes a part of its picture at once, as a convert of a large photo does, and is still running
  // when the stop comes after the first one ended.
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) File(name, JpegHeader(4000, 3000));
  options_.concurrency = 2;
  options_.memory = uint64_t{1} << 40;
  Fresh();
  // Used here only for its side effect: at each start the partial picture is written to the hidden
  // names. The empty return then lets the start go on.
  processes_.refuse = [](const std::vector<std::string>& argv) {
    for (const std::string& output : Outputs(argv)) std::ofstream(output, std::ios::binary) << "teil";
    return std::string();
  };
  // After two processes end, the limits query and a's convert, the fake stops while b's convert is
  // still running.
  processes_.stopAfter = 2;  // ImageMagick's limits are asked first
  processes_.stopSignal = SIGHUP;
  const ScriptResult result = Run(Script({Preview("a.jpg", "a_t.jpg"), Preview("b.jpg", "b_t.jpg"),
                                          Preview("c.jpg", "c_t.jpg"), Preview("d.jpg", "d_t.jpg")}));
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.signal, SIGHUP);
  EXPECT_FALSE(result.superseded);  // no newer run waits for the folder
  EXPECT_EQ(result.done, 1);
  EXPECT_EQ(result.notDone, 3);
  // Only b's convert was running when the stop came and had to be ended; c and d were never
  // started.
  EXPECT_EQ(processes_.endedByStop.size(), 1u);
  EXPECT_EQ(Converts().size(), 2u);  // the other two never started
  EXPECT_EQ(SummaryText(result), "1 done, 0 failed, 0 skipped, 3 not done: stopped");
  EXPECT_TRUE(Hidden().empty());
  EXPECT_TRUE(fs::exists(Path("a_t.jpg")));
  for (const char* file : {"b_t.jpg", "c_t.jpg", "d_t.jpg"}) EXPECT_FALSE(fs::exists(Path(file))) << file;

  // A stop before anything ran starts nothing.
  Fresh();
  // Stopped before the run, so not even the limits question is asked.
  processes_.Stop();
  fs::remove(Path("a_t.jpg"));
  const ScriptResult early = Run(Script({Preview("a.jpg", "a_t.jpg")}));
  EXPECT_TRUE(early.stopped);
  EXPECT_EQ(early.notDone, 1);
  EXPECT_TRUE(processes_.started.empty());
  EXPECT_FALSE(fs::exists(Path("a_t.jpg")));
}

TEST_F(ScriptRunnerTest, ARerunCopiesFromTheCacheWhatDidNotChangeAndConvertsTheRest) {
  File("a.jpg", JpegHeader(200, 150) + "a");
  File("b.jpg", JpegHeader(160, 120) + "b");
  const auto script = [this](const std::string& frame, const std::string& copyright) {
    return Script({Preview("a.jpg", "a_t.jpg"), StampedCopy("a.jpg", "a_a.jpg", frame, copyright),
                   Preview("b.jpg", "b_t.jpg"), StampedCopy("b.jpg", "b_a.jpg", frame, copyright)});
  };
  const std::vector<std::string> derived = {"a_t.jpg", "a_a.jpg", "b_t.jpg", "b_a.jpg"};
  options_.cacheFolder = Path("cache");
  struct Step {
    const char* name;
    std::function<std::string()> prepare;  // returns the script
    // How many of the four pictures this step expects to come from the cache.
    int cached;
  };
  const Step steps[] = {
      {"the first run converts everything", [&] { return script("80x60", "Anna"); }, 0},
      {"a rerun with nothing changed copies everything", [&] { return script("80x60", "Anna"); }, 4},
      {"other bytes in a picture, its size and time kept: its lines convert again",
       [&] {
         // Same size and same modification time, but different bytes: the cache must tell changed
         // bytes apart, so a.jpg's two lines convert again while b.jpg's two are copied.
         const fs::file_time_type time = fs::last_write_time(Path("a.jpg"));
         File("a.jpg", JpegHeader(200, 150) + "A");
         fs::last_write_time(Path("a.jpg"), time);
         return script("80x60", "Anna");
       },
       2},
      {"another width: the copies", [&] { return script("64x48", "Anna"); }, 2},
      {"another copyright: the copies", [&] { return script("64x48", "Ben"); }, 2},
      {"damaged entries are converted again",
       [&] {
         for (const auto& entry : fs::directory_iterator(Path("cache"))) {
           // One byte is appended to every cache entry; damaged entries are converted again rather
           // than copied, and the step after shows they are stored again.
           std::ofstream(entry.path(), std::ios::binary | std::ios::app) << "x";
         }
         return script("64x48", "Ben");
       },
       0},
      {"and stored again", [&] { return script("64x48", "Ben"); }, 4},
      {"another ImageMagick: everything again",
       [&] {
         // The fake still answers the same version text, so only the changed program path sets
         // these entries apart, and nothing is copied.
         options_.program = "/opt/other/convert";
         return script("64x48", "Ben");
       },
       0},
  };
  std::map<std::string, std::string> before;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const std::string& name : derived) fs::remove(Path(name));
    // Prepare runs before Fresh, so changes it makes to options_ or files hold for this run.
    const std::string path = step.prepare();
    Fresh();
    int endedAtOnce = 0;
    bool anyStarted = false;
    const ScriptResult result = Run(path, [&](const ScriptProgress& p) {
      anyStarted = anyStarted || p.started;
      // Counts ends seen before any start. Only cached pictures can end that early, so the count
      // must equal the cached number.
      if (!p.started && !anyStarted) ++endedAtOnce;
    });
    EXPECT_TRUE(result.AllDone()) << (result.messages.empty() ? "" : result.messages[0].text);
    // Any hint must be the font hint; hints[0] on the right is evaluated only when the check
    // fails, which cannot happen for an empty list.
    EXPECT_TRUE(result.hints.empty() || result.hints[0].starts_with("no Arial")) << result.hints[0];
    EXPECT_EQ(result.cached, step.cached);
    // A cached picture counts as done at once, before any convert starts, and none starts for it.
    EXPECT_EQ(endedAtOnce, step.cached);
    size_t outputs = 0;
    for (const auto& argv : Converts()) outputs += Outputs(argv).size();
    // Converted pictures are the four minus the cached ones; the Outputs sizes are added up
    // because one convert may write two.
    EXPECT_EQ(outputs, 4u - static_cast<size_t>(step.cached));
    for (const std::string& name : derived) {
      struct stat made {};
      // st_nlink of 1 shows a separate file, not a hard link into the cache folder.
      ASSERT_EQ(stat(Path(name).c_str(), &made), 0) << name;
      // A copy, not a link: editing the picture cannot spoil the store.
      EXPECT_EQ(made.st_nlink, 1u) << name;
    }
    // When all four were copied, their bytes must equal the previous step's results.
    if (step.cached == 4) {
      for (const std::string& name : derived) EXPECT_EQ(ReadWholeFile(Path(name)), before[name]) << name;
    }
    for (const std::string& name : derived) before[name] = ReadWholeFile(Path(name));
  }
  EXPECT_TRUE(Hidden().empty());
  Fresh();
  // The cache numbers appear in the summary in brackets after the done count.
  EXPECT_EQ(SummaryText(Run(script("64x48", "Ben"))), "4 done (4 from the cache), 0 failed, 0 skipped");
}

TEST_F(ScriptRunnerTest, AGalleryRerunKeepsWhatItsRecordVouchesForAndEndsAsAFullRunDoes) {
  options_.cacheFolder = Path("cache");
  // The record folder is given only to the keeping runs; a full run gets neither record nor cache.
  options_.recordFolder = Path("state");
  fs::create_directory(Path("g"));
  GalleryFields fields;
  fields.CopyrightTxt = "Anna";
  fields.Bildbreite = "200";
  fields.Anpassen = true;
  std::map<std::string, std::string> photos = {{"a.jpg", JpegHeader(400, 300) + "a"},
                                               {"b.jpg", JpegHeader(300, 400) + "b"},
                                               {"c.jpg", JpegHeader(640, 480) + "c"}};
  // Reads every derived picture of a folder, whatever its suffix, so both the resized and the
  // stamped kind of copy are compared.
  const auto derived = [](const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with("_t.jpg") || name.ends_with("_a.jpg") || name.ends_with("_c.jpg")) {
        files[name] = ReadWholeFile(entry.path());
      }
    }
    return files;
  };
  // The gallery run and its conversion in `name`; with `keep` as the user's runs go, else as a full run: every
  // derived picture deleted and converted, no cache.
  const auto galleryRun = [&](const std::string& name, bool keep) {
    fs::create_directories(Path(name));
    for (const auto& entry : fs::directory_iterator(Path(name))) {
      // Removes .jpg files that are neither current photos nor derived pictures, such as a photo
      // taken out of the set; derived pictures stay, so deleting them is left to the run.
      if (entry.path().extension() == ".jpg" && !photos.contains(entry.path().filename().string()) &&
          !derived(Path(name)).contains(entry.path().filename().string())) {
        fs::remove(entry.path());
      }
    }
    for (const auto& [photo, bytes] : photos) {
      // With keep, unchanged photos are not rewritten, so their times and bytes stay as the record
      // saw them.
      if (!keep || ReadWholeFile(Path(name + "/" + photo)) != bytes) File(name + "/" + photo, bytes);
    }
    RealFileSystem galleryFiles;
    // The starter only collects the script that GalleryRun hands to it, and this run then runs
    // that script itself.
    KeepingStarter starter(keep ? options_ : RunScriptOptions{});
    GalleryFields own = fields;
    own.Verzeichnis = Path(name);
    Bilderliste pictures;
    const GalleryResult gallery = GalleryRun(galleryFiles, starter, own, pictures);
    EXPECT_TRUE(gallery.report.Succeeded());
    // A new fake just before the run, so Converts counts only this gallery's converts; the loop
    // counts them before the full run resets the fake again.
    Fresh();
    RunScriptOptions options = keep ? options_ : RunScriptOptions{};
    // Both kinds of run use the same program path, so their outputs compare byte for byte.
    options.program = options_.program;
    return RunScript(starter.script, options, {}, processes_, files_);
  };
  const auto identities = [&] {
    std::map<std::string, std::string> identity;
    // File identities are compared before and after a run, to find pictures left untouched,
    // neither written nor deleted.
    for (const auto& [name, bytes] : derived(Path("g"))) identity[name] = FileIdentity(Path("g/" + name));
    return identity;
  };
  struct Step {
    const char* name;
    std::function<void()> change;
    // The number of pictures the rerun must convert; the rest of its done lines must come from the
    // cache.
    int converts;
    std::set<std::string> untouched;  // derived pictures left as they were: not written, not deleted
  };
  // The six derived pictures of three photos when copies are resized; the last steps use the "_c"
  // names instead.
  const std::set<std::string> all = {"a_t.jpg", "a_a.jpg", "b_t.jpg", "b_a.jpg", "c_t.jpg", "c_a.jpg"};
  const Step steps[] = {
      {"the first run converts everything", [] {}, 6, {}},
      {"a rerun with nothing changed converts and writes nothing", [] {}, 0, all},
      {"nor with the cache emptied", [&] { fs::remove_all(Path("cache")); }, 0, all},
      {"a photo changed: its pictures",
       [&] { photos["a.jpg"] = JpegHeader(400, 300) + "A"; },
       2,
       {"b_t.jpg", "b_a.jpg", "c_t.jpg", "c_a.jpg"}},
      // a.jpg and c.jpg make their two pictures from one decode, so their thumbnails go with their copies; the
      // upright b.jpg makes each alone.
      {"another width: the resized copies, with the thumbnails made with them",
       [&] { fields.Bildbreite = "160"; },
       5,
       {"b_t.jpg"}},
      {"a picture the user wrote over is made again",
       [&] { File("g/b_t.jpg", "the user's own"); },
       1,
       {"a_t.jpg", "a_a.jpg", "b_a.jpg", "c_t.jpg", "c_a.jpg"}},
      {"a photo removed: its pictures go",
       [&] { photos.erase("c.jpg"); },
       0,
       {"a_t.jpg", "a_a.jpg", "b_t.jpg", "b_a.jpg"}},
      {"resizing turned off: the resized copies go, the stamped ones come, a.jpg's thumbnail now alone",
       [&] { fields.Anpassen = false; },
       3,
       {"b_t.jpg"}},
      {"a damaged record keeps nothing: all from the cache",
       [&] {
         // One byte is appended to each record file. The damaged record vouches for nothing, so
         // every picture is written again, but all six come from the cache.
         for (const auto& entry : fs::directory_iterator(Path("state"))) {
           std::ofstream(entry.path(), std::ios::app) << "x";
         }
       },
       0,
       {}},
      {"and then nothing again", [] {}, 0, {"a_t.jpg", "a_c.jpg", "b_t.jpg", "b_c.jpg"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    // Identities are taken after the step's change, so a picture the change itself wrote over is
    // judged by its new state.
    const std::map<std::string, std::string> before = identities();
    const ScriptResult result = galleryRun("g", true);
    EXPECT_TRUE(result.AllDone()) << (result.messages.empty() ? "" : MessageText(result.messages[0]));
    size_t outputs = 0;
    for (const auto& argv : Converts()) outputs += Outputs(argv).size();
    EXPECT_EQ(outputs, static_cast<size_t>(step.converts));
    // Every done line that was not converted must have been copied from the cache.
    EXPECT_EQ(result.cached, result.done - step.converts);
    std::set<std::string> untouched;
    for (const auto& [name, identity] : identities()) {
      if (before.contains(name) && before.at(name) == identity) untouched.insert(name);
    }
    EXPECT_EQ(untouched, step.untouched);
    // Byte for byte what a full run makes.
    fs::remove_all(Path("full"));
    const ScriptResult full = galleryRun("full", false);
    EXPECT_TRUE(full.AllDone());
    // The derived pictures of the kept folder must equal those of a folder made from scratch,
    // whatever was kept or copied.
    EXPECT_EQ(derived(Path("g")), derived(Path("full")));
    for (const auto& entry : fs::directory_iterator(Path("g"))) {
      EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
    }
  }
}

TEST_F(ScriptRunnerTest, ACacheThatCannotBeWrittenOrAnImageMagickWithoutAVersionConvertsEverything) {
  File("a.jpg", JpegHeader(200, 150));
  File("b.jpg", JpegHeader(200, 150));
  // A plain file named "cache" blocks making the folder Path("cache")/quillmora, so the first case
  // cannot write its cache.
  File("cache", "a file where the cache's folder would be");
  const std::string path = Script({Preview("a.jpg", "a_t.jpg"), Preview("b.jpg", "b_t.jpg")});
  struct Case {
    const char* name;
    std::string cacheFolder;
    std::string version;  // the fake's answer to the version question
    std::string hintStart;
    std::string hintEnd;
  };
  const Case cases[] = {
      {"the cache's folder cannot be made", Path("cache") + "/quillmora", "ImageMagick 6.9",
       "the conversion cache " + Path("cache") + "/quillmora cannot be written", ": converted without storing"},
      {"no version", Path("store"), "convert: unknown format",
       "the conversion cache is not used: ImageMagick gave no version: convert: unknown format", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options_.cacheFolder = c.cacheFolder;
    // Two runs each: since nothing was stored in the first, the second converts everything again
    // and gives the same single hint.
    for (int run = 0; run < 2; ++run) {
      Fresh();
      // c is captured by reference, so each case gives its own answer to the version question.
      processes_.program = [&](const std::vector<std::string>& argv) {
        return Has(argv, "%[version]") ? FakeEnd{0, 0, c.version} : Convert(argv);
      };
      const ScriptResult result = Run(path);
      EXPECT_TRUE(result.AllDone());
      EXPECT_EQ(result.done, 2);
      EXPECT_EQ(result.cached, 0);
      ASSERT_EQ(result.hints.size(), 1u);
      EXPECT_TRUE(result.hints[0].starts_with(c.hintStart)) << result.hints[0];
      EXPECT_TRUE(result.hints[0].ends_with(c.hintEnd)) << result.hints[0];
    }
  }
}

// A 1600x1200 picture whose thumbnail and stamped copy, with concurrency 1, go to one convert with
// two outputs.
TEST_F(ScriptRunnerTest, AThumbnailAndACopyOfOnePictureComeFromOneDecode) {
  File("p.jpg", JpegHeader(1600, 1200));
  options_.concurrency = 1;
  std::vector<ScriptProgress> steps;
  const ScriptResult result = Run(Script({Preview("p.jpg", "p_t.jpg"), StampedCopy("p.jpg", "p_a.jpg", "640x480")}),
                                  [&](const ScriptProgress& p) { steps.push_back(p); });
  EXPECT_TRUE(result.AllDone());
  EXPECT_EQ(result.done, 2);
  ASSERT_EQ(Converts().size(), 1u);
  EXPECT_EQ(Outputs(Converts()[0]).size(), 2u);
  EXPECT_TRUE(fs::exists(Path("p_t.jpg")));
  EXPECT_TRUE(fs::exists(Path("p_a.jpg")));
  // Still reported by line: both start, both end.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps.back().linesDone, 2);
  // Both lines are of one picture, so only one picture counts as done.
  EXPECT_EQ(steps.back().picturesDone, 1);
}

TEST_F(ScriptRunnerTest, AFailedSharedDecodeNamesBothLines) {
  File("p.jpg", JpegHeader(4000, 3000));
  // The version and limits questions succeed with no text. Each picture convert fails with one
  // message line per hidden output.
  processes_.program = [](const std::vector<std::string>& argv) {
    if (Outputs(argv).empty()) return FakeEnd{};
    std::string message;
    for (const std::string& output : Outputs(argv)) message += "convert: cannot write `" + output + "'\n";
    return FakeEnd{1, 0, message};
  };
  const ScriptResult result = Run(Script({Preview("p.jpg", "p_t.jpg"), StampedCopy("p.jpg", "p_a.jpg", "640x480")}));
  // The joined convert's single failure fails both of its lines.
  EXPECT_EQ(result.failed, 2);
  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(result.messages[0].file, "p_t.jpg");
  EXPECT_EQ(result.messages[1].file, "p_a.jpg");
  for (const ScriptMessage& message : result.messages) {
    // Every message gets the whole convert text with the hidden names replaced, so each one also
    // names p_t.jpg's real path.
    EXPECT_EQ(message.text.find("quillmora-tmp"), std::string::npos) << message.text;
    EXPECT_NE(message.text.find(Path("p_t.jpg")), std::string::npos) << message.text;
  }
  EXPECT_TRUE(Hidden().empty());
}

TEST_F(ScriptRunnerTest, PicturesJoinedInOneConvertRunAloneWhenTheJoinedOneFailsOrSaysAnything) {
  // Eight pictures with a thumbnail and a stamped copy each: sixteen lines that the runner may
  // join into fewer converts.
  const int pictures = 8;
  const auto name = [](int n, const char* suffix) { return "p" + std::to_string(n) + suffix; };
  std::vector<std::string> lines;
  for (int n = 1; n <= pictures; ++n) {
    File(name(n, ".jpg"), JpegHeader(800, 600));
    lines.push_back(Preview(name(n, ".jpg"), name(n, "_t.jpg")));
    lines.push_back(StampedCopy(name(n, ".jpg"), name(n, "_a.jpg"), "320x240"));
  }
  // Picture 3 spoils any convert that reads it: it fails, or it warns.
  const auto readsThird = [](const std::vector<std::string>& argv) {
    return std::any_of(argv.begin(), argv.end(), [](const std::string& a) { return a.ends_with("/p3.jpg"); });
  };
  struct Case {
    const char* name;
    FakeEnd third;
    // The start failure text for joined converts, those with more than two outputs; empty means
    // every start is allowed.
    std::string refused;  // a joined command line the system refuses to start
    int failed;
    int warned;
  };
  const Case cases[] = {
      {"all sound", {}, "", 0, 0},
      {"a picture convert cannot read", {1, 0, "convert: Not a JPEG file `" + Path("p3.jpg") + "'"}, "", 2, 0},
      {"a truncated picture", {0, 0, "convert: Premature end of JPEG file `" + Path("p3.jpg") + "'"}, "", 0, 2},
      {"a command line too long for the system", {}, "cannot start convert: Argument list too long", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 1; n <= pictures; ++n) {
      fs::remove(Path(name(n, "_t.jpg")));
      fs::remove(Path(name(n, "_a.jpg")));
    }
    Fresh();
    options_.concurrency = 1;
    processes_.program = [&](const std::vector<std::string>& argv) {
      FakeEnd end = Convert(argv);
      if (readsThird(argv)) {
        if (c.third.code != 0) {
          // On failure every output of that convert is removed, including other pictures', so they
          // must be made again for the existence checks below to pass.
          for (const std::string& output : Outputs(argv)) fs::remove(output);
        }
        end.code = c.third.code;
        end.message = c.third.message;
      }
      return end;
    };
    processes_.refuse = [&](const std::vector<std::string>& argv) {
      // More than two outputs means more than one picture's pair, so only joined converts can be
      // refused.
      return Outputs(argv).size() > 2 ? c.refused : std::string();
    };
    const ScriptResult result = Run(Script(lines));
    EXPECT_EQ(result.done, 2 * pictures - c.failed);
    EXPECT_EQ(result.failed, c.failed);
    EXPECT_EQ(result.warnings.size(), static_cast<size_t>(c.warned));
    // Messages and warnings must name only the third picture's files, never a sound picture that
    // merely shared its convert.
    for (const ScriptMessage& message : result.messages) EXPECT_TRUE(message.file.starts_with("p3_")) << message.file;
    for (const ScriptMessage& warning : result.warnings) EXPECT_TRUE(warning.file.starts_with("p3_")) << warning.file;
    for (int n = 1; n <= pictures; ++n) {
      // Skipped only when the third picture failed; a warned third picture must still have both
      // files.
      if (n == 3 && c.failed > 0) continue;
      for (const char* suffix : {"_t.jpg", "_a.jpg"}) EXPECT_TRUE(fs::exists(Path(name(n, suffix)))) << n << suffix;
    }
    // Joined where all went well; the third picture alone after a joined convert that failed or warned; every
    // picture alone where the joined command line could not start.
    size_t joined = 0, thirdAlone = 0;
    for (const auto& argv : Converts()) {
      joined += Outputs(argv).size() > 2 ? 1 : 0;
      thirdAlone += Outputs(argv).size() == 2 && readsThird(argv) ? 1 : 0;
    }
    if (c.refused.empty()) {
      EXPECT_GT(joined, 0u);
    } else {
      EXPECT_EQ(joined, 0u);
      // Where joining could not start, every picture ran alone: eight converts of two outputs
      // each.
      EXPECT_EQ(Converts().size(), static_cast<size_t>(pictures));
    }
    if (c.failed == 0 && c.warned == 0 && c.refused.empty()) {
      EXPECT_LT(Converts().size(), static_cast<size_t>(pictures));
      EXPECT_EQ(thirdAlone, 0u);
    } else {
      // Failing or warning, the third picture gets exactly one convert on its own. With a refused
      // join it is alone like every other picture.
      EXPECT_EQ(thirdAlone, 1u);
    }
    EXPECT_TRUE(Hidden().empty());
  }
}

TEST_F(ScriptRunnerTest, APictureChangedDuringItsConversionIsNeverStoredUnderItsEarlierBytesKey) {
  // Both files start with the same header, so only their trailing bytes tell red from blue.
  File("a.jpg", JpegHeader(64, 48) + "red");
  File("swap", JpegHeader(64, 48) + "blue");
  options_.cacheFolder = Path("cache");
  // A convert before which the red photo is replaced by a blue one, as a user may do while a gallery converts.
  processes_.program = [this](const std::vector<std::string>& argv) {
    // The exists check makes the swap happen once, just before the first picture convert, after
    // the runner has read a.jpg's bytes for the key.
    if (!Outputs(argv).empty() && fs::exists(Path("swap"))) fs::rename(Path("swap"), Path("a.jpg"));
    return Convert(argv);
  };
  const std::string script = Script({Preview("a.jpg", "a_t.jpg")});
  ScriptResult result = Run(script);
  EXPECT_TRUE(result.AllDone());
  // Convert writes the input's bytes followed by "|", so "blue|" shows which photo the thumbnail
  // was made from.
  EXPECT_TRUE(ReadWholeFile(Path("a_t.jpg")).find("blue|") != std::string::npos);

  // The red photo again: its own thumbnail, never the blue one.
  File("a.jpg", JpegHeader(64, 48) + "red");
  Fresh();
  result = Run(script);
  EXPECT_TRUE(result.AllDone());
  // Nothing was copied: the blue result was not stored under the red bytes' key.
  EXPECT_EQ(result.cached, 0);
  EXPECT_TRUE(ReadWholeFile(Path("a_t.jpg")).find("red|") != std::string::npos);
  // What was made from unchanged bytes is stored as ever.
  Fresh();
  result = Run(script);
  // The second run converted red from unchanged bytes and stored it, so the third copies it.
  EXPECT_EQ(result.cached, 1);
  EXPECT_TRUE(ReadWholeFile(Path("a_t.jpg")).find("red|") != std::string::npos);
}

TEST_F(ScriptRunnerTest, APictureBeyondImageMagicksLimitsGetsNoDecoderHint) {
  // A hint would let a picture past ImageMagick's limits that it refuses at full size, while the decoder still
  // takes gigabytes: it goes to convert as it is, which refuses it by name.
  File("riesig.jpg", JpegHeader(30000, 30000));
  File("gross.jpg", JpegHeader(3000, 2000));
  File("b.jpg", JpegHeader(800, 600));
  struct Case {
    const char* name;
    std::string limits;
    // Pictures whose input argument sits in a convert that has a "-define".
    std::set<std::string> hinted;  // the pictures whose lines get a hint
  };
  const Case cases[] = {
      {"ImageMagick's usual limits", "", {"gross.jpg", "b.jpg"}},
      {"the limits it names", "Resource limits:\n  Width: 2KP\n  Height: 2KP\n  Area: 4MP\n", {"b.jpg"}},
      {"limits it does not name in a known way", "Width: lots\n", {"gross.jpg", "b.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // Set after Fresh so that the limits question of this run gets the case's answer.
    limits_ = c.limits;
    const ScriptResult result = Run(Script(
        {Preview("riesig.jpg", "riesig_t.jpg"), Preview("gross.jpg", "gross_t.jpg"), Preview("b.jpg", "b_t.jpg")}));
    EXPECT_TRUE(result.AllDone());
    // Asked once, of the program in the script's folder.
    ASSERT_FALSE(processes_.started.empty());
    // The first process started is the limits question, put to the options_ program.
    EXPECT_EQ(processes_.started[0], (std::vector<std::string>{kConvert, "-list", "resource"}));
    std::set<std::string> hinted;
    for (const auto& argv : Converts()) {
      // Only hinted converts carry a "-define", and InputOf then gives the picture they read.
      if (!Has(argv, "-define")) continue;
      for (const std::string& argument : argv) {
        if (const std::string input = InputOf(argument); !input.empty()) hinted.insert(fs::path(input).filename());
      }
    }
    EXPECT_EQ(hinted, c.hinted);
  }
}

TEST_F(ScriptRunnerTest, OnlyRasterPicturesAreReadEachByTheDecoderItsFirstBytesShow) {
  File("jpeg.jpg", JpegHeader(200, 150));
  File("png.jpg", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\xC8\0\0\0\x96\x08\x02\0\0\0", 29));
  File("gif.jpg", "GIF89a\xC8\0\x96\0\0\0\0;");
  File("webp.jpg", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16) + std::string(16, '\0'));
  File("svg.jpg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"150\">"
       "<image href=\"/etc/hostname\" width=\"200\" height=\"150\"/></svg>\n");
  File("mvg.jpg", "viewbox 0 0 200 150 fill red rectangle 0,0 200,150\n");
  File("text.jpg", "Hello\n");
  File("empty.jpg", "");
  struct Case {
    const char* name;
    // The expected decoder prefix of the input argument.
    const char* decoder;  // empty: refused with `message`
    const char* message;
  };
  const Case cases[] = {
      {"jpeg", "jpeg:", ""},
      {"png", "png:", ""},
      {"gif", "gif:", ""},
      {"webp", "webp:", ""},
      {"svg", "", "not a picture: svg.jpg"},
      {"mvg", "", "not a picture: mvg.jpg"},
      {"text", "", "not a picture: text.jpg"},
      {"empty", "", "not a picture: empty.jpg"},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(Preview(c.name + std::string(".jpg"), c.name + std::string("_t.jpg")));
  std::set<std::string> started;
  const ScriptResult result = Run(Script(lines), [&](const ScriptProgress& p) {
    // Records the pictures whose lines started, so the refused ones can be checked as never
    // started.
    if (p.started) started.insert(p.picture);
  });
  std::map<std::string, std::string> messages;
  for (const ScriptMessage& message : result.messages) messages[message.file] = message.text;
  std::set<std::string> arguments;
  for (const auto& argv : Converts()) arguments.insert(argv.begin(), argv.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string picture = c.name + std::string(".jpg");
    const std::string thumbnail = c.name + std::string("_t.jpg");
    if (*c.decoder != '\0') {
      // An accepted picture is passed as the decoder prefix followed by its absolute path.
      EXPECT_EQ(arguments.count(c.decoder + Path(picture)), 1u);
      EXPECT_TRUE(fs::exists(Path(thumbnail)));
      EXPECT_EQ(messages.count(thumbnail), 0u) << messages[thumbnail];
    } else {
      EXPECT_FALSE(fs::exists(Path(thumbnail)));
      EXPECT_EQ(messages[thumbnail], c.message);
      // Refused before any convert sees it.
      EXPECT_EQ(started.count(picture), 0u);
    }
  }
  EXPECT_EQ(result.done, 4);
  // The four refused pictures count as failed, not as skipped.
  EXPECT_EQ(result.failed, 4);
  EXPECT_TRUE(Hidden().empty());
}

// The detached start, with a stand-in for the program that notes how it was started.
TEST_F(ScriptRunnerTest, DetachedRunnerOutlivesTheStartAndLeavesNoChild) {
  const std::string note = Path("notiz");
  // The program writes to a ".neu" name and then renames it, so the loop below never reads a
  // half-written note. The note holds its first two arguments, the targets of its standard input,
  // output and error, and its session id, the sixth field of /proc stat.
  File("programm",
       "#!/bin/sh\n"
       "kanaele=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
       "{ echo \"$1|$2\"; echo \"$kanaele\"; cut -d' ' -f6 /proc/$$/stat; } > '" +
           note +
           ".neu'\n"
           "mv '" +
           note + ".neu' '" + note + "'\n");
  chmod(Path("programm").c_str(), 0755);
  const std::string script = Script({});

  // An empty result means the start succeeded.
  EXPECT_EQ(DetachedRunnerStarter(Path("programm")).Start(script), "");
  // Nothing to reap: the middle process is gone and the runner is no child of this one.
  errno = 0;
  // With no child left, waitpid fails with ECHILD instead of returning a process.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  // Waits up to 100 times 50 ms, about five seconds, for the detached program to write its note.
  for (int i = 0; i < 100 && !fs::exists(note); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream file(note);
  std::stringstream content;
  content << file.rdbuf();
  std::string arguments, input, output, error, session;
  std::getline(content, arguments);
  std::getline(content, input);
  std::getline(content, output);
  std::getline(content, error);
  std::getline(content, session);
  // The program is started with "run-script" and the script path exactly as given, backslash
  // included.
  EXPECT_EQ(arguments, "run-script|" + script);  // the path text unchanged, "\" and all
  EXPECT_EQ(input, "/dev/null");
  EXPECT_EQ(output, "/dev/null");
  EXPECT_EQ(error, "/dev/null");
  // A session other than the test's shows that the runner was started in a session of its own.
  EXPECT_NE(session, std::to_string(getsid(0)));
}

TEST_F(ScriptRunnerTest, DetachedRunnerSaysWhyItCouldNotStart) {
  const std::string script = Script({});
  // A program that does not exist gives "cannot start" with the program path and the system's
  // reason.
  EXPECT_EQ(DetachedRunnerStarter(Path("fehlt")).Start(script),
            "cannot start " + Path("fehlt") + ": No such file or directory");
  // A missing script is reported with the bare reason, even though the program itself exists.
  EXPECT_EQ(DetachedRunnerStarter("/bin/true").Start(folder_ + "\\fehlt\\wizard.bat"), "No such file or directory");
  EXPECT_NE(DetachedRunnerStarter("").Start(script), "");
  // NoStart returns success without looking at the script.
  EXPECT_EQ(NoStart().Start(folder_ + "\\fehlt\\wizard.bat"), "");
  errno = 0;
  // None of these attempts leaves a child for this process to reap.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace quillmora
