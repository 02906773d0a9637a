// The device's defaults, the values it refuses, scene bracketing, clearing and
// presenting.
#include <bit>
#include <string>

#include "platform/softgpu/SoftDevice.h"
#include "tests/platform/softgpu/SoftDeviceFixture.h"

namespace {

// Adds to the shared fixture a way to check a refusal and its reason in one step. The device call
// is written as the argument of causeOf, so it has run by the time the words are fetched, and no
// other device call comes between to replace them.
class DeviceStateTest : public SoftDeviceTest {
protected:
    // The device's words for a call it refused with the one code for a call it will not make.
    std::string causeOf(HRESULT result) {
        // A non-fatal check, because the ASSERT macros return without a value and so cannot be
        // used in a function that returns a string.
        EXPECT_EQ(result, D3DERR_INVALIDCALL);
        std::string cause;
        EXPECT_EQ(device_->GetFailureCause(&cause), D3D_OK);
        return cause;
    }
};

struct RenderStateDefault {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

TEST_F(DeviceStateTest, RenderStatesStartAtTheirDefaults) {
    // Point size is a float carried in a DWORD, so its default of 1.0f is expected as the bits of
    // that float, 0x3F800000, not as the integer 1.
    const RenderStateDefault defaults[] = {
        {D3DRS_ZENABLE, D3DZB_FALSE},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ZWRITEENABLE, 1},
        {D3DRS_ALPHATESTENABLE, 0},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_DITHERENABLE, 0},
        {D3DRS_ALPHABLENDENABLE, 0},
        {D3DRS_FOGENABLE, 0},
        {D3DRS_SPECULARENABLE, 0},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_CLIPPING, 1},
        {D3DRS_LIGHTING, 1},
        {D3DRS_COLORVERTEX, 1},
        {D3DRS_POINTSIZE, std::bit_cast<DWORD>(1.0f)},
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    };
    for (const RenderStateDefault& expected : defaults) {
        // No default in the table has this value, so a getter that reports success without writing
        // its output fails the comparison below.
        DWORD value = 0xDEADBEEF;
        ASSERT_EQ(device_->GetRenderState(expected.state, &value), D3D_OK) << expected.state;
        EXPECT_EQ(value, expected.value) << expected.state;
    }
    // Starts at 1 because the expected answer is 0: an output left untouched would otherwise pass.
    DWORD shader = 1;
    ASSERT_EQ(device_->GetVertexShader(&shader), D3D_OK);
    EXPECT_EQ(shader, 0u);
}

