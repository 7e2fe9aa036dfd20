// The main window on the offscreen platform: real widgets, typed into and clicked, over a real temporary folder.
#include "app/window/quillmora.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QTreeView>
#include <QUrl>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/form/layout.h"
#include "app/window/language.h"
#include "app/window/progress_window.h"
#include "platform/real_file_system.h"
#include "text/path.h"

// QString in test failures as its text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace quillmora {
namespace {

// Reads every message box the window opens and closes it, so that no test waits for a user: a question with
// `answer`, any other box with OK.
class BoxReader {
 public:
  struct Box {
    QMessageBox::Icon kind;
    QString text;  ///< the headline and the lines below it
    QString details;
    Qt::TextFormat format;
    // True when the box's default button is its No button, so that Enter answers No.
    bool defaultIsNo;
    bool drawn;  ///< the screen shows more than one colour where the box is
  };

  BoxReader() {
    // While a modal box waits for input, Qt's event loop goes on delivering this timer's timeouts,
    // so Read runs while the window's code is stopped at the box.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Read(); });
    timer_.start(10);
  }
  std::vector<Box> boxes;
  // Used only for boxes with the Question icon; every other box is answered with OK.
  QMessageBox::StandardButton answer = QMessageBox::Yes;

 private:
  void Read() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The timer can fire again before the click has closed the box; the "read" property keeps one
    // box from being recorded twice.
    if (!box || box->property("read").toBool()) return;
    box->setProperty("read", true);
    const bool question = box->icon() == QMessageBox::Question;
    // text joins the headline and the informative text with a newline, which is the form the tests
    // compare against, e.g. "Der Ordner … existiert nicht.\nWählen Sie …".
    boxes.push_back({box->icon(), box->text() + "\n" + box->informativeText(), box->detailedText(), box->textFormat(),
                     box->defaultButton() == box->button(QMessageBox::No), Drawn(box)});
    QTest::mouseClick(box->button(question ? answer : QMessageBox::Ok), Qt::LeftButton);
  }
  // What the screen shows where the box is, not what the box would paint: a box the display left empty (one flat
  // colour) is seen so.
  static bool Drawn(QMessageBox* box) {
    // A box that is never exposed counts as not drawn.
    if (!QTest::qWaitForWindowExposed(box)) return false;
    // The 100 ms pause gives the display time to paint the box before the screen is grabbed.
    QTest::qWait(100);
    const QRect place = box->geometry();
    const QImage shot = box->screen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
    std::set<QRgb> colours;
    // Samples every second pixel in both directions and stops at three colours; a box left as one
    // flat colour yields one, far below the three that count as drawn.
    for (int y = 0; y < shot.height() && colours.size() < 3; y += 2) {
      for (int x = 0; x < shot.width() && colours.size() < 3; x += 2) colours.insert(shot.pixel(x, y));
    }
    return !shot.isNull() && colours.size() >= 3;
  }

  QTimer timer_;
};

// Notes the script as the window's starter does, and converts in no time: every picture of the folder made, but
// those in `failing`; with `untilStopped` it ends the first picture and then waits to be cancelled.
class FakeConversion : public ConversionStarter {
 public:
  std::string Start(const std::string& path) override {
    const QCursor* cursor = QApplication::overrideCursor();
    // Records whether the window had set the wait cursor at the moment it started the script; the
    // tests expect exactly one true here.
    startedBusy.push_back(cursor && cursor->shape() == Qt::WaitCursor);
    started.push_back(path);
    return ConversionStarter::Start(path);
  }
  ScriptResult Run(const std::string& path, const ScriptProgressCallback& progress,
                   const std::atomic<bool>& stop) override {
    // The pictures are looked for in the folder that holds the script, i.e. the gallery's folder.
    const QString folder = QFileInfo(QString::fromStdString(NativePath(path))).absolutePath();
    QStringList pictures = QDir(folder).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    // The negative lookahead drops every name that contains "_t.", "_c." or "_a.", such as the
    // a_t.jpg that index.htm shows. Only the other .jpg files count as pictures, e.g. a.jpg and
    // b.jpg give pictures = 2.
    pictures = pictures.filter(QRegularExpression("^(?!.*_[tca]\\.).*$"));
    ScriptResult result;
    for (int i = 0; i < pictures.size(); ++i) {
      ScriptProgress line;
      line.pictures = static_cast<int>(pictures.size());
      line.picture = pictures[i].toStdString();
      // A picture fails only if its name is in failing. A failed picture gets a message numbered
      // from 1, in convert's own wording, which the window keeps behind Details.
      line.ok = !failing.count(line.picture);
      line.picturesDone = i + 1;
      progress(line);
      if (!line.ok) result.messages.push_back({i + 1, line.picture, "convert: improper image header @ error/jpeg.c"});
      // With untilStopped, one progress line is sent, e.g. "1 of 3". Then stop is polled every 10
      // ms for up to 500 rounds (about 5 s). The result is marked stopped whether or not stop
      // came, and the remaining pictures are never reported.
      if (untilStopped) {
        for (int wait = 0; wait < 500 && !stop; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        result.stopped = true;
        break;
      }
    }
    return result;
  }
  std::vector<std::string> started;
  std::vector<bool> startedBusy;
  std::set<std::string> failing;
  bool untilStopped = false;
};

std::string Content(const QString& path) {
  QFile file(path);
  // "<missing>" cannot be mistaken for an empty file, so a page that was never written fails
  // comparisons visibly.
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

void Create(const QString& path, const QByteArray& bytes = {}) {
  QFile file(path);
  // An ASSERT inside a void helper ends only this helper, not the calling test; the write is then
  // skipped.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

class QuillmoraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    // a_ gets the subfolder "urlaub" and b_ stays empty. The paths are cleaned so that they
    // compare equal with the cleaned paths the window reports.
    a_ = QDir::cleanPath(tmp_.filePath("a"));
    b_ = QDir::cleanPath(tmp_.filePath("b"));
    ASSERT_TRUE(QDir().mkpath(a_ + "/urlaub"));
    ASSERT_TRUE(QDir().mkpath(b_));
  }
  void TearDown() override {
    // Closes a progress window a test left open, then destroys the main window while fs_ and
    // starter_, which it was built on, still exist.
    if (Progress()) Progress()->close();
    window_.reset();
  }

  void Open(const QStringList& drives, const QString& start) {
    window_ = std::make_unique<Quillmora>(fs_, starter_, drives, start);
    window_->SetBrowser([this](const QUrl& page) {
      opened_.push_back(page);
      return browserWorks_;
    });
    window_->show();
    // The window must be exposed before tests read geometry, grab pixels or send keys.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  template <class T>
  T& Control(const char* name) {
    T* control = window_->findChild<T*>(name);
    // findChild searches the whole widget tree by object name. A name that is not there throws;
    // gtest reports that as a failure of the test instead of dereferencing null.
    if (!control) throw std::logic_error(std::string("no control ") + name);
    return *control;
  }
  QLineEdit& Field(const char* name) { return Control<QLineEdit>(name); }
  QString Status() { return Control<QLabel>("Statuszeile").text(); }
  // Null before the first run has created a progress window, and after TearDown has reset the main
  // window.
  ProgressWindow* Progress() { return window_ ? window_->findChild<ProgressWindow*>() : nullptr; }

  // Replaces the field's text the way a user does: select all, delete, type. QTest's typing knows ASCII only;
  // other characters arrive as key events that carry just their text, as from a keyboard layout with umlauts.
  static void Type(QLineEdit& field, const QString& text) {
    // Ctrl+A and Delete empty the field through key events, so the window's reaction to text
    // changes runs just as it does for a user.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Delete);
    for (const QChar character : text) {
      if (character.unicode() < 0x80) {
        QTest::keyClick(&field, character.toLatin1());
      } else {
        // The event carries Qt::Key_unknown and only the text, e.g. "ü" and "ß" in "Grüße".
        QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QString(character), Qt::NoModifier);
      }
    }
    ASSERT_EQ(field.text(), text);
  }
  void Click(const char* button) { QTest::mouseClick(&Control<QAbstractButton>(button), Qt::LeftButton); }

  // Waits until the conversion has ended; with `close` the progress window is closed by Esc, as a user would.
  void AwaitConversion(bool close = true) {
    // Progress() is looked up again on each poll, because the progress window may not exist yet
    // when the wait begins.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Progress() && Progress()->Tally().Finished(); }, 5000));
    // Lets events posted at the end of the run be handled before the caller reads the status line.
    QTest::qWait(1);
    if (close) {
      // On a finished run, Esc closes the progress window; during a run it cancels instead.
      QTest::keyClick(Progress(), Qt::Key_Escape);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !Progress()->isVisible(); }, 2000));
    }
  }

  QString ListPath() {
    auto& list = Control<QTreeView>("dirList");
    // The empty string means that no folder is selected, as after a change of drive.
    if (!list.currentIndex().isValid()) return {};
    return static_cast<QFileSystemModel*>(list.model())->filePath(list.currentIndex());
  }

  QTemporaryDir tmp_;
  QString a_, b_;
  RealFileSystem fs_;
  FakeConversion starter_;
  BoxReader reader_;
  std::vector<QUrl> opened_;
  bool browserWorks_ = true;
  std::unique_ptr<Quillmora> window_;
};

