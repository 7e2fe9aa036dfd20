#include "platform/script_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/decoder_hinweis.h"
#include "platform/jpeg_groesse.h"
#include "platform/laeufer_sperre.h"
#include "platform/pfad.h"
#include "platform/speicher_grenze.h"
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

// Starts argv without a shell: stdin from /dev/null, stdout and stderr to the given descriptors (-1: /dev/null),
// in the folder `ordner` when one is given. Returns the process id, or -errno.
pid_t Starten(const std::vector<std::string>& argv, char* const* umgebung, int ausgabeFd, int fehlerFd,
              const std::string& ordner = "") {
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
  if (!ordner.empty()) posix_spawn_file_actions_addchdir_np(&aktionen, ordner.c_str());
  // The stop signals as the system gives them, whatever this process (a window's thread) has made of them.
  posix_spawnattr_t attribute;
  posix_spawnattr_init(&attribute);
  sigset_t signale;
  sigemptyset(&signale);
  posix_spawnattr_setsigmask(&attribute, &signale);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&signale, signal);
  posix_spawnattr_setsigdefault(&attribute, &signale);
  posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int fehler = posix_spawnp(&pid, zeiger[0], &aktionen, &attribute, zeiger.data(), umgebung);
  posix_spawnattr_destroy(&attribute);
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
  for (const char* pfad :
       {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation/LiberationSans-Regular.ttf", "/usr/share/fonts/TTF/LiberationSans-Regular.ttf"}) {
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

// ---- Stopping: SIGTERM, SIGINT and SIGHUP, or StopRunningScripts, wake the runner through a pipe. ----

std::atomic<int> gWeckFd{-1};  // write end of the running RunScript's pipe
std::atomic<int> gSignal{0};
std::atomic<bool> gStopp{false};

extern "C" void SignalBehandeln(int signal) {
  int keins = 0;
  gSignal.compare_exchange_strong(keins, signal);
  gStopp.store(true);
  const int fd = gWeckFd.load();
  if (fd >= 0) {
    const int alt = errno;
    (void)!write(fd, "s", 1);
    errno = alt;
  }
}

constexpr int kStoppSignale[] = {SIGTERM, SIGINT, SIGHUP};

// While it lives, the stop signals are caught and written into a pipe that the runner polls.
class Stoppwache {
 public:
  Stoppwache() {
    if (pipe2(rohr_, O_CLOEXEC | O_NONBLOCK) != 0) rohr_[0] = rohr_[1] = -1;
    gSignal.store(0);
    gStopp.store(false);
    gWeckFd.store(rohr_[1]);
    struct sigaction behandlung {};
    behandlung.sa_handler = SignalBehandeln;
    sigemptyset(&behandlung.sa_mask);
    behandlung.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kStoppSignale); ++i) {
      sigaction(kStoppSignale[i], nullptr, &vorher_[i]);
      // An ignored SIGINT or SIGHUP (a background job, nohup) stays ignored; SIGTERM is how a newer runner asks.
      if (kStoppSignale[i] != SIGTERM && vorher_[i].sa_handler == SIG_IGN) continue;
      sigaction(kStoppSignale[i], &behandlung, nullptr);
    }
  }
  ~Stoppwache() {
    for (size_t i = 0; i < std::size(kStoppSignale); ++i) sigaction(kStoppSignale[i], &vorher_[i], nullptr);
    gWeckFd.store(-1);
    for (int fd : rohr_) {
      if (fd >= 0) close(fd);
    }
  }
  Stoppwache(const Stoppwache&) = delete;
  Stoppwache& operator=(const Stoppwache&) = delete;

  int Fd() const { return rohr_[0]; }
  bool Gestoppt() const { return gStopp.load(); }
  int Signal() const { return gSignal.load(); }

 private:
  int rohr_[2];
  struct sigaction vorher_[std::size(kStoppSignale)]{};
};

// ---- The commands ----

struct Auftrag {
  int zeile;
  KonverterAufruf aufruf;
  std::string vorlaeufig;  // the hidden name convert writes to
  uint64_t bedarf;         // memory it is expected to need
  size_t bild;             // which input file, counted from 0
};

