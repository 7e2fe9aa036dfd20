#include <fcntl.h>
#include <gtest/gtest.h>

#include "app/console/console.h"
#include "runner/image_magick.h"
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "file_helpers.h"
#include "runner/folder_lock.h"
#include "runner/script_runner.h"
#include "runner/script_starters.h"

extern char** environ;

namespace quillmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kProgram = "C:\\Programme\\VisualMagick\\bin\\convert ";

// The start of a baseline JPEG up to its frame header: enough for the runner, which reads no further.
std::string JpegHeader(unsigned width, unsigned height) {
  const auto zwei = [](unsigned value) { return std::string{static_cast<char>(value >> 8), static_cast<char>(value)}; };
  return std::string("\xFF\xD8\xFF\xC0\x00\x11\x08", 7) + zwei(height) + zwei(width) +
         std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
}

bool WaitUntil(const std::function<bool()>& met) {
  for (int i = 0; i < 500; ++i) {
    if (met()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return met();
}

// Runs ImageMagick for real in a fresh folder; the pictures are tiny so that a test takes a fraction of a second.
class ScriptRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    // scripts/test installs ImageMagick: without it these tests have nothing to show, and say so.
    if (access(kConvert, X_OK) != 0) GTEST_FAIL() << "ImageMagick is not installed (package imagemagick)";
    std::string pattern = (fs::temp_directory_path() / "quillmora-runner-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // Made under a plain name and renamed: convert would read "%d" in the name as a frame number.
  void Picture(const std::string& name, const char* size = "200x150") const {
    const std::string command = std::string(kConvert) + " -size " + size + " gradient: '" + Path("neu.jpg") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    fs::rename(Path("neu.jpg"), Path(name));
  }

  void File(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  // "120x90", or the empty text when the file is no picture.
  std::string Size(const std::string& name) const {
    // From the folder itself: ImageMagick reads "?" and "[2]" in a name as patterns, and fails elsewhere.
    const std::string command = "cd '" + folder_ + "' && identify -format '%wx%h' '" + name + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[64] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
    return std::string(buffer, n);
  }

  // wizard.bat as the gallery writer makes it: the folder text, "\" and the names, CP850 bytes, CR LF.
  std::string Script(const std::vector<std::string>& lines, const std::string& verzeichnis) const {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    File("wizard.bat", bytes);
    return verzeichnis + "\\wizard.bat";
  }
  std::string Preview(const std::string& dir, const std::string& name, const std::string& preview) const {
    return std::string(kProgram) + "-size 120x160 \"" + dir + "\\" + name + "\" -resize 120x120 +profile \"*\" \"" +
           dir + "\\" + preview + "\"";
  }

  // Hidden files in the folder: what convert was writing and never became a picture.
  std::vector<std::string> Hidden() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().filename().string().starts_with('.')) names.push_back(entry.path().filename());
    }
    return names;
  }

  // A stand-in for convert: a shell script that gets the output file as its last argument. Asked for its limits
  // (-list resource), it says nothing: the runner then takes the usual ones.
  std::string Program(const std::string& body) const {
    fs::create_directories(Path("bin"));
    File("bin/convert", "#!/bin/sh\n[ \"$1\" = -list ] && exit 0\nfor a; do out=$a; done\n" + body);
    chmod(Path("bin/convert").c_str(), 0755);
    return Path("bin/convert");
  }

  // `quillmora run-script` on the folder's wizard.bat, with the stand-in convert first on PATH and no display;
  // as the leader of a process group of its own (as the detached runner is), or in this one's.
  pid_t StartRunner(const std::string& script, bool ownGroup) const {
    std::vector<std::string> environment{"PATH=" + Path("bin") + ":/usr/bin:/bin"};
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view pair(*entry);
      if (!pair.starts_with("PATH=") && !pair.starts_with("DISPLAY=") && !pair.starts_with("WAYLAND_DISPLAY=")) {
        environment.emplace_back(pair);
      }
    }
    std::vector<char*> environmentPointer;
    for (std::string& e : environment) environmentPointer.push_back(e.data());
    environmentPointer.push_back(nullptr);
    // Without the conversion cache: its version question would be the stand-in's first convert.
    std::string program = QUILLMORA_BINARY, command = "run-script", noCache = "--no-cache", path = script;
    char* argv[] = {program.data(), command.data(), noCache.data(), path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, Path("lauf.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attribute;
    posix_spawnattr_init(&attribute);
    if (ownGroup) {
      posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETPGROUP);
      posix_spawnattr_setpgroup(&attribute, 0);
    }
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, &attribute, argv, environmentPointer.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attribute);
    return pid;
  }

  std::vector<pid_t> Pids(const std::string& file) const {
    std::ifstream stream(Path(file));
    std::vector<pid_t> pids;
    for (pid_t pid; stream >> pid;) pids.push_back(pid);
    return pids;
  }

  std::string folder_;
};