TEST_F(DeviceStateTest, StagesStartAtTheirDefaults) {
    for (DWORD stage = 0; stage < 8; ++stage) {
        // The table is built anew for each stage because three rows depend on it. Stage 0
        // modulates colour and selects the first alpha argument while stages 1 to 7 are disabled,
        // and each stage reads the coordinate set of its own number, so stage 3 expects 3.
        const struct {
            D3DTEXTURESTAGESTATETYPE type;
            DWORD value;
        } defaults[] = {
            {D3DTSS_COLOROP, stage == 0 ? DWORD{D3DTOP_MODULATE} : DWORD{D3DTOP_DISABLE}},
            {D3DTSS_COLORARG1, D3DTA_TEXTURE},
            {D3DTSS_COLORARG2, D3DTA_CURRENT},
            {D3DTSS_ALPHAOP, stage == 0 ? DWORD{D3DTOP_SELECTARG1} : DWORD{D3DTOP_DISABLE}},
            {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
            {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
            {D3DTSS_TEXCOORDINDEX, stage},
            {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
            {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
            {D3DTSS_MAGFILTER, D3DTEXF_POINT},
            {D3DTSS_MINFILTER, D3DTEXF_POINT},
            {D3DTSS_MIPFILTER, D3DTEXF_NONE},
        };
        for (const auto& expected : defaults) {
            DWORD value = 0xDEADBEEF;
            ASSERT_EQ(device_->GetTextureStageState(stage, expected.type, &value), D3D_OK);
            EXPECT_EQ(value, expected.value) << "stage " << stage << " state " << expected.type;
        }
        // A made-up non-null pointer that is compared but never dereferenced; the getter has to
        // overwrite it with null to show that nothing is bound.
        IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
        ASSERT_EQ(device_->GetTexture(stage, &bound), D3D_OK);
        EXPECT_EQ(bound, nullptr);
    }
}

// One render state call that must be refused. The state is a plain DWORD so that the table can
// also hold numbers that name no state, such as 999, and the name becomes the last part of the
// test's name, so it must be unique and free of spaces.
struct Refusal {
    const char* name;
    DWORD state;
    DWORD value;
};

class RenderStateRefusalTest : public DeviceStateTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RenderStateRefusalTest, RefusesAndKeepsTheOldValue) {
    const auto state = static_cast<D3DRENDERSTATETYPE>(GetParam().state);
    DWORD before = 0;
    // The result is kept and not asserted, because the table also holds numbers that are no state
    // at all and the getter may refuse those. The read after the refused call has to give the same
    // result, and as both outputs start at 0, they compare equal even where the getter writes
    // nothing.
    const HRESULT known = device_->GetRenderState(state, &before);
    EXPECT_EQ(device_->SetRenderState(state, GetParam().value), D3DERR_INVALIDCALL);
    DWORD after = 0;
    EXPECT_EQ(device_->GetRenderState(state, &after), known);
    EXPECT_EQ(after, before);
}

// Many rows sit just past a limit: 0x100 is one more than a byte holds, and a flag is given 2
// where 0 and 1 are its two values. Point sizes are passed as the bits of a float, so negative
// sizes go through bit_cast and the value that is not a number is written as bits directly.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderStateRefusalTest,
    ::testing::Values(Refusal{"DepthTest", D3DRS_ZENABLE, D3DZB_TRUE},
                      Refusal{"Wireframe", D3DRS_FILLMODE, D3DFILL_WIREFRAME},
                      Refusal{"PhongShading", D3DRS_SHADEMODE, 3}, Refusal{"AlphaTestTwo", D3DRS_ALPHATESTENABLE, 2},
                      Refusal{"AlphaReferencePastAByte", D3DRS_ALPHAREF, 0x100},
                      Refusal{"NoAlphaFunction", D3DRS_ALPHAFUNC, 0}, Refusal{"Fog", D3DRS_FOGENABLE, 1},
                      Refusal{"Stencil", D3DRS_STENCILENABLE, 1},
                      Refusal{"NegativePointSize", D3DRS_POINTSIZE, std::bit_cast<DWORD>(-1.0f)},
                      Refusal{"NotANumberPointSize", D3DRS_POINTSIZE, 0x7FC00000},
                      Refusal{"PointsPastTheLargest", D3DRS_POINTSIZE_MAX, std::bit_cast<DWORD>(65.0f)},
                      Refusal{"NegativePointMinimum", D3DRS_POINTSIZE_MIN, std::bit_cast<DWORD>(-0.5f)},
                      Refusal{"PointSprites", D3DRS_POINTSPRITEENABLE, 1}, Refusal{"SubtractBlend", D3DRS_BLENDOP, 2},
                      Refusal{"BadBlendFactor", D3DRS_SRCBLEND, 12}, Refusal{"BadCullMode", D3DRS_CULLMODE, 4},
                      Refusal{"NotABoolean", D3DRS_LIGHTING, 2}, Refusal{"UnknownState", 999, 0},
                      Refusal{"NumberBetweenStates", 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the stage is part of the case as well, since a valid state and value must still be refused
// on a stage that does not exist. Type is a DWORD for the same reason as the render state above.
struct StageRefusal {
    const char* name;
    DWORD stage;
    DWORD type;
    DWORD value;
};

class StageStateRefusalTest : public DeviceStateTest, public ::testing::WithParamInterface<StageRefusal> {};

TEST_P(StageStateRefusalTest, Refuses) {
    const StageRefusal& c = GetParam();
    EXPECT_EQ(device_->SetTextureStageState(c.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(c.type), c.value),
              D3DERR_INVALIDCALL);
}

// Several rows take the last named constant plus one, so they mark where the accepted range ends.
// Others are valid in another place: no filter is the default for mip levels but refused for
// magnification, and an operation that adds colour is refused as an alpha operation. Coordinate
// sets count from zero, so index 8 is the ninth set, just as stage 8 is the ninth stage.
INSTANTIATE_TEST_SUITE_P(
    Table, StageStateRefusalTest,
    ::testing::Values(StageRefusal{"BumpMapping", 0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP},
                      StageRefusal{"BumpLuminance", 0, D3DTSS_ALPHAOP, D3DTOP_BUMPENVMAPLUMINANCE},
                      StageRefusal{"OperationPastLerp", 0, D3DTSS_COLOROP, D3DTOP_LERP + 1},
                      StageRefusal{"ColourOnlyAsAlpha", 0, D3DTSS_ALPHAOP, D3DTOP_MODULATEALPHA_ADDCOLOR},
                      StageRefusal{"SourcePastTemp", 0, D3DTSS_COLORARG1, D3DTA_TEMP + 1},
                      StageRefusal{"UnknownModifier", 0, D3DTSS_COLORARG2, D3DTA_TEXTURE | 0x40},
                      StageRefusal{"AddressPastMirrorOnce", 0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRRORONCE + 1},
                      StageRefusal{"NoAddress", 1, D3DTSS_ADDRESSV, 0},
                      StageRefusal{"AnisotropicMipFilter", 0, D3DTSS_MIPFILTER, D3DTEXF_ANISOTROPIC},
                      StageRefusal{"Anisotropic", 0, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC},
                      StageRefusal{"NoMagnification", 0, D3DTSS_MAGFILTER, D3DTEXF_NONE},
                      StageRefusal{"CoordinateSetNine", 0, D3DTSS_TEXCOORDINDEX, 8},
                      StageRefusal{"TextureTransform", 0, D3DTSS_TEXTURETRANSFORMFLAGS, 2},
                      StageRefusal{"ResultToTheFactor", 0, D3DTSS_RESULTARG, D3DTA_TFACTOR},
                      StageRefusal{"ResultModified", 0, D3DTSS_RESULTARG, D3DTA_TEMP | D3DTA_COMPLEMENT},
                      StageRefusal{"StageEight", 8, D3DTSS_COLOROP, D3DTOP_DISABLE},
                      StageRefusal{"NumberTwelve", 0, 12, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceStateTest, AcceptsOnlyScreenSpaceVertexFormats) {
    for (DWORD fvf : {DWORD{0x1C4}, DWORD{0x2C4}, D3DFVF_XYZRHW, D3DFVF_XYZRHW | D3DFVF_TEX8}) {
        EXPECT_EQ(device_->SetVertexShader(fvf), D3D_OK) << fvf;
    }
    // Zero is what a fresh device reports as its vertex format, yet it cannot be set. The other
    // rows lack the transformed position or add something to it that the device does not read.
    for (DWORD fvf : {DWORD{0}, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DFVF_XYZRHW | D3DFVF_NORMAL,
                      D3DFVF_XYZRHW | D3DFVF_PSIZE, D3DFVF_XYZRHW | 0x900, D3DFVF_XYZRHW | D3DFVF_TEX1 | 0x30000}) {
        EXPECT_EQ(device_->SetVertexShader(fvf), D3DERR_INVALIDCALL) << fvf;
    }
    // The six refusals must have left the format alone, so what is read back is the last one
    // accepted by the first loop.
    DWORD shader = 0;
    ASSERT_EQ(device_->GetVertexShader(&shader), D3D_OK);
    EXPECT_EQ(shader, D3DFVF_XYZRHW | D3DFVF_TEX8);
}

TEST_F(DeviceStateTest, RefusesSceneMisuseAndBadDraws) {
    // Four records of 32 bytes are enough for every accepted draw below: a strip of two triangles
    // reads 2 + 2 = 4 vertices, and two points at a stride of 64 start at bytes 0 and 64 of the
    // 128.
    const ScreenVertex vertices[4] = {};
    ASSERT_EQ(device_->SetVertexShader(FVF_SCREENVERTEX), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
    // The same call succeeds further down, so the missing scene is the one thing wrong with it
    // here.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, 32), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    // No primitives draws nothing and is no error.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, vertices, 32), D3D_OK);
    // An unsupported primitive type is refused even with a count of zero; drawing nothing does not
    // excuse the other arguments.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 0, vertices, 32), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nullptr, 32), D3DERR_INVALIDCALL);
    // Four bytes short of the 32-byte vertex, so neighbouring records would overlap.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, 28), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, vertices, 32), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(0), 1, vertices, 32), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, 32), D3D_OK);
    // A stride beyond the record is allowed; the data is read at that spacing.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 2, vertices, 64), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
}

// One code covers every refused draw; the device's words say which refusal it was, and
// the next call that is not refused leaves none.
TEST_F(DeviceStateTest, EachRefusedDrawSaysWhichRefusalItWas) {
    // Each step below puts right the reason just reported and then provokes the next one, so the
    // order of the calls matters: moving one changes which refusal the device names.
    const ScreenVertex vertices[4] = {};
    const auto refusedDrawSays = [&](D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) {
        EXPECT_EQ(device_->DrawPrimitiveUP(type, count, data, stride), D3DERR_INVALIDCALL);
        std::string cause;
        EXPECT_EQ(device_->GetFailureCause(&cause), D3D_OK);
        return cause;
    };
    // No vertex shader is set at this point either, yet the words name the scene: with several
    // things wrong, the device reports the scene before the shader.
    EXPECT_EQ(refusedDrawSays(D3DPT_TRIANGLESTRIP, 2, vertices, 32), "not inside a scene");
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(refusedDrawSays(D3DPT_TRIANGLESTRIP, 2, vertices, 32), "no vertex shader set");
    ASSERT_EQ(device_->SetVertexShader(FVF_SCREENVERTEX), D3D_OK);
    EXPECT_EQ(refusedDrawSays(D3DPT_LINELIST, 1, vertices, 32), "a primitive type the device does not draw");
    // The count is far beyond the four vertices supplied, so this relies on the device refusing it
    // before it reads any vertex data.
    EXPECT_EQ(refusedDrawSays(D3DPT_TRIANGLESTRIP, SoftDevice::MaxPrimitiveCount + 1, vertices, 32),
              "more primitives than the device draws at once");
    EXPECT_EQ(refusedDrawSays(D3DPT_TRIANGLESTRIP, 2, nullptr, 32), "no vertex data");
    EXPECT_EQ(refusedDrawSays(D3DPT_TRIANGLESTRIP, 2, vertices, 28), "a stride smaller than the vertex format");
    EXPECT_EQ(refusedDrawSays(D3DPT_POINTLIST, 1, vertices, SoftDevice::MaxStreamStride + 4),
              "a stride larger than the device allows");

    // The texture is bound first and locked afterwards, so the lock has to be noticed when
    // drawing, not when binding. Once it is unlocked the same draw goes through with the texture
    // still bound.
    auto texture = MakeTexture(2, 2, {0, 0, 0, 0});
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(refusedDrawSays(D3DPT_TRIANGLESTRIP, 2, vertices, 32), "a bound texture is locked");
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, 32), D3D_OK);
    // Filled beforehand so that the empty string must come from the device. The successful draw
    // above has cleared the words left by the locked texture.
    std::string cause = "stale";
    EXPECT_EQ(device_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "");
    // A missing output is answered with E_INVALIDARG here, not with the code that causeOf expects,
    // so this getter is checked directly.
    EXPECT_EQ(device_->GetFailureCause(nullptr), E_INVALIDARG);
}

// The other calls where one code covers several refusals say which, too.
TEST_F(DeviceStateTest, RefusedSceneAndStateCallsSayWhy) {
    EXPECT_EQ(causeOf(device_->EndScene()), "not inside a scene");
    const RECT rect{0, 0, 1, 1};
    // No scene is open yet, so the rectangle is the only thing to refuse. The present at the end
    // of this test is the reverse: no extra arguments, but an open scene.
    EXPECT_EQ(causeOf(device_->Present(&rect, nullptr, nullptr, nullptr)),
              "rectangles, a window override or a dirty region, which the device does not take");
    EXPECT_EQ(causeOf(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(1), 0)),
              "a render state the device does not know");
    EXPECT_EQ(causeOf(device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME)),
              "a render state value the device does not draw");
    // Stages are numbered from zero, so StageSlots itself is the first number past the last stage.
    EXPECT_EQ(causeOf(device_->SetTextureStageState(StageSlots, D3DTSS_COLOROP, D3DTOP_DISABLE)),
              "a texture stage beyond the last");
    EXPECT_EQ(causeOf(device_->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(0), 0)),
              "a texture stage state the device does not know");
    EXPECT_EQ(causeOf(device_->SetTextureStageState(0, D3DTSS_COLOROP, 0xFFFF)),
              "a texture stage state value the device does not draw");
    // A null texture on a stage that does not exist leaves the stage number as the reason given.
    EXPECT_EQ(causeOf(device_->SetTexture(StageSlots, nullptr)), "a texture stage beyond the last");
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(causeOf(device_->BeginScene()), "already inside a scene");
    EXPECT_EQ(causeOf(device_->Present(nullptr, nullptr, nullptr, nullptr)), "inside a scene");
}

// The vertex format and the getters say why they refuse, as the setters do.
TEST_F(DeviceStateTest, RefusedVertexFormatAndGettersSayWhy) {
    EXPECT_EQ(causeOf(device_->SetVertexShader(D3DFVF_XYZ)), "a vertex format the device does not read");
    EXPECT_EQ(causeOf(device_->GetVertexShader(nullptr)), "no place for the vertex format");
    // A valid place for the result, so that in the calls that use it the state or the stage is
    // what gets refused.
    DWORD value = 0;
    EXPECT_EQ(causeOf(device_->GetRenderState(D3DRS_LIGHTING, nullptr)), "no place for the state's value");
    EXPECT_EQ(causeOf(device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(1), &value)),
              "a render state the device does not know");
    EXPECT_EQ(causeOf(device_->GetTextureStageState(0, D3DTSS_COLOROP, nullptr)), "no place for the state's value");
    EXPECT_EQ(causeOf(device_->GetTextureStageState(StageSlots, D3DTSS_COLOROP, &value)),
              "a texture stage beyond the last");
    EXPECT_EQ(causeOf(device_->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(0), &value)),
              "a texture stage state the device does not know");
    IDirect3DBaseTexture8* bound = nullptr;
    EXPECT_EQ(causeOf(device_->GetTexture(0, nullptr)), "no place for the texture");
    EXPECT_EQ(causeOf(device_->GetTexture(StageSlots, &bound)), "a texture stage beyond the last");
    EXPECT_EQ(causeOf(device_->GetDeviceCaps(nullptr)), "no caps record to fill");

    // Any words left over from the refusals above must go once a call succeeds, so the cause read
    // next is empty although a getter was refused just before.
    ASSERT_EQ(device_->SetVertexShader(FVF_SCREENVERTEX), D3D_OK);
    std::string cause = "stale";
    EXPECT_EQ(device_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "");
}

TEST_F(DeviceStateTest, CoordinateSetsTheVerticesLackReadZero) {
    // Texel (0, 0) is green, the others red: (0, 0) samples it under point filtering.
    auto texture = MakeTexture(2, 2, {0xFF00FF00, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000});
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    // Selecting the first argument, which is the texture by default, makes each pixel the plain
    // texel, so the white vertex colour plays no part in the result.
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // This vertex format has no texture coordinates at all, so stage 0, which reads set 0, finds
    // none.
    const ColourVertex point{10, 10, 0, 1, 0xFFFFFFFF};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &point, FVF_COLOURVERTEX), D3D_OK);
    // The next vertex does carry one set, number 0, but the stage now asks for set 3. Its own
    // coordinates of 0.75 would fall on texel 0.75 * 2 = 1.5, that is texel (1, 1), which is red,
    // so a green pixel shows that they were not used instead.
    SetStage(0, D3DTSS_TEXCOORDINDEX, 3);
    const ScreenVertex textured{11, 10, 0, 1, 0xFFFFFFFF, 0, 0.75f, 0.75f};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &textured, FVF_SCREENVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(10, 10), 0x00FF00u);
    // Read from the frame presented by the line above. Presenting again would swap the buffers and
    // show one without these points.
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x00FF00u);
}

