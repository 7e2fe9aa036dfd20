#pragma once
// Small helpers the tests share for reading what was written.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillmora {

/// The file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& pfad) {
  std::ifstream file(pfad, std::ios::binary);
  std::stringstream inhalt;
  inhalt << file.rdbuf();
  return inhalt.str();
}

/// A golden file below tests/golden.
inline std::string Golden(const std::string& name) { return ReadWholeFile(std::string(QUILLMORA_GOLDEN_DIR) + "/" + name); }

/// The lines of a text output file; bytes after the last CR LF are returned as a last line of their own.
inline std::vector<std::string> CrLfZeilen(const std::string& bytes) {
  std::vector<std::string> zeilen;
  size_t anfang = 0;
  for (size_t ende; (ende = bytes.find("\r\n", anfang)) != std::string::npos; anfang = ende + 2) {
    zeilen.push_back(bytes.substr(anfang, ende - anfang));
  }
  if (anfang < bytes.size()) zeilen.push_back(bytes.substr(anfang));
  return zeilen;
}

}  // namespace quillmora
