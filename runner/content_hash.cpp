#include "runner/content_hash.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

// Header-only: the same code on every system, no library to link or ship.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace quillmora {

namespace {

std::string Hex(const XXH128_hash_t& hash) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const uint64_t half : {hash.high64, hash.low64}) {
    for (int shift = 60; shift >= 0; shift -= 4) text += kHex[(half >> shift) & 0xF];
  }
  return text;
}

}  // namespace

std::string ContentHash(std::string_view bytes) { return Hex(XXH3_128bits(bytes.data(), bytes.size())); }

std::string FileContentHash(const std::string& path) {
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  std::error_code error;
  // A FIFO or a device would be read until someone ends it.
  if (!std::filesystem::is_regular_file(file, error)) return "";
  std::ifstream in(file, std::ios::binary);
  const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), XXH3_freeState);
  if (!in || !state || XXH3_128bits_reset(state.get()) != XXH_OK) return "";
  std::vector<char> buffer(1 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    XXH3_128bits_update(state.get(), buffer.data(), static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return "";
  return Hex(XXH3_128bits_digest(state.get()));
}

uint64_t CheckHash(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace quillmora
