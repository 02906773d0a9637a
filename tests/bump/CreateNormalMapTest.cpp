// CreateNormalMap on recording textures: the four texture calls in order, the level it
// writes, and a failure at each lock or unlock absorbed with NormalMap left as it was and
// one line saying why the relief could not be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bump/NormalMapPasses.h"
#include "gfx/ResultCodes.h"
#include "tests/support/FormOnDoubles.h"
#include "tests/support/ReplacedAllocator.h"
#include "tests/support/frmMainTestAccess.h"

namespace {

using Access = frmMainTestAccess;

// What the blank creator's texture holds before the normal map is written: a pattern no
// normal map can have, so that an untouched level shows.
constexpr std::uint8_t Untouched = 0xA5;

// Builds on the doubles a form whose two texture references already hold recording textures, with
// one raised texel in the height map. The tests compare what CreateNormalMap did with sourceBefore
// and with the log from mark onwards, so both are captured at the end of the constructor.
struct NormalMapForm : FormOnDoubles {
    NormalMapForm() {
        // The fixture never deletes these two: the form's references receive the same pointers,
        // and the members only let a test look at the textures while the form lives.
        heightMap = new TextureDouble(platform.state, "heightmap.bmp", 256, 256, 0);
        normalMap = new TextureDouble(platform.state, "blank", 256, 256, 1);
        *Access::HeightMap(form).Receive() = heightMap;
        *Access::NormalMap(form).Receive() = normalMap;
        // One raised texel of height 64 at (100, 50), and an alpha byte that must not count.
        auto& source = heightMap->Texels();
        for (std::size_t texel = 0; texel < NormalMapTexelCount; ++texel) source[4 * texel + 3] = 0xFF;
        // Four bytes a texel, row by row: 4 * (100 * 256 + 50) = 102600 is the blue byte of row
        // 100, column 50.
        const std::size_t raised = 4 * (100 * 256 + 50);
        source[raised] = source[raised + 1] = source[raised + 2] = 64;
        std::fill(normalMap->Texels().begin(), normalMap->Texels().end(), Untouched);
        sourceBefore = source;
        // Taken last, so whatever the set-up logged stays out of TextureCalls().
        mark = platform.log().Size();
    }

    std::vector<std::string> TextureCalls() const { return platform.state.log.Texts(mark); }

    bool NormalMapUntouched() {
        const auto& texels = normalMap->Texels();
        return std::all_of(texels.begin(), texels.end(), [](std::uint8_t value) { return value == Untouched; });
    }

    // Runs the three passes over the saved copy of the source, so comparing with it proves that
    // the form feeds and stores them correctly, not that their arithmetic is right. The literal
    // words in the first test pin the arithmetic.
    std::vector<std::uint8_t> Expected() const {
        std::vector<std::uint8_t> heights(NormalMapTexelCount);
        std::vector<Vector3> normals(NormalMapTexelCount);
        std::vector<std::uint8_t> texels(NormalMapLevelBytes);
        ComputeHeightField(ConstLevelBytes(sourceBefore), TexelHeights(heights));
        ComputeNormalField(ConstTexelHeights(heights), TexelNormals(normals));
        // Needs the heights as well as the normals, because the height becomes the alpha byte.
        EncodeNormalTexels(ConstTexelNormals(normals), ConstTexelHeights(heights), LevelBytes(texels));
        return texels;
    }