TEST_F(DeviceStateTest, ClearsTheTargetOrRectanglesOnly) {
    // One flag the device cannot serve refuses the whole call, even though the target flag beside
    // it is valid.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // This colour must not survive: the clear that follows has a count but no rectangles and still
    // covers everything, so pixel (0, 0) ends as 0x102030.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00405060, 1.0f, 0), D3D_OK);
    // Without rectangles the whole target is cleared whatever the count.
    ASSERT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
    // Rectangles are clipped to the target; an inverted one clears nothing, and so does
    // a count of zero.
    const D3DRECT rects[3] = {{10, 10, 12, 11}, {630, 470, 700, 500}, {50, 50, 40, 40}};
    // Black would show in the untouched pixels checked below if a count of zero were taken to mean
    // the whole target.
    ASSERT_EQ(device_->Clear(0, rects, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->Clear(3, rects, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0), D3D_OK);
    EXPECT_EQ(PresentedPixel(0, 0), 0x102030u);
    EXPECT_EQ(presenter_.Pixel(10, 10), 0xFFFFFFu);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0xFFFFFFu);
    // Right and bottom edges are exclusive: the rectangle from (10, 10) to (12, 11) covers pixels
    // (10, 10) and (11, 10), while (12, 10) and (10, 11) keep the background.
    EXPECT_EQ(presenter_.Pixel(12, 10), 0x102030u);
    EXPECT_EQ(presenter_.Pixel(10, 11), 0x102030u);
    // The last pixel of the 640 by 480 target, inside the second rectangle after its right and
    // bottom edges are cut from 700 and 500.
    EXPECT_EQ(presenter_.Pixel(639, 479), 0xFFFFFFu);
    // Lies between the swapped edges 40 and 50 of the third rectangle, so it would turn white if
    // the device put inverted edges in order.
    EXPECT_EQ(presenter_.Pixel(45, 45), 0x102030u);
}