TEST_F(QuillmoraTest, EveryControlSitsWhereTheFormPutsIt) {
  Open({a_}, a_);
  // Every control's place comes from the form's layout table (layout.h); these are the texts the form shows, with
  // "&" before the letter that Alt takes to the control.
  const struct {
    const char* name;
    const char* text;
  } texts[] = {
      {"Label1", "Seiten&titel:"},
      {"Seitentitel", "Meine Bilder"},
      {"Label4", "&Verzeichnis:"},
      {"Label2", "S&palten:"},
      {"Spalten", "5"},
      {"Verhaeltnis", "Verhältnis"},
      {"Option1", "&4:3"},
      {"Option2", "&3:2"},
      {"Label3", "&Bildbreite:"},
      {"Bildbreite", "640"},
      {"chkAnpassen", "&Anpassen"},
      {"Label5", "&Copyright:"},
      {"CopyrightTxt", ""},
      {"Command1", "&Start"},
      {"Uebersicht", "&Übersicht"},
  };
  // Gives nullptr for controls that have no text in the table; for those, only place and
  // visibility are checked.
  const auto textOf = [&](std::string_view name) -> const char* {
    for (const auto& t : texts) {
      if (name == t.name) return t.text;
    }
    return nullptr;
  };
  const QRect inside = window_->rect();
  for (const ControlPlace& c : kLayout) {
    const std::string name(c.name);
    SCOPED_TRACE(name);
    const QWidget& control = Control<QWidget>(name.c_str());
    // The layout table's numbers are fifteen times the pixel values: a control at left 1800, top
    // 300, width 1500 belongs at x 120, y 20, width 100.
    EXPECT_EQ(control.geometry(), QRect(c.left / 15, c.top / 15, c.width / 15, c.height / 15));
    EXPECT_TRUE(control.isVisible());
    // mapTo gives the control's corner in window coordinates, so controls inside a group box are
    // checked against the window as well.
    EXPECT_TRUE(inside.contains(QRect(control.mapTo(window_.get(), QPoint(0, 0)), control.size())));

    const char* expected = textOf(c.name);
    if (!expected) continue;
    QString text;
    // room then loses what the style draws besides the text: both button margins for a push
    // button, or the indicator plus its spacing for radio buttons and, in the else branch, any
    // other button.
    int room = control.width();  // what the text may use of the control's width
    if (auto* label = qobject_cast<const QLabel*>(&control)) text = label->text();
    if (auto* field = qobject_cast<const QLineEdit*>(&control)) text = field->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(&control)) text = frame->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(&control)) {
      text = button->text();
      const QStyle* style = control.style();
      if (qobject_cast<const QPushButton*>(&control)) {
        room -= 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
      } else if (qobject_cast<const QRadioButton*>(&control)) {
        room -= style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
      } else {
        room -= style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
      }
    }
    EXPECT_EQ(text, QString(expected));
    if (!qobject_cast<const QLineEdit*>(&control)) {
      // "&" only marks the Alt letter and is not drawn, so it is removed before the text is
      // measured.
      const QString drawn = QString(text).remove('&');
      EXPECT_LE(QFontMetrics(control.font()).horizontalAdvance(drawn), room) << "the text is cut off";
    }
  }
  EXPECT_LE(Control<QLabel>("prgVersion").geometry().bottom(), inside.bottom());
}

