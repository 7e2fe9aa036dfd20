// The record of a folder's derived pictures over any bytes: taken only whole and unchanged, and what is taken names
// files of the folder alone and is written back as a record that reads the same. The input is read as it is, and
// once more sealed with its own check line, so that the lines behind the check are explored too.
#include "runner/derived_record.h"

#include <cctype>
#include <cstdio>

#include "fuzzer-common.h"
#include "runner/content_hash.h"

using namespace quillmora;
using fuzz::Show;

namespace {

void Check(std::string_view bytes) {
  const std::optional<DerivedRecord> record = ParseDerivedRecord(bytes);
  if (!record) return;
  for (const auto& [name, photo] : record->photos) {
    FUZZ_CHECK(!name.empty() && name != "." && name != ".." && name.find_first_of("/\\\t\n\r") == std::string::npos,
               "a photo name that is no plain name: " + Show(name));
    FUZZ_CHECK(photo.format != PictureFormat::None, "a photo of no format");
    FUZZ_CHECK(!photo.header || photo.format == PictureFormat::Jpeg, "a JPEG header outside a JPEG");
  }
  for (const auto& [name, output] : record->outputs) {
    FUZZ_CHECK(!name.empty() && name != "." && name != ".." && name.find_first_of("/\\\t\n\r") == std::string::npos,
               "an output name that is no plain name: " + Show(name));
    FUZZ_CHECK(!output.key.empty() && !output.identity.empty(), "an output without key or identity");
    std::string end = name.size() >= 6 ? name.substr(name.size() - 6) : "";
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    FUZZ_CHECK(end == "_t.jpg" || end == "_a.jpg" || end == "_c.jpg",
               "an output that is no derived picture: " + Show(name));
  }
  const std::string written = FormatDerivedRecord(*record);
  FUZZ_CHECK(ParseDerivedRecord(written) == record, "the record written back reads otherwise: " + Show(written));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Text(data, size);
  Check(bytes);
  std::string sealed(bytes);
  if (!sealed.ends_with('\n')) sealed += '\n';
  char check[24];
  std::snprintf(check, sizeof check, "check %016llx\n", static_cast<unsigned long long>(CheckHash(sealed)));
  Check(sealed + check);
  return 0;
}
