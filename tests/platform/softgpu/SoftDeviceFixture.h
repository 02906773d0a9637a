// A 640 x 480 software device presenting to memory, running the chosen kernel set with
// or without its fast paths, with helpers to make textures and draw the small
// primitives the tests look at.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "form/ScreenVertex.h"
#include "gfx/CountedRef.h"
#include "gfx/ResultCodes.h"
#include "platform/softgpu/MemoryPresenter.h"
#include "platform/softgpu/SoftDirectX.h"
#include "tests/platform/softgpu/KernelSetChoice.h"

// Any non-null window: the memory presenter source gives its presenter for all of them.
inline HWND TestWindow() {
    static int marker;
    return reinterpret_cast<HWND>(&marker);
}

inline D3DPRESENT_PARAMETERS FullScreenParameters() {
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
    parameters.hDeviceWindow = TestWindow();
    return parameters;
}

// Writes width x height texels, row 0 first, to a level of a texture.
inline void WriteTexels(IDirect3DTexture8* texture, UINT level, UINT width, UINT height,
                        const std::vector<std::uint32_t>& texels) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
    auto* bytes = static_cast<std::uint8_t*>(locked.pBits);
    for (UINT row = 0; row < height; ++row) {
        std::memcpy(bytes + row * locked.Pitch, texels.data() + std::size_t(row) * width,
                    width * sizeof(std::uint32_t));
    }
    ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
}

// A vertex with only a position and a diffuse colour.
struct ColourVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
};
inline constexpr DWORD FVF_COLOURVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

class SoftDeviceTest : public ::testing::Test {
protected:
    explicit SoftDeviceTest(UINT stages = 8) : stages_(stages) {}

    void SetUp() override {
        if (FindKernelSet(ChosenKernelSet()) == nullptr) {
            GTEST_SKIP() << "this machine cannot run the " << KernelSetName(ChosenKernelSet()) << " kernels";
        }
        ASSERT_EQ(CreateSoftDirectX8(&source_, SoftDeviceOptions{stages_, ChosenKernelSet(), 1, FastPathsChosen()},
                                     root_.Receive()),
                  D3D_OK);
        ASSERT_EQ(root_->Direct3DCreate8(direct3D_.Receive()), D3D_OK);
        D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
        ASSERT_EQ(direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, TestWindow(),
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, device_.Receive()),
                  D3D_OK);
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    }

    // A texture whose level 0 holds the texels, row 0 first.
    CountedRef<IDirect3DTexture8> MakeTexture(UINT width, UINT height, const std::vector<std::uint32_t>& texels,
                                              D3DFORMAT format = D3DFMT_A8R8G8B8) {
        CountedRef<IDirect3DTexture8> texture;
        EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);
        WriteTexels(texture.Get(), 0, width, height, texels);
        return texture;
    }

    template <typename Vertex>
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitives, const Vertex* vertices, DWORD fvf) {
        EXPECT_EQ(device_->SetVertexShader(fvf), D3D_OK);
        EXPECT_EQ(device_->BeginScene(), D3D_OK);
        const HRESULT result = device_->DrawPrimitiveUP(type, primitives, vertices, sizeof(Vertex));
        EXPECT_EQ(device_->EndScene(), D3D_OK);
        return result;
    }

    // A one-pixel point with texture coordinates (u, v) drawn at pixel (x, y).
    void DrawPoint(float x, float y, float u, float v, std::uint32_t diffuse = 0xFFFFFFFF) {
        const ScreenVertex point{x, y, 0.0f, 1.0f, diffuse, 0, u, v};
        EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &point, FVF_SCREENVERTEX), D3D_OK);
    }

    // Presents and gives the frame's pixel.
    std::uint32_t PresentedPixel(UINT x, UINT y) {
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        return presenter_.Pixel(x, y);
    }

    void SetStage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
        ASSERT_EQ(device_->SetTextureStageState(stage, type, value), D3D_OK);
    }

    UINT stages_;
    MemoryPresenter presenter_;
    MemoryPresenterSource source_{presenter_};
    CountedRef<IDirectX8> root_;
    CountedRef<IDirect3D8> direct3D_;
    CountedRef<IDirect3DDevice8> device_;
};
