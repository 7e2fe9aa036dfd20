#pragma once
// The conversion script's commands: a thumbnail for every picture and, as the settings ask, a resized and/or
// stamped copy for the viewer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gallery/script_starter.h"

namespace quillmora {

/// Where the script expects ImageMagick's convert.
inline constexpr const char* KonverterPfad = "C:\\Programme\\VisualMagick\\bin\\";

/// The script lines of one picture, without line ends: the thumbnail line, then at most one copy line.
/// "%" in the folder, the name and the copyright is doubled so the command interpreter keeps it.
std::vector<std::string> WizardZeilen(const std::string& Verzeichnis, const std::string& name, int16_t Bildbreite,
                                      int16_t Bildhoehe, const std::string& Copyright, bool Anpassen);

/// Whether `head`, the start of a wizard.bat, holds only lines WizardZeilen makes (each a call of KonverterPfad's
/// convert, ended by CR LF; the last may be cut off by the end of the head). An empty script counts as one.
bool IsWizardScript(std::string_view head);

/// Starts Verzeichnis + "\wizard.bat" without waiting. Returns the reason when it could not be started.
std::string WizardStarten(ScriptStarter& starter, const std::string& Verzeichnis);

}  // namespace quillmora