// Keeps a picture of its own and copies into it only where the device says the frame
// changed: the picture is every frame whole only where the device's regions are right.
class RegionCopyingPresenter final : public IPresenter {
public:
    // Brings the picture up to date from the reported regions and then compares it with the full
    // frame. A mismatch is counted, not returned as an error, so the device carries on and the
    // test judges the total at the end.
    HRESULT PresentFrame(const FrameView& frame, UINT) override {
        const std::size_t pixels = std::size_t{frame.width} * frame.height;
        // The picture has no gaps between rows while the frame's rows are pitchInPixels apart, so
        // the two indices differ. There is no bounds check: the rectangles must lie within the
        // frame.
        const auto copy = [&](const FrameRectangle& rectangle) {
            for (int y = rectangle.y; y < rectangle.y + rectangle.height; ++y) {
                for (int x = rectangle.x; x < rectangle.x + rectangle.width; ++x) {
                    const std::size_t at = std::size_t(y) * frame.width + x;
                    picture[at] = frame.pixels[std::size_t(y) * frame.pitchInPixels + x];
                }
            }
        };
        // The picture is empty at the first present, so that frame is copied in full whatever
        // region it reports; there is nothing older for a partial copy to build on.
        if (frame.changed.IsWhole() || picture.size() != pixels) {
            picture.assign(pixels, 0);
            copy(FrameRectangle{0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height)});
        } else {
            ++partialPresents;
            for (const FrameRectangle& rectangle : frame.changed) copy(rectangle);
        }
        // Compares every pixel, including those outside the reported regions, since a change the
        // device failed to report shows up there. Returning at the first difference means that a
        // present adds at most one to the count.
        for (UINT y = 0; y < frame.height; ++y) {
            for (UINT x = 0; x < frame.width; ++x) {
                if (picture[std::size_t(y) * frame.width + x] !=
                    frame.pixels[std::size_t(y) * frame.pitchInPixels + x]) {
                    ++presentsWithStalePixels;
                    return D3D_OK;
                }
            }
        }
        return D3D_OK;
    }

    std::vector<std::uint32_t> picture;
    int partialPresents = 0;
    int presentsWithStalePixels = 0;
};

