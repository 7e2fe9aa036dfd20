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
#include "runner/script_runner.h"
#include "runner/script_starters.h"

extern char** environ;

namespace quillmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kProgramm = "C:\\Programme\\VisualMagick\\bin\\convert ";

// The start of a baseline JPEG up to its frame header: enough for the runner, which reads no further.
std::string JpegKopf(unsigned breite, unsigned hoehe) {
  const auto zwei = [](unsigned wert) { return std::string{static_cast<char>(wert >> 8), static_cast<char>(wert)}; };
  return std::string("\xFF\xD8\xFF\xC0\x00\x11\x08", 7) + zwei(hoehe) + zwei(breite) +
         std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
}

bool WaitUntil(const std::function<bool()>& erfuellt) {
  for (int i = 0; i < 500; ++i) {
    if (erfuellt()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return erfuellt();
}

// Runs ImageMagick for real in a fresh folder; the pictures are tiny so that a test takes a fraction of a second.
class ScriptRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    // scripts/test installs ImageMagick: without it these tests have nothing to show, and say so.
    if (access(kConvert, X_OK) != 0) GTEST_FAIL() << "ImageMagick is not installed (package imagemagick)";
    std::string muster = (fs::temp_directory_path() / "quillmora-runner-XXXXXX").string();
    ASSERT_NE(mkdtemp(muster.data()), nullptr);
    ordner_ = muster;
  }
  void TearDown() override {
    if (!ordner_.empty()) fs::remove_all(ordner_);
  }

  std::string Pfad(const std::string& name) const { return ordner_ + "/" + name; }

  // Made under a plain name and renamed: convert would read "%d" in the name as a frame number.
  void Bild(const std::string& name, const char* groesse = "200x150") const {
    const std::string befehl = std::string(kConvert) + " -size " + groesse + " gradient: '" + Pfad("neu.jpg") + "'";
    ASSERT_EQ(std::system(befehl.c_str()), 0) << befehl;
    fs::rename(Pfad("neu.jpg"), Pfad(name));
  }

  void Datei(const std::string& name, const std::string& bytes) const {
    std::ofstream(Pfad(name), std::ios::binary) << bytes;
  }

  // "120x90", or the empty text when the file is no picture.
  std::string Groesse(const std::string& name) const {
    // From the folder itself: ImageMagick reads "?" and "[2]" in a name as patterns, and fails elsewhere.
    const std::string befehl = "cd '" + ordner_ + "' && identify -format '%wx%h' '" + name + "' 2>/dev/null";
    FILE* rohr = popen(befehl.c_str(), "r");
    char puffer[64] = {};
    const size_t n = std::fread(puffer, 1, sizeof puffer - 1, rohr);
    pclose(rohr);
    return std::string(puffer, n);
  }

  // wizard.bat as the gallery writer makes it: the folder text, "\" and the names, CP850 bytes, CR LF.
  std::string Skript(const std::vector<std::string>& zeilen, const std::string& verzeichnis) const {
    std::string bytes;
    for (const std::string& line : zeilen) bytes += line + "\r\n";
    Datei("wizard.bat", bytes);
    return verzeichnis + "\\wizard.bat";
  }
  std::string Vorschau(const std::string& dir, const std::string& name, const std::string& vorschau) const {
    return std::string(kProgramm) + "-size 120x160 \"" + dir + "\\" + name + "\" -resize 120x120 +profile \"*\" \"" +
           dir + "\\" + vorschau + "\"";
  }

  // Hidden files in the folder: what convert was writing and never became a picture.
  std::vector<std::string> Versteckte() const {
    std::vector<std::string> namen;
    for (const auto& eintrag : fs::directory_iterator(ordner_)) {
      if (eintrag.path().filename().string().starts_with('.')) namen.push_back(eintrag.path().filename());
    }
    return namen;
  }

  // A stand-in for convert: a shell script that gets the output file as its last argument.
  std::string Programm(const std::string& rumpf) const {
    fs::create_directories(Pfad("bin"));
    Datei("bin/convert", "#!/bin/sh\nfor a; do out=$a; done\n" + rumpf);
    chmod(Pfad("bin/convert").c_str(), 0755);
    return Pfad("bin/convert");
  }

  // `quillmora run-script` on the folder's wizard.bat, with the stand-in convert first on PATH and no display;
  // as the leader of a process group of its own (as the detached runner is), or in this one's.
  pid_t RunnerStarten(const std::string& skript, bool eigeneGruppe) const {
    std::vector<std::string> umgebung{"PATH=" + Pfad("bin") + ":/usr/bin:/bin"};
    for (char** eintrag = environ; *eintrag; ++eintrag) {
      const std::string_view paar(*eintrag);
      if (!paar.starts_with("PATH=") && !paar.starts_with("DISPLAY=") && !paar.starts_with("WAYLAND_DISPLAY=")) {
        umgebung.emplace_back(paar);
      }
    }
    std::vector<char*> umgebungZeiger;
    for (std::string& e : umgebung) umgebungZeiger.push_back(e.data());
    umgebungZeiger.push_back(nullptr);
    // Without the conversion cache: its version question would be the stand-in's first convert.
    std::string programm = QUILLMORA_BINARY, befehl = "run-script", ohneCache = "--no-cache", pfad = skript;
    char* argv[] = {programm.data(), befehl.data(), ohneCache.data(), pfad.data(), nullptr};
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_addopen(&aktionen, 1, Pfad("lauf.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&aktionen, 1, 2);
    posix_spawnattr_t attribute;
    posix_spawnattr_init(&attribute);
    if (eigeneGruppe) {
      posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETPGROUP);
      posix_spawnattr_setpgroup(&attribute, 0);
    }
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &aktionen, &attribute, argv, umgebungZeiger.data()), 0);
    posix_spawn_file_actions_destroy(&aktionen);
    posix_spawnattr_destroy(&attribute);
    return pid;
  }

  std::vector<pid_t> Pids(const std::string& datei) const {
    std::ifstream strom(Pfad(datei));
    std::vector<pid_t> pids;
    for (pid_t pid; strom >> pid;) pids.push_back(pid);
    return pids;
  }

  std::string ordner_;
};

