#pragma once
// What each button of the form does, from the first check to the last word, once for every window. A window shows
// its widgets and answers through FormView; the order of checks, questions, run, conversion, status line and
// messages is the controller's.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/form/conversion_starter.h"
#include "app/form/form_checks.h"
#include "app/form/form_runs.h"
#include "gallery/picture_list.h"
#include "text/file_system.h"

namespace quillmora {

/// A conversion to run: it reports each line by `progress`, on the thread that runs it, and returns how it ended.
using Conversion = std::function<ScriptResult(const ScriptProgressCallback& progress)>;

/// What a window does for the controller. Every call comes on the window's own thread.
class FormView {
 public:
  virtual ~FormView() = default;

  /// The fields as they stand.
  virtual GalleryFields Fields() const = 0;
  /// Shows `status` in the status line, linking `folder`'s index.htm when the status offers it.
  virtual void ShowStatus(const StatusLine& status, const std::string& folder) = 0;
  /// A message box; returns when the user has closed it.
  virtual void Tell(const FormMessage& message) = 0;
  /// A question with yes and no, no being the default; true for yes.
  virtual bool Ask(const FormText& question) = 0;
  /// Runs `work` on a thread of its own and returns when it has ended; the window keeps being drawn but takes no
  /// input meanwhile. An exception of `work` comes out here.
  virtual void RunBusy(const std::function<void()>& work) = 0;
  /// Opens the conversion's progress window over the main window for the gallery in `folder` and runs
  /// `conversion` on a thread of its own, showing what it reports. Once it has ended and the window shows the
  /// end, the view calls FormController::ConversionEnded. False when no window opened: nothing runs then.
  virtual bool ShowConversion(const std::string& folder, Conversion conversion) = 0;
  /// Puts `title` into Seitentitel.
  virtual void SetTitle(const std::string& title) = 0;
  /// Closes the main window (the user asked for it while a conversion ran, and the conversion has ended).
  virtual void Close() = 0;
};

class FormController {
 public:
  /// Runs write through `fs`; `starter` notes the gallery's script and runs it. Both and `view` outlive this.
  FormController(FileSystem& fs, ConversionStarter& starter, FormView& view)
      : fs_(fs), starter_(starter), view_(view) {}

  /// "Start": the fields, the folder, the questions, the gallery run, its messages, then the conversion.
  void Start();
  /// "Übersicht": the folder, the questions, the galleries of subfolders with pictures but none (when the user
  /// wants them: one conversion for all), then the overview run and its messages.
  void Overview();

  /// A folder was chosen in the list: a gallery of this program there offers its title in Seitentitel.
  void FolderChosen(const std::string& Verzeichnis);

  /// The view's conversion has ended; `tally` counts it.
  void ConversionEnded(const ConversionTally& tally);
  /// The user cancels the conversion (the progress window's button, Esc, or closing it).
  void CancelConversion();
  bool Converting() const { return converting_; }

  /// The user wants to close the main window: true when it may close now. During a conversion the user is asked
  /// whether to cancel it; if so, the window closes once the conversion has stopped (FormView::Close).
  bool CloseRequested();

 private:
  bool Confirmed(const std::vector<Concern>& concerns, const std::string& folder);
  void Refuse(const Refusal& refusal, const std::string& folder);
  /// What "Übersicht" does after the galleries it made: the overview now, once their conversion has ended, or none.
  enum class Then { Overview, AfterConversion, Nothing };
  /// Makes the galleries of the planned folders that have none and starts their conversion.
  Then MakeMissingGalleries(const LibraryPlan& plan, GalleryFields fields, const std::string& folder);
  void WriteOverview(const std::string& Titel, const std::string& folder);

  FileSystem& fs_;
  ConversionStarter& starter_;
  FormView& view_;
  Bilderliste pictures_;  ///< filled by a gallery run, kept between runs
  GalleryOutcome lastGallery_;
  std::string conversionFolder_;
  std::optional<std::string> overviewAfter_;  ///< the overview's title, when it follows the conversion
  std::atomic<bool> stop_{false};
  bool converting_ = false;
  bool closeAfterConversion_ = false;
};

/// `text` with a leading "~" (alone or before "/") as `home`, the way a Linux user types a folder; else unchanged.
std::string WithHome(const std::string& text, const std::string& home);

}  // namespace quillmora
