// The program as a user runs it: real files in a temporary folder, the real ImageMagick.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "file_helpers.h"

extern char** environ;

namespace quillmora {
namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Call {
  int status;
  std::string aus;
  std::string errors;
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ordner_ = fs::temp_directory_path() / ("quillmora-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(ordner_);
    fs::create_directories(ordner_ / "Bilder");
  }
  void TearDown() override { fs::remove_all(ordner_); }

  Call Quillmora(const std::string& arguments) {
    const std::string befehl = std::string(QUILLMORA_BINARY) + " " + arguments + " >" +
                               Quote((ordner_ / "aus").string()) + " 2>" + Quote((ordner_ / "fehler").string()) +
                               " </dev/null";
    const int roh = std::system(befehl.c_str());
    return {WIFEXITED(roh) ? WEXITSTATUS(roh) : -1, ReadWholeFile(ordner_ / "aus"), ReadWholeFile(ordner_ / "fehler")};
  }
  std::string Pictures() { return Quote((ordner_ / "Bilder").string()); }

  static std::string Groesse(const fs::path& bild) {
    const std::string befehl = "/usr/bin/identify -format '%wx%h' " + Quote(bild.string()) + " 2>/dev/null";
    std::string ergebnis;
    if (FILE* aus = ::popen(befehl.c_str(), "r")) {
      char puffer[64];
      while (std::fgets(puffer, sizeof puffer, aus)) ergebnis += puffer;
      ::pclose(aus);
    }
    return ergebnis;
  }

  fs::path ordner_;
};

TEST_F(CliTest, AGalleryOfTheSamplePhotosGetsItsThumbnailsAndStampedCopies) {
  for (const auto& foto : fs::directory_iterator(QUILLMORA_EXAMPLES_DIR "/photos")) {
    fs::copy_file(foto.path(), ordner_ / "Bilder" / foto.path().filename());
  }
  const Call aufruf = Quillmora("gallery " + Pictures() + " --title 'Urlaub 2026' --columns 4 --copyright 'Anna B.'");
  ASSERT_EQ(aufruf.status, 0) << aufruf.errors;
  for (const char* datei : {"film.gif", "blank.gif", "index.htm", "wizard.bat", "picture.htm"}) {
    EXPECT_TRUE(fs::exists(ordner_ / "Bilder" / datei)) << datei;
  }
  for (const char* bild : {"Strand", "Hügel im Abendlicht", "Leuchtturm", "Seeufer", "Berge"}) {
    SCOPED_TRACE(bild);
    const std::string endung = std::string(bild) == "Berge" ? ".JPG" : ".jpg";
    const std::string daumen = Groesse(ordner_ / "Bilder" / (std::string(bild) + "_t" + endung));
    int breite = 0, hoehe = 0;
    ASSERT_EQ(std::sscanf(daumen.c_str(), "%dx%d", &breite, &hoehe), 2) << daumen;
    EXPECT_LE(breite, 120);
    EXPECT_LE(hoehe, 120);
    EXPECT_TRUE(fs::exists(ordner_ / "Bilder" / (std::string(bild) + "_c" + endung)));
  }
  // A portrait that stores its orientation as a tag gets an upright thumbnail, and its stamp stands upright too.
  EXPECT_EQ(Groesse(ordner_ / "Bilder" / "Leuchtturm_t.jpg"), "90x120");
  EXPECT_EQ(Groesse(ordner_ / "Bilder" / "Leuchtturm_c.jpg"), "600x800");
  EXPECT_NE(ReadWholeFile(ordner_ / "Bilder" / "index.htm").find("<title>Urlaub 2026</title>"), std::string::npos);

  const Call uebersicht = Quillmora("overview " + Quote(ordner_.string()) + " --title Reisen");
  ASSERT_EQ(uebersicht.status, 0) << uebersicht.errors;
  const std::string seite = ReadWholeFile(ordner_ / "index.htm");
  EXPECT_NE(seite.find("<a href='Bilder/index.htm'><b>Urlaub 2026</b></a>"), std::string::npos);
  EXPECT_TRUE(fs::exists(ordner_ / "abzw.gif"));
}

TEST_F(CliTest, RerunsTakeThePicturesFromTheUsersCacheUnlessTheyAreToldNotTo) {
  for (const char* foto : {"Strand.jpg", "Leuchtturm.jpg"}) {
    fs::copy_file(fs::path(QUILLMORA_EXAMPLES_DIR) / "photos" / foto, ordner_ / "Bilder" / foto);
  }
  const std::string before = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
  ::setenv("XDG_CACHE_HOME", (ordner_ / "cache").c_str(), 1);
  const fs::path store = ordner_ / "cache" / "quillmora";
  const auto entries = [&] {
    return fs::exists(store) ? std::distance(fs::directory_iterator(store), fs::directory_iterator()) : 0;
  };

  Call call = Quillmora("gallery " + Pictures() + " --copyright Anna --no-cache");
  EXPECT_EQ(call.status, 0) << call.errors;
  EXPECT_EQ(entries(), 0);
  EXPECT_EQ(Groesse(ordner_ / "Bilder" / "Leuchtturm_t.jpg"), "90x120");
  call = Quillmora("gallery " + Pictures() + " --copyright Anna");
  EXPECT_EQ(call.status, 0) << call.errors;
  EXPECT_EQ(entries(), 4);
  // A new title changes no picture; the runner says where they came from.
  call = Quillmora("gallery " + Pictures() + " --copyright Anna --title Neu --no-convert");
  call = Quillmora("run-script " + Quote((ordner_ / "Bilder" / "wizard.bat").string()));
  EXPECT_EQ(call.status, 0) << call.errors;
  EXPECT_EQ(call.aus, "4 done (4 from the cache), 0 failed, 0 skipped\n");
  EXPECT_EQ(Groesse(ordner_ / "Bilder" / "Leuchtturm_t.jpg"), "90x120");
  call = Quillmora("run-script --no-cache " + Quote((ordner_ / "Bilder" / "wizard.bat").string()));
  EXPECT_EQ(call.aus, "4 done, 0 failed, 0 skipped\n");

  if (before.empty()) {
    ::unsetenv("XDG_CACHE_HOME");
  } else {
    ::setenv("XDG_CACHE_HOME", before.c_str(), 1);
  }
}

TEST_F(CliTest, BadInputGivesItsStatusAndNamesWhatItCouldNotUse) {
  struct Fall {
    std::string arguments;
    int status;
    std::vector<std::string> message;
  };
  const std::string fehlt = Quote((ordner_ / "fehlt").string());
  // Folders the script could not name exactly: nothing may be written into them, nor into their look-alikes.
  for (const char* name : {"a\"b\"c", "abc", "fold写真", "fold??"}) fs::create_directories(ordner_ / name);
  const Fall faelle[] = {
      {"gallery " + Pictures() + " --width 0 --resize", 2, {"--width: '0' is below 1"}},
      {"gallery " + Pictures() + " --width -640", 2, {"--width: '-640' is below 1"}},
      {"gallery " + Pictures() + " --columns -2", 2, {"--columns: '-2' is below 0"}},
      {"gallery " + Pictures() + " --columns 1e400.", 2, {"--columns: '1e400.' is not a number"}},
      {"gallery " + Pictures() + " --copyright " + Quote("x\r\ndel"), 2, {"--copyright", "control characters"}},
      {"gallery " + Quote((ordner_ / "a\"b\"c").string()), 2, {"FOLDER", "double quote"}},
      {"gallery " + Quote((ordner_ / "fold写真").string()), 2, {"FOLDER", "code page 850"}},
      {"gallery -x", 2, {"FOLDER: '-x' must not begin with - or +"}},
      {"gallery " + Pictures() + " --columns abc", 2, {"--columns", "'abc'", "not a number"}},
      {"gallery " + Pictures() + " --width 99999", 2, {"--width", "'99999'"}},
      {"gallery " + Pictures() + " --ratio 16:9", 2, {"--ratio", "16:9"}},
      {"gallery " + Pictures() + " --copyright 'Anna \"AB\"'", 2, {"--copyright", "double quote"}},
      {"gallery " + Pictures() + " --colums 3", 2, {"unknown option --colums"}},
      {"gallery " + Pictures() + " --title", 2, {"--title needs a value"}},
      {"gallery", 2, {"FOLDER is missing"}},
      {"painting " + Pictures(), 2, {"unknown command painting"}},
      {"gallery " + fehlt + " --no-convert", 1, {"fehlt: the folder cannot be written: No such file or directory"}},
      {"overview " + fehlt, 1, {"fehlt/abzw.gif: No such file or directory"}},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.arguments);
    const Call aufruf = Quillmora(fall.arguments);
    EXPECT_EQ(aufruf.status, fall.status);
    for (const std::string& teil : fall.message)
      EXPECT_NE(aufruf.errors.find(teil), std::string::npos) << aufruf.errors;
  }
  EXPECT_FALSE(fs::exists(ordner_ / "fehlt"));
  // The settings are read before anything is written or deleted.
  for (const char* name : {"Bilder", "a\"b\"c", "abc", "fold写真", "fold??"}) {
    EXPECT_TRUE(fs::is_empty(ordner_ / name)) << name;
  }
}

