/*
 * Reads and writes a gallery folder's record as tab-separated text: a format line, one "P" line
 * per photo, one "O" line per output, and a closing check line that hashes every byte before it.
 * FormatDerivedRecord leaves out entries that could not read back as themselves, and
 * ParseDerivedRecord refuses the whole record on a wrong check line, a wrong first line, an
 * unknown line or a duplicate name. WriteDerivedRecord writes a temporary file of its own and
 * renames it over the record; ReadDerivedRecord turns any failure into an empty record.
 * UnchangedDerivedPictures joins these with each output's current file identity.
 */
#include "runner/derived_record.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "gallery/picture_list.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/machine.h"
#include "platform/regular_file.h"
#include "runner/content_hash.h"

namespace quillmora {
namespace {

// The parser compares the first line whole, so a record whose first line differs is refused
// entirely.
constexpr std::string_view kFirstLine = "quillmora derived pictures 1";
constexpr std::string_view kCheck = "check ";
// Far beyond a folder of 500 photos (about 300 KB); anything larger is no record of ours.
constexpr uint64_t kLargest = uint64_t{16} << 20;

// The view is four characters long so that the NUL counts; a C string would end before it. A tab,
// CR or LF in a field would split or end the line it is written on.
bool Writable(std::string_view field) { return field.find_first_of(std::string_view("\t\n\r\0", 4)) == field.npos; }

// A file name of the folder itself: no path, nothing that leads out of it.
bool PlainName(std::string_view name) {
  // A name with a separator, or "." or "..", could point outside the folder once joined to it.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == name.npos && Writable(name);
}

// A derived picture of the folder itself: the only files a rerun removes by the record, whatever else a damaged or
// forged one names.
bool DerivedPictureName(std::string_view name) { return PlainName(name) && IsDerivedPicture(name); }

// Splits at every tab and keeps empty fields, so "a\t\tb" gives three fields with an empty middle
// one, and an empty line gives one empty field: fields[0] always exists.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == line.npos ? line.npos : tab - start));
    if (tab == line.npos) return fields;
    start = tab + 1;
  }
}

// Only the whole text as decimal digits counts: "12x", "-1" and "" are refused, and a value past
// uint32 fails in from_chars as out of range.
std::optional<uint32_t> Number(std::string_view text) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Sixteen hex digits plus snprintf's closing NUL fill the 17 bytes exactly.
std::string CheckLine(std::string_view body) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(CheckHash(body)));
  return std::string(kCheck) + hex + "\n";
}

// "P", name, identity, hash, format, width, height, quarter turned, progressive, component share; width 0: no
// header.
bool ParsePhoto(const std::vector<std::string_view>& fields, DerivedRecord& record) {
  // Ten fields: the line's tag, name, identity, hash, format, width, height and three header
  // numbers; an empty identity or hash is refused as the writer never makes one.
  if (fields.size() != 10 || !PlainName(fields[1]) || fields[2].empty() || fields[3].empty()) return false;
  const std::optional<uint32_t> format = Number(fields[4]), width = Number(fields[5]), height = Number(fields[6]),
                                quarter = Number(fields[7]), progressive = Number(fields[8]), share = Number(fields[9]);
  if (!format || !width || !height || !quarter || !progressive || !share) return false;
  // The format must lie in the numeric range Jpeg to WebP; both flags must be 0 or 1.
  if (*format < static_cast<uint32_t>(PictureFormat::Jpeg) || *format > static_cast<uint32_t>(PictureFormat::WebP) ||
      *quarter > 1 || *progressive > 1) {
    return false;
  }
  DerivedRecord::Photo photo{std::string(fields[2]), std::string(fields[3]), static_cast<PictureFormat>(*format), {}};
  // Width 0 marks a photo without a header; a width with height 0, or a header on anything but a
  // JPEG, is refused.
  if (*width > 0) {
    if (*height == 0 || photo.format != PictureFormat::Jpeg) return false;
    photo.header = JpegHeader{{*width, *height}, *quarter == 1, *progressive == 1, *share};
  }
  // A second line with the same name makes emplace fail, and the whole record with it.
  return record.photos.emplace(fields[1], std::move(photo)).second;
}

}  // namespace

std::string FormatDerivedRecord(const DerivedRecord& record) {
  std::string bytes = std::string(kFirstLine) + "\n";
  for (const auto& [name, photo] : record.photos) {
    // Entries left out here are the ones that could not be written as one line of fields or would
    // fail ParseDerivedRecord's checks.
    if (!PlainName(name) || !Writable(photo.identity) || !Writable(photo.hash) || photo.identity.empty() ||
        photo.hash.empty() || photo.format == PictureFormat::None) {
      continue;
    }
    // A photo without a header writes a default-made header's fields in their place.
    const JpegHeader header = photo.header.value_or(JpegHeader{});
    bytes += "P\t" + name + "\t" + photo.identity + "\t" + photo.hash + "\t" +
             std::to_string(static_cast<int>(photo.format)) + "\t" + std::to_string(header.size.width) + "\t" +
             std::to_string(header.size.height) + "\t" + (header.quarterTurned ? "1" : "0") + "\t" +
             (header.progressive ? "1" : "0") + "\t" + std::to_string(header.componentShare) + "\n";
  }
  for (const auto& [name, output] : record.outputs) {
    if (!DerivedPictureName(name) || !Writable(output.key) || !Writable(output.identity) || output.key.empty() ||
        output.identity.empty()) {
      continue;
    }
    bytes += "O\t" + name + "\t" + output.key + "\t" + output.identity + "\n";
  }
  // The check covers the format line and every entry line, so any change to them shows on reading.
  return bytes + CheckLine(bytes);
}

