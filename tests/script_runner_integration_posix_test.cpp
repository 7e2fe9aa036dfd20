#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "app/console/console.h"
#include "file_helpers.h"
#include "gallery/gallery_run.h"
#include "keeping_starter.h"
#include "platform/real_file_system.h"
#include "platform/regular_file.h"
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
  const auto twoBytes = [](unsigned value) {
    return std::string{static_cast<char>(value >> 8), static_cast<char>(value)};
  };
  return std::string("\xFF\xD8\xFF\xC0\x00\x11\x08", 7) + twoBytes(height) + twoBytes(width) +
         std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
}

bool WaitUntil(const std::function<bool()>& met) {
  for (int i = 0; i < 500; ++i) {
    if (met()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return met();
}

// The runner with the real ImageMagick, or the program with a shell stand-in for convert, in a fresh folder: what
// only real programs show (ImageMagick's reading of names and sizes, signals, process groups, a killed runner).
// The runner's own logic is tested with a fake process runner in script_runner_posix_test.cpp.
class ScriptRunnerIntegration : public testing::Test {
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
  std::string Script(const std::vector<std::string>& lines, const std::string& folder) const {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    File("wizard.bat", bytes);
    return folder + "\\wizard.bat";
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

TEST_F(ScriptRunnerIntegration, KeepsNamesWithPercentSignsPatternsAndDoubleSeparators) {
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
  RunScriptOptions options;
  options.program = kConvert;
  options.concurrency = 1;
  const ScriptResult result = RunScript(path, options);
  EXPECT_EQ(result.done, 4);
  EXPECT_TRUE(result.messages.empty()) << MessageText(result.messages.front());
  EXPECT_EQ(Size("50%_t.jpg"), "120x90");
  EXPECT_EQ(Size("p%d_t.jpg"), "120x90");
  EXPECT_EQ(Size("frage?_t.jpg"), "120x90");
  EXPECT_EQ(Size("Urlaub [2]_t.jpg"), "120x90");
}

TEST_F(ScriptRunnerIntegration, AScriptThatIsAFifoFailsAtOnceAndNamesIt) {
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

TEST_F(ScriptRunnerIntegration, RunScriptCommandExitsWithOneWhenAPictureFailed) {
  // The subcommand finds ImageMagick on PATH itself.
  Picture("a.jpg", "64x48");
  File("x.jpg", "\xFF\xD8\xFFno picture\n");  // a JPEG's first bytes, which only the decoder finds wanting
  EXPECT_EQ(RunScriptCommand(Script({Preview(folder_, "a.jpg", "a_t.jpg")}, folder_)), 0);
  EXPECT_EQ(Size("a_t.jpg"), "120x90");
  EXPECT_EQ(RunScriptCommand(Script({Preview(folder_, "x.jpg", "x_t.jpg")}, folder_)), 1);
  EXPECT_EQ(RunScriptCommand(Script({"format c:"}, folder_)), 1);
  EXPECT_EQ(RunScriptCommand(Script({}, folder_)), 0);
}

// The detached start, with a stand-in for the program that notes how it was started.

TEST_F(ScriptRunnerIntegration, ResizedCopiesKeepTheSizeOfAFullDecode) {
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
    RunScriptOptions options;
    options.program = kConvert;
    const ScriptResult result = RunScript(Script({std::string(kProgram) + "-resize 64x48 \"" + folder_ +
                                                  "\\b.jpg\" -auto-orient \"" + folder_ + "\\b_a.jpg\""},
                                                 folder_),
                                          options);
    EXPECT_TRUE(result.AllDone());
    EXPECT_EQ(Size("b_a.jpg"), Size("voll.jpg"));
  }
  EXPECT_EQ(Size("b_a.jpg"), "36x48");
}

TEST_F(ScriptRunnerIntegration, AStoppedRunnerLeavesNoHalfWrittenPicture) {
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

TEST_F(ScriptRunnerIntegration, ConvertsDoNotOutliveARunnerKilledOutright) {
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

TEST_F(ScriptRunnerIntegration, ANewRunnerStopsTheEarlierOneOfTheFolderFirst) {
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

    RunScriptOptions options;
    options.program = kConvert;
    const ScriptResult result = RunScript(script, options);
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

TEST_F(ScriptRunnerIntegration, AStopSaysWhetherANewerRunTookTheFolderOver) {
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

// The PSNR of two pictures in dB as ImageMagick's compare gives it (inf for equal ones).
double Psnr(const std::string& a, const std::string& b) {
  const std::string command = "compare -metric PSNR '" + a + "' '" + b + "' null: 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  char text[64] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, pipe);
  pclose(pipe);
  return std::string_view(text, n).starts_with("inf") ? 1e9 : std::atof(text);
}

TEST_F(ScriptRunnerIntegration, ThumbnailAndCopyFromOneDecodeMatchWhatEachLineMakesAlone) {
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
      // Its thumbnail fits to 120x67 from the full picture, to 120x68 from either reduced decode (401x226, 535x301).
      {"an aspect ratio at the edge of the thumbnail's rounding", "1069x601", "400x300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("p.jpg"));
    if (c.picture.ends_with(".jpg")) {
      fs::copy_file(fs::path(QUILLMORA_EXAMPLES_DIR) / "photos" / c.picture, Path("p.jpg"));
    } else {
      const std::string make =
          std::string(kConvert) + " -seed 7 -size " + c.picture + " plasma:fractal -blur 0x1 '" + Path("p.jpg") + "'";
      ASSERT_EQ(std::system(make.c_str()), 0);
    }
    std::string thumbnail = Preview(folder_, "p.jpg", "p_t.jpg");
    thumbnail.insert(thumbnail.rfind(" \"") + 1, c.thumbnailSettings);
    const std::string copy = StampedCopy(folder_, "p.jpg", "p_a.jpg", c.frame);
    // Each line alone first; the thumbnail as plain convert makes it from the full picture, too.
    for (const std::string& line : {thumbnail, copy})
      ASSERT_TRUE(RunScript(Script({line}, folder_), options).AllDone());
    const std::string plain = std::string(kConvert) + " -size 120x160 '" + Path("p.jpg") + "' -resize 120x120 " +
                              c.thumbnailSettings + "+profile '*' '" + Path("plain_t.jpg") + "'";
    ASSERT_EQ(std::system(plain.c_str()), 0) << plain;
    EXPECT_EQ(Size("p_t.jpg"), Size("plain_t.jpg"));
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

TEST_F(ScriptRunnerIntegration, ARerunThatKeepsPicturesLeavesTheFolderAsAFullRunDoes) {
  // A convert that notes each start that writes pictures (not the version question).
  Program("echo \"$out\" >> '" + Path("starts") + "'\nexec " + kConvert + " \"$@\"\n");
  RunScriptOptions keeping;
  keeping.program = Path("bin/convert");
  keeping.cacheFolder = Path("cache");
  keeping.recordFolder = Path("state");
  RunScriptOptions full;
  full.program = kConvert;
  for (const char* name : {"kept", "full"}) fs::create_directory(Path(name));
  const auto photo = [&](const std::string& name, int seed) {
    const std::string make = std::string(kConvert) + " -seed " + std::to_string(seed) +
                             " -size 640x427 plasma:fractal -blur 0x1 '" + Path("kept/" + name) + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
  };
  // Writes the gallery and converts its pictures in `folder`; a full run deletes the derived pictures first and
  // converts them all without cache or record.
  const auto galleryRun = [&](const std::string& folder, const RunScriptOptions& options, const GalleryFields& base) {
    KeepingStarter starter(options);
    RealFileSystem files;
    GalleryFields fields = base;
    fields.Verzeichnis = Path(folder);
    Bilderliste pictures;
    EXPECT_TRUE(GalleryRun(files, starter, fields, pictures).report.Succeeded());
    fs::remove(Path("starts"));
    EXPECT_TRUE(RunScript(starter.script, options).AllDone());
    std::ifstream starts(Path("starts"));
    long converts = 0;
    for (std::string line; std::getline(starts, line);) converts += line.find(".quillmora-tmp") != std::string::npos;
    return converts;
  };
  const auto folder = [&](const std::string& name) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(Path(name)))
      files[entry.path().filename()] = ReadWholeFile(entry.path());
    return files;
  };
  const auto identities = [&] {
    std::map<std::string, std::string> identity;
    for (const auto& entry : fs::directory_iterator(Path("kept"))) {
      identity[entry.path().filename()] = FileIdentity(entry.path());
    }
    return identity;
  };
  photo("a.jpg", 1);
  photo("b.jpg", 2);
  GalleryFields fields;
  fields.CopyrightTxt = "Anna";
  fields.Anpassen = true;
  fields.Bildbreite = "320";
  struct Step {
    const char* name;
    std::function<void()> change;
    long converts;  // converts started: one per picture at 320 wide, one per photo (from one decode) at 240
  };
  const Step steps[] = {
      {"the first run", [] {}, 4},
      {"nothing changed", [] {}, 0},
      {"nothing changed, the cache emptied", [&] { fs::remove_all(Path("cache")); }, 0},
      {"another width", [&] { fields.Bildbreite = "240"; }, 2},
      {"a photo changed", [&] { photo("b.jpg", 3); }, 1},
      {"a photo removed", [&] { fs::remove(Path("kept/b.jpg")); }, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const auto before = identities();
    EXPECT_EQ(galleryRun("kept", keeping, fields), step.converts);
    if (step.converts == 0) {
      for (const auto& [name, identity] : identities()) {
        if (name.ends_with("_t.jpg") || name.ends_with("_a.jpg")) {
          EXPECT_EQ(identity, before.at(name)) << name;
        }
      }
    }
    fs::remove_all(Path("full"));
    fs::create_directory(Path("full"));
    for (const auto& entry : fs::directory_iterator(Path("kept"))) {
      const std::string name = entry.path().filename();
      if (name.ends_with(".jpg") && !name.ends_with("_t.jpg") && !name.ends_with("_a.jpg")) {
        fs::copy_file(entry.path(), Path("full/" + name));
      }
    }
    galleryRun("full", full, fields);
    std::map<std::string, std::string> kept = folder("kept"), made = folder("full");
    // The pages and the script name their own folder.
    for (auto* files : {&kept, &made}) {
      for (const char* page : {"index.htm", "picture.htm", "wizard.bat"}) files->erase(page);
    }
    const auto names = [](const std::map<std::string, std::string>& files) {
      std::vector<std::string> list;
      for (const auto& [name, bytes] : files) list.push_back(name);
      return list;
    };
    ASSERT_EQ(names(kept), names(made));
    for (const auto& [name, bytes] : kept) EXPECT_TRUE(bytes == made[name]) << name << " differs";
  }
}

TEST_F(ScriptRunnerIntegration, PicturesJoinedInOneConvertComeOutAsEachAloneAndKeepTheirOwnFaults) {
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

TEST_F(ScriptRunnerIntegration, APictureThatIsAFifoFailsItsLineAtOnceAndTheOthersAreMade) {
  // A hand-written script whose line reads a FIFO: opening it would wait for a writer that never comes.
  ASSERT_EQ(mkfifo(Path("p.jpg").c_str(), 0644), 0);
  Picture("a.jpg");
  const pid_t runner =
      StartRunner(Script({Preview(folder_, "p.jpg", "p_t.jpg"), Preview(folder_, "a.jpg", "a_t.jpg")}, folder_), true);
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
