#include "runner/script_line.h"

#include <algorithm>
#include <cctype>

namespace quillmora {
namespace {

struct Option {
  std::string_view name;
  int values;
};

// The options the gallery writer uses, and a few harmless ones a hand-edited script may add. Nothing here reads
// or writes a file other than the line's own two (that is why "-profile", "-write" and the like are missing).
constexpr Option kOptions[] = {
    {"-size", 1},    {"-resize", 1},    {"-thumbnail", 1}, {"+profile", 1},         {"-strip", 0},
    {"-font", 1},    {"-pointsize", 1}, {"-draw", 1},      {"-auto-orient", 0},     {"-define", 1},
    {"-quality", 1}, {"-interlace", 1}, {"-unsharp", 1},   {"-sampling-factor", 1},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool EndsIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualIgnoringCase(text.substr(text.size() - end.size()), end);
}

ScriptLine Refused(std::string reason) {
  ScriptLine command;
  command.kind = ScriptLine::Kind::Refused;
  command.reason = std::move(reason);
  return command;
}

// A batch file's "%" expansion, of the two forms the gallery writer uses: "%%" is one "%", and %SystemRoot% the
// Windows folder (in the font path). Any other "%" (a variable, an argument, a lone one) could put text of
// the environment into a file name; such a line is refused, with the reason in `reason`.
std::optional<std::string> ExpandPercent(std::string_view line, const LineContext& context, std::string& reason) {
  constexpr std::string_view kAllowed = "%SystemRoot%";
  std::string result;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '%') {
      result += line[i++];
    } else if (line.substr(i).starts_with("%%")) {
      result += '%';
      i += 2;
    } else if (EqualIgnoringCase(line.substr(i, kAllowed.size()), kAllowed)) {
      if (context.variable) result += context.variable("SystemRoot").value_or("");
      i += kAllowed.size();
    } else {
      const size_t end = line.find('%', i + 1);
      const char next = i + 1 < line.size() ? line[i + 1] : ' ';
      if (std::isdigit(static_cast<unsigned char>(next)) || next == '*') {
        reason = "argument %" + std::string(1, next) + " is not run";
        return std::nullopt;
      }
      reason = end == std::string_view::npos
                   ? "a single % is not run (the script writes %%): " + std::string(line.substr(i))
                   : "variable " + std::string(line.substr(i, end - i + 1)) + " is not run";
      return std::nullopt;
    }
  }
  return result;
}

// The interpreter's own special characters outside double quotes: "^" escapes the next one; "&", "|", "<" and
// ">" would chain or redirect, which the runner does not do. Returns nullopt with the reason for those.
std::optional<std::string> ResolveSpecialCharacters(std::string_view line, std::string& reason) {
  std::string result;
  bool inQuotes = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') inQuotes = !inQuotes;
    if (!inQuotes) {
      if (c == '^') {
        if (i + 1 < line.size()) result += line[++i];
        continue;
      }
      if (c == '&' || c == '|' || c == '<' || c == '>') {
        reason = std::string("chained command or redirection (") + c + ") is not run";
        return std::nullopt;
      }
    }
    result += c;
  }
  return result;
}

// One argument as the C runtime reads it, and whether its quotes were plain: none at all, or one pair around the
// whole of it. Anything else ("a"b"c", \", "" inside quotes) makes the C runtime join or drop quotes, and a line
// whose text means something else than it shows is refused rather than read.
struct QuoteArgument {
  std::string text;
  bool plain = true;
};

// CommandLineToArgvW: the program name ends at whitespace outside quotes, with no escapes; then 2n backslashes
// and a quote give n backslashes and toggle quoting, 2n+1 give n and a literal quote, other backslashes are
// literal, and "" inside quotes is a literal quote.
std::vector<QuoteArgument> SplitArguments(std::string_view line) {
  std::vector<QuoteArgument> arguments;
  const auto plain = [](std::string_view raw) {
    const size_t count = static_cast<size_t>(std::count(raw.begin(), raw.end(), '"'));
    return count == 0 ||
           (count == 2 && raw.size() >= 2 && raw.front() == '"' && raw.back() == '"' && !raw.ends_with("\\\""));
  };
  size_t i = 0;
  std::string program;
  bool inQuotes = false;
  for (; i < line.size() && (inQuotes || !IsBlank(line[i])); ++i) {
    if (line[i] == '"') {
      inQuotes = !inQuotes;
    } else {
      program += line[i];
    }
  }
  arguments.push_back({program, plain(line.substr(0, i))});

  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    const size_t start = i;
    std::string argument;
    inQuotes = false;
    while (i < line.size() && (inQuotes || !IsBlank(line[i]))) {
      size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
        } else if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          ++i;
        } else {
          inQuotes = !inQuotes;
        }
        ++i;
      } else {
        argument.append(backslashes, '\\');
        if (i < line.size() && (inQuotes || !IsBlank(line[i]))) argument += line[i++];
      }
    }
    arguments.push_back({std::move(argument), plain(line.substr(start, i - start))});
  }
  return arguments;
}

