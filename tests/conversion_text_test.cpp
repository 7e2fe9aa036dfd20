// What a progress window says at the end of a conversion, from the tally of its progress.
#include "app/form/conversion_text.h"

#include <gtest/gtest.h>

namespace quillmora {
namespace {

// The sentences as a window shows them: in German, one after the other.
std::string Shown(const std::vector<FormText>& sentences) {
  std::string text;
  for (const FormText& sentence : sentences) text += (text.empty() ? "" : " ") + German(sentence);
  return text;
}

// The tally as the progress reports it: `pictures` pictures, `done` of them ended, the first `failed` of those with
// a failed line, the next `warned` made with a warning, the last `cached` taken from the conversion cache.
ConversionTally Tally(int pictures, int done, int failed, int warned = 0, int cached = 0) {
  ConversionTally tally;
  ScriptProgress first;
  first.pictures = pictures;
  first.started = true;
  tally.Add(first);
  for (int i = 0; i < done; ++i) {
    ScriptProgress progress;
    progress.pictures = pictures;
    progress.picturesDone = i + 1;
    progress.picture = "bild" + std::to_string(i) + ".jpg";
    progress.ok = i >= failed;
    progress.warning = progress.ok && i < failed + warned;
    progress.cached = i >= done - cached;
    tally.Add(progress);
  }
  return tally;
}

TEST(ConversionTextTest, SummaryNamesWhatWasConverted) {
  ScriptResult finished;
  ScriptResult withFailure;
  withFailure.failed = 1;
  withFailure.messages.push_back({3, "c_t.jpg", "convert: kaputt"});
  ScriptResult cancelled;
  cancelled.stopped = true;
  ScriptResult withWarnings;
  withWarnings.warnings = {{1, "a_t.jpg", "w"}, {2, "b_t.jpg", "w"}};
  withWarnings.skipped = 1;
  const struct {
    const ScriptResult& result;
    int pictures, done, failed;
    std::string line;
    int warned = 0, cached = 0;
  } cases[] = {
      {finished, 12, 12, 0, "Fertig: 12 Bilder umgewandelt."},
      {finished, 1, 1, 0, "Fertig: 1 Bild umgewandelt."},
      {withFailure, 12, 12, 3, "Fertig: 9 von 12 Bildern umgewandelt, 3 mit Fehlern."},
      {withFailure, 0, 0, 0, "Nichts umgewandelt."},
      {finished, 0, 0, 0, "Nichts umzuwandeln."},
      {cancelled, 1, 0, 0, "Abgebrochen: 0 von 1 Bild umgewandelt, die Galerie ist unvollständig."},
      {withWarnings, 2, 2, 0,
       "Fertig: 2 Bilder umgewandelt. 2 Bilder mit Warnungen. 1 Zeile des Skripts nicht ausgeführt.", 2},
      {finished, 15, 15, 0, "Fertig: 15 Bilder unverändert übernommen.", 0, 15},
      {finished, 15, 15, 0, "Fertig: 3 umgewandelt, 12 unverändert übernommen.", 0, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Shown(ConversionSummary(c.result, Tally(c.pictures, c.done, c.failed, c.warned, c.cached))), c.line);
  }
  // A damaged picture is named, in German, among the lines below the summary.
  const std::vector<FormText> lines = ConversionLines(Tally(3, 3, 0, 1));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(German(lines[0]), "Das Bild bild0.jpg ist womöglich beschädigt: ImageMagick hat gewarnt.");
  // No ImageMagick is told by the runner's flag, whatever its English words, with where to get it.
  ScriptResult noMagick;
  noMagick.noImageMagick = true;
  noMagick.messages.push_back({0, "", "ImageMagick is not installed: neither magick.exe nor convert.exe ..."});
  ConversionTally none;
  none.Finish(noMagick);
  const std::vector<FormText> told = ConversionLines(none);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(German(told[0]), "ImageMagick ist nicht installiert: Kein Bild wurde umgewandelt.");
  EXPECT_NE(German(told[1]).find("https://imagemagick.org"), std::string::npos);
  EXPECT_EQ(German(ConversionCounts(3, 12)), "3 / 12 Bilder");
}

TEST(ConversionTextTest, OnlyImageMagicksOwnRemarksAreCalledIts) {
  ScriptResult withWarning;
  withWarning.warnings = {{1, "a_t.jpg", "convert: Premature end of JPEG file"}};
  withWarning.hints = {"the conversion cache /home/anna/.cache/quillmora cannot be written: No space left on device"};
  ScriptResult withNote;
  withNote.hints = withWarning.hints;
  EXPECT_STREQ(RemarksText(withWarning), "Alle Bilder sind umgewandelt; ImageMagick hat etwas angemerkt.");
  EXPECT_STREQ(RemarksText(withNote), "Alle Bilder sind umgewandelt; siehe Details.");
}

}  // namespace
}  // namespace quillmora
