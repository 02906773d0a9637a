// A whole frame of the demonstration allocates nothing once the device exists and the
// first frame is shown, counted by this executable's allocation functions.
#include "tests/support/ReplacedAllocator.h"
#include "tests/platform/softgpu/SoftDeviceFixture.h"

namespace {

// Replays a full clear, draw and present cycle on the fixture's device and compares an allocation
// counter before and after it. DrawFrame reports failure as a bool instead of asserting, so the
// test can run it inside the counted stretch and check the result afterwards. The textures must be
// filled before the first DrawFrame, and that first frame stays outside the count.
class FrameAllocationTest : public SoftDeviceTest {
protected:
    // The frame's calls as the program makes them, two-stage set-up; false when one fails.
    bool DrawFrame() {
        bool ok = device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0) == D3D_OK;
        // Once one call fails, short-circuiting skips the rest, so a failed draw returns without
        // EndScene or Present.
        ok = ok && device_->BeginScene() == D3D_OK;
        ok = ok && device_->SetVertexShader(FVF_SCREENVERTEX) == D3D_OK;
        ok = ok && device_->SetVertexShader(FVF_SCREENVERTEX2) == D3D_OK;
        ok = ok && device_->SetTexture(0, normals_.Get()) == D3D_OK;
        ok = ok && device_->SetTexture(1, colours_.Get()) == D3D_OK;
        ok = ok && device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x0080CFE3) == D3D_OK;
        ok = ok && device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE) == D3D_OK;
        ok = ok && device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3) == D3D_OK;
        ok = ok && device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR) == D3D_OK;
        ok = ok && device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE) == D3D_OK;
        ok = ok && device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT) == D3D_OK;
        ok = ok && device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE) == D3D_OK;
        ok = ok && device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square_, sizeof(ScreenVertex2)) == D3D_OK;
        ok = ok && device_->SetTexture(0, nullptr) == D3D_OK;
        ok = ok && device_->SetTexture(1, nullptr) == D3D_OK;
        ok = ok && device_->SetVertexShader(FVF_SCREENVERTEX) == D3D_OK;
        ok = ok && device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &light_, sizeof(ScreenVertex)) == D3D_OK;
        ok = ok && device_->EndScene() == D3D_OK;
        return ok && device_->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK;
    }

    CountedRef<IDirect3DTexture8> normals_;
    CountedRef<IDirect3DTexture8> colours_;
    // Spans 256 pixels each way (192 to 448, 112 to 368), matching the 256 by 256 textures at one
    // texel per pixel.
    ScreenVertex2 square_[4] = {{192, 112, 0, 1, 0x00FFFFFF, 0, 0, 0, 0, 0},
                                {448, 112, 0, 1, 0x00FFFFFF, 0, 1, 0, 1, 0},
                                {192, 368, 0, 1, 0x00FFFFFF, 0, 0, 1, 0, 1},
                                {448, 368, 0, 1, 0x00FFFFFF, 0, 1, 1, 1, 1}};
    // Lies inside the square and is drawn after it, so it lands on top.
    ScreenVertex light_{400, 240, 0, 1, 0xFFFFFFFF, 0, 0, 0};
};

TEST_F(FrameAllocationTest, FramesAfterTheFirstAllocateNothing) {
    normals_ = MakeTexture(256, 256, std::vector<std::uint32_t>(256 * 256, 0xFF8080FF));
    colours_ = MakeTexture(256, 256, std::vector<std::uint32_t>(256 * 256, 0xFF336699));
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_TRUE(DrawFrame());
    const long before = AllocationCount();
    // The result is kept in a variable, so no GoogleTest check runs between the two counter
    // readings.
    const bool drawn = DrawFrame() && DrawFrame();
    const long during = AllocationCount() - before;
    EXPECT_TRUE(drawn);
    EXPECT_EQ(during, 0);
    // Shows that the point was drawn: the square's colour is modulated by 0x336699, so it cannot
    // reach white here.
    EXPECT_EQ(presenter_.Pixel(400, 240), 0xFFFFFFu);
}

}  // namespace