TEST_F(CliTest, WhatIsNormalExitsZero) {
  EXPECT_EQ(Quillmora("gallery " + Pictures() + " --columns 0").status, 0);  // an empty folder, columns 0
  EXPECT_EQ(ReadWholeFile(ordner_ / "Bilder" / "wizard.bat"), "");
  fs::create_directories(ordner_ / "Ohne Galerie");
  EXPECT_EQ(Quillmora("overview " + Quote(ordner_.string())).status, 0);

  const Call version = Quillmora("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.aus.find("2.0.1"), std::string::npos);
  const Call hilfe = Quillmora("--help");
  EXPECT_EQ(hilfe.status, 0);
  EXPECT_NE(hilfe.aus.find("gallery FOLDER"), std::string::npos);
  EXPECT_NE(hilfe.aus.find("overview FOLDER"), std::string::npos);
}

TEST_F(CliTest, AFolderWithDotsIsTheFolderItNames) {
  // The script names the folder itself, which its runner checks: "." and ".." are resolved first.
  std::ofstream(ordner_ / "Bilder" / "a.jpg") << "a";
  for (const char* ordner : {".", "../Bilder", "./"}) {
    SCOPED_TRACE(ordner);
    const Call imOrdner = Quillmora("--version >/dev/null; cd " + Pictures() + " && " + QUILLMORA_BINARY +
                                      " gallery --no-convert " + ordner);
    EXPECT_EQ(imOrdner.status, 0) << imOrdner.errors;
    EXPECT_NE(ReadWholeFile(ordner_ / "Bilder" / "wizard.bat").find("\"" + (ordner_ / "Bilder").string() + "\\a.jpg\""),
              std::string::npos)
        << ReadWholeFile(ordner_ / "Bilder" / "wizard.bat");
    fs::remove(ordner_ / "Bilder" / "wizard.bat");
  }
}

TEST_F(CliTest, WithoutArgumentsAndWithoutADisplayItSaysWhatWorks) {
  const std::string befehl = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(QUILLMORA_BINARY) +
                             " >/dev/null 2>" + Quote((ordner_ / "fehler").string());
  const int roh = std::system(befehl.c_str());
  EXPECT_TRUE(WIFEXITED(roh) && WEXITSTATUS(roh) == 2);
  const std::string errors = ReadWholeFile(ordner_ / "fehler");
  // A build without Qt (the sanitizer build) has no window to open at all.
  EXPECT_NE(errors.find(QUILLMORA_WITH_QT ? "no display" : "this build has no window"), std::string::npos) << errors;
  EXPECT_NE(errors.find("gallery FOLDER"), std::string::npos) << errors;
}

// A folder alone opens the window (here: says that there is no display for it); a command wins over a folder of the
// same name, and a single argument that is neither is named.
TEST_F(CliTest, AFolderAloneOpensTheWindowAndACommandWinsOverAFolderOfItsName) {
  fs::create_directories(ordner_ / "gallery");
  std::ofstream(ordner_ / "bild.jpg") << "no folder";
  struct Fall {
    std::string arguments;
    std::string message;
  };
  // A build without Qt (the sanitizer build) has no window to open at all.
  const std::string keinFenster = QUILLMORA_WITH_QT ? "no display for the window" : "this build has no window";
  const Fall faelle[] = {
      {Pictures(), keinFenster},
      {".", keinFenster},
      {"gallery", "FOLDER is missing"},
      {"bild.jpg", "'bild.jpg' is neither a command nor a folder"},
      {"fehlt", "'fehlt' is neither a command nor a folder"},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.arguments);
    const std::string befehl = "cd " + Quote(ordner_.string()) +
                               " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                               std::string(QUILLMORA_BINARY) + " " + fall.arguments + " >/dev/null 2>fehler";
    const int roh = std::system(befehl.c_str());
    EXPECT_TRUE(WIFEXITED(roh) && WEXITSTATUS(roh) == 2);
    const std::string errors = ReadWholeFile(ordner_ / "fehler");
    EXPECT_NE(errors.find(fall.message), std::string::npos) << errors;
  }
}

