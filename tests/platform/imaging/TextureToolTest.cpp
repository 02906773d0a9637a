// The texture tool on a memory device: any file ends as the requested size with its
// full chain, each level written at the device's pitch; bad calls and failures leave
// no texture behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/imaging/BitmapDecoder.h"
#include "platform/imaging/Resample.h"
#include "platform/imaging/TextureTool.h"
#include "tests/platform/imaging/BitmapBuilder.h"
#include "tests/platform/imaging/MemoryDevice.h"

namespace {

// A 3 x 5, 24-bit file whose texels all differ.
BitmapLayout OddSizedPicture() {
    // The positive height of 5 means the rows are stored bottom-up, so the first row made below is
    // the picture's lowest one.
    BitmapLayout layout{.width = 3, .height = 5, .bitCount = 24};
    for (int row = 0; row < 5; ++row) {
        Bytes bytes;
        for (int column = 0; column < 3; ++column) {
            // A 24-bit texel is stored blue, green, red. Blue tells the column (0, 40, 80) and
            // green the row (0 to 200), so no two texels are equal, and a swapped row, column or
            // channel shows up in a comparison. Red reaches at most 17 * 6 = 102, so each value
            // fits its byte.
            bytes.push_back(static_cast<std::uint8_t>(40 * column));
            bytes.push_back(static_cast<std::uint8_t>(50 * row));
            bytes.push_back(static_cast<std::uint8_t>(17 * (row + column)));
        }
        // Three texels take 9 bytes, and BMP rows are padded to a multiple of four, so each stored
        // row is 12 bytes long.
        const Bytes padded = PaddedRows({bytes});
        layout.pixels.insert(layout.pixels.end(), padded.begin(), padded.end());
    }
    return layout;
}

// Gives each test its own tool, memory device and folder holding the 3 x 5 picture. The checks in
// TearDown run after every test, so a test must release each texture it was given and balance each
// AddRef on the tool, or it fails there.
class TextureTool : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CreateTextureTool(&tool_), D3D_OK);
        // The process number and the test's name keep tests that run at the same time out of each
        // other's files.
        folder_ =
            std::filesystem::path(testing::TempDir()) / ("imaging-tool-" + std::to_string(::getpid()) + "-" +
                                                         testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        picture_ = Write("picture.bmp", BuildBitmap(OddSizedPicture()));
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at its assertion, and then there may be no tool to
        // release.
        if (tool_ != nullptr) {
            // The fixture holds the one remaining reference, so a count other than zero means that
            // a test left the tool's count unbalanced.
            EXPECT_EQ(tool_->Release(), 0u);
        }
        std::filesystem::remove_all(folder_);
        // Counted after the tool is gone, so a texture leaked by the tool or by the test itself is
        // still alive here.
        EXPECT_EQ(device_.AliveTextures(), 0);
    }

    std::string Write(const char* name, const Bytes& contents) {
        const std::filesystem::path path = folder_ / name;
        // The stream is a temporary, closed at the end of this statement. The contents are
        // therefore on disk before the path is returned and the tool opens the file by name.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
        return path.string();
    }

    // The program's own request: 256 x 256, full chain, linear filters, no key.
    HRESULT Load(const std::string& path, IDirect3DTexture8** texture, D3DFORMAT format = D3DFMT_A8R8G8B8,
                 UINT mipLevels = 0, DWORD mipFilter = D3DX_FILTER_LINEAR, D3DCOLOR colourKey = 0) {
        return tool_->CreateTextureFromFileEx(&device_, path.c_str(), 256, 256, mipLevels, 0, format, D3DPOOL_MANAGED,
                                              D3DX_FILTER_LINEAR, mipFilter, colourKey, nullptr, nullptr, texture);
    }

    // Reads a level row by row from the top and leaves out the padding at the end of each row,
    // which gives the same order and 0xAARRGGBB values as Image::texels. The two can then be
    // compared directly.
    static std::vector<std::uint32_t> Texels(const MemoryTexture::Level& level) {
        std::vector<std::uint32_t> texels;
        for (UINT y = 0; y < level.height; ++y) {
            for (UINT x = 0; x < level.width; ++x) texels.push_back(level.Texel(x, y));
        }
        return texels;
    }

    ID3DX8* tool_ = nullptr;
    // Owned by the fixture, not counted: its AddRef and Release change nothing, so the tool may
    // call them without ending its life.
    MemoryDevice device_;
    std::filesystem::path folder_;
    std::string picture_;
};

// A sentinel that a failing call must overwrite with null.
IDirect3DTexture8* const NotYetSet = reinterpret_cast<IDirect3DTexture8*>(alignof(IDirect3DTexture8));

