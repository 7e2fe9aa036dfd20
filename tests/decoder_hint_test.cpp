/*
 * Tests how a convert call is rewritten before it runs. AddDecoderHint adds a "-define jpeg:size"
 * hint so the JPEG decoder can read a smaller picture, and returns the size the decoder is
 * expected to deliver. It also makes the resize box exact, so the result matches a full decode.
 * FitUpright turns a resize box that acts before -auto-orient. ParseResourceLimits reads
 * ImageMagick's resource list, and PictureLimits::Allow refuses pictures past it.
 */
#include "runner/decoder_hint.h"

#include <gtest/gtest.h>

#include "runner/image_magick.h"
#include "runner/upright_fit.h"

namespace quillmora {
namespace {

using Argumente = std::vector<std::string>;

// A stamp of two text draws passed as one -draw argument; drawn after the resize it leaves the
// hint in place, drawn before it the call gets no hint.
constexpr const char* kDraw = "fill black text 3,10 '\u00A9Muster' fill white text 3,11 '\u00A9Muster'";

// A call as the script reader makes it: "/in.jpg" and "/out.jpg" stand for the two files.
ConvertCall Call(Argumente arguments) {
  ConvertCall call;
  call.input = "/in.jpg";
  call.output = "/out.jpg";
  // The positions of the two paths are recorded so the loops below can check they still point at
  // them after arguments are inserted; a path that is absent leaves its index as ConvertCall sets
  // it.
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == call.input) call.inputIndex = i;
    if (arguments[i] == call.output) call.outputIndex = i;
  }
  call.arguments = std::move(arguments);
  return call;
}

TEST(DecoderHint, GivesTheScriptsSizeItsOldMeaningAndHintsTheResizeLines) {
  struct Case {
    const char* name;
    Argumente before;
    PictureSize picture;
    Argumente after;  // empty: unchanged
    // For "-resize 640x480" the hint is twice the box, 1280x960, and 4000x3000 comes out as
    // 1500x1125. 3001x2000 comes out at half, 1501x1000, and its box becomes 640x427!, the fit of
    // 3001x2000 into 640x480.
    PictureSize decoded;
  };
  // In the first case this photo, under the hint 120x160, decodes at 1/8 to 500x375, and its box
  // becomes 120x90!. For 641x481 the decode is 3/8 rounded up: 641·3/8 = 240.4 gives 241, and
  // 481·3/8 = 180.4 gives 181.
  const PictureSize photo{4000, 3000};
  const Case cases[] = {
      {"thumbnail of a 12-megapixel photo: 1/8",
       {"-size", "120x160", "/in.jpg", "-auto-orient", "-resize", "120x120", "+profile", "*", "/out.jpg"},
       photo,
       {"-size", "120x160", "-define", "jpeg:size=120x160", "/in.jpg", "-auto-orient", "-resize", "120x90!", "+profile",
        "*", "/out.jpg"},
       {500, 375}},
      {"thumbnail of a picture less than twice the hint: no scaling, so no hint",
       {"-size", "120x160", "/in.jpg", "-resize", "120x120", "/out.jpg"},
       {300, 200},
       {},
       {300, 200}},
      // What ImageMagick 6.9 with libjpeg-turbo delivers: 3/8, the size rounded up.
      {"thumbnail of 641x481: three times the hint",
       {"-size", "120x160", "/in.jpg", "-resize", "120x120", "/out.jpg"},
       {641, 481},
       {"-size", "120x160", "-define", "jpeg:size=120x160", "/in.jpg", "-resize", "120x90!", "/out.jpg"},
       {241, 181}},
      {"a -size line whose resize cannot be followed keeps the hint alone",
       {"-size", "120x160", "/in.jpg", "-crop", "50x50+0+0", "-resize", "120x120", "/out.jpg"},
       photo,
       {"-size", "120x160", "-define", "jpeg:size=120x160", "/in.jpg", "-crop", "50x50+0+0", "-resize", "120x120",
        "/out.jpg"},
       {500, 375}},
      {"-size after the input is no hint for it",
       {"/in.jpg", "-size", "120x160", "-resize", "120x120", "/out.jpg"},
       photo,
       {},
       photo},
      {"-size that is no plain size", {"-size", "50%", "/in.jpg", "/out.jpg"}, photo, {}, photo},
      {"resize line: twice the target, and the exact size of a full decode",
       {"-resize", "640x480", "/in.jpg", "/out.jpg"},
       photo,
       {"-resize", "640x480!", "-define", "jpeg:size=1280x960", "/in.jpg", "/out.jpg"},
       {1500, 1125}},
      {"resize line where the decoder's rounding would lose a pixel",
       {"-resize", "640x480", "/in.jpg", "/out.jpg"},
       {3001, 2000},
       {"-resize", "640x427!", "-define", "jpeg:size=1280x960", "/in.jpg", "/out.jpg"},
       {1501, 1000}},
      {"resize-and-stamp line, turned upright after the resize",
       {"-resize", "640x480", "/in.jpg", "-auto-orient", "-font", "/f.ttf", "-pointsize", "14", "-draw", kDraw,
        "/out.jpg"},
       photo,
       {"-resize", "640x480!", "-define", "jpeg:size=1280x960", "/in.jpg", "-auto-orient", "-font", "/f.ttf",
        "-pointsize", "14", "-draw", kDraw, "/out.jpg"},
       {1500, 1125}},
      {"resize line of a 1600x1200 picture: less than twice the hint",
       {"-resize", "640x480", "/in.jpg", "/out.jpg"},
       {1600, 1200},
       {},
       {1600, 1200}},
      {"drawn before the resize: the stamp would come out larger",
       {"/in.jpg", "-draw", kDraw, "-resize", "640x480", "/out.jpg"},
       photo,
       {},
       photo},
      {"turned before the resize", {"/in.jpg", "-auto-orient", "-resize", "640x480", "/out.jpg"}, photo, {}, photo},
      {"turned before the resize, both in front of the input",
       {"-auto-orient", "-resize", "640x480", "/in.jpg", "/out.jpg"},
       photo,
       {},
       photo},
      {"resize only when larger", {"-resize", "640x480>", "/in.jpg", "/out.jpg"}, photo, {}, photo},
      {"resized twice", {"-resize", "640x480", "/in.jpg", "-resize", "320x240", "/out.jpg"}, photo, {}, photo},
      {"stamp line: the full picture", {"/in.jpg", "-draw", kDraw, "/out.jpg"}, photo, {}, photo},
      {"a hint of the script's own stays",
       {"-define", "jpeg:size=100x100", "-size", "120x160", "/in.jpg", "/out.jpg"},
       photo,
       {},
       photo},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ConvertCall call = Call(testCase.before);
    // With false the picture is not taken as turned a quarter, so boxes fit it as it stands.
    EXPECT_EQ(AddDecoderHint(call, testCase.picture, false), testCase.decoded);
    EXPECT_EQ(call.arguments, testCase.after.empty() ? testCase.before : testCase.after);
    // The -define pair is inserted in front of the input, so the recorded indices must have moved
    // with it.
    EXPECT_EQ(call.arguments.at(call.inputIndex), "/in.jpg");
    EXPECT_EQ(call.arguments.at(call.outputIndex), "/out.jpg");
  }
}