// The draw text the writer uses is "fill COLOUR" and "text X,Y 'TEXT'" and nothing else; other primitives
// (image, for one) would read files. The text keeps ImageMagick's own escapes.
bool DrawingUnderstood(std::string_view mvg, std::string& reason) {
  size_t i = 0;
  auto word = [&]() {
    while (i < mvg.size() && std::isspace(static_cast<unsigned char>(mvg[i]))) ++i;
    const size_t start = i;
    while (i < mvg.size() && !std::isspace(static_cast<unsigned char>(mvg[i]))) ++i;
    return mvg.substr(start, i - start);
  };
  auto onlyFrom = [](std::string_view text, std::string_view allowed) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || allowed.find(c) != std::string_view::npos;
    });
  };
  while (true) {
    const std::string_view primitive = word();
    if (primitive.empty()) return true;
    if (primitive == "fill") {
      if (!onlyFrom(word(), "#(),.%")) break;
    } else if (primitive == "text") {
      const std::string_view place = word();
      if (!onlyFrom(place, ",.-+") || place.find(',') == std::string_view::npos) break;
      while (i < mvg.size() && std::isspace(static_cast<unsigned char>(mvg[i]))) ++i;
      if (i >= mvg.size() || (mvg[i] != '\'' && mvg[i] != '"')) break;
      const char character = mvg[i++];
      if (i < mvg.size() && mvg[i] == '@') break;  // "@file" would read the text from a file
      while (i < mvg.size() && mvg[i] != character) i += mvg[i] == '\\' ? 2 : 1;
      if (i >= mvg.size()) break;
      ++i;
    } else {
      reason = "draw primitive \"" + std::string(primitive) + "\" is not run";
      return false;
    }
  }
  reason = "draw text not understood: " + std::string(mvg);
  return false;
}

// Where a file of a line lies: its folder (empty for a bare name) and its name, "\" and "/" both separating.
// Separators doubled or at the end of the folder count once, as the file system reads them.
std::pair<std::string, std::string> FolderAndName(const std::string& file, const LineContext& context) {
  const char separator = context.windowsPaths ? '\\' : '/';
  std::string path = file;
  std::replace(path.begin(), path.end(), context.windowsPaths ? '/' : '\\', separator);
  const size_t last = path.rfind(separator);
  if (last == std::string::npos) return {"", path};
  std::string folder = path.substr(0, last);
  while (folder.size() > 1 && folder.back() == separator) folder.pop_back();
  // "C:" alone is a drive's current folder; "C:\" its root.
  if (folder.empty() || (context.windowsPaths && folder.size() == 2 && folder[1] == ':')) folder += separator;
  return {folder, path.substr(last + 1)};
}

// A file of the script's own folder, named there; nullopt with the reason for any other.
std::optional<std::string> InScriptFolder(const std::string& file, const LineContext& context, std::string& reason) {
  const auto [folder, name] = FolderAndName(file, context);
  const char separator = context.windowsPaths ? '\\' : '/';
  bool climbs = name == "." || name == "..";
  for (size_t start = 0; start <= folder.size();) {
    const size_t end = std::min(folder.find(separator, start), folder.size());
    const std::string_view part = std::string_view(folder).substr(start, end - start);
    climbs = climbs || part == "." || part == "..";
    start = end + 1;
  }
  if (climbs) {
    reason = "climbs out of the script's folder: " + file;
    return std::nullopt;
  }
  if (name.empty()) {
    reason = "no file name: " + file;
    return std::nullopt;
  }
  // On Windows ":" in a name would write a file's hidden stream, or another drive.
  if (context.windowsPaths && name.find(':') != std::string::npos) {
    reason = "not a file name: " + file;
    return std::nullopt;
  }
  // A relative folder is the command interpreter's: the current folder's (a gallery of a relative folder text).
  if (!folder.empty()) {
    const bool same = context.sameFolder ? context.sameFolder(folder) : folder == context.workingFolder;
    if (!same) {
      reason = "not in the script's folder: " + file;
      return std::nullopt;
    }
  }
  std::string scriptFolder = context.workingFolder;
  if (!scriptFolder.ends_with(separator)) scriptFolder += separator;
  return scriptFolder + name;
}