TEST_F(ScriptRunnerTest, MakesEveryPictureAndNamesTheOneThatFailed) {
  Picture("a.jpg");
  Picture(
      "Gr\xC3\xBC\xC3\x9F"
      "e.jpg",
      "64x48");  // "Grüße.jpg": a name the script holds in CP850
  File("x.jpg", "\xFF\xD8\xFFno picture\n");  // a JPEG's first bytes, which only the decoder finds wanting
  const std::string dir = folder_;
  const std::string path = Script(
      {
          Preview(dir, "a.jpg", "a_t.jpg"),
          std::string(kProgram) + "\"" + dir +
              "\\a.jpg\" -font %SystemRoot%\\Fonts\\arial.ttf -pointsize 14 "
              "-draw \"fill black text 3,10 '\xB8Muster' fill white text 3,11 '\xB8Muster'\" \"" +
              dir + "\\a_c.jpg\"",
          Preview(dir,
                   "Gr\x81\xE1"
                   "e.jpg",
                   "Gr\x81\xE1"
                   "e_t.jpg"),
          Preview(dir, "x.jpg", "x_t.jpg"),
          "del *.*",
          std::string(kProgram) + "-resize 32x24 \"" + dir + "\\a.jpg\" \"" + dir + "\\a_a.jpg\"",
      },
      dir);

  std::vector<ScriptProgress> progressSteps;
  RunScriptOptions optionen;
  optionen.program = kConvert;
  const ScriptResult result = RunScript(path, optionen, [&](const ScriptProgress& p) { progressSteps.push_back(p); });

  EXPECT_EQ(result.done, 4);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_TRUE(result.hints.empty());
  EXPECT_FALSE(result.AllDone());
  EXPECT_EQ(Size("a_t.jpg"), "120x90");
  EXPECT_EQ(Size("a_c.jpg"), "200x150");
  EXPECT_EQ(Size("Gr\xC3\xBC\xC3\x9F"
                    "e_t.jpg"),
            "120x90");
  EXPECT_EQ(Size("a_a.jpg"), "32x24");
  EXPECT_FALSE(fs::exists(Path("x_t.jpg")));

  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(result.messages[0].line, 4);
  EXPECT_EQ(result.messages[0].file, "x_t.jpg");
  // convert's own message, which names the broken file.
  EXPECT_NE(result.messages[0].text.find(Path("x.jpg")), std::string::npos) << result.messages[0].text;
  EXPECT_EQ(result.messages[1].line, 5);
  EXPECT_EQ(result.messages[1].text, "not run: not a convert command: del");

  // Every line starts and ends once; a picture counts as done when its last line has ended.
  ASSERT_EQ(progressSteps.size(), 10u);
  EXPECT_EQ(progressSteps.back().linesDone, 5);
  EXPECT_EQ(progressSteps.back().lines, 5);
  EXPECT_EQ(progressSteps.back().picturesDone, 3);
  EXPECT_EQ(progressSteps.back().pictures, 3);
  std::set<std::string> running;
  int failures = 0;
  for (const ScriptProgress& p : progressSteps) {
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
  EXPECT_TRUE(Hidden().empty());
}

TEST_F(ScriptRunnerTest, KeepsNamesWithPercentSignsPatternsAndDoubleSeparators) {
  // Folder text ending in "/" (so "/\" in every path); "%" written as "%%", which ImageMagick must not see as
  // a frame number either. One command at a time, the lowest limit.
  // "?" and "[2]" are patterns to ImageMagick, which then reads such a picture only from its own folder.
  Picture("50%.jpg", "64x48");
  Picture("p%d.jpg", "64x48");
  Picture("frage?.jpg", "64x48");
  Picture("Urlaub [2].jpg", "64x48");
  const std::string dir = folder_ + "/";
  const std::string path =
      Script({Preview(dir, "50%%.jpg", "50%%_t.jpg"), Preview(dir, "p%%d.jpg", "p%%d_t.jpg"),
              Preview(dir, "frage?.jpg", "frage?_t.jpg"), Preview(dir, "Urlaub [2].jpg", "Urlaub [2]_t.jpg")},
             dir);
  RunScriptOptions optionen;
  optionen.program = kConvert;
  optionen.concurrency = 1;
  const ScriptResult result = RunScript(path, optionen);
  EXPECT_EQ(result.done, 4);
  EXPECT_TRUE(result.messages.empty()) << MessageText(result.messages.front());
  EXPECT_EQ(Size("50%_t.jpg"), "120x90");
  EXPECT_EQ(Size("p%d_t.jpg"), "120x90");
  EXPECT_EQ(Size("frage?_t.jpg"), "120x90");
  EXPECT_EQ(Size("Urlaub [2]_t.jpg"), "120x90");
}

TEST_F(ScriptRunnerTest, TouchesNothingOutsideTheScriptsFolder) {
  // The script lies in g/a"b"c; its siblings hold pictures of the same names. Relative names are the script's
  // folder's, not the current folder's; every line that would read or write elsewhere is refused whole.
  const std::string g = Path("g");
  const std::string own = g + "/a\"b\"c";
  for (const std::string& folder : {own, g + "/abc", g + "/fold??"}) {
    fs::create_directories(folder);
    Picture("a.jpg");
    fs::copy_file(Path("a.jpg"), folder + "/a.jpg");
  }
  const std::vector<std::string> lines = {
      Preview(own, "a.jpg", "a_t.jpg"),  // the C runtime would drop the quotes: g/abc
      std::string(kProgram) + "a.jpg a_t.jpg",    std::string(kProgram) + "a.jpg ..\\a_t.jpg",
      Preview(g + "/fold??", "a.jpg", "a_t.jpg"),  // what an unencodable folder name becomes
      std::string(kProgram) + "a.jpg out.html",
  };
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  std::ofstream(own + "/wizard.bat", std::ios::binary) << bytes;

  RunScriptOptions optionen;
  optionen.program = kConvert;
  const ScriptResult result = RunScript(own + "\\wizard.bat", optionen);
  EXPECT_EQ(result.done, 1);
  EXPECT_EQ(result.skipped, 4);
  EXPECT_EQ(Size("g/a\"b\"c/a_t.jpg"), "200x150");  // line 2, a plain copy
  for (const char* file : {"g/abc/a_t.jpg", "g/a_t.jpg", "g/fold?\?/a_t.jpg", "g/a\"b\"c/out.html", "a_t.jpg"}) {
    EXPECT_FALSE(fs::exists(Path(file))) << file;
  }
  ASSERT_EQ(result.messages.size(), 4u);
  EXPECT_EQ(MessageText(result.messages[0]).find("line 1: not run: quotes inside an argument"), 0u);
  EXPECT_EQ(MessageText(result.messages[1]), "line 3: not run: climbs out of the script's folder: ..\\a_t.jpg");
  EXPECT_EQ(MessageText(result.messages[2]).find("line 4: not run: not in the script's folder"), 0u);
}

TEST_F(ScriptRunnerTest, SaysOnceThatImageMagickIsMissing) {
  Picture("a.jpg", "64x48");
  fs::create_directory(Path("leer"));
  const std::string path =
      Script({Preview(folder_, "a.jpg", "a_t.jpg"), Preview(folder_, "a.jpg", "a_a.jpg"), "echo fertig"}, folder_);
  RunScriptOptions optionen;
  optionen.searchPath = Path("leer");
  WaitingRunner runner(optionen);
  EXPECT_EQ(runner.Start(path), "ImageMagick is not installed: install the package imagemagick");
  ASSERT_TRUE(runner.Result().has_value());
  const ScriptResult& result = *runner.Result();
  EXPECT_EQ(result.done, 0);
  EXPECT_EQ(result.failed, 2);
  EXPECT_EQ(result.skipped, 1);
  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(result.messages[1].line, 3);
  EXPECT_EQ(runner.Failures(), std::vector<std::string>{"line 3: not run: not a convert command: echo"});
  EXPECT_FALSE(fs::exists(Path("a_t.jpg")));
}

TEST_F(ScriptRunnerTest, ReportsAScriptItCannotRead) {
  fs::create_directory(Path("ordner"));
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

TEST_F(ScriptRunnerTest, AScriptThatIsAFifoFailsAtOnceAndNamesIt) {
  // Opening a FIFO for reading waits for a writer; the runner would hang there, deaf to SIGTERM.
  ASSERT_EQ(mkfifo(Path("wizard.bat").c_str(), 0600), 0);
  const pid_t runner = StartRunner(folder_ + "\\wizard.bat", true);
  int status = 0;
  const bool ended = WaitUntil([&] { return waitpid(runner, &status, WNOHANG) == runner; });
  if (!ended) {
    kill(runner, SIGKILL);
    waitpid(runner, &status, 0);
  }
  ASSERT_TRUE(ended) << "run-script waits for a writer of the FIFO";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream log(Path("lauf.log"));
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(folder_ + "\\wizard.bat: not a regular file"), std::string::npos) << text;
}

TEST_F(ScriptRunnerTest, ATruncatedPictureIsMadeAndReportedWithConvertsWarning) {
  // The lower half of the copy is grey: the picture counts as made, and convert's warning is passed on.
  Picture("a.jpg", "400x300");
  fs::resize_file(Path("a.jpg"), fs::file_size(Path("a.jpg")) / 2);
  std::vector<ScriptProgress> progressSteps;
  RunScriptOptions optionen;
  optionen.program = kConvert;
  const ScriptResult result = RunScript(Script({Preview(folder_, "a.jpg", "a_t.jpg")}, folder_), optionen,
                                          [&](const ScriptProgress& p) { progressSteps.push_back(p); });
  EXPECT_EQ(result.done, 1);
  EXPECT_TRUE(result.AllDone());
  EXPECT_EQ(Size("a_t.jpg"), "120x90");
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(WarningText(result.warnings[0])
                .find("line 1, a_t.jpg: warning: convert: Premature end of JPEG file `" + Path("a.jpg")),
            0u)
      << WarningText(result.warnings[0]);
  EXPECT_EQ(SummaryText(result), "1 done (1 with warnings), 0 failed, 0 skipped");
  ASSERT_FALSE(progressSteps.empty());
  EXPECT_TRUE(progressSteps.back().ok);
  EXPECT_TRUE(progressSteps.back().warning);

  // The cache keeps no picture convert warned about: every rerun converts it again and warns again.
  optionen.cacheFolder = Path("cache");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    fs::remove(Path("a_t.jpg"));
    const ScriptResult again = RunScript(Script({Preview(folder_, "a.jpg", "a_t.jpg")}, folder_), optionen);
    EXPECT_EQ(again.done, 1);
    EXPECT_EQ(again.cached, 0);
    EXPECT_EQ(again.warnings.size(), 1u);
  }
}