TEST_F(QuillmoraTest, TheWindowLooksAsTheFormSays) {
  Open({a_}, a_);
  EXPECT_EQ(window_->windowTitle(), "QuillMora");
  // A fixed window has equal minimum and maximum sizes.
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize()) << "the window must not be resizable";
  EXPECT_GE(window_->width(), 313);
  EXPECT_GE(window_->height(), 313);
  EXPECT_TRUE(window_->windowIcon().availableSizes().contains(QSize(32, 32)));

  EXPECT_TRUE(Control<QRadioButton>("Option1").isChecked());
  EXPECT_FALSE(Control<QRadioButton>("Option2").isChecked());
  EXPECT_FALSE(Control<QCheckBox>("chkAnpassen").isChecked());

  const QColor navy(0, 0, 128), white(255, 255, 255), lightYellow(255, 255, 128);
  EXPECT_EQ(window_->palette().color(QPalette::Window), navy);
  for (const char* name :
       {"Label1", "Label2", "Label3", "Label4", "Label5", "Verhaeltnis", "Option1", "Option2", "chkAnpassen"}) {
    SCOPED_TRACE(name);
    const QWidget& control = Control<QWidget>(name);
    EXPECT_EQ(control.palette().color(QPalette::WindowText), white);
    EXPECT_TRUE(control.font().bold());
  }
  const auto& version = Control<QLabel>("prgVersion");
  EXPECT_EQ(version.palette().color(QPalette::WindowText), lightYellow);
  EXPECT_FALSE(version.font().bold());
  EXPECT_TRUE(version.alignment() & Qt::AlignRight);
  EXPECT_DOUBLE_EQ(Control<QPushButton>("Command1").font().pointSizeF(), 9.75);
  EXPECT_DOUBLE_EQ(Control<QPushButton>("Uebersicht").font().pointSizeF(), 8.25);
  for (const char* name : {"Verhaeltnis", "chkAnpassen", "Uebersicht"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Control<QWidget>(name).toolTip().isEmpty());
  }

  // What is drawn: navy ground, white label text, the credit line yellow and flush right. Text is smoothed
  // into the ground, so a pixel counts as the text's colour when it lies on the line from navy to that colour.
  const QImage picture = window_->grab().toImage();
  EXPECT_EQ(picture.pixelColor(2, 2), navy);
  // Returns the leftmost and the rightmost column in field holding a pixel of colour. When there
  // is none, left stays at the picture's width and right at -1.
  auto columns = [&picture, &navy](const QRect& field, const QColor& colour) {
    auto mixed = [&](const QColor& pixel) {
      // share is how far the pixel's red has gone from navy's red (0) toward colour's red. For
      // white, red 153 gives 0.6, and blue must then be 128 + 0.6 × 127 ≈ 204, within 2. Green
      // must equal red, since navy's green is 0 as well. For light yellow the blue stays near 128.
      const double share = double(pixel.red()) / colour.red();
      return share > 0.3 && pixel.green() == pixel.red() &&
             std::abs(pixel.blue() - (navy.blue() + share * (colour.blue() - navy.blue()))) <= 2;
    };
    int left = picture.width(), right = -1;
    for (int y = field.top(); y <= field.bottom(); ++y) {
      for (int x = field.left(); x <= field.right(); ++x) {
        if (mixed(picture.pixelColor(x, y))) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    return std::pair{left, right};
  };
  EXPECT_GE(columns(Control<QLabel>("Label1").geometry(), white).second, 0) << "no white text in Label1";
  const QRect versionField = version.geometry();
  const auto [left, right] = columns(versionField, lightYellow);
  // A right edge within 3 pixels of the field's right side counts as flush right. A left edge past
  // the field's left side means the text did not run out of the field.
  EXPECT_GE(right, versionField.right() - 3) << "the credit line is not flush right";
  EXPECT_GT(left, versionField.left()) << "the credit line does not fit";
}

TEST_F(QuillmoraTest, AtStartVerzeichnisShowsTheListsFolderAndTheCreditLine) {
  Open({b_, a_}, a_ + "/urlaub");
  EXPECT_EQ(ListPath(), a_ + "/urlaub");
  EXPECT_EQ(Field("Verzeichnis").text(), QDir::toNativeSeparators(a_ + "/urlaub"));
  EXPECT_EQ(Control<QComboBox>("drvList").currentData().toString(), a_);

  const QString version = Control<QLabel>("prgVersion").text();
  EXPECT_TRUE(version.startsWith("© ")) << version.toStdString();
  EXPECT_TRUE(version.endsWith(" V.2.0.1")) << version.toStdString();
}

// "quillmora FOLDER", as the desktop entry and a file manager's "Open with" call it: the machine's own drives, and
// the list and Verzeichnis on that folder rather than on the working folder.
TEST_F(QuillmoraTest, OpenedOnAFolderItShowsThatFolder) {
  // If the working folder were this folder, the test would also pass for a window that just opens
  // on the working folder.
  ASSERT_NE(QDir::currentPath(), a_ + "/urlaub");
  // The constructor without a drive list is used here; the window finds its drives itself.
  window_ = std::make_unique<Quillmora>(fs_, starter_, a_ + "/urlaub");
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  EXPECT_EQ(ListPath(), a_ + "/urlaub");
  EXPECT_EQ(Field("Verzeichnis").text(), QDir::toNativeSeparators(a_ + "/urlaub"));
}

TEST_F(QuillmoraTest, AFolderPickedInTheListBecomesVerzeichnis) {
  Open({a_}, a_);
  auto& list = Control<QTreeView>("dirList");
  auto* model = static_cast<QFileSystemModel*>(list.model());
  const QModelIndex pickedFolder = model->index(a_ + "/urlaub");
  // The model reads folders in the background; the row is there once it has read a_.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list.visualRect(pickedFolder).isEmpty(); }, 5000));

  // Clicks the centre of the folder's row, as a user picks it.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(pickedFolder).center());
  EXPECT_EQ(Field("Verzeichnis").text(), QDir::toNativeSeparators(a_ + "/urlaub"));
  EXPECT_TRUE(reader_.boxes.empty());
}

// A folder with a gallery of this program offers that gallery's title, when the window opens on it and when it is
// chosen in the list; a folder without one leaves Seitentitel as it is.
TEST_F(QuillmoraTest, AFolderWithAGalleryOffersItsTitle) {
  Create(a_ + "/urlaub/a.jpg");
  ASSERT_TRUE(QDir().mkpath(a_ + "/herbst"));
  Open({a_}, a_ + "/urlaub");
  Type(Field("Seitentitel"), "Sommer am Meer");
  Click("Command1");
  // The run writes a gallery with the title "Sommer am Meer" into urlaub; the checks below read
  // that title back.
  AwaitConversion();

  // A new window knows only what is on disk, so the title found below comes from the written
  // gallery.
  window_.reset();
  Open({a_}, a_ + "/urlaub");
  EXPECT_EQ(Field("Seitentitel").text(), "Sommer am Meer");
  Type(Field("Seitentitel"), "Herbst");
  auto& list = Control<QTreeView>("dirList");
  auto* model = static_cast<QFileSystemModel*>(list.model());
  for (const char* folder : {"herbst", "urlaub"}) {
    const QModelIndex row = model->index(a_ + "/" + folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.visualRect(row).isEmpty(); }, 5000));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(row).center());
    // herbst has no gallery and keeps the typed "Herbst". urlaub offers its gallery's title,
    // replacing what was typed.
    EXPECT_EQ(Field("Seitentitel").text(), folder == std::string("herbst") ? "Herbst" : "Sommer am Meer") << folder;
  }
}

