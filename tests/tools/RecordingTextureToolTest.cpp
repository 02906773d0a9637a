// The capture tool's recording texture tool over the recording doubles: requests pass
// through, the last blank texture is kept with a reference of its own, and releasing the
// tool releases everything it holds.
#include <gtest/gtest.h>

#include "gfx/ResultCodes.h"
#include "tests/support/Direct3DDoubles.h"
#include "tools/capture/RecordingTextureTool.h"

namespace {

struct RecordingTool {
    RecordingTool() {
        ID3DX8* inner = nullptr;
        EXPECT_EQ(factory.CreateD3DX8(&inner), D3D_OK);
        tool = new RecordingTextureTool(inner);
        device = new DeviceDouble(state);
    }
    ~RecordingTool() { device->Release(); }

    HRESULT CreateBlank(IDirect3DTexture8** texture) {
        return tool->CreateTexture(device, 256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture);
    }

    DoubleState state;
    DirectXFactoryDouble factory{state};
    RecordingTextureTool* tool = nullptr;
    DeviceDouble* device = nullptr;
};

TEST(RecordingTextureTool, KeepsTheLastBlankTextureUntilItIsReleased) {
    RecordingTool recording;
    IDirect3DTexture8* first = nullptr;
    IDirect3DTexture8* second = nullptr;
    ASSERT_EQ(recording.CreateBlank(&first), D3D_OK);
    ASSERT_EQ(recording.CreateBlank(&second), D3D_OK);
    EXPECT_EQ(recording.tool->LastBlankTexture(), second);
    EXPECT_EQ(static_cast<TextureDouble*>(first)->References(), 1u);
    EXPECT_EQ(static_cast<TextureDouble*>(second)->References(), 2u);
    first->Release();
    second->Release();

    // The tool's last reference lets go of the kept texture and of the real tool: four
    // texture releases in all, the caller's two, the first kept one when the second
    // replaced it, and the second kept one now.
    EXPECT_EQ(recording.tool->Release(), 0u);
    EXPECT_EQ(recording.state.log.CountOf("IDirect3DTexture8::Release"), 4u);
    EXPECT_EQ(recording.state.log.CountOf("ID3DX8::Release"), 1u);
}

TEST(RecordingTextureTool, AFailedRequestKeepsNothingAndPassesTheCodeOn) {
    RecordingTool recording;
    recording.state.log.FailOperation("ID3DX8::CreateTexture", E_OUTOFMEMORY);
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(recording.CreateBlank(&texture), E_OUTOFMEMORY);
    EXPECT_EQ(recording.tool->LastBlankTexture(), nullptr);
    EXPECT_EQ(recording.tool->Release(), 0u);
}

}  // namespace
