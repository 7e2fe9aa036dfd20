// The picture head reader over any file: a size found is the frame header's, and the bytes behind the header
// (an EXIF block among them) change neither size nor turn (the reader stops there, before the picture data); the
// decoder is chosen by the first bytes alone. The same bytes as ImageMagick's list of resource limits: read or
// refused, never a crash.
#include "runner/jpeg_size.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzzer-common.h"
#include "runner/image_magick.h"
#include "runner/memory_estimate.h"

using namespace quillmora;
using fuzz::Show;

namespace {

// The reader takes a path, so every input goes through one file of this process. The path outlives the static
// destructors: the file is removed at exit, after them.
const std::string& File() {
  static const std::string* path = [] {
    const auto p = std::filesystem::temp_directory_path() / ("quillmora-fuzz-" + std::to_string(getpid()) + ".jpg");
    std::atexit([] { std::filesystem::remove(File()); });
    return new std::string(p.string());
  }();
  return *path;
}

std::optional<JpegHeader> HeaderOf(std::string_view bytes) {
  std::ofstream(File(), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return ReadJpegHeader(File());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Text(data, size);
  (void)ParseResourceLimits(bytes);
  const auto header = HeaderOf(bytes);
  const PictureHead head = ReadPictureHead(File());
  FUZZ_CHECK((head.format == PictureFormat::None) == (head.refusal == "not a picture"),
             "format and refusal disagree for " + Show(bytes.substr(0, 16)));
  FUZZ_CHECK(head.format == FormatOf(bytes.substr(0, 12)), "another format than the first bytes show");
  FUZZ_CHECK(head.format == PictureFormat::Jpeg || !head.header, "a JPEG header outside a JPEG");
  FUZZ_CHECK(!head.header || head.header == header, "the head's JPEG header is not the JPEG's header");
  if (head.header) {
    FUZZ_CHECK(head.header->componentShare > 0, "a frame without components");
    (void)DecoderBuffers(*head.header);
  }
  if (!header) return 0;
  const PictureSize& pictureSize = header->size;
  FUZZ_CHECK(bytes.starts_with("\xFF\xD8"), "a size without the JPEG start in " + Show(bytes.substr(0, 16)));
  FUZZ_CHECK(
      pictureSize.width >= 1 && pictureSize.width <= 0xFFFF && pictureSize.height >= 1 && pictureSize.height <= 0xFFFF,
      std::to_string(pictureSize.width) + "x" + std::to_string(pictureSize.height));
  // An EXIF block, a frame header and the end of the picture.
  constexpr char kRest[] =
      "\xFF\xE1\x00\x08"
      "Exif\0\0"
      "\xFF\xC0\x00\x11\x08\x00\x01\x00\x01\xFF\xD9";
  const auto withRest = HeaderOf(std::string(bytes) + std::string(kRest, sizeof kRest - 1));
  // A frame header cut short in its component list takes its components from the bytes behind it; its size, turn and
  // kind stand before them.
  FUZZ_CHECK(withRest && withRest->size == header->size && withRest->quarterTurned == header->quarterTurned &&
                 withRest->progressive == header->progressive,
             "bytes behind the header changed the size or turn of " + Show(bytes.substr(0, 64)));
  return 0;
}