// A typed folder that exists is selected in the list, also on another drive; the text stays as typed.
TEST_F(QuillmoraTest, TheListFollowsATypedFolder) {
  Open({a_, b_}, a_);
  ASSERT_TRUE(QDir().mkpath(b_ + "/fotos"));
  // A trailing separator still selects the folder, and the field keeps it as typed.
  Type(Field("Verzeichnis"), QDir::toNativeSeparators(a_ + "/urlaub/"));
  EXPECT_EQ(ListPath().toStdString(), (a_ + "/urlaub").toStdString());
  EXPECT_EQ(Field("Verzeichnis").text(), QDir::toNativeSeparators(a_ + "/urlaub/"));

  Type(Field("Verzeichnis"), QDir::toNativeSeparators(b_ + "/fotos"));
  EXPECT_EQ(Control<QComboBox>("drvList").currentData().toString(), b_);
  EXPECT_EQ(ListPath(), b_ + "/fotos");

  // While the text grows, the list stays on the last folder that was there: a_ on the way to "a_/gibtsnicht".
  Type(Field("Verzeichnis"), QDir::toNativeSeparators(a_ + "/gibtsnicht"));
  // Typing sends one character at a time. The last existing folder along the way is a_, and the
  // list stays on it while the path goes on into a name that does not exist.
  EXPECT_EQ(ListPath().toStdString(), a_.toStdString());
  EXPECT_EQ(Field("Verzeichnis").text(), QDir::toNativeSeparators(a_ + "/gibtsnicht"));
}

// Keys and the wheel on the drive selector open its list; only Enter there (or a click) changes the drive, and
// Verzeichnis keeps the chosen folder: a drive's root is never put there unasked.
TEST_F(QuillmoraTest, TheDriveChangesOnlyOnAnExplicitChoice) {
  // This path is never created, so it stands for a drive that cannot be read.
  const QString missing = tmp_.filePath("kein-medium");
  Open({a_, missing, b_}, a_ + "/urlaub");
  auto& drives = Control<QComboBox>("drvList");
  const QString chosen = QDir::toNativeSeparators(a_ + "/urlaub");

  // End on the closed selector opens its list instead of jumping to the last drive; the drive and
  // Verzeichnis stay as they were.
  QTest::keyClick(&drives, Qt::Key_End);
  ASSERT_TRUE(QTest::qWaitFor([&] { return drives.view()->isVisible(); }, 2000)) << "the list did not open";
  EXPECT_EQ(drives.currentData().toString(), a_);
  EXPECT_EQ(Field("Verzeichnis").text(), chosen);

  // Down moves from a_ to the missing drive, and Return chooses it; the window falls back to a_
  // without a box.
  QTest::keyClick(drives.view(), Qt::Key_Down);  // the unreadable drive
  QTest::keyClick(drives.view(), Qt::Key_Return);
  EXPECT_EQ(drives.currentData().toString(), a_) << "an unreadable drive is undone silently";
  EXPECT_EQ(ListPath(), a_ + "/urlaub");

  QTest::keyClick(&drives, Qt::Key_Down);
  ASSERT_TRUE(QTest::qWaitFor([&] { return drives.view()->isVisible(); }, 2000));
  // End goes to b_, the last entry; Return makes it the drive, and the list's root moves to it.
  QTest::keyClick(drives.view(), Qt::Key_End);
  QTest::keyClick(drives.view(), Qt::Key_Return);
  EXPECT_EQ(drives.currentData().toString(), b_);
  EXPECT_EQ(Control<QTreeView>("dirList").rootIndex().data(QFileSystemModel::FilePathRole).toString(), b_);
  EXPECT_EQ(ListPath(), "") << "no folder of the new drive is chosen for the user";
  EXPECT_EQ(Field("Verzeichnis").text(), chosen);
  EXPECT_TRUE(reader_.boxes.empty());
}

TEST_F(QuillmoraTest, ACutOffFolderNameHasATooltip) {
  // The name is repeated so that it is wider than the list and gets cut off.
  const QString longName = QString("Sommerferien an der Nordsee mit Oma und Opa ").repeated(2).trimmed();
  ASSERT_TRUE(QDir().mkpath(a_ + "/" + longName));
  Open({a_}, a_);
  auto& list = Control<QTreeView>("dirList");
  auto* model = static_cast<QFileSystemModel*>(list.model());
  const auto tipAt = [&](const QString& path) {
    const QModelIndex index = model->index(path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.visualRect(index).isEmpty(); }, 5000));
    // The point lies inside the row, 30 pixels right of its corner, where the name is drawn.
    const QPoint at = list.visualRect(index).topLeft() + QPoint(30, 3);
    // A ToolTip help event sent straight to the viewport asks for the tooltip as hovering there
    // would.
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tipAt(a_ + "/urlaub"), "") << "a name shown whole needs no tooltip";
  EXPECT_EQ(tipAt(a_ + "/" + longName).toStdString(), QDir::toNativeSeparators(a_ + "/" + longName).toStdString());
}

