#pragma once
// What a conversion's progress window says, for every window: how far it is, and the sentences at its end.
#include <vector>

#include "app/form/form_runs.h"
#include "app/form/form_text.h"
#include "runner/script_runner.h"

namespace quillmora {

/// How far the conversion is: "3 / 12 Bilder".
FormText ConversionCounts(int picturesDone, int pictures);

/// The sentences at the end of a conversion, to be shown one after the other: "Fertig: 12 Bilder umgewandelt.",
/// "Fertig: 9 von 12 Bildern umgewandelt, 3 mit Fehlern.", "Abgebrochen: ...", "Nichts umzuwandeln.", then the
/// pictures with warnings and the lines of the script that were not run.
std::vector<FormText> ConversionSummary(const ScriptResult& result, const ConversionTally& tally);

}  // namespace quillmora