TEST_F(ScriptRunnerTest, MakesEveryPictureAndNamesTheOneThatFailed) {
  Bild("a.jpg");
  Bild(
      "Gr\xC3\xBC\xC3\x9F"
      "e.jpg",
      "64x48");  // "Grüße.jpg": a name the script holds in CP850
  Datei("x.jpg", "no picture\n");
  const std::string dir = ordner_;
  const std::string pfad = Skript(
      {
          Vorschau(dir, "a.jpg", "a_t.jpg"),
          std::string(kProgramm) + "\"" + dir +
              "\\a.jpg\" -font %SystemRoot%\\Fonts\\arial.ttf -pointsize 14 "
              "-draw \"fill black text 3,10 '\xB8Muster' fill white text 3,11 '\xB8Muster'\" \"" +
              dir + "\\a_c.jpg\"",
          Vorschau(dir,
                   "Gr\x81\xE1"
                   "e.jpg",
                   "Gr\x81\xE1"
                   "e_t.jpg"),
          Vorschau(dir, "x.jpg", "x_t.jpg"),
          "del *.*",
          std::string(kProgramm) + "-resize 32x24 \"" + dir + "\\a.jpg\" \"" + dir + "\\a_a.jpg\"",
      },
      dir);

  std::vector<ScriptProgress> fortschritte;
  RunScriptOptions optionen;
  optionen.program = kConvert;
  const ScriptResult ergebnis = RunScript(pfad, optionen, [&](const ScriptProgress& p) { fortschritte.push_back(p); });

  EXPECT_EQ(ergebnis.done, 4);
  EXPECT_EQ(ergebnis.failed, 1);
  EXPECT_EQ(ergebnis.skipped, 1);
  EXPECT_TRUE(ergebnis.hints.empty());
  EXPECT_FALSE(ergebnis.AllDone());
  EXPECT_EQ(Groesse("a_t.jpg"), "120x90");
  EXPECT_EQ(Groesse("a_c.jpg"), "200x150");
  EXPECT_EQ(Groesse("Gr\xC3\xBC\xC3\x9F"
                    "e_t.jpg"),
            "120x90");
  EXPECT_EQ(Groesse("a_a.jpg"), "32x24");
  EXPECT_FALSE(fs::exists(Pfad("x_t.jpg")));

  ASSERT_EQ(ergebnis.messages.size(), 2u);
  EXPECT_EQ(ergebnis.messages[0].line, 4);
  EXPECT_EQ(ergebnis.messages[0].file, "x_t.jpg");
  // convert's own message, which names the broken file.
  EXPECT_NE(ergebnis.messages[0].text.find(Pfad("x.jpg")), std::string::npos) << ergebnis.messages[0].text;
  EXPECT_EQ(ergebnis.messages[1].line, 5);
  EXPECT_EQ(ergebnis.messages[1].text, "not run: not a convert command: del");

  // Every line starts and ends once; a picture counts as done when its last line has ended.
  ASSERT_EQ(fortschritte.size(), 10u);
  EXPECT_EQ(fortschritte.back().linesDone, 5);
  EXPECT_EQ(fortschritte.back().lines, 5);
  EXPECT_EQ(fortschritte.back().picturesDone, 3);
  EXPECT_EQ(fortschritte.back().pictures, 3);
  std::set<std::string> laufend;
  int fehlschlaege = 0;
  for (const ScriptProgress& p : fortschritte) {
    if (p.started) {
      EXPECT_TRUE(laufend.insert(p.file).second) << p.file;
      continue;
    }
    EXPECT_EQ(laufend.erase(p.file), 1u) << p.file;
    if (!p.ok) {
      ++fehlschlaege;
      EXPECT_EQ(p.file, "x_t.jpg");
      EXPECT_EQ(p.picture, "x.jpg");
    }
  }
  EXPECT_EQ(fehlschlaege, 1);
  EXPECT_TRUE(Versteckte().empty());
}

TEST_F(ScriptRunnerTest, KeepsNamesWithPercentSignsPatternsAndDoubleSeparators) {
  // Folder text ending in "/" (so "/\" in every path); "%" written as "%%", which ImageMagick must not see as
  // a frame number either. One command at a time, the lowest limit.
  // "?" and "[2]" are patterns to ImageMagick, which then reads such a picture only from its own folder.
  Bild("50%.jpg", "64x48");
  Bild("p%d.jpg", "64x48");
  Bild("frage?.jpg", "64x48");
  Bild("Urlaub [2].jpg", "64x48");
  const std::string dir = ordner_ + "/";
  const std::string pfad =
      Skript({Vorschau(dir, "50%%.jpg", "50%%_t.jpg"), Vorschau(dir, "p%%d.jpg", "p%%d_t.jpg"),
              Vorschau(dir, "frage?.jpg", "frage?_t.jpg"), Vorschau(dir, "Urlaub [2].jpg", "Urlaub [2]_t.jpg")},
             dir);
  RunScriptOptions optionen;
  optionen.program = kConvert;
  optionen.concurrency = 1;
  const ScriptResult ergebnis = RunScript(pfad, optionen);
  EXPECT_EQ(ergebnis.done, 4);
  EXPECT_TRUE(ergebnis.messages.empty()) << MessageText(ergebnis.messages.front());
  EXPECT_EQ(Groesse("50%_t.jpg"), "120x90");
  EXPECT_EQ(Groesse("p%d_t.jpg"), "120x90");
  EXPECT_EQ(Groesse("frage?_t.jpg"), "120x90");
  EXPECT_EQ(Groesse("Urlaub [2]_t.jpg"), "120x90");
}