std::optional<DerivedRecord> ParseDerivedRecord(std::string_view bytes) {
  // The check line closes the record: one cut short or changed anywhere is not taken.
  if (!bytes.ends_with('\n')) return std::nullopt;
  // Searching from size-2 passes over the final newline to the one that ends the body: for
  // "A\ncheck X\n" it finds 1, and the body is "A\n".
  const size_t lastStart = bytes.rfind('\n', bytes.size() - 2);
  // A single line is a check line with nothing before it, which is no record.
  if (lastStart == bytes.npos) return std::nullopt;
  const std::string_view body = bytes.substr(0, lastStart + 1);
  if (bytes.substr(lastStart + 1) != CheckLine(body)) return std::nullopt;
  // A field with a CR or a NUL is none the writer makes: such a record would not read back as itself.
  if (body.find_first_of(std::string_view("\r\0", 2)) != body.npos) return std::nullopt;

  DerivedRecord record;
  size_t start = 0;
  bool first = true;
  // The body ends in a newline, so each find stops at a line end inside it.
  while (start < body.size()) {
    const size_t end = body.find('\n', start);
    const std::string_view line = body.substr(start, end - start);
    start = end + 1;
    if (first) {
      if (line != kFirstLine) return std::nullopt;
      first = false;
      continue;
    }
    const std::vector<std::string_view> fields = Fields(line);
    if (fields[0] == "P") {
      if (!ParsePhoto(fields, record)) return std::nullopt;
    } else if (fields[0] == "O") {
      if (fields.size() != 4 || !DerivedPictureName(fields[1]) || fields[2].empty() || fields[3].empty())
        return std::nullopt;
      if (!record.outputs.emplace(fields[1], DerivedRecord::Output{std::string(fields[2]), std::string(fields[3])})
               .second) {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  }
  if (first) return std::nullopt;
  return record;
}

std::string DefaultDerivedRecordFolder() {
  const std::string state = StateFolder();
  return state.empty() ? "" : state + (WindowsPaths() ? "\\derived" : "/derived");
}

std::string DerivedRecordPath(const std::string& recordFolder, const std::string& nativeFolder) {
  const std::string identity = FolderIdentity(nativeFolder);
  if (recordFolder.empty() || identity.empty()) return "";
  return recordFolder + (WindowsPaths() ? "\\" : "/") + identity + ".txt";
}

DerivedRecord ReadDerivedRecord(const std::string& path) {
  RegularFile file(path);
  const uint64_t size = file.Size();
  // An empty file, one over 16 MiB, or one that cannot be opened reads as an empty record; so does
  // a short read below.
  if (!file.Open() || size == 0 || size > kLargest) return {};
  std::string bytes(size, '\0');
  if (file.ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) return {};
  return ParseDerivedRecord(bytes).value_or(DerivedRecord{});
}

std::string WriteDerivedRecord(const std::string& path, const DerivedRecord& record) {
  // With nothing to keep, the file is removed instead of written.
  if (record.photos.empty() && record.outputs.empty()) {
    Remove(path);
    return "";
  }
  const size_t separator = path.find_last_of(WindowsPaths() ? "\\/" : "/");
  std::error_code error;
  const std::string folder = path.substr(0, separator);
  // Built from a u8string, the path takes the bytes as UTF-8 on Windows as well.
  std::filesystem::create_directories(std::filesystem::path(std::u8string(folder.begin(), folder.end())), error);
  if (error) return error.message();
  // A name of its own, so that no other run's temporary is written into or renamed in its place.
  const std::string temporary =
      path + ".tmp-" + std::to_string(OwnProcessId()) + "-" + std::to_string(std::random_device{}());
  if (std::string reason = WriteNewFile(temporary, FormatDerivedRecord(record)); !reason.empty()) return reason;
  // A failed rename removes the temporary, so no half-kept file remains beside the record.
  if (std::string reason = Rename(temporary, path); !reason.empty()) {
    Remove(temporary);
    return reason;
  }
  return "";
}

std::vector<std::string> UnchangedDerivedPictures(const std::string& recordFolder, const std::string& nativeFolder) {
  std::vector<std::string> names;
  const std::string path = DerivedRecordPath(recordFolder, nativeFolder);
  if (path.empty()) return names;
  const std::string separator = WindowsPaths() ? "\\" : "/";
  for (const auto& [name, output] : ReadDerivedRecord(path).outputs) {
    // Only a file whose identity still equals the one recorded just after it was made counts as
    // unchanged.
    if (FileIdentity(nativeFolder + separator + name) == output.identity) names.push_back(name);
  }
  return names;
}

}  // namespace quillmora
