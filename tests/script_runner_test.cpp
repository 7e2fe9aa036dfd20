/*
 * Runs the script runner against a real ImageMagick in a throwaway temporary folder. Each test
 * writes a wizard.bat whose lines name files as the folder text, a backslash and the name, with CR
 * LF endings, then runs it through RunScript, WaitingRunner or RunScriptCommand. It checks the
 * counts, the per-line messages, and the pixel sizes that identify reports for the files produced.
 * Other tests cover FindImageMagick's search over a colon-separated path and the detached start,
 * which must leave no child to reap. SetUp has to succeed before any helper is used, because every
 * helper builds its paths from ordner_.
 */
#include "platform/script_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/script_starts.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConvert = "/usr/bin/convert";
// Every convert line in the scripts starts with this Windows program path, trailing space
// included. The tests set optionen.programm, or rely on the PATH search, so that a local convert
// runs in its place.
constexpr const char* kProgramm = "C:\\Programme\\VisualMagick\\bin\\convert ";

// Runs ImageMagick for real in a fresh folder; the pictures are tiny so that a test takes a fraction of a second.
class ScriptRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves ordner_ empty, so TearDown removes nothing.
    if (access(kConvert, X_OK) != 0) GTEST_SKIP() << "ImageMagick is not installed";
    // mkdtemp rewrites the trailing XXXXXX in place, so the template lives in a writable
    // std::string and is passed through data().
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
    // gradient: draws a synthetic picture of the given size, and the single quotes keep the shell
    // from splitting the path.
    const std::string befehl = std::string(kConvert) + " -size " + groesse + " gradient: '" + Pfad("neu.jpg") + "'";
    ASSERT_EQ(std::system(befehl.c_str()), 0) << befehl;
    fs::rename(Pfad("neu.jpg"), Pfad(name));
  }

  void Datei(const std::string& name, const std::string& bytes) const {
    std::ofstream(Pfad(name), std::ios::binary) << bytes;
  }

  // "120x90", or the empty text when the file is no picture.
  std::string Groesse(const std::string& name) const {
    // stderr goes to /dev/null and a failing identify prints nothing, so a missing or broken file
    // yields an empty string here instead of a failure inside the helper.
    const std::string befehl = "identify -format '%wx%h' '" + Pfad(name) + "' 2>/dev/null";
    FILE* rohr = popen(befehl.c_str(), "r");
    char puffer[64] = {};
    // At most 63 bytes are read, which is plenty for a WxH answer; only the n bytes actually read
    // are returned.
    const size_t n = std::fread(puffer, 1, sizeof puffer - 1, rohr);
    pclose(rohr);
    return std::string(puffer, n);
  }

  // wizard.bat as the gallery writer makes it: the folder text, "\" and the names, CP850 bytes, CR LF.
  std::string Skript(const std::vector<std::string>& zeilen, const std::string& verzeichnis) const {
    std::string bytes;
    // Every line gets CR LF, and an empty list writes an empty file.
    for (const std::string& zeile : zeilen) bytes += zeile + "\r\n";
    Datei("wizard.bat", bytes);
    // The returned path joins the folder text and the name with a backslash, as the script's own
    // lines do, so the runner has to find the real file behind it.
    return verzeichnis + "\\wizard.bat";
  }
  // Puts -size before the input and -resize 120x120 after it. A 200x150 or a 64x48 picture, both
  // 4:3, therefore comes out at 120x90.
  std::string Vorschau(const std::string& dir, const std::string& name, const std::string& vorschau) const {
    return std::string(kProgramm) + "-size 120x160 \"" + dir + "\\" + name + "\" -resize 120x120 +profile \"*\" \"" +
           dir + "\\" + vorschau + "\"";
  }

  std::string ordner_;
};

