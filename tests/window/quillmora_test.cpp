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
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/form/layout.h"
#include "platform/real_file_system.h"
#include "tests/fake_file_system.h"

namespace quillmora {
namespace {

// Reads and closes, with its OK button, every message box the window opens, so that no test waits for a user.
class BoxLeser {
 public:
  struct Box {
    QMessageBox::Icon kind;
    QString text;
    Qt::TextFormat format;
  };

  BoxLeser() {
    QObject::connect(&takt_, &QTimer::timeout, [this] { Lesen(); });
    takt_.start(10);
  }
  std::vector<Box> boxen;

 private:
  void Lesen() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box->property("gelesen").toBool()) return;
    box->setProperty("gelesen", true);
    boxen.push_back({box->icon(), box->text() + "\n" + box->informativeText(), box->textFormat()});
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  }
  QTimer takt_;
};

// Records the scripts it is asked to start and whether the window showed itself busy at that moment.
class BeobachtenderStarter : public RecordingStarter {
 public:
  std::string Start(const std::string& pfad) override {
    const QCursor* zeiger = QApplication::overrideCursor();
    mitWarteZeiger.push_back(zeiger && zeiger->shape() == Qt::WaitCursor);
    return RecordingStarter::Start(pfad);
  }
  std::vector<bool> mitWarteZeiger;
};

std::string Inhalt(const QString& pfad) {
  QFile file(pfad);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

void Anlegen(const QString& pfad, const QByteArray& bytes = {}) {
  QFile file(pfad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << pfad.toStdString();
  file.write(bytes);
}

class QuillmoraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    a_ = QDir::cleanPath(tmp_.filePath("a"));
    b_ = QDir::cleanPath(tmp_.filePath("b"));
    ASSERT_TRUE(QDir().mkpath(a_ + "/urlaub"));
    ASSERT_TRUE(QDir().mkpath(b_));
  }

  void Oeffnen(const QStringList& laufwerke, const QString& start) {
    fenster_ = std::make_unique<Quillmora>(fs_, starter_, laufwerke, start);
    fenster_->SetBrowser([this](const QUrl& adresse) { geoeffnet_.push_back(adresse); });
    fenster_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster_.get()));
  }

  template <class T>
  T& Control(const char* name) {
    T* control = fenster_->findChild<T*>(name);
    if (!control) throw std::logic_error(std::string("no control ") + name);
    return *control;
  }
  QLineEdit& Feld(const char* name) { return Control<QLineEdit>(name); }

  // Replaces the field's text the way a user does: select all, delete, type. QTest's typing knows ASCII only;
  // other characters arrive as key events that carry just their text, as from a keyboard layout with umlauts.
  static void Eintippen(QLineEdit& field, const QString& text) {
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Delete);
    for (const QChar zeichen : text) {
      if (zeichen.unicode() < 0x80) {
        QTest::keyClick(&field, zeichen.toLatin1());
      } else {
        QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QString(zeichen), Qt::NoModifier);
      }
    }
    ASSERT_EQ(field.text(), text);
  }
  void Klicken(const char* knopf) { QTest::mouseClick(&Control<QAbstractButton>(knopf), Qt::LeftButton); }

  QString ListenPfad() {
    auto& liste = Control<QTreeView>("dirList");
    return static_cast<QFileSystemModel*>(liste.model())->filePath(liste.currentIndex());
  }

  QTemporaryDir tmp_;
  QString a_, b_;
  RealFileSystem fs_;
  BeobachtenderStarter starter_;
  BoxLeser leser_;
  std::vector<QUrl> geoeffnet_;
  std::unique_ptr<Quillmora> fenster_;
};

