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
#include <set>
#include <sstream>
#include <thread>

#include "file_helpers.h"

// Declared here because the POSIX headers need not declare it. StartOlderRun copies every entry
// except PATH into the older run's environment.
extern char** environ;

namespace quillmora {
namespace {

namespace fs = std::filesystem;

// Makes text a single word for /bin/sh. Each embedded single quote closes the quoting, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'. Every path or value that holds spaces
// or quotes goes through this.
std::string Quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What one run of the program left behind: its exit status, which is -1 when it did not exit
// normally (for example when a signal ended it), and what it wrote to standard output and to
// standard error.
struct Call {
  int status;
  std::string output;
  std::string errors;
};

// Each test works in a folder of its own under the temporary folder, named after this process's id
// and the test's name, so that tests and parallel test processes share no files. It starts with an
// empty Bilder subfolder.
class CliIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("quillmora-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left behind by an earlier process with the same id and test name is cleared first,
    // so that none of its files count in the assertions.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "Bilder");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the program through /bin/sh with `arguments` pasted in unquoted, so callers quote paths
  // themselves and may pass shell text. Several tests pass "--version >/dev/null; cd ... && BINARY
  // ...", so the redirections added here apply to a second command run in another folder. Standard
  // input is /dev/null, so nothing can wait for a key.
  Call Quillmora(const std::string& arguments) {
    const std::string command = std::string(QUILLMORA_BINARY) + " " + arguments + " >" +
                                Quote((folder_ / "aus").string()) + " 2>" + Quote((folder_ / "fehler").string()) +
                                " </dev/null";
    const int raw = std::system(command.c_str());
    // Each call rewrites both files, so a Call holds only that run's output and errors.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(folder_ / "aus"), ReadWholeFile(folder_ / "fehler")};
  }
  // The quoted path of the Bilder folder, ready for a command line.
  std::string Pictures() { return Quote((folder_ / "Bilder").string()); }

  // The size of a picture as identify prints it, for example "90x120". It is the empty text when
  // the file is missing or is not a picture, because identify's errors go to /dev/null. The output
  // is read in pieces of at most 63 characters until it ends.
  static std::string Size(const fs::path& picture) {
    const std::string command = "/usr/bin/identify -format '%wx%h' " + Quote(picture.string()) + " 2>/dev/null";
    std::string result;
    if (FILE* stream = ::popen(command.c_str(), "r")) {
      char buffer[64];
      while (std::fgets(buffer, sizeof buffer, stream)) result += buffer;
      ::pclose(stream);
    }
    return result;
  }

  fs::path folder_;
};

// Converts the sample photos with the real ImageMagick, then builds an overview in the folder
// above. The overview must link the gallery by the title the gallery was given.
TEST_F(CliIntegration, AGalleryOfTheSamplePhotosGetsItsThumbnailsAndStampedCopies) {
  for (const auto& photo : fs::directory_iterator(QUILLMORA_EXAMPLES_DIR "/photos")) {
    fs::copy_file(photo.path(), folder_ / "Bilder" / photo.path().filename());
  }
  const Call call = Quillmora("gallery " + Pictures() + " --title 'Urlaub 2026' --columns 4 --copyright 'Anna B.'");
  ASSERT_EQ(call.status, 0) << call.errors;
  for (const char* file : {"film.gif", "blank.gif", "index.htm", "wizard.bat", "picture.htm"}) {
    EXPECT_TRUE(fs::exists(folder_ / "Bilder" / file)) << file;
  }
  for (const char* picture : {"Strand", "Hügel im Abendlicht", "Leuchtturm", "Seeufer", "Berge"}) {
    SCOPED_TRACE(picture);
    // Berge's file ends in ".JPG", and its derived pictures keep that spelling of the extension.
    const std::string extension = std::string(picture) == "Berge" ? ".JPG" : ".jpg";
    const std::string thumbnail = Size(folder_ / "Bilder" / (std::string(picture) + "_t" + extension));
    int width = 0, height = 0;
    // sscanf must read both numbers. An empty Size (no picture) fails here instead of passing as
    // 0x0.
    ASSERT_EQ(std::sscanf(thumbnail.c_str(), "%dx%d", &width, &height), 2) << thumbnail;
    EXPECT_LE(width, 120);
    EXPECT_LE(height, 120);
    EXPECT_TRUE(fs::exists(folder_ / "Bilder" / (std::string(picture) + "_c" + extension)));
  }
  // A portrait that stores its orientation as a tag gets an upright thumbnail, and its stamp stands upright too.
  EXPECT_EQ(Size(folder_ / "Bilder" / "Leuchtturm_t.jpg"), "90x120");
  // The copy is checked as well: stored 800x600, it must come out upright at 600x800, not on its
  // side.
  EXPECT_EQ(Size(folder_ / "Bilder" / "Leuchtturm_c.jpg"), "600x800");
  EXPECT_NE(ReadWholeFile(folder_ / "Bilder" / "index.htm").find("<title>Urlaub 2026</title>"), std::string::npos);

  // The overview is made for folder_, the folder that holds Bilder. It links each gallery below it
  // and writes abzw.gif beside its page.
  const Call overviewCall = Quillmora("overview " + Quote(folder_.string()) + " --title Reisen");
  ASSERT_EQ(overviewCall.status, 0) << overviewCall.errors;
  const std::string overviewPage = ReadWholeFile(folder_ / "index.htm");
  EXPECT_NE(overviewPage.find("<a href='Bilder/index.htm'><b>Urlaub 2026</b></a>"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder_ / "abzw.gif"));
}

TEST_F(CliIntegration, APhotoTurnedUprightByItsTagFitsTheFrameAsOneStoredUprightDoes) {
  // Leuchtturm is stored 800x600 and turned by its tag, Seeufer stored 600x800; both are portraits of 600x800.
  for (const char* photo : {"Leuchtturm.jpg", "Seeufer.jpg", "Strand.jpg"}) {
    fs::copy_file(fs::path(QUILLMORA_EXAMPLES_DIR) / "photos" / photo, folder_ / "Bilder" / photo);
  }
  for (const char* options : {"--resize", "--resize --copyright Anna"}) {
    SCOPED_TRACE(options);
    // Every round uses --no-cache, so each one converts anew instead of taking the previous
    // round's pictures from the user's cache.
    const Call call = Quillmora("gallery " + Pictures() + " --no-cache " + options);
    ASSERT_EQ(call.status, 0) << call.errors;
    for (const char* portrait : {"Leuchtturm", "Seeufer"}) {
      // Worked through for Leuchtturm with the 640x480 frame that Strand fills. FitUpright turns
      // the box in front of the input into 480x640. The stored 800x600 shrinks by 0.6 to 480x360
      // and is then turned to 360x480. Seeufer, stored as 600x800, shrinks by the same 0.6 to
      // 360x480.
      EXPECT_EQ(Size(folder_ / "Bilder" / (std::string(portrait) + "_a.jpg")), "360x480") << portrait;
      // The thumbnails fit a 120 square: 600x800 scaled by 0.15 gives 90x120.
      EXPECT_EQ(Size(folder_ / "Bilder" / (std::string(portrait) + "_t.jpg")), "90x120") << portrait;
    }
    EXPECT_EQ(Size(folder_ / "Bilder" / "Strand_a.jpg"), "640x480");
  }
}

TEST_F(CliIntegration, RerunsTakeThePicturesFromTheUsersCacheUnlessTheyAreToldNotTo) {
  for (const char* photo : {"Strand.jpg", "Leuchtturm.jpg"}) {
    fs::copy_file(fs::path(QUILLMORA_EXAMPLES_DIR) / "photos" / photo, folder_ / "Bilder" / photo);
  }
  // XDG_CACHE_HOME is pointed at a folder inside the test folder, so the user's own cache is
  // neither read nor filled. The earlier value is put back at the end.
  const std::string before = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
  ::setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
  const fs::path store = folder_ / "cache" / "quillmora";
  // Counts the entries in the program's cache folder below XDG_CACHE_HOME; 0 while that folder
  // does not exist.
  const auto entries = [&] {
    return fs::exists(store) ? std::distance(fs::directory_iterator(store), fs::directory_iterator()) : 0;
  };

  Call call = Quillmora("gallery " + Pictures() + " --copyright Anna --no-cache");
  EXPECT_EQ(call.status, 0) << call.errors;
  // A run with --no-cache stores nothing.
  EXPECT_EQ(entries(), 0);
  EXPECT_EQ(Size(folder_ / "Bilder" / "Leuchtturm_t.jpg"), "90x120");
  call = Quillmora("gallery " + Pictures() + " --copyright Anna");
  EXPECT_EQ(call.status, 0) << call.errors;
  EXPECT_EQ(entries(), 4);
  // A new title changes no picture; the runner says where they came from.
  call = Quillmora("gallery " + Pictures() + " --copyright Anna --title Neu --no-convert");
  // The script left by the --no-convert run is run directly by the run-script command, which
  // prints its summary on standard output.
  call = Quillmora("run-script " + Quote((folder_ / "Bilder" / "wizard.bat").string()));
  EXPECT_EQ(call.status, 0) << call.errors;
  // All four pictures come from the cache, because a changed title enters none of them.
  EXPECT_EQ(call.output, "4 done (4 from the cache), 0 failed, 0 skipped\n");
  EXPECT_EQ(Size(folder_ / "Bilder" / "Leuchtturm_t.jpg"), "90x120");
  call = Quillmora("run-script --no-cache " + Quote((folder_ / "Bilder" / "wizard.bat").string()));
  // With --no-cache the same script converts all four pictures and names no cache.
  EXPECT_EQ(call.output, "4 done, 0 failed, 0 skipped\n");
  // A cache folder that cannot be made: every picture converted all the same, and said once.
  std::ofstream(folder_ / "file") << "not a folder";
  ::setenv("XDG_CACHE_HOME", (folder_ / "file").c_str(), 1);
  call = Quillmora("gallery " + Pictures() + " --copyright Anna");
  EXPECT_EQ(call.status, 0) << call.errors;
  EXPECT_EQ(Size(folder_ / "Bilder" / "Leuchtturm_t.jpg"), "90x120");
  // The warning names the cache folder below the plain file. find equal to rfind means it appears
  // exactly once, although two photos were converted.
  const std::string said = "quillmora: warning: the conversion cache " + (folder_ / "file").string() + "/quillmora";
  EXPECT_NE(call.errors.find(said), std::string::npos) << call.errors;
  EXPECT_EQ(call.errors.find(said), call.errors.rfind(said)) << call.errors;

  // Puts back the earlier value, or removes the variable when it was unset or empty, so later
  // tests see the user's environment.
  if (before.empty()) {
    ::unsetenv("XDG_CACHE_HOME");
  } else {
    ::setenv("XDG_CACHE_HOME", before.c_str(), 1);
  }
}

// Options that cannot be used end with status 2. A folder that cannot be written or read ends with
// status 1. Each message is checked in parts, and every part must appear in standard error.
TEST_F(CliIntegration, BadInputGivesItsStatusAndNamesWhatItCouldNotUse) {
  struct Case {
    std::string arguments;
    int status;
    std::vector<std::string> message;
  };
  const std::string missing = Quote((folder_ / "fehlt").string());
  // Folders the script could not name exactly: nothing may be written into them, nor into their look-alikes.
  for (const char* name : {"a\"b\"c", "abc", "fold写真", "fold??"}) fs::create_directories(folder_ / name);
  // Each case gives the arguments, the status expected and the parts of the error text.
  const Case cases[] = {
      {"gallery " + Pictures() + " --width 0 --resize", 2, {"--width: '0' is below 1"}},
      {"gallery " + Pictures() + " --width -640", 2, {"--width: '-640' is below 1"}},
      {"gallery " + Pictures() + " --columns -2", 2, {"--columns: '-2' is below 0"}},
      {"gallery " + Pictures() + " --columns 1e400.", 2, {"--columns: '1e400.' is not a number"}},
      {"gallery " + Pictures() + " --copyright " + Quote("x\r\ndel"), 2, {"--copyright", "control characters"}},
      {"gallery " + Quote((folder_ / "a\"b\"c").string()), 2, {"FOLDER", "double quote"}},
      {"gallery " + Quote((folder_ / "fold写真").string()), 2, {"FOLDER", "code page 850"}},
      {"gallery -x", 2, {"FOLDER: '-x' must not begin with - or +"}},
      {"gallery " + Pictures() + " --columns abc", 2, {"--columns", "'abc'", "not a number"}},
      {"gallery " + Pictures() + " --width 99999", 2, {"--width", "'99999'"}},
      {"gallery " + Pictures() + " --ratio 16:9", 2, {"--ratio", "16:9"}},
      {"gallery " + Pictures() + " --copyright 'Anna \"AB\"'", 2, {"--copyright", "double quote"}},
      {"gallery " + Pictures() + " --colums 3", 2, {"unknown option --colums"}},
      {"gallery " + Pictures() + " --title", 2, {"--title needs a value"}},
      {"gallery", 2, {"FOLDER is missing"}},
      {"painting " + Pictures(), 2, {"unknown command painting"}},
      {"gallery " + missing + " --no-convert", 1, {"fehlt: the folder cannot be written: No such file or directory"}},
      {"overview " + missing, 1, {"fehlt/abzw.gif: No such file or directory"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.arguments);
    const Call call = Quillmora(testCase.arguments);
    EXPECT_EQ(call.status, testCase.status);
    for (const std::string& part : testCase.message)
      EXPECT_NE(call.errors.find(part), std::string::npos) << call.errors;
  }
  // The refused runs must not create the missing folder.
  EXPECT_FALSE(fs::exists(folder_ / "fehlt"));
  // The settings are read before anything is written or deleted.
  for (const char* name : {"Bilder", "a\"b\"c", "abc", "fold写真", "fold??"}) {
    EXPECT_TRUE(fs::is_empty(folder_ / name)) << name;
  }
}

// An index.htm of another kind, another file QuillMora did not write, or a folder without pictures: refused with
// the reason, written with --force.
TEST_F(CliIntegration, AnotherKindOfPageOrAnEmptyFolderNeedsForce) {
  // A page the program did not write: plain HTML with content of its own.
  const std::string own = "<html><body>Annas Seite</body></html>";
  const fs::path picturesFolder = folder_ / "Bilder";
  // The refusal expected for a file in Bilder: its full path followed by the reason.
  const auto notOverwritten = [&](const char* file) {
    return (picturesFolder / file).string() + ": not overwritten: QuillMora did not write it";
  };
  const struct {
    const char* name;
    const char* picture;  // nullptr: none
    const char* file;     // what holds `page`
    std::string page;     // empty: none
    std::string command;
    std::string message;
  } cases[] = {
      {"someone's page", "a.jpg", "index.htm", own, "gallery --no-convert", notOverwritten("index.htm")},
      {"no pictures", nullptr, "index.htm", "", "gallery --no-convert",
       picturesFolder.string() + ": no JPEG pictures (*.jpg): no gallery written"},
      {"overview over someone's page", nullptr, "index.htm", own, "overview", notOverwritten("index.htm")},
      {"someone's viewer", "a.jpg", "picture.htm", own, "gallery --no-convert", notOverwritten("picture.htm")},
      {"someone's script", "a.jpg", "wizard.bat", "@echo off\r\n", "gallery --no-convert",
       notOverwritten("wizard.bat")},
      {"someone's film.gif", "a.jpg", "film.gif", "GIF89a", "gallery --no-convert", notOverwritten("film.gif")},
      {"someone's linie.gif", nullptr, "linie.gif", "GIF89a", "overview", notOverwritten("linie.gif")},
  };
  // Each case starts from an empty Bilder and adds its picture and its foreign file. Every gallery
  // case uses --no-convert, so the one byte "x" is never read as a picture. The refused run must
  // change nothing, and the forced run must replace the file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(picturesFolder);
    fs::create_directories(picturesFolder);
    if (c.picture) std::ofstream(picturesFolder / c.picture) << "x";
    if (!c.page.empty()) std::ofstream(picturesFolder / c.file, std::ios::binary) << c.page;
    // The set of file names in Bilder, taken before and after the refused run, so that no file may
    // appear or vanish.
    const auto names = [&] {
      std::set<std::string> all;
      for (const auto& entry : fs::directory_iterator(picturesFolder)) all.insert(entry.path().filename().string());
      return all;
    };
    const std::set<std::string> before = names();
    const Call refused = Quillmora(c.command + " " + Pictures());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find(c.message), std::string::npos) << refused.errors;
    EXPECT_NE(refused.errors.find("--force"), std::string::npos) << refused.errors;
    EXPECT_EQ(ReadWholeFile(picturesFolder / c.file), c.page);
    EXPECT_EQ(names(), before) << "nothing is written";

    const Call forced = Quillmora(c.command + " " + Pictures() + " --force");
    EXPECT_EQ(forced.status, 0) << forced.errors;
    // A forced run writes its own content over the file, so the file no longer equals c.page.
    EXPECT_NE(ReadWholeFile(picturesFolder / c.file), c.page);
  }
  // Its own pages are rewritten without a word: a gallery by the gallery, an overview by the overview; the other
  // kind needs --force.
  std::ofstream(picturesFolder / "a.jpg") << "x";
  // The last case leaves an overview's index.htm, so the first gallery run needs --force. The
  // second run finds its own gallery and needs none. The overview run then meets a gallery and is
  // refused.
  EXPECT_EQ(Quillmora("gallery " + Pictures() + " --no-convert --force").status, 0);
  EXPECT_EQ(Quillmora("gallery " + Pictures() + " --no-convert").status, 0);
  const Call overview = Quillmora("overview " + Pictures());
  EXPECT_EQ(overview.status, 1);
  EXPECT_NE(overview.errors.find("it is a gallery, not an overview"), std::string::npos) << overview.errors;
}

// A library run makes a gallery in each subfolder that holds pictures, then an overview in the
// library folder. Leer has no pictures, and Homepage holds a foreign index.htm that is not
// overwritten without --force.
TEST_F(CliIntegration, ALibraryGetsTheGalleryOfEachFolderWithPicturesThenTheOverviewLinkingThem) {
  const fs::path library = folder_ / "Bilder";
  const fs::path photos = QUILLMORA_EXAMPLES_DIR "/photos";
  for (const char* name : {"Sommer", "Rom", "Leer", "Homepage"}) fs::create_directories(library / name);
  fs::copy_file(photos / "Strand.jpg", library / "Sommer" / "Strand.jpg");
  fs::copy_file(photos / "Wald.jpg", library / "Sommer" / "Wald.jpg");
  fs::copy_file(photos / "Hafen.jpg", library / "Rom" / "Hafen.jpg");
  fs::copy_file(photos / "Seeufer.jpg", library / "Homepage" / "Seeufer.jpg");
  const std::string own = "<html><body>Annas Seite</body></html>";
  std::ofstream(library / "Homepage" / "index.htm", std::ios::binary) << own;
  // Rom gets its gallery and title first, written without conversion, and the library run must
  // keep that title.
  ASSERT_EQ(Quillmora("gallery " + Quote((library / "Rom").string()) + " --title 'Urlaub in Rom' --no-convert").status,
            0);

  const Call call = Quillmora("library " + Pictures() + " --title Reisen --columns 3");
  EXPECT_EQ(call.status, 1) << "the folder holding a page of its own is left alone and named";
  EXPECT_NE(call.errors.find((library / "Homepage" / "index.htm").string() + ": not overwritten"), std::string::npos)
      << call.errors;
  EXPECT_NE(call.errors.find("--force"), std::string::npos) << call.errors;
  // The status is 1 although two galleries were written, because the refused folder counts as a
  // failure. "3 of 3 pictures" are Sommer's two photos and Rom's one; Homepage's photo is not
  // counted.
  EXPECT_NE(call.errors.find("2 galleries written"), std::string::npos) << call.errors;
  EXPECT_NE(call.errors.find(": 2 of 2 folders, 3 of 3 pictures done\n"), std::string::npos)
      << "plain progress lines over the whole";
  // Standard output names only the overview page.
  EXPECT_EQ(call.output, (library / "index.htm").string() + "\n");
  EXPECT_EQ(ReadWholeFile(library / "Homepage" / "index.htm"), own);
  EXPECT_FALSE(fs::exists(library / "Leer" / "index.htm")) << "a folder without pictures is left alone";
  for (const char* thumbnail : {"Sommer/Strand_t.jpg", "Sommer/Wald_t.jpg", "Rom/Hafen_t.jpg"}) {
    // Only the width is compared: each thumbnail must be 120 wide.
    EXPECT_EQ(Size(library / thumbnail).substr(0, 4), "120x") << thumbnail;
  }
  EXPECT_NE(ReadWholeFile(library / "Rom" / "index.htm").find("<title>Urlaub in Rom</title>"), std::string::npos)
      << "a gallery keeps its title";
  const std::string overview = ReadWholeFile(library / "index.htm");
  for (const char* part : {"<title>Reisen</title>", "<b>Sommer</b>", "<b>Urlaub in Rom</b>", "'Sommer/Strand_t.jpg'",
                           "'Rom/Hafen_t.jpg'"}) {
    EXPECT_NE(overview.find(part), std::string::npos) << part << " in\n" << overview;
  }

  // With --force, Homepage's page is replaced by a gallery, and the overview links that gallery
  // too.
  const Call forced = Quillmora("library " + Pictures() + " --title Reisen --force");
  EXPECT_EQ(forced.status, 0) << forced.errors;
  EXPECT_NE(ReadWholeFile(library / "Homepage" / "index.htm"), own);
  EXPECT_NE(ReadWholeFile(library / "index.htm").find("<b>Homepage</b>"), std::string::npos);
}

// Bad arguments end with status 2 and a missing library folder with status 1. In none of these
// cases may the library write into Sommer.
TEST_F(CliIntegration, ALibraryRunSaysWhatItCannotUseWithTheCommandsStatuses) {
  fs::create_directories(folder_ / "Bilder" / "Sommer");
  std::ofstream(folder_ / "Bilder" / "Sommer" / "a.jpg") << "x";
  const struct {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"library", 2, "FOLDER is missing"},
      {"library " + Pictures() + " --no-wait", 2, "unknown option --no-wait"},
      {"library " + Pictures() + " --width breit", 2, "--width: 'breit' is not a number"},
      {"library " + Pictures() + " --ratio 16:9", 2, "--ratio: '16:9' is neither 4:3 nor 3:2"},
      {"library " + Quote((folder_ / "Fehlt").string()), 1,
       (folder_ / "Fehlt").string() + ": the folder cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Call call = Quillmora(c.arguments);
    EXPECT_EQ(call.status, c.status);
    EXPECT_NE(call.errors.find(c.message), std::string::npos) << call.errors;
    EXPECT_FALSE(fs::exists(folder_ / "Bilder" / "Sommer" / "index.htm")) << "nothing is written";
  }
  // The overview's place holds a gallery: asked first, as by the overview command.
  std::ofstream(folder_ / "Bilder" / "b.jpg") << "x";
  // With b.jpg and a gallery in Bilder itself, the place where the library would write its
  // overview already holds a gallery.
  ASSERT_EQ(Quillmora("gallery " + Pictures() + " --no-convert").status, 0);
  const Call onGallery = Quillmora("library " + Pictures() + " --no-convert");
  EXPECT_EQ(onGallery.status, 1);
  EXPECT_NE(onGallery.errors.find("it is a gallery, not an overview"), std::string::npos) << onGallery.errors;
  EXPECT_FALSE(fs::exists(folder_ / "Bilder" / "Sommer" / "index.htm"));
  if (::geteuid() != 0) {  // root writes anywhere
    // The gallery page is removed so the overview's place is free, and Sommer loses its write
    // permission. Its permissions come back right after the run, so TearDown can delete it
    // whatever the expectations find.
    fs::remove(folder_ / "Bilder" / "index.htm");
    fs::permissions(folder_ / "Bilder" / "Sommer", fs::perms::owner_read | fs::perms::owner_exec);
    const Call unwritable = Quillmora("library " + Pictures() + " --no-convert");
    fs::permissions(folder_ / "Bilder" / "Sommer", fs::perms::owner_all);
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.errors.find("Sommer: the folder cannot be written"), std::string::npos) << unwritable.errors;
  }
}

