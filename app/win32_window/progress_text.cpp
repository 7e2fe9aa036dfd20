/*
 * Builds the German texts of the progress window from the runner's ScriptResult and the
 * ConversionTally: a count line, and a summary that takes the first matching case (stopped, no
 * pictures, no failures, some failures) and then appends any warnings and skipped script lines.
 */
#include "app/win32_window/progress_text.h"

namespace quillmora::win32 {
namespace {

// Nominative plural: 1 gives "1 Bild", 3 gives "3 Bilder".
std::string Pictures(int count) { return count == 1 ? "1 Bild" : std::to_string(count) + " Bilder"; }

// "von 9 Bildern": the dative after "von".
std::string OfPictures(int count) { return count == 1 ? "1 Bild" : std::to_string(count) + " Bildern"; }

}  // namespace

std::string CountsText(int picturesDone, int pictures) {
  return std::to_string(picturesDone) + " / " + std::to_string(pictures) + " Bilder";
}

std::string SummaryLine(const ScriptResult& result, const ConversionTally& tally) {
  const int pictures = tally.Pictures();
  const int converted = tally.Converted();
  const int failedPictures = static_cast<int>(tally.FailedPictures().size());
  std::string text;
  // Checked first, so a cancelled run always reports its partial count.
  if (result.stopped) {
    text = "Abgebrochen: " + std::to_string(converted) + " von " + OfPictures(pictures) +
           " umgewandelt, die Galerie ist unvollständig.";
  } else if (pictures == 0) {
    // With no pictures, any runner message means something went wrong rather than there being
    // nothing to do.
    text = result.messages.empty() ? "Nichts umzuwandeln." : "Nichts umgewandelt.";
  } else if (failedPictures == 0) {
    text = "Fertig: " + Pictures(converted) + " umgewandelt.";
  } else {
    // For example, 12 pictures with 3 failed, 9 converted: "Fertig: 9 von 12 Bildern umgewandelt,
    // 3 mit Fehlern."
    text = "Fertig: " + std::to_string(converted) + " von " + OfPictures(pictures) + " umgewandelt, " +
           std::to_string(failedPictures) + " mit Fehlern.";
  }
  // Zero warnings or skipped lines add nothing.
  const size_t warnings = result.warnings.size();
  if (warnings == 1) text += " 1 Bild mit Warnung.";
  if (warnings > 1) text += " " + std::to_string(warnings) + " Bilder mit Warnungen.";
  if (result.skipped == 1) text += " 1 Zeile des Skripts nicht ausgeführt.";
  if (result.skipped > 1) text += " " + std::to_string(result.skipped) + " Zeilen des Skripts nicht ausgeführt.";
  return text;
}

}  // namespace quillmora::win32