TEST_F(CliTest, OfTwoGalleryRunsInOneFolderTheNewerOwnsItAndTheOlderSaysSo) {
  // A stand-in convert: slow for the older run (it would take half a minute per picture), quick for the newer.
  fs::create_directories(ordner_ / "bin");
  const fs::path pids = ordner_ / "pids";
  std::ofstream(ordner_ / "bin" / "convert") << "#!/bin/sh\nfor a; do out=$a; done\n"
                                                "if [ -n \"$QM_LANGSAM\" ]; then echo $$ >> " +
                                                    Quote(pids.string()) +
                                                    "; exec sleep 30; fi\nprintf bild > \"$out\"\n";
  fs::permissions(ordner_ / "bin" / "convert", fs::perms::owner_all);
  for (const char* name : {"a.jpg", "b.jpg"}) std::ofstream(ordner_ / "Bilder" / name) << name;
  const std::string pfad = "PATH=" + (ordner_ / "bin").string() + ":" + std::getenv("PATH");

  // The older run, a job of its own as a shell starts it.
  std::string programm = QUILLMORA_BINARY, befehl = "gallery", bilder = (ordner_ / "Bilder").string();
  char* argv[] = {programm.data(), befehl.data(), bilder.data(), nullptr};
  std::vector<std::string> umgebung{pfad, "QM_LANGSAM=1"};
  for (char** eintrag = environ; *eintrag; ++eintrag) {
    if (!std::string_view(*eintrag).starts_with("PATH=")) umgebung.emplace_back(*eintrag);
  }
  std::vector<char*> zeiger;
  for (std::string& e : umgebung) zeiger.push_back(e.data());
  zeiger.push_back(nullptr);
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, 1, (ordner_ / "aelter.aus").c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawn_file_actions_addopen(&aktionen, 2, (ordner_ / "aelter.fehler").c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawnattr_t attribute;
  posix_spawnattr_init(&attribute);
  posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attribute, 0);
  pid_t aelter = -1;
  ASSERT_EQ(posix_spawn(&aelter, argv[0], &aktionen, &attribute, argv, zeiger.data()), 0);
  posix_spawn_file_actions_destroy(&aktionen);
  posix_spawnattr_destroy(&attribute);
  for (int i = 0; i < 500 && ReadWholeFile(pids).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(ReadWholeFile(pids).empty()) << "the older run's conversion did not start";

  // The newer run stamps a copyright: its viewer page names _c copies, which only its own script makes.
  const int roh = std::system(("env " + Quote(pfad) + " " + QUILLMORA_BINARY + " gallery " + Pictures() +
                               " --copyright Muster >/dev/null 2>" + Quote((ordner_ / "neuer.fehler").string()))
                                  .c_str());
  const Call neuer{WIFEXITED(roh) ? WEXITSTATUS(roh) : -1, "", ReadWholeFile(ordner_ / "neuer.fehler")};
  int status = 0;
  ASSERT_EQ(waitpid(aelter, &status, 0), aelter);
  EXPECT_EQ(neuer.status, 0) << neuer.errors;
  for (const char* name : {"a_t.jpg", "a_c.jpg", "b_t.jpg", "b_c.jpg"}) {
    EXPECT_EQ(ReadWholeFile(ordner_ / "Bilder" / name), "bild") << name;
  }
  EXPECT_NE(ReadWholeFile(ordner_ / "Bilder" / "picture.htm").find("a_c.jpg"), std::string::npos);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(ReadWholeFile(ordner_ / "aelter.fehler").find("superseded by a newer run in this folder"), std::string::npos)
      << ReadWholeFile(ordner_ / "aelter.fehler");
}

TEST_F(CliTest, ARunThatDoesNotWaitHandsItsFolderToItsRunner) {
  // The detached runner waits while the run writes its viewer page, rather than stopping it as an earlier run.
  fs::create_directories(ordner_ / "bin");
  std::ofstream(ordner_ / "bin" / "convert") << "#!/bin/sh\nfor a; do out=$a; done\nprintf bild > \"$out\"\n";
  fs::permissions(ordner_ / "bin" / "convert", fs::perms::owner_all);
  for (const char* name : {"a.jpg", "b.jpg"}) std::ofstream(ordner_ / "Bilder" / name) << name;
  const std::string pfad = "PATH=" + (ordner_ / "bin").string() + ":" + std::getenv("PATH");
  for (int lauf = 0; lauf < 3; ++lauf) {
    SCOPED_TRACE(lauf);
    const Call aufruf = Quillmora("--version >/dev/null; env -u DISPLAY -u WAYLAND_DISPLAY " + Quote(pfad) + " " +
                                    QUILLMORA_BINARY + " gallery " + Pictures() + " --no-wait");
    EXPECT_EQ(aufruf.status, 0) << aufruf.errors;
    EXPECT_EQ(aufruf.errors, "");
    const auto fertig = [&] {
      return !ReadWholeFile(ordner_ / "Bilder" / "a_t.jpg").empty() && !ReadWholeFile(ordner_ / "Bilder" / "b_t.jpg").empty();
    };
    for (int i = 0; i < 500 && !fertig(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ReadWholeFile(ordner_ / "Bilder" / "a_t.jpg"), "bild");
    EXPECT_EQ(ReadWholeFile(ordner_ / "Bilder" / "b_t.jpg"), "bild");
  }
}

TEST_F(CliTest, ARunThatDoesNotWaitSaysWhenNothingCanConvert) {
  std::ofstream(ordner_ / "Bilder" / "a.jpg") << "a";
  fs::create_directories(ordner_ / "leer");
  const Call aufruf = Quillmora("--version >/dev/null; env PATH=" + Quote((ordner_ / "leer").string()) + " " +
                                  QUILLMORA_BINARY + " gallery " + Pictures() + " --no-wait");
  EXPECT_EQ(aufruf.status, 1);
  EXPECT_NE(aufruf.errors.find("wizard.bat: not started: ImageMagick is not installed"), std::string::npos)
      << aufruf.errors;
}

TEST_F(CliTest, APictureConvertCannotReadFailsAloneAndIsNamed) {
  std::ofstream(ordner_ / "Bilder" / "kaputt.jpg") << "no picture";
  ASSERT_EQ(
      std::system(("/usr/bin/convert -size 64x48 gradient:red-blue " + Quote((ordner_ / "Bilder" / "gut.jpg").string()))
                      .c_str()),
      0);
  const Call aufruf = Quillmora("gallery " + Pictures() + " --resize");
  EXPECT_EQ(aufruf.status, 1);
  EXPECT_NE(aufruf.errors.find("kaputt_t.jpg"), std::string::npos) << aufruf.errors;
  EXPECT_TRUE(fs::exists(ordner_ / "Bilder" / "gut_t.jpg"));
  EXPECT_TRUE(fs::exists(ordner_ / "Bilder" / "gut_a.jpg"));
}

TEST_F(CliTest, ControlCharactersInNamesReachNoTerminal) {
  // A picture whose name clears the screen, a subfolder whose name sets the window title, a field holding a CR.
  std::ofstream(ordner_ / "Bilder" / "a\x1b[2J.jpg") << "no picture";
  fs::create_directories(ordner_ / "Titel\x1b]0;x\x07" / "index.htm");
  struct Fall {
    std::string arguments;
    std::string gezeigt;
  };
  const Fall faelle[] = {
      {"gallery " + Pictures(), "a\\x1b[2J"},
      {"overview " + Quote(ordner_.string()), "Titel\\x1b]0;x\\x07"},
      {"gallery " + Pictures() + " --columns " + Quote("1\r2"), "'1\\r2'"},
      {"gallery " + Pictures() + " " +
           Quote("--x\x9b"
                 "1m"),
       "--x\\x9b1m"},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.arguments);
    const Call aufruf = Quillmora(fall.arguments);
    EXPECT_NE(aufruf.errors.find(fall.gezeigt), std::string::npos) << aufruf.errors;
    for (const std::string& ausgabe : {aufruf.errors, aufruf.aus}) {
      EXPECT_EQ(ausgabe.find_first_of("\x1b\x07\r\x9b"), std::string::npos) << ausgabe;
    }
  }
}

}  // namespace
}  // namespace quillmora