// The script has six lines: three thumbnails, a full-size stamped copy, a del line and a resized
// copy. Progress counts only the five convert lines, so gesamt is 5 although the script holds six
// lines.
TEST_F(ScriptRunnerTest, MakesEveryPictureAndNamesTheOneThatFailed) {
  Bild("a.jpg");
  Bild("Gr\xC3\xBC\xC3\x9F" "e.jpg", "64x48");  // "Grüße.jpg": a name the script holds in CP850
  Datei("x.jpg", "no picture\n");
  const std::string dir = ordner_;
  const std::string pfad = Skript(
      {
          Vorschau(dir, "a.jpg", "a_t.jpg"),
          std::string(kProgramm) + "\"" + dir + "\\a.jpg\" -font %SystemRoot%\\Fonts\\arial.ttf -pointsize 14 "
              "-draw \"fill black text 3,10 '\xB8Muster' fill white text 3,11 '\xB8Muster'\" \"" + dir +
              "\\a_c.jpg\"",
          Vorschau(dir, "Gr\x81\xE1" "e.jpg", "Gr\x81\xE1" "e_t.jpg"),
          Vorschau(dir, "x.jpg", "x_t.jpg"),
          "del *.*",
          std::string(kProgramm) + "-resize 32x24 \"" + dir + "\\a.jpg\" \"" + dir + "\\a_a.jpg\"",
      },
      dir);

  std::vector<ScriptProgress> fortschritte;
  RunScriptOptions optionen;
  optionen.programm = kConvert;
  const ScriptResult ergebnis =
      RunScript(pfad, optionen, [&](const ScriptProgress& p) { fortschritte.push_back(p); });

  EXPECT_EQ(ergebnis.erledigt, 4);
  EXPECT_EQ(ergebnis.fehlgeschlagen, 1);
  EXPECT_EQ(ergebnis.uebersprungen, 1);
  EXPECT_TRUE(ergebnis.hinweise.empty());
  EXPECT_FALSE(ergebnis.AllesErledigt());
  // 200x150 fitted into a 120x120 box keeps 4:3: the width becomes 120 and the height 150*120/200
  // = 90.
  EXPECT_EQ(Groesse("a_t.jpg"), "120x90");
  // The stamped copy has no resize, so it keeps the source's 200x150.
  EXPECT_EQ(Groesse("a_c.jpg"), "200x150");
  EXPECT_EQ(Groesse("Gr\xC3\xBC\xC3\x9F" "e_t.jpg"), "120x90");
  EXPECT_EQ(Groesse("a_a.jpg"), "32x24");
  EXPECT_FALSE(fs::exists(Pfad("x_t.jpg")));

  ASSERT_EQ(ergebnis.meldungen.size(), 2u);
  EXPECT_EQ(ergebnis.meldungen[0].zeile, 4);
  EXPECT_EQ(ergebnis.meldungen[0].datei, "x_t.jpg");
  // convert's own message, which names the broken file.
  EXPECT_NE(ergebnis.meldungen[0].text.find(Pfad("x.jpg")), std::string::npos) << ergebnis.meldungen[0].text;
  EXPECT_EQ(ergebnis.meldungen[1].zeile, 5);
  EXPECT_EQ(ergebnis.meldungen[1].text, "not run: not a convert command: del");

  // One progress entry per convert line, and only the broken picture's entry is not ok.
  ASSERT_EQ(fortschritte.size(), 5u);
  EXPECT_EQ(fortschritte.back().fertig, 5);
  EXPECT_EQ(fortschritte.back().gesamt, 5);
  int fehlschlaege = 0;
  for (const ScriptProgress& p : fortschritte) {
    if (!p.ok) {
      ++fehlschlaege;
      EXPECT_EQ(p.datei, "x_t.jpg");
    }
  }
  EXPECT_EQ(fehlschlaege, 1);
}

TEST_F(ScriptRunnerTest, KeepsNamesWithPercentSignsAndDoubleSeparators) {
  // Folder text ending in "/" (so "/\" in every path); "%" written as "%%", which ImageMagick must not see as
  // a frame number either. One command at a time, the lowest limit.
  Bild("50%.jpg", "64x48");
  Bild("p%d.jpg", "64x48");
  // With the trailing slash, every path in the script reads folder/\name, and the files must still
  // be found.
  const std::string dir = ordner_ + "/";
  // In the script "%%" stands for one "%", so "50%%.jpg" names the file 50%.jpg made above.
  const std::string pfad =
      Skript({Vorschau(dir, "50%%.jpg", "50%%_t.jpg"), Vorschau(dir, "p%%d.jpg", "p%%d_t.jpg")}, dir);
  RunScriptOptions optionen;
  optionen.programm = kConvert;
  optionen.gleichzeitig = 1;
  const ScriptResult ergebnis = RunScript(pfad, optionen);
  EXPECT_EQ(ergebnis.erledigt, 2);
  // gtest evaluates the streamed message only when the expectation fails, so front() is called
  // only on a non-empty list.
  EXPECT_TRUE(ergebnis.meldungen.empty()) << MessageText(ergebnis.meldungen.front());
  EXPECT_EQ(Groesse("50%_t.jpg"), "120x90");
  EXPECT_EQ(Groesse("p%d_t.jpg"), "120x90");
}

// An empty folder as the search path leaves neither convert nor magick to find. Start returns the
// install hint once, both convert lines count as failed without running, and the echo line is
// still skipped. Fehler lists only the skipped line, so the missing program is not repeated for
// every line.
TEST_F(ScriptRunnerTest, SaysOnceThatImageMagickIsMissing) {
  Bild("a.jpg", "64x48");
  fs::create_directory(Pfad("leer"));
  const std::string pfad = Skript({Vorschau(ordner_, "a.jpg", "a_t.jpg"), Vorschau(ordner_, "a.jpg", "b_t.jpg"),
                                   "echo fertig"},
                                  ordner_);
  RunScriptOptions optionen;
  optionen.suchpfad = Pfad("leer");
  WaitingRunner runner(optionen);
  EXPECT_EQ(runner.Start(pfad), "ImageMagick is not installed: install the package imagemagick");
  ASSERT_TRUE(runner.Ergebnis().has_value());
  const ScriptResult& ergebnis = *runner.Ergebnis();
  EXPECT_EQ(ergebnis.erledigt, 0);
  EXPECT_EQ(ergebnis.fehlgeschlagen, 2);
  EXPECT_EQ(ergebnis.uebersprungen, 1);
  ASSERT_EQ(ergebnis.meldungen.size(), 2u);
  EXPECT_EQ(ergebnis.meldungen[1].zeile, 3);
  EXPECT_EQ(runner.Fehler(), std::vector<std::string>{"line 3: not run: not a convert command: echo"});
  EXPECT_FALSE(fs::exists(Pfad("a_t.jpg")));
}

