#pragma once
// The main window: the fields of a gallery, the folder pickers and the two runs. What the form does lives in
// app/form; this is its Qt face.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>

#include "app/form/conversion_starter.h"
#include "app/form/form_controller.h"
#include "app/form/form_runs.h"
#include "text/file_system.h"

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeView;
class QUrl;

namespace quillmora {

class FocusMark;
class ProgressWindow;

class Quillmora : public QWidget, private FormView {
  Q_OBJECT

 public:
  /// The window over the machine's drives, showing `startFolder` (the current working folder when it is empty).
  /// Runs write through `fs`; `starter` notes and runs their script. Both must outlive the window.
  Quillmora(FileSystem& fs, ConversionStarter& starter, const QString& startFolder = QString(),
            QWidget* parent = nullptr);

  /// The same over the given drive roots, showing `startFolder`.
  Quillmora(FileSystem& fs, ConversionStarter& starter, QStringList drives, const QString& startFolder,
            QWidget* parent = nullptr);

  /// Stops a conversion that still runs and waits for it.
  ~Quillmora() override;

  /// Replaces what opens a written index.htm (the desktop's browser); it returns whether a browser took it.
  void SetBrowser(std::function<bool(const QUrl&)> open);

 private slots:
  /// The user chose another drive (Enter or a click in the list): show its tree, or put the selector back if it
  /// cannot be read. Verzeichnis stays as it was: a drive's root becomes it only when the user picks it.
  void drvList_Change(int index);
  /// The list's current folder changed: it becomes the text of Verzeichnis.
  void dirList_Change(const QModelIndex& current);
  /// "Start": the controller's gallery run over the fields.
  void Command1_Click();
  /// "Übersicht": the controller's overview run with Seitentitel and Verzeichnis.
  void Uebersicht_Click();

 protected:
  /// Enter starts the focused button's run, else Start's.
  void keyPressEvent(QKeyEvent* event) override;
  /// While a conversion runs, closing asks whether to cancel it (FormController::CloseRequested).
  void closeEvent(QCloseEvent* event) override;

 private:
  /// Creates the controls at their places, with their texts, fonts and colours.
  void Build();
  /// Offers the drives, shows `startFolder` in the list and in Verzeichnis, and the credit line.
  void Form_Load(const QString& startFolder);
  /// Roots the list at `drive` and makes `folder` its current folder (none when empty or gone).
  void ShowDrive(const QString& drive, const QString& folder);
  /// Scrolls the list's current folder into view, unless the user has taken over the list.
  void ShowCurrentFolder();
  /// Selects a typed Verzeichnis in the list when it is an existing folder on an offered drive.
  void FollowTypedFolder(const QString& text);
  /// The list: a touch stops its following; a tooltip names a cut-off folder. The drive selector: keys and the
  /// wheel open its list instead of changing the drive.
  bool eventFilter(QObject* object, QEvent* event) override;
  // FormView: what the controller asks of the window.
  GalleryFields Fields() const override;
  /// Puts the status into the status line, with the link to index.htm when it offers the page.
  void ShowStatus(const StatusLine& status, const std::string& folder) override;
  void Tell(const FormMessage& message) override;
  bool Ask(const FormText& question) override;
  void RunBusy(const std::function<void()>& work) override;
  /// The progress window in front of this one; this one takes no input but a close request meanwhile.
  bool ShowConversion(const std::string& folder, Conversion conversion) override;
  void SetTitle(const std::string& title) override;
  void Close() override;

  void ConversionDone();
  /// The controls take input, or (during a conversion) none does.
  void SetControlsEnabled(bool enabled);
  void OpenPage(const QUrl& page);

  FileSystem& fs_;
  ConversionStarter& starter_;
  QStringList drives_;
  /// The drive whose tree the list shows. A volume mounted inside it (the home folder inside "/") does not count:
  /// the list still shows the outer tree, and a failed change goes back to it.
  QString listDrive_;
  std::function<bool(const QUrl&)> browser_;
  bool follow_ = true;   ///< the list keeps the current folder in view until the user touches it
  bool typing_ = false;  ///< the list follows Verzeichnis, so its change must not rewrite the text
  QTimer* followTimer_;
  FocusMark* focusMark_;

  FormController controller_;
  QPointer<ProgressWindow> progress_;
  std::thread conversion_;

  QLabel* Label1;
  QLineEdit* Seitentitel;
  QComboBox* drvList;
  QTreeView* dirList;
  QFileSystemModel* folderModel_;
  QLabel* Label4;
  QLineEdit* Verzeichnis;
  QLabel* Label2;
  QLineEdit* Spalten;
  QGroupBox* Verhaeltnis;
  QRadioButton* Option1;
  QRadioButton* Option2;
  QLabel* Label3;
  QLineEdit* Bildbreite;
  QCheckBox* chkAnpassen;
  QLabel* Label5;
  QLineEdit* CopyrightTxt;
  QPushButton* Command1;
  QPushButton* Uebersicht;
  QLabel* prgVersion;
  QLabel* statusLine_;  ///< the outcome of the last run, below the credit line
};

}  // namespace quillmora
