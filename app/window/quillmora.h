#pragma once
// The main window: the fields of a gallery, the folder pickers and the two runs.
#include <QStringList>
#include <QWidget>
#include <functional>

#include "gallery/picture_list.h"
#include "text/file_system.h"
#include "gallery/script_starter.h"
#include "text/report.h"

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

class Quillmora : public QWidget {
  Q_OBJECT

 public:
  /// The window over the machine's drives, showing `startOrdner` (the current working folder when it is empty).
  /// Runs write through `fs` and start their script through `starter`; both must outlive the window.
  Quillmora(FileSystem& fs, ScriptStarter& starter, const QString& startOrdner = QString(), QWidget* parent = nullptr);

  /// The same over the given drive roots, showing `startOrdner`.
  Quillmora(FileSystem& fs, ScriptStarter& starter, QStringList laufwerke, const QString& startOrdner,
            QWidget* parent = nullptr);

  /// Replaces what opens a written index.htm when the user follows the status line's link (the desktop's browser).
  void SetBrowser(std::function<void(const QUrl&)> oeffnen);

 private slots:
  /// The user picked another drive: show its tree, or put the selector back if it cannot be read. Shows nothing.
  void drvList_Change(int index);
  /// The list's current folder changed: it becomes the text of Verzeichnis.
  void dirList_Change(const QModelIndex& aktuell);
  /// "Start": a gallery run over the fields; the outcome goes to the status line or a message box.
  void Command1_Click();
  /// "Übersicht": an overview run with Seitentitel and Verzeichnis; the outcome as for Command1_Click.
  void Uebersicht_Click();

 private:
  /// Creates the controls at their places, with their texts, fonts and colours.
  void Build();
  /// Offers the drives, shows `startOrdner` in the list and in Verzeichnis, and the credit line.
  void Form_Load(const QString& startOrdner);
  /// Roots the list at `laufwerk` and makes `folder` (or the root, if it is gone) its current folder.
  void ShowDrive(const QString& laufwerk, const QString& folder);
  /// Scrolls the list's current folder into view, unless the user has taken over the list.
  void ShowCurrentFolder();
  /// Notes that the user touched the list (click, wheel, key), so it stops following the current folder.
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;
  /// Puts a successful run's line (rich text, with the link to index.htm) into the status line.
  void ShowSuccess(const QString& message);
  /// Puts `message` into the status line and shows `kopf` and `zeilen` in a warning box.
  void ShowFailure(const QString& message, const QString& kopf, const QStringList& zeilen);
  /// Shows the warnings of a successful run in an information box.
  void ShowHints(const QString& kopf, const QStringList& zeilen);

  FileSystem& fs_;
  ScriptStarter& starter_;
  QStringList laufwerke_;
  /// The drive whose tree the list shows. A volume mounted inside it (the home folder inside "/") does not count:
  /// the list still shows the outer tree, and a failed change goes back to it.
  QString listenLaufwerk_;
  std::function<void(const QUrl&)> browser_;
  Bilderliste bilderliste_;  ///< filled by a gallery run, kept between runs
  bool folgen_ = true;       ///< the list keeps the current folder in view until the user touches it
  QTimer* folgenTakt_;

  QLabel* Label1;
  QLineEdit* Seitentitel;
  QComboBox* drvList;
  QTreeView* dirList;
  QFileSystemModel* ordnerModell;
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
  QLabel* Statuszeile;  ///< the outcome of the last run, below the credit line
};

}  // namespace quillmora
