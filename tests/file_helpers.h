#pragma once
// Small helpers the tests share for reading what was written.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "text/version_text.h"

namespace quillmora {

/// The file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

/// A new empty folder of the caller's own in the system's temporary folder: "PREFIX-" and a random number.
inline std::string MakeTemporaryFolder(const std::string& prefix) {
  std::random_device random;
  for (;;) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(random()));
    if (std::filesystem::create_directory(folder)) return folder.string();
  }
}

/// A golden file below tests/golden, with "@VERSION@" standing for the program's version ("2.0.1"), so that a
/// new version changes no golden file.
inline std::string Golden(const std::string& name) {
  std::string bytes = ReadWholeFile(std::string(QUILLMORA_GOLDEN_DIR) + "/" + name);
  const std::string version = std::to_string(Version::kMajor) + "." + std::to_string(Version::kMinor) + "." +
                              std::to_string(Version::kRevision);
  for (size_t at = bytes.find("@VERSION@"); at != std::string::npos; at = bytes.find("@VERSION@", at)) {
    bytes.replace(at, 9, version);
  }
  return bytes;
}

/// With QUILLMORA_UPDATE_GOLDEN=1 in the environment, writes `actual` as the golden file `name`, the version as
/// "@VERSION@", for the comparison that follows to pass: how golden files are remade after a wanted change of the
/// output (CONTRIBUTING.md), `git diff tests/golden` then shows the change. Otherwise nothing.
inline void UpdateGolden(const std::string& name, std::string actual) {
  const char* update = std::getenv("QUILLMORA_UPDATE_GOLDEN");
  if (!update || std::string_view(update) != "1") return;
  const std::string version = " V." + std::to_string(Version::kMajor) + "." + std::to_string(Version::kMinor) + "." +
                              std::to_string(Version::kRevision) + " ";
  for (size_t at = actual.find(version); at != std::string::npos; at = actual.find(version, at)) {
    actual.replace(at, version.size(), " V.@VERSION@ ");
  }
  std::ofstream(std::string(QUILLMORA_GOLDEN_DIR) + "/" + name, std::ios::binary) << actual;
}

/// The lines of a text output file; bytes after the last CR LF are returned as a last line of their own.
inline std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

}  // namespace quillmora