TEST_F(QuillmoraTest, EveryControlSitsWhereTheFormPutsIt) {
  Oeffnen({a_}, a_);
  // Every control's place comes from the form's layout table (layout.h); these are the texts the form shows.
  const struct {
    const char* name;
    const char* text;
  } texts[] = {
      {"Label1", "Seitentitel:"},   {"Seitentitel", "Meine Bilder"}, {"Label4", "Verzeichnis:"},
      {"Label2", "Spalten:"},       {"Spalten", "5"},                {"Verhaeltnis", "Verhältnis"},
      {"Option1", "4:3"},           {"Option2", "3:2"},              {"Label3", "Bildbreite:"},
      {"Bildbreite", "640"},        {"chkAnpassen", "Anpassen"},     {"Label5", "Copyright:"},
      {"CopyrightTxt", ""},         {"Command1", "Start"},           {"Uebersicht", "Übersicht"},
  };
  const auto textOf = [&](std::string_view name) -> const char* {
    for (const auto& t : texts) {
      if (name == t.name) return t.text;
    }
    return nullptr;
  };
  const QRect innen = fenster_->rect();
  for (const ControlPlace& c : kLayout) {
    const std::string name(c.name);
    SCOPED_TRACE(name);
    const QWidget& control = Control<QWidget>(name.c_str());
    EXPECT_EQ(control.geometry(), QRect(c.left / 15, c.top / 15, c.width / 15, c.height / 15));
    EXPECT_TRUE(control.isVisible());
    EXPECT_TRUE(innen.contains(QRect(control.mapTo(fenster_.get(), QPoint(0, 0)), control.size())));

    const char* expected = textOf(c.name);
    if (!expected) continue;
    QString text;
    int platz = control.width();  // what the text may use of the control's width
    if (auto* label = qobject_cast<const QLabel*>(&control)) text = label->text();
    if (auto* field = qobject_cast<const QLineEdit*>(&control)) text = field->text();
    if (auto* rahmen = qobject_cast<const QGroupBox*>(&control)) text = rahmen->title();
    if (auto* knopf = qobject_cast<const QAbstractButton*>(&control)) {
      text = knopf->text();
      const QStyle* stil = control.style();
      if (qobject_cast<const QPushButton*>(&control)) {
        platz -= 2 * stil->pixelMetric(QStyle::PM_ButtonMargin);
      } else if (qobject_cast<const QRadioButton*>(&control)) {
        platz -= stil->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                 stil->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
      } else {
        platz -= stil->pixelMetric(QStyle::PM_IndicatorWidth) + stil->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
      }
    }
    EXPECT_EQ(text, QString(expected));
    if (!qobject_cast<const QLineEdit*>(&control)) {
      EXPECT_LE(QFontMetrics(control.font()).horizontalAdvance(text), platz) << "the text is cut off";
    }
  }
  EXPECT_LE(Control<QLabel>("prgVersion").geometry().bottom(), innen.bottom());
}

TEST_F(QuillmoraTest, TheWindowLooksAsTheFormSays) {
  Oeffnen({a_}, a_);
  EXPECT_EQ(fenster_->windowTitle(), "QuillMora");
  EXPECT_EQ(fenster_->minimumSize(), fenster_->maximumSize()) << "the window must not be resizable";
  EXPECT_GE(fenster_->width(), 313);
  EXPECT_GE(fenster_->height(), 313);
  EXPECT_TRUE(fenster_->windowIcon().availableSizes().contains(QSize(32, 32)));

  EXPECT_TRUE(Control<QRadioButton>("Option1").isChecked());
  EXPECT_FALSE(Control<QRadioButton>("Option2").isChecked());
  EXPECT_FALSE(Control<QCheckBox>("chkAnpassen").isChecked());

  const QColor navy(0, 0, 128), weiss(255, 255, 255), hellgelb(255, 255, 128);
  EXPECT_EQ(fenster_->palette().color(QPalette::Window), navy);
  for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Verhaeltnis", "Option1", "Option2",
                           "chkAnpassen"}) {
    SCOPED_TRACE(name);
    const QWidget& control = Control<QWidget>(name);
    EXPECT_EQ(control.palette().color(QPalette::WindowText), weiss);
    EXPECT_TRUE(control.font().bold());
  }
  const auto& version = Control<QLabel>("prgVersion");
  EXPECT_EQ(version.palette().color(QPalette::WindowText), hellgelb);
  EXPECT_FALSE(version.font().bold());
  EXPECT_TRUE(version.alignment() & Qt::AlignRight);
  EXPECT_DOUBLE_EQ(Control<QPushButton>("Command1").font().pointSizeF(), 9.75);
  EXPECT_DOUBLE_EQ(Control<QPushButton>("Uebersicht").font().pointSizeF(), 8.25);

  // What is drawn: navy ground, white label text, the credit line yellow and flush right. Text is smoothed
  // into the ground, so a pixel counts as the text's colour when it lies on the line from navy to that colour.
  const QImage picture = fenster_->grab().toImage();
  EXPECT_EQ(picture.pixelColor(2, 2), navy);
  auto spalten = [&picture, &navy](const QRect& field, const QColor& farbe) {
    auto gemischt = [&](const QColor& punkt) {
      const double anteil = double(punkt.red()) / farbe.red();
      return anteil > 0.3 && punkt.green() == punkt.red() &&
             std::abs(punkt.blue() - (navy.blue() + anteil * (farbe.blue() - navy.blue()))) <= 2;
    };
    int links = picture.width(), rechts = -1;
    for (int y = field.top(); y <= field.bottom(); ++y) {
      for (int x = field.left(); x <= field.right(); ++x) {
        if (gemischt(picture.pixelColor(x, y))) {
          links = std::min(links, x);
          rechts = std::max(rechts, x);
        }
      }
    }
    return std::pair{links, rechts};
  };
  EXPECT_GE(spalten(Control<QLabel>("Label1").geometry(), weiss).second, 0) << "no white text in Label1";
  const QRect versionsFeld = version.geometry();
  const auto [links, rechts] = spalten(versionsFeld, hellgelb);
  EXPECT_GE(rechts, versionsFeld.right() - 3) << "the credit line is not flush right";
  EXPECT_GT(links, versionsFeld.left()) << "the credit line does not fit";
}

