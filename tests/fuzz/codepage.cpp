// The code pages of the written files: encodable text survives a round trip, and so does every byte.
#include "text/codepage.h"

#include "fuzzer-common.h"

using namespace quillmora;
using fuzz::Zeigen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::Text(data, size);
  for (const Codepage codepage : {Codepage::Windows1252, Codepage::Cp850}) {
    // The input as UTF-8 text: what can be written reads back as the same text.
    if (const auto bytes = Encode(input, codepage)) {
      FUZZ_CHECK(bytes->size() <= input.size(), Zeigen(input) + " grew to " + Zeigen(*bytes));
      FUZZ_CHECK(Decode(*bytes, codepage) == input,
                 Zeigen(input) + " read back as " + Zeigen(Decode(*bytes, codepage)));
    }
    // The input as bytes of a file: a file read and written again keeps its bytes.
    const std::string text = Decode(input, codepage);
    const auto again = Encode(text, codepage);
    FUZZ_CHECK(again && *again == input, Zeigen(input) + " did not survive as " + Zeigen(text));
  }
  return 0;
}
