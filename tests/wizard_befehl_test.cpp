/*
 * Tests WizardBefehlLesen, which reads one decoded wizard.bat line in a BefehlsUmfeld of
 * variables, working folder and Arial replacement, and returns a WizardBefehl: Aufruf with
 * arguments and file indexes, Abgelehnt with a grund, or Leer. Umfeld supplies that setting with
 * /home/anna as working folder, so Windows paths run on POSIX as folders beneath it, with "\"
 * mapped to "/". The tests cover the writer's own lines, batch and command-line splitting rules,
 * refusals, empty lines and the font replacement.
 */
#include "platform/wizard_befehl.h"

#include <gtest/gtest.h>

#include <map>

#include "text/codepage.h"

namespace quillmora {
namespace {

using Art = WizardBefehl::Art;
using Argumente = std::vector<std::string>;

// What the Umfeld's Arial replacement answers unless a test passes another.
constexpr const char* kArial = "/fonts/LiberationSans-Regular.ttf";
// The draw text after CP850 decoding, as it must reach ImageMagick.
constexpr const char* kDraw = "fill black text 3,10 '\u00A9Muster' fill white text 3,11 '\u00A9Muster'";

// Builds the setting that every test reads its lines in.
BefehlsUmfeld Umfeld(std::string arial = kArial) {
  BefehlsUmfeld umfeld;
  // Three variables: ORDNER an absolute folder, LEER empty, ZWEI two words that must split into
  // two arguments after expansion; any other name is unknown.
  umfeld.variable = [](const std::string& name) -> std::optional<std::string> {
    static const std::map<std::string, std::string> werte{
        {"ORDNER", "/srv/bilder"}, {"LEER", ""}, {"ZWEI", "a.jpg b.jpg"}};
    const auto it = werte.find(name);
    return it == werte.end() ? std::nullopt : std::optional(it->second);
  };
  umfeld.arbeitsordner = "/home/anna";
  // Captured by value, so each Umfeld keeps its own answer.
  umfeld.arialErsatz = [arial]() { return arial; };
  return umfeld;
}

// Prefixes a line with KonverterProgramm, the program path the reader accepts.
std::string Konverter(std::string_view rest) { return std::string(KonverterProgramm) + " " + std::string(rest); }

TEST(WizardBefehl, TurnsTheWriterLinesIntoConvertCalls) {
  // The four lines the writer makes for C:\Bilder, urlaub.jpg, 640x480 and "Muster", as written to wizard.bat
  // (0xB8 is the copyright sign in CP850). "C:\Bilder" is no absolute path on POSIX.
  const std::string in = "/home/anna/C:/Bilder/urlaub.jpg";
  struct Fall {
    const char* zeile;
    Argumente argumente;
    std::string ausgabe;
  };
  // The writer's lines keep -size, -resize and +profile as written, and their -font path becomes
  // kArial.
  const Fall faelle[] = {
      {"C:\\Programme\\VisualMagick\\bin\\convert -size 120x160 \"C:\\Bilder\\urlaub.jpg\" -resize 120x120 "
       "+profile \"*\" \"C:\\Bilder\\urlaub_t.jpg\"",
       {"-size", "120x160", in, "-resize", "120x120", "+profile", "*", "/home/anna/C:/Bilder/urlaub_t.jpg"},
       "/home/anna/C:/Bilder/urlaub_t.jpg"},
      {"C:\\Programme\\VisualMagick\\bin\\convert -resize 640x480 \"C:\\Bilder\\urlaub.jpg\" -font "
       "%SystemRoot%\\Fonts\\arial.ttf -pointsize 14 -draw \"fill black text 3,10 '\xB8Muster' fill white text "
       "3,11 '\xB8Muster'\" \"C:\\Bilder\\urlaub_a.jpg\"",
       {"-resize", "640x480", in, "-font", kArial, "-pointsize", "14", "-draw", kDraw,
        "/home/anna/C:/Bilder/urlaub_a.jpg"},
       "/home/anna/C:/Bilder/urlaub_a.jpg"},
      {"C:\\Programme\\VisualMagick\\bin\\convert \"C:\\Bilder\\urlaub.jpg\" -font %SystemRoot%\\Fonts\\arial.ttf "
       "-pointsize 14 -draw \"fill black text 3,10 '\xB8Muster' fill white text 3,11 '\xB8Muster'\" "
       "\"C:\\Bilder\\urlaub_c.jpg\"",
       {in, "-font", kArial, "-pointsize", "14", "-draw", kDraw, "/home/anna/C:/Bilder/urlaub_c.jpg"},
       "/home/anna/C:/Bilder/urlaub_c.jpg"},
      {"C:\\Programme\\VisualMagick\\bin\\convert -resize 640x480 \"C:\\Bilder\\urlaub.jpg\" "
       "\"C:\\Bilder\\urlaub_a.jpg\"",
       {"-resize", "640x480", in, "/home/anna/C:/Bilder/urlaub_a.jpg"},
       "/home/anna/C:/Bilder/urlaub_a.jpg"},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.zeile);
    // Decoding turns the CP850 bytes into UTF-8 so that the draw argument can equal kDraw.
    const WizardBefehl befehl = WizardBefehlLesen(Dekodieren(fall.zeile, Codepage::Cp850), Umfeld());
    ASSERT_EQ(befehl.art, Art::Aufruf) << befehl.grund;
    EXPECT_EQ(befehl.aufruf.argumente, fall.argumente);
    EXPECT_EQ(befehl.aufruf.eingabe, in);
    EXPECT_EQ(befehl.aufruf.ausgabe, fall.ausgabe);
    // eingabeIndex and ausgabeIndex point at the file arguments inside argumente.
    EXPECT_EQ(befehl.aufruf.argumente.at(befehl.aufruf.eingabeIndex), in);
    EXPECT_EQ(befehl.aufruf.argumente.at(befehl.aufruf.ausgabeIndex), fall.ausgabe);
    // An answering Arial replacement leaves ohneSchrift false.
    EXPECT_FALSE(befehl.aufruf.ohneSchrift);
  }
}

TEST(WizardBefehl, ReadsTheLineAsTheCommandInterpreterAndTheCRuntimeDo) {
  // Expected values from the batch file rules ("%" expansion, "^" outside quotes) and CommandLineToArgvW. The
  // -size value passes unchanged, so it shows the splitting; the files show the "\" mapping.
  struct Fall {
    std::string zeile;
    Argumente argumente;
  };
  // Traces: unknown %NIX% and empty %LEER% expand to nothing, leaving absolute /srv paths; "^"
  // outside quotes drops and keeps the next character, giving 120x160; backslashes before a quote
  // halve and an odd one makes the quote literal, others stay; "" inside quotes is one quote; tabs
  // and runs of blanks separate, and a lone "" is an empty argument; "@" in front and a quoted or
  // differently cased program path are accepted.
  const Fall faelle[] = {
      // "%%" is one "%"; ImageMagick gets the output's "%" doubled, else it would read "%d" as a frame number.
      {Konverter("\"C:\\50%%\\a.jpg\" \"C:\\50%%\\a%%d_t.jpg\""),
       {"/home/anna/C:/50%/a.jpg", "/home/anna/C:/50%%/a%%d_t.jpg"}},
      {Konverter("\"%ORDNER%\\a.jpg\" \"%ORDNER%\\a_t.jpg\""), {"/srv/bilder/a.jpg", "/srv/bilder/a_t.jpg"}},
      {Konverter("\"%NIX%/srv\\a.jpg\" \"%LEER%/srv\\b.jpg\""), {"/srv/a.jpg", "/srv/b.jpg"}},
      // A lone "%" goes; one with a later "%" pairs with it, across the quotes, and names a variable.
      {Konverter("\"/srv/a%b.jpg\" /srv/c.jpg"), {"/srv/ab.jpg", "/srv/c.jpg"}},
      {Konverter("\"/srv/a%b.jpg\" \"/srv/c%.jpg\" /srv/d.jpg"), {"/srv/a.jpg", "/srv/d.jpg"}},
      {Konverter("\"/srv/c%1.jpg\" \"/srv/d%*.jpg\""), {"/srv/c.jpg", "/srv/d.jpg"}},
      {Konverter("%ZWEI%"), {"/home/anna/a.jpg", "/home/anna/b.jpg"}},
      {Konverter("-size 1^20x160 a.jpg b.jpg"), {"-size", "120x160", "/home/anna/a.jpg", "/home/anna/b.jpg"}},
      {Konverter("-size a\\\\\"b c\" x y"), {"-size", "a\\b c", "/home/anna/x", "/home/anna/y"}},
      {Konverter("-size a\\\\\\\"b x y"), {"-size", "a\\\"b", "/home/anna/x", "/home/anna/y"}},
      {Konverter("-size a\\\\\\\\\"b\" x y"), {"-size", "a\\\\b", "/home/anna/x", "/home/anna/y"}},
      {Konverter("-size a\\b\\ x y"), {"-size", "a\\b\\", "/home/anna/x", "/home/anna/y"}},
      {Konverter("-size \"a\"\"b\" x y"), {"-size", "a\"b", "/home/anna/x", "/home/anna/y"}},
      {Konverter("-size a\"b c\"d \"\"x y"), {"-size", "ab cd", "/home/anna/x", "/home/anna/y"}},
      {Konverter("\t-size  \"\"  x\t y "), {"-size", "", "/home/anna/x", "/home/anna/y"}},
      {"@" + Konverter("x y"), {"/home/anna/x", "/home/anna/y"}},
      // The writer's escapes in the draw text are ImageMagick's: passed on, "\" not mapped.
      {Konverter("\"/d/a.jpg\" -draw \"fill black text 3,10 '\u00A9a\\\\b\\'c' fill white text 3,11 'x\\\\'\" "
                 "\"/d/a_c.jpg\""),
       {"/d/a.jpg", "-draw", "fill black text 3,10 '\u00A9a\\\\b\\'c' fill white text 3,11 'x\\\\'", "/d/a_c.jpg"}},
      // A folder that ends in a separator gives two; relative folders are made absolute, so "msl:x" stays a
      // folder and is no ImageMagick format prefix.
      {Konverter("\"C:\\\\a.jpg\" \"/data/\\a_t.jpg\""), {"/home/anna/C://a.jpg", "/data//a_t.jpg"}},
      {Konverter("\"fotos\\a.jpg\" \"msl:x\\a_t.jpg\""), {"/home/anna/fotos/a.jpg", "/home/anna/msl:x/a_t.jpg"}},
      {Konverter("-size 120x160 \"/d/a.jpg\" -auto-orient -resize 120x120 \"/d/a_t.jpg\""),
       {"-size", "120x160", "/d/a.jpg", "-auto-orient", "-resize", "120x120", "/d/a_t.jpg"}},
      {"c:\\programme\\visualmagick\\BIN\\Convert.EXE x y", {"/home/anna/x", "/home/anna/y"}},
      {"\"C:\\Programme\\VisualMagick\\bin\\convert\" x y", {"/home/anna/x", "/home/anna/y"}},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.zeile);
    const WizardBefehl befehl = WizardBefehlLesen(fall.zeile, Umfeld());
    ASSERT_EQ(befehl.art, Art::Aufruf) << befehl.grund;
    EXPECT_EQ(befehl.aufruf.argumente, fall.argumente);
  }
  // ausgabe keeps the name the file gets, with one "%", while the argument carries it doubled:
  // "a%%d_t.jpg" in the script is the file a%d_t.jpg and the argument a%%d_t.jpg.
  const WizardBefehl prozent = WizardBefehlLesen(faelle[0].zeile, Umfeld());
  EXPECT_EQ(prozent.aufruf.ausgabe, "/home/anna/C:/50%/a%d_t.jpg");
}

