// The title reader over any page: it returns the text between the tags and nothing else, whatever surrounds it.
#include "text/read_title.h"

#include "fuzzer-common.h"

using namespace quillmora;
using fuzz::Show;

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto fields = fuzz::Fields(fuzz::Text(data, size), 2);
  const std::string& page = fields[0];
  const std::string lower = Lower(page);

  const std::string title = TitelLesen(page);
  const size_t start = lower.find("<title>");
  const size_t end = start == std::string::npos ? start : lower.find("</title>", start + 7);
  if (end == std::string::npos) {
    FUZZ_CHECK(title == "unknown", Show(page) + " gave " + Show(title));
  } else {
    FUZZ_CHECK(title == page.substr(start + 7, end - start - 7), Show(page) + " gave " + Show(title));
  }

  // A title without an end tag inside comes back exactly, in any letter case of the tags and with any tail.
  const std::string& isSet = fields[1];
  if (Lower(isSet).find("</title>") == std::string::npos) {
    const std::string read = TitelLesen("<html><head><TiTle>" + isSet + "</TITLE>" + page);
    FUZZ_CHECK(read == isSet, Show(isSet) + " read as " + Show(read));
  }
  return 0;
}
