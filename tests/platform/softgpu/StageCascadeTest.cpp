// What the texture stages make of their arguments: each operation, the arguments and
// registers they read and write, where the cascade ends, and the demonstration's
// two-stage frame.
#include <string>
#include <tuple>
#include <vector>

#include "tests/platform/softgpu/ShadingFixture.h"

namespace {

struct OperationCase {
    const char* name;
    DWORD op;
    DWORD arg1;
    DWORD arg2;
    std::uint32_t expected;
};

class OperationTest : public ShadingTest, public ::testing::WithParamInterface<OperationCase> {};

// The texture 0x9900FF00 against the factor 0xDD333333 on a 1 x 1 texture; the point's
// diffuse colour is 0x80102030 and its specular 0x00405060.
TEST_P(OperationTest, ComputesTheStageResult) {
    const OperationCase& c = GetParam();
    auto texture = MakeTexture(1, 1, {TextureTexel});
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, Factor), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, c.op);
    SetStage(0, D3DTSS_COLORARG1, c.arg1);
    SetStage(0, D3DTSS_COLORARG2, c.arg2);
    const ScreenVertex point{10, 10, 0, 1, 0x80102030, 0x00405060, 0.5f, 0.5f};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &point, FVF_SCREENVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(10, 10), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OperationTest,
    ::testing::Values(
        OperationCase{"DotProduct3", D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x999999},
        OperationCase{"SelectArg1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x00FF00},
        OperationCase{"SelectArg2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x333333},
        OperationCase{"Modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x003300},
        OperationCase{"Modulate2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x006600},
        OperationCase{"Modulate4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x00CC00},
        OperationCase{"Add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x33FF33},
        OperationCase{"AddSigned", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x00B300},
        OperationCase{"Subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x00CC00},
        OperationCase{"Disable", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x102030},
        OperationCase{"Complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_TFACTOR, 0xFF00FF},
        OperationCase{"AlphaReplicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_TFACTOR,
                      0x999999},
        OperationCase{"ComplementedAlpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT,
                      D3DTA_TFACTOR, 0x666666},
        OperationCase{"Diffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0x102030},
        OperationCase{"CurrentIsDiffuseInStageZero", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT, 0x102030},
        OperationCase{"Specular", D3DTOP_SELECTARG1, D3DTA_SPECULAR, D3DTA_TFACTOR, 0x405060},
        OperationCase{"ModulateDiffuse", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0x03060A}),
    [](const auto& info) { return std::string(info.param.name); });

// The three-argument and alpha-weighted operations, each run as stage 1's colour
// operation and again as its alpha operation (shown in every channel by stage 2).
// Stage 0 passes the specular colour on, so CURRENT differs from DIFFUSE; the four
// sources differ in every channel, so a swapped argument or a wrong alpha shows.
constexpr std::uint32_t StageTexel = 0x99305CA0;
constexpr std::uint32_t StageFactor = 0x40C05020;
constexpr std::uint32_t StageDiffuse = 0xCC60A010;
constexpr std::uint32_t StageSpecular = 0x5A204080;
constexpr std::uint32_t ColourOnly = 0xFFFFFFFF;

struct StageOperationCase {
    const char* name;
    DWORD op;
    DWORD arg0;
    DWORD arg1;
    DWORD arg2;
    std::uint32_t colour;
    // The alpha result, or ColourOnly for an operation that exists for colours only.
    std::uint32_t alpha;
};

class StageOperationTest : public ShadingTest, public ::testing::WithParamInterface<StageOperationCase> {
protected:
    void SetUpStages(DWORD colourOp, DWORD alphaOp) {
        const StageOperationCase& c = GetParam();
        texture_ = MakeTexture(1, 1, {StageTexel});
        ASSERT_EQ(device_->SetTexture(1, texture_.Get()), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, StageFactor), D3D_OK);
        SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        SetStage(0, D3DTSS_COLORARG1, D3DTA_SPECULAR);
        SetStage(0, D3DTSS_ALPHAARG1, D3DTA_SPECULAR);
        SetStage(1, D3DTSS_COLOROP, colourOp);
        SetStage(1, D3DTSS_ALPHAOP, alphaOp);
        for (auto [arg0, arg1, arg2] : {std::tuple{D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2},
                                        std::tuple{D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2}}) {
            SetStage(1, arg0, c.arg0);
            SetStage(1, arg1, c.arg1);
            SetStage(1, arg2, c.arg2);
        }
    }
    // Stage 1 reads texture-coordinate set 1, which the vertex lacks: (0, 0).
    std::uint32_t DrawnPixel() {
        const ScreenVertex point{10, 10, 0, 1, StageDiffuse, StageSpecular, 0.5f, 0.5f};
        EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &point, FVF_SCREENVERTEX), D3D_OK);
        return PresentedPixel(10, 10);
    }

    CountedRef<IDirect3DTexture8> texture_;
};

TEST_P(StageOperationTest, AsColourOperation) {
    SetUpStages(GetParam().op, D3DTOP_SELECTARG1);
    EXPECT_EQ(DrawnPixel(), GetParam().colour);
}

TEST_P(StageOperationTest, AsAlphaOperation) {
    const StageOperationCase& c = GetParam();
    if (c.alpha == ColourOnly) {
        EXPECT_EQ(device_->SetTextureStageState(1, D3DTSS_ALPHAOP, c.op), D3DERR_INVALIDCALL);
        return;
    }
    SetUpStages(D3DTOP_SELECTARG1, c.op);
    SetStage(2, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(2, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    EXPECT_EQ(DrawnPixel(), c.alpha * 0x010101u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StageOperationTest,
    ::testing::Values(
        // 2 (arg1 + arg2 - 0.5)
        StageOperationCase{"AddSigned2x", D3DTOP_ADDSIGNED2X, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xE15981,
                           0xB3},
        // arg1 + arg2 - arg1 * arg2
        StageOperationCase{"AddSmooth", D3DTOP_ADDSMOOTH, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xCC8FAC, 0xB3},
        // arg1 * a + arg2 * (1 - a), a the diffuse, texture, factor or current alpha
        StageOperationCase{"BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR,
                           0x4D5A86, 0x87},
        StageOperationCase{"BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR,
                           0x868016, 0x94},
        StageOperationCase{"BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR,
                           0x9C5340, 0x56},
        StageOperationCase{"BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR,
                           0x8D544D, 0x5F},
        // arg1 + arg2 * (1 - texture alpha)
        StageOperationCase{"BlendTextureAlphaPremultiplied", D3DTOP_BLENDTEXTUREALPHAPM, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                           D3DTA_TFACTOR, 0xADC01D, 0xE6},
        // arg1.rgb + arg1.a * arg2.rgb
        StageOperationCase{"ModulateAlphaAddColour", D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_DIFFUSE, D3DTA_TEXTURE,
                           D3DTA_TFACTOR, 0xA38CB3, ColourOnly},
        // arg1.rgb * arg2.rgb + arg1.a
        StageOperationCase{"ModulateColourAddAlpha", D3DTOP_MODULATECOLOR_ADDALPHA, D3DTA_DIFFUSE, D3DTA_TEXTURE,
                           D3DTA_TFACTOR, 0xBDB6AD, ColourOnly},
        // (1 - arg1.a) * arg2.rgb + arg1.rgb
        StageOperationCase{"ModulateInverseAlphaAddColour", D3DTOP_MODULATEINVALPHA_ADDCOLOR, D3DTA_DIFFUSE,
                           D3DTA_TEXTURE, D3DTA_TFACTOR, 0x7D7CAD, ColourOnly},
        // (1 - arg1.rgb) * arg2.rgb + arg1.a
        StageOperationCase{"ModulateInverseColourAddAlpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA, D3DTA_DIFFUSE,
                           D3DTA_TEXTURE, D3DTA_TFACTOR, 0xFFCCA5, ColourOnly},
        // arg0 + arg1 * arg2
        StageOperationCase{"MultiplyAdd", D3DTOP_MULTIPLYADD, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x84BD24,
                           0xF2},
        // arg0 * arg1 + (1 - arg0) * arg2
        StageOperationCase{"Lerp", D3DTOP_LERP, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x8A5828, 0x87},
        // With nothing after it, the stage passes its first argument on.
        StageOperationCase{"Premodulate", D3DTOP_PREMODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x305CA0,
                           0x99}),
    [](const auto& info) { return std::string(info.param.name); });

// PREMODULATE multiplies the next stage's texture by the stage's result before that
// stage reads it; a next stage that reads no texture sees the result alone.
TEST_F(ShadingTest, PremodulateMultipliesTheNextStagesTexture) {
    auto first = MakeTexture(1, 1, {0x80FF8040});
    auto second = MakeTexture(1, 1, {0xFF406080});
    ASSERT_EQ(device_->SetTexture(0, first.Get()), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, second.Get()), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(1, D3DTSS_TEXCOORDINDEX, 0);
    DrawPoint(10, 10, 0.5f, 0.5f);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    DrawPoint(11, 10, 0.5f, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), 0x403020u);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0xFF8040u);
}

// RESULTARG TEMP sends a stage's result to the temporary register, which starts at
// zero, and leaves CURRENT as the stage before made it; the frame shows CURRENT.
TEST_F(ShadingTest, TheTemporaryRegisterKeepsAResultAside) {
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x00302010), D3D_OK);
    const auto select = [this](DWORD stage, DWORD op, DWORD arg1, DWORD arg2, DWORD result) {
        SetStage(stage, D3DTSS_COLOROP, op);
        SetStage(stage, D3DTSS_COLORARG1, arg1);
        SetStage(stage, D3DTSS_COLORARG2, arg2);
        SetStage(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        SetStage(stage, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        SetStage(stage, D3DTSS_RESULTARG, result);
    };
    // The register reads zero before a stage writes it.
    select(0, D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_TEMP, D3DTA_CURRENT);
    DrawPoint(10, 10, 0, 0, 0xFF010203);
    // factor -> TEMP, diffuse -> CURRENT, then CURRENT + TEMP.
    select(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTA_TEMP);
    select(1, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_CURRENT);
    select(2, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEMP, D3DTA_CURRENT);
    DrawPoint(11, 10, 0, 0, 0xFF010203);
    // A last stage that writes TEMP leaves the frame with the CURRENT before it.
    select(2, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTA_TEMP);
    DrawPoint(12, 10, 0, 0, 0xFF010203);
    EXPECT_EQ(PresentedPixel(10, 10), 0x010203u);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x312213u);
    EXPECT_EQ(presenter_.Pixel(12, 10), 0x010203u);
}

struct AlphaCase {
    const char* name;
    DWORD colourOp;
    DWORD alphaOp;
    std::uint32_t shownAlpha;
};

class StageAlphaTest : public ShadingTest, public ::testing::WithParamInterface<AlphaCase> {};

// Stage 1 shows stage 0's alpha in every channel.
TEST_P(StageAlphaTest, DotProductOverridesTheAlphaOperation) {
    const AlphaCase& c = GetParam();
    auto texture = MakeTexture(1, 1, {TextureTexel});
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, Factor), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, c.colourOp);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    SetStage(0, D3DTSS_ALPHAOP, c.alphaOp);
    SetStage(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    SetStage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    DrawPoint(10, 10, 0.5f, 0.5f, 0x44FFFFFF);
    EXPECT_EQ(PresentedPixel(10, 10), c.shownAlpha * 0x010101u);
}

INSTANTIATE_TEST_SUITE_P(Table, StageAlphaTest,
                         ::testing::Values(AlphaCase{"DotProduct3", D3DTOP_DOTPRODUCT3, D3DTOP_SELECTARG1, 0x99},
                                           AlphaCase{"SelectArg1", D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, 0xDD},
                                           AlphaCase{"SelectArg2", D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, 0x44},
                                           AlphaCase{"Disabled", D3DTOP_SELECTARG1, D3DTOP_DISABLE, 0x44},
                                           AlphaCase{"Modulate", D3DTOP_SELECTARG1, D3DTOP_MODULATE, 0x3B}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShadingTest, StageReadingAnUnboundTextureEndsTheCascade) {
    // The frame's point: stage 0 still asks for the dot product of a texture, none is bound.
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, Factor), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    SetStage(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    DrawPoint(10, 10, 0, 0);
    // A later stage without a texture ends it after stage 0. Stage 0's alpha
    // operation reads a texture too unless it is told otherwise.
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    SetStage(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    DrawPoint(11, 10, 0, 0);
    EXPECT_EQ(PresentedPixel(10, 10), 0xFFFFFFu);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x333333u);
}

// A vertex with a position only: its diffuse and specular colours are missing.
struct BareVertex {
    float x, y, z, rhw;
};

// Without a texture, arguments that only the alpha operation reads (stage 0's default
// ALPHAARG1 is TEXTURE) read the diffuse colour and the cascade goes on.
TEST_F(ShadingTest, AnUnboundTextureNamedOnlyByAlphaArgumentsReadsDiffuse) {
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FF), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    DrawPoint(10, 10, 0, 0, 0xFFFF0000);
    // Stage 1 shows stage 0's alpha: the diffuse alpha 0x44 that stands in for the texture.
    SetStage(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    DrawPoint(11, 10, 0, 0, 0x44FF0000);
    // Missing colours read white, so DIFFUSE + SPECULAR is white; a quarter of it is 0x404040.
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40404040), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_ADD);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    SetStage(0, D3DTSS_COLORARG2, D3DTA_SPECULAR);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    SetStage(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    const BareVertex bare{12, 10, 0, 1};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &bare, D3DFVF_XYZRHW), D3D_OK);
    EXPECT_EQ(PresentedPixel(10, 10), 0x0000FFu);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x444444u);
    EXPECT_EQ(presenter_.Pixel(12, 10), 0x404040u);
}

// D3DTA_SPECULAR reads white on a vertex without a specular colour, while SPECULARENABLE
// adds nothing for it.
TEST_F(ShadingTest, AMissingSpecularReadsWhiteButAddsNothing) {
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_SPECULAR);
    const ColourVertex point{10, 10, 0, 1, 0xFF102030};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &point, FVF_COLOURVERTEX), D3D_OK);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SPECULARENABLE, 1), D3D_OK);
    const ColourVertex added{11, 10, 0, 1, 0xFF102030};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &added, FVF_COLOURVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(10, 10), 0xFFFFFFu);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x102030u);
}


