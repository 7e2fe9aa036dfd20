/*
 * Builds the progress window's texts as FormText values: a source string marked for translation,
 * plus the arguments that fill its placeholders. Folder and picture names pass through
 * EscapeControls first. ConversionSummary picks one opening sentence from the result and the
 * tally. It then adds one sentence for warned pictures and one for skipped script lines, each only
 * when there are any.
 */
#include "app/form/conversion_text.h"

#include <string>

#include "text/escape_controls.h"

namespace quillmora {

FormText ConversionHeading(const std::string& folder) {
  return {QT_TRANSLATE_NOOP("Form", "Bilder umwandeln in %1"), {EscapeControls(folder)}};
}

FormText CurrentPicture(const std::string& picture) {
  return {QT_TRANSLATE_NOOP("Form", "Aktuelles Bild: %1"), {EscapeControls(picture)}};
}

FormText ConversionCounts(int picturesDone, int pictures) {
  return {QT_TRANSLATE_NOOP("Form", "%1 / %2 Bilder"), {std::to_string(picturesDone), std::to_string(pictures)}};
}

std::vector<FormText> ConversionSummary(const ScriptResult& result, const ConversionTally& tally) {
  // The picture counts come from the tally, not from the result's counters; only `stopped`,
  // `messages` and `skipped` are read from the result.
  const int pictures = tally.Pictures();
  const int converted = tally.Converted();
  const int failed = static_cast<int>(tally.FailedPictures().size());
  std::vector<FormText> sentences;
  // "von 1 Bild", "von 9 Bildern": the dative after "von".
  if (result.stopped) {
    sentences.push_back(
        pictures == 1
            ? FormText{QT_TRANSLATE_NOOP("Form",
                                         "Abgebrochen: %1 von 1 Bild umgewandelt, die Galerie ist unvollständig."),
                       {std::to_string(converted)}}
            : FormText{QT_TRANSLATE_NOOP("Form",
                                         "Abgebrochen: %1 von %2 Bildern umgewandelt, die Galerie ist unvollständig."),
                       {std::to_string(converted), std::to_string(pictures)}});
  } else if (pictures == 0) {
    // With no pictures, any message in the result selects "Nichts umgewandelt." instead of "Nichts
    // umzuwandeln.".
    sentences.push_back(result.messages.empty() ? FormText{QT_TRANSLATE_NOOP("Form", "Nichts umzuwandeln."), {}}
                                                : FormText{QT_TRANSLATE_NOOP("Form", "Nichts umgewandelt."), {}});
  } else if (failed == 0 && tally.FromCache() == converted) {
    sentences.push_back(converted == 1
                            ? FormText{QT_TRANSLATE_NOOP("Form", "Fertig: 1 Bild unverändert übernommen."), {}}
                            : FormText{QT_TRANSLATE_NOOP("Form", "Fertig: %1 Bilder unverändert übernommen."),
                                       {std::to_string(converted)}});
  } else if (failed == 0 && tally.FromCache() > 0) {
    // A mix of new and cached pictures: 12 converted, 5 of them from the cache, gives %1 = 7 and
    // %2 = 5.
    sentences.push_back({QT_TRANSLATE_NOOP("Form", "Fertig: %1 umgewandelt, %2 unverändert übernommen."),
                         {std::to_string(converted - tally.FromCache()), std::to_string(tally.FromCache())}});
  } else if (failed == 0) {
    sentences.push_back(converted == 1 ? FormText{QT_TRANSLATE_NOOP("Form", "Fertig: 1 Bild umgewandelt."), {}}
                                       : FormText{QT_TRANSLATE_NOOP("Form", "Fertig: %1 Bilder umgewandelt."),
                                                  {std::to_string(converted)}});
  } else {
    // Only this branch names failures: 12 pictures, 9 converted, 3 failed gives "9 von 12 Bildern
    // umgewandelt, 3 mit Fehlern".
    sentences.push_back({QT_TRANSLATE_NOOP("Form", "Fertig: %1 von %2 Bildern umgewandelt, %3 mit Fehlern."),
                         {std::to_string(converted), std::to_string(pictures), std::to_string(failed)}});
  }
  // The count of pictures with warnings comes from the tally; zero adds no sentence.
  const size_t warned = tally.WarnedPictures().size();
  if (warned == 1) sentences.push_back({QT_TRANSLATE_NOOP("Form", "1 Bild mit Warnung."), {}});
  if (warned > 1) {
    sentences.push_back({QT_TRANSLATE_NOOP("Form", "%1 Bilder mit Warnungen."), {std::to_string(warned)}});
  }
  // Skipped lines are counted by the result, not the tally; zero adds no sentence.
  if (result.skipped == 1)
    sentences.push_back({QT_TRANSLATE_NOOP("Form", "1 Zeile des Skripts nicht ausgeführt."), {}});
  if (result.skipped > 1) {
    sentences.push_back(
        {QT_TRANSLATE_NOOP("Form", "%1 Zeilen des Skripts nicht ausgeführt."), {std::to_string(result.skipped)}});
  }
  return sentences;
}

}  // namespace quillmora
