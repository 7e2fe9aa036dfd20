#include "platform/script_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/pfad.h"
#include "platform/wizard_befehl.h"
#include "text/codepage.h"

extern char** environ;

namespace quillmora {
namespace {

constexpr std::string_view kNichtInstalliert = "ImageMagick is not installed: install the package imagemagick";
constexpr size_t kMeldungHoechstens = size_t{16} * 1024;  // convert's message is a line or two; more is noise

std::string Fehlertext(int fehler) { return std::strerror(fehler); }

std::string Dateiname(std::string_view pfad) {
  const size_t trenner = pfad.rfind('/');
  return std::string(trenner == std::string_view::npos ? pfad : pfad.substr(trenner + 1));
}

bool IstAusfuehrbar(const std::string& pfad) {
  struct stat info {};
  return stat(pfad.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(pfad.c_str(), X_OK) == 0;
}

unsigned Prozessoren() {
#ifdef __linux__
  cpu_set_t menge;
  if (sched_getaffinity(0, sizeof(menge), &menge) == 0) return std::max(1, CPU_COUNT(&menge));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Environment names are case-insensitive to the command interpreter; an exact match wins.
std::optional<std::string> Umgebungsvariable(const std::string& name) {
  if (const char* wert = std::getenv(name.c_str())) return std::string(wert);
  for (char** eintrag = environ; eintrag && *eintrag; ++eintrag) {
    const std::string_view paar(*eintrag);
    const size_t gleich = paar.find('=');
    if (gleich != name.size()) continue;
    if (std::equal(name.begin(), name.end(), paar.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return std::string(paar.substr(gleich + 1));
    }
  }
  return std::nullopt;
}

// Starts argv without a shell: stdin from /dev/null, stdout and stderr to the given descriptors (-1: /dev/null).
// Returns the process id, or -errno.
pid_t Starten(const std::vector<std::string>& argv, char* const* umgebung, int ausgabeFd, int fehlerFd) {
  std::vector<char*> zeiger;
  for (const std::string& a : argv) zeiger.push_back(const_cast<char*>(a.c_str()));
  zeiger.push_back(nullptr);

  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
  if (ausgabeFd >= 0) {
    posix_spawn_file_actions_adddup2(&aktionen, ausgabeFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
  }
  if (fehlerFd >= 0) {
    posix_spawn_file_actions_adddup2(&aktionen, fehlerFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int fehler = posix_spawnp(&pid, zeiger[0], &aktionen, nullptr, zeiger.data(), umgebung);
  posix_spawn_file_actions_destroy(&aktionen);
  return fehler == 0 ? pid : -fehler;
}

int Warten(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Reads until end of file; returns 0 or the errno of a failed read.
int AllesLesen(int fd, std::string& text) {
  char puffer[4096];
  while (true) {
    const ssize_t n = read(fd, puffer, sizeof puffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    text.append(puffer, static_cast<size_t>(n));
  }
}

// Returns 0 or the errno (a folder is refused when read, not when opened).
int DateiLesen(const std::string& pfad, std::string& bytes) {
  const int fd = open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int fehler = AllesLesen(fd, bytes);
  close(fd);
  return fehler;
}

// Liberation Sans has Arial's metrics, so the stamp sits where it would on Windows.
std::string ArialErsatzSuchen() {
  for (const char* pfad : {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/liberation/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/TTF/LiberationSans-Regular.ttf"}) {
    if (access(pfad, R_OK) == 0) return pfad;
  }
  int rohr[2];
  if (pipe2(rohr, O_CLOEXEC) != 0) return "";
  const pid_t pid = Starten({"fc-match", "-f", "%{file}", "Liberation Sans"}, environ, rohr[1], -1);
  close(rohr[1]);
  std::string datei;
  if (pid > 0) {
    AllesLesen(rohr[0], datei);
    const int status = Warten(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) datei.clear();
  }
  close(rohr[0]);
  return !datei.empty() && access(datei.c_str(), R_OK) == 0 ? datei : "";
}

std::string Arbeitsordner() {
  std::string ordner(4096, '\0');
  while (getcwd(ordner.data(), ordner.size()) == nullptr) {
    if (errno != ERANGE) return "";
    ordner.resize(ordner.size() * 2);
  }
  ordner.resize(std::strlen(ordner.c_str()));
  return ordner;
}

std::vector<std::string> Zeilen(const std::string& text) {
  std::vector<std::string> zeilen;
  std::istringstream strom(text);
  std::string zeile;
  while (std::getline(strom, zeile)) {
    // The interpreter drops every CR, not only the one in front of the LF.
    std::erase(zeile, '\r');
    zeilen.push_back(std::move(zeile));
  }
  return zeilen;
}

struct Auftrag {
  int zeile;
  KonverterAufruf aufruf;
};

std::string Trimmen(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

std::string Beendigung(int status, const std::string& stderrText, const std::string& ausgabe) {
  if (WIFSIGNALED(status)) {
    std::string text = "convert was ended by signal " + std::to_string(WTERMSIG(status));
    return stderrText.empty() ? text : stderrText + "\n" + text;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code != 0) {
    return stderrText.empty() ? "convert ended with exit status " + std::to_string(code) : stderrText;
  }
  // A zero exit status with nothing written does happen (a name ImageMagick reads as a frame pattern).
  if (access(ausgabe.c_str(), F_OK) != 0) {
    return stderrText.empty() ? "convert wrote no output file" : stderrText;
  }
  return "";
}

// Runs the commands, at most `grenze` at once, and collects every failure. Deciding whether another command may
// start is the one place a memory cap would go.
void Ausfuehren(const std::vector<Auftrag>& auftraege, const std::string& programm, unsigned grenze,
                const ScriptProgressCallback& fortschritt, ScriptResult& ergebnis) {
  // Each convert would use every processor itself; with several at once that only makes them fight.
  std::vector<std::string> umgebung;
  for (char** eintrag = environ; eintrag && *eintrag; ++eintrag) umgebung.emplace_back(*eintrag);
  if (grenze > 1 && auftraege.size() > 1 && !std::getenv("MAGICK_THREAD_LIMIT")) {
    umgebung.emplace_back("MAGICK_THREAD_LIMIT=1");
  }
  std::vector<char*> umgebungZeiger;
  for (std::string& e : umgebung) umgebungZeiger.push_back(e.data());
  umgebungZeiger.push_back(nullptr);

  struct Laufend {
    pid_t pid;
    int fd;
    size_t auftrag;
    std::string meldung;
  };
  std::vector<Laufend> laufend;
  size_t naechster = 0;
  int fertig = 0;
  const int gesamt = static_cast<int>(auftraege.size());

  auto abschliessen = [&](size_t index, const std::string& fehler) {
    const Auftrag& auftrag = auftraege[index];
    const std::string datei = Dateiname(auftrag.aufruf.ausgabe);
    if (fehler.empty()) {
      ++ergebnis.erledigt;
    } else {
      ++ergebnis.fehlgeschlagen;
      ergebnis.meldungen.push_back({auftrag.zeile, datei, fehler});
    }
    ++fertig;
    if (fortschritt) fortschritt({fertig, gesamt, datei, fehler.empty()});
  };

  while (naechster < auftraege.size() || !laufend.empty()) {
    while (laufend.size() < grenze && naechster < auftraege.size()) {
      const size_t index = naechster++;
      std::vector<std::string> argv{programm};
      const auto& argumente = auftraege[index].aufruf.argumente;
      argv.insert(argv.end(), argumente.begin(), argumente.end());
      int rohr[2];
      if (pipe2(rohr, O_CLOEXEC) != 0) {
        abschliessen(index, "cannot start convert: " + Fehlertext(errno));
        continue;
      }
      const pid_t pid = Starten(argv, umgebungZeiger.data(), -1, rohr[1]);
      close(rohr[1]);
      if (pid < 0) {
        close(rohr[0]);
        abschliessen(index, "cannot start " + programm + ": " + Fehlertext(-pid));
        continue;
      }
      laufend.push_back({pid, rohr[0], index, ""});
    }
    if (laufend.empty()) continue;

    std::vector<pollfd> fds;
    for (const Laufend& l : laufend) fds.push_back({l.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      fds.clear();  // cannot wait for several: read them one after the other instead
      for (const Laufend& l : laufend) fds.push_back({l.fd, POLLIN, POLLIN});
    }
    for (size_t i = fds.size(); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      Laufend& l = laufend[i];
      char puffer[4096];
      const ssize_t n = read(l.fd, puffer, sizeof puffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        if (l.meldung.size() < kMeldungHoechstens) l.meldung.append(puffer, static_cast<size_t>(n));
        continue;
      }
      // End of its stderr: the process is ending.
      close(l.fd);
      const int status = Warten(l.pid);
      const size_t index = l.auftrag;
      const std::string fehler = Beendigung(status, Trimmen(l.meldung), auftraege[index].aufruf.ausgabe);
      laufend.erase(laufend.begin() + static_cast<std::ptrdiff_t>(i));
      abschliessen(index, fehler);
    }
  }
}

}  // namespace

std::string ProgressText(const ScriptProgress& fortschritt) {
  return std::to_string(fortschritt.fertig) + " / " + std::to_string(fortschritt.gesamt) + " " + fortschritt.datei;
}

std::string MessageText(const ScriptMessage& meldung) {
  std::string text;
  if (meldung.zeile > 0) text = "line " + std::to_string(meldung.zeile);
  if (!meldung.datei.empty()) text += (text.empty() ? "" : ", ") + meldung.datei;
  if (!text.empty()) text += ": ";
  for (char c : meldung.text) {
    text += c;
    if (c == '\n') text += "  ";
  }
  return text;
}

std::string FindImageMagick(std::string_view suchpfad) {
  for (const char* name : {"convert", "magick"}) {
    size_t anfang = 0;
    while (anfang <= suchpfad.size()) {
      size_t ende = suchpfad.find(':', anfang);
      if (ende == std::string_view::npos) ende = suchpfad.size();
      std::string ordner(suchpfad.substr(anfang, ende - anfang));
      if (ordner.empty()) ordner = ".";  // an empty entry is the current folder
      const std::string kandidat = ordner + "/" + name;
      if (IstAusfuehrbar(kandidat)) return kandidat;
      anfang = ende + 1;
    }
  }
  return "";
}

ScriptResult RunScript(const std::string& pfad, const RunScriptOptions& optionen,
                       const ScriptProgressCallback& fortschritt) {
  ScriptResult ergebnis;
  std::string bytes;
  if (const int fehler = DateiLesen(NativerPfad(pfad), bytes)) {
    ergebnis.meldungen.push_back({0, pfad, Fehlertext(fehler)});
    return ergebnis;
  }

  BefehlsUmfeld umfeld;
  umfeld.variable = Umgebungsvariable;
  umfeld.arbeitsordner = Arbeitsordner();
  if (umfeld.arbeitsordner.empty()) {
    ergebnis.meldungen.push_back({0, "", "the current folder cannot be read: " + Fehlertext(errno)});
    return ergebnis;
  }
  std::optional<std::string> schrift;
  umfeld.arialErsatz = [&schrift]() {
    if (!schrift) schrift = ArialErsatzSuchen();
    return *schrift;
  };

  std::vector<Auftrag> auftraege;
  bool ohneSchrift = false;
  const std::vector<std::string> zeilen = Zeilen(Dekodieren(bytes, Codepage::Cp850));
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const int nummer = static_cast<int>(i) + 1;
    WizardBefehl befehl = WizardBefehlLesen(zeilen[i], umfeld);
    if (befehl.art == WizardBefehl::Art::Abgelehnt) {
      ++ergebnis.uebersprungen;
      ergebnis.meldungen.push_back({nummer, "", "not run: " + befehl.grund});
    } else if (befehl.art == WizardBefehl::Art::Aufruf) {
      ohneSchrift = ohneSchrift || befehl.aufruf.ohneSchrift;
      auftraege.push_back({nummer, std::move(befehl.aufruf)});
    }
  }
  if (ohneSchrift) {
    ergebnis.hinweise.push_back(
        "no Arial-compatible font found (package fonts-liberation): the copyright is drawn in ImageMagick's "
        "default font");
  }

  if (!auftraege.empty()) {
    const char* umgebungsPfad = std::getenv("PATH");
    const std::string suchpfad = !optionen.suchpfad.empty() ? optionen.suchpfad
                                 : umgebungsPfad            ? umgebungsPfad
                                                            : "/usr/local/bin:/usr/bin:/bin";
    const std::string programm = !optionen.programm.empty() ? optionen.programm : FindImageMagick(suchpfad);
    if (programm.empty()) {
      ergebnis.fehlgeschlagen += static_cast<int>(auftraege.size());
      ergebnis.meldungen.push_back({0, "", std::string(kNichtInstalliert)});
    } else {
      const unsigned grenze = optionen.gleichzeitig > 0 ? optionen.gleichzeitig : Prozessoren();
      Ausfuehren(auftraege, programm, grenze, fortschritt, ergebnis);
    }
  }
  std::stable_sort(ergebnis.meldungen.begin(), ergebnis.meldungen.end(),
                   [](const ScriptMessage& a, const ScriptMessage& b) { return a.zeile < b.zeile; });
  return ergebnis;
}

}  // namespace quillmora