TEST_F(ScriptRunnerTest, RunScriptCommandExitsWithOneWhenAPictureFailed) {
  // The subcommand finds ImageMagick on PATH itself.
  Picture("a.jpg", "64x48");
  File("x.jpg", "\xFF\xD8\xFFno picture\n");  // a JPEG's first bytes, which only the decoder finds wanting
  EXPECT_EQ(RunScriptCommand(Script({Preview(folder_, "a.jpg", "a_t.jpg")}, folder_)), 0);
  EXPECT_EQ(Size("a_t.jpg"), "120x90");
  EXPECT_EQ(RunScriptCommand(Script({Preview(folder_, "x.jpg", "x_t.jpg")}, folder_)), 1);
  EXPECT_EQ(RunScriptCommand(Script({"format c:"}, folder_)), 1);
  EXPECT_EQ(RunScriptCommand(Script({}, folder_)), 0);
}

TEST_F(ScriptRunnerTest, FindsConvertBeforeMagick) {
  for (const char* file : {"nur-magick/magick", "beide/convert", "beide/magick", "kaputt/convert"}) {
    fs::create_directories(fs::path(Path(file)).parent_path());
    File(file, "#!/bin/sh\n");
    chmod(Path(file).c_str(), std::string_view(file) == "kaputt/convert" ? 0644 : 0755);
  }
  EXPECT_EQ(FindImageMagick(Path("nur-magick")), Path("nur-magick/magick"));
  EXPECT_EQ(FindImageMagick(Path("nur-magick") + ":" + Path("beide")), Path("beide/convert"));
  EXPECT_EQ(FindImageMagick(Path("kaputt")), "");
  EXPECT_EQ(FindImageMagick(Path("fehlt")), "");
}

// The detached start, with a stand-in for the program that notes how it was started.
TEST_F(ScriptRunnerTest, DetachedRunnerOutlivesTheStartAndLeavesNoChild) {
  const std::string note = Path("notiz");
  File("programm",
        "#!/bin/sh\n"
        "kanaele=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
        "{ echo \"$1|$2\"; echo \"$kanaele\"; cut -d' ' -f6 /proc/$$/stat; } > '" +
            note +
            ".neu'\n"
            "mv '" +
            note + ".neu' '" + note + "'\n");
  chmod(Path("programm").c_str(), 0755);
  const std::string script = Script({}, folder_);

  EXPECT_EQ(DetachedRunnerStarter(Path("programm")).Start(script), "");
  // Nothing to reap: the middle process is gone and the runner is no child of this one.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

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
  EXPECT_EQ(arguments, "run-script|" + script);  // the path text unchanged, "\" and all
  EXPECT_EQ(input, "/dev/null");
  EXPECT_EQ(output, "/dev/null");
  EXPECT_EQ(error, "/dev/null");
  EXPECT_NE(session, std::to_string(getsid(0)));
}

TEST_F(ScriptRunnerTest, DetachedRunnerSaysWhyItCouldNotStart) {
  const std::string script = Script({}, folder_);
  EXPECT_EQ(DetachedRunnerStarter(Path("fehlt")).Start(script),
            "cannot start " + Path("fehlt") + ": No such file or directory");
  EXPECT_EQ(DetachedRunnerStarter("/bin/true").Start(folder_ + "\\fehlt\\wizard.bat"), "No such file or directory");
  EXPECT_NE(DetachedRunnerStarter("").Start(script), "");
  EXPECT_EQ(NoStart().Start(folder_ + "\\fehlt\\wizard.bat"), "");
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ScriptRunnerTest, RunsSeveralAtOnceWithinTheMemoryCap) {
  // Each stand-in notes its start and end; the most that ran at once follows from the order of the notes. Each
  // runs long enough that those started together overlap on a busy machine too.
  const std::string log = Path("protokoll");
  const std::string program =
      Program("echo + >> '" + log + "'\nsleep 0.5\necho - >> '" + log + "'\necho bild > \"$out\"\n");
  std::vector<std::string> whole, preview;
  for (const std::string n : {"1", "2", "3", "4"}) {
    // Without a hint a 12-megapixel picture is decoded in full (about 180 MB); the thumbnail's hint needs 1/64.
    File("g" + n + ".jpg", JpegHeader(4000, 3000));
    whole.push_back(std::string(kProgram) + "\"" + folder_ + "\\g" + n + ".jpg\" -strip \"" + folder_ + "\\g" + n +
                   "_a.jpg\"");
    preview.push_back(Preview(folder_, "g" + n + ".jpg", "g" + n + "_a.jpg"));
  }
  struct Case {
    const char* name;
    const std::vector<std::string>& lines;
    uint64_t memory;
    int limit;
  };
  const Case cases[] = {
      {"no cap but the processors", whole, uint64_t{1} << 40, 3},
      {"room for two", whole, 400'000'000, 2},
      {"room for none: still one at a time", whole, 1, 1},
      {"decoder hints need less", preview, 400'000'000, 3},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    fs::remove(log);
    RunScriptOptions optionen;
    optionen.program = program;
    optionen.concurrency = 3;
    optionen.memory = testCase.memory;
    const ScriptResult result = RunScript(Script(testCase.lines, folder_), optionen);
    EXPECT_EQ(result.done, 4);
    EXPECT_TRUE(result.AllDone());
    for (const char* file : {"g1_a.jpg", "g2_a.jpg", "g3_a.jpg", "g4_a.jpg"}) {
      EXPECT_TRUE(fs::exists(Path(file))) << file;
      fs::remove(Path(file));
    }
    std::ifstream notes(log);
    int now = 0, most = 0;
    for (std::string note; notes >> note;) most = std::max(most, now += note == "+" ? 1 : -1);
    EXPECT_EQ(now, 0);
    EXPECT_EQ(most, testCase.limit);
  }
}

