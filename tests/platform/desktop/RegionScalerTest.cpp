// Scaling only what changed gives the output a scale of the whole frame gives: for the
// square, the light's point, both and nothing, at outputs that scale the frame by 1, by
// a fraction, by more than 2 and down.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/desktop/sdl/RegionScaler.h"
#include "tests/platform/desktop/FrameChanges.h"

namespace {

// Reaches the same output surface in two ways and compares them: scaling the changed frame whole,
// and scaling the old frame whole, then only the footprints of the changed regions over it. The
// fixture works out the fit for the output size under test, and its helper and tests share that
// fit. Frames are passed as views that point into a vector, so the vector has to outlive the call.
// The last test needs no fixture and checks a footprint that must be turned down.
constexpr UINT FrameWidth = ChangedFrameWidth;
constexpr UINT FrameHeight = ChangedFrameHeight;

struct Output {
    const char* name;
    int width;
    int height;
};

class RegionScalerTest : public testing::TestWithParam<Output> {
protected:
    static FrameView ViewOf(const std::vector<std::uint32_t>& pixels) {
        return FrameView{pixels.data(), FrameWidth, FrameHeight, FrameWidth};
    }

    // The output with the whole frame scaled into its fit and black around it.
    std::vector<std::uint32_t> WholeScale(const std::vector<std::uint32_t>& frame) const {
        std::vector<std::uint32_t> surface(static_cast<std::size_t>(GetParam().width) * GetParam().height, 0);
        // Passing the fit as its own footprint asks for the whole picture.
        EXPECT_TRUE(ScaleFrameRegion(ViewOf(frame), fit, fit, surface.data(), GetParam().width));
        return surface;
    }

    const FitRectangle fit = FitFrame(FrameWidth, FrameHeight, GetParam().width, GetParam().height);
};

TEST_P(RegionScalerTest, ScalingTheChangedRegionsMatchesScalingTheWholeFrame) {
    const std::vector<std::uint32_t> before = NoiseFrame(1);
    const std::vector<std::uint32_t> noise = NoiseFrame(2);
    for (const FrameChange& change : FrameChanges()) {
        // Copied afresh for each case, so changes do not pile up.
        std::vector<std::uint32_t> after = before;
        const FrameRegion changed = ApplyChange(change, noise, after);
        // The surface still shows the old frame, so a footprint that is too small leaves stale
        // pixels and the comparison below fails.
        std::vector<std::uint32_t> surface = WholeScale(before);
        for (const FrameRectangle& region : changed) {
            const FitRectangle footprint = ScaledFootprint(region, FrameWidth, FrameHeight, fit);
            ASSERT_TRUE(ScaleFrameRegion(ViewOf(after), fit, footprint, surface.data(), GetParam().width))
                << change.name;
        }
        EXPECT_EQ(surface, WholeScale(after)) << change.name;
    }
}

TEST_P(RegionScalerTest, TheFootprintStaysInsideTheFitAndHoldsTheScaledRegion) {
    const FitRectangle footprint = ScaledFootprint(FrameRectangle{192, 112, 256, 256}, FrameWidth, FrameHeight, fit);
    EXPECT_GE(footprint.x, fit.x);
    EXPECT_GE(footprint.y, fit.y);
    EXPECT_LE(footprint.x + footprint.width, fit.x + fit.width);
    EXPECT_LE(footprint.y + footprint.height, fit.y + fit.height);
    // The lower bound rounds down: with a fit 400 wide and a frame 640 wide it is 256 * 400 / 640
    // = 160.
    EXPECT_GE(footprint.width, 256 * fit.width / static_cast<int>(FrameWidth));
    // Strictly less, since a footprint as wide as the fit would satisfy the other bounds while
    // saving nothing.
    EXPECT_LT(footprint.width, fit.width);
    EXPECT_EQ(ScaledFootprint(FrameRectangle{}, FrameWidth, FrameHeight, fit), FitRectangle{});
    EXPECT_EQ(ScaledFootprint(FrameRectangle{0, 0, 640, 480}, FrameWidth, FrameHeight, fit), fit);
}

TEST(RegionScaler, AFootprintOutsideTheFitIsRefused) {
    std::vector<std::uint32_t> frame(std::size_t{FrameWidth} * FrameHeight, 0);
    std::vector<std::uint32_t> surface(1280 * 800, 0);
    const FitRectangle fit = FitFrame(FrameWidth, FrameHeight, 1280, 800);
    // One column left of the fit is enough to be refused.
    const FitRectangle beyond{fit.x - 1, fit.y, 10, 10};
    EXPECT_FALSE(ScaleFrameRegion(FrameView{frame.data(), FrameWidth, FrameHeight, FrameWidth}, fit, beyond,
                                  surface.data(), 1280));
}

INSTANTIATE_TEST_SUITE_P(Outputs, RegionScalerTest,
                         testing::Values(Output{"Unscaled", 640, 480}, Output{"ByAFraction", 1280, 800},
                                         Output{"ByMoreThanTwo", 3840, 2160}, Output{"Down", 400, 300}),
                         [](const testing::TestParamInfo<Output>& info) { return info.param.name; });

}  // namespace