TEST_F(QuillmoraTest, StartWritesTheGalleryAndTheStatusLineTellsTheConversion) {
  Create(a_ + "/b.jpg");
  Create(a_ + "/a.jpg");
  Open({a_}, a_);
  Click("Option2");
  ASSERT_TRUE(Control<QRadioButton>("Option2").isChecked());
  // 800 wide at 3:2 is the case the page check below depends on.
  Type(Field("Bildbreite"), "800");
  Click("Command1");
  AwaitConversion();

  EXPECT_TRUE(reader_.boxes.empty());
  for (const char* file : {"film.gif", "blank.gif", "index.htm", "wizard.bat", "picture.htm"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(QFile::exists(a_ + "/" + file));
  }
  // 800 pixels wide at 3:2 is 536 high; a.jpg sorts first.
  EXPECT_NE(Content(a_ + "/index.htm").find("BildOeffnen( 0 , 800 , 536 )\"><img src=\"a_t.jpg\""), std::string::npos);
  ASSERT_EQ(starter_.started.size(), 1u);
  EXPECT_NE(starter_.started[0].find("wizard.bat"), std::string::npos);
  // The starter saw the wait cursor during Start, and none is left once the run is over.
  EXPECT_EQ(starter_.startedBusy, std::vector<bool>{true}) << "the window did not show itself busy";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The status line offers the page to the mouse; the keyboard passes it by.
  EXPECT_TRUE(Status().startsWith("Galerie geschrieben, 2 Bilder umgewandelt.")) << Status().toStdString();
  auto& status = Control<QLabel>("Statuszeile");
  EXPECT_EQ(status.focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(status.textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
  // Takes the first quoted value after href=" in the status line and fires the link with it, as a
  // mouse click on the link does.
  emit status.linkActivated(status.text().section("href=\"", 1).section('"', 0, 0));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], QUrl::fromLocalFile(a_ + "/index.htm"));
}

// Every way a gallery run can end, as the status line says it, and what the progress window offers then.
TEST_F(QuillmoraTest, TheStatusLineSaysWhatHappened) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Create(a_ + "/" + name);
  Open({a_}, a_);

  starter_.failing = {"b.jpg"};
  Click("Command1");
  AwaitConversion(false);
  EXPECT_TRUE(Status().startsWith("Galerie geschrieben, 2 von 3 Bildern umgewandelt.")) << Status().toStdString();
  // value(0) is nullptr when there is no text box, which the ASSERT catches. The first box holds
  // the short failure lines, the second convert's details.
  auto* failures = Progress()->findChildren<QPlainTextEdit*>().value(0);
  ASSERT_NE(failures, nullptr);
  EXPECT_EQ(failures->toPlainText(), "Das Bild b.jpg wurde nicht umgewandelt.");
  EXPECT_FALSE(failures->toPlainText().contains("error/")) << "convert's own words only behind Details";
  auto* details = Progress()->findChildren<QPlainTextEdit*>().value(1);
  EXPECT_TRUE(details->toPlainText().contains("improper image header"));
  EXPECT_FALSE(details->isVisible());
  for (QPushButton* button : Progress()->findChildren<QPushButton*>()) {
    // Buttons are found by their text, "&" included, since they have no object names here.
    if (button->text() == "&Details") QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_TRUE(details->isVisible());
  QTest::keyClick(Progress(), Qt::Key_Escape);

  starter_.failing.clear();
  starter_.untilStopped = true;
  Click("Command1");
  // Pictures() reaches 3 with the first progress line, which the stopping fake sends and then
  // waits.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Progress() && Progress()->Tally().Pictures() == 3; }, 5000));
  EXPECT_EQ(Status(), "Galerie geschrieben, die Bilder werden umgewandelt …");
  for (QPushButton* button : Progress()->findChildren<QPushButton*>()) {
    // Clicking Abbrechen sets the fake's stop flag, which ends its wait.
    if (button->text() == "&Abbrechen") QTest::mouseClick(button, Qt::LeftButton);
  }
  AwaitConversion(false);
  EXPECT_EQ(Status(), "Abgebrochen: 1 von 3 Bildern umgewandelt, die Galerie ist unvollständig");
  for (QPushButton* button : Progress()->findChildren<QPushButton*>()) {
    if (button->text() == "&Galerie öffnen") {
      EXPECT_FALSE(button->isEnabled()) << "an incomplete gallery is offered";
    }
  }
  QTest::keyClick(Progress(), Qt::Key_Escape);

  // A folder that is not there: named as the user typed it, for either run; the window goes on afterwards.
  Type(Field("Verzeichnis"), QDir::toNativeSeparators(a_ + "/gibtsnicht"));
  // Both buttons must refuse the missing folder with the same status line and one warning box
  // each.
  for (const char* run : {"Command1", "Uebersicht"}) {
    SCOPED_TRACE(run);
    reader_.boxes.clear();
    Click(run);
    EXPECT_EQ(Status(), "Nichts geschrieben: Der Ordner existiert nicht.");
    ASSERT_EQ(reader_.boxes.size(), 1u);
    EXPECT_EQ(reader_.boxes[0].kind, QMessageBox::Warning);
    EXPECT_EQ(reader_.boxes[0].text,
              "Der Ordner " + QDir::toNativeSeparators(a_ + "/gibtsnicht") +
                  " existiert nicht.\nWählen Sie ihn in der Liste, oder legen Sie ihn zuerst an.");
  }
  // Refusing must not create the folder.
  EXPECT_FALSE(QFile::exists(a_ + "/gibtsnicht"));
  starter_.untilStopped = false;
  Type(Field("Verzeichnis"), QDir::toNativeSeparators(a_));
  Click("Command1");
  AwaitConversion();
  EXPECT_TRUE(Status().startsWith("Galerie geschrieben, 3 Bilder umgewandelt.")) << Status().toStdString();
}

TEST_F(QuillmoraTest, TheProgressWindowStaysInFrontAndEscCancelsThenClosesIt) {
  Create(a_ + "/a.jpg");
  Open({a_}, a_);
  // Centring the main window on the screen leaves room for the progress window to be centred on
  // it.
  window_->move(window_->screen()->availableGeometry().center() - window_->rect().center());
  starter_.untilStopped = true;
  Click("Command1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Progress() && Progress()->isVisible(); }, 5000));
  ProgressWindow* progress = Progress();
  EXPECT_FALSE(progress->windowIcon().isNull());
  EXPECT_EQ(progress->windowType(), Qt::Dialog) << "a dialog of the main window stays in front of it";
  EXPECT_EQ(progress->windowModality(), Qt::NonModal) << "a modal window would swallow the main window's close";
  EXPECT_FALSE(Control<QPushButton>("Command1").isEnabled()) << "the main window takes no input meanwhile";
  // A distance of up to 4 pixels allows for rounding between the two frames.
  EXPECT_LE((progress->frameGeometry().center() - window_->frameGeometry().center()).manhattanLength(), 4);
  // The first Esc, during the run, only cancels it.
  QTest::keyClick(progress, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return progress->Tally().Finished(); }, 5000));
  EXPECT_TRUE(progress->isVisible()) << "Esc cancels the conversion; the window shows how far it came";
  EXPECT_TRUE(Status().startsWith("Abgebrochen: 1 von 1")) << Status().toStdString();
  EXPECT_TRUE(Control<QPushButton>("Command1").isEnabled());
  // The second Esc, after the run has ended, closes the window.
  QTest::keyClick(progress, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !progress->isVisible(); }, 2000));
}

