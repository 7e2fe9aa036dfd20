#include "app/window/quillmora.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <exception>
#include <thread>
#include <initializer_list>
#include <stdexcept>

#include "app/window/drives.h"
#include "app/form/layout.h"
#include "app/window/app_icon.h"
#include "app/window/qt_text.h"
#include "gallery/gallery_run.h"
#include "overview/overview_run.h"
#include "runner/folder_ownership.h"
#include "text/path.h"
#include "text/version_text.h"

namespace quillmora {
namespace {

const QColor kNavy(0, 0, 128);
const QColor kHellgelb(255, 255, 128);
// Room for the status line below the credit line; the client area ends one margin below it.
constexpr int kBreiteTwips = 4815;
constexpr int kHoeheTwips = 5115;
// A long list of failures would make a box taller than the screen; the rest goes into its details.
constexpr int kZeilenImText = 12;

// Puts the control where the form's layout table (layout.h) has it.
void Place(QWidget* control) {
  const ControlPlace* place = PlaceOf(control->objectName().toStdString());
  if (!place) throw std::logic_error("no place in the layout for " + control->objectName().toStdString());
  control->setGeometry(place->left / 15, place->top / 15, place->width / 15, place->height / 15);
}

// The form's font. "MS Sans Serif" is a bitmap font that few systems still have; the next names have about its
// widths, so the labels fit their boxes.
QFont FormFont(qreal punkte, bool fett) {
  QFont schrift;
  schrift.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Helvetica"});
  schrift.setStyleHint(QFont::SansSerif);
  schrift.setPointSizeF(punkte);
  schrift.setBold(fett);
  return schrift;
}

void SetTextColour(QWidget* control, const QColor& farbe) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, farbe);
  control->setPalette(palette);
}

