// Each button's sequence below the windows, with a view that records what it was told and answers as the test says.
#include "app/form/form_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_file_system.h"
#include "file_helpers.h"
#include "platform/stop_request.h"
#include "text/path.h"

namespace quillmora {
namespace {

// Runs no ImageMagick: each picture of the gallery ends as the test says.
class FakeStarter : public ConversionStarter {
 public:
  std::string StopEarlierConversion(const std::string&) override { return ""; }
  // Run records the script's path and passes each line of `lines` to `progress`, in order, until
  // `stop` is set. It returns `stopped` if `stop` is set after the loop, and `result` otherwise.
  // For example, when stop is set before the call, no line reaches `progress` and `stopped` comes
  // back.
  ScriptResult Run(const std::string& path, const ScriptProgressCallback& progress,
                   const std::atomic<bool>& stop) override {
    scripts.push_back(path);
    for (ScriptProgress line : lines) {
      if (stop) break;
      progress(line);
    }
    return stop ? stopped : result;
  }
  // Records the whole list in `runs`, then runs only the last path through Run. So `scripts` gets
  // that one path and the progress lines are reported once for the whole batch.
  ScriptResult RunAll(const std::vector<std::string>& paths, const ScriptProgressCallback& progress,
                      const std::atomic<bool>& stop) override {
    runs.push_back(paths);
    return Run(paths.back(), progress, stop);
  }
  std::vector<std::vector<std::string>> runs;  ///< the scripts of each RunAll
  std::vector<std::string> scripts;
  // Replayed unchanged on every Run; tests set them before the controller starts a conversion.
  std::vector<ScriptProgress> lines;
  // Returned when the stop flag is still clear after the lines; `stopped` is returned when it is
  // set.
  ScriptResult result;
  ScriptResult stopped;
};

class FakeView : public FormView {
 public:
  // The form's contents as the test set them; each Start or Overview reads them anew.
  GalleryFields Fields() const override { return fields; }
  void ShowStatus(const StatusLine& status, const std::string& folder) override {
    statuses.push_back(German(status.text));
    last = status;
    statusFolder = folder;
  }
  void Tell(const FormMessage& message) override { messages.push_back(message); }
  // Records the question in German, then calls `onQuestion` before any answer is taken. This lets
  // a test change things, such as ending a conversion, while the question is open. Answers are
  // used front first; with {true, false}, three questions get yes, no, no.
  bool Ask(const FormText& question) override {
    questions.push_back(German(question));
    if (onQuestion) onQuestion();
    const bool answer = !answers.empty() && answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  }
  // Runs `work` at once on the calling thread and counts the calls. `busy` thus tells how often
  // the controller handed work off the window's thread.
  void RunBusy(const std::function<void()>& work) override {
    ++busy;
    work();
  }
  // With `opensWindow` false it keeps nothing and refuses, which is the path where no progress
  // window appears. Otherwise it keeps the folder and the conversion for EndConversion.
  bool ShowConversion(const std::string& folder, Conversion run) override {
    if (!opensWindow) return false;
    conversionFolder = folder;
    conversion = std::move(run);
    return true;
  }
  void SetTitle(const std::string& title) override { this->title = title; }
  void Close() override { closed = true; }

  /// Runs the conversion the controller handed over, as the progress window's thread would, and reports its end.
  void EndConversion(FormController& controller) {
    ASSERT_TRUE(conversion);
    ConversionTally tally;
    // The tally gets each line the conversion reports, then Finish takes the ScriptResult the
    // conversion returns.
    tally.Finish((*conversion)([&tally](const ScriptProgress& line) { tally.Add(line); }));
    // Cleared before ConversionEnded, so a conversion the controller hands over from within that
    // call is kept, not wiped.
    conversion.reset();
    controller.ConversionEnded(tally);
  }