// Closing the main window while it converts asks first; yes cancels, and the window goes once it has stopped.
TEST_F(QuillmoraTest, ClosingDuringAConversionAsksWhetherToCancel) {
  Create(a_ + "/a.jpg");
  Open({a_}, a_);
  starter_.untilStopped = true;
  Click("Command1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Progress() && Progress()->Tally().Pictures() == 1; }, 5000));
  // No keeps the window open and the run going.
  reader_.answer = QMessageBox::No;
  window_->close();
  EXPECT_TRUE(window_->isVisible());
  ASSERT_EQ(reader_.boxes.size(), 1u);
  EXPECT_EQ(reader_.boxes[0].kind, QMessageBox::Question);
  EXPECT_FALSE(Progress()->Tally().Finished());
  reader_.answer = QMessageBox::Yes;
  window_->close();
  // Yes cancels the run, and the window closes once the fake has seen stop, which it polls every
  // 10 ms.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->isVisible(); }, 5000));
  EXPECT_EQ(reader_.boxes.size(), 2u);
}

// One picture is "von 1 Bild", in the progress window and the status line alike.
TEST_F(QuillmoraTest, ACancelledConversionOfOnePictureUsesTheSingular) {
  Create(a_ + "/a.jpg");
  Open({a_}, a_);
  starter_.untilStopped = true;
  Click("Command1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Progress() && Progress()->Tally().Pictures() == 1; }, 5000));
  for (QPushButton* button : Progress()->findChildren<QPushButton*>()) {
    if (button->text() == "&Abbrechen") QTest::mouseClick(button, Qt::LeftButton);
  }
  AwaitConversion(false);
  QStringList shown;
  for (const QLabel* label : Progress()->findChildren<QLabel*>()) shown << label->text();
  EXPECT_TRUE(shown.contains("Abgebrochen: 1 von 1 Bild umgewandelt, die Galerie ist unvollständig."))
      << shown.join('|').toStdString();
  EXPECT_EQ(Status(), "Abgebrochen: 1 von 1 Bild umgewandelt, die Galerie ist unvollständig");
}

TEST_F(QuillmoraTest, APageOfAnotherKindIsOverwrittenOnlyWhenTheUserSaysSo) {
  Create(a_ + "/a.jpg");
  const QByteArray own = "<html><body>Annas eigene Seite</body></html>";
  Create(a_ + "/index.htm", own);
  Open({a_}, a_);

  reader_.answer = QMessageBox::No;
  Click("Command1");
  Click("Uebersicht");
  // One question per button, both refused with No, so nothing is written.
  ASSERT_EQ(reader_.boxes.size(), 2u);
  for (const auto& box : reader_.boxes) {
    EXPECT_EQ(box.kind, QMessageBox::Question);
    EXPECT_TRUE(box.defaultIsNo) << "Enter must keep the page";
    EXPECT_TRUE(box.text.contains("nicht von QuillMora")) << box.text.toStdString();
  }
  EXPECT_EQ(Content(a_ + "/index.htm"), own.toStdString());
  EXPECT_FALSE(QFile::exists(a_ + "/wizard.bat"));
  EXPECT_EQ(Status(), "Nichts geschrieben.");

  // Its own gallery Start rewrites without a word; the overview over it asks.
  reader_.answer = QMessageBox::Yes;
  // With Yes the page is overwritten; that question is the third box.
  Click("Command1");
  AwaitConversion();
  ASSERT_EQ(reader_.boxes.size(), 3u);
  EXPECT_NE(Content(a_ + "/index.htm"), own.toStdString());
  // A second Start over the program's own gallery asks nothing, so the count stays at 3.
  Click("Command1");
  AwaitConversion();
  ASSERT_EQ(reader_.boxes.size(), 3u) << reader_.boxes.back().text.toStdString();
  Click("Uebersicht");
  ASSERT_EQ(reader_.boxes.size(), 5u);  // the question, then the subfolder "urlaub" without a gallery
  EXPECT_TRUE(reader_.boxes[3].text.contains("steht eine Galerie")) << reader_.boxes[3].text.toStdString();
}

TEST_F(QuillmoraTest, AFolderWithoutPicturesIsWrittenOnlyWhenTheUserSaysSo) {
  // b_ holds no pictures.
  Open({a_}, b_);
  reader_.answer = QMessageBox::No;
  Click("Command1");
  ASSERT_EQ(reader_.boxes.size(), 1u);
  EXPECT_TRUE(reader_.boxes[0].text.startsWith("Keine JPEG-Bilder in " + QDir::toNativeSeparators(b_)));
  EXPECT_TRUE(QDir(b_).isEmpty());

  reader_.answer = QMessageBox::Yes;
  Click("Command1");
  EXPECT_TRUE(QFile::exists(b_ + "/index.htm"));
  // The script is still started once, but with nothing to convert no progress window appears.
  EXPECT_TRUE(starter_.started.size() == 1 && !Progress()) << "nothing to convert, no progress window";
  EXPECT_TRUE(Status().startsWith("Leere Galerie geschrieben.")) << Status().toStdString();
}

TEST_F(QuillmoraTest, ATypedFolderIsUsedAlthoughTheListShowsAnother) {
  Open({a_}, a_);
  Type(Field("Verzeichnis"), QDir::toNativeSeparators(b_));
  Click("Command1");
  Click("Uebersicht");

  ASSERT_EQ(reader_.boxes.size(), 2u);  // no pictures; a gallery there to overwrite
  for (const char* file : {"film.gif", "wizard.bat", "picture.htm", "abzw.gif", "linie.gif", "index.htm"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(QFile::exists(b_ + "/" + file));
    EXPECT_FALSE(QFile::exists(a_ + "/" + file));
  }
}

TEST_F(QuillmoraTest, UebersichtWritesTheOverviewAndNamesTheSubfoldersWithoutAGallery) {
  // The subfolder's own page supplies its title; the line ends in CR LF.
  Create(a_ + "/urlaub/index.htm", "<html><head><title>Urlaub am Meer</title></head></html>\r\n");
  Create(a_ + "/urlaub/x_t.jpg");
  ASSERT_TRUE(QDir().mkpath(a_ + "/rohbilder"));
  Open({a_}, a_);
  Type(Field("Seitentitel"), "Grüße");
  Click("Uebersicht");

  const std::string page = Content(a_ + "/index.htm");
  // The page is in Windows-1252, where ü is byte FC and ß is byte DF. The literal is split because
  // in "\xDFe" the e would be read as a further hex digit of the escape.
  EXPECT_NE(page.find("Gr\xFC\xDF"
                      "e"),
            std::string::npos)
      << "the title is not in the page, in Windows-1252";
  EXPECT_NE(page.find("Urlaub am Meer"), std::string::npos);
  EXPECT_NE(page.find("x_t.jpg"), std::string::npos);
  EXPECT_TRUE(Status().startsWith("Übersicht geschrieben, 1 Ordner ohne Galerie.")) << Status().toStdString();
  ASSERT_EQ(reader_.boxes.size(), 1u);
  EXPECT_EQ(reader_.boxes[0].kind, QMessageBox::Information);
  EXPECT_EQ(reader_.boxes[0].text,
            "Die Übersicht ist geschrieben.\nOhne Galerie, daher nicht in der Übersicht:\nrohbilder");
}

// Every kind of box shows its content on the screen: information, warning and question. Run on a real X display
// too (MessageBoxes.OnX), where one trial saw them as empty black rectangles.
TEST_F(QuillmoraTest, EveryKindOfBoxIsDrawn) {
  ASSERT_TRUE(QDir().mkpath(a_ + "/rohbilder"));
  Open({a_}, a_);
  // rohbilder has no gallery, which brings the information box.
  Click("Uebersicht");  // information: a subfolder without a gallery
  reader_.answer = QMessageBox::No;
  // a_ holds no pictures, which brings the question; No keeps anything from being written.
  Click("Command1");  // a question: no pictures
  Type(Field("Verzeichnis"), QDir::toNativeSeparators(a_ + "/gibtsnicht"));
  Click("Command1");  // a warning: no such folder
  ASSERT_EQ(reader_.boxes.size(), 3u);
  const QMessageBox::Icon kinds[] = {QMessageBox::Information, QMessageBox::Question, QMessageBox::Warning};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(reader_.boxes[i].kind, kinds[i]);
    EXPECT_TRUE(reader_.boxes[i].drawn) << "box " << i
                                        << " is empty on the screen: " << reader_.boxes[i].text.toStdString();
  }
}

TEST_F(QuillmoraTest, ASettingsMessageNamesTheFieldByItsLabelAndWritesNothing) {
  Create(a_ + "/a.jpg");
  Open({a_}, a_);
  const struct {
    const char* field;
    QString text;
    const char* message;
  } cases[] = {
      {"Spalten", "abc", "Spalten: 'abc' ist keine Zahl"},
      {"Spalten", "", "Spalten: keine Zahl angegeben"},
      {"CopyrightTxt", "\"Anna\"", "Copyright: '\"Anna\"' darf kein \" enthalten"},
      {"Verzeichnis", QDir::toNativeSeparators(a_) + "\"x\"", "darf kein \" enthalten"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Each field gets its old text back after its case, so every case fails only on its own field.
    const QString before = Field(c.field).text();
    Type(Field(c.field), c.text);
    reader_.boxes.clear();
    Click("Command1");
    ASSERT_EQ(reader_.boxes.size(), 1u);
    EXPECT_EQ(reader_.boxes[0].kind, QMessageBox::Warning);
    EXPECT_TRUE(reader_.boxes[0].text.contains(c.message)) << reader_.boxes[0].text.toStdString();
    EXPECT_TRUE(Status().startsWith("Nichts geschrieben:")) << Status().toStdString();
    Type(Field(c.field), before);
  }
  // No case wrote a file or started the script.
  EXPECT_FALSE(QFile::exists(a_ + "/film.gif"));
  EXPECT_TRUE(starter_.started.empty());
}

TEST_F(QuillmoraTest, TheWarningsOfASuccessfulRunAreToldInGerman) {
  Create(a_ + "/a.jpg");
  // "<b>" would show up as markup in a rich-text box, and Ω has no byte in Windows-1252.
  Create(a_ + "/<b>Ωmega.jpg");  // not in Windows-1252: the pages cannot name it
  Open({a_}, a_);
  Click("Command1");
  AwaitConversion();

  ASSERT_EQ(reader_.boxes.size(), 1u);
  EXPECT_EQ(reader_.boxes[0].kind, QMessageBox::Information);
  EXPECT_EQ(reader_.boxes[0].text,
            "Die Galerie ist geschrieben, mit Hinweisen.\nDas Bild <b>Ωmega.jpg fehlt in der "
            "Galerie: Die Seiten können seinen Namen nicht schreiben.");
  EXPECT_EQ(reader_.boxes[0].format, Qt::PlainText);  // a name is never shown as markup
  EXPECT_TRUE(Status().startsWith("Galerie geschrieben, 1 Bild umgewandelt.")) << Status().toStdString();
}

TEST_F(QuillmoraTest, ControlCharactersInNamesAreShownEscaped) {
  // A subfolder whose index.htm cannot be read: the warning names it, ESC and BEL included.
  ASSERT_TRUE(QDir().mkpath(a_ + "/T\x1b]0;x\x07/index.htm"));
  Open({a_}, a_);
  Click("Uebersicht");

  ASSERT_EQ(reader_.boxes.size(), 1u);
  const QString shown = reader_.boxes[0].text + reader_.boxes[0].details;
  // The control characters appear as \x1b and \x07 escapes, and never raw.
  EXPECT_TRUE(shown.contains("T\\x1b]0;x\\x07/index.htm")) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QChar(0x1b)) || shown.contains(QChar(0x07))) << shown.toStdString();
}

// Enter starts the run (Übersicht's when that button has the focus), Alt and a label's letter go to its field, and
// the focused button wears a mark that shows on the navy ground.
TEST_F(QuillmoraTest, TheKeyboardReachesEverything) {
  Create(a_ + "/a.jpg");
  Open({a_}, a_);
  // Keyboard shortcuts only reach the active window.
  QApplication::setActiveWindow(window_.get());
  const struct {
    const char* label;
    const char* field;
  } buddies[] = {{"Label1", "Seitentitel"},
                 {"Label4", "Verzeichnis"},
                 {"Label2", "Spalten"},
                 {"Label3", "Bildbreite"},
                 {"Label5", "CopyrightTxt"}};
  for (const auto& b : buddies) {
    SCOPED_TRACE(b.label);
    EXPECT_EQ(Control<QLabel>(b.label).buddy(), &Control<QWidget>(b.field));
  }
  // Alt+P is the letter of "S&palten", whose buddy is the Spalten field.
  QTest::keyClick(window_.get(), Qt::Key_P, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), &Field("Spalten"));

  // Return in a field starts the gallery run.
  QTest::keyClick(&Field("Spalten"), Qt::Key_Return);
  AwaitConversion();
  EXPECT_EQ(starter_.started.size(), 1u) << "Enter did not start";
  EXPECT_TRUE(QFile::exists(a_ + "/index.htm"));

  auto& overview = Control<QPushButton>("Uebersicht");
  // The main window is activated again before the focus is set, so that the focus can land on the
  // button.
  QApplication::setActiveWindow(window_.get());
  overview.setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return overview.hasFocus(); }, 1000));
  const QImage picture = window_->grab().toImage();
  // The focus mark is looked for one pixel above the button's top edge, at its middle, in light
  // yellow.
  const QRect around = overview.geometry().adjusted(-1, -1, 1, 1);
  EXPECT_EQ(picture.pixelColor(around.center().x(), around.top()), QColor(255, 255, 128)) << "no focus mark";
  reader_.answer = QMessageBox::Yes;
  // On the focused Übersicht button, Enter runs the overview; the gallery already in a_ makes it
  // ask first.
  QTest::keyClick(&overview, Qt::Key_Return);
  ASSERT_FALSE(reader_.boxes.empty());
  EXPECT_TRUE(reader_.boxes[0].text.contains("steht eine Galerie")) << "Enter on Übersicht ran something else";
}

