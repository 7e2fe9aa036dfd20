#pragma once
// Which ImageMagick program the runner calls: the options' own, else the one found on this system.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process_runner.h"
#include "runner/jpeg_size.h"
#include "runner/script_runner.h"

namespace quillmora {

/// The program that converts: `convert` in one of the ":" separated folders, else `magick`; empty when neither.
/// On Windows the folders are ";" separated and the search is FindImageMagickOn's.
std::string FindImageMagick(std::string_view searchPath);

/// The program and the arguments in front of a line's own that run ImageMagick's convert: `program` of the
/// options when set, else the one found on this system (`searchPath` of the options, else PATH). Empty when
/// there is none; NoImageMagick says so.
std::vector<std::string> ImageMagickCommandLine(const RunScriptOptions& options);

/// What tells this ImageMagick apart for the conversion cache: its version text (as "%[version]" gives it) and the
/// program line. Runs it once on `processes` (id 0), which must have nothing running, in `folder`, which must be
/// empty (a file named as its output would be taken for it). Empty, with the reason in `reason`, when it does not
/// answer so (not ImageMagick, or stopped).
std::string ImageMagickVersion(const std::vector<std::string>& program, ProcessRunner& processes,
                               const std::string& folder, std::string& reason);

/// The largest picture ImageMagick's policy lets a decoder deliver: width, height and area in pixels, 0 for no
/// limit. A picture past them is refused by ImageMagick, unless a decoder hint makes it smaller as it is read.
struct PictureLimits {
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t area = 0;

  /// Whether a picture of `size` is within every limit, with the margin of the rounding in `-list resource`.
  bool Allow(const PictureSize& size) const;
};

/// Debian's policy: what stands in where ImageMagick does not say its own limits.
inline constexpr PictureLimits kUsualLimits{16000, 16000, 128000000};

/// The width, height and area limits in the text of `convert -list resource` ("  Width: 16KP", "  Area: 128MP",
/// "unlimited"); nullopt when the text names neither width, height nor area.
std::optional<PictureLimits> ParseResourceLimits(std::string_view text);

/// ImageMagick's limits, asked once of `program` on `processes` (id 0, which must have nothing running) in
/// `folder`; kUsualLimits when it does not answer so.
PictureLimits ImageMagickLimits(const std::vector<std::string>& program, ProcessRunner& processes,
                                const std::string& folder);

/// Sets what the converts of a run need in their environment on `processes` (a variable the user has set is
/// kept): one thread each when `severalAtOnce`, and on glibc systems an allocator that keeps freed memory.
void SetConvertEnvironment(ProcessRunner& processes, bool severalAtOnce);

/// The message for a system without ImageMagick.
std::string NoImageMagick();

}  // namespace quillmora
