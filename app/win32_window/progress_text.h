#pragma once
// The texts of the conversion's progress window, toolkit-free.
#include <string>

#include "runner/script_runner.h"

namespace quillmora::win32 {

/// How far the conversion is: "3 / 12 Bilder".
std::string CountsText(int picturesDone, int pictures);

/// The line at the end of a conversion: "Fertig: 12 Bilder umgewandelt.", "Fertig: 9 von 12 Bildern umgewandelt,
/// 3 mit Fehlern.", "Abgebrochen: ...", "Nichts umzuwandeln.", and the warnings and lines not run after it.
/// `pictures` and `picturesDone` are the last progress's counts, `failedPictures` the pictures a line of failed.
std::string SummaryLine(const ScriptResult& result, int pictures, int picturesDone, int failedPictures);

}  // namespace quillmora::win32