class WholeClearTest : public DeviceStateTest, public ::testing::WithParamInterface<D3DSWAPEFFECT> {};

// A clear of the whole target clears only what was drawn since the buffer's last clear
// with the same colour; whatever the frames drew, in either buffer, none of it may stay.
// Every frame's changed region holds all that differs from the frame before, whether
// the device flips its buffers or shows the back buffer in place.
TEST_P(WholeClearTest, EveryWholeClearLeavesOnlyItsColourAndEveryRegionHoldsTheChange) {
    RegionCopyingPresenter regions;
    struct Source final : IPresenterSource {
        IPresenter* presenter;
        IPresenter* PresenterForWindow(HWND) override { return presenter; }
    } source;
    source.presenter = &regions;
    // Declared after the presenter and its source, so these references are released before either
    // of them is destroyed.
    CountedRef<IDirectX8> root;
    CountedRef<IDirect3D8> direct3D;
    ASSERT_EQ(
        CreateSoftDirectX8(&source, SoftDeviceOptions{8, ChosenKernelSet(), 1, FastPathsChosen()}, root.Receive()),
        D3D_OK);
    ASSERT_EQ(root->Direct3DCreate8(direct3D.Receive()), D3D_OK);
    D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
    parameters.SwapEffect = GetParam();
    // Lets go of the fixture's own device so that device_ can receive the one made with the
    // region-copying presenter and the swap effect under test.
    device_.Clear();
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, TestWindow(),
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, device_.Receive()),
              D3D_OK);
    // Presents first, then checks all 640 by 480 pixels of the resulting picture, ignoring the top
    // byte because only the colour matters. As each call presents, a device that flips works on
    // its other buffer afterwards. A failed ASSERT leaves this lambda, not the whole test.
    const auto expectOnly = [&](std::uint32_t colour, const char* after) {
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        for (UINT y = 0; y < 480; ++y) {
            for (UINT x = 0; x < 640; ++x) {
                ASSERT_EQ(regions.picture[std::size_t(y) * 640 + x] & 0x00FFFFFFu, colour)
                    << x << "," << y << " " << after;
            }
        }
    };
    const std::uint32_t grey = 0x00404040;
    // Moving triangles and points, and a rectangle cleared in another colour, over frames
    // that alternate between the two buffers.
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, grey, 1.0f, 0), D3D_OK);
        // Shifts the triangle by 40 pixels a frame, from 0 to 160, while the point moves left from
        // 600 to 440. Each frame thus uncovers pixels that the one before had drawn, and these
        // belong to the changed region too.
        const float at = 40.0f * frame;
        const ColourVertex triangle[3] = {
            {at, at, 0, 1, 0xFFFF0000}, {at + 90.0f, at + 10.0f, 0, 1, 0xFF00FF00}, {at, at + 70.5f, 0, 1, 0xFF0000FF}};
        EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, 1, triangle, FVF_COLOURVERTEX), D3D_OK);
        DrawPoint(600.0f - at, 400.0f, 0.0f, 0.0f);
        if (frame == 3) {
            // A partial clear counts as drawing: it leaves white in a buffer whose last whole
            // clear was grey, and the next whole clear of that buffer has to remove it.
            const D3DRECT rect{560, 420, 600, 470};
            ASSERT_EQ(device_->Clear(1, &rect, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0), D3D_OK);
        }
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    // When the buffers flip, frames 0, 2 and 4 went into one and frames 1 and 3 into the other.
    // This clear therefore has to wipe frame 3, white rectangle included, and the next one frame
    // 4.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, grey, 1.0f, 0), D3D_OK);
    expectOnly(grey, "a clear with the same colour");
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, grey, 1.0f, 0), D3D_OK);
    expectOnly(grey, "a clear of the other buffer");
    // Another colour clears the whole target again.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00102030, 1.0f, 0), D3D_OK);
    expectOnly(0x00102030, "a clear with another colour");
    // Eight presents have been made by now, five in the loop and three through expectOnly. With
    // the fast paths two of them come whole, which leaves the 6 partial ones expected below.
    EXPECT_EQ(regions.presentsWithStalePixels, 0);
    // Only the first frame and the one after the colour changed come whole; without the
    // fast paths, every frame.
    EXPECT_EQ(regions.partialPresents, FastPathsChosen() ? 6 : 0);
    // The device goes before the presenter it was made with.
    device_.Clear();
}

