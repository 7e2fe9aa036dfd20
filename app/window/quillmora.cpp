#include "app/window/quillmora.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <exception>
#include <initializer_list>
#include <stdexcept>

#include "app/form/form_checks.h"
#include "app/form/layout.h"
#include "app/form/tooltips.h"
#include "app/window/app_icon.h"
#include "app/window/drives.h"
#include "app/window/focus_mark.h"
#include "app/window/form_text_qt.h"
#include "app/window/progress_window.h"
#include "app/window/qt_text.h"
#include "text/path.h"
#include "text/version_text.h"

namespace quillmora {
namespace {

const QColor kNavy(0, 0, 128);
const QColor kLightYellow(255, 255, 128);
// Room for the two lines of the status line below the credit line; the client area ends one margin below it.
constexpr int kWidthTwips = 4815;
constexpr int kHeightTwips = 5370;
// A long list would make a box taller than the screen; the rest goes into its details.
constexpr int kLinesShown = 12;

// Puts the control where the form's layout table (layout.h) has it.
void Place(QWidget* control) {
  const ControlPlace* place = PlaceOf(control->objectName().toStdString());
  if (!place) throw std::logic_error("no place in the layout for " + control->objectName().toStdString());
  control->setGeometry(place->left / 15, place->top / 15, place->width / 15, place->height / 15);
}

// The form's font. "MS Sans Serif" is a bitmap font that few systems still have; the next names have about its
// widths, so the labels fit their boxes.
QFont FormFont(qreal points, bool bold) {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Helvetica"});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

void SetTextColour(QWidget* control, const QColor& colour) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, colour);
  control->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFont(FormFont(8.25, true));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setBuddy(buddy);  // its mnemonic (Alt and the underlined letter) goes to the field
  return label;
}

QLineEdit* MakeField(QWidget* parent, const char* name, const std::string& text) {
  auto* field = new QLineEdit(ToQString(text), parent);
  field->setObjectName(name);
  return field;
}

QString NativeFolder(const QString& path) { return QDir::toNativeSeparators(path); }

// Where the written index.htm lies. The folder text may use "\" on any system.
QString IndexPath(const std::string& Verzeichnis) {
  const QString path = QDir::fromNativeSeparators(ToQString(NativePath(Verzeichnis + "\\index.htm")));
  return QFileInfo(path).absoluteFilePath();
}

// Runs `work` on a thread of its own and waits for it while the window keeps being drawn (stopping an earlier
// conversion in the folder can take seconds). It takes no input meanwhile; the wait cursor says so.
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

Quillmora::Quillmora(FileSystem& fs, ConversionStarter& starter, const QString& startFolder, QWidget* parent)
    : Quillmora(fs, starter, Drives(), startFolder.isEmpty() ? QDir::currentPath() : startFolder, parent) {}

Quillmora::Quillmora(FileSystem& fs, ConversionStarter& starter, QStringList drives, const QString& startFolder,
                     QWidget* parent)
    : QWidget(parent),
      fs_(fs),
      starter_(starter),
      drives_(std::move(drives)),
      browser_([](const QUrl& page) { return QDesktopServices::openUrl(page); }),
      controller_(fs, starter, *this) {
  Build();
  Form_Load(startFolder);

  followTimer_ = new QTimer(this);
  followTimer_->setSingleShot(true);
  followTimer_->setInterval(0);
  connect(followTimer_, &QTimer::timeout, this, &Quillmora::ShowCurrentFolder);
  auto showLater = [this] { followTimer_->start(); };
  connect(folderModel_, &QFileSystemModel::rowsInserted, this, showLater);
  connect(folderModel_, &QFileSystemModel::layoutChanged, this, showLater);
  connect(folderModel_, &QFileSystemModel::directoryLoaded, this, showLater);
  for (QObject* part :
       std::initializer_list<QObject*>{dirList, dirList->viewport(), dirList->verticalScrollBar(), drvList}) {
    part->installEventFilter(this);
  }
  connect(drvList, &QComboBox::activated, this, &Quillmora::drvList_Change);
  connect(dirList->selectionModel(), &QItemSelectionModel::currentChanged, this, &Quillmora::dirList_Change);
  connect(Verzeichnis, &QLineEdit::textEdited, this, &Quillmora::FollowTypedFolder);
  connect(Command1, &QPushButton::clicked, this, &Quillmora::Command1_Click);
  connect(Uebersicht, &QPushButton::clicked, this, &Quillmora::Uebersicht_Click);
  connect(statusLine_, &QLabel::linkActivated, this, [this](const QString& link) { OpenPage(QUrl(link)); });
}

Quillmora::~Quillmora() {
  if (conversion_.joinable()) {
    controller_.CancelConversion();
    conversion_.join();
  }
}

void Quillmora::SetBrowser(std::function<bool(const QUrl&)> open) { browser_ = std::move(open); }

void Quillmora::Build() {
  setObjectName("Quillmora");
  setWindowTitle("QuillMora");
  setWindowIcon(AppIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kWidthTwips / 15, kHeightTwips / 15);
  setFont(FormFont(8.25, false));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kNavy);
  palette.setColor(QPalette::WindowText, Qt::white);
  setPalette(palette);
  setAutoFillBackground(true);

