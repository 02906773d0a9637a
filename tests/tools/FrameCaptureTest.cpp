// The capture run over the real program and platform, with the pictures the build drew:
// the frame and the normal map it keeps, a late frame reached without drawing the ones
// before it, a run of frames and a run its visitor ends, the one-stage set-up, and a
// failed set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "app/ProcessEntry.h"
#include "platform/desktop/headless/HeadlessDesktop.h"
#include "platform/factory/PlatformDirectXFactory.h"
#include "tools/capture/FrameCapture.h"
#include "tools/imagegen/WallPicture.h"

namespace {

// The tests fill a CaptureOptions through OptionsFor and pass it to CapturePictures for one frame
// or to RunCapture for a run of them. The bytes that come back are checked against fixed geometry,
// a second capture, or frames a HeadlessDesktop presents. An empty error string stands for
// success, and tests that read pixels assert it first, because the pixel helpers index the byte
// vectors without a bounds check.
constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// Pixels are packed three bytes each with no padding between rows: in a 640-wide frame (520, 240)
// starts at byte (240 * 640 + 520) * 3 = 462360. Widening y first keeps the whole product in
// std::size_t.
Rgb PixelAt(const CapturedPictures& pictures, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * pictures.frameWidth + x) * 3;
    return {pictures.frameRgb[at], pictures.frameRgb[at + 1], pictures.frameRgb[at + 2]};
}

// The frame and stage numbers pass through unchecked, so the refusal test can ask for frame 0 or
// stage 9. A test that needs a normal map or a run of frames sets those fields itself.
CaptureOptions OptionsFor(int frame, int stages) {
    CaptureOptions options;
    options.assetsFolder = DEMO_IMAGES_FOLDER;
    options.frame = frame;
    options.stages = stages;
    options.outputPath = "unused.png";
    return options;
}

// Every pixel of the square (192,112)-(448,368) satisfies the test, given the pixel and
// its position; pixels outside it, but for the light's point, are black.
template <typename PixelTest>
void ExpectSquareOnBlack(const CapturedPictures& pictures, Rgb lightPoint, int lightX, int lightY, PixelTest test) {
    // Results gather in two flags, so a wrong picture gives one failure for the square and one for
    // its surroundings instead of one for each of thousands of pixels.
    bool allInside = true;
    bool blackOutside = true;
    for (int y = 0; y < FrameHeight; ++y) {
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb pixel = PixelAt(pictures, x, y);
            if (x >= 192 && x < 448 && y >= 112 && y < 368) {
                // Once a pixel fails, the short circuit stops calling the test, so whatever a
                // caller's lambda gathers on the side is complete only when the whole square
                // passes.
                allInside = allInside && test(pixel, x, y);
            } else if (x == lightX && y == lightY) {
                // Reached only for a light point outside the square; (520, 240) is, since 520 is
                // past the right edge at 448.
                EXPECT_EQ(pixel, lightPoint);
            } else {
                blackOutside = blackOutside && pixel == Rgb{0, 0, 0};
            }
        }
    }
    EXPECT_TRUE(allInside);
    EXPECT_TRUE(blackOutside);
}

