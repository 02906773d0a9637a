// The device's fast paths draw exactly what the general way draws: the same frames,
// several in a row so that what one frame keeps (the texels, the area a clear must
// clear) serves the next, on a device with them and on one without, equal in every
// pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ios>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "form/ScreenVertex.h"
#include "gfx/CountedRef.h"
#include "gfx/ResultCodes.h"
#include "platform/softgpu/MemoryPresenter.h"
#include "platform/softgpu/SoftDirectX.h"
#include "tests/platform/softgpu/KernelSetChoice.h"
#include "tests/platform/softgpu/SoftDeviceFixture.h"

namespace {

// Each test builds two rigs that differ only in the fast-paths flag and plays one scene on both.
// For every frame the test clears, calls the scene's draw function, presents, and then compares
// the two presenters' images before moving on. A scene sees only a rig and a frame number, so both
// devices receive the same calls in the same order. Device state lives on from frame to frame
// within a test, so a scene must set again whatever it changes, while the next test starts with
// new rigs.
constexpr UINT TextureSide = 256;
// The scenes pick their settings by frame number, some with frame == 3 or frame < 2, so fewer than
// four frames would leave some combinations undrawn.
constexpr int FramesPerScene = 4;

// A device with or without its fast paths, and two textures as large as the
// demonstration's, with full mip chains of the same noise on both devices.
struct Rig {
    // The checks are EXPECT because an ASSERT returns from the function, which a constructor does
    // not allow.
    explicit Rig(bool fastPaths) {
        SoftDeviceOptions options{8, ChosenKernelSet(), 1, fastPaths};
        EXPECT_EQ(CreateSoftDirectX8(&source, options, root.Receive()), D3D_OK);
        EXPECT_EQ(root->Direct3DCreate8(direct3D.Receive()), D3D_OK);
        D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
        EXPECT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, TestWindow(),
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, device.Receive()),
                  D3D_OK);
        // The seed is fixed and one generator runs through both textures, so the two textures
        // differ from each other but are the same in every rig. Filling them in another order on
        // one device would make the frames differ for no reason of drawing.
        std::mt19937 noise(7);
        for (auto& texture : textures) {
            EXPECT_EQ(device->CreateTexture(TextureSide, TextureSide, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                            texture.Receive()),
                      D3D_OK);
            for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
                // A level count of 0 asks for the full chain, so the sides run 256, 128 and so on
                // down to 256 >> 8 = 1, nine levels in all. The textures are square, so no side
                // reaches 0 before the last level.
                const UINT side = TextureSide >> level;
                std::vector<std::uint32_t> texels(std::size_t(side) * side);
                for (auto& texel : texels) texel = noise();
                WriteTexels(texture.Get(), level, side, side, texels);
            }
        }
    }

    void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
        EXPECT_EQ(device->SetTextureStageState(stage, type, value), D3D_OK);
    }
    void Render(D3DRENDERSTATETYPE state, DWORD value) { EXPECT_EQ(device->SetRenderState(state, value), D3D_OK); }
    // The stride comes from the vertex type and the layout from fvf, so the two must belong
    // together: ScreenVertex with FVF_SCREENVERTEX, ScreenVertex2 with FVF_SCREENVERTEX2.
    template <typename Vertex>
    void Draw(D3DPRIMITIVETYPE type, UINT primitives, const Vertex* vertices, DWORD fvf) {
        EXPECT_EQ(device->SetVertexShader(fvf), D3D_OK);
        EXPECT_EQ(device->DrawPrimitiveUP(type, primitives, vertices, sizeof(Vertex)), D3D_OK);
    }

    // Members are destroyed from the last to the first, so the textures and the device go before
    // the presenter source and the presenter they were created over. Keep this order when adding
    // members.
    MemoryPresenter presenter;
    MemoryPresenterSource source{presenter};
    CountedRef<IDirectX8> root;
    CountedRef<IDirect3D8> direct3D;
    CountedRef<IDirect3DDevice8> device;
    CountedRef<IDirect3DTexture8> textures[2];
};

// A scene draws frame k (from 0) between BeginScene and EndScene; the frames move.
struct Scene {
    // This becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    std::function<void(Rig& rig, int frame)> draw;
};

// GoogleTest finds this by the parameter's namespace and prints the name in its messages; without
// it a Scene would appear as raw bytes.
void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

