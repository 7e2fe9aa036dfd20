// The script line parser and the decoder hints over any line: a call names its two files where it says, reads a
// .jpg picture of the script's own folder and writes one of that picture's derived names there; the hint keeps
// the files in place and never promises more pixels than the picture has.
#include "runner/script_line.h"

#include <cctype>
#include <cstring>

#include "fuzzer-common.h"
#include "runner/decoder_hint.h"
#include "text/codepage.h"

using namespace quillmora;
using fuzz::Show;

namespace {

LineContext Context(bool windowsPaths) {
  LineContext context;
  context.variable = [](const std::string& name) -> std::optional<std::string> {
    if (name == "SystemRoot") return "C:\\Windows";
    if (name == "X") return "a b\"c%";
    return std::nullopt;
  };
  context.workingFolder = windowsPaths ? "C:\\g" : "/g";
  context.windowsPaths = windowsPaths;
  context.arialSubstitute = [] { return std::string("/usr/share/fonts/arial.ttf"); };
  return context;
}

void CheckCall(const ConvertCall& call, const std::string& line) {
  const auto& a = call.arguments;
  FUZZ_CHECK(call.inputIndex < a.size() && call.outputIndex < a.size() && call.inputIndex != call.outputIndex,
             "file places out of the arguments for " + Show(line));
  FUZZ_CHECK(a[call.inputIndex] == call.input,
             Show(line) + ": input " + Show(call.input) + " but the argument is " + Show(a[call.inputIndex]));
  FUZZ_CHECK(a[call.outputIndex] == AsOutputArgument(call.output),
             Show(line) + ": output " + Show(call.output) + " but the argument is " + Show(a[call.outputIndex]));
}

// A file directly in `folder`: its name after the folder and one separator, with no separator of its own.
std::string NameIn(const std::string& file, const std::string& folder, char separator) {
  if (!file.starts_with(folder + separator)) return "";
  const std::string name = file.substr(folder.size() + 1);
  return name.find_first_of("/\\") == std::string::npos ? name : "";
}

void CheckFolder(const ConvertCall& call, const std::string& line, bool windowsPaths) {
  const LineContext context = Context(windowsPaths);
  const char separator = windowsPaths ? '\\' : '/';
  const std::string picture = NameIn(call.input, context.workingFolder, separator);
  const std::string output = NameIn(call.output, context.workingFolder, separator);
  FUZZ_CHECK(!picture.empty() && !output.empty(), Show(line) + " reads " + Show(call.input) + " and writes " +
                                                      Show(call.output) + ", not both in the script's folder");
  std::string lower = picture;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  FUZZ_CHECK(lower.ends_with(".jpg"), Show(line) + " reads " + Show(picture) + ", not a .jpg picture");
  bool derived = false;
  for (const char* extra : {"_t.", "_a.", "_c."}) {
    std::string name;
    for (const char c : picture) name += c == '.' ? std::string(extra) : std::string(1, c);
    derived = derived || name == output;
  }
  FUZZ_CHECK(derived, Show(line) + " writes " + Show(output) + ", no derived name of " + Show(picture));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Four bytes for the picture's size, then the script's bytes up to the first line end, as the runner reads them.
  const PictureSize picture{uint32_t{data[0]} << 8 | data[1], uint32_t{data[2]} << 8 | data[3]};
  std::string line = Decode(fuzz::Text(data + 4, size - 4), Codepage::Cp850);
  line = line.substr(0, line.find('\n'));
  std::erase(line, '\r');

  for (const bool windowsPaths : {false, true}) {
    ScriptLine command = ParseScriptLine(line, Context(windowsPaths));
    if (command.kind != ScriptLine::Kind::Call) continue;
    ConvertCall& call = command.call;
    CheckCall(call, line);
    CheckFolder(call, line, windowsPaths);
    if (!windowsPaths) {
      FUZZ_CHECK(call.input.starts_with('/') && call.output.starts_with('/'),
                 Show(line) + " gave the relative " + Show(call.input) + " / " + Show(call.output));
    }
    if (picture.width == 0 || picture.height == 0) continue;
    for (const bool quarterTurned : {false, true}) {
      ConvertCall hinted = call;
      const PictureSize delivered = AddDecoderHint(hinted, picture, quarterTurned);
      CheckCall(hinted, line);
      FUZZ_CHECK(delivered.width >= 1 && delivered.height >= 1 && delivered.width <= picture.width &&
                     delivered.height <= picture.height,
                 Show(line) + ": " + std::to_string(delivered.width) + "x" + std::to_string(delivered.height) +
                     " from " + std::to_string(picture.width) + "x" + std::to_string(picture.height));
    }
  }
  return 0;
}