TEST_F(ScriptRunnerTest, TouchesNothingOutsideTheScriptsFolder) {
  // The script lies in g/a"b"c; its siblings hold pictures of the same names. Relative names are the script's
  // folder's, not the current folder's; every line that would read or write elsewhere is refused whole.
  const std::string g = Pfad("g");
  const std::string eigener = g + "/a\"b\"c";
  for (const std::string& ordner : {eigener, g + "/abc", g + "/fold??"}) {
    fs::create_directories(ordner);
    Bild("a.jpg");
    fs::copy_file(Pfad("a.jpg"), ordner + "/a.jpg");
  }
  const std::vector<std::string> zeilen = {
      Vorschau(eigener, "a.jpg", "a_t.jpg"),  // the C runtime would drop the quotes: g/abc
      std::string(kProgramm) + "a.jpg a_t.jpg",    std::string(kProgramm) + "a.jpg ..\\a_t.jpg",
      Vorschau(g + "/fold??", "a.jpg", "a_t.jpg"),  // what an unencodable folder name becomes
      std::string(kProgramm) + "a.jpg out.html",
  };
  std::string bytes;
  for (const std::string& line : zeilen) bytes += line + "\r\n";
  std::ofstream(eigener + "/wizard.bat", std::ios::binary) << bytes;

  RunScriptOptions optionen;
  optionen.program = kConvert;
  const ScriptResult ergebnis = RunScript(eigener + "\\wizard.bat", optionen);
  EXPECT_EQ(ergebnis.done, 1);
  EXPECT_EQ(ergebnis.skipped, 4);
  EXPECT_EQ(Groesse("g/a\"b\"c/a_t.jpg"), "200x150");  // line 2, a plain copy
  for (const char* datei : {"g/abc/a_t.jpg", "g/a_t.jpg", "g/fold?\?/a_t.jpg", "g/a\"b\"c/out.html", "a_t.jpg"}) {
    EXPECT_FALSE(fs::exists(Pfad(datei))) << datei;
  }
  ASSERT_EQ(ergebnis.messages.size(), 4u);
  EXPECT_EQ(MessageText(ergebnis.messages[0]).find("line 1: not run: quotes inside an argument"), 0u);
  EXPECT_EQ(MessageText(ergebnis.messages[1]), "line 3: not run: climbs out of the script's folder: ..\\a_t.jpg");
  EXPECT_EQ(MessageText(ergebnis.messages[2]).find("line 4: not run: not in the script's folder"), 0u);
}

TEST_F(ScriptRunnerTest, SaysOnceThatImageMagickIsMissing) {
  Bild("a.jpg", "64x48");
  fs::create_directory(Pfad("leer"));
  const std::string pfad =
      Skript({Vorschau(ordner_, "a.jpg", "a_t.jpg"), Vorschau(ordner_, "a.jpg", "a_a.jpg"), "echo fertig"}, ordner_);
  RunScriptOptions optionen;
  optionen.searchPath = Pfad("leer");
  WaitingRunner runner(optionen);
  EXPECT_EQ(runner.Start(pfad), "ImageMagick is not installed: install the package imagemagick");
  ASSERT_TRUE(runner.Result().has_value());
  const ScriptResult& ergebnis = *runner.Result();
  EXPECT_EQ(ergebnis.done, 0);
  EXPECT_EQ(ergebnis.failed, 2);
  EXPECT_EQ(ergebnis.skipped, 1);
  ASSERT_EQ(ergebnis.messages.size(), 2u);
  EXPECT_EQ(ergebnis.messages[1].line, 3);
  EXPECT_EQ(runner.Failures(), std::vector<std::string>{"line 3: not run: not a convert command: echo"});
  EXPECT_FALSE(fs::exists(Pfad("a_t.jpg")));
}

TEST_F(ScriptRunnerTest, ReportsAScriptItCannotRead) {
  fs::create_directory(Pfad("ordner"));
  for (const auto& [pfad, grund] : {std::pair{ordner_ + "\\fehlt\\wizard.bat", "No such file or directory"},
                                    std::pair{ordner_ + "\\ordner", "Is a directory"},
                                    std::pair<std::string, const char*>{"/dev/null", "not a regular file"}}) {
    SCOPED_TRACE(pfad);
    WaitingRunner runner;
    EXPECT_EQ(runner.Start(pfad), grund);
    EXPECT_EQ(MessageText(runner.Result()->messages.at(0)), pfad + ": " + grund);
    EXPECT_TRUE(runner.Failures().empty());
    EXPECT_EQ(runner.Result()->done + runner.Result()->failed, 0);
  }
}