std::string NameOf(const std::string& path, const LineContext& context) {
  return path.substr(path.rfind(context.windowsPaths ? '\\' : '/') + 1);
}

// The gallery's derived names of a picture: every "." replaced by "_t.", "_a." or "_c.".
bool IsDerived(std::string_view picture, std::string_view output) {
  for (const std::string_view extra : {"_t.", "_a.", "_c."}) {
    std::string derived;
    for (const char c : picture) {
      if (c == '.') {
        derived += extra;
      } else {
        derived += c;
      }
    }
    if (derived == output) return true;
  }
  return false;
}

}  // namespace

std::string AsOutputArgument(std::string_view file) {
  std::string result;
  for (char c : file) {
    if (c == '%') result += '%';  // "%%" is a plain "%" to ImageMagick
    result += c;
  }
  return result;
}

ScriptLine ParseScriptLine(std::string_view line, const LineContext& context) {
  std::string reason;
  const std::optional<std::string> extended = ExpandPercent(line, context, reason);
  if (!extended) return Refused(reason);
  std::string_view rest = *extended;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.starts_with('@')) rest.remove_prefix(1);  // "@" only silences the echo
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) return {};

  const std::optional<std::string> commandLine = ResolveSpecialCharacters(rest, reason);
  if (!commandLine) return Refused(reason);
  const std::vector<QuoteArgument> arguments = SplitArguments(*commandLine);

  const std::string& program = arguments.front().text;
  if (!EqualIgnoringCase(program, kConvertProgram) &&
      !EqualIgnoringCase(program, std::string(kConvertProgram) + ".exe")) {
    return Refused("not a convert command: " + program);
  }
  for (const QuoteArgument& argument : arguments) {
    if (!argument.plain) return Refused("quotes inside an argument: " + argument.text);
  }

  ScriptLine command;
  command.kind = ScriptLine::Kind::Call;
  ConvertCall& call = command.call;
  size_t files = 0;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i].text;
    if (!argument.starts_with('-') && !argument.starts_with('+')) {
      if (argument.empty()) return Refused("empty file name");
      const std::optional<std::string> file = InScriptFolder(argument, context, reason);
      if (!file) return Refused(reason);
      if (++files == 1) {
        if (!EndsIgnoringCase(*file, ".jpg")) return Refused("reads no .jpg picture: " + argument);
        call.input = *file;
        call.inputIndex = call.arguments.size();
        call.arguments.push_back(call.input);
      } else if (files == 2) {
        if (!IsDerived(NameOf(call.input, context), NameOf(*file, context))) {
          return Refused("writes " + argument + ", no _t., _a. or _c. name of the picture it reads");
        }
        call.output = *file;
        call.outputIndex = call.arguments.size();
        call.arguments.push_back(AsOutputArgument(call.output));
      } else {
        return Refused("more than one input and one output file: " + argument);
      }
      continue;
    }
    const auto option =
        std::find_if(std::begin(kOptions), std::end(kOptions), [&](const Option& o) { return o.name == argument; });
    if (option == std::end(kOptions)) return Refused("unknown option " + argument);
    if (i + option->values >= arguments.size()) return Refused("option " + argument + " lacks its value");
    if (option->values == 0) {
      call.arguments.push_back(argument);
      continue;
    }
    std::string value = arguments[++i].text;
    if (option->name == "-font") {
      std::string slash = value;
      std::replace(slash.begin(), slash.end(), '\\', '/');
      if (!context.windowsPaths) value = slash;
      if (EndsIgnoringCase(slash, "/Fonts/arial.ttf")) {
        // %SystemRoot% is rarely defined outside Windows, so whatever came before does not matter there; on
        // Windows the line's own path stays when the system has Arial.
        const std::string replacement = context.arialSubstitute ? context.arialSubstitute() : "";
        if (!context.windowsPaths || replacement.empty()) value = replacement;
        if (value.empty()) {
          call.noFont = true;
          continue;
        }
      }
    } else if (option->name == "-draw" && !DrawingUnderstood(value, reason)) {
      return Refused(reason);
    }
    call.arguments.push_back(argument);
    call.arguments.push_back(std::move(value));
  }
  if (files == 0) return Refused("no input file");
  if (files < 2) return Refused("no output file");
  return command;
}

}  // namespace quillmora