QLabel* MakeLabel(QWidget* eltern, const char* name, const QString& text) {
  auto* label = new QLabel(text, eltern);
  label->setObjectName(name);
  label->setFont(FormFont(8.25, true));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QLineEdit* MakeField(QWidget* eltern, const char* name, const QString& text) {
  auto* field = new QLineEdit(text, eltern);
  field->setObjectName(name);
  return field;
}

QString NativeFolder(const QString& pfad) { return QDir::toNativeSeparators(pfad); }

// Where the written index.htm lies, as an address for the browser. The folder text may use "\" on any system.
QUrl IndexUrl(const std::string& verzeichnis) {
  const QString pfad = QDir::fromNativeSeparators(ToQString(NativePath(verzeichnis + "\\index.htm")));
  return QUrl::fromLocalFile(QFileInfo(pfad).absoluteFilePath());
}

QString SuccessLine(const QString& was, const QUrl& index) {
  return was.toHtmlEscaped() + " <a style=\"color:#80ffff\" href=\"" +
         index.toString(QUrl::FullyEncoded).toHtmlEscaped() + "\">index.htm öffnen</a>";
}

QStringList Zeilen(const std::vector<std::string>& texte) {
  QStringList zeilen;
  for (const std::string& text : texte) zeilen << ToShownQString(text);
  return zeilen;
}

void Tell(QWidget* eltern, QMessageBox::Icon kind, const QString& kopf, const QStringList& zeilen) {
  QMessageBox box(kind, QStringLiteral("QuillMora"), kopf, QMessageBox::Ok, eltern);
  QStringList gezeigt = zeilen.mid(0, kZeilenImText);
  if (zeilen.size() > kZeilenImText) {
    gezeigt << QString("… und %1 weitere (siehe Details)").arg(zeilen.size() - kZeilenImText);
    box.setDetailedText(zeilen.join('\n'));
  }
  box.setInformativeText(gezeigt.join('\n'));
  box.setTextFormat(Qt::PlainText);  // names are shown as they are, never as markup
  box.exec();
}

// The window takes no input while a run works on its thread; the cursor says so.
// Runs `work` on a thread of its own and waits for it while the window keeps being drawn (stopping an earlier
// conversion in the folder can take seconds). It takes no input meanwhile, as before; the wait cursor says so.
template <typename Work>
void OffTheGuiThread(Work work) {
  QEventLoop loop;
  std::exception_ptr fault;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      fault = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  if (fault) std::rethrow_exception(fault);
}

class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

Quillmora::Quillmora(FileSystem& fs, ScriptStarter& starter, const QString& startOrdner, QWidget* parent)
    : Quillmora(fs, starter, Drives(), startOrdner.isEmpty() ? QDir::currentPath() : startOrdner, parent) {}

Quillmora::Quillmora(FileSystem& fs, ScriptStarter& starter, QStringList laufwerke, const QString& startOrdner,
                     QWidget* parent)
    : QWidget(parent),
      fs_(fs),
      starter_(starter),
      laufwerke_(std::move(laufwerke)),
      browser_([](const QUrl& adresse) { QDesktopServices::openUrl(adresse); }) {
  Build();
  Form_Load(startOrdner);

  folgenTakt_ = new QTimer(this);
  folgenTakt_->setSingleShot(true);
  folgenTakt_->setInterval(0);
  connect(folgenTakt_, &QTimer::timeout, this, &Quillmora::ShowCurrentFolder);
  auto spaeterZeigen = [this] { folgenTakt_->start(); };
  connect(ordnerModell, &QFileSystemModel::rowsInserted, this, spaeterZeigen);
  connect(ordnerModell, &QFileSystemModel::layoutChanged, this, spaeterZeigen);
  connect(ordnerModell, &QFileSystemModel::directoryLoaded, this, spaeterZeigen);
  for (QObject* teil : std::initializer_list<QObject*>{dirList, dirList->viewport(), dirList->verticalScrollBar()}) {
    teil->installEventFilter(this);
  }
  connect(drvList, &QComboBox::activated, this, &Quillmora::drvList_Change);
  connect(dirList->selectionModel(), &QItemSelectionModel::currentChanged, this, &Quillmora::dirList_Change);
  connect(Command1, &QPushButton::clicked, this, &Quillmora::Command1_Click);
  connect(Uebersicht, &QPushButton::clicked, this, &Quillmora::Uebersicht_Click);
  connect(Statuszeile, &QLabel::linkActivated, this, [this](const QString& link) { browser_(QUrl(link)); });
}

void Quillmora::SetBrowser(std::function<void(const QUrl&)> oeffnen) { browser_ = std::move(oeffnen); }

void Quillmora::Build() {
  setObjectName("Quillmora");
  setWindowTitle("QuillMora");
  setWindowIcon(AppIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kBreiteTwips / 15, kHoeheTwips / 15);
  setFont(FormFont(8.25, false));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kNavy);
  palette.setColor(QPalette::WindowText, Qt::white);
  setPalette(palette);
  setAutoFillBackground(true);

  // Created in the order of the fields, which is also the order of the Tab key.
  Label1 = MakeLabel(this, "Label1", "Seitentitel:");
  Place(Label1);
  Seitentitel = MakeField(this, "Seitentitel", "Meine Bilder");
  Place(Seitentitel);

  drvList = new QComboBox(this);
  drvList->setObjectName("drvList");
  Place(drvList);

  ordnerModell = new QFileSystemModel(this);
  ordnerModell->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  ordnerModell->setReadOnly(true);
  dirList = new QTreeView(this);
  dirList->setObjectName("dirList");
  dirList->setModel(ordnerModell);
  dirList->setHeaderHidden(true);
  for (int spalte = 1; spalte < ordnerModell->columnCount(); ++spalte) dirList->hideColumn(spalte);
  dirList->setAnimated(false);
  Place(dirList);

  Label4 = MakeLabel(this, "Label4", "Verzeichnis:");
  Place(Label4);
  Verzeichnis = MakeField(this, "Verzeichnis", "");
  Place(Verzeichnis);

  Label2 = MakeLabel(this, "Label2", "Spalten:");
  Place(Label2);
  Spalten = MakeField(this, "Spalten", "5");
  Place(Spalten);

  Verhaeltnis = new QGroupBox("Verhältnis", this);
  Verhaeltnis->setObjectName("Verhaeltnis");
  Verhaeltnis->setFont(FormFont(8.25, true));
  // The caption sits in the frame's top line, as on the classic desktop; the toolkit's own frame would begin
  // below the caption and run through the options.
  Verhaeltnis->setStyleSheet(
      "QGroupBox#Verhaeltnis { color: white; border: 2px groove rgb(192, 192, 192); margin-top: 6px; }"
      "QGroupBox#Verhaeltnis::title { subcontrol-origin: margin; left: 6px; padding: 0px 1px; }");
  Place(Verhaeltnis);
  Option1 = new QRadioButton("4:3", Verhaeltnis);
  Option1->setObjectName("Option1");
  Option1->setChecked(true);
  Place(Option1);
  Option2 = new QRadioButton("3:2", Verhaeltnis);
  Option2->setObjectName("Option2");
  Place(Option2);
  // The frame's style sheet gives its children the desktop's font and palette; the options keep the form's.
  for (QRadioButton* option : {Option1, Option2}) {
    option->setFont(FormFont(8.25, true));
    SetTextColour(option, Qt::white);
  }

  Label3 = MakeLabel(this, "Label3", "Bildbreite:");
  Place(Label3);
  Bildbreite = MakeField(this, "Bildbreite", "640");
  Place(Bildbreite);
  chkAnpassen = new QCheckBox("Anpassen", this);
  chkAnpassen->setObjectName("chkAnpassen");
  chkAnpassen->setFont(FormFont(8.25, true));
  Place(chkAnpassen);

  Label5 = MakeLabel(this, "Label5", "Copyright:");
  Place(Label5);
  CopyrightTxt = MakeField(this, "CopyrightTxt", "");
  Place(CopyrightTxt);

  Command1 = new QPushButton("Start", this);
  Command1->setObjectName("Command1");
  Command1->setFont(FormFont(9.75, true));
  Place(Command1);
  Uebersicht = new QPushButton("Übersicht", this);
  Uebersicht->setObjectName("Uebersicht");
  Uebersicht->setFont(FormFont(8.25, true));
  Place(Uebersicht);

  prgVersion = new QLabel(this);
  prgVersion->setObjectName("prgVersion");
  prgVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
  SetTextColour(prgVersion, kHellgelb);
  Place(prgVersion);

  // The navy ground and white text are the form's, not the fields' and buttons': those keep the desktop's colours
  // (white text on the fields' white ground would hide the tree's branch arrows, for one).
  for (QWidget* control : std::initializer_list<QWidget*>{Seitentitel, drvList, dirList, Verzeichnis, Spalten,
                                                          Bildbreite, CopyrightTxt, Command1, Uebersicht}) {
    QPalette eigene = QApplication::palette(control);
    eigene.setResolveMask(~QPalette::ResolveMask(0));  // every colour counts as set, so none comes from the form
    control->setPalette(eigene);
  }

  Statuszeile = new QLabel(this);
  Statuszeile->setObjectName("Statuszeile");
  Statuszeile->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Statuszeile->setTextFormat(Qt::RichText);
  Statuszeile->setTextInteractionFlags(Qt::TextBrowserInteraction);
  Statuszeile->setOpenExternalLinks(false);
  Place(Statuszeile);
}