std::string Trimmen(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

constexpr std::string_view kVorlaeufig = ".quillmora-tmp";

// ".jpg" of "a_t.jpg"; empty for "out" and ".profile".
std::string Endung(std::string_view pfad) {
  const std::string_view name = pfad.substr(pfad.rfind('/') + 1);
  const size_t punkt = name.rfind('.');
  return punkt != std::string_view::npos && punkt > 0 ? std::string(name.substr(punkt)) : "";
}

// ".NAME.quillmora-tmp.EXT" beside the output: hidden, so that no listing (the picture list, the overview) sees
// it, and with the output's extension, from which convert takes the format.
std::string VorlaeufigerName(const std::string& ausgabe, int zeile) {
  const size_t trenner = ausgabe.rfind('/');
  const std::string ordner = ausgabe.substr(0, trenner + 1);
  const std::string name = ausgabe.substr(trenner + 1);
  const std::string endung = Endung(name);
  if (name.size() + kVorlaeufig.size() + endung.size() + 1 > NAME_MAX) {
    return ordner + std::string(kVorlaeufig) + "-" + std::to_string(zeile) + endung;
  }
  return ordner + "." + name + std::string(kVorlaeufig) + endung;
}

bool IstVorlaeufig(std::string_view name) {
  return name.starts_with('.') && name.find(kVorlaeufig) != std::string_view::npos;
}

// Removes the hidden files of a runner that was killed outright; holding the folder's lock, none are in use.
// `anfang` narrows it to one output's files.
void VorlaeufigeEntfernen(const std::string& ordner, std::string_view anfang = {}) {
  DIR* verzeichnis = opendir(ordner.c_str());
  if (!verzeichnis) return;
  std::vector<std::string> weg;
  while (const dirent* eintrag = readdir(verzeichnis)) {
    const std::string_view name = eintrag->d_name;
    if (IstVorlaeufig(name) && name.starts_with(anfang)) weg.emplace_back(name);
  }
  closedir(verzeichnis);
  for (const std::string& name : weg) unlink((ordner + "/" + name).c_str());
}

// convert names the file it was told to write; the user knows it by its final name.
std::string AlsEndgueltig(std::string text, const Auftrag& auftrag) {
  for (const std::string& name : {AlsAusgabeArgument(auftrag.vorlaeufig), auftrag.vorlaeufig}) {
    for (size_t ort = text.find(name); ort != std::string::npos;
         ort = text.find(name, ort + auftrag.aufruf.ausgabe.size())) {
      text.replace(ort, name.size(), auftrag.aufruf.ausgabe);
    }
  }
  return text;
}

std::string Beendigung(int status, const std::string& convertText, const Auftrag& auftrag) {
  const std::string& vorlaeufig = auftrag.vorlaeufig;
  const std::string stderrText = AlsEndgueltig(convertText, auftrag);
  std::string fehler;
  if (WIFSIGNALED(status)) {
    fehler = "convert was ended by signal " + std::to_string(WTERMSIG(status));
    if (!stderrText.empty()) fehler = stderrText + "\n" + fehler;
  } else if (const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1; code != 0) {
    fehler = stderrText.empty() ? "convert ended with exit status " + std::to_string(code) : stderrText;
  } else if (access(vorlaeufig.c_str(), F_OK) != 0) {
    // A zero exit status with nothing written does happen: a picture of several frames (a GIF named x.jpg) is
    // written as NAME-0.EXT, NAME-1.EXT and so on, none of them the picture the pages show.
    fehler = stderrText.empty() ? "convert wrote no output file" : stderrText;
    const size_t trenner = vorlaeufig.rfind('/');
    const std::string name = vorlaeufig.substr(trenner + 1);
    VorlaeufigeEntfernen(vorlaeufig.substr(0, trenner),
                         name.substr(0, name.size() - Endung(auftrag.aufruf.ausgabe).size()) + "-");
    return fehler;
  } else if (rename(vorlaeufig.c_str(), auftrag.aufruf.ausgabe.c_str()) != 0) {
    fehler = "cannot name the picture " + auftrag.aufruf.ausgabe + ": " + Fehlertext(errno);
  } else {
    return "";
  }
  unlink(vorlaeufig.c_str());
  return fehler;
}

// ImageMagick 6 expands "?", "*" and "[...]" in an input name and then fails to read a picture whose name holds
// them ("frage?.jpg", "Urlaub [2].jpg") unless it runs in the picture's own folder. Paths are absolute already.
std::string EingabeOrdner(const std::string& eingabe) {
  const size_t trenner = eingabe.rfind('/');
  const std::string ordner = trenner == 0 ? "/" : eingabe.substr(0, trenner);
  struct stat info {};
  return stat(ordner.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ordner : "";
}

pid_t WartenBis(pid_t pid, int& status, std::chrono::milliseconds hoechstens) {
  const auto ende = std::chrono::steady_clock::now() + hoechstens;
  while (true) {
    const pid_t fertig = waitpid(pid, &status, WNOHANG);
    if (fertig != 0 || std::chrono::steady_clock::now() > ende) return fertig;
    poll(nullptr, 0, 10);
  }
}

// Runs the commands, at most `grenze` at once and within `speicher`, and collects every failure. A stop ends
// the running ones and leaves the rest undone.
void Ausfuehren(std::vector<Auftrag>& auftraege, size_t bilder, const std::string& programm, unsigned grenze,
                uint64_t speicher, const Stoppwache& wache, const ScriptProgressCallback& fortschritt,
                ScriptResult& ergebnis) {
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
  uint64_t belegt = 0;
  int fertig = 0;
  int bilderFertig = 0;
  std::vector<int> offenJeBild(bilder, 0);
  for (const Auftrag& auftrag : auftraege) ++offenJeBild[auftrag.bild];
  const int gesamt = static_cast<int>(auftraege.size());

  auto melden = [&](size_t index, bool begonnen, bool ok) {
    if (!fortschritt) return;
    const KonverterAufruf& aufruf = auftraege[index].aufruf;
    fortschritt({fertig, gesamt, bilderFertig, static_cast<int>(bilder), Dateiname(aufruf.ausgabe),
                 Dateiname(aufruf.eingabe), begonnen, ok});
  };
  auto abschliessen = [&](size_t index, const std::string& fehler) {
    const Auftrag& auftrag = auftraege[index];
    if (fehler.empty()) {
      ++ergebnis.erledigt;
    } else {
      ++ergebnis.fehlgeschlagen;
      ergebnis.meldungen.push_back({auftrag.zeile, Dateiname(auftrag.aufruf.ausgabe), fehler});
    }
    ++fertig;
    if (--offenJeBild[auftrag.bild] == 0) ++bilderFertig;
    melden(index, false, fehler.empty());
  };

  while ((naechster < auftraege.size() || !laufend.empty()) && !wache.Gestoppt()) {
    while (laufend.size() < grenze && naechster < auftraege.size() &&
           (laufend.empty() || belegt + auftraege[naechster].bedarf <= speicher)) {
      const size_t index = naechster++;
      Auftrag& auftrag = auftraege[index];
      std::vector<std::string> argv{programm};
      std::vector<std::string>& argumente = auftrag.aufruf.argumente;
      argumente[auftrag.aufruf.ausgabeIndex] = AlsAusgabeArgument(auftrag.vorlaeufig);
      argv.insert(argv.end(), argumente.begin(), argumente.end());
      int rohr[2];
      if (pipe2(rohr, O_CLOEXEC) != 0) {
        abschliessen(index, "cannot start convert: " + Fehlertext(errno));
        continue;
      }
      const pid_t pid = Starten(argv, umgebungZeiger.data(), -1, rohr[1], EingabeOrdner(auftrag.aufruf.eingabe));
      close(rohr[1]);
      if (pid < 0) {
        close(rohr[0]);
        abschliessen(index, "cannot start " + programm + ": " + Fehlertext(-pid));
        continue;
      }
      laufend.push_back({pid, rohr[0], index, ""});
      belegt += auftrag.bedarf;
      melden(index, true, false);
    }
    if (laufend.empty()) continue;

    std::vector<pollfd> fds;
    for (const Laufend& l : laufend) fds.push_back({l.fd, POLLIN, 0});
    fds.push_back({wache.Fd(), POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      fds.clear();  // cannot wait for several: read them one after the other instead
      for (const Laufend& l : laufend) fds.push_back({l.fd, POLLIN, POLLIN});
    }
    for (size_t i = std::min(fds.size(), laufend.size()); i-- > 0;) {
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
      const std::string fehler = Beendigung(status, Trimmen(l.meldung), auftraege[index]);
      belegt -= auftraege[index].bedarf;
      laufend.erase(laufend.begin() + static_cast<std::ptrdiff_t>(i));
      abschliessen(index, fehler);
    }
  }

  if (!wache.Gestoppt()) return;
  // Stopped: end what runs, and leave nothing half-written behind.
  for (const Laufend& l : laufend) kill(l.pid, SIGTERM);
  for (const Laufend& l : laufend) {
    int status = 0;
    if (WartenBis(l.pid, status, std::chrono::seconds(5)) == 0) {
      kill(l.pid, SIGKILL);
      Warten(l.pid);
    }
    close(l.fd);
    unlink(auftraege[l.auftrag].vorlaeufig.c_str());
  }
  ergebnis.gestoppt = true;
  ergebnis.offen = static_cast<int>(laufend.size() + (auftraege.size() - naechster));
}

// The real folder of the script, the key of its lock; empty when it cannot be resolved.
std::string SkriptOrdner(const std::string& nativerPfad) {
  const size_t trenner = nativerPfad.rfind('/');
  const std::string ordner = trenner == std::string::npos ? "." : trenner == 0 ? "/" : nativerPfad.substr(0, trenner);
  char* echt = realpath(ordner.c_str(), nullptr);
  if (!echt) return "";
  std::string ergebnis = echt;
  std::free(echt);
  return ergebnis;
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
  // From the start, so that a stop asked for at once is not lost.
  Stoppwache wache;
  ScriptResult ergebnis;
  std::string bytes;
  const std::string nativerPfad = NativerPfad(pfad);
  if (const int fehler = DateiLesen(nativerPfad, bytes)) {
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
      auftraege.push_back({nummer, std::move(befehl.aufruf), "", 0, 0});
    }
  }
  if (ohneSchrift) {
    ergebnis.hinweise.push_back(
        "no Arial-compatible font found (package fonts-liberation): the copyright is drawn in ImageMagick's "
        "default font");
  }

  // Before anything is written: the earlier conversion in this folder ends first.
  std::optional<LaeuferSperre> sperre;
  if (const std::string ordner = SkriptOrdner(nativerPfad); !ordner.empty()) {
    sperre.emplace(LaeuferSperre::Erwerben(ordner, optionen.sperrOrdner, [&wache] { return wache.Gestoppt(); }));
    if (sperre->stand() == LaeuferSperre::Stand::Gehalten) {
      VorlaeufigeEntfernen(ordner);
    } else if (sperre->stand() == LaeuferSperre::Stand::OhneSperre) {
      ergebnis.hinweise.push_back("an earlier conversion in this folder is not stopped: " + sperre->Grund());
    } else if (sperre->stand() == LaeuferSperre::Stand::NichtBeendet) {
      ergebnis.fehlgeschlagen += static_cast<int>(auftraege.size());
      ergebnis.meldungen.push_back({0, "", sperre->Grund()});
      return ergebnis;
    }
  }

  if (!auftraege.empty() && !wache.Gestoppt()) {
    const char* umgebungsPfad = std::getenv("PATH");
    const std::string suchpfad = !optionen.suchpfad.empty() ? optionen.suchpfad
                                 : umgebungsPfad            ? umgebungsPfad
                                                            : "/usr/local/bin:/usr/bin:/bin";
    const std::string programm = !optionen.programm.empty() ? optionen.programm : FindImageMagick(suchpfad);
    if (programm.empty()) {
      ergebnis.fehlgeschlagen += static_cast<int>(auftraege.size());
      ergebnis.meldungen.push_back({0, "", std::string(kNichtInstalliert)});
    } else {
      // What each picture is, read from its header once: the hints and the memory follow from it.
      std::map<std::string, std::pair<size_t, std::optional<BildGroesse>>> bilder;
      for (Auftrag& auftrag : auftraege) {
        auto [eintrag, neu] = bilder.try_emplace(auftrag.aufruf.eingabe, bilder.size(), std::nullopt);
        if (neu) eintrag->second.second = JpegGroesse(auftrag.aufruf.eingabe);
        auftrag.bild = eintrag->second.first;
        const std::optional<BildGroesse>& groesse = eintrag->second.second;
        auftrag.bedarf =
            groesse ? SpeicherBedarf(DecoderHinweisSetzen(auftrag.aufruf, *groesse)) : SpeicherBedarfUnbekannt();
        auftrag.vorlaeufig = VorlaeufigerName(auftrag.aufruf.ausgabe, auftrag.zeile);
      }
      const unsigned grenze = optionen.gleichzeitig > 0 ? optionen.gleichzeitig : Prozessoren();
      const uint64_t speicher = optionen.speicher > 0 ? optionen.speicher : HalberArbeitsspeicher();
      Ausfuehren(auftraege, bilder.size(), programm, grenze, speicher, wache, fortschritt, ergebnis);
    }
  }
  if (wache.Gestoppt() && !ergebnis.gestoppt) {
    ergebnis.gestoppt = true;
    ergebnis.offen = static_cast<int>(auftraege.size()) - ergebnis.erledigt - ergebnis.fehlgeschlagen;
  }
  ergebnis.signal = wache.Signal();
  std::stable_sort(ergebnis.meldungen.begin(), ergebnis.meldungen.end(),
                   [](const ScriptMessage& a, const ScriptMessage& b) { return a.zeile < b.zeile; });
  return ergebnis;
}

void StopRunningScripts() {
  gStopp.store(true);
  const int fd = gWeckFd.load();
  if (fd >= 0) (void)!write(fd, "s", 1);
}

void EndBySignal(int signal) {
  if (signal == 0) return;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  sigset_t nur;
  sigemptyset(&nur);
  sigaddset(&nur, signal);
  pthread_sigmask(SIG_UNBLOCK, &nur, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace quillmora
