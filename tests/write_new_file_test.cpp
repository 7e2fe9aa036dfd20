#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "file_helpers.h"
#include "platform/file_operations.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

TEST(WriteNewFile, WritesOnlyAFileThatIsNotThereYet) {
  const fs::path folder = fs::temp_directory_path() / ("quillmora-new-" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  const std::string path = (folder / "a.jpg").string();
  const std::string bytes("picture\0bytes", 13);
  EXPECT_EQ(WriteNewFile(path, bytes), "");
  EXPECT_EQ(ReadWholeFile(folder / "a.jpg"), bytes);
  // A second write leaves the first one's bytes.
  EXPECT_NE(WriteNewFile(path, "other"), "");
  EXPECT_EQ(ReadWholeFile(folder / "a.jpg"), bytes);
  EXPECT_NE(WriteNewFile((folder / "missing" / "b.jpg").string(), "x"), "");
#ifndef _WIN32
  // A link planted under the name is not written through.
  fs::create_symlink(folder / "elsewhere.jpg", folder / "link.jpg");
  EXPECT_NE(WriteNewFile((folder / "link.jpg").string(), "x"), "");
  EXPECT_FALSE(fs::exists(folder / "elsewhere.jpg"));
#endif
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quillmora