void Quillmora::Form_Load(const QString& startOrdner) {
  const QString folder = QDir::cleanPath(QDir(startOrdner).absolutePath());
  QString laufwerk = DriveOf(laufwerke_, folder);
  if (laufwerk.isEmpty()) {
    // A working folder on no offered drive (a network share, say) brings its own volume into the list.
    laufwerk = QDir::cleanPath(QStorageInfo(folder).rootPath());
    if (laufwerk.isEmpty()) laufwerk = QDir::rootPath();
    laufwerke_ << laufwerk;
  }
  for (const QString& wurzel : laufwerke_) drvList->addItem(NativeFolder(wurzel), wurzel);
  ShowDrive(laufwerk, folder);

  Verzeichnis->setText(NativeFolder(ordnerModell->filePath(dirList->currentIndex())));
  prgVersion->setText(ToQString(VersionsText()));
}

void Quillmora::ShowDrive(const QString& laufwerk, const QString& folder) {
  folgen_ = true;
  listenLaufwerk_ = laufwerk;
  ordnerModell->setRootPath(laufwerk);
  dirList->setRootIndex(ordnerModell->index(laufwerk));
  QModelIndex aktuell = ordnerModell->index(folder);
  if (!aktuell.isValid()) aktuell = dirList->rootIndex();  // a working folder that was deleted meanwhile
  dirList->setCurrentIndex(aktuell);
  dirList->scrollTo(aktuell, QAbstractItemView::PositionAtCenter);
  drvList->setCurrentIndex(drvList->findData(laufwerk));
}

// The model reads folders in the background and sorts them later, so rows arrive and move after the current
// folder was chosen. Until the user touches the list, each change brings the current folder back into view.
void Quillmora::ShowCurrentFolder() {
  if (folgen_) dirList->scrollTo(dirList->currentIndex(), QAbstractItemView::PositionAtCenter);
}

bool Quillmora::eventFilter(QObject* objekt, QEvent* ereignis) {
  switch (ereignis->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
      folgen_ = false;
      break;
    default:
      break;
  }
  return QWidget::eventFilter(objekt, ereignis);
}

void Quillmora::drvList_Change(int index) {
  const QString laufwerk = drvList->itemData(index).toString();
  if (laufwerk == listenLaufwerk_) return;
  const QFileInfo wurzel(laufwerk);
  if (!wurzel.isDir() || !wurzel.isReadable()) {
    drvList->setCurrentIndex(drvList->findData(listenLaufwerk_));
    return;
  }
  ShowDrive(laufwerk, laufwerk);
}