// Uses a missing folder and a directory as script paths. Start returns the system error text, the
// first message joins the path with it, Fehler stays empty, and nothing is counted as done or
// failed.
TEST_F(ScriptRunnerTest, ReportsAScriptItCannotRead) {
  fs::create_directory(Pfad("ordner"));
  for (const auto& [pfad, grund] : {std::pair{ordner_ + "\\fehlt\\wizard.bat", "No such file or directory"},
                                    std::pair{ordner_ + "\\ordner", "Is a directory"}}) {
    SCOPED_TRACE(pfad);
    WaitingRunner runner;
    EXPECT_EQ(runner.Start(pfad), grund);
    EXPECT_EQ(MessageText(runner.Ergebnis()->meldungen.at(0)), pfad + ": " + grund);
    EXPECT_TRUE(runner.Fehler().empty());
    EXPECT_EQ(runner.Ergebnis()->erledigt + runner.Ergebnis()->fehlgeschlagen, 0);
  }
}

// The exit code is 1 for a failed convert line and for a script holding only a skipped line, and 0
// for success or an empty script.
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

// nur-magick holds only magick, beide holds both programs, and kaputt holds a convert that cannot
// be executed. With nur-magick ahead of beide, beide/convert still wins, so convert is searched
// for across the whole path before magick is taken.
TEST_F(ScriptRunnerTest, FindsConvertBeforeMagick) {
  for (const char* datei : {"nur-magick/magick", "beide/convert", "beide/magick", "kaputt/convert"}) {
    fs::create_directories(fs::path(Pfad(datei)).parent_path());
    Datei(datei, "#!/bin/sh\n");
    // 0644 leaves kaputt/convert without any execute bit.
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
  // The script writes its first two arguments, the targets of fds 0 to 2 and field 6 of
  // /proc/$$/stat, the session id, to notiz.neu and then renames it, so the test never reads a
  // half-written note.
  Datei("programm",
        "#!/bin/sh\n"
        "kanaele=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
        "{ echo \"$1|$2\"; echo \"$kanaele\"; cut -d' ' -f6 /proc/$$/stat; } > '" + notiz + ".neu'\n"
        "mv '" + notiz + ".neu' '" + notiz + "'\n");
  chmod(Pfad("programm").c_str(), 0755);
  const std::string skript = Skript({}, ordner_);

  // An empty string means the start succeeded.
  EXPECT_EQ(DetachedRunnerStarter(Pfad("programm")).Start(skript), "");
  // Nothing to reap: the middle process is gone and the runner is no child of this one.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  // Polls for up to 100 × 50 ms = 5 s, since the detached runner writes the note in its own time.
  for (int i = 0; i < 100 && !fs::exists(notiz); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream datei(notiz);
  std::stringstream inhalt;
  inhalt << datei.rdbuf();
  std::string argumente, eingabe, ausgabe, fehler, sitzung;
  std::getline(inhalt, argumente);
  std::getline(inhalt, eingabe);
  std::getline(inhalt, ausgabe);
  std::getline(inhalt, fehler);
  std::getline(inhalt, sitzung);
  EXPECT_EQ(argumente, "run-script|" + skript);  // the path text unchanged, "\" and all
  EXPECT_EQ(eingabe, "/dev/null");
  EXPECT_EQ(ausgabe, "/dev/null");
  EXPECT_EQ(fehler, "/dev/null");
  // A session id that differs from this process's shows the runner was started in a session of its
  // own.
  EXPECT_NE(sitzung, std::to_string(getsid(0)));
}

// A missing program names itself with the errno text, a missing script gives the bare errno text,
// an empty program path only has to give some text, and NoStart accepts even a missing script.
// None of these attempts may leave a child behind.
TEST_F(ScriptRunnerTest, DetachedRunnerSaysWhyItCouldNotStart) {
  const std::string skript = Skript({}, ordner_);
  EXPECT_EQ(DetachedRunnerStarter(Pfad("fehlt")).Start(skript),
            "cannot start " + Pfad("fehlt") + ": No such file or directory");
  EXPECT_EQ(DetachedRunnerStarter("/bin/true").Start(ordner_ + "\\fehlt\\wizard.bat"),
            "No such file or directory");
  EXPECT_NE(DetachedRunnerStarter("").Start(skript), "");
  EXPECT_EQ(NoStart().Start(ordner_ + "\\fehlt\\wizard.bat"), "");
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace quillmora