  GalleryFields fields;
  std::vector<bool> answers;  ///< one a question; no once they run out
  std::function<void()> onQuestion;
  bool opensWindow = true;
  std::vector<std::string> statuses;
  // Holds a Declined outcome until the first ShowStatus replaces it.
  StatusLine last{StatusLine::Outcome::Declined, {}, false};
  std::string statusFolder;
  std::vector<FormMessage> messages;
  std::vector<std::string> questions;
  int busy = 0;
  std::optional<Conversion> conversion;
  std::string conversionFolder;
  std::string title;
  bool closed = false;
};

// Builds one progress line for `picture` as number `done` of `of`. Per the cases below, ok false
// counts it as not converted, warning as warned about, and cached as taken over unchanged.
// Example: Ended(2, 3, "b.jpg", false) gives the "2 von 3" of the partly converted case.
ScriptProgress Ended(int done, int of, const char* picture, bool ok, bool warning = false, bool cached = false) {
  ScriptProgress line;
  line.picturesDone = done;
  line.pictures = of;
  line.picture = picture;
  line.ok = ok;
  line.warning = warning;
  line.cached = cached;
  return line;
}

class FormControllerTest : public ::testing::Test {
 protected:
  // A folder holding three JPEG files, with the form pointing at it, so Start finds three pictures
  // and asks nothing.
  FormControllerTest() {
    fs.AddFolder("/home/anna/Bilder");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) fs.AddFile(std::string("/home/anna/Bilder/") + name);
    view.fields.Verzeichnis = "/home/anna/Bilder";
  }
  // A cancelled conversion asked the process to stop; the next test starts afresh.
  ~FormControllerTest() override { ClearStop(); }

  FakeFileSystem fs;
  FakeStarter starter;
  FakeView view;
  // Declared after fs, starter and view, so those are constructed before the controller is given
  // them.
  FormController controller{fs, starter, view};
};

TEST_F(FormControllerTest, StartWritesTheGalleryThenConvertsAndTheStatusLineFollows) {
  using O = StatusLine::Outcome;
  ScriptResult stopped;
  stopped.stopped = true;
  // Each case gives the progress lines, whether to cancel before the conversion runs, and the
  // outcome and status expected. noImageMagick and superseded set flags on the result.
  const struct {
    const char* name;
    std::vector<ScriptProgress> lines;
    bool cancel;
    O outcome;
    const char* status;
    bool noImageMagick = false;
    bool superseded = false;
  } cases[] = {
      {"written",
       {Ended(1, 3, "a.jpg", true), Ended(2, 3, "b.jpg", true), Ended(3, 3, "c.jpg", true)},
       false,
       O::Written,
       "Galerie geschrieben, 3 Bilder umgewandelt."},
      {"partly converted",
       {Ended(1, 3, "a.jpg", true), Ended(2, 3, "b.jpg", false), Ended(3, 3, "c.jpg", true)},
       false,
       O::PartlyConverted,
       "Galerie geschrieben, 2 von 3 Bildern umgewandelt."},
      {"a damaged picture",
       {Ended(1, 3, "a.jpg", true), Ended(2, 3, "b.jpg", true, true), Ended(3, 3, "c.jpg", true)},
       false,
       O::Warned,
       "Galerie geschrieben; ImageMagick hat beim Bild b.jpg gewarnt."},
      {"a rerun from the cache",
       {Ended(1, 3, "a.jpg", true, false, true), Ended(2, 3, "b.jpg", true, false, true),
        Ended(3, 3, "c.jpg", true, false, true)},
       false,
       O::Written,
       "Galerie geschrieben, 3 Bilder unverändert übernommen."},
      {"cancelled",
       {Ended(1, 3, "a.jpg", true)},
       true,
       O::Cancelled,
       "Abgebrochen: 0 von 3 Bildern umgewandelt, die Galerie ist unvollständig"},
      {"no ImageMagick", {}, false, O::NotConverted, "Galerie geschrieben, Bilder nicht umgewandelt.", true},
      {"taken over by a newer run",
       {Ended(1, 3, "a.jpg", true)},
       false,
       O::Cancelled,
       "Abgebrochen: Ein neuerer Lauf im selben Ordner hat übernommen.",
       false,
       true},
  };
  // Each case gets a fresh view and controller but shares `starter`, so its result fields are
  // reset every round. `scripts` keeps growing, which is why only its last entry is checked after
  // the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeView fresh;
    fresh.fields = view.fields;
    FormController run(fs, starter, fresh);
    starter.lines = c.lines;
    // `stopped` has its stopped flag set, so a cancelled run returns it instead of `result`.
    starter.stopped = stopped;
    starter.result = {};
    starter.result.superseded = c.superseded;
    if (c.noImageMagick) {
      starter.result.noImageMagick = true;
      starter.result.messages.push_back({0, "", "ImageMagick is not installed"});
    }
    run.Start();
    EXPECT_TRUE(fresh.questions.empty());
    EXPECT_EQ(fresh.busy, 1) << "the run works off the window's thread";
    ASSERT_TRUE(fresh.conversion);
    EXPECT_TRUE(run.Converting());
    EXPECT_EQ(fresh.statuses.back(), "Galerie geschrieben, die Bilder werden umgewandelt …");
    // Cancelling sets the stop flag before the conversion runs. Run then breaks before its only
    // line, so the tally holds 0 converted of the 3 pictures, as the status says.
    if (c.cancel) run.CancelConversion();
    fresh.EndConversion(run);
    EXPECT_FALSE(run.Converting());
    EXPECT_EQ(fresh.last.outcome, c.outcome);
    EXPECT_EQ(fresh.statuses.back(), c.status);
    EXPECT_EQ(fresh.statusFolder, "/home/anna/Bilder");
    EXPECT_TRUE(fresh.messages.empty());
    EXPECT_FALSE(fresh.closed);
  }
  // The script path joins the folder and wizard.bat with a backslash, on every platform this test
  // runs on.
  EXPECT_EQ(starter.scripts.back(), "/home/anna/Bilder\\wizard.bat");
}

