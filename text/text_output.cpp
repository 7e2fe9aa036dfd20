#include "text/text_output.h"

#include <algorithm>

#include "text/path.h"

namespace quillmora {

void TextOutput::Zeile(std::string_view utf8) {
  ++zeilen_;
  if (auto bytes = Encode(utf8, codepage_)) {
    bytes_ += *bytes;
  } else {
    // Keep the line's place and length readable; the caller reports the file as not faithfully written.
    if (ersteUnkodierbareZeile_ == 0) ersteUnkodierbareZeile_ = zeilen_;
    for (size_t i = 0; i < utf8.size();) {
      const std::string_view rest = utf8.substr(i);
      size_t laenge = 1;
      const auto b = static_cast<unsigned char>(rest[0]);
      if (b >= 0xC0) laenge = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      laenge = std::min(laenge, rest.size());
      auto zeichen = Encode(rest.substr(0, laenge), codepage_);
      bytes_ += zeichen ? *zeichen : "?";
      i += laenge;
    }
  }
  bytes_ += "\r\n";
}

bool WriteOutput(FileSystem& fs, const std::string& pfad, const TextOutput& datei, Report& bericht) {
  if (const FileResult written = fs.WriteFile(pfad, datei.Bytes()); !written.Ok()) {
    bericht.errors.push_back({Problem::Kind::NotWritten, pfad, written.reason});
    return false;
  }
  if (datei.FirstUnencodableLine() > 0) {
    bericht.warnings.push_back(
        {Problem::Kind::UnencodableLine, pfad, "", "", static_cast<size_t>(datei.FirstUnencodableLine())});
  }
  return true;
}

bool HasPageHead(std::string_view bytes, std::span<const char* const> zeilen) {
  if (!bytes.starts_with("<html>\r\n<head><title>")) return false;
  std::string kopf;
  for (const char* zeile : zeilen) kopf += std::string(zeile) + "\r\n";
  return bytes.find(kopf) != std::string_view::npos;
}

OwnFile FixedFile(const char* name, std::string_view bytes) {
  return {name, bytes.size() + 1, [bytes](std::string_view head) { return head == bytes; }};
}

std::vector<std::string> ForeignFiles(FileSystem& fs, const std::string& Verzeichnis, std::span<const OwnFile> files) {
  std::vector<std::string> foreign;
  for (const OwnFile& file : files) {
    std::string head;
    const FileResult read = fs.ReadFileHead(Verzeichnis + "\\" + file.name, file.atMost, head);
    if (read.status == FileResult::Status::NotFound) continue;
    if (!read.Ok() || !file.ours(head)) foreign.push_back(file.name);
  }
  return foreign;
}

}  // namespace quillmora
