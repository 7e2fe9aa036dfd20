#pragma once
// Shared by the fuzz targets: the input as text or fields, and a property check that stops the run, so the fuzzer
// keeps the input as a crash and the replay fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace quillmora::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

/// The input cut at NUL bytes into at most `anzahl` fields; the last field keeps the rest, NULs included.
inline std::vector<std::string> Felder(std::string_view input, size_t anzahl) {
  std::vector<std::string> felder;
  while (felder.size() + 1 < anzahl) {
    const size_t nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    felder.emplace_back(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  felder.emplace_back(input);
  felder.resize(anzahl);
  return felder;
}

/// A text with control characters, quotes and bytes above 0x7E escaped, for the failure message.
inline std::string Zeigen(std::string_view text) {
  std::string gezeigt = "\"";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      gezeigt += hex;
    } else {
      gezeigt += c;
    }
  }
  return gezeigt + "\"";
}

[[noreturn]] inline void Verletzt(const char* eigenschaft, const char* file, int line, const std::string& was) {
  std::fprintf(stderr, "%s:%d: property violated: %s\n  %s\n", file, line, eigenschaft, was.c_str());
  std::abort();
}

/// A URL part as a browser reads it: each "%XX" the byte it stands for. A "%" without two hex digits fails.
std::string ProzentGelesen(std::string_view url);

}  // namespace quillmora::fuzz

/// Stops with the property and what shows it (a text built only when the property fails).
#define FUZZ_CHECK(bedingung, was)                                                        \
  do {                                                                                    \
    if (!(bedingung)) ::quillmora::fuzz::Verletzt(#bedingung, __FILE__, __LINE__, (was)); \
  } while (false)

inline std::string quillmora::fuzz::ProzentGelesen(std::string_view url) {
  const auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
  };
  std::string gelesen;
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] != '%') {
      gelesen += url[i];
      continue;
    }
    FUZZ_CHECK(i + 2 < url.size() && hex(url[i + 1]) >= 0 && hex(url[i + 2]) >= 0,
               "a % without two hex digits in " + Zeigen(url));
    gelesen += static_cast<char>(hex(url[i + 1]) * 16 + hex(url[i + 2]));
    i += 2;
  }
  return gelesen;
}