  const GalleryFields defaults;
  // Created in the order of the fields, which is also the order of the Tab key.
  Seitentitel = MakeField(this, "Seitentitel", defaults.Seitentitel);
  Label1 = MakeLabel(this, "Label1", tr("Seiten&titel:"), Seitentitel);
  Place(Label1);
  Place(Seitentitel);

  drvList = new QComboBox(this);
  drvList->setObjectName("drvList");
  Place(drvList);

  folderModel_ = new QFileSystemModel(this);
  folderModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folderModel_->setReadOnly(true);
  dirList = new QTreeView(this);
  dirList->setObjectName("dirList");
  dirList->setModel(folderModel_);
  dirList->setHeaderHidden(true);
  for (int column = 1; column < folderModel_->columnCount(); ++column) dirList->hideColumn(column);
  dirList->setAnimated(false);
  Place(dirList);

  Verzeichnis = MakeField(this, "Verzeichnis", "");
  Label4 = MakeLabel(this, "Label4", tr("&Verzeichnis:"), Verzeichnis);
  Place(Label4);
  Place(Verzeichnis);

  Spalten = MakeField(this, "Spalten", defaults.Spalten);
  Label2 = MakeLabel(this, "Label2", tr("S&palten:"), Spalten);
  Place(Label2);
  Place(Spalten);

  Verhaeltnis = new QGroupBox(tr("Verhältnis"), this);
  Verhaeltnis->setObjectName("Verhaeltnis");
  Verhaeltnis->setFont(FormFont(8.25, true));
  // The caption sits in the frame's top line, as on the classic desktop; the toolkit's own frame would begin
  // below the caption and run through the options.
  Verhaeltnis->setStyleSheet(
      "QGroupBox#Verhaeltnis { color: white; border: 2px groove rgb(192, 192, 192); margin-top: 6px; }"
      "QGroupBox#Verhaeltnis::title { subcontrol-origin: margin; left: 6px; padding: 0px 1px; }");
  Place(Verhaeltnis);
  Option1 = new QRadioButton(tr("&4:3"), Verhaeltnis);
  Option1->setObjectName("Option1");
  Option1->setChecked(defaults.fourThree);
  Place(Option1);
  Option2 = new QRadioButton(tr("&3:2"), Verhaeltnis);
  Option2->setObjectName("Option2");
  Option2->setChecked(!defaults.fourThree);
  Place(Option2);
  // The frame's style sheet gives its children the desktop's font and palette; the options keep the form's.
  for (QRadioButton* option : {Option1, Option2}) {
    option->setFont(FormFont(8.25, true));
    SetTextColour(option, Qt::white);
  }

