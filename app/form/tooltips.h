#pragma once
// The tooltips of the controls whose label does not tell what they do, for every window. The texts are German
// source texts, translated by the window (context "Form").
#include <string_view>

#include "app/form/form_text.h"

namespace quillmora {

struct ControlTooltip {
  std::string_view name;  ///< the control's object name
  const char* text;
};

inline constexpr ControlTooltip kTooltips[] = {
    {"Verhaeltnis", QT_TRANSLATE_NOOP("Form", "Seitenverhältnis der Bilder, Breite zu Höhe")},
    {"chkAnpassen", QT_TRANSLATE_NOOP("Form", "Die Kopien auf die Bildbreite verkleinern")},
    {"Uebersicht", QT_TRANSLATE_NOOP("Form", "Eine Übersicht über die Galerien der Unterordner schreiben")},
};

}  // namespace quillmora
