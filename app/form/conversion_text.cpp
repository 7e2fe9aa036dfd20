#include "app/form/conversion_text.h"

#include <string>

namespace quillmora {

FormText ConversionCounts(int picturesDone, int pictures) {
  return {QT_TRANSLATE_NOOP("Form", "%1 / %2 Bilder"), {std::to_string(picturesDone), std::to_string(pictures)}};
}

std::vector<FormText> ConversionSummary(const ScriptResult& result, const ConversionTally& tally) {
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
    sentences.push_back(result.messages.empty() ? FormText{QT_TRANSLATE_NOOP("Form", "Nichts umzuwandeln."), {}}
                                                : FormText{QT_TRANSLATE_NOOP("Form", "Nichts umgewandelt."), {}});
  } else if (failed == 0) {
    sentences.push_back(converted == 1 ? FormText{QT_TRANSLATE_NOOP("Form", "Fertig: 1 Bild umgewandelt."), {}}
                                       : FormText{QT_TRANSLATE_NOOP("Form", "Fertig: %1 Bilder umgewandelt."),
                                                  {std::to_string(converted)}});
  } else {
    sentences.push_back({QT_TRANSLATE_NOOP("Form", "Fertig: %1 von %2 Bildern umgewandelt, %3 mit Fehlern."),
                         {std::to_string(converted), std::to_string(pictures), std::to_string(failed)}});
  }
  const size_t warned = result.warnings.size();
  if (warned == 1) sentences.push_back({QT_TRANSLATE_NOOP("Form", "1 Bild mit Warnung."), {}});
  if (warned > 1) {
    sentences.push_back({QT_TRANSLATE_NOOP("Form", "%1 Bilder mit Warnungen."), {std::to_string(warned)}});
  }
  if (result.skipped == 1)
    sentences.push_back({QT_TRANSLATE_NOOP("Form", "1 Zeile des Skripts nicht ausgeführt."), {}});
  if (result.skipped > 1) {
    sentences.push_back(
        {QT_TRANSLATE_NOOP("Form", "%1 Zeilen des Skripts nicht ausgeführt."), {std::to_string(result.skipped)}});
  }
  return sentences;
}

}  // namespace quillmora
