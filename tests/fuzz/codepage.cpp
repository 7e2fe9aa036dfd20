// The code pages of the written files: encodable text survives a round trip, and so does every byte.
#include "text/codepage.h"

#include "fuzzer-common.h"

using namespace quillmora;
using fuzz::Show;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::Text(data, size);
  for (const Codepage codepage : {Codepage::Windows1252, Codepage::Cp850}) {
    // The input as UTF-8 text: what can be written reads back as the same text.
    if (const auto bytes = Encode(input, codepage)) {
      FUZZ_CHECK(bytes->size() <= input.size(), Show(input) + " grew to " + Show(*bytes));
      FUZZ_CHECK(Decode(*bytes, codepage) == input, Show(input) + " read back as " + Show(Decode(*bytes, codepage)));
    }
    // The input as bytes of a file: a file read and written again keeps its bytes.
    const std::string text = Decode(input, codepage);
    const auto again = Encode(text, codepage);
    FUZZ_CHECK(again && *again == input, Show(input) + " did not survive as " + Show(text));
  }
  return 0;
}
