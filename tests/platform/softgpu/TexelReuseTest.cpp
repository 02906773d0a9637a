// A stage's filtered texels are kept from draw to draw and read back while the texture,
// its contents, the sampling and the mapping stay: after any one of them changes, a
// device that drew the earlier frame must draw what a fresh device draws.
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/softgpu/SoftDeviceFixture.h"

namespace {

// What a frame samples: which texture, whether its texels were rewritten, the mapping and
// the sampler's states.
struct SamplingState {
    // An index into Scene::textures, so it must be 0 or 1.
    int texture = 0;
    bool rewritten = false;
    // The texture coordinate u at the square's right edge; the left edge is fixed at -0.25. With
    // 0.5 the 128 pixels span 0.75 * 32 = 24 texels, and with 0.75 they span 32.
    float uEnd = 0.5f;
    DWORD filter = D3DTEXF_LINEAR;
    DWORD address = D3DTADDRESS_BORDER;
    // Shows only under D3DTADDRESS_BORDER, which is why that is the default address mode here.
    D3DCOLOR border = 0x00102030;
    float left = 100.0f;
};

// One change from the default SamplingState. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct ChangeCase {
    const char* name;
    SamplingState changed;
};

// Gives 32 x 32 texels that differ between seeds at the same position. The product is cut to 32
// bits, and because the multiplier is odd, different values of t + seed cannot give the same
// texel.
std::vector<std::uint32_t> Texels(unsigned seed) {
    std::vector<std::uint32_t> texels(32 * 32);
    for (std::size_t t = 0; t < texels.size(); ++t) texels[t] = static_cast<std::uint32_t>((t + seed) * 2654435761u);
    return texels;
}

// The scenes' devices come from the fixture's direct3D_ and present to its single presenter_, so a
// frame has to be read out before another scene presents.
class TexelReuseTest : public SoftDeviceTest, public ::testing::WithParamInterface<ChangeCase> {
protected:
    // A device of its own with two textures, drawing frames of a state.
    struct Scene {
        // Declared before the textures, so it is destroyed after them.
        CountedRef<IDirect3DDevice8> device;
        CountedRef<IDirect3DTexture8> textures[2];
    };

    // Returns void because the ASSERT macros need it. A failure here ends only this function, so
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void MakeScene(Scene& scene) {
        D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
        ASSERT_EQ(direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, TestWindow(),
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, scene.device.Receive()),
                  D3D_OK);
        for (int t = 0; t < 2; ++t) {
            ASSERT_EQ(scene.device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                  scene.textures[t].Receive()),
                      D3D_OK);
            // Seeds 1 and 8 make the two textures differ, so drawing with the wrong one shows.
            WriteTexels(scene.textures[t].Get(), 0, 32, 32, Texels(t * 7 + 1));
        }
    }

    // Draws the textured square of the state and gives the frame.
    std::vector<std::uint32_t> Frame(Scene& scene, const SamplingState& state) {
        // Sets the whole state on each call, changed or not, so a warm and a fresh device receive
        // the same calls for the frame under comparison.
        IDirect3DDevice8* device = scene.device.Get();
        // Rewrites texture 0 in place, keeping the same texture object, so only its contents tell
        // the new frame from the old. A fresh scene goes through the same rewrite and ends with
        // the same texels.
        if (state.rewritten) WriteTexels(scene.textures[0].Get(), 0, 32, 32, Texels(99));
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->SetTexture(0, scene.textures[state.texture].Get()), D3D_OK);
        // Shows the stage's first argument, by default the texture, without mixing in the diffuse
        // colour.
        EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_MAGFILTER, state.filter), D3D_OK);
        EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_MINFILTER, state.filter), D3D_OK);
        EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_ADDRESSU, state.address), D3D_OK);
        EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_ADDRESSV, state.address), D3D_OK);
        EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, state.border), D3D_OK);
        const float l = state.left;
        // The coordinates start at -0.25 and v runs on to 1.25, so part of the square lies outside
        // the texture. Without that margin a change of address mode or border colour would not
        // reach the frame.
        const ScreenVertex square[4] = {{l, 50, 0, 1, 0xFFFFFFFF, 0, -0.25f, -0.25f},
                                        {l + 128, 50, 0, 1, 0xFFFFFFFF, 0, state.uEnd, -0.25f},
                                        {l, 178, 0, 1, 0xFFFFFFFF, 0, -0.25f, 1.25f},
                                        {l + 128, 178, 0, 1, 0xFFFFFFFF, 0, state.uEnd, 1.25f}};
        EXPECT_EQ(device->SetVertexShader(FVF_SCREENVERTEX), D3D_OK);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ScreenVertex)), D3D_OK);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // Returns a copy, so this frame stays available for comparison after later frames go
        // through the same presenter.
        return std::vector<std::uint32_t>(presenter_.Pixels().begin(), presenter_.Pixels().end());
    }
};