// The same frames run once for each swap effect, because what a back buffer still holds after a
// present depends on it, and with it what a clear may skip.
INSTANTIATE_TEST_SUITE_P(SwapEffects, WholeClearTest,
                         ::testing::Values(D3DSWAPEFFECT_FLIP, D3DSWAPEFFECT_DISCARD, D3DSWAPEFFECT_COPY),
                         [](const ::testing::TestParamInfo<D3DSWAPEFFECT>& info) {
                             return info.param == D3DSWAPEFFECT_FLIP      ? std::string("Flip")
                                    : info.param == D3DSWAPEFFECT_DISCARD ? std::string("Discard")
                                                                          : std::string("Copy");
                         });

// The memory presenter keeps a copy: the frame stays its own, whatever the device draws
// next and after the device is gone.
TEST_F(DeviceStateTest, AKeptFrameOutlivesTheNextFramesAndTheDevice) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(PresentedPixel(5, 5), 0xFF0000u);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x0000FF00, 1.0f, 0), D3D_OK);
    // The second clear has not been presented yet, so the presenter must still show the first
    // frame's red.
    EXPECT_EQ(presenter_.Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(PresentedPixel(5, 5), 0x00FF00u);
    device_.Clear();
    EXPECT_EQ(presenter_.Pixel(5, 5), 0x00FF00u);
    // Reading with Pixel adds no frame; the count comes from the two PresentedPixel calls, each of
    // which presents once.
    EXPECT_EQ(presenter_.FramesPresented(), 2u);
}

