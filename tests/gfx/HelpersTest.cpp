// The vector, colour and memory helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "common/ResultError.h"
#include "gfx/Helpers.h"
#include "gfx/ResultCodes.h"

namespace {

TEST(Vec3, SubtractAndCrossFollowTheRightHandRule) {
    Vector3 out;
    // The second vector is taken from the first: 1 - 4 = -3, 5 - 1 = 4, 2 - 2 = 0.
    Vec3Subtract(out, Vector3{1, 5, 2}, Vector3{4, 1, 2});
    EXPECT_EQ(out.x, -3.0f);
    EXPECT_EQ(out.y, 4.0f);
    EXPECT_EQ(out.z, 0.0f);

    // X cross Y gives +Z; with the operands swapped, z would be -1.
    Vec3Cross(out, Vector3{1, 0, 0}, Vector3{0, 1, 0});
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 1.0f);

    // The edges of a normal-map texel: (1, 0, a/64) x (0, 1, b/64) = (-a/64, -b/64, 1).
    Vec3Cross(out, Vector3{1, 0, 0.5f}, Vector3{0, 1, -0.25f});
    EXPECT_EQ(out.x, -0.5f);
    EXPECT_EQ(out.y, 0.25f);
    EXPECT_EQ(out.z, 1.0f);
}

TEST(Vec3, CrossMayWriteIntoItsOwnArgument) {
    Vector3 a{1, 0, 0};
    // z is a.x * b.y - a.y * b.x = 1 * 1 - 0 * 0 = 1. Writing the new x, which is 0, into a before
    // z is worked out would make z 0, so the inputs must be read before the output is written.
    Vec3Cross(a, a, Vector3{0, 1, 0});
    EXPECT_EQ(a.z, 1.0f);
    EXPECT_EQ(a.x, 0.0f);
}

TEST(Vec3, NormalizeInPlaceGivesUnitLength) {
    Vector3 v{3, 0, 4};
    Vec3Normalize(v, v);
    // The length is 5, giving 3/5 and 4/5. Neither is exact in binary, hence the comparison with a
    // small tolerance.
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_FLOAT_EQ(Vec3Length(v), 1.0f);
    EXPECT_FLOAT_EQ(Vec3Length(Vector3{2, 3, 6}), 7.0f);

    // A zero vector has no direction; dividing by its length would give NaN, so it has to stay
    // zero.
    Vector3 zero{};
    Vec3Normalize(zero, zero);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(Colour, ArgbPacksChannelsAndLiesInMemoryAsBlueGreenRedAlpha) {
    const ColourWord colour = ColourARGB(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(colour, 0x11223344u);
    // The byte order checked here is that of a little-endian machine, with the lowest byte first.
    unsigned char bytes[4];
    std::memcpy(bytes, &colour, 4);
    EXPECT_EQ(bytes[0], 0x44);  // blue
    EXPECT_EQ(bytes[1], 0x33);  // green
    EXPECT_EQ(bytes[2], 0x22);  // red
    EXPECT_EQ(bytes[3], 0x11);  // alpha
    // The mask leaves the alpha byte out of the comparison.
    EXPECT_EQ(ColourRGB(255, 0, 0) & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_EQ(ColourRGB(0, 0, 255) & 0x00FFFFFFu, 0x000000FFu);
}

TEST(Colour, ChannelOutsideAByteOverflowsInsteadOfSpilling) {
    // Shifted into place unchecked, a red of 256 would become 0x01000000 and alter alpha.
    EXPECT_THROW(ColourARGB(0, 256, 0, 0), ResultError);
    EXPECT_THROW(ColourARGB(-1, 0, 0, 0), ResultError);
    EXPECT_THROW(ColourRGB(0, 0, 300), ResultError);
}

TEST(CopyMemoryBlock, CopiesExactlyCountBytes) {
    const unsigned char source[5] = {1, 2, 3, 4, 5};
    unsigned char destination[5] = {9, 9, 9, 9, 9};
    CopyMemoryBlock(destination, source, 3);
    // The last byte copied and the first one past the count, which must keep its 9.
    EXPECT_EQ(destination[2], 3);
    EXPECT_EQ(destination[3], 9);
    // With a count of zero, null pointers are allowed and must not be touched.
    CopyMemoryBlock(nullptr, nullptr, 0);
}

TEST(ResultCodeName, NamesKnownCodes) {
    EXPECT_STREQ(ResultCodeName(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
    EXPECT_STREQ(ResultCodeName(D3DXERR_INVALIDDATA), "D3DXERR_INVALIDDATA");
    // An unknown code gives null, not an empty text, so a caller has to test the result before
    // printing it.
    EXPECT_EQ(ResultCodeName(static_cast<HRESULT>(0x80001234u)), nullptr);
}

}  // namespace
