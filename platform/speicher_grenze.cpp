#include "platform/speicher_grenze.h"

#include <unistd.h>

#include <cstdio>

namespace quillmora {
namespace {

constexpr uint64_t kMiB = uint64_t{1024} * 1024;
constexpr uint64_t kProgramm = 12 * kMiB;  // convert of a 1x1 picture
constexpr uint64_t kJePixel = 14;          // full 12-megapixel stamp line: 175 MB; resize line: 122 MB

}  // namespace

uint64_t HalberArbeitsspeicher() {
  uint64_t gesamt = 0;
  if (FILE* info = std::fopen("/proc/meminfo", "re")) {
    char zeile[256];
    unsigned long long kib = 0;
    while (std::fgets(zeile, sizeof zeile, info)) {
      if (std::sscanf(zeile, "MemTotal: %llu kB", &kib) == 1) {
        gesamt = kib * 1024;
        break;
      }
    }
    std::fclose(info);
  }
  if (gesamt == 0) {
    const long seiten = sysconf(_SC_PHYS_PAGES);
    const long groesse = sysconf(_SC_PAGESIZE);
    if (seiten > 0 && groesse > 0) gesamt = static_cast<uint64_t>(seiten) * static_cast<uint64_t>(groesse);
  }
  // In a container the machine's memory is not what this process may use: its control group's limit is.
  for (const char* datei : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    FILE* grenze = std::fopen(datei, "re");
    if (!grenze) continue;
    unsigned long long bytes = 0;  // "max" (no limit) reads as nothing
    if (std::fscanf(grenze, "%llu", &bytes) == 1 && bytes > 0 && (gesamt == 0 || bytes < gesamt)) gesamt = bytes;
    std::fclose(grenze);
  }
  return gesamt > 0 ? gesamt / 2 : 1024 * kMiB;
}

uint64_t SpeicherBedarf(const BildGroesse& dekodiert) {
  return kProgramm + kJePixel * uint64_t{dekodiert.breite} * dekodiert.hoehe;
}

uint64_t SpeicherBedarfUnbekannt() { return SpeicherBedarf({4000, 3000}); }

}  // namespace quillmora