TEST_F(FormControllerTest, EachQuestionAnsweredNoWritesNothingAndYesGoesOn) {
  // An index.htm not written by this program, in a folder without pictures: Start asks about
  // overwriting it, then about the missing pictures.
  fs.AddFolder("/home/anna/leer");
  fs.AddFile("/home/anna/leer/index.htm", "<html>fremd</html>");
  view.fields.Verzeichnis = "/home/anna/leer";
  view.statuses.clear();
  view.answers = {true, false};  // overwrite the page: yes; no pictures: no
  controller.Start();
  ASSERT_EQ(view.questions.size(), 2u);
  EXPECT_NE(view.questions[0].find("nicht von QuillMora"), std::string::npos);
  EXPECT_NE(view.questions[1].find("Keine JPEG-Bilder"), std::string::npos);
  EXPECT_EQ(view.statuses.front(), "") << "no earlier run's words while a question is open";
  EXPECT_EQ(view.statuses.back(), "Nichts geschrieben.");
  EXPECT_FALSE(view.last.Problem());
  EXPECT_EQ(view.busy, 0);
  // The second answer was no, so the other program's page keeps its bytes.
  EXPECT_EQ(fs.Bytes("/home/anna/leer/index.htm"), "<html>fremd</html>");

  view.questions.clear();
  view.answers = {false};
  controller.Start();
  EXPECT_EQ(view.questions.size(), 1u) << "no stops at the first question";
  EXPECT_EQ(view.busy, 0);

  view.answers = {true, true};
  // Both yes: the gallery is written through RunBusy, but with no pictures no conversion is handed
  // over.
  controller.Start();
  EXPECT_EQ(view.busy, 1);
  EXPECT_EQ(view.last.outcome, StatusLine::Outcome::Written);
  EXPECT_EQ(view.statuses.back(), "Leere Galerie geschrieben.");
  EXPECT_FALSE(view.conversion) << "nothing to convert";

  // "Übersicht" over a gallery asks too.
  view.questions.clear();
  view.answers = {false};
  controller.Overview();
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_NE(view.questions[0].find("Galerie"), std::string::npos);
  EXPECT_EQ(view.statuses.back(), "Nichts geschrieben.");
}