TEST_F(ScriptRunnerTest, AScriptThatIsAFifoFailsAtOnceAndNamesIt) {
  // Opening a FIFO for reading waits for a writer; the runner would hang there, deaf to SIGTERM.
  ASSERT_EQ(mkfifo(Pfad("wizard.bat").c_str(), 0600), 0);
  const pid_t runner = RunnerStarten(ordner_ + "\\wizard.bat", true);
  int status = 0;
  const bool geendet = WaitUntil([&] { return waitpid(runner, &status, WNOHANG) == runner; });
  if (!geendet) {
    kill(runner, SIGKILL);
    waitpid(runner, &status, 0);
  }
  ASSERT_TRUE(geendet) << "run-script waits for a writer of the FIFO";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream protokoll(Pfad("lauf.log"));
  const std::string text((std::istreambuf_iterator<char>(protokoll)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(ordner_ + "\\wizard.bat: not a regular file"), std::string::npos) << text;
}

TEST_F(ScriptRunnerTest, ATruncatedPictureIsMadeAndReportedWithConvertsWarning) {
  // The lower half of the copy is grey: the picture counts as made, and convert's warning is passed on.
  Bild("a.jpg", "400x300");
  fs::resize_file(Pfad("a.jpg"), fs::file_size(Pfad("a.jpg")) / 2);
  std::vector<ScriptProgress> fortschritte;
  RunScriptOptions optionen;
  optionen.program = kConvert;
  const ScriptResult ergebnis = RunScript(Skript({Vorschau(ordner_, "a.jpg", "a_t.jpg")}, ordner_), optionen,
                                          [&](const ScriptProgress& p) { fortschritte.push_back(p); });
  EXPECT_EQ(ergebnis.done, 1);
  EXPECT_TRUE(ergebnis.AllDone());
  EXPECT_EQ(Groesse("a_t.jpg"), "120x90");
  ASSERT_EQ(ergebnis.warnings.size(), 1u);
  EXPECT_EQ(WarningText(ergebnis.warnings[0])
                .find("line 1, a_t.jpg: warning: convert: Premature end of JPEG file `" + Pfad("a.jpg")),
            0u)
      << WarningText(ergebnis.warnings[0]);
  EXPECT_EQ(SummaryText(ergebnis), "1 done (1 with warnings), 0 failed, 0 skipped");
  ASSERT_FALSE(fortschritte.empty());
  EXPECT_TRUE(fortschritte.back().ok);
  EXPECT_TRUE(fortschritte.back().warning);
}

TEST_F(ScriptRunnerTest, RunScriptCommandExitsWithOneWhenAPictureFailed) {
  // The subcommand finds ImageMagick on PATH itself.
  Bild("a.jpg", "64x48");
  Datei("x.jpg", "no picture\n");
  EXPECT_EQ(RunScriptCommand(Skript({Vorschau(ordner_, "a.jpg", "a_t.jpg")}, ordner_)), 0);
  EXPECT_EQ(Groesse("a_t.jpg"), "120x90");
  EXPECT_EQ(RunScriptCommand(Skript({Vorschau(ordner_, "x.jpg", "x_t.jpg")}, ordner_)), 1);
  EXPECT_EQ(RunScriptCommand(Skript({"format c:"}, ordner_)), 1);
  EXPECT_EQ(RunScriptCommand(Skript({}, ordner_)), 0);
}

TEST_F(ScriptRunnerTest, FindsConvertBeforeMagick) {
  for (const char* datei : {"nur-magick/magick", "beide/convert", "beide/magick", "kaputt/convert"}) {
    fs::create_directories(fs::path(Pfad(datei)).parent_path());
    Datei(datei, "#!/bin/sh\n");
    chmod(Pfad(datei).c_str(), std::string_view(datei) == "kaputt/convert" ? 0644 : 0755);
  }
  EXPECT_EQ(FindImageMagick(Pfad("nur-magick")), Pfad("nur-magick/magick"));
  EXPECT_EQ(FindImageMagick(Pfad("nur-magick") + ":" + Pfad("beide")), Pfad("beide/convert"));
  EXPECT_EQ(FindImageMagick(Pfad("kaputt")), "");
  EXPECT_EQ(FindImageMagick(Pfad("fehlt")), "");
}

// The detached start, with a stand-in for the program that notes how it was started.
TEST_F(ScriptRunnerTest, DetachedRunnerOutlivesTheStartAndLeavesNoChild) {
  const std::string notiz = Pfad("notiz");
  Datei("programm",
        "#!/bin/sh\n"
        "kanaele=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
        "{ echo \"$1|$2\"; echo \"$kanaele\"; cut -d' ' -f6 /proc/$$/stat; } > '" +
            notiz +
            ".neu'\n"
            "mv '" +
            notiz + ".neu' '" + notiz + "'\n");
  chmod(Pfad("programm").c_str(), 0755);
  const std::string skript = Skript({}, ordner_);

  EXPECT_EQ(DetachedRunnerStarter(Pfad("programm")).Start(skript), "");
  // Nothing to reap: the middle process is gone and the runner is no child of this one.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  for (int i = 0; i < 100 && !fs::exists(notiz); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream datei(notiz);
  std::stringstream inhalt;
  inhalt << datei.rdbuf();
  std::string arguments, eingabe, output, fehler, sitzung;
  std::getline(inhalt, arguments);
  std::getline(inhalt, eingabe);
  std::getline(inhalt, output);
  std::getline(inhalt, fehler);
  std::getline(inhalt, sitzung);
  EXPECT_EQ(arguments, "run-script|" + skript);  // the path text unchanged, "\" and all
  EXPECT_EQ(eingabe, "/dev/null");
  EXPECT_EQ(output, "/dev/null");
  EXPECT_EQ(fehler, "/dev/null");
  EXPECT_NE(sitzung, std::to_string(getsid(0)));
}

TEST_F(ScriptRunnerTest, DetachedRunnerSaysWhyItCouldNotStart) {
  const std::string skript = Skript({}, ordner_);
  EXPECT_EQ(DetachedRunnerStarter(Pfad("fehlt")).Start(skript),
            "cannot start " + Pfad("fehlt") + ": No such file or directory");
  EXPECT_EQ(DetachedRunnerStarter("/bin/true").Start(ordner_ + "\\fehlt\\wizard.bat"), "No such file or directory");
  EXPECT_NE(DetachedRunnerStarter("").Start(skript), "");
  EXPECT_EQ(NoStart().Start(ordner_ + "\\fehlt\\wizard.bat"), "");
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ScriptRunnerTest, RunsSeveralAtOnceWithinTheMemoryCap) {
  // Each stand-in notes its start and end; the most that ran at once follows from the order of the notes. Each
  // runs long enough that those started together overlap on a busy machine too.
  const std::string protokoll = Pfad("protokoll");
  const std::string programm =
      Programm("echo + >> '" + protokoll + "'\nsleep 0.5\necho - >> '" + protokoll + "'\necho bild > \"$out\"\n");
  std::vector<std::string> ganz, vorschau;
  for (const std::string n : {"1", "2", "3", "4"}) {
    // Without a hint a 12-megapixel picture is decoded in full (about 180 MB); the thumbnail's hint needs 1/64.
    Datei("g" + n + ".jpg", JpegKopf(4000, 3000));
    ganz.push_back(std::string(kProgramm) + "\"" + ordner_ + "\\g" + n + ".jpg\" -strip \"" + ordner_ + "\\g" + n +
                   "_a.jpg\"");
    vorschau.push_back(Vorschau(ordner_, "g" + n + ".jpg", "g" + n + "_a.jpg"));
  }
  struct Fall {
    const char* name;
    const std::vector<std::string>& zeilen;
    uint64_t memory;
    int hoechstens;
  };
  const Fall faelle[] = {
      {"no cap but the processors", ganz, uint64_t{1} << 40, 3},
      {"room for two", ganz, 400'000'000, 2},
      {"room for none: still one at a time", ganz, 1, 1},
      {"decoder hints need less", vorschau, 400'000'000, 3},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.name);
    fs::remove(protokoll);
    RunScriptOptions optionen;
    optionen.program = programm;
    optionen.concurrency = 3;
    optionen.memory = fall.memory;
    const ScriptResult ergebnis = RunScript(Skript(fall.zeilen, ordner_), optionen);
    EXPECT_EQ(ergebnis.done, 4);
    EXPECT_TRUE(ergebnis.AllDone());
    for (const char* datei : {"g1_a.jpg", "g2_a.jpg", "g3_a.jpg", "g4_a.jpg"}) {
      EXPECT_TRUE(fs::exists(Pfad(datei))) << datei;
      fs::remove(Pfad(datei));
    }
    std::ifstream notizen(protokoll);
    int jetzt = 0, meiste = 0;
    for (std::string notiz; notizen >> notiz;) meiste = std::max(meiste, jetzt += notiz == "+" ? 1 : -1);
    EXPECT_EQ(jetzt, 0);
    EXPECT_EQ(meiste, fall.hoechstens);
  }
}