void Quillmora::dirList_Change(const QModelIndex& aktuell) {
  if (!aktuell.isValid()) return;
  Verzeichnis->setText(NativeFolder(ordnerModell->filePath(aktuell)));
}

void Quillmora::Command1_Click() {
  GalleryFields felder;
  felder.Seitentitel = ToUtf8(Seitentitel->text());
  felder.Verzeichnis = ToUtf8(Verzeichnis->text());
  felder.Bildbreite = ToUtf8(Bildbreite->text());
  felder.Spalten = ToUtf8(Spalten->text());
  felder.CopyrightTxt = ToUtf8(CopyrightTxt->text());
  felder.Option43 = Option1->isChecked();
  felder.Anpassen = chkAnpassen->isChecked();

  GalleryResult ergebnis;
  std::string verdraengt;
  {
    BusyCursor warten;
    OffTheGuiThread([&] {
      // The folder is this run's from its first write until its script has taken over.
      FolderOwnership besitz(felder.Verzeichnis);
      try {
        if (besitz.Error().empty()) {
          ergebnis = GalleryRun(fs_, starter_, felder, bilderliste_);
        } else {
          ergebnis.report.errors.push_back(besitz.Error());
        }
      } catch (const std::exception& ausnahme) {  // a fault of the program; the window stays usable
        ergebnis.report.errors.push_back(ausnahme.what());
      }
      verdraengt = FolderOwnership::CheckStop();
    });
  }
  if (!verdraengt.empty()) {
    ShowFailure("Galerie abgebrochen.", "Ein neuerer Lauf im selben Ordner hat übernommen:",
               QStringList{ToQString(verdraengt)});
    return;
  }

  if (ergebnis.settingsError) {
    ShowFailure("Keine Galerie geschrieben.", "Die Galerie wurde nicht geschrieben:",
               Zeilen({ergebnis.settingsError->Description()}) + Zeilen(ergebnis.report.errors));
    return;
  }
  const Report& report = ergebnis.report;
  if (!report.Succeeded()) {
    QStringList zeilen = Zeilen(report.errors);
    if (!report.warnings.empty()) zeilen << "" << "Hinweise:" << Zeilen(report.warnings);
    ShowFailure("Galerie mit Fehlern geschrieben.", "Nicht alles an der Galerie ist gelungen:", zeilen);
    return;
  }
  const int bilder = bilderliste_.anzahl;
  ShowSuccess(SuccessLine(QString("Galerie geschrieben, %1 %2.").arg(bilder).arg(bilder == 1 ? "Bild" : "Bilder"),
                      IndexUrl(felder.Verzeichnis)));
  if (!report.warnings.empty()) {
    ShowHints("Die Galerie ist geschrieben, mit Hinweisen:", Zeilen(report.warnings));
  }
}

void Quillmora::Uebersicht_Click() {
  const std::string titel = ToUtf8(Seitentitel->text());
  const std::string folder = ToUtf8(Verzeichnis->text());

  Report report;
  {
    BusyCursor warten;
    OffTheGuiThread([&] {
      try {
        report = OverviewRun(fs_, titel, folder);
      } catch (const std::exception& ausnahme) {  // a fault of the program; the window stays usable
        report.errors.push_back(ausnahme.what());
      }
    });
  }

  if (!report.Succeeded()) {
    QStringList zeilen = Zeilen(report.errors);
    if (!report.warnings.empty()) zeilen << "" << "Hinweise:" << Zeilen(report.warnings);
    ShowFailure("Übersicht mit Fehlern geschrieben.", "Nicht alles an der Übersicht ist gelungen:", zeilen);
    return;
  }
  ShowSuccess(SuccessLine("Übersicht geschrieben.", IndexUrl(folder)));
  if (!report.warnings.empty()) {
    ShowHints("Die Übersicht ist geschrieben, mit Hinweisen:", Zeilen(report.warnings));
  }
}

void Quillmora::ShowSuccess(const QString& message) {
  SetTextColour(Statuszeile, Qt::white);
  Statuszeile->setText(message);
}

void Quillmora::ShowFailure(const QString& message, const QString& kopf, const QStringList& zeilen) {
  SetTextColour(Statuszeile, kHellgelb);
  Statuszeile->setText(message.toHtmlEscaped());
  Tell(this, QMessageBox::Warning, kopf, zeilen);
}

void Quillmora::ShowHints(const QString& kopf, const QStringList& zeilen) {
  Tell(this, QMessageBox::Information, kopf, zeilen);
}

}  // namespace quillmora