TEST_P(TexelReuseTest, AChangeSinceTheLastDrawIsDrawnAsAFreshDeviceDrawsIt) {
    Scene warm;
    ASSERT_NO_FATAL_FAILURE(MakeScene(warm));
    const SamplingState before;
    const std::vector<std::uint32_t> first = Frame(warm, before);
    // The same frame again reads the kept texels, and shows the same.
    EXPECT_EQ(Frame(warm, before), first);
    // The third frame on this device, and the first with a different state: texels kept from the
    // first two must not be used where they no longer fit.
    const std::vector<std::uint32_t> afterChange = Frame(warm, GetParam().changed);

    // Made after the warm frames and drawn with once, so this device has no earlier draw whose
    // texels it could reuse.
    Scene fresh;
    ASSERT_NO_FATAL_FAILURE(MakeScene(fresh));
    const std::vector<std::uint32_t> expected = Frame(fresh, GetParam().changed);
    // Guards the test itself: if the change left the picture as it was, stale texels would pass
    // the comparison below unnoticed.
    EXPECT_NE(expected, first) << "the change shows in the frame";
    ASSERT_EQ(afterChange.size(), expected.size());
    // Compares the colour bytes and leaves out the top byte. The frame is 640 pixels wide, row
    // after row, so index 32100 is reported as pixel 100,50.
    for (std::size_t p = 0; p < expected.size(); ++p) {
        ASSERT_EQ(afterChange[p] & 0x00FFFFFF, expected[p] & 0x00FFFFFF) << "pixel " << p % 640 << "," << p / 640;
    }
}

// Starts from the default state, so a case differs from the earlier frames only in what its
// function sets.
SamplingState With(const std::function<void(SamplingState&)>& change) {
    SamplingState state;
    change(state);
    return state;
}

// A new dependency of the kept texels needs a case here that changes it alone. AnotherPlace moves
// the square by 1.5 pixels rather than a whole number, so pixel centres also meet the texture at
// other fractions of a texel.
INSTANTIATE_TEST_SUITE_P(
    Changes, TexelReuseTest,
    ::testing::Values(ChangeCase{"AnotherTexture", With([](SamplingState& s) { s.texture = 1; })},
                      ChangeCase{"RewrittenTexels", With([](SamplingState& s) { s.rewritten = true; })},
                      ChangeCase{"AnotherMapping", With([](SamplingState& s) { s.uEnd = 0.75f; })},
                      ChangeCase{"AnotherFilter", With([](SamplingState& s) { s.filter = D3DTEXF_POINT; })},
                      ChangeCase{"AnotherAddressMode", With([](SamplingState& s) { s.address = D3DTADDRESS_CLAMP; })},
                      ChangeCase{"AnotherBorderColour", With([](SamplingState& s) { s.border = 0x00FF8040; })},
                      ChangeCase{"AnotherPlace", With([](SamplingState& s) { s.left = 101.5f; })}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