TEST_F(ScriptRunnerTest, ConvertsGetOneThreadAndTheAllocatorSettingUnlessTheUserSetThem) {
  const std::string program =
      Program("echo \"$MAGICK_THREAD_LIMIT|$GLIBC_TUNABLES\" >> '" + Path("env") + "'\necho bild > \"$out\"\n");
  const std::string ours = "1|glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=67108864:"
                           "glibc.malloc.trim_threshold=268435456";
  struct Case {
    const char* name;
    const char* threads;
    const char* tunables;
    std::string expected;
  };
  File("a.jpg", JpegHeader(40, 30));
  File("b.jpg", JpegHeader(40, 30));
  const Case cases[] = {
      {"nothing set", nullptr, nullptr, ours},
      {"the user's own", "4", "glibc.malloc.arena_max=1", "4|glibc.malloc.arena_max=1"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    for (const auto& [name, value] : {std::pair{"MAGICK_THREAD_LIMIT", testCase.threads},
                                      std::pair{"GLIBC_TUNABLES", testCase.tunables}}) {
      if (value) setenv(name, value, 1);
      else unsetenv(name);
    }
    fs::remove(Path("env"));
    RunScriptOptions options;
    options.program = program;
    options.concurrency = 2;
    const ScriptResult result = RunScript(
        Script({std::string(kProgram) + "\"" + folder_ + "\\a.jpg\" \"" + folder_ + "\\a_a.jpg\"",
                std::string(kProgram) + "\"" + folder_ + "\\b.jpg\" \"" + folder_ + "\\b_a.jpg\""},
               folder_),
        options);
    unsetenv("MAGICK_THREAD_LIMIT");
    unsetenv("GLIBC_TUNABLES");
    EXPECT_EQ(result.done, 2);
    EXPECT_EQ(ReadWholeFile(Path("env")), testCase.expected + "\n" + testCase.expected + "\n");
  }
}

TEST_F(ScriptRunnerTest, ConvertWritesAHiddenNameThatBecomesThePictureOnlyOnSuccess) {
  // The stand-in notes its arguments, writes a part of a picture and ends as the row says.
  File("gross.jpg", JpegHeader(4000, 3000));
  File("gross.JPG", JpegHeader(4000, 3000));
  const std::string in = "jpeg:" + Path("gross.jpg");
  struct Case {
    std::string line;
    const char* end;
    std::vector<std::string> arguments;  // the last one, the hidden name, is checked apart
    const char* output;
    std::string message;
  };
  const Case cases[] = {
      {Preview(folder_, "gross.jpg", "gross_t.jpg"),
       "exit 0",
       {"-size", "120x160", "-define", "jpeg:size=120x160", in, "-resize", "120x120", "+profile", "*",
        Path(".gross_t.jpg.quillmora-tmp-*.jpg")},
       "gross_t.jpg",
       ""},
      // The resize line's hint at twice the size, and the exact size a full decode gives.
      {std::string(kProgram) + "-resize 640x480 \"" + folder_ + "\\gross.JPG\" \"" + folder_ + "\\gross_a.JPG\"",
       "exit 0",
       {"-resize", "640x480!", "-define", "jpeg:size=1280x960", "jpeg:" + Path("gross.JPG"),
        Path(".gross_a.JPG.quillmora-tmp-*.JPG")},
       "gross_a.JPG",
       ""},
      {Preview(folder_, "gross.jpg", "gross_t.jpg"),
       "echo \"convert: kaputt $out\" >&2; exit 1",
       {"-size", "120x160", "-define", "jpeg:size=120x160", in, "-resize", "120x120", "+profile", "*",
        Path(".gross_t.jpg.quillmora-tmp-*.jpg")},
       nullptr,
       "convert: kaputt " + Path("gross_t.jpg")},
      {Preview(folder_, "gross.jpg", "gross_t.jpg"), "kill -KILL $$", {}, nullptr, "convert was ended by signal 9"},
      {Preview(folder_, "gross.jpg", "gross_t.jpg"), "rm \"$out\"", {}, nullptr, "convert wrote no output file"},
      // A picture of several frames (a GIF named .jpg) comes out as NAME-0.EXT, NAME-1.EXT.
      {Preview(folder_, "gross.jpg", "gross_t.jpg"),
       "rm \"$out\"; printf x > \"${out%.jpg}-0.jpg\"; printf x > \"${out%.jpg}-1.jpg\"",
       {},
       nullptr,
       "convert wrote no output file"},
  };
  std::set<std::string> hiddenNames;
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.line + " / " + testCase.end);
    RunScriptOptions optionen;
    optionen.program =
        Program("printf '%s\\n' \"$@\" > '" + Path("argumente") + "'\nprintf teil > \"$out\"\n" + testCase.end + "\n");
    const ScriptResult result = RunScript(Script({testCase.line}, folder_), optionen);
    if (!testCase.arguments.empty()) {
      std::ifstream note(Path("argumente"));
      std::vector<std::string> arguments;
      for (std::string line; std::getline(note, line);) arguments.push_back(line);
      ASSERT_EQ(arguments.size(), testCase.arguments.size());
      const std::string pattern = testCase.arguments.back();
      const std::string hidden = arguments.back();
      EXPECT_TRUE(hidden.starts_with(pattern.substr(0, pattern.find('*'))) &&
                  hidden.ends_with(pattern.substr(pattern.find('*') + 1)))
          << hidden;
      hiddenNames.insert(hidden);
      arguments.pop_back();
      EXPECT_EQ(arguments, std::vector<std::string>(testCase.arguments.begin(), testCase.arguments.end() - 1));
    }
    EXPECT_TRUE(Hidden().empty());
    for (const char* file : {"gross_t.jpg", "gross_a.JPG"}) {
      const bool expected = testCase.output && std::string_view(testCase.output) == file;
      EXPECT_EQ(fs::exists(Path(file)), expected) << file;
      fs::remove(Path(file));
    }
    if (testCase.output) {
      EXPECT_TRUE(result.AllDone());
    } else {
      EXPECT_EQ(result.failed, 1);
      ASSERT_EQ(result.messages.size(), 1u);
      EXPECT_EQ(result.messages[0].text, testCase.message);  // the picture's own name, never the hidden one
    }
  }
  // Each run has hidden names of its own, so that a convert left over from another run never writes into them.
  EXPECT_EQ(hiddenNames.size(), 3u);
}

