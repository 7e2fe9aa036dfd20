#pragma once
// A text output file: lines in, the exact bytes out. The only place that knows of code pages and CR LF.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/codepage.h"
#include "text/file_system.h"
#include "text/report.h"

namespace quillmora {

class TextOutput {
 public:
  explicit TextOutput(Codepage codepage) : codepage_(codepage) {}

  /// Appends one line and its CR LF. A character the code page lacks is written as "?" and remembered.
  void Line(std::string_view utf8);

  /// The file's bytes so far.
  const std::string& Bytes() const { return bytes_; }

  /// The first line that held a character the code page lacks (1-based), 0 when every line fitted.
  int FirstUnencodableLine() const { return firstUnencodableLine_; }

 private:
  Codepage codepage_;
  std::string bytes_;
  int lineCount_ = 0;
  int firstUnencodableLine_ = 0;
};

/// Creates or replaces the file at the path text with the lines' bytes. Notes a failure to write, and characters
/// written as "?", in the report; returns whether the file was written.
bool WriteOutput(FileSystem& fs, const std::string& path, const TextOutput& file, Report& report);

/// Whether `bytes` begin with "<html>", CR LF, "<head><title>" and hold `lines` one after the other further on,
/// each ended by CR LF: the fixed head of a page this program writes, whatever its title.
bool HasPageHead(std::string_view bytes, std::span<const char* const> lines);

/// How much of a page the checks read: its title and fixed head lines stand at its start. A page whose title is
/// longer is not recognised (and its title not found) rather than read whole.
inline constexpr size_t kPageHeadBytes = size_t{1} << 20;

/// A file a run replaces, and how this program knows its own: by the first `atMost` bytes passing `ours`.
struct OwnFile {
  const char* name;
  size_t atMost;
  std::function<bool(std::string_view)> ours;
};

/// A file this program writes with fixed bytes: its own only when it holds exactly these.
OwnFile FixedFile(const char* name, std::string_view bytes);

/// The names of those `files` in `Verzeichnis` whose replacement would lose something of the user's: each that is
/// there and not this program's own. A file that cannot be read is not its own: nobody can tell whose it is.
std::vector<std::string> ForeignFiles(FileSystem& fs, const std::string& Verzeichnis, std::span<const OwnFile> files);

}  // namespace quillmora