TEST_F(ScriptRunnerTest, ConvertWritesAHiddenNameThatBecomesThePictureOnlyOnSuccess) {
  // The stand-in notes its arguments, writes a part of a picture and ends as the row says.
  Datei("gross.jpg", JpegKopf(4000, 3000));
  Datei("gross.JPG", JpegKopf(4000, 3000));
  const std::string in = Pfad("gross.jpg");
  struct Fall {
    std::string line;
    const char* ende;
    std::vector<std::string> arguments;  // the last one, the hidden name, is checked apart
    const char* output;
    std::string message;
  };
  const Fall faelle[] = {
      {Vorschau(ordner_, "gross.jpg", "gross_t.jpg"),
       "exit 0",
       {"-size", "120x160", "-define", "jpeg:size=120x160", in, "-resize", "120x120", "+profile", "*",
        Pfad(".gross_t.jpg.quillmora-tmp-*.jpg")},
       "gross_t.jpg",
       ""},
      // The resize line's hint at twice the size, and the exact size a full decode gives.
      {std::string(kProgramm) + "-resize 640x480 \"" + ordner_ + "\\gross.JPG\" \"" + ordner_ + "\\gross_a.JPG\"",
       "exit 0",
       {"-resize", "640x480!", "-define", "jpeg:size=1280x960", Pfad("gross.JPG"),
        Pfad(".gross_a.JPG.quillmora-tmp-*.JPG")},
       "gross_a.JPG",
       ""},
      {Vorschau(ordner_, "gross.jpg", "gross_t.jpg"),
       "echo \"convert: kaputt $out\" >&2; exit 1",
       {"-size", "120x160", "-define", "jpeg:size=120x160", in, "-resize", "120x120", "+profile", "*",
        Pfad(".gross_t.jpg.quillmora-tmp-*.jpg")},
       nullptr,
       "convert: kaputt " + Pfad("gross_t.jpg")},
      {Vorschau(ordner_, "gross.jpg", "gross_t.jpg"), "kill -KILL $$", {}, nullptr, "convert was ended by signal 9"},
      {Vorschau(ordner_, "gross.jpg", "gross_t.jpg"), "rm \"$out\"", {}, nullptr, "convert wrote no output file"},
      // A picture of several frames (a GIF named .jpg) comes out as NAME-0.EXT, NAME-1.EXT.
      {Vorschau(ordner_, "gross.jpg", "gross_t.jpg"),
       "rm \"$out\"; printf x > \"${out%.jpg}-0.jpg\"; printf x > \"${out%.jpg}-1.jpg\"",
       {},
       nullptr,
       "convert wrote no output file"},
  };
  std::set<std::string> versteckteNamen;
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.line + " / " + fall.ende);
    RunScriptOptions optionen;
    optionen.program =
        Programm("printf '%s\\n' \"$@\" > '" + Pfad("argumente") + "'\nprintf teil > \"$out\"\n" + fall.ende + "\n");
    const ScriptResult ergebnis = RunScript(Skript({fall.line}, ordner_), optionen);
    if (!fall.arguments.empty()) {
      std::ifstream notiz(Pfad("argumente"));
      std::vector<std::string> arguments;
      for (std::string line; std::getline(notiz, line);) arguments.push_back(line);
      ASSERT_EQ(arguments.size(), fall.arguments.size());
      const std::string muster = fall.arguments.back();
      const std::string versteckt = arguments.back();
      EXPECT_TRUE(versteckt.starts_with(muster.substr(0, muster.find('*'))) &&
                  versteckt.ends_with(muster.substr(muster.find('*') + 1)))
          << versteckt;
      versteckteNamen.insert(versteckt);
      arguments.pop_back();
      EXPECT_EQ(arguments, std::vector<std::string>(fall.arguments.begin(), fall.arguments.end() - 1));
    }
    EXPECT_TRUE(Versteckte().empty());
    for (const char* datei : {"gross_t.jpg", "gross_a.JPG"}) {
      const bool erwartet = fall.output && std::string_view(fall.output) == datei;
      EXPECT_EQ(fs::exists(Pfad(datei)), erwartet) << datei;
      fs::remove(Pfad(datei));
    }
    if (fall.output) {
      EXPECT_TRUE(ergebnis.AllDone());
    } else {
      EXPECT_EQ(ergebnis.failed, 1);
      ASSERT_EQ(ergebnis.messages.size(), 1u);
      EXPECT_EQ(ergebnis.messages[0].text, fall.message);  // the picture's own name, never the hidden one
    }
  }
  // Each run has hidden names of its own, so that a convert left over from another run never writes into them.
  EXPECT_EQ(versteckteNamen.size(), 3u);
}