TEST_F(ScriptRunnerTest, ResizedCopiesKeepTheSizeOfAFullDecode) {
  // Sizes where the decoder's rounding would move the fitted size by a pixel (301x200: 64x43 in full, 64x42
  // from the decoder's 151x100), and a portrait that stores its orientation as a tag, as the writer's line has it:
  // upright, it fits the frame as a picture stored upright does.
  for (const char* size : {"301x200", "399x301", "257x193", "129x97", "640x100", "Leuchtturm.jpg"}) {
    SCOPED_TRACE(size);
    fs::remove(Path("b.jpg"));
    if (std::string_view(size).ends_with(".jpg")) {
      fs::copy_file(fs::path(QUILLMORA_EXAMPLES_DIR) / "photos" / size, Path("b.jpg"));
    } else {
      Picture("b.jpg", size);
    }
    ASSERT_EQ(std::system((std::string(kConvert) + " '" + Path("b.jpg") + "' -auto-orient -resize 64x48 '" +
                           Path("voll.jpg") + "'")
                              .c_str()),
              0);
    RunScriptOptions optionen;
    optionen.program = kConvert;
    const ScriptResult result = RunScript(Script({std::string(kProgram) + "-resize 64x48 \"" + folder_ +
                                                    "\\b.jpg\" -auto-orient \"" + folder_ + "\\b_a.jpg\""},
                                                   folder_),
                                            optionen);
    EXPECT_TRUE(result.AllDone());
    EXPECT_EQ(Size("b_a.jpg"), Size("voll.jpg"));
  }
  EXPECT_EQ(Size("b_a.jpg"), "36x48");
}

TEST_F(ScriptRunnerTest, AStoppedRunnerLeavesNoHalfWrittenPicture) {
  // The stand-in writes a part of its picture and then waits, as a convert of a large photo does.
  Program("echo $$ >> '" + Path("pids") + "'\nprintf teil > \"$out\"\nexec sleep 30\n");
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) File(name, JpegHeader(4000, 3000));
  const std::string script = Script({Preview(folder_, "a.jpg", "a_t.jpg"), Preview(folder_, "b.jpg", "b_t.jpg"),
                                     Preview(folder_, "c.jpg", "c_t.jpg")},
                                    folder_);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove(Path("pids"));
    const pid_t runner = StartRunner(script, false);
    ASSERT_TRUE(WaitUntil([&] { return !Pids("pids").empty() && !Hidden().empty(); }));
    kill(runner, signal);
    int status = 0;
    ASSERT_EQ(waitpid(runner, &status, 0), runner);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    for (pid_t convert : Pids("pids")) EXPECT_NE(kill(convert, 0), 0) << "convert " << convert << " still runs";
    EXPECT_TRUE(Hidden().empty());
    for (const char* file : {"a_t.jpg", "b_t.jpg", "c_t.jpg"}) EXPECT_FALSE(fs::exists(Path(file))) << file;
  }
}

TEST_F(ScriptRunnerTest, ConvertsDoNotOutliveARunnerKilledOutright) {
  Program("echo $$ >> '" + Path("pids") + "'\nprintf teil > \"$out\"\nexec sleep 30\n");
  for (const char* name : {"a.jpg", "b.jpg"}) File(name, JpegHeader(400, 300));
  const std::string script =
      Script({Preview(folder_, "a.jpg", "a_t.jpg"), Preview(folder_, "b.jpg", "b_t.jpg")}, folder_);
  // In this process's group, so that nothing but the runner's own care ends its convert processes.
  const pid_t runner = StartRunner(script, false);
  ASSERT_TRUE(WaitUntil([&] { return Pids("pids").size() == 2; }));
  kill(runner, SIGKILL);
  ASSERT_EQ(waitpid(runner, nullptr, 0), runner);
  // Ended, or a zombie waiting for init to collect it.
  const auto running = [](pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    return static_cast<bool>(stat >> number >> name >> state) && state != "Z";
  };
  for (pid_t convert : Pids("pids")) {
    EXPECT_TRUE(WaitUntil([&] { return !running(convert); })) << "convert " << convert << " still runs";
    if (running(convert)) kill(convert, SIGKILL);
  }
}

TEST_F(ScriptRunnerTest, ANewRunnerStopsTheEarlierOneOfTheFolderFirst) {
  Program("echo $$ >> '" + Path("pids") + "'\nprintf teil > \"$out\"\nexec sleep 30\n");
  Picture("a.jpg");
  Picture("b.jpg");
  const std::string script =
      Script({Preview(folder_, "a.jpg", "a_t.jpg"), Preview(folder_, "b.jpg", "b_t.jpg")}, folder_);
  for (bool ownGroup : {true, false}) {
    SCOPED_TRACE(ownGroup ? "the earlier runner leads its process group" : "it shares this one's");
    fs::remove(Path("pids"));
    const pid_t earlier = StartRunner(script, ownGroup);
    ASSERT_TRUE(WaitUntil([&] { return !Pids("pids").empty(); }));

    RunScriptOptions optionen;
    optionen.program = kConvert;
    const ScriptResult result = RunScript(script, optionen);
    EXPECT_TRUE(result.AllDone());
    EXPECT_TRUE(result.hints.empty());

    // It gave the folder up once its convert processes had ended; the process itself ends right after.
    int status = 0;
    ASSERT_EQ(waitpid(earlier, &status, 0), earlier);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    for (pid_t convert : Pids("pids")) EXPECT_NE(kill(convert, 0), 0) << "convert " << convert << " still runs";
    EXPECT_EQ(Size("a_t.jpg"), "120x90");
    EXPECT_EQ(Size("b_t.jpg"), "120x90");
    EXPECT_TRUE(Hidden().empty());
  }

  // A gallery run stops it before it deletes the derived pictures, and the folder is free afterwards.
  fs::remove(Path("pids"));
  const pid_t earlier = StartRunner(script, true);
  ASSERT_TRUE(WaitUntil([&] { return !Pids("pids").empty(); }));
  EXPECT_EQ(StopEarlierConversion(folder_ + "\\"), "");
  int status = 0;
  ASSERT_EQ(waitpid(earlier, &status, 0), earlier);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(Hidden().empty());
  EXPECT_EQ(StopEarlierConversion(folder_ + "\\fehlt"), "");
}

TEST_F(ScriptRunnerTest, AStopSaysWhetherANewerRunTookTheFolderOver) {
  const std::string program = Program("echo $$ >> '" + Path("pids") + "'\nexec sleep 30\n");
  Picture("a.jpg");
  const std::string script = Script({Preview(folder_, "a.jpg", "a_t.jpg")}, folder_);
  for (const bool newer : {false, true}) {
    SCOPED_TRACE(newer ? "a newer run" : "the user's SIGTERM");
    fs::remove(Path("pids"));
    // The runner in a child of its own; its result comes back as the exit status.
    const pid_t runner = fork();
    if (runner == 0) {
      RunScriptOptions options;
      options.program = program;
      options.lockFolder = Path("sperren");
      const ScriptResult result = RunScript(script, options);
      _exit(result.signal != SIGTERM ? 3 : result.superseded ? 2 : 1);
    }
    ASSERT_TRUE(WaitUntil([&] { return !Pids("pids").empty(); }));
    if (newer) {
      const FolderLock lock = FolderLock::Acquire(folder_, Path("sperren"), {});
      EXPECT_EQ(lock.Outcome(), FolderLock::State::Held);
    } else {
      kill(runner, SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(waitpid(runner, &status, 0), runner);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), newer ? 2 : 1);
  }
}