TEST_F(FormControllerTest, ARefusedRunNamesTheFieldOrFolderAndWritesNothing) {
  // A column count that is not a number is refused before any question or busy work, with one
  // message naming the field.
  view.fields.Spalten = "x";
  controller.Start();
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(German(view.messages[0].headline), "Spalten: 'x' ist keine Zahl");
  EXPECT_EQ(view.statuses.back(), "Nichts geschrieben: Spalten ist ungültig.");
  EXPECT_TRUE(view.last.Problem());

  view.fields.Spalten = "5";
  // A missing folder is refused the same way, and its message carries one line on what to do.
  view.fields.Verzeichnis = "/home/anna/Urlaub";
  controller.Start();
  ASSERT_EQ(view.messages.size(), 2u);
  EXPECT_EQ(German(view.messages[1].headline), "Der Ordner " + NativePath("/home/anna/Urlaub") + " existiert nicht.");
  ASSERT_EQ(view.messages[1].lines.size(), 1u) << "what to do about it";
  EXPECT_EQ(view.statuses.back(), "Nichts geschrieben: Der Ordner existiert nicht.");
  EXPECT_EQ(view.busy, 0);
  EXPECT_TRUE(view.questions.empty());
  EXPECT_FALSE(fs.Exists("/home/anna/Urlaub/index.htm"));
}

// A file the run could not replace: the message names it in German, the system's words behind "Details", and the
// status line points to the message; the pictures are still converted.
TEST_F(FormControllerTest, AFailedStepIsToldOnceAndTheConversionStillRuns) {
  fs.AddFile("/home/anna/Bilder/picture.htm", "Annas Seite");
  // The read-only picture.htm makes writing that page fail after the replace question is answered
  // yes.
  fs.MakeReadOnly("/home/anna/Bilder/picture.htm");
  view.answers = {true};  // replace a picture.htm of another program: yes
  starter.lines = {Ended(1, 3, "a.jpg", true), Ended(2, 3, "b.jpg", true), Ended(3, 3, "c.jpg", true)};
  controller.Start();
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].kind, FormMessage::Kind::Warning);
  ASSERT_EQ(view.messages[0].lines.size(), 1u);
  EXPECT_EQ(German(view.messages[0].lines[0]),
            NativePath("/home/anna/Bilder/picture.htm") + " ließ sich nicht schreiben.");
  ASSERT_EQ(view.messages[0].details.size(), 1u) << "the system's own words";
  EXPECT_EQ(view.messages[0].details[0], NativePath("/home/anna/Bilder/picture.htm") + ": Permission denied");
  ASSERT_TRUE(view.conversion);
  // The conversion still runs; the earlier failed step turns the final outcome into Failed, not
  // Written.
  view.EndConversion(controller);
  EXPECT_EQ(view.last.outcome, StatusLine::Outcome::Failed);
  EXPECT_EQ(view.statuses.back(), "Galerie mit Fehlern geschrieben (siehe Meldung).");
}

TEST_F(FormControllerTest, WithoutAProgressWindowTheGalleryIsWrittenButNotConverted) {
  // No progress window: the gallery is written, nothing converts, and the status line still offers
  // the page.
  view.opensWindow = false;
  controller.Start();
  EXPECT_FALSE(controller.Converting());
  EXPECT_EQ(view.statuses.back(), "Galerie geschrieben, Bilder nicht umgewandelt.");
  EXPECT_TRUE(view.last.offersPage);
}

TEST_F(FormControllerTest, ClosingDuringAConversionAsksAndClosesOnceItHasStopped) {
  starter.lines = {Ended(1, 3, "a.jpg", true)};
  // The stopped result has its flag set, so a cancel ends the run as Cancelled.
  starter.stopped.stopped = true;
  EXPECT_TRUE(controller.CloseRequested()) << "nothing runs: the window closes at once";
  controller.Start();
  ASSERT_TRUE(view.conversion);

  // Closing mid-conversion asks first; no leaves the conversion running and the window open.
  view.answers = {false};
  EXPECT_FALSE(controller.CloseRequested());
  EXPECT_EQ(view.questions.size(), 1u);
  EXPECT_TRUE(controller.Converting()) << "no: the conversion goes on";

  // Yes cancels but does not close until the conversion reports its end. A second request neither
  // asks again nor closes.
  view.answers = {true};
  EXPECT_FALSE(controller.CloseRequested()) << "the window waits for the conversion to stop";
  EXPECT_FALSE(view.closed);
  EXPECT_FALSE(controller.CloseRequested()) << "asked once";
  EXPECT_EQ(view.questions.size(), 2u);
  // Ending the conversion after the yes closes the window and reports Cancelled.
  view.EndConversion(controller);
  EXPECT_TRUE(view.closed);
  EXPECT_EQ(view.last.outcome, StatusLine::Outcome::Cancelled);
}

