#include "runner/memory_estimate.h"

namespace quillmora {
namespace {

constexpr uint64_t kMiB = uint64_t{1024} * 1024;
constexpr uint64_t kProgram = 12 * kMiB;  // convert of a 1x1 picture
constexpr uint64_t kPerPixel = 14;        // full 12-megapixel stamp line: 175 MB; resize line: 122 MB
constexpr uint64_t kPerClonePixel = 8;    // a clone in ImageMagick's 16-bit pixel cache

}  // namespace

uint64_t MemoryNeed(const PictureSize& decoded) {
  return kProgram + kPerPixel * uint64_t{decoded.width} * decoded.height;
}

uint64_t MemoryNeedShared(const PictureSize& decoded) {
  return MemoryNeed(decoded) + kPerClonePixel * uint64_t{decoded.width} * decoded.height;
}

uint64_t DecoderBuffers(const JpegHeader& header) {
  if (!header.progressive) return 0;
  return uint64_t{header.size.width} * header.size.height * 2 * header.componentShare / 256;
}

uint64_t MemoryNeedUnknown() { return MemoryNeed({4000, 3000}); }

}  // namespace quillmora
