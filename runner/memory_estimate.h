#pragma once
// How much memory the runner lets its convert processes take together, and what one of them needs.
#include <cstdint>

#include "runner/jpeg_size.h"

namespace quillmora {

/// What one convert of a picture the decoder delivers at `decoded` is expected to take at most, in bytes:
/// the program itself plus about 14 bytes a pixel (ImageMagick's 16-bit pixel cache and what resizing or
/// drawing adds to it, measured with ImageMagick 6 on 12-megapixel photos).
uint64_t MemoryNeed(const PictureSize& decoded);

/// What one convert that makes two pictures from one decode at `decoded` takes: MemoryNeed and the clone the
/// thumbnail is made from (8 bytes a pixel).
uint64_t MemoryNeedShared(const PictureSize& decoded);

/// What the JPEG decoder holds besides the picture it delivers: for a progressive picture every coefficient at
/// full size (2 bytes each, per component as sampled), whatever size a decoder hint asks for; 0 for a baseline one.
uint64_t DecoderBuffers(const JpegHeader& header);

/// The estimate for a picture of unknown size (not a JPEG, or unreadable): a 12-megapixel photo.
uint64_t MemoryNeedUnknown();

}  // namespace quillmora