TEST_F(CliIntegration, WhatIsNormalExitsZero) {
  // An empty folder with --force and zero columns is a normal run: status 0 and an empty
  // wizard.bat, since there is nothing to convert.
  EXPECT_EQ(Quillmora("gallery " + Pictures() + " --columns 0 --force").status, 0);  // an empty folder, columns 0
  EXPECT_EQ(ReadWholeFile(folder_ / "Bilder" / "wizard.bat"), "");
  fs::create_directories(folder_ / "Ohne Galerie");
  // The overview runs over a folder that also holds a subfolder without any gallery, and still
  // exits 0.
  EXPECT_EQ(Quillmora("overview " + Quote(folder_.string())).status, 0);

  // --version and --help print to standard output and exit 0.
  const Call version = Quillmora("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.output.find("2.0.1"), std::string::npos);
  EXPECT_NE(version.output.find("MIT License"), std::string::npos);
  const Call help = Quillmora("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("gallery FOLDER"), std::string::npos);
  EXPECT_NE(help.output.find("overview FOLDER"), std::string::npos);
}

TEST_F(CliIntegration, NoLibraryIsLoadedFromTheFolderItIsStartedIn) {
  // Started in a folder of downloaded photos, the program must not take a library planted there for Qt's.
  for (const char* name : {"libQt6Core.so.6", "libQt6Widgets.so.6", "libstdc++.so.6", "libc.so.6"}) {
    // Files named like shared libraries but holding text, placed in the folder the program is
    // started in.
    std::ofstream(folder_ / "Bilder" / name) << "not a library";
  }
  const std::string command = "cd " + Pictures() + " && " + QUILLMORA_BINARY + " --version >/dev/null 2>" +
                              Quote((folder_ / "fehler").string());
  // std::system gives 0 only when the shell's command exited normally with status 0.
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(folder_ / "fehler");
}

TEST_F(CliIntegration, AFolderWithDotsIsTheFolderItNames) {
  // The script names the folder itself, which its runner checks: "." and ".." are resolved first.
  std::ofstream(folder_ / "Bilder" / "a.jpg") << "a";
  // Each relative folder name is given from inside Bilder. The script must name the absolute
  // folder in double quotes, followed by a backslash and the picture's name.
  for (const char* folder : {".", "../Bilder", "./"}) {
    SCOPED_TRACE(folder);
    // The first command only prints the version, with its output thrown away. The redirections
    // that Quillmora adds then belong to the gallery run started inside Bilder.
    const Call inFolder = Quillmora("--version >/dev/null; cd " + Pictures() + " && " + QUILLMORA_BINARY +
                                    " gallery --no-convert " + folder);
    EXPECT_EQ(inFolder.status, 0) << inFolder.errors;
    EXPECT_NE(ReadWholeFile(folder_ / "Bilder" / "wizard.bat").find("\"" + (folder_ / "Bilder").string() + "\\a.jpg\""),
              std::string::npos)
        << ReadWholeFile(folder_ / "Bilder" / "wizard.bat");
    // The script is removed so that the next case reads only the script it wrote itself.
    fs::remove(folder_ / "Bilder" / "wizard.bat");
  }
}

TEST_F(CliIntegration, WithoutArgumentsAndWithoutADisplayItSaysWhatWorks) {
  // The display variables are removed for this one command. The run must exit with status 2 and
  // print usage text that names the gallery command.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(QUILLMORA_BINARY) +
                              " >/dev/null 2>" + Quote((folder_ / "fehler").string());
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2);
  const std::string errors = ReadWholeFile(folder_ / "fehler");
  // A build without Qt (the sanitizer build) has no window to open at all.
  EXPECT_NE(errors.find(QUILLMORA_WITH_QT ? "no display" : "this build has no window"), std::string::npos) << errors;
  EXPECT_NE(errors.find("gallery FOLDER"), std::string::npos) << errors;
}

// A folder alone opens the window (here: says that there is no display for it); a command wins over a folder of the
// same name, and a single argument that is neither is named.
TEST_F(CliIntegration, AFolderAloneOpensTheWindowAndACommandWinsOverAFolderOfItsName) {
  // folder_ holds a folder named like the gallery command and a plain file named bild.jpg. Every
  // case runs from folder_, so relative arguments are read against it, and each case must end with
  // status 2.
  fs::create_directories(folder_ / "gallery");
  std::ofstream(folder_ / "bild.jpg") << "no folder";
  struct Case {
    std::string arguments;
    std::string message;
  };
  // A build without Qt (the sanitizer build) has no window to open at all.
  const std::string noWindow = QUILLMORA_WITH_QT ? "no display for the window" : "this build has no window";
  // Pictures() and "." name existing folders and ask for the window. "gallery" is taken as the
  // command and lacks its folder. A file or a missing name is refused.
  const Case cases[] = {
      {Pictures(), noWindow},
      {".", noWindow},
      {"gallery", "FOLDER is missing"},
      {"bild.jpg", "'bild.jpg' is neither a command nor a folder"},
      {"fehlt", "'fehlt' is neither a command nor a folder"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.arguments);
    const std::string command = "cd " + Quote(folder_.string()) +
                                " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                std::string(QUILLMORA_BINARY) + " " + testCase.arguments + " >/dev/null 2>fehler";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2);
    const std::string errors = ReadWholeFile(folder_ / "fehler");
    EXPECT_NE(errors.find(testCase.message), std::string::npos) << errors;
  }
}

// A stand-in convert, slow for an older run (half a minute a picture) and quick for a newer one, the PATH entry that
// puts it first, and two JPEG heads in each folder (the runner reads nothing else as a picture).
std::string SlowForTheOlderRun(const fs::path& folder, const std::vector<fs::path>& pictureFolders) {
  fs::create_directories(folder / "bin");
  std::ofstream(folder / "bin" / "convert") << "#!/bin/sh\nfor a; do out=$a; done\n"
                                               "if [ -n \"$QM_LANGSAM\" ]; then echo $$ >> " +
                                                   Quote((folder / "pids").string()) +
                                                   "; exec sleep 30; fi\nprintf bild > \"$out\"\n";
  fs::permissions(folder / "bin" / "convert", fs::perms::owner_all);
  for (const fs::path& pictures : pictureFolders) {
    fs::create_directories(pictures);
    // Each file holds the three JPEG bytes followed by its own name, so a.jpg and b.jpg differ.
    for (const char* name : {"a.jpg", "b.jpg"}) std::ofstream(pictures / name) << "\xFF\xD8\xFF" << name;
  }
  return "PATH=" + (folder / "bin").string() + ":" + std::getenv("PATH");
}

// Starts the older run as a job of its own, as a shell starts it, and waits until its conversion runs.
pid_t StartOlderRun(const fs::path& folder, std::vector<std::string> arguments, const std::string& path) {
  // argv[0] must be a path, because posix_spawn, unlike posix_spawnp, does not search PATH.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // `path` and QM_LANGSAM=1 come first, and the test's own PATH entry is left out, so only the
  // older run's converts sleep.
  std::vector<std::string> environment{path, "QM_LANGSAM=1"};
  for (char** entry = environ; *entry; ++entry) {
    if (!std::string_view(*entry).starts_with("PATH=")) environment.emplace_back(*entry);
  }
  std::vector<char*> pointer;
  for (std::string& e : environment) pointer.push_back(e.data());
  pointer.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (folder / "aelter.aus").c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (folder / "aelter.fehler").c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawnattr_t attribute;
  posix_spawnattr_init(&attribute);
  // Process group 0 makes the child the leader of a new group of its own, apart from the test
  // process.
  posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attribute, 0);
  pid_t older = -1;
  EXPECT_EQ(posix_spawn(&older, argv[0], &actions, &attribute, argv.data(), pointer.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attribute);
  // Polls at most 500 times every 10 ms (five seconds) until the first slow convert has recorded
  // its id.
  for (int i = 0; i < 500 && ReadWholeFile(folder / "pids").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(ReadWholeFile(folder / "pids").empty()) << "the older run's conversion did not start";
  return older;
}

// The newer run stamps a copyright: its viewer page names _c copies, which only its own script makes. The older one
// ends with status 1 and says it was superseded, not killed by the newer one's request.
TEST_F(CliIntegration, OfTwoRunsInOneFolderTheNewerOwnsItAndTheOlderSaysSo) {
  struct Case {
    const char* command;
    std::vector<const char*> galleries;  ///< under the folder the command is given
  };
  // For gallery, the run targets Bilder itself (the empty name). For library, it targets folder_,
  // and its subfolders Bilder and Sommer each get pictures.
  for (const Case& c : {Case{"gallery", {""}}, Case{"library", {"Bilder", "Sommer"}}}) {
    SCOPED_TRACE(c.command);
    // The fixture's SetUp has already run once. Calling it here clears and remakes the folder, and
    // the TearDown at the end of each round removes it, so the second round starts empty.
    SetUp();
    const fs::path target = c.command == std::string("gallery") ? folder_ / "Bilder" : folder_;
    std::vector<fs::path> galleries;
    for (const char* name : c.galleries) galleries.push_back(*name ? target / name : target);
    const std::string path = SlowForTheOlderRun(folder_, galleries);
    const pid_t older = StartOlderRun(folder_, {QUILLMORA_BINARY, c.command, target.string()}, path);
    // The newer run gets the same PATH but no QM_LANGSAM, so its converts write at once.
    const int raw =
        std::system(("env " + Quote(path) + " " + QUILLMORA_BINARY + " " + c.command + " " + Quote(target.string()) +
                     " --copyright Muster >/dev/null 2>" + Quote((folder_ / "neuer.fehler").string()))
                        .c_str());
    const Call newer{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", ReadWholeFile(folder_ / "neuer.fehler")};
    int status = 0;
    // Blocks until the older run ends. Its converts sleep 30 seconds each, so it ends quickly only
    // when the newer run has stopped it.
    ASSERT_EQ(waitpid(older, &status, 0), older);
    EXPECT_EQ(newer.status, 0) << newer.errors;
    for (const fs::path& gallery : galleries) {
      for (const char* name : {"a_t.jpg", "a_c.jpg", "b_t.jpg", "b_c.jpg"}) {
        // The older run's converts never write, so "bild" in each derived file comes from the
        // newer run.
        EXPECT_EQ(ReadWholeFile(gallery / name), "bild") << gallery / name;
      }
      EXPECT_NE(ReadWholeFile(gallery / "picture.htm").find("a_c.jpg"), std::string::npos);
    }
    // The older run must exit normally with status 1, not be ended by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(ReadWholeFile(folder_ / "aelter.fehler").find("superseded by a newer run in this folder"),
              std::string::npos)
        << ReadWholeFile(folder_ / "aelter.fehler");
    TearDown();
  }
}

// Three rounds in one folder with --no-wait. Each run must return with status 0 and no error text,
// and its detached runner converts afterwards. DetachedRunnerStarter::Start passes the run's
// process id to the runner through its environment.
TEST_F(CliIntegration, ARunThatDoesNotWaitHandsItsFolderToItsRunner) {
  // The detached runner waits while the run writes its viewer page, rather than stopping it as an earlier run.
  fs::create_directories(folder_ / "bin");
  std::ofstream(folder_ / "bin" / "convert") << "#!/bin/sh\nfor a; do out=$a; done\nprintf bild > \"$out\"\n";
  fs::permissions(folder_ / "bin" / "convert", fs::perms::owner_all);
  // A JPEG's first bytes: the runner reads nothing else as a picture.
  for (const char* name : {"a.jpg", "b.jpg"}) std::ofstream(folder_ / "Bilder" / name) << "\xFF\xD8\xFF" << name;
  // bin comes first in PATH, so the runner finds the quick convert script.
  const std::string path = "PATH=" + (folder_ / "bin").string() + ":" + std::getenv("PATH");
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const Call call = Quillmora("--version >/dev/null; env -u DISPLAY -u WAYLAND_DISPLAY " + Quote(path) + " " +
                                QUILLMORA_BINARY + " gallery " + Pictures() + " --no-wait");
    EXPECT_EQ(call.status, 0) << call.errors;
    EXPECT_EQ(call.errors, "");
    const auto finished = [&] {
      return !ReadWholeFile(folder_ / "Bilder" / "a_t.jpg").empty() &&
             !ReadWholeFile(folder_ / "Bilder" / "b_t.jpg").empty();
    };
    // Polls for up to five seconds for both thumbnails, which the runner writes after the run has
    // returned.
    for (int i = 0; i < 500 && !finished(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ReadWholeFile(folder_ / "Bilder" / "a_t.jpg"), "bild");
    EXPECT_EQ(ReadWholeFile(folder_ / "Bilder" / "b_t.jpg"), "bild");
  }
}

TEST_F(CliIntegration, ARunThatDoesNotWaitSaysWhenNothingCanConvert) {
  std::ofstream(folder_ / "Bilder" / "a.jpg") << "a";
  fs::create_directories(folder_ / "leer");
  // PATH holds only an empty folder, so no convert can be found and the script is not started. The
  // run exits 1 and gives the reason.
  const Call call = Quillmora("--version >/dev/null; env PATH=" + Quote((folder_ / "leer").string()) + " " +
                              QUILLMORA_BINARY + " gallery " + Pictures() + " --no-wait");
  EXPECT_EQ(call.status, 1);
  EXPECT_NE(call.errors.find("wizard.bat: not started: ImageMagick is not installed"), std::string::npos)
      << call.errors;
  // The page was written all the same: its path is there for a script to open.
  EXPECT_EQ(call.output, (folder_ / "Bilder" / "index.htm").string() + "\n");
}

// Standard output names a page only when the run wrote it; a script that opens what it prints opens no stale page.
TEST_F(CliIntegration, ARunThatWroteNoPageNamesNone) {
  const std::string missing = Quote((folder_ / "fehlt").string());
  std::ofstream(folder_ / "Bilder" / "a.jpg") << "a";
  // A missing folder for each command and an unusable option value: each must leave standard
  // output empty, give a reason on standard error and exit with a status other than 0.
  for (const std::string& arguments :
       {"gallery " + missing, "overview " + missing, "gallery " + Pictures() + " --no-convert --columns x"}) {
    SCOPED_TRACE(arguments);
    const Call call = Quillmora(arguments);
    EXPECT_NE(call.status, 0);
    EXPECT_EQ(call.output, "");
    EXPECT_NE(call.errors, "");
  }
}

TEST_F(CliIntegration, APictureConvertCannotReadFailsAloneAndIsNamed) {
  // kaputt.jpg holds only text. gut.jpg is a real 64x48 gradient made with the system's convert.
  std::ofstream(folder_ / "Bilder" / "kaputt.jpg") << "no picture";
  ASSERT_EQ(
      std::system(("/usr/bin/convert -size 64x48 gradient:red-blue " + Quote((folder_ / "Bilder" / "gut.jpg").string()))
                      .c_str()),
      0);
  const Call call = Quillmora("gallery " + Pictures() + " --resize");
  // The broken picture fails alone: its thumbnail is named in the errors and the status is 1,
  // while the good picture gets both its thumbnail and its _a copy.
  EXPECT_EQ(call.status, 1);
  EXPECT_NE(call.errors.find("kaputt_t.jpg"), std::string::npos) << call.errors;
  EXPECT_TRUE(fs::exists(folder_ / "Bilder" / "gut_t.jpg"));
  EXPECT_TRUE(fs::exists(folder_ / "Bilder" / "gut_a.jpg"));
}

TEST_F(CliIntegration, ControlCharactersInNamesReachNoTerminal) {
  // A picture whose name clears the screen, a subfolder whose name sets the window title, a field holding a CR.
  std::ofstream(folder_ / "Bilder" / "a\x1b[2J.jpg") << "no picture";
  // index.htm below this subfolder is created as a folder, not as a file.
  fs::create_directories(folder_ / "Titel\x1b]0;x\x07" / "index.htm");
  struct Case {
    std::string arguments;
    std::string shown;
  };
  // Each case names the text the errors must show, with the control characters written out as
  // backslash escapes. The option is split into two literals because a C++ hex escape takes every
  // hex digit that follows it, so "\x9b1m" would be read as the single escape \x9b1.
  const Case cases[] = {
      {"gallery " + Pictures() + " --force", "a\\x1b[2J"},  // the one picture is left out: no pictures
      {"overview " + Quote(folder_.string()), "Titel\\x1b]0;x\\x07"},
      {"gallery " + Pictures() + " --columns " + Quote("1\r2"), "'1\\r2'"},
      {"gallery " + Pictures() + " " +
           Quote("--x\x9b"
                 "1m"),
       "--x\\x9b1m"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.arguments);
    const Call call = Quillmora(testCase.arguments);
    EXPECT_NE(call.errors.find(testCase.shown), std::string::npos) << call.errors;
    // Neither stream may hold ESC, BEL, CR or the byte 0x9b itself.
    for (const std::string& output : {call.errors, call.output}) {
      EXPECT_EQ(output.find_first_of("\x1b\x07\r\x9b"), std::string::npos) << output;
    }
  }
}

}  // namespace
}  // namespace quillmora
