// The stand-in platform's factory: its root objects follow the stage count they were given
// and refuse one out of range; its texture tool is a working counted object.
#include <gtest/gtest.h>

#include "gfx/CountedRef.h"
#include "gfx/ResultCodes.h"
#include "platform/desktop/headless/HeadlessDesktop.h"
#include "platform/factory/PlatformDirectXFactory.h"

namespace {

// The tests run without a real display or graphics driver: a HeadlessDesktop is made first, a
// factory is built on it, and objects are received through CountedRef. The stage count enters by
// SoftDeviceOptions and comes back as MaxTextureBlendStages, after passing through the root object
// and its IDirect3D8.
TEST(PlatformDirectXFactory, RootObjectReportsTheGivenStageCount) {
    for (UINT stages : {1u, 2u, 8u}) {
        SCOPED_TRACE(stages);
        HeadlessDesktop desktop;
        PlatformDirectXFactory factory(desktop, SoftDeviceOptions{stages});
        CountedRef<IDirectX8> root;
        ASSERT_EQ(factory.CreateDirectX8(root.Receive()), D3D_OK);
        ASSERT_TRUE(root);
        CountedRef<IDirect3D8> direct3D;
        ASSERT_EQ(root->Direct3DCreate8(direct3D.Receive()), D3D_OK);
        D3DCAPS8 caps{};
        ASSERT_EQ(direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
        EXPECT_EQ(caps.MaxTextureBlendStages, stages);
    }
}

TEST(PlatformDirectXFactory, StageCountOutOfRangeIsRefused) {
    // These are the nearest values outside the range on both sides, as 1 and 8 are accepted above.
    for (UINT stages : {0u, 9u}) {
        SCOPED_TRACE(stages);
        HeadlessDesktop desktop;
        PlatformDirectXFactory factory(desktop, SoftDeviceOptions{stages});
        CountedRef<IDirectX8> root;
        EXPECT_EQ(factory.CreateDirectX8(root.Receive()), E_INVALIDARG);
        // A refusal must also leave the receiving reference empty.
        EXPECT_FALSE(root);
    }
}

TEST(PlatformDirectXFactory, TextureToolIsMadeAndReleased) {
    HeadlessDesktop desktop;
    PlatformDirectXFactory factory(desktop);
    CountedRef<ID3DX8> tool;
    ASSERT_EQ(factory.CreateD3DX8(tool.Receive()), D3D_OK);
    EXPECT_TRUE(tool);
    // A null place for the result is refused with a code.
    EXPECT_EQ(factory.CreateD3DX8(nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