// Aspect ratios where the fitted size of a smaller decode differs by a pixel from that of the full picture, which
// is what the line makes alone (ImageMagick 6 takes "-size" as no decoder hint): 5640x3172 decodes at 705x397 for
// the thumbnail, which would fit to 120x68 where the full picture fits to 120x67.
TEST(DecoderHint, ThumbnailsKeepTheSizeOfTheFullPictureWhateverTheDecoderRounds) {
  struct Case {
    PictureSize picture;
    bool quarterTurned;
    const char* thumbnail;  // what the line makes of the full picture
  };
  const Case cases[] = {
      {{5640, 3172}, false, "120x67!"},
      {{6028, 3391}, false, "120x68!"},
      {{1069, 601}, false, "120x67!"},
      {{1095, 616}, false, "120x68!"},
      {{1281, 967}, false, "120x91!"},
      {{4000, 2250}, false, "120x68!"},
      // Turned upright before the resize: the box fits the upright picture.
      {{5640, 3172}, true, "67x120!"},
      {{4032, 3024}, true, "90x120!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height) +
                 (c.quarterTurned ? " turned" : ""));
    ConvertCall call =
        Call({"-size", "120x160", "/in.jpg", "-auto-orient", "-resize", "120x120", "+profile", "*", "/out.jpg"});
    // quarterTurned makes the box fit the upright picture: 5640x3172 turned fits 120x120 as
    // 67x120.
    const PictureSize decoded = AddDecoderHint(call, c.picture, c.quarterTurned);
    // The hint took effect, since the decode is smaller than the picture, yet the box below still
    // matches the full picture.
    EXPECT_LT(decoded.width, c.picture.width);
    // inputIndex + 3 skips -auto-orient and -resize to reach the box.
    EXPECT_EQ(call.arguments.at(call.inputIndex + 3), c.thumbnail);
  }
}

