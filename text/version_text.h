#pragma once
#include <string>

#include "text/version.h"

namespace quillmora {

/// The program's version record; the numbers are CMakeLists.txt's project(VERSION).
struct Version {
  static constexpr const char* kCopyright = "QuillMora-Team 12/2026";
  static constexpr int kMajor = generated::kVersionMajor;
  static constexpr int kMinor = generated::kVersionMinor;
  static constexpr int kRevision = generated::kVersionPatch;
};

/// The credit string: "© ", the copyright text, " V." and the version numbers ("© QuillMora-Team 12/2026 V.2.0.1").
std::string VersionsText();

}  // namespace quillmora
