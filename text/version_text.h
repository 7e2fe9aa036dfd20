#pragma once
#include <string>

namespace quillmora {

/// The program's version record.
struct Version {
  static constexpr const char* kCopyright = "QuillMora-Team 12/2026";
  static constexpr int kMajor = 2;
  static constexpr int kMinor = 0;
  static constexpr int kRevision = 1;
};

/// The credit string: "© ", the copyright text, " V." and the version numbers ("© QuillMora-Team 12/2026 V.2.0.1").
std::string VersionsText();

}  // namespace quillmora