TEST_F(FormControllerTest, ClosingWhenTheConversionEndsDuringTheQuestionClosesAtOnce) {
  controller.Start();
  view.answers = {true};
  // The conversion ends while the close question is open, so after the yes nothing is running and
  // the request is granted at once.
  view.onQuestion = [this] { view.EndConversion(controller); };
  EXPECT_TRUE(controller.CloseRequested());
}

// "Übersicht" over subfolders with pictures but no gallery asks whether to make their galleries first.
class LibraryQuestionTest : public FormControllerTest {
 protected:
  // Three subfolders without any index.htm: Sommer and Winter hold one picture each, and Leer is
  // empty. Overview therefore finds two folders with pictures but no gallery.
  LibraryQuestionTest() {
    fs.AddFolder("/home/anna/Reisen");
    for (const char* folder : {"Sommer", "Winter", "Leer"}) fs.AddFolder(std::string("/home/anna/Reisen/") + folder);
    fs.AddFile("/home/anna/Reisen/Sommer/a.jpg");
    fs.AddFile("/home/anna/Reisen/Winter/b.jpg");
    view.fields.Verzeichnis = "/home/anna/Reisen";
    view.fields.Seitentitel = "Reisen";
  }
  std::string Overview() { return fs.Bytes("/home/anna/Reisen/index.htm"); }
};

TEST_F(LibraryQuestionTest, NoWritesTheOverviewAloneNamingTheFoldersWithoutAGallery) {
  // No answers are queued, so the question gets no. The overview is written without galleries and
  // counts all 3 subfolders, the empty one included, as having none.
  controller.Overview();
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.questions[0],
            "In " + NativePath("/home/anna/Reisen") +
                " haben 2 Ordner Bilder, aber keine Galerie (Sommer, Winter). Jetzt ihre Galerien mit diesen "
                "Einstellungen schreiben, dann die Übersicht?");
  EXPECT_FALSE(fs.Exists("/home/anna/Reisen/Sommer/index.htm"));
  EXPECT_TRUE(starter.runs.empty());
  EXPECT_NE(Overview().find("<h1>Reisen</h1>"), std::string::npos);
  EXPECT_EQ(view.statuses.back(), "Übersicht geschrieben, 3 Ordner ohne Galerie.");
}

TEST_F(LibraryQuestionTest, YesMakesTheGalleriesConvertsThemInOneGoAndThenLinksThemInTheOverview) {
  view.answers = {true};
  view.fields.Spalten = "3";
  // Two pictures over both folders; b.jpg fails, which later yields a message about it.
  starter.lines = {Ended(1, 2, "a.jpg", true), Ended(2, 2, "b.jpg", false)};
  controller.Overview();
  ASSERT_EQ(view.questions.size(), 1u);
  ASSERT_EQ(starter.runs.size(), 0u) << "the conversion runs in the progress window";
  ASSERT_TRUE(view.conversion);
  EXPECT_EQ(view.conversionFolder, "/home/anna/Reisen");
  EXPECT_EQ(view.statuses.back(), "Galerien geschrieben, die Bilder werden umgewandelt …");
  EXPECT_FALSE(fs.Exists("/home/anna/Reisen/index.htm")) << "the overview waits for the thumbnails";
  EXPECT_NE(fs.Bytes("/home/anna/Reisen/Sommer/index.htm").find("<title>Sommer</title>"), std::string::npos);
  EXPECT_FALSE(fs.Exists("/home/anna/Reisen/Leer/index.htm"));

  // Only now does the conversion run: one RunAll with both scripts. The overview is then written,
  // leaving only the empty folder without a gallery.
  view.EndConversion(controller);
  ASSERT_EQ(starter.runs.size(), 1u);
  EXPECT_EQ(starter.runs[0], (std::vector<std::string>{"/home/anna/Reisen\\Sommer\\wizard.bat",
                                                       "/home/anna/Reisen\\Winter\\wizard.bat"}));
  EXPECT_FALSE(controller.Converting());
  for (const char* link : {"<b>Sommer</b>", "<b>Winter</b>", "<title>Reisen</title>"}) {
    EXPECT_NE(Overview().find(link), std::string::npos) << link;
  }
  EXPECT_EQ(view.statuses.back(), "Übersicht geschrieben, 1 Ordner ohne Galerie.");
  ASSERT_FALSE(view.messages.empty());
  EXPECT_EQ(German(view.messages.back().lines.front()), "Das Bild b.jpg wurde nicht umgewandelt.");
}