// Halving 256 down to 1 gives 256, 128, 64, 32, 16, 8, 4, 2, 1: nine levels.
TEST_F(TextureTool, AnySizeEndsAsTheRequestedSizeWithNineLevels) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(Load(picture_, &texture), D3D_OK);
    ASSERT_NE(texture, nullptr);
    // The load asked for 0 levels, yet the device saw 9: for a file the tool works out the chain's
    // length itself and does not pass the 0 on.
    EXPECT_EQ(device_.LastRequest().levels, 9u);
    EXPECT_EQ(device_.LastRequest().format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(device_.LastRequest().pool, D3DPOOL_MANAGED);
    // The cast holds because the memory device makes no other kind of texture.
    const auto& memory = *static_cast<MemoryTexture*>(texture);
    ASSERT_EQ(texture->GetLevelCount(), 9u);

    // Level 0 is the file resized as the linear filter does it, written at the pitch.
    Image decoded, expected;
    BitmapFacts facts;
    ASSERT_EQ(DecodeBitmapFile(picture_.c_str(), decoded, facts), D3D_OK);
    ASSERT_EQ(ResizeImage(decoded, 256, 256, D3DX_FILTER_LINEAR, expected), D3D_OK);
    EXPECT_EQ(Texels(memory.LevelAt(0)), expected.texels);

    // Every level below is the 2 x 2 average of the one above.
    for (UINT level = 1; level < 9; ++level) {
        Image above, below;
        // The size of the level above: 256 for level 1, down to 2 for level 8.
        above.width = above.height = 256 >> (level - 1);
        // Each level is checked against what the texture really holds one level up, not against a
        // chain computed apart, so a wrong level is reported at its own number.
        above.texels = Texels(memory.LevelAt(level - 1));
        // The load asked for the linear mip filter and the expected level is made with the box
        // filter: for these halvings the two must give the same texels.
        ASSERT_EQ(NextMipLevel(above, D3DX_FILTER_BOX, below), D3D_OK);
        EXPECT_EQ(memory.LevelAt(level).width, 256u >> level);
        EXPECT_EQ(Texels(memory.LevelAt(level)), below.texels) << "level " << level;
    }
    // Zero shows that the caller held the last reference and the tool kept none.
    EXPECT_EQ(texture->Release(), 0u);
}

// D3DX_DEFAULT for the width and 0 for the height both take the file's own size, so no resize
// happens. D3DFMT_UNKNOWN gives an A8R8G8B8 texture, while the image info still reports the file's
// 24-bit format.
TEST_F(TextureTool, EqualSizeKeepsTheFileBitForBit) {
    BitmapLayout layout = OddSizedPicture();
    const std::string path = Write("small.bmp", BuildBitmap(layout));
    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(
        tool_->CreateTextureFromFileEx(&device_, path.c_str(), D3DX_DEFAULT, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                       D3DX_DEFAULT, D3DX_FILTER_NONE, 0, &info, nullptr, &texture),
        D3D_OK);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 5u);
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    EXPECT_EQ(device_.LastRequest().width, 3u);
    EXPECT_EQ(device_.LastRequest().height, 5u);
    EXPECT_EQ(device_.LastRequest().levels, 1u);
    EXPECT_EQ(device_.LastRequest().format, D3DFMT_A8R8G8B8);

    Image decoded;
    BitmapFacts facts;
    ASSERT_EQ(DecodeBitmapFile(path.c_str(), decoded, facts), D3D_OK);
    EXPECT_EQ(Texels(static_cast<MemoryTexture*>(texture)->LevelAt(0)), decoded.texels);
    texture->Release();
}

// The device double refuses more levels than the full chain, so the tool must cut the 20 down to 9
// before it asks.
TEST_F(TextureTool, MoreLevelsThanTheChainGiveTheChain) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(Load(picture_, &texture, D3DFMT_X8R8G8B8, 20), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    texture->Release();
}