  Bildbreite = MakeField(this, "Bildbreite", defaults.Bildbreite);
  Label3 = MakeLabel(this, "Label3", tr("&Bildbreite:"), Bildbreite);
  Place(Label3);
  Place(Bildbreite);
  chkAnpassen = new QCheckBox(tr("&Anpassen"), this);
  chkAnpassen->setObjectName("chkAnpassen");
  chkAnpassen->setFont(FormFont(8.25, true));
  chkAnpassen->setChecked(defaults.Anpassen);
  Place(chkAnpassen);

  CopyrightTxt = MakeField(this, "CopyrightTxt", defaults.CopyrightTxt);
  Label5 = MakeLabel(this, "Label5", tr("&Copyright:"), CopyrightTxt);
  Place(Label5);
  Place(CopyrightTxt);

  Command1 = new QPushButton(tr("&Start"), this);
  Command1->setObjectName("Command1");
  Command1->setFont(FormFont(9.75, true));
  Command1->setDefault(true);  // drawn as the button Enter presses (keyPressEvent)
  Place(Command1);
  Uebersicht = new QPushButton(tr("&Übersicht"), this);
  Uebersicht->setObjectName("Uebersicht");
  Uebersicht->setFont(FormFont(8.25, true));
  Place(Uebersicht);
  for (const ControlTooltip& tip : kTooltips) {
    findChild<QWidget*>(ToQString(tip.name))->setToolTip(Translated(tip.text));
  }

  prgVersion = new QLabel(this);
  prgVersion->setObjectName("prgVersion");
  prgVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
  SetTextColour(prgVersion, kLightYellow);
  Place(prgVersion);

  // The navy ground and white text are the form's, not the fields' and buttons': those keep the desktop's colours
  // (white text on the fields' white ground would hide the tree's branch arrows, for one).
  for (QWidget* control : std::initializer_list<QWidget*>{Seitentitel, drvList, dirList, Verzeichnis, Spalten,
                                                          Bildbreite, CopyrightTxt, Command1, Uebersicht}) {
    QPalette own = QApplication::palette(control);
    own.setResolveMask(~QPalette::ResolveMask(0));  // every colour counts as set, so none comes from the form
    control->setPalette(own);
  }

  statusLine_ = new QLabel(this);
  statusLine_->setObjectName("Statuszeile");
  statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  statusLine_->setTextFormat(Qt::RichText);
  statusLine_->setWordWrap(true);
  // The link is for the mouse; the keyboard has "Galerie öffnen" in the progress window. A Tab stop on it would
  // show nothing.
  statusLine_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  statusLine_->setFocusPolicy(Qt::NoFocus);
  statusLine_->setOpenExternalLinks(false);
  Place(statusLine_);

  focusMark_ =
      new FocusMark(this, {drvList, dirList, Option1, Option2, chkAnpassen, Command1, Uebersicht}, kLightYellow);
}

void Quillmora::Form_Load(const QString& startFolder) {
  const QString folder = QDir::cleanPath(QDir(startFolder).absolutePath());
  QString drive = DriveOf(drives_, folder);
  if (drive.isEmpty()) {
    // A working folder on no offered drive (a network share, say) brings its own volume into the list.
    drive = QDir::cleanPath(QStorageInfo(folder).rootPath());
    if (drive.isEmpty()) drive = QDir::rootPath();
    drives_ << drive;
  }
  for (const QString& root : drives_) drvList->addItem(NativeFolder(root), root);
  ShowDrive(drive, folder);
  if (!folderModel_->index(folder).isValid()) ShowDrive(drive, drive);  // a working folder deleted meanwhile

  Verzeichnis->setText(NativeFolder(folderModel_->filePath(dirList->currentIndex())));
  controller_.FolderChosen(ToUtf8(Verzeichnis->text()));
  prgVersion->setText(ToQString(VersionsText()));
}

