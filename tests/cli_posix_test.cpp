// The program as a user runs it: real files in a temporary folder, the real ImageMagick.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datei_hilfen.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Aufruf {
  int status;
  std::string aus;
  std::string fehler;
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

  Aufruf Quillmora(const std::string& argumente) {
    const std::string befehl = std::string(QUILLMORA_BINARY) + " " + argumente + " >" +
                               Quote((ordner_ / "aus").string()) + " 2>" + Quote((ordner_ / "fehler").string()) +
                               " </dev/null";
    const int roh = std::system(befehl.c_str());
    return {WIFEXITED(roh) ? WEXITSTATUS(roh) : -1, DateiLesen(ordner_ / "aus"), DateiLesen(ordner_ / "fehler")};
  }
  std::string Bilder() { return Quote((ordner_ / "Bilder").string()); }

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
  const Aufruf aufruf = Quillmora("gallery " + Bilder() + " --title 'Urlaub 2026' --columns 4 --copyright 'Anna B.'");
  ASSERT_EQ(aufruf.status, 0) << aufruf.fehler;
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
  EXPECT_NE(DateiLesen(ordner_ / "Bilder" / "index.htm").find("<title>Urlaub 2026</title>"), std::string::npos);

  const Aufruf uebersicht = Quillmora("overview " + Quote(ordner_.string()) + " --title Reisen");
  ASSERT_EQ(uebersicht.status, 0) << uebersicht.fehler;
  const std::string seite = DateiLesen(ordner_ / "index.htm");
  EXPECT_NE(seite.find("<a href='Bilder/index.htm'><b>Urlaub 2026</b></a>"), std::string::npos);
  EXPECT_TRUE(fs::exists(ordner_ / "abzw.gif"));
}

TEST_F(CliTest, BadInputGivesItsStatusAndNamesWhatItCouldNotUse) {
  struct Fall {
    std::string argumente;
    int status;
    std::vector<std::string> meldung;
  };
  const std::string fehlt = Quote((ordner_ / "fehlt").string());
  const Fall faelle[] = {
      {"gallery " + Bilder() + " --columns abc", 2, {"--columns", "'abc'", "not a number"}},
      {"gallery " + Bilder() + " --width 99999", 2, {"--width", "'99999'"}},
      {"gallery " + Bilder() + " --ratio 16:9", 2, {"--ratio", "16:9"}},
      {"gallery " + Bilder() + " --copyright 'Anna \"AB\"'", 2, {"--copyright", "double quote"}},
      {"gallery " + Bilder() + " --colums 3", 2, {"unknown option --colums"}},
      {"gallery " + Bilder() + " --title", 2, {"--title needs a value"}},
      {"gallery", 2, {"FOLDER is missing"}},
      {"painting " + Bilder(), 2, {"unknown command painting"}},
      {"gallery " + fehlt + " --no-convert", 1, {"fehlt/film.gif: No such file or directory"}},
      {"overview " + fehlt, 1, {"fehlt/abzw.gif: No such file or directory"}},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.argumente);
    const Aufruf aufruf = Quillmora(fall.argumente);
    EXPECT_EQ(aufruf.status, fall.status);
    for (const std::string& teil : fall.meldung) EXPECT_NE(aufruf.fehler.find(teil), std::string::npos) << aufruf.fehler;
  }
  EXPECT_FALSE(fs::exists(ordner_ / "fehlt"));
  // The settings are read before anything is deleted.
  EXPECT_FALSE(fs::exists(ordner_ / "Bilder" / "index.htm"));
}

TEST_F(CliTest, WhatIsNormalExitsZero) {
  EXPECT_EQ(Quillmora("gallery " + Bilder() + " --columns 0").status, 0);  // an empty folder, columns 0
  EXPECT_EQ(DateiLesen(ordner_ / "Bilder" / "wizard.bat"), "");
  fs::create_directories(ordner_ / "Ohne Galerie");
  EXPECT_EQ(Quillmora("overview " + Quote(ordner_.string())).status, 0);

  const Aufruf version = Quillmora("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.aus.find("2.0.1"), std::string::npos);
  const Aufruf hilfe = Quillmora("--help");
  EXPECT_EQ(hilfe.status, 0);
  EXPECT_NE(hilfe.aus.find("gallery FOLDER"), std::string::npos);
  EXPECT_NE(hilfe.aus.find("overview FOLDER"), std::string::npos);
}

TEST_F(CliTest, WithoutArgumentsAndWithoutADisplayItSaysWhatWorks) {
  const std::string befehl = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(QUILLMORA_BINARY) +
                             " >/dev/null 2>" + Quote((ordner_ / "fehler").string());
  const int roh = std::system(befehl.c_str());
  EXPECT_TRUE(WIFEXITED(roh) && WEXITSTATUS(roh) == 2);
  const std::string fehler = DateiLesen(ordner_ / "fehler");
  // A build without Qt (the sanitizer build) has no window to open at all.
  EXPECT_NE(fehler.find(QUILLMORA_WITH_QT ? "no display" : "this build has no window"), std::string::npos) << fehler;
  EXPECT_NE(fehler.find("gallery FOLDER"), std::string::npos) << fehler;
}

TEST_F(CliTest, APictureConvertCannotReadFailsAloneAndIsNamed) {
  std::ofstream(ordner_ / "Bilder" / "kaputt.jpg") << "no picture";
  ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 gradient:red-blue " +
                         Quote((ordner_ / "Bilder" / "gut.jpg").string())).c_str()), 0);
  const Aufruf aufruf = Quillmora("gallery " + Bilder() + " --resize");
  EXPECT_EQ(aufruf.status, 1);
  EXPECT_NE(aufruf.fehler.find("kaputt_t.jpg"), std::string::npos) << aufruf.fehler;
  EXPECT_TRUE(fs::exists(ordner_ / "Bilder" / "gut_t.jpg"));
  EXPECT_TRUE(fs::exists(ordner_ / "Bilder" / "gut_a.jpg"));
}

}  // namespace
}  // namespace quillmora