TEST_F(ScriptRunnerTest, ResizedCopiesKeepTheSizeOfAFullDecode) {
  // Sizes where the decoder's rounding would move the fitted size by a pixel (301x200: 64x43 in full, 64x42
  // from the decoder's 151x100), and a portrait that stores its orientation as a tag, as the writer's line has it.
  for (const char* groesse : {"301x200", "399x301", "257x193", "129x97", "640x100", "Leuchtturm.jpg"}) {
    SCOPED_TRACE(groesse);
    fs::remove(Pfad("b.jpg"));
    if (std::string_view(groesse).ends_with(".jpg")) {
      fs::copy_file(fs::path(QUILLMORA_EXAMPLES_DIR) / "photos" / groesse, Pfad("b.jpg"));
    } else {
      Bild("b.jpg", groesse);
    }
    ASSERT_EQ(std::system((std::string(kConvert) + " -resize 64x48 '" + Pfad("b.jpg") + "' -auto-orient '" +
                           Pfad("voll.jpg") + "'")
                              .c_str()),
              0);
    RunScriptOptions optionen;
    optionen.program = kConvert;
    const ScriptResult ergebnis = RunScript(Skript({std::string(kProgramm) + "-resize 64x48 \"" + ordner_ +
                                                    "\\b.jpg\" -auto-orient \"" + ordner_ + "\\b_a.jpg\""},
                                                   ordner_),
                                            optionen);
    EXPECT_TRUE(ergebnis.AllDone());
    EXPECT_EQ(Groesse("b_a.jpg"), Groesse("voll.jpg"));
  }
  EXPECT_EQ(Groesse("b_a.jpg"), "48x64");
}

TEST_F(ScriptRunnerTest, AStoppedRunnerLeavesNoHalfWrittenPicture) {
  // The stand-in writes a part of its picture and then waits, as a convert of a large photo does.
  Programm("echo $$ >> '" + Pfad("pids") + "'\nprintf teil > \"$out\"\nexec sleep 30\n");
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Datei(name, JpegKopf(4000, 3000));
  const std::string skript = Skript({Vorschau(ordner_, "a.jpg", "a_t.jpg"), Vorschau(ordner_, "b.jpg", "b_t.jpg"),
                                     Vorschau(ordner_, "c.jpg", "c_t.jpg")},
                                    ordner_);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove(Pfad("pids"));
    const pid_t runner = RunnerStarten(skript, false);
    ASSERT_TRUE(WaitUntil([&] { return !Pids("pids").empty() && !Versteckte().empty(); }));
    kill(runner, signal);
    int status = 0;
    ASSERT_EQ(waitpid(runner, &status, 0), runner);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    for (pid_t convert : Pids("pids")) EXPECT_NE(kill(convert, 0), 0) << "convert " << convert << " still runs";
    EXPECT_TRUE(Versteckte().empty());
    for (const char* datei : {"a_t.jpg", "b_t.jpg", "c_t.jpg"}) EXPECT_FALSE(fs::exists(Pfad(datei))) << datei;
  }
}

