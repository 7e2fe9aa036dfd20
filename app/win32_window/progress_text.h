#pragma once
// The texts of the conversion's progress window, toolkit-free.
#include <string>

#include "app/form/form_runs.h"
#include "runner/script_runner.h"

namespace quillmora::win32 {

/// How far the conversion is: "3 / 12 Bilder".
std::string CountsText(int picturesDone, int pictures);

/// The line at the end of a conversion: "Fertig: 12 Bilder umgewandelt.", "Fertig: 9 von 12 Bildern umgewandelt,
/// 3 mit Fehlern.", "Abgebrochen: ...", "Nichts umzuwandeln.", and the warnings and lines not run after it.
std::string SummaryLine(const ScriptResult& result, const ConversionTally& tally);

}  // namespace quillmora::win32
