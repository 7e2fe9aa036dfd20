#pragma once
// Which ImageMagick the runner calls on Windows. The script names convert at a fixed folder where hardly any
// installation puts it today; ImageMagick 7 installs magick.exe (convert.exe only as an option) under
// "C:\Program Files\ImageMagick-...".
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmora {

/// The program to start for one script line, and the arguments that go in front of the line's own.
struct ImageMagickCall {
  std::string program;               ///< full path of convert.exe or magick.exe
  std::vector<std::string> leading;  ///< {"convert"} for magick.exe, so it reads the line as convert does
};

/// What the search looks at; `SystemImageMagickSearch` is the machine's, tests pass their own.
struct ImageMagickSearch {
  /// Whether an ordinary file is at the path.
  std::function<bool(const std::string& path)> isFile;
  /// The PATH of the environment, ";" separated.
  std::string searchPath;
  /// The folder the installer wrote to HKLM\SOFTWARE\ImageMagick\Current, value BinPath; empty when none.
  std::string registryFolder;
  /// Windows' own folders (System32 and the like): their convert.exe turns FAT drives into NTFS.
  std::vector<std::string> systemFolders;
};

/// The machine's environment: PATH, the registry (both 64- and 32-bit views) and the system folders.
ImageMagickSearch SystemImageMagickSearch();

/// Finds ImageMagick: convert.exe where the script names it, else the first PATH folder holding ImageMagick's
/// convert.exe or magick.exe, else the registry's folder. Where only magick.exe is found it is called as
/// "magick.exe convert ...". nullopt when there is none; `NoImageMagickText` says so.
std::optional<ImageMagickCall> FindImageMagickOn(const ImageMagickSearch& context);

/// The message for a machine without ImageMagick: where it was looked for and where to get it.
std::string NoImageMagickText();

}  // namespace quillmora