    TextureDouble* heightMap = nullptr;
    TextureDouble* normalMap = nullptr;
    std::vector<std::uint8_t> sourceBefore;
    std::size_t mark = 0;
};

// The height map is released before the normal map is locked. The failure cases expect a prefix of
// this list, so a change of order here changes their callsMade too.
const std::vector<std::string> TextureCallSequence = {
    "IDirect3DTexture8::LockRect(heightmap.bmp, 0, null, 0x00000000)",
    "IDirect3DTexture8::UnlockRect(heightmap.bmp, 0)",
    "IDirect3DTexture8::LockRect(blank, 0, null, 0x00000000)",
    "IDirect3DTexture8::UnlockRect(blank, 0)",
};

// Joins the four bytes with blue lowest and alpha highest. Each byte is widened to unsigned before
// its shift, so the alpha byte cannot run into the sign bit of an int.
std::uint32_t TexelWord(const std::vector<std::uint8_t>& level, int row, int column) {
    const std::size_t offset = 4 * (std::size_t(row) * 256 + column);
    return std::uint32_t{level[offset]} | std::uint32_t{level[offset + 1]} << 8 |
           std::uint32_t{level[offset + 2]} << 16 | std::uint32_t{level[offset + 3]} << 24;
}

TEST(CreateNormalMap, ReadsTheHeightMapOnceAndWritesTheWholeNormalMap) {
    NormalMapForm scene;
    Access::CreateNormalMap(scene.form);

    EXPECT_EQ(scene.TextureCalls(), TextureCallSequence);
    EXPECT_EQ(scene.normalMap->Texels(), scene.Expected());
    // Read as colours: alpha = height, red = x, green = y, blue = z of the normal.
    EXPECT_EQ(TexelWord(scene.normalMap->Texels(), 100, 50), 0x40C9C9C9u);
    // The texel one row before the raised one sees a rise of 64 to the next row: 127 * 64 /
    // sqrt(64 * 64 + 64 * 64) is about 89.8, so red is 128 - 89.8 = 38 (0x26), blue 128 + 89.8 =
    // 218 (0xDA), and green stays 128.
    EXPECT_EQ(TexelWord(scene.normalMap->Texels(), 99, 50), 0x002680DAu);
    EXPECT_EQ(TexelWord(scene.normalMap->Texels(), 0, 0), 0x008080FFu);
    EXPECT_EQ(scene.heightMap->Texels(), scene.sourceBefore);
    EXPECT_FALSE(scene.heightMap->Locked());
    EXPECT_FALSE(scene.normalMap->Locked());
}

struct FailureCase {
    const char* name;
    const char* operation;
    // Counted from 1 for each operation name, not over all calls: the second LockRect is the third
    // texture call.
    std::size_t occurrence;
    // Includes the refused call itself, which is logged too.
    std::size_t callsMade;
    // True just for the last unlock, which comes after the level has been filled.
    bool normalMapWritten;
};

class FailingTextureCall : public testing::TestWithParam<FailureCase> {};

TEST_P(FailingTextureCall, IsAbsorbedAndEndsTheProcedureThereWithOneLine) {
    const FailureCase& c = GetParam();
    NormalMapForm scene;
    scene.platform.log().FailOperation(c.operation, D3DERR_INVALIDCALL, c.occurrence);

    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Access::CreateNormalMap(scene.form));
    // No cause follows the code here, because this test sets no textureFailureCause.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("quillmere: the relief could not be made: ") +
                                                          c.operation + " failed: 0x8876086C (D3DERR_INVALIDCALL)\n");

    // Nothing may follow the refused call: when the height map's unlock fails, two entries remain
    // and the blank texture is never locked.
    const std::vector<std::string> made(TextureCallSequence.begin(), TextureCallSequence.begin() + c.callsMade);
    EXPECT_EQ(scene.TextureCalls(), made);
    if (c.normalMapWritten) {
        EXPECT_EQ(scene.normalMap->Texels(), scene.Expected());
    } else {
        EXPECT_TRUE(scene.NormalMapUntouched());
    }
    EXPECT_EQ(scene.heightMap->Texels(), scene.sourceBefore);
}

// The last argument turns each name into the end of its test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CreateNormalMap, FailingTextureCall,
                         testing::Values(FailureCase{"HeightMapLock", "IDirect3DTexture8::LockRect", 1, 1, false},
                                         FailureCase{"HeightMapUnlock", "IDirect3DTexture8::UnlockRect", 1, 2, false},
                                         FailureCase{"NormalMapLock", "IDirect3DTexture8::LockRect", 2, 3, false},
                                         FailureCase{"NormalMapUnlock", "IDirect3DTexture8::UnlockRect", 2, 4, true}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The line gives the texture's own words for a refused lock, after the code.
TEST(CreateNormalMap, ARefusedLockIsReportedInTheTexturesWords) {
    NormalMapForm scene;
    // Has to be set before the call, since the text is wanted when the lock is refused.
    scene.platform.state.textureFailureCause = "the level is locked already";
    scene.platform.log().FailOperation("IDirect3DTexture8::LockRect", D3DERR_INVALIDCALL, 1);

    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Access::CreateNormalMap(scene.form));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillmere: the relief could not be made: IDirect3DTexture8::LockRect failed: 0x8876086C "
              "(D3DERR_INVALIDCALL): the level is locked already\n");
}

TEST(CreateNormalMap, WithoutTexturesReturnsWithoutTouchingAnythingAndSaysWhy) {
    TestPlatform platform;
    frmMain form{platform.desktop, platform.directX};
    // Marked after the form is built, so the equal size at the end shows that the missing textures
    // were noticed before any logged platform call.
    const std::size_t mark = platform.log().Size();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Access::CreateNormalMap(form));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillmere: the relief could not be made: frmMain::CreateNormalMap failed: 0x8876086C "
              "(D3DERR_INVALIDCALL): no height map or no normal map\n");
    EXPECT_EQ(platform.log().Size(), mark);
}

// No memory for the working storage is absorbed like any other failure, with its line;
// without memory even for the line, it is absorbed without one.
TEST(CreateNormalMap, NoMemoryIsAbsorbed) {
    struct Case {
        std::size_t smallestRefused;
        const char* line;
    };
    // The first threshold, 4 * 65536 = 262144 bytes, refuses the large buffers but leaves small
    // allocations such as the message text. The second refuses every allocation, so not even the
    // line can be built.
    const Case cases[] = {
        {NormalMapLevelBytes,
         "quillmere: the relief could not be made: std::bad_alloc failed: 0x8007000E "
         "(E_OUTOFMEMORY)\n"},
        {1, ""},
    };
    for (const Case& c : cases) {
        NormalMapForm scene;
        testing::internal::CaptureStderr();
        {
            // Lives only for the inner block: building the form before it and reading the captured
            // text after it both need memory.
            const AllocationRefusal noMemory(c.smallestRefused);
            Access::CreateNormalMap(scene.form);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_TRUE(scene.NormalMapUntouched());
    }
}

}  // namespace