TEST_F(QuillmoraTest, ABrowserThatDoesNotStartIsToldWithThePagesPath) {
  Create(a_ + "/a.jpg");
  Open({a_}, a_);
  Click("Command1");
  AwaitConversion();
  // The gallery exists now; only opening it in the browser fails.
  browserWorks_ = false;
  auto& status = Control<QLabel>("Statuszeile");
  emit status.linkActivated(status.text().section("href=\"", 1).section('"', 0, 0));
  ASSERT_EQ(reader_.boxes.size(), 1u);
  EXPECT_EQ(reader_.boxes[0].kind, QMessageBox::Warning);
  EXPECT_TRUE(reader_.boxes[0].text.contains(QDir::toNativeSeparators(a_ + "/index.htm")))
      << reader_.boxes[0].text.toStdString();
}

// Removes and deletes every translator that is a child of the application, so the next language
// load starts from none.
void RemoveTranslations() {
  for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

// German whatever the locale, the toolkit's buttons too; English only when asked for.
TEST_F(QuillmoraTest, GermanWhateverTheLocale) {
  for (const char* lang : {"C", "en_US.UTF-8"}) {
    SCOPED_TRACE(lang);
    const QByteArray before = qgetenv("LANG");
    // LANG is set only around LoadLanguage and restored right after it, so later tests see the old
    // value.
    qputenv("LANG", lang);
    LoadLanguage(*qApp);
    qputenv("LANG", before);
    Open({a_}, a_);
    EXPECT_EQ(Control<QPushButton>("Uebersicht").text(), "&Übersicht");
    QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&Nein") << "the toolkit's German (qt6-translations-l10n)";
    // Removing the translations each round makes the second locale load from scratch.
    RemoveTranslations();
  }
}

TEST_F(QuillmoraTest, EnglishWhenAskedFor) {
  // LoadLanguage reads QUILLMORA_LANGUAGE; the variable is unset right after, so later tests are
  // not affected.
  qputenv("QUILLMORA_LANGUAGE", "en");
  LoadLanguage(*qApp);
  qunsetenv("QUILLMORA_LANGUAGE");
  Open({a_}, a_);
  EXPECT_EQ(Control<QPushButton>("Uebersicht").text(), "&Overview");
  EXPECT_EQ(Control<QLabel>("Label1").text(), "Page &title:");
  EXPECT_EQ(Control<QWidget>("Uebersicht").toolTip(), "Write an overview of the subfolders' galleries");
  Type(Field("Spalten"), "");
  Click("Command1");
  ASSERT_EQ(reader_.boxes.size(), 1u);
  EXPECT_TRUE(reader_.boxes[0].text.startsWith("Columns: no number given")) << reader_.boxes[0].text.toStdString();
  EXPECT_EQ(Status(), "Nothing written: Columns is not valid.");

  // A run's warnings in English too, one line each.
  Create(a_ + "/a.jpg");
  // A .jpeg file is not taken into the gallery, and the warning says so in English.
  Create(a_ + "/Wald.jpeg");
  Type(Field("Spalten"), "5");
  reader_.boxes.clear();
  Click("Command1");
  AwaitConversion();
  ASSERT_EQ(reader_.boxes.size(), 1u);
  EXPECT_TRUE(
      reader_.boxes[0].text.endsWith("\nThe picture Wald.jpeg is left out of the gallery: it takes .jpg files only."))
      << reader_.boxes[0].text.toStdString();
  RemoveTranslations();
}

}  // namespace
}  // namespace quillmora
