// A load's memory is bounded whatever the picture declares: loading into a 256 x 256
// texture holds the level, its chain and a few of the picture's rows, never the picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gfx/D3DX8.h"
#include "platform/imaging/TextureTool.h"
#include "tests/platform/imaging/LargePictures.h"
#include "tests/platform/imaging/MemoryDevice.h"
#include "tests/support/ReplacedAllocator.h"

namespace {

// The 256 x 256 texture's chain (about 350 KiB at the double's padded pitch), the
// decoder's piece of the file and row, and the resizer's two rows of at most 64 KiB each.
constexpr std::size_t LoadBound = std::size_t{2} << 20;

class BoundedLoad : public testing::TestWithParam<LargePicture> {};

TEST_P(BoundedLoad, HoldsNoMoreThanTheLevelAndAFewRows) {
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / ("bounded-load-" + std::to_string(::getpid()) + ".bmp");
    WriteLargePicture(path, GetParam());
    ID3DX8* tool = nullptr;
    ASSERT_EQ(CreateTextureTool(&tool), D3D_OK);
    MemoryDevice device;
    IDirect3DTexture8* texture = nullptr;

    ResetPeakHeldBytes();
    const std::size_t heldBefore = HeldBytes();
    const HRESULT result = tool->CreateTextureFromFileEx(&device, path.c_str(), 256, 256, 0, 0, D3DFMT_A8R8G8B8,
                                                         D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0,
                                                         nullptr, nullptr, &texture);
    const std::size_t peak = PeakHeldBytes() - heldBefore;
    std::filesystem::remove(path);
    EXPECT_EQ(result, D3D_OK);
    EXPECT_LT(peak, LoadBound);
    if (texture != nullptr) texture->Release();
    tool->Release();
}

// A whole picture of 4096 x 4096 (64 MiB of texels) keeps the test quick; the benchmark
// loads the largest allowed.
INSTANTIATE_TEST_SUITE_P(Imaging, BoundedLoad, testing::ValuesIn(LargePictures(4096)),
                         [](const testing::TestParamInfo<LargePicture>& info) {
                             std::string name;
                             for (char c : info.param.name) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                             return name;
                         });

}  // namespace
