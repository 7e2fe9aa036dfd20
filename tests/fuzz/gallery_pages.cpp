// A whole gallery run over fuzzed picture names, folder and copyright on the fake file system. The script it
// writes, read back by the runner's line parser, reads each listed picture and writes each of its derived files
// exactly once, all in the folder; the pages have the markup of a run over plain names, and each of their links
// names its file as a browser reads it.
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "../fake_file_system.h"
#include "fuzzer-common.h"
#include "gallery/gallery_run.h"
#include "runner/script_line.h"
#include "text/codepage.h"

using namespace quillmora;
using fuzz::Show;

namespace {

constexpr size_t kNames = 12;

struct RunOf {
  FakeFileSystem fs;
  std::unique_ptr<Bilderliste> list = std::make_unique<Bilderliste>();
  GalleryResult result;
};

std::unique_ptr<RunOf> RunGallery(const GalleryFields& fields, const std::vector<std::string>& names) {
  auto run = std::make_unique<RunOf>();
  run->fs.AddFolder(fields.Verzeichnis);
  for (const std::string& name : names) run->fs.AddFile(fields.Verzeichnis + "\\" + name, "jpeg");
  RecordingStarter starter;
  run->result = GalleryRun(run->fs, starter, fields, *run->list);
  return run;
}

// The script's lines as the runner reads them: decoded, cut at LF, every CR dropped.
std::vector<std::string> ScriptLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream stream(Decode(bytes, Codepage::Cp850));
  std::string line;
  while (std::getline(stream, line)) {
    std::erase(line, '\r');
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// What shapes a page: tags, attribute quotes and lines.
std::string Shape(const std::string& page) {
  std::string shape;
  for (const char c : page) {
    if (std::string_view("<>\"'\r\n").find(c) != std::string_view::npos) shape += c;
  }
  return shape;
}

// The file a link names as a browser reads it: blanks around it trimmed, a scheme ("png:") making it no file of
// the folder, "./" naming the page's own folder.
std::string BrowserReads(std::string_view url) {
  constexpr std::string_view kLeer = " \t\n\r\f";
  url.remove_prefix(std::min(url.size(), url.find_first_not_of(kLeer)));
  url = url.substr(0, url.find_last_not_of(kLeer) + 1);
  const size_t schema = url.find_first_of(":/?#");
  if (schema != std::string_view::npos && url[schema] == ':')
    return "<the scheme " + std::string(url.substr(0, schema)) + ">";
  if (url.starts_with("./")) url.remove_prefix(2);
  return fuzz::PercentRead(url);
}

// The texts between `anfang` and the next `"`, in page order.
std::vector<std::string> Values(const std::string& page, std::string_view start) {
  std::vector<std::string> values;
  for (size_t place = page.find(start); place != std::string::npos; place = page.find(start, place)) {
    place += start.size();
    const size_t end = page.find('"', place);
    values.push_back(page.substr(place, end - place));
  }
  return values;
}

// Each thumbnail in index.htm and each entry of the viewer's list names the derived file of its picture.
void CheckLinks(const RunOf& run, const GalleryFields& fields) {
  const Bilderliste& list = *run.list;
  const std::string replacement = fields.Anpassen ? "_a." : fields.CopyrightTxt.empty() ? "" : "_c.";
  const std::string index = Decode(run.fs.Bytes(fields.Verzeichnis + "/index.htm"), Codepage::Windows1252);
  const std::string picture = Decode(run.fs.Bytes(fields.Verzeichnis + "/picture.htm"), Codepage::Windows1252);
  const std::vector<std::string> pictures = Values(index, "<img src=\"");
  // The list's entries: one a line from "BildListe = new Array(" on, each in quotes.
  std::vector<std::string> entries = Values(picture.substr(picture.find("new Array(")), "\n\"");
  entries.resize(std::min<size_t>(entries.size(), list.count));
  FUZZ_CHECK(pictures.size() == static_cast<size_t>(list.count) && entries.size() == pictures.size(),
             "thumbnails or viewer entries missing");
  for (int p = 1; p <= list.count; ++p) {
    const std::string& name = list.names[p];
    const std::string thumbnail = DerivedName(name, "_t.");
    const std::string copy = replacement.empty() ? name : DerivedName(name, replacement);
    FUZZ_CHECK(BrowserReads(pictures[p - 1]) == thumbnail, Show(name) + ": the thumbnail's link " +
                                                               Show(pictures[p - 1]) + " names " +
                                                               Show(BrowserReads(pictures[p - 1])));
    FUZZ_CHECK(BrowserReads(entries[p - 1]) == copy, Show(name) + ": the viewer's entry " + Show(entries[p - 1]) +
                                                         " names " + Show(BrowserReads(entries[p - 1])));
  }
}

void CheckScript(const RunOf& run, const GalleryFields& fields, size_t linesPerPicture) {
  const std::string folder = FakeFileSystem::Normal(fields.Verzeichnis);
  LineContext context;
  context.variable = [](const std::string& name) -> std::optional<std::string> {
    if (name == "SystemRoot") return "C:\\Windows";
    return std::nullopt;
  };
  // The runner's own check of a line's folder is by file identity; here it is the folder's text.
  context.workingFolder = folder;
  context.sameFolder = [&](const std::string& linesFolder) { return FakeFileSystem::Normal(linesFolder) == folder; };
  context.arialSubstitute = [] { return std::string("/usr/share/fonts/arial.ttf"); };

  std::map<std::string, int> read, written;
  for (const std::string& line : ScriptLines(run.fs.Bytes(folder + "/wizard.bat"))) {
    const ScriptLine command = ParseScriptLine(line, context);
    FUZZ_CHECK(command.kind == ScriptLine::Kind::Call,
               "the folder " + Show(fields.Verzeichnis) + " gave the line " + Show(line) + ": " + command.reason);
    ++read[FakeFileSystem::Normal(command.call.input)];
    ++written[FakeFileSystem::Normal(command.call.output)];
  }

  const Bilderliste& list = *run.list;
  std::map<std::string, int> pictures, derivedNames;
  for (int p = 1; p <= list.count; ++p) {
    const std::string& name = list.names[p];
    FUZZ_CHECK(run.fs.Exists(folder + "/" + name), "listed but not in the folder: " + Show(name));
    pictures[FakeFileSystem::Normal(folder + "/" + name)] = static_cast<int>(linesPerPicture);
    for (const char* replacement : {"_t.", "_a.", "_c."}) {
      derivedNames[FakeFileSystem::Normal(folder + "/" + DerivedName(name, replacement))] = 0;
    }
  }
  for (const auto& [file, count] : read) {
    FUZZ_CHECK(pictures.count(file) && pictures.at(file) == count,
               "the script reads " + Show(file) + " " + std::to_string(count) + " times; the folder is " +
                   Show(fields.Verzeichnis));
  }
  FUZZ_CHECK(read.size() == pictures.size(), "listed pictures missing from the script");
  for (const auto& [file, count] : written) {
    FUZZ_CHECK(count == 1 && derivedNames.count(file), "the script writes " + Show(file) + " " + std::to_string(count) +
                                                           " times; the folder is " + Show(fields.Verzeichnis));
  }
  FUZZ_CHECK(written.size() == pictures.size() * linesPerPicture, "derived files missing from the script");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2000) return 0;
  // A byte of choices, then copyright, folder and picture names as fields; every name gets ".jpg" so it is listed.
  auto parts = fuzz::Fields(fuzz::Text(data + 1, size - 1), 2 + kNames);
  GalleryFields fields;
  fields.Anpassen = data[0] & 1;
  fields.CopyrightTxt = data[0] & 2 ? parts[0] : "";
  fields.fourThree = !(data[0] & 4);
  fields.Spalten = std::to_string(data[0] >> 4);
  fields.Verzeichnis = "/" + parts[1];
  std::vector<std::string> names, plain;
  for (size_t i = 2; i < parts.size(); ++i) {
    const std::string& name = parts[i];
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) continue;
    names.push_back(name + ".jpg");
  }
  const auto run = RunGallery(fields, names);
  if (run->result.settingsError || !run->fs.Exists(fields.Verzeichnis + "/wizard.bat")) return 0;

  const bool copy = fields.Anpassen || !fields.CopyrightTxt.empty();
  CheckScript(*run, fields, copy ? 2 : 1);
  CheckLinks(*run, fields);

  // The same run over as many plain names gives pages of the same shape: no name adds markup or lines.
  for (int p = 1; p <= run->list->count; ++p) plain.push_back("n" + std::to_string(p) + ".jpg");
  const auto reference = RunGallery(fields, plain);
  for (const char* page : {"/index.htm", "/picture.htm"}) {
    const std::string bytes = run->fs.Bytes(fields.Verzeichnis + page);
    FUZZ_CHECK(
        Shape(bytes) == Shape(reference->fs.Bytes(fields.Verzeichnis + page)),
        std::string(page) + " changes shape with the names, the first listed being " + Show(run->list->names[1]));
  }
  return 0;
}