// The demonstration's frame: an axis-aligned square on a strip, a texel a pixel, DOT3
// against the factor with bilinear filtering and MODULATE with a second texture point
// sampled, and the light's point.
void DemonstrationFrame(Rig& rig, int frame) {
    // The square is 448 - 192 = 256 pixels wide and as high, which matches TextureSide; changing
    // either one alone ends the one-to-one mapping.
    const ScreenVertex2 square[4] = {{192, 112, 0, 1, 0x00FFFFFF, 0, 0, 0, 0, 0},
                                     {448, 112, 0, 1, 0x00FFFFFF, 0, 1, 0, 1, 0},
                                     {192, 368, 0, 1, 0x00FFFFFF, 0, 0, 1, 0, 1},
                                     {448, 368, 0, 1, 0x00FFFFFF, 0, 1, 1, 1, 1}};
    EXPECT_EQ(rig.device->SetTexture(0, rig.textures[0].Get()), D3D_OK);
    EXPECT_EQ(rig.device->SetTexture(1, rig.textures[1].Get()), D3D_OK);
    // The steps never carry from one channel into the next: frame 3 adds 0x00090603 and gives
    // 0x0089D5E6.
    rig.Render(D3DRS_TEXTUREFACTOR, 0x0080CFE3 + 0x00030201u * static_cast<DWORD>(frame));
    rig.Stage(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    rig.Stage(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    rig.Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    rig.Stage(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    rig.Stage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    rig.Stage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    rig.Stage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    rig.Stage(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    rig.Draw(D3DPT_TRIANGLESTRIP, 2, square, FVF_SCREENVERTEX2);
    // The stage operations stay as set for the point, and only the textures are taken away. The
    // next frame binds them again.
    EXPECT_EQ(rig.device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(rig.device->SetTexture(1, nullptr), D3D_OK);
    // The point stays inside the square in every frame, going from (420, 240) to (330, 273), so it
    // always lands on pixels the square has just drawn.
    const ScreenVertex light{420.0f - 30.0f * frame, 240.0f + 11.0f * frame, 0, 1, 0xFFFFFFFF, 0, 0, 0};
    rig.Draw(D3DPT_POINTLIST, 1, &light, FVF_SCREENVERTEX);
}

// Blending, the alpha test and the channel mask, each also in the settings that change
// nothing (ONE and ZERO, ALWAYS, every channel), over a textured square that moves.
void BlendedAndTested(Rig& rig, int frame) {
    const float at = 100.0f + 17.0f * frame;
    // The coordinates run to 3, so the texture repeats and WRAP and MIRROR give different
    // pictures. The corners' alphas range from 0x10 to 0xC0, and near the last corner the product
    // with the texture's alpha cannot pass a test for more than 0x30.
    const ScreenVertex quad[4] = {{at, 80, 0, 1, 0x80FF8040, 0, 0, 0},
                                  {at + 200, 80, 0, 1, 0x40FF8040, 0, 3, 0},
                                  {at, 280, 0, 1, 0xC0FF8040, 0, 0, 3},
                                  {at + 200, 280, 0, 1, 0x10FF8040, 0, 3, 3}};
    EXPECT_EQ(rig.device->SetTexture(0, rig.textures[0].Get()), D3D_OK);
    rig.Stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    rig.Stage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    rig.Stage(0, D3DTSS_ADDRESSU, frame % 2 == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_MIRROR);
    rig.Render(D3DRS_ALPHABLENDENABLE, 1);
    // The conditions cross over the four frames. Frame 0 blends and tests, frame 1 copies with ONE
    // and ZERO but tests and masks, frame 2 blends with the test at ALWAYS, and in frame 3 all
    // three settings change nothing.
    rig.Render(D3DRS_SRCBLEND, frame % 2 == 0 ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
    rig.Render(D3DRS_DESTBLEND, frame % 2 == 0 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ZERO);
    rig.Render(D3DRS_ALPHATESTENABLE, 1);
    rig.Render(D3DRS_ALPHAFUNC, frame < 2 ? D3DCMP_GREATER : D3DCMP_ALWAYS);
    rig.Render(D3DRS_ALPHAREF, 0x30);
    rig.Render(D3DRS_COLORWRITEENABLE, frame == 1 ? D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE : 0xF);
    rig.Draw(D3DPT_TRIANGLESTRIP, 2, quad, FVF_SCREENVERTEX);
    const ScreenVertex fan[4] = {{320, 240, 0, 1, 0xFF0000FF, 0x00204060, 0.5f, 0.5f},
                                 {420, 200, 0, 1, 0x8000FF00, 0x00204060, 1.5f, 0.2f},
                                 {380, 400 - 20.0f * frame, 0, 1, 0x20FF0000, 0x00204060, 1.0f, 1.5f},
                                 {250, 330, 0, 1, 0xFFFFFF00, 0x00204060, 0.1f, 1.1f}};
    // This stays on after the first frame, so later squares are drawn with it too, but their
    // specular colour is 0 and adds nothing.
    rig.Render(D3DRS_SPECULARENABLE, 1);
    rig.Draw(D3DPT_TRIANGLEFAN, 2, fan, FVF_SCREENVERTEX);
}

// Texels minified and magnified, mipmapped across a perspective strip, on a strip that is
// not axis-aligned, and a rectangle whose fourth corner leaves the first triangle's planes.
void Mipmapped(Rig& rig, int frame) {
    EXPECT_EQ(rig.device->SetTexture(0, rig.textures[1].Get()), D3D_OK);
    rig.Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rig.Stage(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    // With the next line this gives each pair of filters once: linear and linear, point and
    // linear, linear and point, point and point.
    rig.Stage(0, D3DTSS_MINFILTER, frame % 2 == 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    rig.Stage(0, D3DTSS_MIPFILTER, frame < 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    const float far = 0.1f + 0.1f * frame;
    // In frame 0 the far edge has a reciprocal depth of 0.1, so u advances about 0.07 texels a
    // pixel at the left edge and about 7 at the right. One strip thus needs several mip levels.
    const ScreenVertex perspective[4] = {{10, 10, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                         {300, 60, 0, far, 0xFFFFFFFF, 0, 8 * far, 0},
                                         {10, 200, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                         {300, 150, 0, far, 0xFFFFFFFF, 0, 8 * far, far}};
    rig.Draw(D3DPT_TRIANGLESTRIP, 2, perspective, FVF_SCREENVERTEX);
    // Across, frame 0 steps 5 * 256 / 300, about 4.3 texels a pixel, and frame 3 about 6.8; down,
    // it is 5.12 in every frame.
    const ScreenVertex minified[4] = {{330, 20, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                      {630, 20, 0, 1, 0xFFFFFFFF, 0, 5.0f + frame, 0},
                                      {330, 120, 0, 1, 0xFFFFFFFF, 0, 0, 2},
                                      {630, 120, 0, 1, 0xFFFFFFFF, 0, 5.0f + frame, 2}};
    rig.Draw(D3DPT_TRIANGLESTRIP, 2, minified, FVF_SCREENVERTEX);
    // In frame 0 the top and bottom edges both run (130, -20), a parallelogram. Later frames lower
    // the second corner by 5 pixels each, so the two triangles then need gradients of their own.
    const ScreenVertex turned[4] = {{200, 250, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                    {330, 230 + 5.0f * frame, 0, 1, 0xFFFFFFFF, 0, 0.7f, 0},
                                    {220, 400, 0, 1, 0xFFFFFFFF, 0, 0, 0.7f},
                                    {350, 380, 0, 1, 0xFFFFFFFF, 0, 0.7f, 0.7f}};
    rig.Draw(D3DPT_TRIANGLESTRIP, 2, turned, FVF_SCREENVERTEX);
    // The first triangle's planes would give u = 1 at the fourth corner, but it has 1.5. Drawing
    // the whole rectangle with the first triangle's gradients would therefore show up in the
    // second triangle.
    const ScreenVertex bent[4] = {{400, 250, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                  {600, 250, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                  {400, 450, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                  {600, 450, 0, 1, 0xFFFFFFFF, 0, 1.5f, 1}};
    rig.Draw(D3DPT_TRIANGLESTRIP, 2, bent, FVF_SCREENVERTEX);
}

// Arguments with modifiers, PREMODULATE, the temporary register, an alpha operation that
// repeats the colour operation's, and flat shading, over three stages.
void ModifiedStages(Rig& rig, int frame) {
    EXPECT_EQ(rig.device->SetTexture(0, rig.textures[0].Get()), D3D_OK);
    EXPECT_EQ(rig.device->SetTexture(1, rig.textures[1].Get()), D3D_OK);
    rig.Stage(0, D3DTSS_COLOROP, frame % 2 == 0 ? D3DTOP_PREMODULATE : D3DTOP_ADDSIGNED);
    rig.Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
    rig.Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    rig.Stage(0, D3DTSS_ALPHAOP, frame % 2 == 0 ? D3DTOP_PREMODULATE : D3DTOP_ADDSIGNED);
    rig.Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
    rig.Stage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // In frame 3 the first stage's result bypasses CURRENT, so stage 1 reads a CURRENT that stage
    // 0 did not write, and stage 2 picks the result up from TEMP.
    rig.Stage(0, D3DTSS_RESULTARG, frame == 3 ? D3DTA_TEMP : D3DTA_CURRENT);
    rig.Stage(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
    rig.Stage(1, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    rig.Stage(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    rig.Stage(1, D3DTSS_ALPHAOP, D3DTOP_SUBTRACT);
    rig.Stage(1, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    rig.Stage(1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    rig.Stage(2, D3DTSS_COLOROP, D3DTOP_MODULATEALPHA_ADDCOLOR);
    rig.Stage(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
    rig.Stage(2, D3DTSS_COLORARG2, frame == 3 ? D3DTA_TEMP : D3DTA_SPECULAR);
    rig.Render(D3DRS_TEXTUREFACTOR, 0x70A0B0C0);
    // Under flat shading the four triangles take the colours of vertices 0 to 3, which all differ,
    // so a wrong choice of vertex is visible.
    rig.Render(D3DRS_SHADEMODE, frame == 2 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
    const ScreenVertex2 strip[6] = {{40, 40, 0, 1, 0xFF204080, 0x00808080, 0, 0, 0, 0},
                                    {300, 60, 0, 1, 0x80C0A020, 0x00404040, 2, 0, 1, 0},
                                    {60, 300, 0, 1, 0x40FFFFFF, 0x00FF0000, 0, 2, 0, 1},
                                    {320, 320, 0, 1, 0xFF000000, 0x0000FF00, 2, 2, 1, 1},
                                    {120, 460, 0, 1, 0xC0102030, 0x000000FF, 0, 3, 0, 1.5f},
                                    {400 + 20.0f * frame, 440, 0, 1, 0x20FFFF00, 0x00FFFFFF, 3, 3, 1.5f, 1.5f}};
    rig.Draw(D3DPT_TRIANGLESTRIP, 4, strip, FVF_SCREENVERTEX2);
}

class FastPathsTest : public ::testing::TestWithParam<Scene> {
protected:
    void SetUp() override {
        if (FindKernelSet(ChosenKernelSet()) == nullptr) {
            GTEST_SKIP() << "this machine cannot run the " << KernelSetName(ChosenKernelSet()) << " kernels";
        }
        // The test creates a device of each kind whatever the command line says, so a run without
        // fast paths would only repeat it.
        if (!FastPathsChosen()) GTEST_SKIP() << "the runs with the fast paths draw these both ways";
    }
};

TEST_P(FastPathsTest, DrawEveryPixelAsTheGeneralWayDoes) {
    // Both rigs outlive the frame loop; making them anew for each frame would lose what a device
    // carries from one frame to the next.
    Rig fast(true);
    Rig general(false);
    for (int frame = 0; frame < FramesPerScene; ++frame) {
        for (Rig* rig : {&fast, &general}) {
            ASSERT_EQ(rig->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00203040, 1.0f, 0), D3D_OK);
            ASSERT_EQ(rig->device->BeginScene(), D3D_OK);
            GetParam().draw(*rig, frame);
            ASSERT_EQ(rig->device->EndScene(), D3D_OK);
            ASSERT_EQ(rig->device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        }
        int differing = 0;
        for (UINT y = 0; y < 480; ++y) {
            for (UINT x = 0; x < 640; ++x) {
                // The count goes up only for pixels that differ, and only the first is reported in
                // full: with three differing pixels there is one detailed message, and the check
                // below shows 3.
                if (fast.presenter.Pixel(x, y) != general.presenter.Pixel(x, y) && differing++ == 0) {
                    ADD_FAILURE() << "frame " << frame << ": first at " << x << "," << y << ": " << std::hex
                                  << fast.presenter.Pixel(x, y) << " with the fast paths, "
                                  << general.presenter.Pixel(x, y) << " without";
                }
            }
        }
        EXPECT_EQ(differing, 0) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, FastPathsTest,
                         ::testing::Values(Scene{"DemonstrationFrame", DemonstrationFrame},
                                           Scene{"BlendedAndTested", BlendedAndTested}, Scene{"Mipmapped", Mipmapped},
                                           Scene{"ModifiedStages", ModifiedStages}),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

}  // namespace
