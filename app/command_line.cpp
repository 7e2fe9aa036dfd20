/*
 * Runs the command line: `RunCommandLine` dispatches "gallery", "overview", "library" and
 * "run-script" to their handlers. Each command splits its arguments with `SplitArguments`, reads
 * the gallery settings through `TakeGallerySetting`, and calls `Refuse` on the folder's concerns
 * before writing anything unless --force is given. Report problems become one-line texts through
 * `ProblemText` and go to stderr through `Tell`, while the path of a page written by the run goes
 * to stdout. The library command plans the subfolders, writes every gallery with a non-starting
 * starter, runs all the scripts together with one progress line, and writes the overview last.
 * Exit statuses are 0 for success, 1 for a failure, a refusal or a superseded run, and 2 for a
 * usage or settings error.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "app/console/console.h"
#include "app/form/conversion_starter.h"
#include "app/form/form_checks.h"
#include "app/form/form_runs.h"
#include "gallery/gallery_run.h"
#include "library/library_run.h"
#include "platform/machine.h"
#include "platform/real_file_system.h"
#include "platform/stop_request.h"
#include "runner/folder_ownership.h"
#include "runner/script_starters.h"
#include "text/escape_controls.h"
#include "text/path.h"
#include "text/version_text.h"
#if defined(QUILLMORA_WITH_QT) && !defined(_WIN32)
#include "app/progress/run_script_with_window.h"
#endif

namespace quillmora {
namespace {

// Printed after every usage error and by --help; its option lists must match what the
// SplitArguments calls below accept.
constexpr const char* kUsage =
    "Usage:\n"
    "  quillmora [FOLDER]                 open the main window (showing FOLDER, an existing folder)\n"
    "  quillmora gallery FOLDER [options] make a gallery of FOLDER's *.jpg pictures (what \"Start\" does)\n"
    "      --title TEXT       page title (default \"Meine Bilder\")\n"
    "      --columns TEXT     thumbnails per row (default 5)\n"
    "      --width TEXT       picture width in pixels (default 640)\n"
    "      --ratio 4:3|3:2    picture ratio (default 4:3)\n"
    "      --resize           resize the pictures to the width (\"Anpassen\")\n"
    "      --copyright TEXT   stamp this text onto the pictures\n"
    "      --no-convert       write the pages and the script, but do not run the conversion\n"
    "      --no-wait          start the conversion in a process of its own and return at once\n"
    "      --no-cache         convert every picture again, neither using nor filling the conversion cache\n"
    "      --force            overwrite an index.htm that is no gallery of QuillMora's and other files it did\n"
    "                         not write (picture.htm, wizard.bat, the GIFs), write into a folder without JPEG\n"
    "                         pictures\n"
    "  quillmora overview FOLDER [--title TEXT] [--force]\n"
    "                                     link every subfolder's gallery on one page (what \"Uebersicht\" does)\n"
    "  quillmora library FOLDER [options] make the gallery of every subfolder of FOLDER with *.jpg pictures\n"
    "                                     (keeping a gallery's title, else the folder's name), then their overview\n"
    "      --title TEXT       the overview's title (default \"Meine Bilder\")\n"
    "      --columns, --width, --ratio, --resize, --copyright, --no-convert, --no-cache\n"
    "                         for every gallery, as for gallery\n"
    "      --force            make galleries where a subfolder holds files QuillMora did not write, and overwrite\n"
    "                         an index.htm in FOLDER that is no overview of QuillMora's\n"
    "  quillmora --help | --version\n";

// Prints the escaped message and then the usage text, and returns 2, the usage status.
int UsageError(const std::string& text) {
  std::fprintf(stderr, "quillmora: %s\n%s", EscapeControls(text).c_str(), kUsage);
  return 2;
}

// The command line's own names for the window's fields.
std::string Option(const std::string& field) {
  if (field == "Spalten") return "--columns";
  if (field == "Bildbreite") return "--width";
  if (field == "CopyrightTxt") return "--copyright";
  if (field == "Verzeichnis") return "FOLDER";
  // A field with no option of its own, such as Seitentitel, is shown under its field name.
  return field;
}

// The text that follows the quoted value in SettingsErrorStatus; TooSmall reads errors.minimum, so
// a minimum of 1 gives "is below 1".
std::string Reason(const SettingsError& errors) {
  using G = SettingsError::Reason;
  switch (errors.reason) {
    case G::NotANumber: return "is not a number";
    case G::OutOfRange: return "is not between -32768 and 32767";
    case G::TooSmall: return "is below " + std::to_string(errors.minimum);
    case G::DoubleQuote: return "must not contain a double quote (\")";
    case G::NotEncodable: return "holds characters the conversion script cannot write (code page 850)";
    case G::ControlCharacters: return "must not contain control characters (line breaks, tabs and the like)";
    case G::Sign: return "must not begin with - or + (the conversion would read it as an option)";
    case G::DotPart: return "holds . or .. as a folder part (name the folder without them)";
    case G::Empty: return "is empty";
  }
  // Reached only for a value outside the listed reasons.
  return "";
}

// For example, field Bildbreite with text "abc" and NotANumber prints "--width: 'abc' is not a
// number (field Bildbreite)". Always returns 2.
int SettingsErrorStatus(const SettingsError& errors) {
  std::fprintf(stderr, "quillmora: %s: '%s' %s (field %s)\n", Option(errors.field).c_str(),
               EscapeControls(errors.text).c_str(), Reason(errors).c_str(), errors.field.c_str());
  return 2;
}

// Why the run would overwrite or write what the user may not want, for the command line (the window asks instead):
// the file or folder and the reason, one line each.
std::vector<std::string> ConcernTexts(const Concern& concern, const std::string& folder) {
  // Each line starts with the native path of folder\name; for example, folder C:\Bilder and name
  // index.htm give "C:\Bilder\index.htm: not overwritten: " followed by the reason.
  const auto notOverwritten = [&folder](const std::string& name) {
    return NativePath(folder + "\\" + name) + ": not overwritten: ";
  };
  switch (concern.kind) {
    case Concern::OverwritesForeignPage: return {notOverwritten("index.htm") + "QuillMora did not write it"};
    case Concern::OverwritesGallery: return {notOverwritten("index.htm") + "it is a gallery, not an overview"};
    case Concern::OverwritesOverview: return {notOverwritten("index.htm") + "it is an overview, not a gallery"};
    // One line per listed file, so a concern with an empty file list adds no line.
    case Concern::OverwritesForeignFiles: {
      std::vector<std::string> texts;
      for (const std::string& file : concern.files)
        texts.push_back(notOverwritten(file) + "QuillMora did not write it");
      return texts;
    }
    case Concern::NoPictures: return {NativePath(folder) + ": no JPEG pictures (*.jpg): no gallery written"};
  }
  // Reached only for a kind outside the listed cases.
  return {};
}

// Names every concern and returns 1 when there is one and --force was not given.
int Refuse(const std::vector<Concern>& concerns, const std::string& folder, bool force) {
  // Returning 0 lets callers write `if (const int refused = Refuse(...)) return refused;` and go
  // on otherwise.
  if (force || concerns.empty()) return 0;
  for (const Concern& concern : concerns) {
    for (const std::string& text : ConcernTexts(concern, folder)) {
      std::fprintf(stderr, "quillmora: %s\n", EscapeControls(text).c_str());
    }
  }
  std::fprintf(stderr, "quillmora: --force writes anyway\n");
  return 1;
}

// A problem of a run in the command line's words: the file or folder, then what happened and the system's reason.
std::string ProblemText(const Problem& problem) {
  using K = Problem::Kind;
  // count and limit are converted for every kind, although only some texts use them.
  const std::string path = NativePath(problem.path);
  const std::string count = std::to_string(problem.count);
  const std::string limit = std::to_string(problem.limit);
  switch (problem.kind) {
    case K::NotWritten:
    case K::NotListed:
    // These three kinds carry the system's reason and need no wording of their own.
    case K::FolderNotTaken: return path + ": " + problem.reason;
    case K::UnencodableLine:
      return path + ": line " + count + " holds characters its code page cannot hold; they are written as \"?\"";
    case K::FolderNotReadable: return path + ": the folder cannot be read: " + problem.reason;
    case K::FolderNotWritable: return path + ": the folder cannot be written: " + problem.reason;
    case K::EarlierConversion: return path + ": the earlier conversion did not end: " + problem.reason;
    case K::ScriptNotWritten: return path + ": not started, this run could not write it";
    case K::ScriptNotStarted: return path + ": not started: " + problem.reason;
    case K::DerivedKept:
      // For example, count 3 with name a.jpg and an empty reason gives "<path>: 3 pictures of an
      // earlier run could not be deleted, first a.jpg".
      return path + ": " + count + " pictures of an earlier run could not be deleted, first " + problem.name +
             (problem.reason.empty() ? "" : ": " + problem.reason);
    // Kinds about a single file start with problem.name instead of the path.
    case K::ControlCharacterName: return problem.name + ": left out, its name holds a control character";
    case K::QuoteInName: return problem.name + ": left out, its name holds a \" or a \\";
    case K::DecomposedName:
      return problem.name + ": left out, its accents are stored decomposed; rename it to make it a picture";
    case K::UnnameablePicture: return problem.name + ": left out, the gallery's pages cannot name this file";
    case K::TooManyPictures:
      return count + " pictures left out from " + problem.name + " on: a gallery holds at most " + limit;
    case K::JpegLeftOut:
      // A count of 1 gives the singular: "1 picture ending in .jpeg left out, first X.jpeg: ...".
      return count + (problem.count == 1 ? " picture" : " pictures") + " ending in .jpeg left out, first " +
             problem.name + ": a gallery takes .jpg files only";
    case K::SubfolderUnreadable: return path + ": " + problem.reason + " (left out of the overview)";
    case K::UnnameableSubfolder: return path + ": left out of the overview, the page cannot name this folder";
    case K::ThumbnailsNotListed: return path + ": " + problem.reason + " (no thumbnails shown)";
    case K::TooManySubfolders: return count + " subfolders left out: an overview holds at most " + limit;
    case K::UnnameableFolder:
      return path +
             ": no gallery made, the conversion script cannot name this folder (\", control characters, a "
             "leading - or +, or characters outside code page 850)";
    case K::NotInOverview: return path + ": gallery made, but the overview lists no folder with a dot in its name";
    case K::NoFolder: return "Verzeichnis: no folder given";
    case K::Fault: break;
  }
  // Fault, and any kind outside the switch, ends here: the reason alone when there is no path,
  // otherwise "path: reason".
  return problem.path.empty() ? problem.reason : path + ": " + problem.reason;
}

// The run's warnings, then its failures, each with those the conversion adds in its own words. 1 when one failed.
int Tell(const Report& report, const std::vector<std::string>& moreWarnings = {},
         const std::vector<std::string>& moreFailures = {}) {
  // Warnings get a "warning:" prefix, failures none; both are escaped.
  const auto warn = [](const std::string& text) {
    std::fprintf(stderr, "quillmora: warning: %s\n", EscapeControls(text).c_str());
  };
  const auto fail = [](const std::string& text) {
    std::fprintf(stderr, "quillmora: %s\n", EscapeControls(text).c_str());
  };
  for (const Problem& warning : report.warnings) warn(ProblemText(warning));
  for (const std::string& warning : moreWarnings) warn(warning);
  for (const Problem& failure : report.errors) fail(ProblemText(failure));
  for (const std::string& failure : moreFailures) fail(failure);
  // Extra warnings never change the status, but any extra failure makes it 1 even when the report
  // succeeded.
  return report.Succeeded() && moreFailures.empty() ? 0 : 1;
}

// Takes the options and the one folder; "--name value" and "--name=value" both work, "--" ends the options.
struct Arguments {
  // Every argument that is not an option; the splitter accepts exactly one.
  std::vector<std::string> folder;
  // Options in the order given, with nullopt for flags; repeats are kept, so the last one wins in
  // the callers' loops.
  std::vector<std::pair<std::string, std::optional<std::string>>> options;
};

// Starts at argv[2] because argv[1] is the command, and returns an error text or nullopt. For
// example, "gallery Pics --width=800 --title X" gives folder {"Pics"} and options
// {("--width","800"),("--title","X")}. A single-dash word such as "-x" counts as a folder.
std::optional<std::string> SplitArguments(int argc, char** argv, const std::vector<std::string>& withValue,
                                          const std::vector<std::string>& withoutValue, Arguments& args) {
  bool onlyFolder = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (onlyFolder || !arg.starts_with("--")) {
      args.folder.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFolder = true;
      continue;
    }
    std::optional<std::string> value;
    // The split is at the first '=', so "--title=a=b" gives the value "a=b", and "--force=1" is
    // then refused as taking no value.
    if (const size_t equals = arg.find('='); equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    }
    if (std::find(withValue.begin(), withValue.end(), arg) != withValue.end()) {
      if (!value) {
        if (i + 1 >= argc) return arg + " needs a value";
        // The next argument is taken as it stands, so "--title --force" gives the title "--force".
        value = argv[++i];
      }
    } else if (std::find(withoutValue.begin(), withoutValue.end(), arg) != withoutValue.end()) {
      if (value) return arg + " takes no value";
    } else {
      return "unknown option " + arg;
    }
    args.options.emplace_back(arg, value);
  }
  // Checked after the loop, so a missing or extra folder is reported only after all the options
  // parsed.
  if (args.folder.size() != 1) return args.folder.empty() ? "FOLDER is missing" : "give one FOLDER only";
  return std::nullopt;
}

// The script may name only the folder itself, so "." and ".." are resolved here, where the working folder is known
// (`gallery .`, `gallery ../Pictures`); other folder texts stay as given.
std::string WithoutDotParts(const std::string& folder) {
  namespace fs = std::filesystem;
  // The bytes are read as UTF-8 so that non-ASCII folder names survive the round trip through
  // std::filesystem.
  const fs::path path(std::u8string(folder.begin(), folder.end()));
  const auto isDotPart = [](const fs::path& part) { return part == "." || part == ".."; };
  if (std::none_of(path.begin(), path.end(), isDotPart)) return folder;
  std::error_code errors;
  fs::path normal = fs::absolute(path, errors).lexically_normal();
  // When the working folder cannot be found, the text is kept and the settings check later reports
  // its dot part.
  if (errors) return folder;
  // For example, "." in /home/a normalizes to "/home/a/", whose empty filename is dropped to give
  // "/home/a"; a root such as "/" is kept.
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  const std::u8string text = normal.u8string();
  return std::string(text.begin(), text.end());
}

// Takes a gallery setting of the command line (--columns, --width, --copyright, --resize, --ratio) into `fields`;
// the usage error when its value cannot be one. Other options are the caller's.
std::optional<std::string> TakeGallerySetting(const std::string& name, const std::optional<std::string>& value,
                                              GalleryFields& fields) {
  // Dereferencing value holds for the gallery and library callers, whose withValue lists contain
  // these four names, so SplitArguments has given each of them a value.
  if (name == "--columns") fields.Spalten = *value;
  if (name == "--width") fields.Bildbreite = *value;
  if (name == "--copyright") fields.CopyrightTxt = *value;
  if (name == "--resize") fields.Anpassen = true;
  if (name == "--ratio") {
    if (*value != "4:3" && *value != "3:2") return "--ratio: '" + *value + "' is neither 4:3 nor 3:2";
    fields.fourThree = *value == "4:3";
  }
  return std::nullopt;
}

// Nothing is written until the options, the settings and the concerns have passed.
int GalleryCommand(int argc, char** argv) {
  Arguments args;
  if (auto errors = SplitArguments(argc, argv, {"--title", "--columns", "--width", "--ratio", "--copyright"},
                                   {"--resize", "--no-convert", "--no-wait", "--no-cache", "--force"}, args)) {
    return UsageError(*errors);
  }
  GalleryFields fields;
  fields.Verzeichnis = WithoutDotParts(args.folder[0]);
  enum class Conversion { Wait, NoWait, None } conversion = Conversion::Wait;
  bool cache = true;
  bool force = false;
  for (const auto& [name, value] : args.options) {
    if (name == "--force") force = true;
    // A bad --ratio returns 2 at once, before the file system is touched.
    if (const auto error = TakeGallerySetting(name, value, fields)) return UsageError(*error);
    if (name == "--title") fields.Seitentitel = *value;
    if (name == "--no-convert") conversion = Conversion::None;
    if (name == "--no-cache") cache = false;
    // --no-convert wins over --no-wait whatever their order, because --no-wait changes only Wait.
    if (name == "--no-wait" && conversion == Conversion::Wait) conversion = Conversion::NoWait;
  }

  RealFileSystem fs;
  // Only settings the run can use make it ask: a settings error is reported as such.
  if (std::holds_alternative<GalerieAuftrag>(ReadSettings(fields))) {
    // Concerns such as a foreign index.htm or a folder without pictures end the run with 1 and
    // nothing written.
    if (const int refused = Refuse(GalleryConcerns(fs, fields.Verzeichnis), fields.Verzeichnis, force)) return refused;
  }
  NoStart noStart;
  // The cache flag goes with the detached runner so that its separate process also honours
  // --no-cache.
  DetachedRunnerStarter detached(OwnExecutable(), cache);
  const RunScriptOptions options = CacheOptions(cache);
  // Runs the script inside this process with a progress line and keeps its failures and warnings,
  // which are read after RunGallery.
  WaitingRunner waiting([&options](const std::string& path) { return RunScriptWithProgressLine(path, options); },
                        options);
  // All three starters live on this stack frame and the reference picks one, so the chosen starter
  // outlives RunGallery.
  ScriptStarter& starter = conversion == Conversion::None     ? static_cast<ScriptStarter&>(noStart)
                           : conversion == Conversion::NoWait ? static_cast<ScriptStarter&>(detached)
                                                              : static_cast<ScriptStarter&>(waiting);
  // The window's run: the folder is this run's from its first write to its last picture (the waiting runner converts
  // within it); an earlier run there stops first.
  Bilderliste pictures;
  GalleryOutcome outcome = RunGallery(fs, starter, fields, pictures);
  // A superseded run reports only that, with status 1, ahead of any settings error.
  if (!outcome.superseded.empty()) {
    std::fprintf(stderr, "quillmora: %s: %s\n", EscapeControls(NativePath(fields.Verzeichnis)).c_str(),
                 EscapeControls(outcome.superseded).c_str());
    return 1;
  }
  // A settings error found by the run gives status 2 and no report.
  if (const auto& errors = outcome.settingsError) return SettingsErrorStatus(*errors);
  std::vector<std::string> warnings;
  std::vector<std::string> failures;
  // Only the waiting runner gathers the conversion's messages; with the other starters there is
  // nothing to add.
  if (conversion == Conversion::Wait) {
    failures = waiting.Failures();
    warnings = waiting.Warnings();
    // What concerns the whole conversion: no font, a cache that cannot be written, an earlier run not stopped.
    if (waiting.Result()) {
      for (const std::string& hint : waiting.Result()->hints) warnings.push_back(hint);
    }
  }
  const int status = Tell(outcome.report, warnings, failures);
  // The page's path is for a script to open: only a page this run wrote.
  if (outcome.indexWritten) std::printf("%s\n", EscapeControls(NativePath(fields.Verzeichnis + "\\index.htm")).c_str());
  return status;
}

// The last --title given wins, and "Meine Bilder" applies without one.
int OverviewCommand(int argc, char** argv) {
  Arguments args;
  if (auto errors = SplitArguments(argc, argv, {"--title"}, {"--force"}, args)) return UsageError(*errors);
  std::string title = "Meine Bilder";
  bool force = false;
  for (const auto& [name, value] : args.options) {
    if (name == "--force") force = true;
    if (name == "--title") title = *value;
  }
  RealFileSystem fs;
  // Refused before RunOverview, so an index.htm the overview would replace stays untouched without
  // --force.
  if (const int refused = Refuse(OverviewConcerns(fs, args.folder[0]), args.folder[0], force)) return refused;
  const Report report = RunOverview(fs, title, args.folder[0]).report;
  const int status = Tell(report);
  // Every failure of an overview run comes before its page is written, and the page is its last step.
  if (report.Succeeded()) std::printf("%s\n", EscapeControls(NativePath(args.folder[0] + "\\index.htm")).c_str());
  return status;
}

// The problems of one gallery of a library: those that name no file get the folder in front.
void AddGalleryProblems(const std::string& folder, const Report& report, std::vector<std::string>& warnings,
                        std::vector<std::string>& failures) {
  // For example, a problem with no path in folder root\Urlaub becomes "<native root\Urlaub>:
  // <text>"; problems that carry a path are kept as they are.
  const auto text = [&folder](const Problem& problem) {
    const std::string said = ProblemText(problem);
    return problem.path.empty() ? NativePath(folder) + ": " + said : said;
  };
  for (const Problem& warning : report.warnings) warnings.push_back(text(warning));
  for (const Problem& failure : report.errors) failures.push_back(text(failure));
}

// Takes the gallery options except --no-wait: the conversions always run in this process after
// every gallery is written.
int LibraryCommand(int argc, char** argv) {
  Arguments args;
  if (auto errors = SplitArguments(argc, argv, {"--title", "--columns", "--width", "--ratio", "--copyright"},
                                   {"--resize", "--no-convert", "--no-cache", "--force"}, args)) {
    return UsageError(*errors);
  }
  GalleryFields fields;
  fields.Verzeichnis = WithoutDotParts(args.folder[0]);
  // root stays fixed, while fields.Verzeichnis belongs to the per-gallery settings.
  const std::string root = fields.Verzeichnis;
  std::string title = "Meine Bilder";
  bool convert = true;
  bool cache = true;
  bool force = false;
  for (const auto& [name, value] : args.options) {
    if (name == "--force") force = true;
    if (const auto error = TakeGallerySetting(name, value, fields)) return UsageError(*error);
    if (name == "--title") title = *value;
    if (name == "--no-convert") convert = false;
    if (name == "--no-cache") cache = false;
  }
  // The settings every gallery takes, checked once before anything is written.
  if (const auto settings = ReadSettings(fields); std::holds_alternative<SettingsError>(settings)) {
    return SettingsErrorStatus(std::get<SettingsError>(settings));
  }
  RealFileSystem fs;
  const LibraryPlan plan = PlanLibrary(fs, root);
  // A folder that cannot be planned is reported through Tell as a report holding that one problem,
  // and its status is returned.
  if (plan.problem) return Tell({{*plan.problem}, {}});
  // Only the root's own index.htm is checked here; subfolder concerns come from the plan.
  if (const int refused = Refuse(OverviewConcerns(fs, root), root, force)) return refused;

  std::vector<std::string> warnings;
  std::vector<std::string> failures;
  bool leftAlone = false;
  for (const LibraryFolder& folder : plan.folders) {
    // A failed subfolder is listed as a failure but does not stop the others.
    if (folder.kind == LibraryFolder::Kind::Failed && folder.problem) failures.push_back(ProblemText(*folder.problem));
    if (folder.kind != LibraryFolder::Kind::Foreign || force) continue;
    for (const std::string& file : folder.foreign) {
      // For example, a foreign root\Urlaub\index.htm gives "...\Urlaub\index.htm: not overwritten:
      // it is no gallery of QuillMora's (no gallery made)".
      failures.push_back(NativePath(root + "\\" + folder.name + "\\" + file) + ": not overwritten: " +
                         (file == "index.htm" ? "it is no gallery of QuillMora's" : "QuillMora did not write it") +
                         " (no gallery made)");
    }
    // Remembered so the hint about --force is added once, at the end.
    leftAlone = true;
  }

  // The conversions run below, all at once; what they would make again as it is stays.
  NoStart stopsEarlier(convert ? CacheOptions(cache) : RunScriptOptions{});
  const LibraryResult made = RunLibraryGalleries(fs, stopsEarlier, plan, fields, force);
  std::vector<std::string> folders;  // each script's folder, for the progress line
  int pictures = 0;
  size_t written = 0;
  for (const LibraryGallery& gallery : made.galleries) {
    // A settings error in any gallery ends the command with 2, before any conversion runs.
    if (gallery.result.settingsError) return SettingsErrorStatus(*gallery.result.settingsError);
    if (gallery.result.indexWritten) ++written;
    AddGalleryProblems(root + "\\" + gallery.name, gallery.result.report, warnings, failures);
  }
  for (const std::string& script : made.scripts)
    folders.push_back(EscapeControls(SplitPath(SplitPath(script).folder).name));
  for (const LibraryFolder& folder : plan.folders) {
    // Only folders that get a gallery are counted, for the summary line.
    if (MakesGallery(folder, force)) pictures += folder.pictures;
  }

  if (convert && !made.scripts.empty()) {
    LibraryProgressLine line(folders);
    const std::vector<ScriptResult> results =
        RunScripts(made.scripts, CacheOptions(cache), [&line](const ScriptProgress& progress) { line(progress); });
    // Ends the progress line before any message is printed below it.
    line.End();
    std::vector<std::string> once;  // what concerns every script (no ImageMagick, no font) is said once
    for (size_t i = 0; i < results.size(); ++i) {
      const ScriptResult& result = results[i];
      const std::string folder = NativePath(SplitPath(made.scripts[i]).folder);
      if (result.superseded) failures.push_back(folder + ": " + kSuperseded);
      for (const ScriptMessage& message : result.messages) {
        const std::string text = message.line == 0 ? message.text : folder + ": " + MessageText(message);
        if (message.line != 0) {
          failures.push_back(text);
        } else if (std::find(once.begin(), once.end(), text) == once.end()) {
          once.push_back(text);
          // Said once, under the path of the first script that reported it.
          failures.push_back(NativePath(made.scripts[i]) + ": not run: " + text);
        }
      }
      for (const ScriptMessage& warning : result.warnings) warnings.push_back(folder + ": " + MessageText(warning));
      // Hints share the once list, so a hint equal to an earlier message is not repeated.
      for (const std::string& hint : result.hints) {
        if (std::find(once.begin(), once.end(), hint) == once.end()) {
          once.push_back(hint);
          warnings.push_back(hint);
        }
      }
    }
    // A newer run has taken over a folder and makes the library itself, the overview included; the signal that
    // stopped this run's other folders was its request too.
    if (std::any_of(results.begin(), results.end(), [](const ScriptResult& result) { return result.superseded; })) {
      Tell({}, warnings, failures);
      // The overview is left to the newer run, so this one stops here with 1.
      return 1;
    }
    // Stopped by the user: the overview would link galleries without their pictures.
    for (const ScriptResult& result : results) EndBySignal(result.signal);
  }

  // Last, so that it shows the thumbnails the conversion has just made.
  const OverviewOutcome overview = RunOverview(fs, title, root);
  // Overview problems with no path get the root in front.
  AddGalleryProblems(root, overview.report, warnings, failures);
  if (leftAlone) failures.push_back("--force makes their galleries anyway");
  const int status = Tell({}, warnings, failures);
  // A summary on stderr; for example, "1 gallery written, 12 pictures, and the overview".
  std::fprintf(stderr, "quillmora: %zu %s written, %d pictures%s\n", written, written == 1 ? "gallery" : "galleries",
               pictures, overview.report.Succeeded() ? ", and the overview" : "; the overview was not written");
  // The root page's path goes to stdout only when the overview succeeded.
  if (overview.report.Succeeded()) std::printf("%s\n", EscapeControls(NativePath(root + "\\index.htm")).c_str());
  return status;
}

}  // namespace

const char* UsageText() { return kUsage; }

// True only for a single argument that names an existing directory and is not one of the command
// words.
bool IsJustFolder(int argc, char** argv) {
  if (argc != 2) return false;
  const std::string arg = argv[1];
  // A command wins over a folder of the same name in the working folder.
  for (const char* command : {"gallery", "overview", "library", "run-script", "help", "-h", "--help", "--version"}) {
    if (arg == command) return false;
  }
  std::error_code errors;
  // The error_code overload makes a missing or unreadable path give false instead of throwing.
  return std::filesystem::is_directory(arg, errors);
}

int RunCommandLine(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "help") {
    std::printf("QuillMora %d.%d.%d: static HTML photo galleries.\n%s", Version::kMajor, Version::kMinor,
                Version::kRevision, kUsage);
    return 0;
  }
  if (command == "--version") {
    std::printf("QuillMora %d.%d.%d\n%s\nLicensed under the MIT License.\n", Version::kMajor, Version::kMinor,
                Version::kRevision, VersionsText().c_str());
    return 0;
  }
  if (command == "gallery") return GalleryCommand(argc, argv);
  if (command == "overview") return OverviewCommand(argc, argv);
  if (command == "library") return LibraryCommand(argc, argv);
  if (command == "run-script") {
    // The cache is off only for exactly "run-script --no-cache PATH"; any other shape needs argc
    // 3, so "run-script a b" is a usage error.
    const bool cache = !(argc == 4 && std::string(argv[2]) == "--no-cache");
    if (argc != (cache ? 3 : 4)) return UsageError("run-script takes [--no-cache] and the script's path");
    // The script's path is always the last argument, whether or not --no-cache comes before it.
    const std::string path = argv[argc - 1];
#if defined(QUILLMORA_WITH_QT) && !defined(_WIN32)
    return RunScriptWithWindow(path, CacheOptions(cache));  // its own progress window where there is a display
#else
    return RunScriptCommand(path, CacheOptions(cache));
#endif
  }
  if (command.empty()) return UsageError("no command given");
  // A single unknown word may be meant as the FOLDER of "quillmora [FOLDER]", so the message names
  // both readings.
  if (argc == 2) return UsageError("'" + command + "' is neither a command nor a folder");
  return UsageError("unknown command " + command);
}

}  // namespace quillmora
