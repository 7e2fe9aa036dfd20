#include "gallery/viewer_page.h"

#include "text/html_text.h"
#include "text/text_output.h"
#include "text/version_text.h"

namespace quillmora {
namespace {

constexpr const char* kHead[] = {
    "<html>",
    "<head><title>Show Picture</title>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
    "<meta name=\"author\" content=\"Orvalin\">",
    "<meta name=\"description\" content=\"Workshop Pictures\">",
    "<script language=\"JavaScript\">",
    "BildListe = new Array(",
};

// The script after the list. The query's three values are read as integers, and the picture number is held to
// the list, before anything is written into the page: a crafted address can then add no markup or script.
// Keys and swipes step as the areas do, but the first and the last picture stay without a reload; keys with Alt,
// Ctrl or Meta stay the browser's own (Alt+Left goes back). A touch that moves less than 50 pixels sideways is a
// tap and reaches the areas. The neighbours load once the picture is there, so a step in either direction shows
// at once. Each picture keeps its own proportions, as large as fits the query's frame and centred in it; once it
// has loaded, the areas are laid over it as shown (its left quarter back, its middle half closes, its right quarter
// on; the bands beside it belong to the quarter next to them). A picture of the frame's proportions keeps the areas
// as written. The alt texts are entities: a web server's charset header wins over the page's own and the file stays
// plain ASCII.
constexpr const char* kBody[] = {
    "function Argumente()",
    "{",
    "var location = window.location.search;",
    "var arg = new Array();",
    "if (location.length > 0)",
    "{",
    "var erg = location.substr(1, location.length - 1);",
    "arg = erg.split(\"&\");",
    "}",
    "else",
    "{",
    "arg[0] = 'NULL';",
    "}",
    "return arg;",
    "}",
    "</script>",
    "</head>",
    "<body topmargin=0 leftmargin=0>",
    "<script language=\"JavaScript\">",
    "var parameter = Argumente();",
    "var bildbreite = parseInt(parameter[1], 10) || 0;",
    "var bildhoehe = parseInt(parameter[2], 10) || 0;",
    "var bildvor = Math.floor(bildbreite / 4);",
    "var bildnach = bildvor * 3;",
    "var beruehrungX = 0, beruehrungY = 0, beruehrungGilt = false;",
    "var vorgeladen = new Array();",
    "function BildZeigen(nummer)",
    "{",
    "if (nummer != bildnummer) window.location.href = 'picture.htm?' + nummer + '&' + bildbreite + '&' + bildhoehe;",
    "}",
    "function TasteGedrueckt(e)",
    "{",
    "if (e.altKey || e.ctrlKey || e.metaKey) return;",
    "if (e.key == 'ArrowLeft' || e.key == 'PageUp') BildZeigen(bildzurueck);",
    "else if (e.key == 'ArrowRight' || e.key == 'PageDown') BildZeigen(bildweiter);",
    "else if (e.key == 'Home') BildZeigen(0);",
    "else if (e.key == 'End') BildZeigen(BildListe.length - 1);",
    "else if (e.key == 'Escape') window.close();",
    "}",
    "function BeruehrungAnfang(e)",
    "{",
    "beruehrungGilt = e.touches.length == 1;",
    "beruehrungX = e.touches[0].clientX;",
    "beruehrungY = e.touches[0].clientY;",
    "}",
    "function BeruehrungEnde(e)",
    "{",
    "var dx = e.changedTouches[0].clientX - beruehrungX;",
    "var dy = e.changedTouches[0].clientY - beruehrungY;",
    "if (!beruehrungGilt || Math.abs(dx) < 50 || Math.abs(dx) < Math.abs(dy)) return;",
    "e.preventDefault();",
    "BildZeigen(dx < 0 ? bildweiter : bildzurueck);",
    "}",
    "function BilderVorladen()",
    "{",
    "vorgeladen[0] = new Image();",
    "vorgeladen[0].src = BildListe[bildweiter];",
    "vorgeladen[1] = new Image();",
    "vorgeladen[1].src = BildListe[bildzurueck];",
    "}",
    "function BildEinpassen(bild)",
    "{",
    "if (!bild.naturalWidth || !bild.naturalHeight) return;",
    "var breite = Math.min(bildbreite, Math.round(bild.naturalWidth * bildhoehe / bild.naturalHeight));",
    "var links = Math.floor((bildbreite - breite) / 2);",
    "var vor = Math.floor(breite / 4);",
    "var bereiche = document.getElementsByTagName('area');",
    "bereiche[0].coords = '0,0,' + (links + vor - 1) + ',' + bildhoehe;",
    "bereiche[1].coords = (links + vor) + ',0,' + (links + vor * 3) + ',' + bildhoehe;",
    "bereiche[2].coords = (links + vor * 3 + 1) + ',0,' + bildbreite + ',' + bildhoehe;",
    "}",
    "if (parameter[0] == 'NULL')",
    "{",
    "document.write('<a href=\"javascript:window.close()\"><img name=\"Bild1\" src=\"blank.gif\" title=\"Klicken um "
    "das Fenster zu schliessen\" width=800 height=600 border=0></a>');",
    "}",
    "else",
    "{",
    "var bildnummer = Math.min(Math.max(parseInt(parameter[0], 10) || 0, 0), BildListe.length - 1);",
    "var bildweiter = bildnummer + 1;",
    "if(bildweiter >= BildListe.length) bildweiter--;",
    "var bildzurueck = bildnummer - 1;",
    "if(bildzurueck == -1) bildzurueck++;",
    "document.write('<map name=\"picture\">');",
    "document.write('<area shape=\"rect\" coords=\"0,0,' + (bildvor - 1) + ',' + bildhoehe + '\" href=\"picture.htm?' "
    "+ bildzurueck + '&' + bildbreite + '&' + bildhoehe + '\" title=\"vorheriges Bild\" alt=\"zur&uuml;ck\">');",
    "document.write('<area shape=\"rect\" coords=\"' + bildvor + ',0,' + bildnach + ',' + bildhoehe + '\" "
    "href=\"javascript:window.close()\" title=\"Klicken um das Fenster zu schliessen\" alt=\"schlie&szlig;en\">');",
    "document.write('<area shape=\"rect\" coords=\"' + (bildnach + 1) + ',0,' + bildbreite + ',' + bildhoehe + '\" "
    "href=\"picture.htm?' + bildweiter + '&' + bildbreite + '&' + bildhoehe + '\" title=\"naechstes Bild\" "
    "alt=\"weiter\">');",
    "document.write('</map>');",
    "document.write('<img name=\"Bild1\" src=\"' + BildListe[bildnummer] + '\" usemap=\"#picture\" width=' + "
    "bildbreite + ' height=' + bildhoehe + ' style=\"object-fit:contain\" onload=\"BildEinpassen(this)\" "
    "border=0>');",
    "document.addEventListener('keydown', TasteGedrueckt, false);",
    "document.addEventListener('touchstart', BeruehrungAnfang, false);",
    "document.addEventListener('touchend', BeruehrungEnde, false);",
    "window.onload = BilderVorladen;",
    "}",
    "</script>",
};

}  // namespace

bool HTMLDateiPicture(FileSystem& fs, const std::string& Verzeichnis, const std::string& Copyright, bool Anpassen,
                      const Bilderliste& pictures, Report& report) {
  const auto entry = [&](int slot) {
    const std::string& name = pictures.names[slot];
    if (Anpassen) return UrlPart(DerivedName(name, "_a."));
    if (!Copyright.empty()) return UrlPart(DerivedName(name, "_c."));
    return UrlPart(name);
  };

  TextOutput page(Codepage::Windows1252);
  for (const char* line : kHead) page.Line(line);
  for (int i = 1; i < pictures.count; ++i) page.Line("\"" + entry(i) + "\",");
  // The array needs its closing entry also for an empty list; a name left from an earlier run would be stale.
  page.Line("\"" + (pictures.count > 0 ? entry(pictures.count) : std::string()) + "\");");
  for (const char* line : kBody) page.Line(line);
  page.Line("<!-- This page generated by Quillmora " + VersionsText() + " -->");
  page.Line("</body>");
  page.Line("</html>");
  return WriteOutput(fs, Verzeichnis + "\\picture.htm", page, report);
}

bool IsViewerPage(std::string_view bytes) {
  std::string head;
  for (const char* line : kHead) head += std::string(line) + "\r\n";
  return bytes.starts_with(head);
}

}  // namespace quillmora
