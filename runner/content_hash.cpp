#include "runner/content_hash.h"

#include <memory>
#include <vector>

// Header-only: the same code on every system, no library to link or ship.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "platform/regular_file.h"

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

std::string FileContentHash(const std::string& path, std::string* identity) {
  // Opened without waiting: a FIFO or a device would be read until someone ends it.
  RegularFile file(path);
  const std::string before = file.Identity();
  const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), XXH3_freeState);
  if (before.empty() || !state || XXH3_128bits_reset(state.get()) != XXH_OK) return "";
  std::vector<char> buffer(1 << 20);
  uint64_t place = 0;
  for (size_t got; (got = file.ReadAt(place, buffer.data(), buffer.size())) > 0; place += got) {
    XXH3_128bits_update(state.get(), buffer.data(), got);
  }
  // Read short, or written meanwhile: these bytes may be no content the file ever had.
  if (place != file.Size() || file.Identity() != before) return "";
  if (identity) *identity = before;
  return Hex(XXH3_128bits_digest(state.get()));
}

uint64_t CheckHash(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace quillmora
