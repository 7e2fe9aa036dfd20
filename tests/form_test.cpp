// The form without a window: the messages it shows, the checks before a run, what a run did and how the status
// line tells it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/form/form_checks.h"
#include "app/form/form_runs.h"
#include "app/form/form_text.h"
#include "fake_file_system.h"
#include "file_helpers.h"
#include "gallery/gallery_run.h"
#include "gallery/index_page.h"
#include "overview/overview_page.h"
#include "overview/overview_run.h"
#include "text/path.h"

namespace quillmora {
namespace {

// Fill replaces each %N with its argument in a single pass: for "%1 von %2" with {"a%2", "b"}, %1
// becomes "a%2" and %2 becomes "b". The "%2" brought in by the first argument stays as text. A "%"
// with no digit, or a %3 with only one argument, is left unchanged. ShownDetail turns CRLF, lone
// LF and lone CR each into one LF, and writes ESC and tab as escapes.
TEST(FormTextTest, ArgumentsAreFilledInOnePass) {
  EXPECT_EQ(Fill("%1 von %2", {"a%2", "b"}), "a%2 von b");
  EXPECT_EQ(Fill("100% %1 %3", {"x"}), "100% x %3");  // a missing argument leaves its mark
  EXPECT_EQ(German({"%1: keine Zahl angegeben", {FormArg("Spalten", true)}}), "Spalten: keine Zahl angegeben");
  // ImageMagick's lines stay lines in the details, whatever their ends; other controls are written out.
  EXPECT_EQ(ShownDetail("a\r\nb\nc\rd\x1b\te\n"), "a\nb\nc\nd\\x1b\\te\n");
}

TEST(FormTextTest, SettingsMessagesNameTheFieldByItsLabel) {
  const struct {
    const char* Spalten;
    const char* Bildbreite;
    const char* CopyrightTxt;
    const char* expected;
  } cases[] = {
      {"", "640", "", "Spalten: keine Zahl angegeben"},
      {"  ", "640", "", "Spalten: keine Zahl angegeben"},
      {"abc", "640", "", "Spalten: 'abc' ist keine Zahl"},
      {"5", "0", "", "Bildbreite: '0' ist kleiner als 1"},
      {"5", "640", "\"x\"", "Copyright: '\"x\"' darf kein \" enthalten"},
      {"5", "640", "a\x1b", "Copyright: 'a\\x1b' enthält Steuerzeichen (Zeilenumbruch, Tabulator ...)"},
  };
  for (const auto& c : cases) {
    // The loop shares one test body, so the expected text labels any failure with its case.
    SCOPED_TRACE(c.expected);
    GalleryFields fields;
    // The fake file system has no such folder, yet the expected message is the settings one, so
    // the fields are refused before the folder is looked at.
    fields.Verzeichnis = "C:\\Bilder";
    fields.Spalten = c.Spalten;
    fields.Bildbreite = c.Bildbreite;
    fields.CopyrightTxt = c.CopyrightTxt;
    FakeFileSystem fs;
    const auto refusal = CheckGallery(fs, fields);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(German(refusal->message), c.expected);
    // The status is compared as its unfilled source, so the same template with %1 is expected for
    // every field.
    EXPECT_EQ(std::string(refusal->status.source), "Nichts geschrieben: %1 ist ungültig.");
  }
}

// The gallery check and the overview check must refuse the same folders with the same words. The
// message carries the folder through NativePath, while the status line leaves it out.
TEST(FormCheckTest, AFolderThatCannotTakeTheRunIsNamedWithItsReason) {
  FakeFileSystem fs;
  fs.AddFolder("/home/anna/Bilder");
  fs.AddFolder("/home/anna/cd");
  fs.MakeReadOnly("/home/anna/cd");
  fs.AddFolder("/home/anna/zu");
  fs.MakeUnreadable("/home/anna/zu");
  const struct {
    const char* folder;
    const char* message;  // nullptr: usable
    const char* status;
  } cases[] = {
      {"/home/anna/Bilder", nullptr, nullptr},
      {"/home/anna/gibtsnicht", "Der Ordner /home/anna/gibtsnicht existiert nicht.",
       "Nichts geschrieben: Der Ordner existiert nicht."},
      {"/home/anna/cd", "Der Ordner /home/anna/cd ist schreibgeschützt.",
       "Nichts geschrieben: Der Ordner ist schreibgeschützt."},
      {"/home/anna/zu", "Der Ordner /home/anna/zu kann nicht gelesen werden.",
       "Nichts geschrieben: Der Ordner ist nicht lesbar."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    GalleryFields fields;
    fields.Verzeichnis = c.folder;
    for (const auto& refusal : {CheckGallery(fs, fields), CheckOverview(fs, c.folder)}) {
      // The usable folder must yield no refusal, and each other folder must yield one from both
      // checks.
      ASSERT_EQ(refusal.has_value(), c.message != nullptr);
      if (!refusal) continue;
      EXPECT_EQ(German(refusal->message), NativePath(c.message));
      EXPECT_EQ(German(refusal->status), c.status);
    }
  }
  // Checking that a folder can be written must leave nothing behind, so the usable folder is still
  // empty after both checks.
  EXPECT_EQ(fs.Names("/home/anna/Bilder"), std::vector<std::string>{}) << "the probe file stayed";
}

// A page is recognised by its fixed head lines and CRLF line ends, not by its title. A changed
// title, even with markup, still counts. A missing head line, LF-only ends or an empty file make
// the page Foreign.
TEST(FormCheckTest, ThePagesThisProgramWritesAreRecognisedWhateverTheirTitle) {
  const std::string galleryPage = Golden("galerie/index_n3_abcd.htm");
  const std::string overviewPage = Golden("uebersicht/zwei_galerien.htm");
  std::string otherTitle = galleryPage;
  // 12 is the length of "Meine Bilder", so exactly the title text is swapped out.
  otherTitle.replace(otherTitle.find("Meine Bilder"), 12, "Urlaub <b>2026</b>");
  std::string missingLine = galleryPage;
  // 21 is the length of the anchor line with its CRLF, so the whole line goes and nothing else.
  missingLine.erase(missingLine.find("<a name=\"oben\"></a>\r\n"), 21);
  const struct {
    const char* name;
    std::string bytes;
    PageKind kind;
  } cases[] = {
      {"gallery", galleryPage, PageKind::Gallery},
      {"gallery, another title", otherTitle, PageKind::Gallery},
      {"overview", overviewPage, PageKind::Overview},
      {"gallery, a head line missing", missingLine, PageKind::Foreign},
      {"gallery with LF only",
       [&] {
         // Every CR is dropped, turning each CRLF into LF while leaving the rest of the bytes as
         // they were.
         std::string lf;
         for (char c : galleryPage)
           if (c != '\r') lf += c;
         return lf;
       }(),
       PageKind::Foreign},
      {"a person's own page", "<html>\r\n<head><title>Meine Seite</title></head><body>Hallo</body></html>\r\n",
       PageKind::Foreign},
      {"empty", "", PageKind::Foreign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both predicates are checked for each case, so no page may be taken for both a gallery and an
    // overview.
    EXPECT_EQ(IsGalleryIndexPage(c.bytes), c.kind == PageKind::Gallery);
    EXPECT_EQ(IsOverviewPage(c.bytes), c.kind == PageKind::Overview);
    FakeFileSystem fs;
    fs.AddFolder("/f");
    fs.AddFile("/f/index.htm", c.bytes);
    EXPECT_EQ(ExistingPage(fs, "/f"), c.kind);
  }
  FakeFileSystem fs;
  fs.AddFolder("/f");
  // A folder with no index.htm gives None, which differs from Foreign: there is nothing to
  // overwrite.
  EXPECT_EQ(ExistingPage(fs, "/f"), PageKind::None);
  fs.AddFile("/f/index.htm", galleryPage);
  fs.MakeUnreadable("/f/index.htm");
  // An index.htm that cannot be read is treated as someone else's page, so a run still asks before
  // overwriting it.
  EXPECT_EQ(ExistingPage(fs, "/f"), PageKind::Foreign) << "whose page it is cannot be told";
}

// A gallery run warns before it replaces an overview, someone else's page or a folder without
// pictures. An overview run warns before it replaces a gallery or someone else's page. Only ".jpg"
// files that are not thumbnails ("_t.jpg") count as pictures. When both concerns apply, the
// foreign page comes first.
TEST(FormCheckTest, ConcernsBeforeARun) {
  const std::string galleryPage = Golden("galerie/index_n3_abcd.htm");
  const std::string overviewPage = Golden("uebersicht/zwei_galerien.htm");
  using C = Concern;
  const struct {
    const char* name;
    // The golden pages are passed by c_str(), which stays valid because both strings outlive the
    // table.
    const char* page;  // nullptr: none
    const char* picture;
    std::vector<Concern> gallery, overview;
  } cases[] = {
      {"pictures, no page", nullptr, "a.jpg", {}, {}},
      {"pictures, own gallery", galleryPage.c_str(), "a.jpg", {}, {C::OverwritesGallery}},
      {"pictures, overview", overviewPage.c_str(), "a.jpg", {C::OverwritesOverview}, {}},
      {"pictures, someone's page",
       "<html>mine</html>",
       "a.jpg",
       {C::OverwritesForeignPage},
       {C::OverwritesForeignPage}},
      {"no pictures", nullptr, nullptr, {C::NoPictures}, {}},
      {"thumbnails only", nullptr, "a_t.jpg", {C::NoPictures}, {}},
      {".jpeg only", nullptr, "a.jpeg", {C::NoPictures}, {}},
      {"someone's page, no pictures",
       "x",
       nullptr,
       {C::OverwritesForeignPage, C::NoPictures},
       {C::OverwritesForeignPage}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem fs;
    fs.AddFolder("/f");
    if (c.page) fs.AddFile("/f/index.htm", c.page);
    if (c.picture) fs.AddFile(std::string("/f/") + c.picture);
    EXPECT_EQ(GalleryConcerns(fs, "/f"), c.gallery);
    EXPECT_EQ(OverviewConcerns(fs, "/f"), c.overview);
  }
  FakeFileSystem fs;
  // A missing folder raises no concern; the run's own refusal reports it instead.
  EXPECT_TRUE(GalleryConcerns(fs, "/gibtsnicht").empty()) << "a missing folder is the run's to report";
  EXPECT_EQ(German(ConcernQuestion(C::NoPictures, "/home/anna/Bilder")),
            NativePath("Keine JPEG-Bilder in /home/anna/Bilder") + ". Trotzdem eine leere Galerie schreiben?");
}

// The folder /f with a picture and these files beside it.
FakeFileSystem PictureFolderWith(std::initializer_list<std::pair<const char*, std::string>> files) {
  // A fresh file system for each call keeps one case's files out of the next.
  FakeFileSystem fs;
  fs.AddFolder("/f");
  fs.AddFile("/f/a.jpg");
  for (const auto& [name, bytes] : files) fs.AddFile(std::string("/f/") + name, bytes);
  return fs;
}

TEST(FormCheckTest, EveryFileARunReplacesIsGuardedNotOnlyTheIndex) {
  // What a run itself writes is its own, whatever the pictures, title and copyright; the GIFs are fixed bytes.
  FakeFileSystem own;
  own.AddFolder("/f");
  own.AddFile("/f/a.jpg");
  own.AddFile("/f/b b.jpg");
  RecordingStarter starter;
  GalleryFields fields;
  fields.Verzeichnis = "/f";
  fields.CopyrightTxt = "Anna";
  Bilderliste pictures;
  // A real gallery run followed by an overview run in the same folder produces the run's own
  // viewer and script, which serve as the trusted bytes below.
  ASSERT_TRUE(GalleryRun(own, starter, fields, pictures).report.Succeeded());
  ASSERT_TRUE(OverviewRun(own, "Reisen", "/f").Succeeded());
  // The script is kept aside so that a case can append one line to it and show that an added line
  // makes the file foreign.
  const std::string ownScript = own.Bytes("/f/wizard.bat");
  using C = Concern;
  const struct {
    const char* name;
    const char* file;
    std::string bytes;
    bool unreadable;
    std::vector<Concern> gallery, overview;
  } cases[] = {
      {"its own viewer", "picture.htm", own.Bytes("/f/picture.htm"), false, {}, {}},
      {"the golden viewer", "picture.htm", Golden("galerie/picture_abcd.htm"), false, {}, {}},
      {"its own script", "wizard.bat", ownScript, false, {}, {}},
      {"an empty script", "wizard.bat", "", false, {}, {}},
      {"the golden script", "wizard.bat", Golden("galerie/wizard_n3_abcd.bat"), false, {}, {}},
      {"its own GIF", "film.gif", Golden("gif/film.gif"), false, {}, {}},
      {"its own overview GIF", "linie.gif", Golden("gif/linie.gif"), false, {}, {}},
      {"someone's viewer",
       "picture.htm",
       "<html>\r\n<head><title>Show Picture</title>\r\n</html>",
       false,
       {C(C::OverwritesForeignFiles, {"picture.htm"})},
       {}},
      {"someone's script",
       "wizard.bat",
       "@echo off\r\ndel *.*\r\n",
       false,
       {C(C::OverwritesForeignFiles, {"wizard.bat"})},
       {}},
      {"a line added to its script",
       "wizard.bat",
       ownScript + "del *.*\r\n",
       false,
       {C(C::OverwritesForeignFiles, {"wizard.bat"})},
       {}},
      {"another film.gif",
       "film.gif",
       Golden("gif/film.gif") + "x",
       false,
       {C(C::OverwritesForeignFiles, {"film.gif"})},
       {}},
      {"another blank.gif", "blank.gif", "GIF89a", false, {C(C::OverwritesForeignFiles, {"blank.gif"})}, {}},
      {"another abzw.gif", "abzw.gif", "GIF89a", false, {}, {C(C::OverwritesForeignFiles, {"abzw.gif"})}},
      {"an unreadable viewer",
       "picture.htm",
       own.Bytes("/f/picture.htm"),
       true,
       {C(C::OverwritesForeignFiles, {"picture.htm"})},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem fs = PictureFolderWith({{c.file, c.bytes}});
    // The file is made unreadable only after it is added, so its bytes match the run's own and
    // only the failed read makes it foreign.
    if (c.unreadable) fs.MakeUnreadable(std::string("/f/") + c.file);
    EXPECT_EQ(GalleryConcerns(fs, "/f"), c.gallery);
    EXPECT_EQ(OverviewConcerns(fs, "/f"), c.overview);
  }
  // Several at once are one question naming each.
  FakeFileSystem fs = PictureFolderWith({{"picture.htm", "mine"}, {"wizard.bat", "mine"}});
  // Two foreign files give one concern listing both names, not two concerns.
  const std::vector<Concern> concerns = GalleryConcerns(fs, "/f");
  ASSERT_EQ(concerns, std::vector<Concern>{C(C::OverwritesForeignFiles, {"picture.htm", "wizard.bat"})});
  EXPECT_EQ(German(ConcernQuestion(concerns[0], "/f")),
            NativePath("In /f") +
                " gibt es schon Dateien, die nicht von QuillMora sind: picture.htm, wizard.bat. "
                "Überschreiben?");
}

// A file is judged by its head: a foreign head stays foreign, and the run's own head is accepted
// whatever follows it. A GIF with any extra bytes is still foreign.
TEST(FormCheckTest, TheChecksReadOnlyTheHeadOfAHugeFile) {
  // 8 MiB behind each head: the kind is told by the head alone, and no more of it is read.
  const std::string tail(8 << 20, 'x');
  const struct {
    const char* name;
    const char* file;
    std::string bytes;
    std::vector<Concern> gallery;
  } cases[] = {
      {"someone's page", "index.htm", "<html>" + tail, {Concern::OverwritesForeignPage}},
      {"its own gallery", "index.htm", Golden("galerie/index_n3_abcd.htm") + tail, {}},
      {"its own viewer", "picture.htm", Golden("galerie/picture_abcd.htm") + tail, {}},
      {"someone's script", "wizard.bat", tail, {Concern(Concern::OverwritesForeignFiles, {"wizard.bat"})}},
      {"a huge film.gif",
       "film.gif",
       Golden("gif/film.gif") + tail,
       {Concern(Concern::OverwritesForeignFiles, {"film.gif"})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem fs = PictureFolderWith({{c.file, c.bytes}});
    EXPECT_EQ(GalleryConcerns(fs, "/f"), c.gallery);
    // The largest single read recorded by the fake may not exceed 1 << 20, which is 1,048,576
    // bytes.
    EXPECT_LE(fs.largestRead, size_t{1} << 20);
  }
}

// Ended builds one progress report: the pictures done so far, the total, the picture just
// finished, and whether it succeeded.
ScriptProgress Ended(int done, int of, const char* picture, bool ok) {
  ScriptProgress p;
  p.picturesDone = done;
  p.pictures = of;
  p.picture = picture;
  p.ok = ok;
  return p;
}

// One real run over three pictures is paired with many possible script endings. Each ending must
// give the right outcome and text, decide whether the page is offered, and set the signal the
// window ends by.
TEST(FormStatusTest, TheStatusLineSaysWhatHappened) {
  FakeFileSystem fs;
  fs.AddFolder("/f");
  for (const char* name : {"/f/a.jpg", "/f/b.jpg", "/f/c.jpg"}) fs.AddFile(name);
  RecordingStarter starter;
  Bilderliste list;
  GalleryFields fields;
  fields.Verzeichnis = "/f";
  // RunGallery writes the pages and hands the script to the RecordingStarter, which must have been
  // started exactly once.
  const GalleryOutcome written = RunGallery(fs, starter, fields, list);
  ASSERT_TRUE(written.report.Succeeded());
  ASSERT_EQ(written.pictures, 3);
  ASSERT_EQ(starter.started.size(), 1u);

  using O = StatusLine::Outcome;
  ScriptResult stopped;
  stopped.stopped = true;
  ScriptResult noMagick;
  noMagick.messages.push_back({0, "", "ImageMagick is not installed"});
  ScriptResult signalled;  // the user's kill -TERM: no newer run waits
  signalled.stopped = true;
  signalled.signal = 15;
  // The superseded result copies the signalled one and only adds the flag. Comparing the two cases
  // shows the flag alone changes the text and clears the ending signal.
  ScriptResult superseded = signalled;
  superseded.superseded = true;
  const struct {
    const char* name;
    std::vector<ScriptProgress> progress;
    ScriptResult end;
    O outcome;
    const char* text;
    bool offersPage;
    // Only the signalled run without a newer run sets this to 15. A superseded run was stopped by
    // the same signal, yet leaves it at 0.
    int endingSignal = 0;  // the window ends by it
  } cases[] = {
      {"all converted",
       {Ended(1, 3, "a.jpg", true), Ended(2, 3, "b.jpg", true), Ended(3, 3, "c.jpg", true)},
       {},
       O::Written,
       "Galerie geschrieben, 3 Bilder umgewandelt.",
       true},
      {"one failed",
       {Ended(1, 3, "a.jpg", true), Ended(1, 3, "b.jpg", false), Ended(2, 3, "b.jpg", true),
        Ended(3, 3, "c.jpg", true)},
       {},
       O::PartlyConverted,
       "Galerie geschrieben, 2 von 3 Bildern umgewandelt.",
       true},
      {"cancelled",
       {Ended(1, 3, "a.jpg", true)},
       stopped,
       O::Cancelled,
       "Abgebrochen: 1 von 3 Bildern umgewandelt, die Galerie ist unvollständig",
       false},
      {"no ImageMagick", {}, noMagick, O::NotConverted, "Galerie geschrieben, Bilder nicht umgewandelt.", true},
      {"a newer run took over",
       {Ended(1, 3, "a.jpg", true)},
       superseded,
       O::Cancelled,
       "Abgebrochen: Ein neuerer Lauf im selben Ordner hat übernommen.",
       false},
      {"stopped by a signal, no newer run",
       {Ended(1, 3, "a.jpg", true)},
       signalled,
       O::Cancelled,
       "Abgebrochen: 1 von 3 Bildern umgewandelt, die Galerie ist unvollständig",
       false,
       15},
  };
  // Progress reports are fed to the tally in order, then the end result closes it. In "one
  // failed", b.jpg fails and is reported again as done, yet 3 pictures still give 2 converted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionTally tally;
    for (const ScriptProgress& p : c.progress) tally.Add(p);
    tally.Finish(c.end);
    const StatusLine status = GalleryStatus(written, &tally, true);
    EXPECT_EQ(status.outcome, c.outcome);
    EXPECT_EQ(German(status.text), c.text);
    EXPECT_EQ(status.offersPage, c.offersPage);
    EXPECT_EQ(tally.EndingSignal(), c.endingSignal);
  }
  // Without a tally, with true as the last argument, the line says the three pictures are still
  // being converted. With false at the end, the outcome is NotConverted.
  EXPECT_EQ(German(GalleryStatus(written, nullptr, true).text), "Galerie geschrieben, 3 Bilder werden umgewandelt.");
  // Of one picture: "von 1 Bild", the dative singular.
  GalleryOutcome onePicture = written;
  // A count of 1 must take the singular "Bild" after "von", both when a picture fails and when the
  // run is cancelled.
  onePicture.pictures = 1;
  ConversionTally failedOne;
  failedOne.Add(Ended(1, 1, "a.jpg", false));
  failedOne.Finish({});
  EXPECT_EQ(German(GalleryStatus(onePicture, &failedOne, true).text), "Galerie geschrieben, 0 von 1 Bild umgewandelt.");
  ConversionTally cancelledOne;
  // A tally finished with no progress at all counts 0 converted pictures.
  cancelledOne.Finish(stopped);
  EXPECT_EQ(German(GalleryStatus(onePicture, &cancelledOne, true).text),
            "Abgebrochen: 0 von 1 Bild umgewandelt, die Galerie ist unvollständig");
  EXPECT_EQ(GalleryStatus(written, nullptr, false).outcome, O::NotConverted);

  // A disk that fills up while the pages are written: the run failed, whatever the conversion did.
  fs.MakeReadOnly("/f/picture.htm");
  fs.AddFile("/f/picture.htm");
  const GalleryOutcome failed = RunGallery(fs, starter, fields, list);
  ASSERT_FALSE(failed.report.Succeeded());
  EXPECT_EQ(GalleryStatus(failed, nullptr, true).outcome, O::Failed);
  const auto message = GalleryMessage(failed);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->kind, FormMessage::Kind::Warning);
  ASSERT_FALSE(message->details.empty());
  EXPECT_NE(message->details[0].find("picture.htm"), std::string::npos) << "the system's words go behind Details";
}

// Every problem a run reports has a German line of its own that names its file or picture; the system's reason
// goes behind "Details", never into the line.
TEST(FormStatusTest, EveryProblemHasAGermanLineOfItsOwn) {
  using K = Problem::Kind;
  std::set<std::string> sources;
  for (int kind = 0; kind <= static_cast<int>(K::Fault); ++kind) {
    SCOPED_TRACE(kind);
    const Problem problem(static_cast<K>(kind), "C:\\Bilder\\x\x1b.htm", "Zugriff verweigert", "p\x1b.jpg", 3, 500);
    const FormText line = ProblemLine(problem);
    // A failed insert means two kinds share one source template.
    EXPECT_TRUE(sources.insert(line.source).second) << "two kinds share " << line.source;
    const std::string shown = German(line);
    EXPECT_EQ(shown.find("Zugriff verweigert"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "control characters are shown escaped: " << shown;
    // Fault and NoFolder need not name a file. TooManySubfolders is excused from naming one by the
    // condition below.
    if (problem.kind == K::Fault || problem.kind == K::NoFolder) continue;
    const bool names = shown.find("x\\x1b.htm") != std::string::npos || shown.find("p\\x1b.jpg") != std::string::npos ||
                       problem.kind == K::TooManySubfolders;
    EXPECT_TRUE(names) << shown;
  }
}

// Only subfolders whose index.htm is the run's own gallery join the overview. The others are
// counted in the status and listed by name in an information message, in the order expected here.
// The file without a dot is ignored.
TEST(FormStatusTest, TheOverviewNamesTheSubfoldersWithoutAGallery) {
  FakeFileSystem fs;
  fs.AddFolder("/f");
  fs.AddFolder("/f/Urlaub");
  fs.AddFile("/f/Urlaub/index.htm", Golden("galerie/index_n3_abcd.htm"));
  fs.AddFolder("/f/Rohbilder");
  fs.AddFolder("/f/Scans");
  fs.AddFile("/f/LIESMICH");  // a file without a dot is no folder
  const OverviewOutcome outcome = RunOverview(fs, "Reisen", "/f");
  ASSERT_TRUE(outcome.report.Succeeded());
  EXPECT_EQ(outcome.withoutGallery, (std::vector<std::string>{"Rohbilder", "Scans"}));
  EXPECT_EQ(German(OverviewStatus(outcome).text), "Übersicht geschrieben, 2 Ordner ohne Galerie.");
  const auto message = OverviewMessage(outcome);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->kind, FormMessage::Kind::Information);
  std::string lines;
  for (const FormText& line : message->lines) lines += German(line) + "\n";
  EXPECT_EQ(lines, "Ohne Galerie, daher nicht in der Übersicht:\nRohbilder\nScans\n");
}

}  // namespace
}  // namespace quillmora