void Quillmora::ShowDrive(const QString& drive, const QString& folder) {
  follow_ = true;
  listDrive_ = drive;
  folderModel_->setRootPath(drive);
  dirList->setRootIndex(folderModel_->index(drive));
  const QModelIndex current = folder.isEmpty() ? QModelIndex() : folderModel_->index(folder);
  if (current.isValid()) {
    dirList->setCurrentIndex(current);
    dirList->scrollTo(current, QAbstractItemView::PositionAtCenter);
  } else {
    dirList->selectionModel()->clearCurrentIndex();
    dirList->clearSelection();
  }
  drvList->setCurrentIndex(drvList->findData(drive));
}

// The model reads folders in the background and sorts them later, so rows arrive and move after the current
// folder was chosen. Until the user touches the list, each change brings the current folder back into view.
void Quillmora::ShowCurrentFolder() {
  if (follow_ && dirList->currentIndex().isValid()) {
    dirList->scrollTo(dirList->currentIndex(), QAbstractItemView::PositionAtCenter);
  }
}

void Quillmora::FollowTypedFolder(const QString& text) {
  const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(text));
  if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) return;
  const QString drive = DriveOf(drives_, folder);
  if (drive.isEmpty()) return;
  typing_ = true;
  if (drive != listDrive_) {
    ShowDrive(drive, folder);
  } else {
    follow_ = true;
    const QModelIndex current = folderModel_->index(folder);
    dirList->setCurrentIndex(current);
    dirList->scrollTo(current, QAbstractItemView::PositionAtCenter);
  }
  typing_ = false;
}

bool Quillmora::eventFilter(QObject* object, QEvent* event) {
  if (object == drvList) {
    // Arrow keys, letters and the wheel would switch the drive on the spot; they open the list instead, where
    // Enter or a click chooses.
    if (event->type() == QEvent::Wheel) return true;
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool moves = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
                         key->key() == Qt::Key_PageDown || key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
      const bool types = !key->text().isEmpty() && key->text().at(0).isPrint() && key->text() != " ";
      if ((moves && !(key->modifiers() & Qt::AltModifier)) || types) {
        drvList->showPopup();
        return true;
      }
    }
    return QWidget::eventFilter(object, event);
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress: follow_ = false; break;
    case QEvent::ToolTip:
      if (object == dirList->viewport()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = dirList->indexAt(help->pos());
        const QRect place = dirList->visualRect(index);
        const int icon = dirList->style()->pixelMetric(QStyle::PM_SmallIconSize) + 8;
        const bool cutOff =
            index.isValid() && place.left() + icon + dirList->fontMetrics().horizontalAdvance(index.data().toString()) >
                                   dirList->viewport()->width();
        if (cutOff) {
          QToolTip::showText(help->globalPos(), NativeFolder(folderModel_->filePath(index)), dirList->viewport());
        } else {
          QToolTip::hideText();
        }
        return true;
      }
      break;
    default: break;
  }
  return QWidget::eventFilter(object, event);
}

void Quillmora::drvList_Change(int index) {
  const QString drive = drvList->itemData(index).toString();
  if (drive == listDrive_) return;
  const QFileInfo root(drive);
  if (!root.isDir() || !root.isReadable()) {
    drvList->setCurrentIndex(drvList->findData(listDrive_));
    return;
  }
  ShowDrive(drive, QString());
}

void Quillmora::dirList_Change(const QModelIndex& current) {
  if (!current.isValid() || typing_) return;
  Verzeichnis->setText(NativeFolder(folderModel_->filePath(current)));
  controller_.FolderChosen(ToUtf8(Verzeichnis->text()));
}