TEST(FitUpright, TurnsTheBoxOfAResizeThatActsBeforeTheTurn) {
  struct Case {
    const char* name;
    Argumente before;
    Argumente after;  // empty: unchanged
  };
  const Case cases[] = {
      {"the writer's resize line",
       {"-resize", "640x480", "/in.jpg", "-auto-orient", "/out.jpg"},
       {"-resize", "480x640", "/in.jpg", "-auto-orient", "/out.jpg"}},
      {"stamped as well",
       {"-resize", "650x436", "/in.jpg", "-auto-orient", "-font", "/f.ttf", "-draw", kDraw, "/out.jpg"},
       {"-resize", "436x650", "/in.jpg", "-auto-orient", "-font", "/f.ttf", "-draw", kDraw, "/out.jpg"}},
      {"both in front of the input, the resize first",
       {"-resize", "640x480", "-auto-orient", "/in.jpg", "/out.jpg"},
       {"-resize", "480x640", "-auto-orient", "/in.jpg", "/out.jpg"}},
      {"thumbnail line: turned before its resize",
       {"-size", "120x160", "/in.jpg", "-auto-orient", "-resize", "120x120", "/out.jpg"},
       {}},
      {"turned first, in front of the input", {"-auto-orient", "-resize", "640x480", "/in.jpg", "/out.jpg"}, {}},
      {"never turned", {"-resize", "640x480", "/in.jpg", "/out.jpg"}, {}},
      {"a box with a flag", {"-resize", "640x480>", "/in.jpg", "-auto-orient", "/out.jpg"}, {}},
      {"stamp line", {"/in.jpg", "-auto-orient", "-draw", kDraw, "/out.jpg"}, {}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ConvertCall call = Call(testCase.before);
    // FitUpright reports whether it swapped the box; in these cases it does so only when the
    // resize stands before -auto-orient and the box carries no flag such as ">".
    EXPECT_EQ(FitUpright(call), !testCase.after.empty());
    EXPECT_EQ(call.arguments, testCase.after.empty() ? testCase.before : testCase.after);
  }
}

TEST(ImageMagickLimits, ReadsTheListOfResourcesAndHintsNothingPastThem) {
  const std::string debian =
      "Resource limits:\n  Width: 16KP\n  Height: 16KP\n  List length: unlimited\n  Area: 128MP\n"
      "  Memory: 256MiB\n  Map: 512MiB\n  Disk: 1GiB\n  File: 15000\n  Thread: 2\n  Throttle: 0\n  Time: unlimited\n";
  struct Case {
    const char* name;
    std::string text;
    std::optional<PictureLimits> limits;
  };
  // Sizes count in thousands (KP, MP, GP), so 16KP is 16000 and 1.5GP is 1500000000, while KiP
  // counts 1024. A missing, unlimited or 18.446744EP limit reads as 0, and text without a readable
  // limit gives no limits at all.
  const Case cases[] = {
      {"Debian's policy", debian, PictureLimits{16000, 16000, 128000000}},
      {"rounded to three digits, with CR LF", "Resource limits:\r\n  Width: 12.3KP\r\n  Area: 1.5GP\r\n",
       PictureLimits{12300, 0, 1500000000}},
      {"no policy (ImageMagick 7 for Windows)", "  Width: 214.75MP\n  Height: 214.75MP\n  Area: 34.36GP\n",
       PictureLimits{214750000, 214750000, 34360000000}},
      {"unlimited", "  Width: unlimited\n  Height: 18.446744EP\n  Area: 1KiP\n", PictureLimits{0, 0, 1024}},
      {"not the list", "convert: unrecognized option `-list'\n", std::nullopt},
      {"a limit it cannot read", "  Width: viel\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PictureLimits> limits = ParseResourceLimits(c.text);
    // Presence is compared first, so the fields are read only when both sides have a value.
    ASSERT_EQ(limits.has_value(), c.limits.has_value());
    if (!limits) continue;
    EXPECT_EQ(limits->width, c.limits->width);
    EXPECT_EQ(limits->height, c.limits->height);
    EXPECT_EQ(limits->area, c.limits->area);
  }

  // A picture ImageMagick refuses at full size gets no hint that would let it through.
  const PictureLimits limits = *ParseResourceLimits(debian);
  EXPECT_TRUE(limits.Allow({4000, 3000}));
  // 15900·8000 is 127200000 pixels, under the 128000000 area.
  EXPECT_TRUE(limits.Allow({15900, 8000}));
  EXPECT_FALSE(limits.Allow({30000, 30000}));
  EXPECT_FALSE(limits.Allow({100, 16000}));    // at the rounded limit: it may stand for less
  // 12000·12000 = 144000000 pixels, past the area of 128000000.
  EXPECT_FALSE(limits.Allow({12000, 12000}));  // within width and height, past the area
  // A zero limit stands for none, so default limits allow even this size.
  EXPECT_TRUE(PictureLimits{}.Allow({65535, 65535}));
}

}  // namespace
}  // namespace quillmora
