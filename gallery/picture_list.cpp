#include "gallery/picture_list.h"

#include <algorithm>
#include <optional>
#include <set>

#include "text/codepage.h"
#include "text/control_characters.h"
#include "text/path.h"
#include "text/replace_text.h"
#include "text/wildcard.h"

namespace quillmora {
namespace {

constexpr const char* kDerivedPatterns[] = {"*_t.jpg", "*_c.jpg", "*_a.jpg"};

// A combining accent (U+0300 to U+036F, the bytes CC 80 to CD AF): the name is written decomposed, as some systems
// store "ü" as "u" and the accent.
bool HasDecomposedAccents(std::string_view name) {
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    const auto next = static_cast<unsigned char>(name[i + 1]);
    if ((b == 0xCC && next >= 0x80) || (b == 0xCD && next >= 0x80 && next <= 0xAF)) return true;
  }
  return false;
}

// Why the pages or the script could not name the file, or nothing. Each has its own code page: a name one of them
// cannot hold would name a file that does not exist. A double quote or a backslash (neither can stand in a
// Windows name) would end the script's quoted file argument or split the name in two, and a control character
// (CR, LF ...) would end the script's line, so that the rest of the name runs as a command of its own.
std::optional<Problem::Kind> WhyUnnameable(const std::string& name) {
  if (HasControlCharacters(name)) return Problem::Kind::ControlCharacterName;
  if (name.find_first_of("\"\\") != std::string::npos) return Problem::Kind::QuoteInName;
  if (Encode(name, Codepage::Windows1252) && Encode(name, Codepage::Cp850)) return std::nullopt;
  // The script's code page has no combining accents, and what it carries names the composed form, which is
  // another file: the name has to be composed on disk.
  if (HasDecomposedAccents(name)) return Problem::Kind::DecomposedName;
  return Problem::Kind::UnnameablePicture;
}

}  // namespace

bool IsDerivedPicture(std::string_view name) {
  return std::any_of(std::begin(kDerivedPatterns), std::end(kDerivedPatterns),
                     [&](const char* pattern) { return MatchesWildcard(name, pattern); });
}

void DeleteDerivedPictures(FileSystem& fs, const std::string& Verzeichnis, const std::vector<std::string>& kept,
                           Report& report) {
  std::vector<std::string> stayed;
  const auto collect = [&stayed](std::vector<std::string> errors) {
    for (std::string& error : errors) stayed.push_back(std::move(error));
  };
  if (kept.empty()) {
    for (const char* pattern : kDerivedPatterns) collect(fs.DeleteMatching(Verzeichnis + "\\" + pattern));
  } else {
    // One listing for the three patterns: a library's rerun lists thousands of folders. A folder that cannot be
    // listed is reported when the pictures are listed.
    std::vector<std::string> names;
    static_cast<void>(fs.List(Verzeichnis + "\\*", false, names));
    const std::set<std::string> keep(kept.begin(), kept.end());
    for (const std::string& name : names) {
      if (!IsDerivedPicture(name) || keep.contains(name)) continue;
      const std::string path = Verzeichnis + "\\" + name;
      fs.Remove(path);
      // Only a deletion by pattern says why a file stays. A name that matches others as a pattern (letter case,
      // "*", "?") may take a kept one along: the conversion then makes that one again, as it would have.
      if (fs.Exists(path)) collect(fs.DeleteMatching(path));
    }
  }
  // One line for all of them: they usually stay for one reason (read-only files, a folder of someone else's).
  if (stayed.empty()) return;
  // The file system says "name: reason".
  const std::string& first = stayed.front();
  const size_t colon = first.find(": ");
  report.errors.push_back({Problem::Kind::DerivedKept, Verzeichnis,
                           colon == std::string::npos ? "" : first.substr(colon + 2), first.substr(0, colon),
                           stayed.size()});
}

void FillList(FileSystem& fs, const std::string& Verzeichnis, Bilderliste& pictures, Report& report) {
  std::vector<std::string> names;
  if (const FileResult listed = fs.List(Verzeichnis + "\\*.jpg", false, names); !listed.Ok()) {
    report.errors.push_back({Problem::Kind::NotListed, Verzeichnis, listed.reason});
  }
  int16_t count = 0;
  std::vector<std::string> noRoom;
  for (const std::string& name : names) {
    // A derived picture that could not be deleted is no picture of the user's: listing it would make a_t_t.jpg.
    if (IsDerivedPicture(name)) continue;
    if (const auto reason = WhyUnnameable(name)) {
      report.warnings.push_back({*reason, "", "", name});
    } else if (count == Bilderliste::kCapacity) {
      noRoom.push_back(name);
    } else {
      pictures.names[++count] = name;
    }
  }
  if (!noRoom.empty()) {
    report.warnings.push_back({Problem::Kind::TooManyPictures, "", "", noRoom.front(), noRoom.size(),
                               static_cast<size_t>(Bilderliste::kCapacity)});
  }
  // Windows lists "x.jpeg" for "*.jpg" as well when its short name ends in ".JPG": such a file is a picture.
  std::vector<std::string> jpeg;
  // A folder that cannot be listed is reported above already.
  static_cast<void>(fs.List(Verzeichnis + "\\*.jpeg", false, jpeg));
  std::erase_if(jpeg, [&](const std::string& name) { return std::ranges::find(names, name) != names.end(); });
  if (!jpeg.empty()) {
    report.warnings.push_back({Problem::Kind::JpegLeftOut, "", "", jpeg.front(), jpeg.size()});
  }
  pictures.count = count;
}

void DatSort(Bilderliste& pictures) {
  // std::string compares its characters as unsigned bytes: "Z" before "a", "é" after both.
  std::sort(pictures.names.begin() + 1, pictures.names.begin() + 1 + pictures.count);
}

std::string DerivedName(std::string_view name, std::string_view ersatz) {
  return TextErsetzen(name, ".", ersatz, Compare::Bytes);
}

}  // namespace quillmora