TEST_F(ScriptRunnerTest, ConvertsDoNotOutliveARunnerKilledOutright) {
  Programm("echo $$ >> '" + Pfad("pids") + "'\nprintf teil > \"$out\"\nexec sleep 30\n");
  for (const char* name : {"a.jpg", "b.jpg"}) Datei(name, JpegKopf(400, 300));
  const std::string skript =
      Skript({Vorschau(ordner_, "a.jpg", "a_t.jpg"), Vorschau(ordner_, "b.jpg", "b_t.jpg")}, ordner_);
  // In this process's group, so that nothing but the runner's own care ends its convert processes.
  const pid_t runner = RunnerStarten(skript, false);
  ASSERT_TRUE(WaitUntil([&] { return Pids("pids").size() == 2; }));
  kill(runner, SIGKILL);
  ASSERT_EQ(waitpid(runner, nullptr, 0), runner);
  // Ended, or a zombie waiting for init to collect it.
  const auto laeuft = [](pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string nummer, name, zustand;
    return static_cast<bool>(stat >> nummer >> name >> zustand) && zustand != "Z";
  };
  for (pid_t convert : Pids("pids")) {
    EXPECT_TRUE(WaitUntil([&] { return !laeuft(convert); })) << "convert " << convert << " still runs";
    if (laeuft(convert)) kill(convert, SIGKILL);
  }
}

TEST_F(ScriptRunnerTest, ANewRunnerStopsTheEarlierOneOfTheFolderFirst) {
  Programm("echo $$ >> '" + Pfad("pids") + "'\nprintf teil > \"$out\"\nexec sleep 30\n");
  Bild("a.jpg");
  Bild("b.jpg");
  const std::string skript =
      Skript({Vorschau(ordner_, "a.jpg", "a_t.jpg"), Vorschau(ordner_, "b.jpg", "b_t.jpg")}, ordner_);
  for (bool eigeneGruppe : {true, false}) {
    SCOPED_TRACE(eigeneGruppe ? "the earlier runner leads its process group" : "it shares this one's");
    fs::remove(Pfad("pids"));
    const pid_t frueher = RunnerStarten(skript, eigeneGruppe);
    ASSERT_TRUE(WaitUntil([&] { return !Pids("pids").empty(); }));

    RunScriptOptions optionen;
    optionen.program = kConvert;
    const ScriptResult ergebnis = RunScript(skript, optionen);
    EXPECT_TRUE(ergebnis.AllDone());
    EXPECT_TRUE(ergebnis.hints.empty());

    // It gave the folder up once its convert processes had ended; the process itself ends right after.
    int status = 0;
    ASSERT_EQ(waitpid(frueher, &status, 0), frueher);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    for (pid_t convert : Pids("pids")) EXPECT_NE(kill(convert, 0), 0) << "convert " << convert << " still runs";
    EXPECT_EQ(Groesse("a_t.jpg"), "120x90");
    EXPECT_EQ(Groesse("b_t.jpg"), "120x90");
    EXPECT_TRUE(Versteckte().empty());
  }

  // A gallery run stops it before it deletes the derived pictures, and the folder is free afterwards.
  fs::remove(Pfad("pids"));
  const pid_t frueher = RunnerStarten(skript, true);
  ASSERT_TRUE(WaitUntil([&] { return !Pids("pids").empty(); }));
  EXPECT_EQ(StopEarlierConversion(ordner_ + "\\"), "");
  int status = 0;
  ASSERT_EQ(waitpid(frueher, &status, 0), frueher);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(Versteckte().empty());
  EXPECT_EQ(StopEarlierConversion(ordner_ + "\\fehlt"), "");
}

// ---- The conversion cache and the one decode per picture ----

// The writer's resized and stamped copy line.
std::string StampedCopy(const std::string& dir, const std::string& name, const std::string& copy,
                        const std::string& frame, const std::string& copyright = "Muster") {
  return std::string(kProgramm) + "-resize " + frame + " \"" + dir + "\\" + name +
         "\" -auto-orient -font %SystemRoot%\\Fonts\\arial.ttf -pointsize 14 -draw \"fill black text 3,10 '\xB8" +
         copyright + "' fill white text 3,11 '\xB8" + copyright + "'\" \"" + dir + "\\" + copy + "\"";
}

