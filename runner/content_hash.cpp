#include "runner/content_hash.h"

// Header-only: the same code on every system, no library to link or ship.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace quillmora {

std::string ContentHash(std::string_view bytes) {
  const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
  constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const uint64_t half : {hash.high64, hash.low64}) {
    for (int shift = 60; shift >= 0; shift -= 4) text += kHex[(half >> shift) & 0xF];
  }
  return text;
}

uint64_t CheckHash(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace quillmora
