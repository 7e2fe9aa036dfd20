#pragma once
// What a conversion's progress window says, for every window: its heading and buttons, how far it is, and the
// sentences at its end.
#include <string>
#include <vector>

#include "app/form/form_runs.h"
#include "app/form/form_text.h"
#include "runner/script_runner.h"

namespace quillmora {

// The progress window's fixed texts ("&" marks a button's access key).
inline constexpr const char* kPreparingText = QT_TRANSLATE_NOOP("Form", "Wird vorbereitet …");
inline constexpr const char* kCancellingText = QT_TRANSLATE_NOOP("Form", "Wird abgebrochen …");
inline constexpr const char* kCancelText = QT_TRANSLATE_NOOP("Form", "&Abbrechen");
inline constexpr const char* kCloseText = QT_TRANSLATE_NOOP("Form", "&Schließen");
inline constexpr const char* kOpenGalleryText = QT_TRANSLATE_NOOP("Form", "&Galerie öffnen");
inline constexpr const char* kDetailsText = QT_TRANSLATE_NOOP("Form", "&Details");
/// Above the programs' own words where a window shows them with its own lines (the Win32 window has no Details button).
inline constexpr const char* kDetailsHeading = QT_TRANSLATE_NOOP("Form", "Details (die Meldungen der Programme):");
/// Above ImageMagick's own words when no picture failed.
inline constexpr const char* kOnlyRemarksText =
    QT_TRANSLATE_NOOP("Form", "Alle Bilder sind umgewandelt; ImageMagick hat etwas angemerkt.");
/// Above the runner's own notes (a cache that cannot be written, no font) when no picture failed or warned.
inline constexpr const char* kOnlyNotesText = QT_TRANSLATE_NOOP("Form", "Alle Bilder sind umgewandelt; siehe Details.");

/// What stands above the details when no picture failed: ImageMagick's remarks, or else the runner's notes.
inline const char* RemarksText(const ScriptResult& result) {
  return result.warnings.empty() ? kOnlyNotesText : kOnlyRemarksText;
}

/// The heading: "Bilder umwandeln in C:\Bilder\Urlaub", the folder as it is shown
/// (control characters escaped).
FormText ConversionHeading(const std::string& folder);

/// The picture being converted: "Aktuelles Bild: a.jpg" (control characters escaped).
FormText CurrentPicture(const std::string& picture);

/// How far the conversion is: "3 / 12 Bilder".
FormText ConversionCounts(int picturesDone, int pictures);

/// The sentences at the end of a conversion, to be shown one after the other: "Fertig: 12 Bilder umgewandelt.",
/// "Fertig: 9 von 12 Bildern umgewandelt, 3 mit Fehlern.", "Abgebrochen: ...", "Nichts umzuwandeln.", then the
/// pictures with warnings and the lines of the script that were not run.
std::vector<FormText> ConversionSummary(const ScriptResult& result, const ConversionTally& tally);

}  // namespace quillmora
