/*
 * TextOutput turns UTF-8 lines into code-page bytes ended by CR LF, and WriteOutput stores them,
 * putting a failed write or a line with "?" into the Report. ForeignFiles reads the head of each
 * OwnFile and asks its `ours` check whether the file there was written by this program. That check
 * is built by FixedFile, or by callers with HasPageHead.
 */
#include "text/text_output.h"

#include <algorithm>

#include "text/path.h"

namespace quillmora {

void TextOutput::Line(std::string_view utf8) {
  ++lineCount_;
  if (auto bytes = Encode(utf8, codepage_)) {
    bytes_ += *bytes;
  } else {
    // Keep the line's place and length readable; the caller reports the file as not faithfully written.
    if (firstUnencodableLine_ == 0) firstUnencodableLine_ = lineCount_;
    for (size_t i = 0; i < utf8.size();) {
      const std::string_view rest = utf8.substr(i);
      size_t length = 1;
      const auto b = static_cast<unsigned char>(rest[0]);
      // A lead byte from 0xF0 claims 4 bytes, from 0xE0 claims 3, and from 0xC0 claims 2; any
      // other byte is taken alone.
      if (b >= 0xC0) length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      length = std::min(length, rest.size());
      auto encoded = Encode(rest.substr(0, length), codepage_);
      bytes_ += encoded ? *encoded : "?";
      i += length;
    }
  }
  bytes_ += "\r\n";
}

bool WriteOutput(FileSystem& fs, const std::string& path, const TextOutput& file, Report& report) {
  if (const FileResult written = fs.WriteFile(path, file.Bytes()); !written.Ok()) {
    report.errors.push_back({Problem::Kind::NotWritten, path, written.reason});
    return false;
  }
  if (file.FirstUnencodableLine() > 0) {
    report.warnings.push_back(
        {Problem::Kind::UnencodableLine, path, "", "", static_cast<size_t>(file.FirstUnencodableLine())});
  }
  return true;
}

bool HasPageHead(std::string_view bytes, std::span<const char* const> lines) {
  if (!bytes.starts_with("<html>\r\n<head><title>")) return false;
  std::string expected;
  // The given lines must stand as one unbroken block of CR LF lines, somewhere after the title
  // start.
  for (const char* line : lines) expected += std::string(line) + "\r\n";
  return bytes.find(expected) != std::string_view::npos;
}

OwnFile FixedFile(const char* name, std::string_view bytes) {
  // Reading one byte more than `bytes` lets a longer file fail: for "ab" up to 3 bytes are read,
  // so a file holding "abc" differs. Only the view is captured, so `bytes` must outlive the
  // OwnFile.
  return {name, bytes.size() + 1, [bytes](std::string_view head) { return head == bytes; }};
}

std::vector<std::string> ForeignFiles(FileSystem& fs, const std::string& Verzeichnis, std::span<const OwnFile> files) {
  std::vector<std::string> foreign;
  for (const OwnFile& file : files) {
    std::string head;
    const FileResult read = fs.ReadFileHead(Verzeichnis + "\\" + file.name, file.atMost, head);
    // An absent file holds nothing of the user's that could be lost.
    if (read.status == FileResult::Status::NotFound) continue;
    if (!read.Ok() || !file.ours(head)) foreign.push_back(file.name);
  }
  return foreign;
}

}  // namespace quillmora
