#pragma once
// What "Start" and "Übersicht" run, and what the form tells afterwards: the status line and the messages.
#include <optional>
#include <string>
#include <vector>

#include "app/form/form_text.h"
#include "gallery/gallery_settings.h"
#include "gallery/picture_list.h"
#include "gallery/script_starter.h"
#include "library/library_run.h"
#include "runner/script_runner.h"
#include "text/file_system.h"
#include "text/report.h"

namespace quillmora {

/// Why a run would write nothing: the message for a box and the short text for the status line.
struct Refusal {
  FormText message;
  FormText status;
  std::vector<FormText> hints;  ///< what the user can do about it, below the message
};

/// Before "Start": the fields (as ReadSettings reads them), then the folder (CheckFolder). Nothing when it can run.
std::optional<Refusal> CheckGallery(FileSystem& fs, const GalleryFields& fields);

/// Before "Übersicht": the folder.
std::optional<Refusal> CheckOverview(FileSystem& fs, const std::string& Verzeichnis);

/// The status line after the user declined a question: nothing written.
FormText DeclinedStatus();

struct GalleryOutcome {
  std::optional<SettingsError> settingsError;  ///< the fields could not be read: nothing written
  Report report;
  std::string superseded;     ///< a newer run in the folder took over (its words); empty when none did
  int pictures = 0;           ///< the pictures the index page lists
  bool indexWritten = false;  ///< this run wrote index.htm
};

/// "Start": takes the folder (stopping an earlier run there), writes the gallery, starts the script by `starter`.
/// A fault of the program becomes a failure in the report. Call it on a thread that may wait.
GalleryOutcome RunGallery(FileSystem& fs, ScriptStarter& starter, const GalleryFields& fields, Bilderliste& pictures);

/// A library's galleries (LibraryRun), each folder taken for the run while its pages are written, as "Start" takes
/// one. A fault of the program becomes a failure of a gallery without a name. Call it on a thread that may wait.
LibraryResult RunLibraryGalleries(FileSystem& fs, ScriptStarter& starter, const LibraryPlan& plan,
                                  const GalleryFields& fields, bool force);

/// Whether the window converts the script the run noted: not when a newer run took over or no picture is listed.
bool ConvertsAfter(const GalleryOutcome& outcome);

struct OverviewOutcome {
  Report report;
  std::vector<std::string> withoutGallery;  ///< subfolders (names) with no index.htm, so not on the page
};

/// "Übersicht": writes the overview page and notes the subfolders without a gallery.
OverviewOutcome RunOverview(FileSystem& fs, const std::string& Titel, const std::string& Verzeichnis);

/// A conversion counted by picture, from its progress and its end.
class ConversionTally {
 public:
  void Add(const ScriptProgress& progress);
  void Finish(const ScriptResult& result);

  int Pictures() const { return pictures_; }
  /// Pictures whose every line made its picture.
  int Converted() const;
  /// Of the converted pictures, those taken unchanged from the conversion cache (nothing converted for them).
  int FromCache() const;
  /// The pictures with a line that made nothing, in the order they failed.
  const std::vector<std::string>& FailedPictures() const { return failed_; }
  /// The pictures made although ImageMagick warned (a damaged or cut-off photo, say), in the order they ended.
  const std::vector<std::string>& WarnedPictures() const { return warned_; }
  bool Finished() const { return finished_; }
  bool Stopped() const { return stopped_; }
  /// Stopped by a newer run in the folder, which took it over.
  bool Superseded() const { return superseded_; }
  /// The signal that stopped it when no newer run did (the user's or the system's), else 0: the window ends by it.
  int EndingSignal() const { return superseded_ ? 0 : signal_; }
  /// Why no line ran (no ImageMagick, an unreadable script), the runner's own words; empty when lines ran.
  const std::string& NotRun() const { return notRun_; }
  /// No line ran because there is no ImageMagick.
  bool NoImageMagick() const { return noImageMagick_; }

 private:
  int pictures_ = 0;
  int picturesDone_ = 0;
  std::vector<std::string> failed_;
  std::vector<std::string> warned_;
  std::vector<std::string> madeNow_;  ///< pictures with a line converted in this run, not taken from the cache
  bool finished_ = false;
  bool stopped_ = false;
  bool superseded_ = false;
  int signal_ = 0;
  std::string notRun_;
  bool noImageMagick_ = false;
};

/// What the status line says after a run.
struct StatusLine {
  enum class Outcome {
    NothingWritten,   ///< the run wrote nothing (see the text)
    Written,          ///< written and, where a conversion ran, every picture converted
    Converting,       ///< written; the conversion goes on elsewhere
    PartlyConverted,  ///< written; K of N pictures converted (the progress window names the rest)
    Warned,           ///< written and converted, but ImageMagick warned about a picture (damaged, say)
    NotConverted,     ///< written; the conversion did not run
    Cancelled,        ///< the conversion was cancelled: the gallery is incomplete
    Failed,           ///< a step failed (the message names it)
    Declined,         ///< the user answered a question with no, or one is open: nothing written, as wanted
  };
  Outcome outcome;
  FormText text;
  bool offersPage;  ///< the line links the written index.htm ("index.htm öffnen")

  /// Whether the line tells a problem (shown in light yellow rather than white).
  bool Problem() const {
    return outcome != Outcome::Written && outcome != Outcome::Converting && outcome != Outcome::Declined;
  }
};

/// The gallery's status line: `conversion` is the tally of the conversion the window ran, nothing when it ran none
/// (not started, or started elsewhere: `started` tells).
StatusLine GalleryStatus(const GalleryOutcome& outcome, const ConversionTally* conversion, bool started);

StatusLine OverviewStatus(const OverviewOutcome& outcome);

/// The link text after a written page.
const char* OpenPageText();

/// A message box's content: a headline, German lines, and the system's and ImageMagick's own texts behind
/// "Details".
struct FormMessage {
  enum class Kind { Information, Warning };
  Kind kind = Kind::Information;
  FormText headline;
  std::vector<FormText> lines;
  std::vector<std::string> details;  ///< shown escaped, one a line
};

/// What went wrong or should be known after "Start"; nothing when all went well.
std::optional<FormMessage> GalleryMessage(const GalleryOutcome& outcome);

/// What went wrong or should be known after the galleries "Übersicht" made of a library's folders; nothing when all
/// went well.
std::optional<FormMessage> LibraryMessage(const LibraryResult& result);

/// The status line while the galleries "Übersicht" made are converted.
StatusLine LibraryConvertingStatus();

/// The same after "Übersicht", naming the subfolders without a gallery as information.
std::optional<FormMessage> OverviewMessage(const OverviewOutcome& outcome);

/// A failure or warning of a run in German: "C:\Bilder\index.htm ließ sich nicht schreiben." The system's reason is
/// not part of it (it goes behind "Details").
FormText ProblemLine(const Problem& problem);

/// The line for a picture ImageMagick did not convert: "Das Bild a.jpg wurde nicht umgewandelt."
FormText PictureFailure(const std::string& picture);

/// The line for a picture made with a warning: "Das Bild a.jpg ist womöglich beschädigt: ImageMagick hat gewarnt."
FormText PictureWarning(const std::string& picture);

/// The lines for a finished conversion: why no line ran, each picture that was not converted, and each one made
/// with a warning.
std::vector<FormText> ConversionLines(const ConversionTally& tally);

/// The message when no browser opens the page, naming the page's path.
FormText NoBrowserMessage(const std::string& page);

}  // namespace quillmora