// The demonstration's frame with uniform textures: a flat normal lit head-on gives
// full intensity, so the square shows the colour map; the light's point shows white.
TEST_F(ShadingTest, TwoStageFrameShowsLitColourAndWhitePoint) {
    auto normals = MakeTexture(256, 256, std::vector<std::uint32_t>(256 * 256, 0x808080FF));
    auto colours = MakeTexture(256, 256, std::vector<std::uint32_t>(256 * 256, 0xFF336699));
    const ScreenVertex2 square[4] = {{192, 112, 0, 1, 0x00FFFFFF, 0, 0, 0, 0, 0},
                                     {448, 112, 0, 1, 0x00FFFFFF, 0, 1, 0, 1, 0},
                                     {192, 368, 0, 1, 0x00FFFFFF, 0, 0, 1, 0, 1},
                                     {448, 368, 0, 1, 0x00FFFFFF, 0, 1, 1, 1, 1}};
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(FVF_SCREENVERTEX2), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, normals.Get()), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, colours.Get()), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x008080FF), D3D_OK);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    SetStage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    SetStage(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ScreenVertex2)), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(FVF_SCREENVERTEX), D3D_OK);
    const ScreenVertex light{100, 50, 0, 1, 0xFFFFFFFF, 0, 0, 0};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &light, sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(PresentedPixel(192, 112), 0x336699u);
    EXPECT_EQ(presenter_.Pixel(447, 367), 0x336699u);
    EXPECT_EQ(presenter_.Pixel(320, 240), 0x336699u);
    EXPECT_EQ(presenter_.Pixel(448, 240), 0u);
    EXPECT_EQ(presenter_.Pixel(100, 50), 0xFFFFFFu);
}

}  // namespace