TEST_F(QuillmoraTest, AtStartVerzeichnisShowsTheListsFolderAndTheCreditLine) {
  Oeffnen({b_, a_}, a_ + "/urlaub");
  EXPECT_EQ(ListenPfad(), a_ + "/urlaub");
  EXPECT_EQ(Feld("Verzeichnis").text(), QDir::toNativeSeparators(a_ + "/urlaub"));
  EXPECT_EQ(Control<QComboBox>("drvList").currentData().toString(), a_);

  const QString version = Control<QLabel>("prgVersion").text();
  EXPECT_TRUE(version.startsWith("© ")) << version.toStdString();
  EXPECT_TRUE(version.endsWith(" V.2.0.1")) << version.toStdString();
}

// "quillmora FOLDER", as the desktop entry and a file manager's "Open with" call it: the machine's own drives, and
// the list and Verzeichnis on that folder rather than on the working folder.
TEST_F(QuillmoraTest, OpenedOnAFolderItShowsThatFolder) {
  ASSERT_NE(QDir::currentPath(), a_ + "/urlaub");
  fenster_ = std::make_unique<Quillmora>(fs_, starter_, a_ + "/urlaub");
  fenster_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster_.get()));
  EXPECT_EQ(ListenPfad(), a_ + "/urlaub");
  EXPECT_EQ(Feld("Verzeichnis").text(), QDir::toNativeSeparators(a_ + "/urlaub"));
}

TEST_F(QuillmoraTest, AFolderPickedInTheListBecomesVerzeichnis) {
  Oeffnen({a_}, a_);
  auto& liste = Control<QTreeView>("dirList");
  auto* modell = static_cast<QFileSystemModel*>(liste.model());
  const QModelIndex urlaub = modell->index(a_ + "/urlaub");
  // The model reads folders in the background; the row is there once it has read a_.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !liste.visualRect(urlaub).isEmpty(); }, 5000));

  QTest::mouseClick(liste.viewport(), Qt::LeftButton, {}, liste.visualRect(urlaub).center());
  EXPECT_EQ(Feld("Verzeichnis").text(), QDir::toNativeSeparators(a_ + "/urlaub"));
  EXPECT_TRUE(leser_.boxen.empty());
}

TEST_F(QuillmoraTest, ADriveThatCannotBeReadIsUndoneSilently) {
  const QString fehlt = tmp_.filePath("kein-medium");
  Oeffnen({a_, fehlt, b_}, a_ + "/urlaub");
  auto& laufwerk = Control<QComboBox>("drvList");

  QTest::keyClick(&laufwerk, Qt::Key_Down);  // the unreadable drive
  EXPECT_EQ(laufwerk.currentData().toString(), a_);
  EXPECT_EQ(ListenPfad(), a_ + "/urlaub");
  EXPECT_EQ(Feld("Verzeichnis").text(), QDir::toNativeSeparators(a_ + "/urlaub"));

  QTest::keyClick(&laufwerk, Qt::Key_End);  // a readable one
  EXPECT_EQ(laufwerk.currentData().toString(), b_);
  EXPECT_EQ(ListenPfad(), b_);
  EXPECT_EQ(Feld("Verzeichnis").text(), QDir::toNativeSeparators(b_));
  EXPECT_TRUE(leser_.boxen.empty());
}