// Two devices of different sizes share one presenter that takes buffers: each buffer it
// gives back was made anew or drawn by the other device, so neither may take it for one
// whose pixels it knows, even when the new buffer lands where its old one was.
TEST_F(DeviceStateTest, ABufferGivenBackIsOnlyTakenForTheDevicesOwnWhenItIs) {
    D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
    parameters.BackBufferWidth = 320;
    parameters.BackBufferHeight = 240;
    CountedRef<IDirect3DDevice8> small;
    // Made from the same Direct3D object and for the same window as the fixture's device, so both
    // present to presenter_.
    ASSERT_EQ(direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, TestWindow(),
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, small.Receive()),
              D3D_OK);
    // One colour throughout is the demanding case: a clear that matches the buffer's last one
    // clears just what was drawn since, which here is nothing. A buffer wrongly taken for a known
    // one would keep whatever it held.
    const std::uint32_t colour = 0x00336699;
    for (int round = 0; round < 6; ++round) {
        for (IDirect3DDevice8* device : {device_.Get(), small.Get()}) {
            ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
            ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            // The far corner is taken from the presenter's current size, which follows the device
            // that presented last: (639, 479) for the fixture's device and (319, 239) for the
            // small one.
            for (const auto& [x, y] : {std::pair{5u, 5u}, std::pair{presenter_.Width() - 1, presenter_.Height() - 1}}) {
                EXPECT_EQ(presenter_.Pixel(x, y), colour) << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(DeviceStateTest, PresentSwapsBuffersAndPassesTheInterval) {
    const RECT rect{0, 0, 1, 1};
    EXPECT_EQ(device_->Present(&rect, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Present(nullptr, &rect, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Present(nullptr, nullptr, TestWindow(), nullptr), D3DERR_INVALIDCALL);
    // None of the three refused calls may have reached the presenter.
    EXPECT_EQ(presenter_.FramesPresented(), 0u);

    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(PresentedPixel(0, 0), 0xFF0000u);
    EXPECT_EQ(presenter_.LastPresentationInterval(), D3DPRESENT_INTERVAL_DEFAULT);
    // The new back buffer is the former front one, never drawn to.
    EXPECT_EQ(PresentedPixel(0, 0), 0u);
    // The buffers have come round again: three presents with no drawing after the first clear show
    // red, black and red.
    EXPECT_EQ(PresentedPixel(0, 0), 0xFF0000u);

    // An error from the presenter has to come back from Present unchanged, so that the caller
    // learns of a lost device.
    presenter_.FailPresents(D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
}

}  // namespace