TEST(FrameCapture, FirstFrameAndNormalMapOfTheTwoStageSetUp) {
    CaptureOptions options = OptionsFor(1, 8);
    options.normalMapPath = "normals.png";
    const CapturedPictures pictures = CapturePictures(options);
    ASSERT_TRUE(pictures.error.empty()) << pictures.error;
    ASSERT_EQ(pictures.frameWidth, FrameWidth);
    ASSERT_EQ(pictures.frameHeight, FrameHeight);
    // 640 * 480 * 3 = 921600 bytes, the size PixelAt relies on for its offsets.
    ASSERT_EQ(pictures.frameRgb.size(), std::size_t{FrameWidth} * FrameHeight * 3);

    // After one step of 0.05 degrees the light stands just right of (520, 240). The
    // second stage multiplies the lit relief of the one-stage frame with the colour
    // picture, which can only darken it, channel by channel.
    const CapturedPictures relief = CapturePictures(OptionsFor(1, 1));
    ASSERT_TRUE(relief.error.empty()) << relief.error;
    // A grey or black square would also be no brighter than the relief, so this flag and the check
    // at (320, 160) show that colour was really drawn.
    bool someColour = false;
    ExpectSquareOnBlack(pictures, {255, 255, 255}, 520, 240, [&](const Rgb& pixel, int x, int y) {
        someColour = someColour || pixel.red != pixel.blue;
        const Rgb grey = PixelAt(relief, x, y);
        return pixel.red <= grey.red && pixel.green <= grey.green && pixel.blue <= grey.blue;
    });
    EXPECT_TRUE(someColour);
    EXPECT_NE(PixelAt(pictures, 320, 160), (Rgb{0, 0, 0}));

    // The normal map keeps each texel's height in alpha: the generator's grey levels.
    ASSERT_EQ(pictures.normalMapWidth, WallPictureSide);
    ASSERT_EQ(pictures.normalMapHeight, WallPictureSide);
    const GreyPicture heights = DrawWallPictures().heights;
    ASSERT_EQ(pictures.normalMapRgba.size(), heights.levels.size() * 4);
    bool heightsKept = true;
    bool normalsInRange = true;
    for (std::size_t texel = 0; texel < heights.levels.size(); ++texel) {
        // Four bytes to a texel, with alpha last: texel 10 starts at byte 40 and its height is
        // byte 43.
        const std::uint8_t* rgba = &pictures.normalMapRgba[texel * 4];
        heightsKept = heightsKept && rgba[3] == heights.levels[texel];
        normalsInRange = normalsInRange && rgba[0] != 0 && rgba[1] != 0 && rgba[2] >= 150;
    }
    EXPECT_TRUE(heightsKept);
    EXPECT_TRUE(normalsInRange);
}

// The capture draws only the wanted frame; the program's own loop, drawing every frame,
// presents the same pixels at each of these frames.
TEST(FrameCapture, ALateFrameIsTheOneTheFullLoopPresents) {
    // Keep this ascending: the click that ends the loop is timed from the last entry, 20000 - 1 =
    // 19999, and a larger frame placed earlier might never be presented.
    const std::vector<unsigned> wanted = {2, 600, 7201, 20000};
    std::map<unsigned, std::vector<std::uint8_t>> presented;
    HeadlessDesktop desktop;
    // The program's exit arrives as a ProcessExit exception, so the test process survives to
    // compare the frames.
    desktop.SetExitBehaviour(HeadlessDesktop::ExitBehaviour::Throw);
    desktop.SetProgramFolder(DEMO_IMAGES_FOLDER);
    desktop.QueueClick(wanted.back() - 1);
    desktop.OnPresent([&](const FrameView& frame, unsigned number) {
        // Leaving before the copy matters: 20000 frames of 921600 bytes would take over 18 GB.
        if (std::find(wanted.begin(), wanted.end(), number) == wanted.end()) return;
        std::vector<std::uint8_t>& rgb = presented[number];
        for (UINT y = 0; y < frame.height; ++y) {
            for (UINT x = 0; x < frame.width; ++x) {
                // Rows are stepped by the pitch, which need not equal the width.
                const std::uint32_t pixel = frame.pixels[std::size_t(y) * frame.pitchInPixels + x];
                // Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest eight, so
                // 0x00FF8040 becomes 255, 128, 64. The casts drop the higher bits.
                rgb.insert(rgb.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                       static_cast<std::uint8_t>(pixel)});
            }
        }
    });
    PlatformDirectXFactory platform(desktop);
    EXPECT_THROW(RunProgram(desktop, platform), ProcessExit);
    for (const unsigned frame : wanted) {
        const CapturedPictures pictures = CapturePictures(OptionsFor(static_cast<int>(frame), 8));
        ASSERT_TRUE(pictures.error.empty()) << pictures.error;
        // A frame that was never presented gets an empty entry here, which cannot equal a captured
        // picture.
        EXPECT_TRUE(pictures.frameRgb == presented[frame]) << "frame " << frame;
    }
}