TEST_F(LibraryQuestionTest, NoneMissingOrCancelledAsksNothingOrWritesNoOverview) {
  // Both picture folders get a gallery page of this program, so Overview asks nothing and links
  // them.
  fs.AddFile("/home/anna/Reisen/Sommer/index.htm", Golden("galerie/index_n3_abcd.htm"));
  fs.AddFile("/home/anna/Reisen/Winter/index.htm", Golden("galerie/index_n3_abcd.htm"));
  controller.Overview();
  EXPECT_TRUE(view.questions.empty());
  EXPECT_NE(Overview().find("Sommer/index.htm"), std::string::npos);

  // With Winter's page removed, the question names the one folder in the singular.
  fs.Remove("/home/anna/Reisen/index.htm");
  fs.Remove("/home/anna/Reisen/Winter/index.htm");
  view.answers = {true};
  controller.Overview();
  EXPECT_EQ(view.questions.back(),
            "In " + NativePath("/home/anna/Reisen") +
                " hat der Ordner Winter Bilder, aber keine Galerie. Jetzt seine Galerie mit diesen Einstellungen "
                "schreiben, dann die Übersicht?");
  // The stop flag is set before the conversion runs, so it returns the stopped result and the
  // overview is never written.
  starter.stopped.stopped = true;
  controller.CancelConversion();
  view.EndConversion(controller);
  EXPECT_FALSE(fs.Exists("/home/anna/Reisen/index.htm"));
  EXPECT_EQ(view.last.outcome, StatusLine::Outcome::Cancelled);
}

// After a gallery with this title is written there, choosing its folder offers the title.
TEST_F(FormControllerTest, AChosenFolderWithAGalleryOffersItsTitle) {
  view.fields.Seitentitel = "Sommer am Meer";
  controller.Start();
  view.EndConversion(controller);
  controller.FolderChosen("/home/anna/Bilder");
  EXPECT_EQ(view.title, "Sommer am Meer");

  view.title.clear();
  fs.AddFolder("/home/anna/Andere");
  // A page from another program and a folder that does not exist both leave the title empty.
  fs.AddFile("/home/anna/Andere/index.htm", "<html><head><title>Fremd</title></head></html>");
  controller.FolderChosen("/home/anna/Andere");
  controller.FolderChosen("/home/anna/gibtsnicht");
  EXPECT_EQ(view.title, "") << "only a gallery of this program offers its title";
}

TEST(FormControllerHomeTest, TildeIsTheHomeFolder) {
  // Only a leading "~" that stands alone or is followed by "/" becomes the home folder. "~name"
  // and a "~" inside the path stay as written.
  EXPECT_EQ(WithHome("~/Bilder", "/home/anna"), "/home/anna/Bilder");
  EXPECT_EQ(WithHome("~", "/home/anna"), "/home/anna");
  EXPECT_EQ(WithHome("~anna/Bilder", "/home/anna"), "~anna/Bilder");
  EXPECT_EQ(WithHome("/tmp/~/x", "/home/anna"), "/tmp/~/x");
}

}  // namespace
}  // namespace quillmora