void Quillmora::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    (focusWidget() == Uebersicht ? Uebersicht : Command1)->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Quillmora::closeEvent(QCloseEvent* event) {
  if (controller_.CloseRequested()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void Quillmora::Command1_Click() { controller_.Start(); }

void Quillmora::Uebersicht_Click() { controller_.Overview(); }

GalleryFields Quillmora::Fields() const {
  GalleryFields fields;
  fields.Seitentitel = ToUtf8(Seitentitel->text());
  fields.Verzeichnis = ToUtf8(Verzeichnis->text());
  fields.Bildbreite = ToUtf8(Bildbreite->text());
  fields.Spalten = ToUtf8(Spalten->text());
  fields.CopyrightTxt = ToUtf8(CopyrightTxt->text());
  fields.fourThree = Option1->isChecked();
  fields.Anpassen = chkAnpassen->isChecked();
  return fields;
}

void Quillmora::RunBusy(const std::function<void()>& work) {
  BusyCursor wait;
  OffTheGuiThread(work);
}

bool Quillmora::ShowConversion(const std::string& folder, Conversion conversion) {
  delete progress_;  // the last conversion's, ended and shown
  progress_ = new ProgressWindow(QFileInfo(IndexPath(folder)).absolutePath(), this);
  progress_->SetBrowser([this](const QUrl& page) { return browser_(page); });
  connect(progress_, &ProgressWindow::StopRequested, this, [this] { controller_.CancelConversion(); });
  connect(progress_, &ProgressWindow::Done, this, &Quillmora::ConversionDone);
  // Not modal: a modal window would swallow the main window's close request. The controls take no input instead.
  SetControlsEnabled(false);
  progress_->show();

  ProgressWindow* window = progress_;
  conversion_ = std::thread([window, conversion = std::move(conversion)] {
    const ScriptResult result = conversion([window](const ScriptProgress& progress) {
      QMetaObject::invokeMethod(
          window, [window, progress] { window->Progress(progress); }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(
        window, [window, result] { window->Finished(result); }, Qt::QueuedConnection);
  });
  return true;
}

void Quillmora::ConversionDone() {
  conversion_.join();
  SetControlsEnabled(true);
  controller_.ConversionEnded(progress_->Tally());
}

void Quillmora::SetControlsEnabled(bool enabled) {
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!control->isWindow()) control->setEnabled(enabled);
  }
}

void Quillmora::SetTitle(const std::string& title) { Seitentitel->setText(ToQString(title)); }

void Quillmora::Close() { close(); }

void Quillmora::ShowStatus(const StatusLine& status, const std::string& folder) {
  SetTextColour(statusLine_, status.Problem() ? kLightYellow : Qt::white);
  QString line = Translated(status.text).toHtmlEscaped();
  if (status.offersPage) {
    const QUrl page = QUrl::fromLocalFile(IndexPath(folder));
    line += " <a style=\"color:#80ffff\" href=\"" + page.toString(QUrl::FullyEncoded).toHtmlEscaped() + "\">" +
            Translated(OpenPageText()).toHtmlEscaped().replace(' ', "&nbsp;") + "</a>";  // the link on one line
  }
  statusLine_->setText(line);
}

void Quillmora::Tell(const FormMessage& message) {
  const bool warning = message.kind == FormMessage::Kind::Warning;
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, QStringLiteral("QuillMora"),
                  Translated(message.headline), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);  // names are shown as they are, never as markup
  const QStringList lines = Translated(message.lines);
  QStringList details;
  for (const std::string& detail : message.details) details << ToQString(detail);
  QStringList shown = lines.mid(0, kLinesShown);
  if (lines.size() > kLinesShown) {
    shown << tr("… und %1 weitere (siehe Details)").arg(lines.size() - kLinesShown);
    details = lines + details;
  }
  box.setInformativeText(shown.join('\n'));
  if (!details.isEmpty()) box.setDetailedText(details.join('\n'));
  box.exec();
}

bool Quillmora::Ask(const FormText& question) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("QuillMora"), Translated(question),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);  // Enter keeps what is there
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Yes;
}

void Quillmora::OpenPage(const QUrl& page) {
  if (browser_(page)) return;
  Tell({FormMessage::Kind::Warning, NoBrowserMessage(ToUtf8(NativeFolder(page.toLocalFile()))), {}, {}});
}

}  // namespace quillmora