TEST_F(QuillmoraTest, StartWritesTheGalleryWithTheFieldsSettings) {
  Anlegen(a_ + "/b.jpg");
  Anlegen(a_ + "/a.jpg");
  Oeffnen({a_}, a_);
  Klicken("Option2");
  ASSERT_TRUE(Control<QRadioButton>("Option2").isChecked());
  Eintippen(Feld("Bildbreite"), "800");
  Klicken("Command1");

  EXPECT_TRUE(leser_.boxen.empty());
  for (const char* file : {"film.gif", "blank.gif", "index.htm", "wizard.bat", "picture.htm"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(QFile::exists(a_ + "/" + file));
  }
  // 800 pixels wide at 3:2 is 536 high; a.jpg sorts first.
  EXPECT_NE(Inhalt(a_ + "/index.htm").find("BildOeffnen( 0 , 800 , 536 )\"><img src=\"a_t.jpg\""), std::string::npos);
  ASSERT_EQ(starter_.gestartet.size(), 1u);
  EXPECT_NE(starter_.gestartet[0].find("wizard.bat"), std::string::npos);
  EXPECT_EQ(starter_.mitWarteZeiger, std::vector<bool>{true}) << "the window did not show itself busy";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The status line offers the page; following its link by keyboard hands the page to the browser.
  auto& status = Control<QLabel>("Statuszeile");
  EXPECT_TRUE(status.text().contains("2 Bilder")) << status.text().toStdString();
  QApplication::setActiveWindow(fenster_.get());
  status.setFocus();
  QTest::keyClick(&status, Qt::Key_Tab);
  QTest::keyClick(&status, Qt::Key_Return);
  ASSERT_EQ(geoeffnet_.size(), 1u);
  EXPECT_EQ(geoeffnet_[0], QUrl::fromLocalFile(a_ + "/index.htm"));
}

TEST_F(QuillmoraTest, ATypedFolderIsUsedAlthoughTheListShowsAnother) {
  Oeffnen({a_}, a_);
  Eintippen(Feld("Verzeichnis"), QDir::toNativeSeparators(b_));
  Klicken("Command1");
  Klicken("Uebersicht");

  EXPECT_TRUE(leser_.boxen.empty());
  EXPECT_EQ(ListenPfad(), a_);
  for (const char* file : {"film.gif", "wizard.bat", "picture.htm", "abzw.gif", "linie.gif", "index.htm"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(QFile::exists(b_ + "/" + file));
    EXPECT_FALSE(QFile::exists(a_ + "/" + file));
  }
}

TEST_F(QuillmoraTest, UebersichtWritesTheOverviewUnderTheTypedTitle) {
  Anlegen(a_ + "/urlaub/index.htm", "<html><head><title>Urlaub am Meer</title></head></html>\r\n");
  Anlegen(a_ + "/urlaub/x_t.jpg");
  Oeffnen({a_}, a_);
  Eintippen(Feld("Seitentitel"), "Grüße");
  Klicken("Uebersicht");

  EXPECT_TRUE(leser_.boxen.empty());
  EXPECT_TRUE(QFile::exists(a_ + "/abzw.gif"));
  EXPECT_TRUE(QFile::exists(a_ + "/linie.gif"));
  const std::string seite = Inhalt(a_ + "/index.htm");
  EXPECT_NE(seite.find("Gr\xFC\xDF" "e"), std::string::npos) << "the title is not in the page, in Windows-1252";
  EXPECT_NE(seite.find("Urlaub am Meer"), std::string::npos);
  EXPECT_NE(seite.find("x_t.jpg"), std::string::npos);
  EXPECT_TRUE(Control<QLabel>("Statuszeile").text().contains("Übersicht geschrieben"));
}

TEST_F(QuillmoraTest, ABadSpaltenTextIsShownAndWritesNoIndex) {
  Anlegen(a_ + "/a.jpg");
  Oeffnen({a_}, a_);
  Eintippen(Feld("Spalten"), "abc");
  Klicken("Command1");

  ASSERT_EQ(leser_.boxen.size(), 1u);
  EXPECT_EQ(leser_.boxen[0].kind, QMessageBox::Warning);
  EXPECT_TRUE(leser_.boxen[0].text.contains("Spalten: 'abc' ist keine Zahl")) << leser_.boxen[0].text.toStdString();
  EXPECT_FALSE(QFile::exists(a_ + "/index.htm"));
  EXPECT_TRUE(starter_.gestartet.empty());
  EXPECT_FALSE(Control<QLabel>("Statuszeile").text().contains("index.htm"));

  // A folder text the conversion script could not name exactly is refused before anything is written.
  Eintippen(Feld("Spalten"), "5");
  Eintippen(Feld("Verzeichnis"), QDir::toNativeSeparators(a_) + "\"x\"");
  Klicken("Command1");
  ASSERT_EQ(leser_.boxen.size(), 2u);
  EXPECT_TRUE(leser_.boxen[1].text.contains("Verzeichnis:")) << leser_.boxen[1].text.toStdString();
  EXPECT_TRUE(leser_.boxen[1].text.contains("darf kein \" enthalten")) << leser_.boxen[1].text.toStdString();
  EXPECT_FALSE(QFile::exists(a_ + "/film.gif"));
}

TEST_F(QuillmoraTest, AFailedRunNamesTheFileAndTheWindowGoesOn) {
  Oeffnen({a_}, a_);
  Eintippen(Feld("Verzeichnis"), QDir::toNativeSeparators(a_ + "/fehlt"));
  Klicken("Command1");
  Klicken("Uebersicht");

  ASSERT_EQ(leser_.boxen.size(), 2u);
  const struct {
    const char* lauf;
    const char* file;
  } laeufe[] = {{"Start", "fehlt: the folder cannot be written"}, {"Übersicht", "abzw.gif"}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(laeufe[i].lauf);
    const QString& text = leser_.boxen[i].text;
    EXPECT_EQ(leser_.boxen[i].kind, QMessageBox::Warning);
    EXPECT_TRUE(text.contains(laeufe[i].file)) << text.toStdString();
    EXPECT_TRUE(text.contains("No such file or directory")) << text.toStdString();
  }

  Eintippen(Feld("Verzeichnis"), QDir::toNativeSeparators(a_));
  Klicken("Command1");
  EXPECT_EQ(leser_.boxen.size(), 2u);
  EXPECT_TRUE(QFile::exists(a_ + "/index.htm"));
  EXPECT_TRUE(Control<QLabel>("Statuszeile").text().contains("Galerie geschrieben"));
}

TEST_F(QuillmoraTest, TheWarningsOfASuccessfulRunAreShown) {
  Anlegen(a_ + "/a.jpg");
  Anlegen(a_ + "/<b>Ωmega.jpg");  // not in Windows-1252: the pages cannot name it
  Oeffnen({a_}, a_);
  Klicken("Command1");

  ASSERT_EQ(leser_.boxen.size(), 1u);
  EXPECT_EQ(leser_.boxen[0].kind, QMessageBox::Information);
  EXPECT_TRUE(leser_.boxen[0].text.contains("<b>Ωmega.jpg")) << leser_.boxen[0].text.toStdString();
  EXPECT_EQ(leser_.boxen[0].format, Qt::PlainText);  // a name is never shown as markup
  EXPECT_TRUE(Control<QLabel>("Statuszeile").text().contains("1 Bild."));
}

TEST_F(QuillmoraTest, ControlCharactersInNamesAreShownEscaped) {
  // A subfolder whose index.htm cannot be read: the warning names it, ESC and BEL included.
  ASSERT_TRUE(QDir().mkpath(a_ + "/T\x1b]0;x\x07/index.htm"));
  Oeffnen({a_}, a_);
  Klicken("Uebersicht");

  ASSERT_EQ(leser_.boxen.size(), 1u);
  const QString& text = leser_.boxen[0].text;
  EXPECT_TRUE(text.contains("T\\x1b]0;x\\x07/index.htm")) << text.toStdString();
  EXPECT_FALSE(text.contains(QChar(0x1b)) || text.contains(QChar(0x07))) << text.toStdString();
}

}  // namespace
}  // namespace quillmora