// ---- The conversion cache and the one decode per picture ----

// The writer's resized and stamped copy line.
std::string StampedCopy(const std::string& dir, const std::string& name, const std::string& copy,
                        const std::string& frame, const std::string& copyright = "Muster") {
  return std::string(kProgram) + "-resize " + frame + " \"" + dir + "\\" + name +
         "\" -auto-orient -font %SystemRoot%\\Fonts\\arial.ttf -pointsize 14 -draw \"fill black text 3,10 '\xB8" +
         copyright + "' fill white text 3,11 '\xB8" + copyright + "'\" \"" + dir + "\\" + copy + "\"";
}

TEST_F(ScriptRunnerTest, ARerunCopiesFromTheCacheWhatDidNotChangeAndConvertsTheRest) {
  Picture("a.jpg");
  Picture("b.jpg", "160x120");
  const auto script = [this](const std::string& frame, const std::string& copyright) {
    return Script({Preview(folder_, "a.jpg", "a_t.jpg"), StampedCopy(folder_, "a.jpg", "a_a.jpg", frame, copyright),
                   Preview(folder_, "b.jpg", "b_t.jpg"), StampedCopy(folder_, "b.jpg", "b_a.jpg", frame, copyright)},
                  folder_);
  };
  const std::vector<std::string> derived = {"a_t.jpg", "a_a.jpg", "b_t.jpg", "b_a.jpg"};
  RunScriptOptions options;
  options.program = kConvert;
  options.cacheFolder = Path("cache");
  struct Step {
    const char* name;
    std::function<std::string()> prepare;  // returns the script
    int cached;
  };
  const Step steps[] = {
      {"the first run converts everything", [&] { return script("80x60", "Anna"); }, 0},
      {"a rerun with nothing changed copies everything", [&] { return script("80x60", "Anna"); }, 4},
      {"other bytes in a picture, its size and time kept: its lines convert again",
       [&] {
         const fs::file_time_type time = fs::last_write_time(Path("a.jpg"));
         std::string bytes = ReadWholeFile(Path("a.jpg"));
         // The resolution in the JFIF header: the pixels stay, the bytes do not.
         EXPECT_EQ(bytes.substr(6, 4), "JFIF");
         bytes[15] ^= 0x10;
         File("a.jpg", bytes);
         fs::last_write_time(Path("a.jpg"), time);
         return script("80x60", "Anna");
       },
       2},
      {"another width: the copies", [&] { return script("64x48", "Anna"); }, 2},
      {"another copyright: the copies", [&] { return script("64x48", "Ben"); }, 2},
      {"damaged entries are converted again",
       [&] {
         for (const auto& entry : fs::directory_iterator(Path("cache"))) {
           std::ofstream(entry.path(), std::ios::binary | std::ios::app) << "x";
         }
         return script("64x48", "Ben");
       },
       0},
      {"and stored again", [&] { return script("64x48", "Ben"); }, 4},
  };
  std::map<std::string, std::string> before;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const std::string& name : derived) fs::remove(Path(name));
    const std::string path = step.prepare();
    int endedAtOnce = 0;
    bool anyStarted = false;
    const ScriptResult result = RunScript(path, options, [&](const ScriptProgress& p) {
      anyStarted = anyStarted || p.started;
      if (!p.started && !anyStarted) ++endedAtOnce;
    });
    EXPECT_TRUE(result.AllDone()) << (result.messages.empty() ? "" : result.messages[0].text);
    EXPECT_TRUE(result.hints.empty()) << result.hints[0];
    EXPECT_EQ(result.cached, step.cached);
    // A cached picture counts as done at once, before any convert starts.
    EXPECT_EQ(endedAtOnce, step.cached);
    for (const std::string& name : derived) {
      struct stat made {};
      ASSERT_EQ(stat(Path(name).c_str(), &made), 0) << name;
      // A copy, not a link: editing the picture cannot spoil the store.
      EXPECT_EQ(made.st_nlink, 1u) << name;
    }
    if (step.cached == 4) {
      for (const std::string& name : derived) EXPECT_EQ(ReadWholeFile(Path(name)), before[name]) << name;
    }
    for (const std::string& name : derived) before[name] = ReadWholeFile(Path(name));
  }
  EXPECT_TRUE(Hidden().empty());
  EXPECT_EQ(SummaryText(RunScript(script("64x48", "Ben"), options)),
            "4 done (4 from the cache), 0 failed, 0 skipped");
}

TEST_F(ScriptRunnerTest, ACacheThatCannotBeWrittenSaysSoOnceAndTheRunConvertsEverything) {
  Picture("a.jpg");
  Picture("b.jpg");
  File("cache", "a file where the cache's folder would be");
  RunScriptOptions options;
  options.program = kConvert;
  options.cacheFolder = Path("cache") + "/quillmora";
  const std::string path = Script({Preview(folder_, "a.jpg", "a_t.jpg"), Preview(folder_, "b.jpg", "b_t.jpg")},
                                  folder_);
  for (int run = 0; run < 2; ++run) {
    const ScriptResult result = RunScript(path, options);
    EXPECT_TRUE(result.AllDone());
    EXPECT_EQ(result.done, 2);
    EXPECT_EQ(result.cached, 0);
    ASSERT_EQ(result.hints.size(), 1u);
    EXPECT_TRUE(result.hints[0].starts_with("the conversion cache " + options.cacheFolder + " cannot be written"))
        << result.hints[0];
    EXPECT_TRUE(result.hints[0].ends_with(": converted without storing")) << result.hints[0];
  }
}

// The PSNR of two pictures in dB as ImageMagick's compare gives it (inf for equal ones).
double Psnr(const std::string& a, const std::string& b) {
  const std::string command = "compare -metric PSNR '" + a + "' '" + b + "' null: 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  char text[64] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, pipe);
  pclose(pipe);
  return std::string_view(text, n).starts_with("inf") ? 1e9 : std::atof(text);
}

