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

/// The input cut at NUL bytes into at most `count` fields; the last field keeps the rest, NULs included.
inline std::vector<std::string> Fields(std::string_view input, size_t count) {
  std::vector<std::string> fields;
  while (fields.size() + 1 < count) {
    const size_t nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    fields.emplace_back(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  fields.emplace_back(input);
  fields.resize(count);
  return fields;
}

/// A text with control characters, quotes and bytes above 0x7E escaped, for the failure message.
inline std::string Show(std::string_view text) {
  std::string shown = "\"";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      shown += hex;
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

[[noreturn]] inline void Violated(const char* property, const char* file, int line, const std::string& was) {
  std::fprintf(stderr, "%s:%d: property violated: %s\n  %s\n", file, line, property, was.c_str());
  std::abort();
}

/// A URL part as a browser reads it: each "%XX" the byte it stands for. A "%" without two hex digits fails.
std::string PercentRead(std::string_view url);

}  // namespace quillmora::fuzz

/// Stops with the property and what shows it (a text built only when the property fails).
#define FUZZ_CHECK(condition, was)                                                        \
  do {                                                                                    \
    if (!(condition)) ::quillmora::fuzz::Violated(#condition, __FILE__, __LINE__, (was)); \
  } while (false)

inline std::string quillmora::fuzz::PercentRead(std::string_view url) {
  const auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
  };
  std::string read;
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] != '%') {
      read += url[i];
      continue;
    }
    FUZZ_CHECK(i + 2 < url.size() && hex(url[i + 1]) >= 0 && hex(url[i + 2]) >= 0,
               "a % without two hex digits in " + Show(url));
    read += static_cast<char>(hex(url[i + 1]) * 16 + hex(url[i + 2]));
    i += 2;
  }
  return read;
}