TEST(WizardBefehl, RunsNothingItDoesNotUnderstand) {
  struct Fall {
    std::string zeile;
    const char* grund;
  };
  // Only the fixed convert path runs: bare convert, other convert programs and other commands are
  // refused, as are unknown options, chaining or redirection, the image draw primitive, draw text
  // it cannot read, three, one or no files, empty names and options missing their value.
  const Fall faelle[] = {
      {"del *.*", "not a convert command: del"},
      {"format c:", "not a convert command: format"},
      {"convert a.jpg b.jpg", "not a convert command: convert"},
      {"C:\\Windows\\System32\\convert.exe c: /fs:ntfs", "not a convert command"},
      {"C:\\Programme\\VisualMagick\\bin\\convert.com a b", "not a convert command"},
      {"%COMSPEC% /c del *.*", "not a convert command: /c"},
      {Konverter("a.jpg -write /etc/x b.jpg"), "unknown option -write"},
      {Konverter("-profile /etc/passwd a.jpg b.jpg"), "unknown option -profile"},
      {Konverter("a.jpg - "), "unknown option -"},
      {Konverter("\"/d/a.jpg\" \"/d/b.jpg\" & del *.*"), "chained command or redirection (&)"},
      {Konverter("a.jpg b.jpg > log.txt"), "chained command or redirection (>)"},
      {Konverter("a.jpg -draw \"image over 0,0 0,0 '/etc/passwd'\" b.jpg"), "draw primitive \"image\""},
      {Konverter("a.jpg -draw \"text 3,10 '@/etc/passwd'\" b.jpg"), "draw text not understood"},
      {Konverter("a.jpg -draw \"fill black text 3,10 'offen\" b.jpg"), "draw text not understood"},
      {Konverter("a.jpg b.jpg c.jpg"), "more than one input and one output file: c.jpg"},
      {Konverter("-size 120x160 a.jpg"), "no output file"},
      {Konverter("-size 120x160"), "no input file"},
      {Konverter("a.jpg \"\""), "empty file name"},
      {Konverter("a.jpg b.jpg -resize"), "option -resize lacks its value"},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.zeile);
    const WizardBefehl befehl = WizardBefehlLesen(fall.zeile, Umfeld());
    EXPECT_EQ(befehl.art, Art::Abgelehnt);
    // Checked by substring, since a reason may carry more than the listed text.
    EXPECT_NE(befehl.grund.find(fall.grund), std::string::npos) << befehl.grund;
  }
}