TEST(FrameCapture, ARunHandsOverItsFramesInOrderEachAsCapturedAlone) {
    CaptureOptions options = OptionsFor(1799, 8);
    // The count includes the first frame, so the run ends at 1799 + 3 - 1 = 1801.
    options.count = 3;
    std::vector<int> numbers;
    std::map<int, std::vector<std::uint8_t>> frames;
    const CaptureRun run = RunCapture(options, [&](const FrameView& frame, int number) {
        numbers.push_back(number);
        FrameRgb(frame, frames[number]);
        // An empty reason lets the run go on to the next frame.
        return std::string();
    });
    ASSERT_TRUE(run.error.empty()) << run.error;
    EXPECT_EQ(numbers, (std::vector<int>{1799, 1800, 1801}));
    for (const int number : numbers) {
        const CapturedPictures alone = CapturePictures(OptionsFor(number, 8));
        ASSERT_TRUE(alone.error.empty()) << alone.error;
        EXPECT_TRUE(alone.frameRgb == frames[number]) << "frame " << number;
    }
}

TEST(FrameCapture, AVisitorsReasonEndsTheRunAtThatFrame) {
    CaptureOptions options = OptionsFor(1, 8);
    // Far more frames than the visitor accepts, so a run that ignored the reason would show up as
    // a 4 in the numbers.
    options.count = 1000;
    std::vector<int> numbers;
    const CaptureRun run = RunCapture(options, [&](const FrameView&, int number) {
        numbers.push_back(number);
        return number == 3 ? std::string("the disk is full") : std::string();
    });
    EXPECT_EQ(run.error, "the disk is full");
    // The flag separates a run ended by its visitor from one ended by the program's own report.
    EXPECT_FALSE(run.programReported);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
}

TEST(FrameCapture, OneStageSetUpShowsTheReliefInGrey) {
    const CapturedPictures pictures = CapturePictures(OptionsFor(1, 1));
    ASSERT_TRUE(pictures.error.empty()) << pictures.error;
    ExpectSquareOnBlack(pictures, {255, 255, 255}, 520, 240, [](const Rgb& pixel, int, int) {
        return pixel.red == pixel.green && pixel.green == pixel.blue;
    });
    EXPECT_TRUE(pictures.normalMapRgba.empty());
}

TEST(FrameCapture, MissingPicturesEndTheRunWithTheProgramsReport) {
    CaptureOptions options = OptionsFor(1, 8);
    options.assetsFolder = "/nonexistent-quillmere-assets";
    const CapturedPictures pictures = CapturePictures(options);
    EXPECT_TRUE(pictures.programReported);
    EXPECT_NE(pictures.error.find("status 1"), std::string::npos) << pictures.error;
    EXPECT_TRUE(pictures.frameRgb.empty());
}

TEST(FrameCapture, OutOfRangeRequestsAreRefusedBeforeTheProgramRuns) {
    // Each pair has one value just outside its range; frame 1 with 1 or 8 stages is captured in
    // the tests above.
    for (const auto& [frame, stages] : {std::pair{0, 8}, std::pair{-1, 8}, std::pair{1, 0}, std::pair{1, 9}}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << ", stages " << stages);
        const CapturedPictures pictures = CapturePictures(OptionsFor(frame, stages));
        EXPECT_FALSE(pictures.error.empty());
        EXPECT_FALSE(pictures.programReported);
        EXPECT_TRUE(pictures.frameRgb.empty());
    }
    // In the second pair the start is allowed but the run would end at LargestCaptureFrame + 1, so
    // the last frame counts as well as the first.
    for (const auto& [frame, count] : {std::pair{1, 0}, std::pair{LargestCaptureFrame, 2}, std::pair{2, -5}}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << ", count " << count);
        CaptureOptions options = OptionsFor(frame, 8);
        options.count = count;
        bool visited = false;
        const CaptureRun run = RunCapture(options, [&](const FrameView&, int) {
            visited = true;
            return std::string();
        });
        EXPECT_FALSE(run.error.empty());
        // With the error set and no visit made, the request was refused before any frame was
        // handed over.
        EXPECT_FALSE(visited);
    }
}

}  // namespace
