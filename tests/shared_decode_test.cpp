#include "runner/shared_decode.h"

#include <gtest/gtest.h>

#include "runner/upright_fit.h"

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
  return Call(
      {"-resize", frame, "/in.jpg", "-auto-orient", "-font", "/f.ttf", "-pointsize", "14", "-draw", kDraw, "/in_a.jpg"},
      "/in_a.jpg");
}

TEST(SharedDecode, MakesThumbnailAndCopyFromOneDecodeAtTheCopysScale) {
  const std::optional<SharedDecode> shared = ShareDecode(Thumbnail(), StampedCopy(), {4000, 3000}, false);
  ASSERT_TRUE(shared);
  const Arguments expected = {"-respect-parentheses",
                              "-define",
                              "jpeg:size=640x480",
                              "/in.jpg",
                              "(",
                              "+clone",
                              "-auto-orient",
                              "-resize",
                              "120x90!",
                              "+profile",
                              "*",
                              "-write",
                              "/in_t.jpg",
                              "+delete",
                              ")",
                              "-resize",
                              "640x480!",
                              "-auto-orient",
                              "-font",
                              "/f.ttf",
                              "-pointsize",
                              "14",
                              "-draw",
                              kDraw,
                              "/in_a.jpg"};
  EXPECT_EQ(shared->arguments, expected);
  EXPECT_EQ(shared->arguments.at(shared->outputIndex[0]), "/in_t.jpg");
  EXPECT_EQ(shared->arguments.at(shared->outputIndex[1]), "/in_a.jpg");
  EXPECT_EQ(shared->decoded, (PictureSize{1000, 750}));

  // In the other order the outputs follow the calls.
  const std::optional<SharedDecode> swapped = ShareDecode(StampedCopy(), Thumbnail(), {4000, 3000}, false);
  ASSERT_TRUE(swapped);
  EXPECT_EQ(swapped->arguments.at(swapped->outputIndex[0]), "/in_a.jpg");
  EXPECT_EQ(swapped->arguments.at(swapped->outputIndex[1]), "/in_t.jpg");
  // The copy keeps the exact size of a full decode.
  const std::optional<SharedDecode> odd = ShareDecode(Thumbnail(), StampedCopy(), {3001, 2000}, false);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->arguments.at(16), "640x427!");
}

// The decode at the copy's scale is smaller than the full picture the thumbnail's line reads alone (ImageMagick 6
// takes "-size" as no decoder hint), and fitting it would move the thumbnail by a pixel where the aspect ratio is
// close to a rounding edge; both come out at the size their lines make of the full picture.
TEST(SharedDecode, ThumbnailAndCopyKeepTheSizeOfTheFullPictureAtAnyAspectRatio) {
  struct Case {
    PictureSize picture;
    bool quarterTurned;
    const char* thumbnail;
    const char* copy;
  };
  const Case cases[] = {
      {{5640, 3172}, false, "120x67!", "640x360!"},
      {{6028, 3391}, false, "120x68!", "640x360!"},
      {{1281, 967}, false, "120x91!", "636x480!"},
      {{4000, 2250}, false, "120x68!", "640x360!"},
      // Turned upright before the thumbnail's resize and after the copy's, whose box is turned to fit.
      {{5640, 3172}, true, "67x120!", "480x270!"},
      {{4032, 3024}, true, "90x120!", "480x360!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height) +
                 (c.quarterTurned ? " turned" : ""));
    ConvertCall copy = StampedCopy();
    if (c.quarterTurned) FitUpright(copy);
    const std::optional<SharedDecode> shared = ShareDecode(Thumbnail(), copy, c.picture, c.quarterTurned);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->arguments.at(8), c.thumbnail);
    EXPECT_EQ(shared->arguments.at(16), c.copy);
  }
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
      {"a full-size stamped copy", Thumbnail(),
       Call({"/in.jpg", "-auto-orient", "-font", "/f.ttf", "-draw", kDraw, "/in_c.jpg"}, "/in_c.jpg"), photo},
      {"a copy with a hint of its own", Thumbnail(),
       Call({"-define", "jpeg:size=100x100", "-resize", "640x480", "/in.jpg", "/in_a.jpg"}, "/in_a.jpg"), photo},
      {"a thumbnail drawn on",
       Call({"-size", "120x160", "/in.jpg", "-resize", "120x120", "-draw", kDraw, "/in_t.jpg"}, "/in_t.jpg"),
       StampedCopy(), photo},
      {"a thumbnail resized to no plain size", Call({"/in.jpg", "-resize", "50%", "/in_t.jpg"}, "/in_t.jpg"),
       StampedCopy(), photo},
      {"a thumbnail larger than the copy's decode", Call({"/in.jpg", "-resize", "1200x1200", "/in_t.jpg"}, "/in_t.jpg"),
       StampedCopy(), photo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ShareDecode(c.a, c.b, c.picture, false));
  }
}

}  // namespace
}  // namespace quillmora
