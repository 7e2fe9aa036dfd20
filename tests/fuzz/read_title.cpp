// The title reader over any page: it returns the text between the tags and nothing else, whatever surrounds it.
#include "text/read_title.h"

#include "fuzzer-common.h"

using namespace quillmora;
using fuzz::Show;

namespace {

std::string Klein(std::string_view text) {
  std::string klein(text);
  for (char& c : klein) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return klein;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto fields = fuzz::Fields(fuzz::Text(data, size), 2);
  const std::string& seite = fields[0];
  const std::string klein = Klein(seite);

  const std::string titel = TitelLesen(seite);
  const size_t anfang = klein.find("<title>");
  const size_t end = anfang == std::string::npos ? anfang : klein.find("</title>", anfang + 7);
  if (end == std::string::npos) {
    FUZZ_CHECK(titel == "unknown", Show(seite) + " gave " + Show(titel));
  } else {
    FUZZ_CHECK(titel == seite.substr(anfang + 7, end - anfang - 7), Show(seite) + " gave " + Show(titel));
  }

  // A title without an end tag inside comes back exactly, in any letter case of the tags and with any tail.
  const std::string& isSet = fields[1];
  if (Klein(isSet).find("</title>") == std::string::npos) {
    const std::string read = TitelLesen("<html><head><TiTle>" + isSet + "</TITLE>" + seite);
    FUZZ_CHECK(read == isSet, Show(isSet) + " read as " + Show(read));
  }
  return 0;
}
