#include "runner/shared_decode.h"

#include <gtest/gtest.h>

namespace quillmora {
namespace {

using Arguments = std::vector<std::string>;

constexpr const char* kDraw = "fill black text 3,10 '\u00A9Muster' fill white text 3,11 '\u00A9Muster'";

// A call as the script reader makes it, reading "/in.jpg" and writing `output`.
ConvertCall Call(Arguments arguments, const std::string& output) {
  ConvertCall call;
  call.input = "/in.jpg";
  call.output = output;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == call.input) call.inputIndex = i;
    if (arguments[i] == output) call.outputIndex = i;
  }
  call.arguments = std::move(arguments);
  return call;
}

// The writer's lines.
ConvertCall Thumbnail() {
  return Call({"-size", "120x160", "/in.jpg", "-auto-orient", "-resize", "120x120", "+profile", "*", "/in_t.jpg"},
              "/in_t.jpg");
}
ConvertCall StampedCopy(const std::string& frame = "640x480") {
  return Call({"-resize", frame, "/in.jpg", "-auto-orient", "-font", "/f.ttf", "-pointsize", "14", "-draw", kDraw,
               "/in_a.jpg"},
              "/in_a.jpg");
}

TEST(SharedDecode, MakesThumbnailAndCopyFromOneDecodeAtTheCopysScale) {
  const std::optional<SharedDecode> shared = ShareDecode(Thumbnail(), StampedCopy(), {4000, 3000});
  ASSERT_TRUE(shared);
  const Arguments expected = {"-respect-parentheses", "-define", "jpeg:size=640x480", "/in.jpg",
                              "(", "+clone", "-auto-orient", "-resize", "120x120", "+profile", "*",
                              "-write", "/in_t.jpg", "+delete", ")",
                              "-resize", "640x480!", "-auto-orient", "-font", "/f.ttf", "-pointsize", "14",
                              "-draw", kDraw, "/in_a.jpg"};
  EXPECT_EQ(shared->arguments, expected);
  EXPECT_EQ(shared->arguments.at(shared->outputIndex[0]), "/in_t.jpg");
  EXPECT_EQ(shared->arguments.at(shared->outputIndex[1]), "/in_a.jpg");
  EXPECT_EQ(shared->decoded, (PictureSize{1000, 750}));

  // In the other order the outputs follow the calls.
  const std::optional<SharedDecode> swapped = ShareDecode(StampedCopy(), Thumbnail(), {4000, 3000});
  ASSERT_TRUE(swapped);
  EXPECT_EQ(swapped->arguments.at(swapped->outputIndex[0]), "/in_a.jpg");
  EXPECT_EQ(swapped->arguments.at(swapped->outputIndex[1]), "/in_t.jpg");
  // The copy keeps the exact size of a full decode.
  const std::optional<SharedDecode> odd = ShareDecode(Thumbnail(), StampedCopy(), {3001, 2000});
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->arguments.at(16), "640x427!");
}

TEST(SharedDecode, LeavesLinesAloneWhereOneDecodeWouldChangeOrGainNothing) {
  struct Case {
    const char* name;
    ConvertCall a, b;
    PictureSize picture;
  };
  const PictureSize photo{4000, 3000};
  ConvertCall otherPicture = StampedCopy();
  otherPicture.input = "/other.jpg";
  const Case cases[] = {
      {"a picture less than twice the copy: the decode would not shrink", Thumbnail(), StampedCopy(), {1200, 900}},
      {"two thumbnails", Thumbnail(), Thumbnail(), photo},
      {"two copies", StampedCopy(), StampedCopy(), photo},
      {"another picture", Thumbnail(), otherPicture, photo},
      {"a full-size stamped copy",
       Thumbnail(),
       Call({"/in.jpg", "-auto-orient", "-font", "/f.ttf", "-draw", kDraw, "/in_c.jpg"}, "/in_c.jpg"),
       photo},
      {"a copy with a hint of its own",
       Thumbnail(),
       Call({"-define", "jpeg:size=100x100", "-resize", "640x480", "/in.jpg", "/in_a.jpg"}, "/in_a.jpg"),
       photo},
      {"a thumbnail drawn on",
       Call({"-size", "120x160", "/in.jpg", "-resize", "120x120", "-draw", kDraw, "/in_t.jpg"}, "/in_t.jpg"),
       StampedCopy(),
       photo},
      {"a thumbnail resized to no plain size",
       Call({"/in.jpg", "-resize", "50%", "/in_t.jpg"}, "/in_t.jpg"),
       StampedCopy(),
       photo},
      // Alone, 1281x967 decodes at 321x242 and becomes 120x90; decoded at the copy's 641x484 it would be 120x91.
      {"a thumbnail whose size the other decode would change by a pixel", Thumbnail(), StampedCopy(), {1281, 967}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ShareDecode(c.a, c.b, c.picture));
  }
}

}  // namespace
}  // namespace quillmora
