// The shading tests' fixture: a device with a helper that shows a texture's texels and
// one that makes a texture whose levels each have a colour of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/platform/softgpu/SoftDeviceFixture.h"

// Texels that differ in every channel from one to the next.
inline std::vector<std::uint32_t> NoiseTexels(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint32_t> texels(count);
    for (auto& texel : texels) {
        seed = seed * 1664525u + 1013904223u;
        texel = seed;
    }
    return texels;
}

// The texel and the texture factor the operation tables are worked out for.
constexpr std::uint32_t TextureTexel = 0x9900FF00;
constexpr std::uint32_t Factor = 0xDD333333;

class ShadingTest : public SoftDeviceTest {
protected:
    // Shows the texture's texel for (u, v) directly.
    void ShowTexture(IDirect3DTexture8* texture) {
        ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
        SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    }

    // A square texture with the full chain of levels, level n all of blue levelBlue[n].
    CountedRef<IDirect3DTexture8> MakeLevelledTexture(UINT side, const std::vector<std::uint32_t>& levelBlue) {
        CountedRef<IDirect3DTexture8> texture;
        EXPECT_EQ(device_->CreateTexture(side, side, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()),
                  D3D_OK);
        EXPECT_EQ(texture->GetLevelCount(), levelBlue.size());
        for (UINT level = 0; level < levelBlue.size(); ++level) {
            const UINT levelSide = side >> level;
            WriteTexels(texture.Get(), level, levelSide, levelSide,
                        std::vector<std::uint32_t>(std::size_t(levelSide) * levelSide, 0xFF000000u | levelBlue[level]));
        }
        return texture;
    }
};
