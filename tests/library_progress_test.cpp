// What the command line and the window show of a library's conversion: the progress line over the whole, and the
// scripts' results as one.
#include <gtest/gtest.h>

#include <regex>

#include "app/console/console.h"
#include "app/form/conversion_starter.h"

namespace quillmora {
namespace {

TEST(LibraryProgressTest, TheLineCountsFoldersAndPicturesOfAllAndSaysTheTimeLeftOnceItCanKnowIt) {
  // The estimate follows the pictures: 140 done in 70 s is 0.5 s each, so 1060 left take 530 s,
  // about 9 min. One picture left after 1199 in 100 s still shows about 1 s. With nothing done, or
  // everything done, no time is shown.
  const struct {
    int scriptsDone, scripts, picturesDone, pictures;
    double seconds;
    const char* text;
  } cases[] = {
      {0, 12, 0, 1200, 0.5, "Sommer: 0 of 12 folders, 0 of 1200 pictures done"},
      {2, 12, 140, 1200, 70, "Sommer: 2 of 12 folders, 140 of 1200 pictures done, about 9 min left"},
      {11, 12, 1190, 1200, 595, "Sommer: 11 of 12 folders, 1190 of 1200 pictures done, about 5 s left"},
      {11, 12, 1199, 1200, 100, "Sommer: 11 of 12 folders, 1199 of 1200 pictures done, about 1 s left"},
      {12, 12, 1200, 1200, 600, "Sommer: 12 of 12 folders, 1200 of 1200 pictures done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LibraryProgressText("Sommer", c.scriptsDone, c.scripts, c.picturesDone, c.pictures, c.seconds), c.text);
  }
}

TEST(LibraryProgressTest, ALogGetsALineWhenAFolderIsDoneAndForEachFailureNotForEachPicture) {
  testing::internal::CaptureStderr();  // a file, not a terminal: plain lines
  {
    LibraryProgressLine line({"Sommer", "Winter"});
    ScriptProgress progress;
    progress.lines = progress.pictures = 200;
    progress.scripts = 2;
    progress.ok = true;
    // 200 pictures are split over two scripts: script 1 starts at picture 101, scriptsDone rises
    // to 1 at 100 and to 2 at 200, and only picture 150 fails.
    for (int done = 1; done <= 200; ++done) {
      progress.linesDone = progress.picturesDone = done;
      progress.script = done > 100 ? 1 : 0;
      progress.scriptsDone = done / 100;
      progress.ok = done != 150;
      progress.file = "b" + std::to_string(done) + "_t.jpg";
      line(progress);
    }
    line.End();
  }
  // The time left depends on the machine's speed.
  const std::string log =
      std::regex_replace(testing::internal::GetCapturedStderr(), std::regex(", about [0-9]+ (s|min) left"), "");
  // Only the first picture, each change of scriptsDone and the failure yield a line; the line at
  // 100 still names Sommer because script was still 0 there.
  EXPECT_EQ(log,
            "Sommer: 0 of 2 folders, 1 of 200 pictures done\n"
            "Sommer: 1 of 2 folders, 100 of 200 pictures done\n"
            "Winter: 1 of 2 folders, 150 of 200 pictures done (b150_t.jpg failed)\n"
            "Winter: 2 of 2 folders, 200 of 200 pictures done\n");
}

TEST(LibraryProgressTest, ResultsOfSeveralScriptsAddUpAndSayWhatConcernsEveryScriptOnce) {
  ScriptResult first;
  first.done = 4;
  first.cached = 1;
  first.failed = 1;
  first.messages = {{3, "b_t.jpg", "convert: unreadable"}};
  first.hints = {"no Arial: Liberation Sans instead"};
  ScriptResult second;
  second.failed = 2;
  second.noImageMagick = true;
  second.messages = {{0, "", "ImageMagick is not installed"}};
  second.hints = first.hints;
  ScriptResult third = second;
  third.signal = 15;
  third.stopped = true;
  // Counts add up (failed 1 + 2 + 2 = 5) and the flags and signal carry over. The message shared
  // by the second and third script appears once and comes first, and the shared hint appears once.
  const ScriptResult merged = MergedResult({first, second, third});
  EXPECT_EQ(merged.done, 4);
  EXPECT_EQ(merged.cached, 1);
  EXPECT_EQ(merged.failed, 5);
  EXPECT_TRUE(merged.noImageMagick);
  EXPECT_TRUE(merged.stopped);
  EXPECT_EQ(merged.signal, 15);
  ASSERT_EQ(merged.messages.size(), 2u);
  EXPECT_EQ(merged.messages[0].line, 0) << "what stopped a whole script comes first, as in one script's result";
  EXPECT_EQ(merged.messages[1].file, "b_t.jpg");
  EXPECT_EQ(merged.hints.size(), 1u);
  EXPECT_FALSE(merged.AllDone());
}

}  // namespace
}  // namespace quillmora