TEST_F(TextureTool, ColourKeyTurnsThatColourTransparentBlack) {
    // One row of two texels: 0, 0, 0xFF is pure red, 1, 2, 3 reads as 0xFF030201, and two zeros
    // pad the 6 bytes to 8.
    const Bytes file = BuildBitmap({.width = 2, .height = 1, .bitCount = 24, .pixels = {0, 0, 0xFF, 1, 2, 3, 0, 0}});
    const std::string path = Write("keyed.bmp", file);
    IDirect3DTexture8* texture = nullptr;
    // The key carries alpha 0xFF because texels of a 24-bit file decode as opaque; red is thus
    // 0xFFFF0000 and matches in all four channels.
    ASSERT_EQ(tool_->CreateTextureFromFileEx(&device_, path.c_str(), 0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                             D3DX_FILTER_NONE, D3DX_DEFAULT, 0xFFFF0000u, nullptr, nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(Texels(static_cast<MemoryTexture*>(texture)->LevelAt(0)),
              (std::vector<std::uint32_t>{0x00000000u, 0xFF030201u}));
    texture->Release();
}

TEST_F(TextureTool, BadFilesGiveInvalidDataAndNoTexture) {
    const std::string notAnImage = Write("notes.bmp", Bytes{'h', 'e', 'l', 'l', 'o'});
    for (const std::string& path : {(folder_ / "missing.bmp").string(), folder_.string(), notAnImage}) {
        // Set anew for each path, so each failing load has to write the null itself.
        IDirect3DTexture8* texture = NotYetSet;
        EXPECT_EQ(Load(path, &texture), D3DXERR_INVALIDDATA) << path;
        EXPECT_EQ(texture, nullptr);
    }
}

TEST_F(TextureTool, BadCallsAreRefusedAndLeaveNoTexture) {
    IDirect3DTexture8* texture = NotYetSet;
    EXPECT_EQ(
        tool_->CreateTextureFromFileEx(nullptr, picture_.c_str(), 256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture),
        D3DERR_INVALIDCALL);
    // This first refusal had to replace the sentinel. The calls after it share the pointer, so the
    // last check shows that none of them left a texture in it.
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(tool_->CreateTextureFromFileEx(&device_, nullptr, 256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                             D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(Load(picture_, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(Load(picture_, &texture, D3DFMT_R5G6B5), D3DERR_INVALIDCALL);
    // A full chain needs a mip filter, so none is refused here; with a single level the same
    // filter is accepted.
    EXPECT_EQ(Load(picture_, &texture, D3DFMT_A8R8G8B8, 0, D3DX_FILTER_NONE), D3DERR_INVALIDCALL);
    EXPECT_EQ(
        tool_->CreateTextureFromFileEx(&device_, picture_.c_str(), 256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       D3DX_FILTER_TRIANGLE, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture),
        D3DERR_INVALIDCALL);
    // One texel past the side limit with a height of 1: the side alone is too large, not the
    // number of texels.
    EXPECT_EQ(tool_->CreateTextureFromFileEx(&device_, picture_.c_str(), MaxImageSide + 1, 1, 0, 0, D3DFMT_A8R8G8B8,
                                             D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr,
                                             nullptr, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureTool, AMipFilterIsNotNeededForOneLevel) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(Load(picture_, &texture, D3DFMT_A8R8G8B8, 1, D3DX_FILTER_NONE), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    texture->Release();
}

TEST_F(TextureTool, DeviceFailuresPassThroughAndReleaseTheTexture) {
    IDirect3DTexture8* texture = NotYetSet;
    // Level 4 is the 16 x 16 one. The texture already exists when its lock fails, so the tool must
    // release it as well as return the device's code.
    device_.RefuseLockOfLevel(4);
    EXPECT_EQ(Load(picture_, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(device_.AliveTextures(), 0);

    // The lock refusal still stands, but creation comes first and its code is the one returned,
    // both for a file and for a plain texture.
    device_.RefuseCreation(D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(Load(picture_, &texture), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(tool_->CreateTexture(&device_, 256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureTool, CreateTextureForwardsTheRequest) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(tool_->CreateTexture(&device_, 64, 32, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &texture), D3D_OK);
    EXPECT_EQ(device_.LastRequest().width, 64u);
    EXPECT_EQ(device_.LastRequest().height, 32u);
    EXPECT_EQ(device_.LastRequest().levels, 1u);
    EXPECT_EQ(device_.LastRequest().format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(device_.LastRequest().pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    texture->Release();

    // With no file to take a size from, a default or zero side becomes 256. The default level
    // count reaches the device as 0, and the device makes the nine levels.
    ASSERT_EQ(
        tool_->CreateTexture(&device_, D3DX_DEFAULT, 0, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
        D3D_OK);
    EXPECT_EQ(device_.LastRequest().width, 256u);
    EXPECT_EQ(device_.LastRequest().height, 256u);
    EXPECT_EQ(device_.LastRequest().levels, 0u);
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    texture->Release();

    texture = NotYetSet;
    EXPECT_EQ(tool_->CreateTexture(nullptr, 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(tool_->CreateTexture(&device_, 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr),
              D3DERR_INVALIDCALL);
}

// Every refusal, the tool's own and the device's, says why beside its code.
TEST_F(TextureTool, EveryRefusalGivesItsWords) {
    // The tool call is an argument, so it has finished before the body asks for the cause.
    // Starting from "stale" shows a cause that was never written.
    const auto causeAfter = [this](HRESULT expected, HRESULT result) {
        EXPECT_EQ(result, expected);
        std::string cause = "stale";
        EXPECT_EQ(tool_->GetFailureCause(&cause), D3D_OK);
        return cause;
    };
    IDirect3DTexture8* texture = NotYetSet;
    EXPECT_EQ(causeAfter(D3DERR_INVALIDCALL, Load(picture_, nullptr)), "no place for the texture");
    EXPECT_EQ(
        causeAfter(D3DERR_INVALIDCALL, tool_->CreateTextureFromFileEx(
                                           nullptr, picture_.c_str(), 256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                           D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture)),
        "no device");
    EXPECT_EQ(
        causeAfter(D3DERR_INVALIDCALL, tool_->CreateTextureFromFileEx(
                                           &device_, nullptr, 256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                           D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture)),
        "no file name");
    EXPECT_EQ(
        causeAfter(D3DERR_INVALIDCALL, tool_->CreateTextureFromFileEx(
                                           &device_, picture_.c_str(), 256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                           D3DX_FILTER_TRIANGLE, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture)),
        "a resize filter the tool does not offer");
    EXPECT_EQ(causeAfter(D3DERR_INVALIDCALL, Load(picture_, &texture, D3DFMT_A8R8G8B8, 0, D3DX_FILTER_NONE)),
              "a mip filter the tool does not offer");
    EXPECT_EQ(causeAfter(D3DERR_INVALIDCALL,
                         tool_->CreateTextureFromFileEx(&device_, picture_.c_str(), MaxImageSide + 1, 1, 0, 0,
                                                        D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR,
                                                        D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture)),
              "a texture larger than the image limits");
    EXPECT_EQ(causeAfter(D3DERR_INVALIDCALL,
                         tool_->CreateTexture(nullptr, 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)),
              "no device");

    device_.RefuseLockOfLevel(4);
    // The memory texture keeps no words for its refusals, so these are the tool's own.
    EXPECT_EQ(causeAfter(D3DERR_INVALIDCALL, Load(picture_, &texture)), "the device's texture did not lock a level");
    EXPECT_EQ(device_.AliveTextures(), 0);

    // The device's own words for a texture it would not make are the tool's.
    device_.RefuseCreation(D3DERR_OUTOFVIDEOMEMORY, "no room for the texels");
    EXPECT_EQ(causeAfter(D3DERR_OUTOFVIDEOMEMORY, Load(picture_, &texture)), "no room for the texels");
    EXPECT_EQ(causeAfter(D3DERR_OUTOFVIDEOMEMORY,
                         tool_->CreateTexture(&device_, 256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)),
              "no room for the texels");
    EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureTool, IsCounted) {
    // The fixture's reference makes the count 1 before this. The pair must leave it at 1 again for
    // TearDown to release.
    EXPECT_EQ(tool_->AddRef(), 2u);
    EXPECT_EQ(tool_->Release(), 1u);
    EXPECT_EQ(CreateTextureTool(nullptr), D3DERR_INVALIDCALL);
}

// The cause stands beside the code until the next call; a call that succeeds leaves none.
TEST_F(TextureTool, TheLatestFailureOnTheFileGivesItsCause) {
    IDirect3DTexture8* texture = NotYetSet;
    std::string cause = "stale";
    EXPECT_EQ(Load((folder_ / "missing.bmp").string(), &texture), D3DXERR_INVALIDDATA);
    ASSERT_EQ(tool_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "no such file");
    EXPECT_EQ(Load(folder_.string(), &texture), D3DXERR_INVALIDDATA);
    ASSERT_EQ(tool_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "a directory");
    EXPECT_EQ(texture, nullptr);

    // The picture itself is sound here, so the cause must change from the file's to the format's.
    EXPECT_EQ(Load(picture_, &texture, D3DFMT_R5G6B5), D3DERR_INVALIDCALL);
    ASSERT_EQ(tool_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "a texture format other than A8R8G8B8 and X8R8G8B8");

    // Fails once more first, so that there is a cause for the successful load to clear.
    EXPECT_EQ(Load((folder_ / "missing.bmp").string(), &texture), D3DXERR_INVALIDDATA);
    ASSERT_EQ(Load(picture_, &texture), D3D_OK);
    ASSERT_EQ(tool_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "");
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(tool_->GetFailureCause(nullptr), E_INVALIDARG);
}

}  // namespace
