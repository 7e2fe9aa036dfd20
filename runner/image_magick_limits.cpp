/*
 * Reads ImageMagick's pixel limits from the text of `-list resource` and checks picture sizes
 * against them. ImageMagickLimits runs the program once. A failed start, a stop, a nonzero end or
 * unreadable text all fall back to kUsualLimits. ParseResourceLimits picks the Width, Height and
 * Area lines and hands each amount to Amount, which turns the rounded prefix notation into a pixel
 * count.
 */
#include <cmath>
#include <cstdlib>

#include "runner/image_magick.h"

namespace quillmora {
namespace {

// "16KP", "1.5KP", "128MP", "18.446744EP", "unlimited" as a number of pixels; 0 for unlimited, nullopt for
// anything else. "Ki" and the like count in 1024s.
std::optional<uint64_t> Amount(std::string_view text) {
  if (text == "unlimited") return 0;
  std::string digits;
  size_t i = 0;
  for (; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'); ++i) digits += text[i];
  // An amount with no digits, or with more than 24 digits and dots, is not an amount.
  if (digits.empty() || digits.size() > 24) return std::nullopt;
  double value = std::strtod(digits.c_str(), nullptr);
  constexpr std::string_view kPrefixes = "KMGTPE";
  if (i < text.size() && kPrefixes.find(text[i]) != std::string_view::npos) {
    // The prefix position gives the power. For "128MP", M is power 2, so 128 × 1000² = 128000000;
    // for "1KiB" the base is 1024, giving 1024.
    const size_t power = kPrefixes.find(text[i++]) + 1;
    const double base = i < text.size() && text[i] == 'i' ? 1024.0 : 1000.0;
    if (base == 1024.0) ++i;
    value *= std::pow(base, static_cast<double>(power));
  }
  if (text.substr(i) != "P" && text.substr(i) != "B" && text.substr(i) != "") return std::nullopt;
  // Beyond what a picture can have: no limit.
  if (!(value < 1e18)) return 0;
  return static_cast<uint64_t>(value);
}

}  // namespace

bool PictureLimits::Allow(const PictureSize& size) const {
  // The list rounds to three digits: "16KP" may stand for 16049, and as well for 15950.
  const auto within = [](double pixels, uint64_t limit) { return limit == 0 || pixels * 1.005 <= double(limit); };
  return within(size.width, width) && within(size.height, height) &&
         within(double(size.width) * double(size.height), area);
}

std::optional<PictureLimits> ParseResourceLimits(std::string_view text) {
  PictureLimits limits;
  bool any = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    const size_t colon = line.find(": ");
    // Lines without ": ", such as headings, are skipped.
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    uint64_t* target = name == "Width"    ? &limits.width
                       : name == "Height" ? &limits.height
                       : name == "Area"   ? &limits.area
                                          : nullptr;
    if (!target) continue;
    const std::optional<uint64_t> amount = Amount(line.substr(colon + 2));
    // One unreadable Width, Height or Area amount discards the whole text, so the caller uses
    // kUsualLimits instead of mixing parsed and usual values.
    if (!amount) return std::nullopt;
    *target = *amount;
    any = true;
  }
  if (!any) return std::nullopt;
  return limits;
}

PictureLimits ImageMagickLimits(const std::vector<std::string>& program, ProcessRunner& processes,
                                const std::string& folder) {
  std::vector<std::string> argv = program;
  argv.insert(argv.end(), {"-list", "resource"});
  if (!processes.Start(0, argv, folder, true).empty()) return kUsualLimits;
  const std::optional<ProcessEnd> end = processes.WaitForOne();
  if (!end) {
    processes.EndAll();  // stopped: the question ends with the run
    return kUsualLimits;
  }
  if (end->code != 0 || end->signal != 0) return kUsualLimits;
  return ParseResourceLimits(end->message).value_or(kUsualLimits);
}

}  // namespace quillmora
