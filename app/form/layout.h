#pragma once
// The form's layout: every control's place and size in twips (at 96 dots per inch 15 twips make one pixel). The
// window places its controls from it, and its test checks them against it. The options sit inside their frame.
// The status line below the credit line has room for two lines: what a run did, with the folder's counts, and
// the link to the page.
#include <string_view>

namespace quillmora {

struct ControlPlace {
  std::string_view name;  ///< the control's object name
  int left, top, width, height;
};

inline constexpr ControlPlace kLayout[] = {
    {"Label1", 120, 120, 1095, 255},        {"Seitentitel", 1440, 120, 3255, 285},
    {"drvList", 1440, 480, 3255, 315},      {"dirList", 1440, 840, 3255, 1440},
    {"Label4", 120, 2280, 1215, 255},       {"Verzeichnis", 1440, 2280, 3255, 285},
    {"Label2", 120, 2760, 975, 255},        {"Spalten", 1440, 2760, 375, 285},
    {"Verhaeltnis", 3240, 2640, 1455, 495}, {"Option1", 120, 240, 735, 195},
    {"Option2", 720, 240, 615, 195},        {"Label3", 120, 3120, 975, 255},
    {"Bildbreite", 1440, 3120, 495, 285},   {"chkAnpassen", 2040, 3120, 1215, 195},
    {"Label5", 120, 3480, 1215, 255},       {"CopyrightTxt", 1440, 3480, 3255, 285},
    {"Command1", 1440, 3960, 1575, 375},    {"Uebersicht", 3120, 3960, 1575, 375},
    {"prgVersion", 1680, 4440, 3015, 255},  {"Statuszeile", 120, 4740, 4575, 510},
};

/// The place of the control called `name`; a name the form does not have is a fault of the program (nullptr).
constexpr const ControlPlace* PlaceOf(std::string_view name) {
  for (const ControlPlace& place : kLayout) {
    if (place.name == name) return &place;
  }
  return nullptr;
}

}  // namespace quillmora