TEST_F(ScriptRunnerTest, ARerunCopiesFromTheCacheWhatDidNotChangeAndConvertsTheRest) {
  Bild("a.jpg");
  Bild("b.jpg", "160x120");
  const auto script = [this](const std::string& frame, const std::string& copyright) {
    return Skript({Vorschau(ordner_, "a.jpg", "a_t.jpg"), StampedCopy(ordner_, "a.jpg", "a_a.jpg", frame, copyright),
                   Vorschau(ordner_, "b.jpg", "b_t.jpg"), StampedCopy(ordner_, "b.jpg", "b_a.jpg", frame, copyright)},
                  ordner_);
  };
  const std::vector<std::string> derived = {"a_t.jpg", "a_a.jpg", "b_t.jpg", "b_a.jpg"};
  RunScriptOptions options;
  options.program = kConvert;
  options.cacheFolder = Pfad("cache");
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
         const fs::file_time_type time = fs::last_write_time(Pfad("a.jpg"));
         std::string bytes = ReadWholeFile(Pfad("a.jpg"));
         // The resolution in the JFIF header: the pixels stay, the bytes do not.
         EXPECT_EQ(bytes.substr(6, 4), "JFIF");
         bytes[15] ^= 0x10;
         Datei("a.jpg", bytes);
         fs::last_write_time(Pfad("a.jpg"), time);
         return script("80x60", "Anna");
       },
       2},
      {"another width: the copies", [&] { return script("64x48", "Anna"); }, 2},
      {"another copyright: the copies", [&] { return script("64x48", "Ben"); }, 2},
      {"damaged entries are converted again",
       [&] {
         for (const auto& entry : fs::directory_iterator(Pfad("cache"))) {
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
    for (const std::string& name : derived) fs::remove(Pfad(name));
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
      ASSERT_EQ(stat(Pfad(name).c_str(), &made), 0) << name;
      // A copy, not a link: editing the picture cannot spoil the store.
      EXPECT_EQ(made.st_nlink, 1u) << name;
    }
    if (step.cached == 4) {
      for (const std::string& name : derived) EXPECT_EQ(ReadWholeFile(Pfad(name)), before[name]) << name;
    }
    for (const std::string& name : derived) before[name] = ReadWholeFile(Pfad(name));
  }
  EXPECT_TRUE(Versteckte().empty());
  EXPECT_EQ(SummaryText(RunScript(script("64x48", "Ben"), options)),
            "4 done (4 from the cache), 0 failed, 0 skipped");
}

TEST_F(ScriptRunnerTest, ACacheThatCannotBeWrittenSaysSoOnceAndTheRunConvertsEverything) {
  Bild("a.jpg");
  Bild("b.jpg");
  Datei("cache", "a file where the cache's folder would be");
  RunScriptOptions options;
  options.program = kConvert;
  options.cacheFolder = Pfad("cache") + "/quillmora";
  const std::string path = Skript({Vorschau(ordner_, "a.jpg", "a_t.jpg"), Vorschau(ordner_, "b.jpg", "b_t.jpg")},
                                  ordner_);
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
  Programm("echo \"$out\" >> '" + Pfad("starts") + "'\nexec " + kConvert + " \"$@\"\n");
  RunScriptOptions options;
  options.program = Pfad("bin/convert");
  options.concurrency = 1;
  struct Case {
    const char* name;
    std::string picture;  // a size for a photo-like picture, or one of the example photos
    std::string frame;
  };
  const Case cases[] = {
      {"a landscape photo", "1600x1200", "640x480"},
      {"a photo that stores its orientation as a tag", "Leuchtturm.jpg", "320x240"},
      {"a size where the decoder rounds", "1603x1201", "400x300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Pfad("p.jpg"));
    if (c.picture.ends_with(".jpg")) {
      fs::copy_file(fs::path(QUILLMORA_EXAMPLES_DIR) / "photos" / c.picture, Pfad("p.jpg"));
    } else {
      const std::string make = std::string(kConvert) + " -seed 7 -size " + c.picture + " plasma:fractal -blur 0x1 '" +
                               Pfad("p.jpg") + "'";
      ASSERT_EQ(std::system(make.c_str()), 0);
    }
    const std::string thumbnail = Vorschau(ordner_, "p.jpg", "p_t.jpg");
    const std::string copy = StampedCopy(ordner_, "p.jpg", "p_a.jpg", c.frame);
    // Each line alone first.
    for (const std::string& line : {thumbnail, copy}) ASSERT_TRUE(RunScript(Skript({line}, ordner_), options).AllDone());
    fs::rename(Pfad("p_t.jpg"), Pfad("alone_t.jpg"));
    fs::rename(Pfad("p_a.jpg"), Pfad("alone_a.jpg"));
    fs::remove(Pfad("starts"));

    std::vector<ScriptProgress> progress;
    const ScriptResult result =
        RunScript(Skript({thumbnail, copy}, ordner_), options, [&](const ScriptProgress& p) { progress.push_back(p); });
    EXPECT_TRUE(result.AllDone());
    EXPECT_EQ(result.done, 2);
    const std::string starts = ReadWholeFile(Pfad("starts"));
    EXPECT_EQ(std::count(starts.begin(), starts.end(), '\n'), 1) << starts;
    // Still reported by line: both start, both end.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress.back().linesDone, 2);
    EXPECT_EQ(progress.back().picturesDone, 1);
    for (const auto& [made, alone] : {std::pair{"p_t.jpg", "alone_t.jpg"}, std::pair{"p_a.jpg", "alone_a.jpg"}}) {
      EXPECT_EQ(Groesse(made), Groesse(alone)) << made;
      EXPECT_GE(Psnr(Pfad(made), Pfad(alone)), 40.0) << made;
    }
  }
  EXPECT_TRUE(Versteckte().empty());
}

TEST_F(ScriptRunnerTest, AFailedSharedDecodeNamesBothLines) {
  Datei("p.jpg", JpegKopf(4000, 3000));  // a header and nothing after it: convert fails
  RunScriptOptions options;
  options.program = kConvert;
  const ScriptResult result = RunScript(
      Skript({Vorschau(ordner_, "p.jpg", "p_t.jpg"), StampedCopy(ordner_, "p.jpg", "p_a.jpg", "640x480")}, ordner_),
      options);
  EXPECT_EQ(result.failed, 2);
  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(result.messages[0].file, "p_t.jpg");
  EXPECT_EQ(result.messages[1].file, "p_a.jpg");
  for (const ScriptMessage& message : result.messages) {
    EXPECT_EQ(message.text.find("quillmora-tmp"), std::string::npos) << message.text;
  }
  EXPECT_TRUE(Versteckte().empty());
}

}  // namespace
}  // namespace quillmora