TEST(WizardBefehl, SkipsEmptyLinesSilently) {
  // Blank text, a line whose only variable is unknown, and a lone "@" give Leer, not a refusal.
  for (const char* zeile : {"", "  \t ", "%NIX%", "@"}) {
    SCOPED_TRACE(zeile);
    EXPECT_EQ(WizardBefehlLesen(zeile, Umfeld()).art, Art::Leer);
  }
}

TEST(WizardBefehl, PutsAnInstalledFontInPlaceOfArial) {
  struct Fall {
    const char* schrift;
    std::string arial;
    Argumente argumente;
  };
  // Both spellings of the system's Arial become the replacement; D:\Schriften\frei.ttf and
  // \Fonts\arialbd.ttf stay, with "/" for "\" and no working folder in front.
  const Fall faelle[] = {
      {"%SystemRoot%\\Fonts\\arial.ttf", kArial, {"x", "-font", kArial, "y"}},
      {"C:\\WINDOWS\\FONTS\\ARIAL.TTF", kArial, {"x", "-font", kArial, "y"}},
      {"D:\\Schriften\\frei.ttf", kArial, {"x", "-font", "D:/Schriften/frei.ttf", "y"}},
      {"\\Fonts\\arialbd.ttf", kArial, {"x", "-font", "/Fonts/arialbd.ttf", "y"}},
      // Nothing stands in for Arial: ImageMagick's default font draws the stamp rather than no picture at all.
      {"%SystemRoot%\\Fonts\\arial.ttf", "", {"x", "y"}},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.schrift);
    const WizardBefehl befehl =
        WizardBefehlLesen(Konverter("/x -font " + std::string(fall.schrift) + " /y"), Umfeld(fall.arial));
    ASSERT_EQ(befehl.art, Art::Aufruf) << befehl.grund;
    Argumente erwartet = fall.argumente;
    // The table holds x and y; the line uses /x and /y, which are absolute and pass unchanged.
    erwartet.front() = "/x";
    erwartet.back() = "/y";
    EXPECT_EQ(befehl.aufruf.argumente, erwartet);
    // ohneSchrift is set exactly when the replacement answers empty.
    EXPECT_EQ(befehl.aufruf.ohneSchrift, fall.arial.empty());
  }
}

}  // namespace
}  // namespace quillmora
