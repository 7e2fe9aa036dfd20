/*
 * Exercises two pieces through temporary folders: a ConversionCache that keeps picture bytes as
 * one "<key>.qmc" file per key and hands them back from Find, and CacheKeys, which turns a
 * ConvertCall into a 32-character key, or into "" when a file the call reads is missing. Each test
 * gets a fresh folder in SetUp and loses it in TearDown, so no test sees another's entries. Store
 * reports success with an empty string, and Find answers with an optional that is empty on a miss
 * or a damaged entry. CacheKeyTest reuses the same fixture and rewrites its input files before
 * each case.
 */
#include "runner/conversion_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "file_helpers.h"
#include "runner/cache_key.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

class ConversionCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps separate test runs from working in one folder.
    folder_ = fs::temp_directory_path() / ("quillmora-cache-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Binary mode keeps the bytes unchanged, and the temporary stream closes at the end of the
  // statement, so the file is complete when Write returns.
  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // Sorting makes comparisons with an expected list independent of the order the directory
  // iterator yields.
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

// Both keys are 32 characters, the length CacheKeys produces (checked after its first call below).
const std::string kKey = "0123456789abcdef0123456789abcdef";
const std::string kOtherKey = "fedcba9876543210fedcba9876543210";

TEST_F(ConversionCacheTest, KeepsAPictureWholeAndFindsItAgain) {
  ConversionCache cache(Path("store"));
  EXPECT_FALSE(cache.Find(kKey));
  // The length is passed explicitly so the embedded '\0' is kept: 2 marker bytes + 7 + 1 + 5 = 15,
  // where a C-string constructor would stop at the zero.
  const std::string picture = std::string("\xFF\xD8picture\0bytes", 15);
  EXPECT_EQ(cache.Store(kKey, picture), "");
  EXPECT_EQ(cache.Find(kKey), picture);
  EXPECT_FALSE(cache.Find(kOtherKey));
  // Nothing but the entry itself: no half-written file stays behind.
  EXPECT_EQ(Names(folder_ / "store"), std::vector<std::string>{kKey + ".qmc"});
}

TEST_F(ConversionCacheTest, ADamagedEntryIsNeverServedAndIsRemoved) {
  const std::string picture(1000, 'p');
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
  };
  // A shorter file, a longer file and a flipped byte inside a full-length file must all be
  // refused, so Find has to check the size in both directions and the content as well.
  const Case cases[] = {
      {"cut short", [](std::string e) { return e.substr(0, e.size() - 1); }},
      {"cut in its header", [](std::string e) { return e.substr(0, 10); }},
      {"empty", [](std::string) { return std::string(); }},
      {"a byte of the picture changed",
       [](std::string e) {
         // Flipping the lowest bit of the middle byte keeps the file's size, so only a check of
         // the content catches it.
         e[e.size() / 2] ^= 1;
         return e;
       }},
      {"longer than it says", [](std::string e) { return e + "x"; }},
      {"not an entry at all", [](std::string e) { return std::string(e.size(), 'x'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new cache on the same folder each time; Store rewrites the entry that the previous case
    // left removed.
    ConversionCache cache(Path("store"));
    ASSERT_EQ(cache.Store(kKey, picture), "");
    const fs::path entry = folder_ / "store" / (kKey + ".qmc");
    const std::string whole = ReadWholeFile(entry);
    // Truncating replaces the stored entry in place with the damaged bytes.
    std::ofstream(entry, std::ios::binary | std::ios::trunc) << c.damage(whole);
    EXPECT_FALSE(cache.Find(kKey));
    // The refused entry must be deleted, not just skipped.
    EXPECT_FALSE(fs::exists(entry));
  }
}

TEST_F(ConversionCacheTest, AnEntryFarLongerThanItsHeaderSaysIsRefusedUnread) {
  // 8 GiB of nothing behind a whole entry (a sparse file): read whole, it would take the memory of the machine.
  ConversionCache cache(Path("store"));
  ASSERT_EQ(cache.Store(kKey, "picture"), "");
  const fs::path entry = folder_ / "store" / (kKey + ".qmc");
  // 8 << 30 is 8,589,934,592 bytes, so Find must compare the size with the header before reading
  // anything.
  fs::resize_file(entry, uint64_t{8} << 30);
  EXPECT_FALSE(cache.Find(kKey));
  EXPECT_FALSE(fs::exists(entry));
}

TEST_F(ConversionCacheTest, AStoreThatCannotBeWrittenSaysSoOnceAndStoresNothing) {
  // A regular file stands where the store's parent folder should be, so the store folder cannot be
  // created.
  Write("file", "not a folder");
  ConversionCache cache(Path("file") + "/store");
  // The first failing Store returns a message; the second returns "", so a cache reports such an
  // error only once.
  EXPECT_NE(cache.Store(kKey, "picture"), "");
  EXPECT_EQ(cache.Store(kOtherKey, "picture"), "");
  EXPECT_FALSE(cache.Find(kKey));
}

TEST_F(ConversionCacheTest, TwoRunsSharingTheStoreNeverReadEachOthersHalfWrittenEntries) {
  // One run stores a key again and again while another reads it: every read finds one whole picture. The
  // pictures are large so that a write is caught in the middle if it can be.
  const std::string pictures[] = {std::string(1 << 20, 'a'), std::string(1 << 20, 'b')};
  ConversionCache writing(Path("store"));
  ConversionCache reading(Path("store"));
  ASSERT_EQ(writing.Store(kKey, pictures[0]), "");
  // Atomic so the reading loop sees the writer finish without a data race.
  std::atomic<bool> done = false;
  std::thread writer([&] {
    for (int i = 1; i <= 100; ++i) EXPECT_EQ(writing.Store(kKey, pictures[i % 2]), "");
    done = true;
  });
  int reads = 0, whole = 0;
  while (!done) {
    const std::optional<std::string> found = reading.Find(kKey);
    ++reads;
    // A hit holding one whole picture adds 1; a miss or a mixture of both adds 0, so whole equals
    // reads only if every read was whole.
    whole += found && (*found == pictures[0] || *found == pictures[1]);
  }
  writer.join();
  EXPECT_EQ(whole, reads);
  // After 101 stores to one key only the entry remains, with no temporary file left over.
  EXPECT_EQ(Names(folder_ / "store"), std::vector<std::string>{kKey + ".qmc"});
}

TEST_F(ConversionCacheTest, TrimRemovesTheLeastRecentlyUsedBeyondTheCap) {
  const fs::path store = folder_ / "store";
  const std::string picture(400, 'p');
  // The 1 MiB cap holds all four 400-byte pictures, so nothing is dropped while filling.
  ConversionCache filling(store.string(), 1 << 20);
  const std::string keys[] = {kKey, kOtherKey, std::string(32, 'a'), std::string(32, 'b')};
  for (const std::string& key : keys) ASSERT_EQ(filling.Store(key, picture), "");
  // Stored oldest first; the first one used again since, so the second is the least recently used.
  const auto now = fs::file_time_type::clock::now();
  for (size_t i = 0; i < std::size(keys); ++i) {
    // Key i gets an age of 10 - i minutes (10, 9, 8, 7), making store order the time order however
    // fast the loop ran.
    fs::last_write_time(store / (keys[i] + ".qmc"), now - std::chrono::minutes(10 - i));
  }
  // This Find must mark keys[0] as used, since Trim below keeps it although it was stored first.
  ASSERT_TRUE(filling.Find(keys[0]));
  // Files of others and a recent half-written entry are not the store's to remove; an abandoned one is.
  std::ofstream(store / "notes.txt") << "mine";
  std::ofstream(store / ".quillmora-1-1.tmp") << "being written";
  std::ofstream(store / ".quillmora-1-2.tmp") << "left by a run killed outright";
  // Two hours old marks this one as abandoned, while the freshly written ".quillmora-1-1.tmp" must
  // stay.
  fs::last_write_time(store / ".quillmora-1-2.tmp", now - std::chrono::hours(2));

  const uint64_t entry = fs::file_size(store / (kKey + ".qmc"));
  // A cap of 2.5 entries keeps two of the four: keys[1] and keys[2], the two least recently used,
  // go. Trim runs on a second cache, so the cap is that of the cache doing the trimming.
  ConversionCache(store.string(), 2 * entry + entry / 2).Trim();
  EXPECT_EQ(Names(store),
            (std::vector<std::string>{".quillmora-1-1.tmp", kKey + ".qmc", keys[3] + ".qmc", "notes.txt"}));
}

TEST(DefaultCacheFolder, IsInTheUsersCacheFolder) {
  const std::string folder = DefaultCacheFolder();
#ifdef _WIN32
  EXPECT_TRUE(folder.ends_with("\\QuillMora\\cache")) << folder;
#else
  EXPECT_TRUE(folder.ends_with("/quillmora")) << folder;
#endif
}

// A picture, a font and the key of a call that reads the one and names the other.
class CacheKeyTest : public ConversionCacheTest {
 protected:
  void SetUp() override {
    ConversionCacheTest::SetUp();
    Reset();
  }
  void Reset() const {
    Write("a.jpg", "picture bytes");
    Write("b.jpg", "picture bytes");
    Write("font.ttf", "font bytes");
  }
  // The arguments mimic a convert command line: inputIndex 2 and outputIndex 7 point at the input
  // and output paths, and index 4 holds the font path that some cases replace.
  ConvertCall Call(const std::string& input, const std::string& width, const std::string& copyright,
                   const std::string& output = "a_a.jpg") const {
    ConvertCall call;
    call.input = Path(input);
    call.output = Path(output);
    call.arguments = {
        "-resize", width, call.input, "-font", Path("font.ttf"), "-draw", "text 3,10 '" + copyright + "'", call.output};
    call.inputIndex = 2;
    call.outputIndex = 7;
    return call;
  }
};

TEST_F(CacheKeyTest, ChangesWithWhatDecidesThePicturesBytesAndOnlyWithThat) {
  // Every other key in this test is compared against this one.
  const std::string base = CacheKeys("ImageMagick 6.9.11-60").For(Call("a.jpg", "640x480", "Anna"));
  ASSERT_EQ(base.size(), 32u);
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<std::string()> key;
    bool same;
  };
  const auto with = [](const ConvertCall& call) { return CacheKeys("ImageMagick 6.9.11-60").For(call); };
  const Case cases[] = {
      // A new title, column count or order of the pictures changes neither the line nor the picture.
      {"the same line again", [] {}, [&] { return with(Call("a.jpg", "640x480", "Anna")); }, true},
      {"the same bytes under another name", [] {}, [&] { return with(Call("b.jpg", "640x480", "Anna", "b_a.jpg")); },
       true},
      {"another width", [] {}, [&] { return with(Call("a.jpg", "800x600", "Anna")); }, false},
      {"another copyright", [] {}, [&] { return with(Call("a.jpg", "640x480", "Ben")); }, false},
      {"another output format", [] {}, [&] { return with(Call("a.jpg", "640x480", "Anna", "a_a.png")); }, false},
      {"another decoder for the input", [] {},
       [&] {
         ConvertCall call = Call("a.jpg", "640x480", "Anna");
         // A "png:" prefix changes how the input is decoded, so the key must take the input
         // argument as written, not only the file's bytes.
         call.arguments[call.inputIndex] = "png:" + call.input;
         return with(call);
       },
       false},
      {"another ImageMagick", [] {},
       [&] { return CacheKeys("ImageMagick 7.1.1-43").For(Call("a.jpg", "640x480", "Anna")); }, false},
      // Same length, and a tool that keeps the time: only the content tells.
      {"other picture bytes of the same size", [&] { Write("a.jpg", "picture bytez"); },
       [&] { return with(Call("a.jpg", "640x480", "Anna")); }, false},
      {"another font file", [&] { Write("font.ttf", "font bytez"); },
       [&] { return with(Call("a.jpg", "640x480", "Anna")); }, false},
      {"the same font elsewhere", [&] { Write("font2.ttf", "font bytes"); },
       [&] {
         ConvertCall call = Call("a.jpg", "640x480", "Anna");
         // A copy of the same font under another path keeps the key, so the font enters the key by
         // content, not by path.
         call.arguments[4] = Path("font2.ttf");
         return with(call);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restoring the files keeps one case's change from leaking into the next.
    Reset();
    c.change();
    EXPECT_EQ(c.key() == base, c.same);
  }
}

TEST_F(CacheKeyTest, NoKeyWhenAFileTheLineReadsIsMissing) {
  // A missing input and a missing font both give "", meaning no key.
  EXPECT_EQ(CacheKeys("v").For(Call("missing.jpg", "640x480", "Anna")), "");
  ConvertCall call = Call("a.jpg", "640x480", "Anna");
  call.arguments[4] = Path("missing.ttf");
  EXPECT_EQ(CacheKeys("v").For(call), "");
}

TEST_F(CacheKeyTest, APictureWrittenSinceItWasHashedNoLongerBelongsToItsKey) {
  struct Case {
    const char* name;
    std::function<void()> change;
    bool unchanged;
  };
  const Case cases[] = {
      {"left alone", [] {}, true},
      {"other bytes", [&] { Write("a.jpg", "picture bytez"); }, false},
      // Written and written back: what a convert read in between is unknown.
      {"the same bytes written again", [&] { Write("a.jpg", "picture bytes"); }, false},
      {"another file put in its place",
       [&] {
         Write("c.jpg", "picture bytes");
         fs::rename(Path("c.jpg"), Path("a.jpg"));
       },
       false},
      {"removed", [&] { fs::remove(Path("a.jpg")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Unchanged asks whether a file this CacheKeys object hashed is still as it was when hashed.
    CacheKeys keys("v");
    ASSERT_FALSE(keys.For(Call("a.jpg", "640x480", "Anna")).empty());
    // The change time counts in the file system's ticks, which may be coarser than this test.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.change();
    EXPECT_EQ(keys.Unchanged(Path("a.jpg")), c.unchanged);
  }
  // A new CacheKeys has hashed nothing, so no file counts as unchanged.
  EXPECT_FALSE(CacheKeys("v").Unchanged(Path("a.jpg")));  // never hashed
}

}  // namespace
}  // namespace quillmora
