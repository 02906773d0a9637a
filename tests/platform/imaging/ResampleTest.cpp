// Resizing and mip reduction: identity at equal size, the linear filter's weights and
// edge clamping, the point and unscaled filters, and the 2 x 2 average of each level.
#include <gtest/gtest.h>

#include "gfx/D3DX8.h"
#include "gfx/ResultCodes.h"
#include "platform/imaging/Resample.h"

namespace {

// The number of texels is not checked against the size; the refusal test relies on this to make an
// inconsistent image.
Image MakeImage(UINT width, UINT height, std::vector<std::uint32_t> texels) {
    Image image;
    image.width = width;
    image.height = height;
    image.texels = std::move(texels);
    return image;
}

// Every channel of the texel set to the same byte.
constexpr std::uint32_t Flat(std::uint32_t value) {
    // Value must fit a byte: Flat(64) is 0x40404040, while anything above 255 would carry into the
    // next channel.
    return value * 0x01010101u;
}

// A failed resize is reported without ending the test, so the caller's comparison still runs on
// whatever image came back.
Image Resized(const Image& source, UINT width, UINT height, DWORD filter) {
    Image resized;
    EXPECT_EQ(ResizeImage(source, width, height, filter, resized), D3D_OK);
    return resized;
}

TEST(ResizeImage, EqualSizeCopiesEveryBit) {
    // The texels mix empty, full and uneven channels, so a copy that went through rounding or
    // dropped the alpha byte would show.
    const Image source = MakeImage(3, 2, {0x01234567u, 0x89ABCDEFu, 0x00000000u, 0xFFFFFFFFu, 0x7F80017Eu, 0x10u});
    for (DWORD filter : {D3DX_FILTER_LINEAR, D3DX_FILTER_POINT, D3DX_FILTER_NONE, D3DX_DEFAULT}) {
        EXPECT_EQ(Resized(source, 3, 2, filter).texels, source.texels);
    }
}

// Target texels sample at 0.5 * (t + 0.5) - 0.5: -0.25 (clamped to 0), 0.25, 0.75 and
// 1.25 (clamped to 1).
TEST(ResizeImage, LinearWidensTwoToFourWithQuarterWeights) {
    // At 0.25 the blend is 255 / 4 = 63.75, which rounds to 64; at 0.75 it is 191.25, which rounds
    // to 191.
    const Image source = MakeImage(2, 1, {Flat(0), Flat(255)});
    EXPECT_EQ(Resized(source, 4, 1, D3DX_FILTER_LINEAR).texels,
              (std::vector<std::uint32_t>{Flat(0), Flat(64), Flat(191), Flat(255)}));
}

// Target texels sample at 2 * (t + 0.5) - 0.5 = 0.5 and 2.5: the mean of each 2 x 2 block.
TEST(ResizeImage, LinearHalvesFourByFourToBlockMeans) {
    // The sums are 24, 413, 840 and 5; divided by 4 they give 6, 103.25, 210 and 1.25, and the
    // fractions round down to 103 and 1.
    const Image source = MakeImage(4, 4,
                                   {Flat(0), Flat(4), Flat(100), Flat(102),   //
                                    Flat(8), Flat(12), Flat(104), Flat(107),  //
                                    Flat(200), Flat(200), Flat(1), Flat(1),   //
                                    Flat(220), Flat(220), Flat(1), Flat(2)});
    EXPECT_EQ(Resized(source, 2, 2, D3DX_FILTER_LINEAR).texels,
              (std::vector<std::uint32_t>{Flat(6), Flat(103), Flat(210), Flat(1)}));
}

TEST(ResizeImage, LinearBlendsChannelsApart) {
    const Image source = MakeImage(2, 1, {0xFF000000u, 0x00FF8040u});
    // Texel 1 samples at 0.25, so it is three quarters of the first texel and one quarter of the
    // second. Alpha is 191.25, or 0xBF; red 63.75, or 0x40; green 128 / 4 = 0x20; blue 64 / 4 =
    // 0x10. A carry between channels would change a neighbour.
    EXPECT_EQ(Resized(source, 4, 1, D3DX_FILTER_LINEAR).texels[1], 0xBF402010u);
}

TEST(ResizeImage, LinearClampsAtTheEdges) {
    // With a single source texel both neighbours of each sample clamp to it, so its channels must
    // come through unchanged.
    EXPECT_EQ(Resized(MakeImage(1, 1, {0x80402010u}), 3, 2, D3DX_FILTER_LINEAR).texels,
              std::vector<std::uint32_t>(6, 0x80402010u));

    const Image corners = MakeImage(2, 2, {Flat(10), Flat(20), Flat(30), Flat(40)});
    // The outer target texels sample at -0.25 and 1.25 on both axes. Clamping puts them exactly on
    // a source corner, so no blending may reach them.
    const Image widened = Resized(corners, 4, 4, D3DX_FILTER_LINEAR);
    EXPECT_EQ(widened.At(0, 0), Flat(10));
    EXPECT_EQ(widened.At(3, 0), Flat(20));
    EXPECT_EQ(widened.At(0, 3), Flat(30));
    EXPECT_EQ(widened.At(3, 3), Flat(40));
}

TEST(ResizeImage, PointTakesTheTexelUnderEachCentre) {
    const Image two = MakeImage(2, 1, {Flat(1), Flat(2)});
    // The centres fall at 0.25, 0.75, 1.25 and 1.75 in source widths, so the texels taken are 0,
    // 0, 1 and 1.
    EXPECT_EQ(Resized(two, 4, 1, D3DX_FILTER_POINT).texels,
              (std::vector<std::uint32_t>{Flat(1), Flat(1), Flat(2), Flat(2)}));
    const Image four = MakeImage(4, 1, {Flat(1), Flat(2), Flat(3), Flat(4)});
    // The centres fall at 1 and 3, on the border between two texels; the later one is taken, hence
    // the values 2 and 4.
    EXPECT_EQ(Resized(four, 2, 1, D3DX_FILTER_POINT).texels, (std::vector<std::uint32_t>{Flat(2), Flat(4)}));
}

TEST(ResizeImage, NonePlacesTheImageAtTheTopLeft) {
    const Image source = MakeImage(2, 2, {Flat(1), Flat(2), Flat(3), Flat(4)});
    // Nothing is scaled: target texels beyond the source are zero, and a target smaller than the
    // source crops it.
    EXPECT_EQ(Resized(source, 3, 3, D3DX_FILTER_NONE).texels,
              (std::vector<std::uint32_t>{Flat(1), Flat(2), 0, Flat(3), Flat(4), 0, 0, 0, 0}));
    EXPECT_EQ(Resized(source, 1, 1, D3DX_FILTER_NONE).texels, std::vector<std::uint32_t>{Flat(1)});
}

TEST(ResizeImage, RefusesUnknownFiltersAndSizesOutsideTheLimits) {
    const Image source = MakeImage(1, 1, {0});
    // The marker texel shows, at the end of the test, that none of the refusals touched the output
    // image.
    Image resized = MakeImage(1, 1, {Flat(9)});
    EXPECT_EQ(ResizeImage(source, 2, 2, D3DX_FILTER_TRIANGLE, resized), D3DERR_INVALIDCALL);
    EXPECT_EQ(ResizeImage(source, 2, 2, 0x80003, resized), D3DERR_INVALIDCALL);
    EXPECT_EQ(ResizeImage(source, 0, 2, D3DX_FILTER_LINEAR, resized), D3DERR_INVALIDCALL);
    EXPECT_EQ(ResizeImage(source, MaxImageSide + 1, 1, D3DX_FILTER_LINEAR, resized), D3DERR_INVALIDCALL);
    // Each side is within its own limit here; it is the two together that are refused.
    EXPECT_EQ(ResizeImage(source, MaxImageSide, MaxImageSide, D3DX_FILTER_LINEAR, resized), D3DERR_INVALIDCALL);
    // The source claims 2 x 2 but holds one texel, so it must be refused before its texels are
    // read.
    EXPECT_EQ(ResizeImage(MakeImage(2, 2, {0}), 1, 1, D3DX_FILTER_LINEAR, resized), D3DERR_INVALIDCALL);
    EXPECT_EQ(resized.texels, std::vector<std::uint32_t>{Flat(9)});
}

// Rows fed as a file stores them, bottom to top, make what the whole image makes, for
// every filter, shrinking and growing, and with a row or column of one.
TEST(RowResizer, RowsFromTheBottomUpGiveTheWholeImagesResult) {
    std::vector<std::uint32_t> texels(7 * 9);
    // Each texel gets a different value and the channels step by different amounts, so a swapped
    // row, column or channel cannot go unnoticed.
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint32_t>(i * 0x01030507u + 0x11);
    const Image source = MakeImage(7, 9, texels);
    struct Target {
        UINT width, height;
    };
    for (const DWORD filter : {D3DX_FILTER_LINEAR, D3DX_FILTER_POINT, D3DX_FILTER_NONE}) {
        // The targets shrink both sides, grow both, reduce to one texel, keep only the width, keep
        // only the height, and keep both.
        for (const Target target : {Target{3, 4}, Target{16, 20}, Target{1, 1}, Target{7, 2}, Target{2, 9},
                                    Target{7, 9}}) {
            RowResizer resizer(target.width, target.height, filter);
            resizer.BeginRows(source.width, source.height);
            // The test comes before the decrement, so the unsigned y runs from 8 to 0 without
            // wrapping. Rows arrive last first, but each carries its number counted from the top.
            for (UINT y = source.height; y-- > 0;) resizer.TakeRow(y, &source.texels[std::size_t{y} * source.width]);
            Image fromRows;
            ASSERT_EQ(resizer.Finish(fromRows), D3D_OK);
            EXPECT_EQ(fromRows.texels, Resized(source, target.width, target.height, filter).texels)
                << "filter " << filter << ", " << target.width << " x " << target.height;
        }
    }
}

TEST(RowResizer, ASideOfZeroKeepsTheSourcesAndAnyOtherFailureIsRefusedAtTheEnd) {
    const Image source = MakeImage(2, 1, {Flat(10), Flat(20)});
    // Width 0 takes the source's 2, while height 3 is used as given. The three row centres all
    // fall within the only source row, so it is repeated three times.
    RowResizer keeping(0, 3, D3DX_FILTER_POINT);
    keeping.BeginRows(2, 1);
    keeping.TakeRow(0, source.texels.data());
    Image kept;
    ASSERT_EQ(keeping.Finish(kept), D3D_OK);
    EXPECT_EQ(kept.width, 2u);
    EXPECT_EQ(kept.texels, std::vector<std::uint32_t>({Flat(10), Flat(20), Flat(10), Flat(20), Flat(10), Flat(20)}));

    // The loop copies each resizer, as the elements of a braced list are const. Neither BeginRows
    // nor TakeRow reports the bad size or filter; a caller may feed its rows regardless and learns
    // of it from Finish.
    for (RowResizer refusing : {RowResizer(MaxImageSide + 1, 1, D3DX_FILTER_LINEAR),
                                RowResizer(2, 2, D3DX_FILTER_TRIANGLE)}) {
        refusing.BeginRows(2, 1);
        refusing.TakeRow(0, source.texels.data());
        Image refused;
        EXPECT_EQ(refusing.Finish(refused), D3DERR_INVALIDCALL);
    }
}

TEST(FullMipChainLength, HalvesTheLongerSideDownToOne) {
    // 256 takes eight halvings to reach 1, which with the top level makes 9. A shorter side does
    // not lengthen or shorten the chain, and 5 goes 5, 2, 1.
    EXPECT_EQ(FullMipChainLength(256, 256), 9u);
    EXPECT_EQ(FullMipChainLength(256, 1), 9u);
    EXPECT_EQ(FullMipChainLength(5, 3), 3u);
    EXPECT_EQ(FullMipChainLength(1, 1), 1u);
}

TEST(NextMipLevel, AveragesEachTwoByTwoBlockRoundingHalvesUp) {
    // The right-hand block has alpha 255 in all four texels, whose sum of 1020 does not fit a
    // byte; it must still average to 255 without disturbing the other channels.
    const Image above = MakeImage(4, 2,
                                  {0x00000000u, 0x01010101u, 0xFF000010u, 0xFF000010u,  //
                                   0x01010101u, 0x01010101u, 0xFF000020u, 0xFF000011u});
    Image below;
    ASSERT_EQ(NextMipLevel(above, D3DX_FILTER_LINEAR, below), D3D_OK);
    EXPECT_EQ(below.width, 2u);
    EXPECT_EQ(below.height, 1u);
    // 3/4 rounds to 1; (16 + 16 + 32 + 17) / 4 = 20.25 rounds to 20.
    EXPECT_EQ(below.texels, (std::vector<std::uint32_t>{0x01010101u, 0xFF000014u}));
}

TEST(NextMipLevel, ASideOfOneAveragesPairs) {
    Image below;
    // With one column only the two rows are averaged: (10 + 21) / 2 = 15.5, which rounds up to 16.
    // The box filter is accepted here as well as the linear one.
    ASSERT_EQ(NextMipLevel(MakeImage(1, 2, {Flat(10), Flat(21)}), D3DX_FILTER_BOX, below), D3D_OK);
    EXPECT_EQ(below.width, 1u);
    EXPECT_EQ(below.texels, std::vector<std::uint32_t>{Flat(16)});
}

TEST(NextMipLevel, PointKeepsTheTopLeftTexelAndOthersAreRefused) {
    const Image above = MakeImage(2, 2, {Flat(1), Flat(2), Flat(3), Flat(4)});
    Image below;
    ASSERT_EQ(NextMipLevel(above, D3DX_FILTER_POINT, below), D3D_OK);
    EXPECT_EQ(below.texels, std::vector<std::uint32_t>{Flat(1)});
    // Unlike ResizeImage, mip reduction has no unscaled mode, so D3DX_FILTER_NONE is refused here.
    EXPECT_EQ(NextMipLevel(above, D3DX_FILTER_NONE, below), D3DERR_INVALIDCALL);
    EXPECT_EQ(NextMipLevel(above, D3DX_FILTER_TRIANGLE, below), D3DERR_INVALIDCALL);
}

}  // namespace