TEST_F(ScriptRunnerTest, ThumbnailAndCopyFromOneDecodeMatchWhatEachLineMakesAlone) {
  // A convert that notes each start, so that the test sees one convert per picture.
  Program("echo \"$out\" >> '" + Path("starts") + "'\nexec " + kConvert + " \"$@\"\n");
  RunScriptOptions options;
  options.program = Path("bin/convert");
  options.concurrency = 1;
  struct Case {
    const char* name;
    std::string picture;  // a size for a photo-like picture, or one of the example photos
    std::string frame;
    std::string thumbnailSettings = "";  // output settings of the thumbnail's own
  };
  const Case cases[] = {
      {"a landscape photo", "1600x1200", "640x480"},
      // Stored 800x600: its copy is fitted into 180x240 as stored, which leaves the decoder a half.
      {"a photo that stores its orientation as a tag", "Leuchtturm.jpg", "240x180"},
      {"a size where the decoder rounds", "1603x1201", "400x300"},
      {"a thumbnail with a quality of its own", "1600x1200", "640x480", "-quality 5 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("p.jpg"));
    if (c.picture.ends_with(".jpg")) {
      fs::copy_file(fs::path(QUILLMORA_EXAMPLES_DIR) / "photos" / c.picture, Path("p.jpg"));
    } else {
      const std::string make = std::string(kConvert) + " -seed 7 -size " + c.picture + " plasma:fractal -blur 0x1 '" +
                               Path("p.jpg") + "'";
      ASSERT_EQ(std::system(make.c_str()), 0);
    }
    std::string thumbnail = Preview(folder_, "p.jpg", "p_t.jpg");
    thumbnail.insert(thumbnail.rfind(" \"") + 1, c.thumbnailSettings);
    const std::string copy = StampedCopy(folder_, "p.jpg", "p_a.jpg", c.frame);
    // Each line alone first.
    for (const std::string& line : {thumbnail, copy}) ASSERT_TRUE(RunScript(Script({line}, folder_), options).AllDone());
    fs::rename(Path("p_t.jpg"), Path("alone_t.jpg"));
    fs::rename(Path("p_a.jpg"), Path("alone_a.jpg"));
    fs::remove(Path("starts"));

    std::vector<ScriptProgress> progress;
    const ScriptResult result =
        RunScript(Script({thumbnail, copy}, folder_), options, [&](const ScriptProgress& p) { progress.push_back(p); });
    EXPECT_TRUE(result.AllDone());
    EXPECT_EQ(result.done, 2);
    const std::string starts = ReadWholeFile(Path("starts"));
    EXPECT_EQ(std::count(starts.begin(), starts.end(), '\n'), 1) << starts;
    // Still reported by line: both start, both end.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress.back().linesDone, 2);
    EXPECT_EQ(progress.back().picturesDone, 1);
    for (const auto& [made, alone] : {std::pair{"p_t.jpg", "alone_t.jpg"}, std::pair{"p_a.jpg", "alone_a.jpg"}}) {
      EXPECT_EQ(Size(made), Size(alone)) << made;
      EXPECT_GE(Psnr(Path(made), Path(alone)), 40.0) << made;
    }
  }
  EXPECT_TRUE(Hidden().empty());
}

TEST_F(ScriptRunnerTest, PicturesJoinedInOneConvertComeOutAsEachAloneAndKeepTheirOwnFaults) {
  // A convert that notes each start.
  Program("echo \"$out\" >> '" + Path("starts") + "'\nexec " + kConvert + " \"$@\"\n");
  RunScriptOptions options;
  options.program = Path("bin/convert");
  options.concurrency = 1;
  const int pictures = 8;
  const auto name = [](int n, const char* suffix) { return "p" + std::to_string(n) + suffix; };
  const auto makePictures = [&] {
    for (int n = 1; n <= pictures; ++n) {
      const std::string make = std::string(kConvert) + " -size 800x600 gradient:'rgb(" + std::to_string(n * 30) +
                               ",0,0)'-blue '" + Path("neu.jpg") + "'";
      ASSERT_EQ(std::system(make.c_str()), 0);
      fs::rename(Path("neu.jpg"), Path(name(n, ".jpg")));
    }
  };
  std::vector<std::string> lines;
  for (int n = 1; n <= pictures; ++n) {
    lines.push_back(Preview(folder_, name(n, ".jpg"), name(n, "_t.jpg")));
    lines.push_back(StampedCopy(folder_, name(n, ".jpg"), name(n, "_a.jpg"), "320x240"));
  }
  // A setting of the first picture's own, which must not reach the next.
  lines[1].insert(lines[1].rfind(" \"") + 1, "-quality 5 ");
  makePictures();
  std::map<std::string, std::string> alone;
  for (int n = 1; n <= pictures; ++n) {
    ASSERT_TRUE(RunScript(Script({lines[2 * n - 2], lines[2 * n - 1]}, folder_), options).AllDone());
    for (const char* suffix : {"_t.jpg", "_a.jpg"}) alone[name(n, suffix)] = ReadWholeFile(Path(name(n, suffix)));
  }

  struct Case {
    const char* name;
    std::function<void()> spoil;  // of the third picture
    int failed;
    int warned;
  };
  const Case cases[] = {
      {"all sound", [] {}, 0, 0},
      {"a picture that is only a header", [&] { File("p3.jpg", JpegHeader(800, 600)); }, 2, 0},
      {"a truncated picture", [&] { fs::resize_file(Path("p3.jpg"), fs::file_size(Path("p3.jpg")) / 2); }, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makePictures();
    c.spoil();
    for (const auto& [file, bytes] : alone) fs::remove(Path(file));
    fs::remove(Path("starts"));
    const ScriptResult result = RunScript(Script(lines, folder_), options);
    EXPECT_EQ(result.done, 2 * pictures - c.failed);
    EXPECT_EQ(result.failed, c.failed);
    EXPECT_EQ(result.warnings.size(), static_cast<size_t>(c.warned));
    for (const ScriptMessage& message : result.messages) EXPECT_TRUE(message.file.starts_with("p3_")) << message.file;
    for (const ScriptMessage& warning : result.warnings) EXPECT_TRUE(warning.file.starts_with("p3_")) << warning.file;
    for (const auto& [file, bytes] : alone) {
      if (!file.starts_with("p3_")) {
        EXPECT_EQ(ReadWholeFile(Path(file)), bytes) << file;
      }
    }
    if (c.failed == 0 && c.warned == 0) {
      const std::string starts = ReadWholeFile(Path("starts"));
      EXPECT_LT(std::count(starts.begin(), starts.end(), '\n'), pictures) << starts;
    }
    EXPECT_TRUE(Hidden().empty());
  }
}

TEST_F(ScriptRunnerTest, AFailedSharedDecodeNamesBothLines) {
  File("p.jpg", JpegHeader(4000, 3000));  // a header and nothing after it: convert fails
  RunScriptOptions options;
  options.program = kConvert;
  const ScriptResult result = RunScript(
      Script({Preview(folder_, "p.jpg", "p_t.jpg"), StampedCopy(folder_, "p.jpg", "p_a.jpg", "640x480")}, folder_),
      options);
  EXPECT_EQ(result.failed, 2);
  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(result.messages[0].file, "p_t.jpg");
  EXPECT_EQ(result.messages[1].file, "p_a.jpg");
  for (const ScriptMessage& message : result.messages) {
    EXPECT_EQ(message.text.find("quillmora-tmp"), std::string::npos) << message.text;
  }
  EXPECT_TRUE(Hidden().empty());
}

// "red" or "blue": which of the two a picture mostly is.
std::string Colour(const std::string& path) {
  FILE* pipe = popen(("convert '" + path + "' -format '%[fx:r>b?1:0]' info:").c_str(), "r");
  char answer[8] = {};
  const size_t n = std::fread(answer, 1, sizeof answer - 1, pipe);
  pclose(pipe);
  return std::string_view(answer, n) == "1" ? "red" : "blue";
}

TEST_F(ScriptRunnerTest, APictureChangedDuringItsConversionIsNeverStoredUnderItsEarlierBytesKey) {
  for (const char* colour : {"red", "blue"}) {
    const std::string command =
        std::string(kConvert) + " -size 64x48 xc:" + colour + " '" + Path(std::string(colour) + ".jpg") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  fs::copy_file(Path("red.jpg"), Path("a.jpg"));
  fs::copy_file(Path("blue.jpg"), Path("swap"));
  // A convert before which the red photo is replaced by a blue one, as a user may do while a gallery converts.
  RunScriptOptions options;
  options.program = Program("case \"$out\" in *quillmora-tmp*) [ -e '" + Path("swap") + "' ] && mv '" + Path("swap") +
                            "' '" + Path("a.jpg") + "';; esac\nexec " + kConvert + " \"$@\"\n");
  options.cacheFolder = Path("cache");
  const std::string script = Script({Preview(folder_, "a.jpg", "a_t.jpg")}, folder_);
  ScriptResult result = RunScript(script, options);
  EXPECT_TRUE(result.AllDone());
  EXPECT_EQ(Colour(Path("a_t.jpg")), "blue");

  // The red photo again, in this folder or any other: its own thumbnail, never the blue one. (The same program:
  // where ImageMagick is counts in the key.)
  fs::copy_file(Path("red.jpg"), Path("a.jpg"), fs::copy_options::overwrite_existing);
  result = RunScript(script, options);
  EXPECT_TRUE(result.AllDone());
  EXPECT_EQ(result.cached, 0);
  EXPECT_EQ(Colour(Path("a_t.jpg")), "red");
  // What was made from unchanged bytes is stored as ever.
  result = RunScript(script, options);
  EXPECT_EQ(result.cached, 1);
  EXPECT_EQ(Colour(Path("a_t.jpg")), "red");
}

TEST_F(ScriptRunnerTest, APictureImageMagicksLimitsRefuseGetsNoDecoderHintAndFailsByName) {
  // 1 KB on the disk, a progressive JPEG whose frame header says 30000x30000: ImageMagick refuses that size, which
  // a hint of 1/8 would bring within its limits while the decoder still takes gigabytes.
  ASSERT_EQ(std::system((std::string(kConvert) + " -size 64x48 gradient: -interlace JPEG '" + Path("klein.jpg") + "'")
                            .c_str()),
            0);
  std::string bytes = ReadWholeFile(Path("klein.jpg"));
  const size_t frame = bytes.find("\xFF\xC2");
  ASSERT_NE(frame, std::string::npos);
  bytes.replace(frame + 5, 4, "\x75\x30\x75\x30");
  File("riesig.jpg", bytes);
  Picture("b.jpg");
  RunScriptOptions options;
  options.program = kConvert;
  const ScriptResult result = RunScript(
      Script({Preview(folder_, "riesig.jpg", "riesig_t.jpg"),
              std::string(kProgram) + "-resize 640x480 \"" + folder_ + "\\riesig.jpg\" \"" + folder_ +
                  "\\riesig_a.jpg\"",
              Preview(folder_, "b.jpg", "b_t.jpg")},
             folder_),
      options);
  EXPECT_EQ(result.done, 1);
  EXPECT_EQ(result.failed, 2);
  ASSERT_EQ(result.messages.size(), 2u);
  for (const ScriptMessage& message : result.messages) {
    EXPECT_NE(message.text.find("exceeds limit"), std::string::npos) << message.text;
    EXPECT_NE(message.text.find("riesig.jpg"), std::string::npos) << message.text;
  }
  EXPECT_FALSE(fs::exists(Path("riesig_t.jpg")));
  EXPECT_FALSE(fs::exists(Path("riesig_a.jpg")));
  EXPECT_EQ(Size("b_t.jpg"), "120x90");
}

TEST_F(ScriptRunnerTest, OnlyRasterPicturesAreReadEachByTheDecoderItsFirstBytesShow) {
  // Made under a plain name: each format's own bytes behind a .jpg name.
  for (const char* format : {"gif", "png", "webp"}) {
    const std::string command = std::string(kConvert) + " -size 200x150 gradient: " + format + ":'" +
                                Path(std::string(format) + ".jpg") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  Picture("jpeg.jpg");
  File("svg.jpg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"150\">"
                  "<image href=\"/etc/hostname\" width=\"200\" height=\"150\"/></svg>\n");
  File("mvg.jpg", "viewbox 0 0 200 150 fill red rectangle 0,0 200,150\n");
  File("text.jpg", "Hello\n");
  File("empty.jpg", "");
  struct Case {
    const char* name;
    const char* message;  // empty: the thumbnail is made
  };
  const Case cases[] = {
      {"jpeg", ""},
      {"png", ""},
      {"gif", ""},
      {"webp", ""},
      {"svg", "not a picture: svg.jpg"},
      {"mvg", "not a picture: mvg.jpg"},
      {"text", "not a picture: text.jpg"},
      {"empty", "not a picture: empty.jpg"},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) {
    lines.push_back(Preview(folder_, c.name + std::string(".jpg"), c.name + std::string("_t.jpg")));
  }
  RunScriptOptions options;
  options.program = kConvert;
  std::set<std::string> started;
  const ScriptResult result = RunScript(Script(lines, folder_), options, [&](const ScriptProgress& p) {
    if (p.started) started.insert(p.picture);
  });
  std::map<std::string, std::string> messages;
  for (const ScriptMessage& message : result.messages) messages[message.file] = message.text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string thumbnail = c.name + std::string("_t.jpg");
    if (*c.message == '\0') {
      EXPECT_EQ(Size(thumbnail), "120x90");
      EXPECT_EQ(messages.count(thumbnail), 0u) << messages[thumbnail];
    } else {
      EXPECT_FALSE(fs::exists(Path(thumbnail)));
      EXPECT_EQ(messages[thumbnail], c.message);
      // Refused before any convert sees it.
      EXPECT_EQ(started.count(c.name + std::string(".jpg")), 0u);
    }
  }
  EXPECT_EQ(result.done, 4);
  EXPECT_EQ(result.failed, 4);
  EXPECT_TRUE(Hidden().empty());
}

TEST_F(ScriptRunnerTest, APictureThatIsAFifoFailsItsLineAtOnceAndTheOthersAreMade) {
  // A hand-written script whose line reads a FIFO: opening it would wait for a writer that never comes.
  ASSERT_EQ(mkfifo(Path("p.jpg").c_str(), 0644), 0);
  Picture("a.jpg");
  const pid_t runner = StartRunner(
      Script({Preview(folder_, "p.jpg", "p_t.jpg"), Preview(folder_, "a.jpg", "a_t.jpg")}, folder_), true);
  int status = 0;
  const bool ended = WaitUntil([&] { return waitpid(runner, &status, WNOHANG) == runner; });
  if (!ended) {
    kill(runner, SIGKILL);
    waitpid(runner, &status, 0);
  }
  ASSERT_TRUE(ended) << "the runner still waits";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  const std::string log = ReadWholeFile(Path("lauf.log"));
  EXPECT_NE(log.find("line 1, p_t.jpg: not a regular file: p.jpg"), std::string::npos) << log;
  EXPECT_EQ(Size("a_t.jpg"), "120x90");
}

}  // namespace
}  // namespace quillmora
