// Where a frame lands on outputs of other sizes, and which frames a presenter refuses.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/FrameFit.h"

namespace {

// One frame and the output it is shown on. The output's sides are signed because a negative size
// is among the cases; expected is the left, top, width and height of the picture on the output.
struct FitCase {
    UINT frameWidth;
    UINT frameHeight;
    int outputWidth;
    int outputHeight;
    FitRectangle expected;
};

class FitFrameTest : public testing::TestWithParam<FitCase> {};

// "Frame640x480On1024xMinus5": the sizes, a minus sign spelt out.
std::string FitCaseName(const testing::TestParamInfo<FitCase>& info) {
    // long long holds every UINT and every int, so one lambda serves both kinds of side and
    // negating the lowest int cannot overflow.
    const auto side = [](long long length) {
        const std::string digits = std::to_string(length < 0 ? -length : length);
        return length < 0 ? "Minus" + digits : digits;
    };
    const FitCase& c = info.param;
    std::string name = "Frame";
    name += side(c.frameWidth) + "x" + side(c.frameHeight) + "On" + side(c.outputWidth) + "x" + side(c.outputHeight);
    return name;
}

TEST_P(FitFrameTest, KeepsTheAspectAndCentres) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitFrame(c.frameWidth, c.frameHeight, c.outputWidth, c.outputHeight), c.expected);
}

// The tighter side sets the scale. On 1280 x 720 the height allows 1.5, so the width is 960 and
// (1280 - 960) / 2 = 160 is left on each side. On 312 x 213 the width is 640 * 213 / 480 = 284,
// with bars of 14. On 1 x 1 the height would be 0.75 but must still come out as 1. A side of zero
// or less, in frame or output, gives the empty rectangle.
INSTANTIATE_TEST_SUITE_P(Outputs, FitFrameTest,
                         testing::Values(FitCase{640, 480, 640, 480, {0, 0, 640, 480}},
                                         FitCase{640, 480, 1024, 768, {0, 0, 1024, 768}},
                                         // Wider than the frame: bars left and right.
                                         FitCase{640, 480, 1280, 720, {160, 0, 960, 720}},
                                         FitCase{640, 480, 1920, 1080, {240, 0, 1440, 1080}},
                                         // The program's own window when full screen is refused.
                                         FitCase{640, 480, 312, 213, {14, 0, 284, 213}},
                                         // Taller than the frame: bars above and below.
                                         FitCase{640, 480, 800, 1000, {0, 200, 800, 600}},
                                         FitCase{640, 480, 1, 1, {0, 0, 1, 1}}, FitCase{640, 480, 0, 768, {}},
                                         FitCase{640, 480, 1024, -5, {}}, FitCase{0, 480, 1024, 768, {}},
                                         FitCase{640, 0, 1024, 768, {}}),
                         FitCaseName);

TEST(FrameIsWellFormedTest, RefusesFramesWithoutPixelsAreaOrRoom) {
    // The values are pointer, width, height and pixels per row. Some views below claim far more
    // than these four pixels, so the check must judge by the numbers and not read the pixels.
    const std::uint32_t pixels[4] = {};
    EXPECT_TRUE(FrameIsWellFormed(FrameView{pixels, 2, 2, 2}));
    // A row longer than the width is fine: the rest is padding.
    EXPECT_TRUE(FrameIsWellFormed(FrameView{pixels, 1, 2, 2}));
    EXPECT_FALSE(FrameIsWellFormed(FrameView{nullptr, 2, 2, 2}));
    EXPECT_FALSE(FrameIsWellFormed(FrameView{pixels, 0, 2, 2}));
    EXPECT_FALSE(FrameIsWellFormed(FrameView{pixels, 2, 0, 2}));
    // Rows of 1 pixel cannot hold a width of 2.
    EXPECT_FALSE(FrameIsWellFormed(FrameView{pixels, 2, 2, 1}));
    // The row length grows with the width, so only the limit on the side can be what refuses this
    // frame.
    EXPECT_FALSE(FrameIsWellFormed(FrameView{pixels, LargestFrameSide + 1, 1, LargestFrameSide + 1}));
    EXPECT_FALSE(FrameIsWellFormed(FrameView{pixels, 1, LargestFrameSide + 1, 1}));
}

}  // namespace
