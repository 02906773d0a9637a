// One frame on the recording device: the exact call sequence of the two-stage and the
// one-stage set-up, the texture factor of the first frame, the vertices handed over, and
// a failure at each call ending the frame there with that call's code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ResultError.h"
#include "tests/scene/SceneFixture.h"

namespace {

using Access = frmMainTestAccess;

// A form ready to draw: device, both textures, geometry, and the light after its first
// step. The log names the member arrays so that the draws show what they were given.
struct FrameForm : SceneForm {
    // Ends with the form set up but no frame drawn, so a test's first Render starts from a known
    // state. The raw device pointer is kept beside the form's own reference so that tests can read
    // what the double recorded.
    explicit FrameForm(bool twoStage) {
        device = new DeviceDouble(platform.state);
        *Access::Device(form).Receive() = device;
        *Access::NormalMap(form).Receive() = new TextureDouble(platform.state, "NormalMap", 256, 256, 1);
        *Access::ColourMap(form).Receive() = new TextureDouble(platform.state, "ColourMap", 256, 256, 0);
        Access::TwoStage(form) = twoStage ? BooleanTrue : BooleanFalse;
        EXPECT_TRUE(Access::InitialiseGeometry(form));
        // The light has to take one step before drawing, as the texture factor is encoded from its
        // direction. The 0x0080CFE3 in both expected frames belongs to this first step from angle
        // 0.
        float angle = 0.0f;
        Access::AdvanceLight(form, angle);
        log().Name(Access::QuadVerts(form), "QuadVerts");
        log().Name(Access::QuadVerts2(form), "QuadVerts2");
        log().Name(&Access::LightMarker(form), "LightMarker");
        // Taken last, so that FrameCalls leaves out whatever the set-up above has logged.
        mark = log().Size();
    }

    std::vector<std::string> FrameCalls() const { return platform.state.log.Texts(mark); }

    DeviceDouble* device = nullptr;
    std::size_t mark = 0;
};

// The first vertex format set is replaced before anything is drawn, yet it is part of the expected
// sequence. Format 0x2C4 carries two sets of texture coordinates against one in 0x1C4, which makes
// the quad's stride 40 bytes instead of the marker's 32. In the texture factor, red 0x80 is a zero
// x, since 0 * 127 + 128 = 128, and the top byte is the zero height.
const std::vector<std::string> TwoStageFrame = {
    "IDirect3DDevice8::Clear(0, null, 0x00000001, 0x00000000, 1, 0)",
    "IDirect3DDevice8::BeginScene()",
    "IDirect3DDevice8::SetVertexShader(0x000001C4)",
    "IDirect3DDevice8::SetVertexShader(0x000002C4)",
    "IDirect3DDevice8::SetTexture(0, NormalMap)",
    "IDirect3DDevice8::SetTexture(1, ColourMap)",
    "IDirect3DDevice8::SetRenderState(D3DRS_TEXTUREFACTOR, 0x0080CFE3)",
    "IDirect3DDevice8::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE)",
    "IDirect3DDevice8::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3)",
    "IDirect3DDevice8::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR)",
    "IDirect3DDevice8::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE)",
    "IDirect3DDevice8::SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT)",
    "IDirect3DDevice8::SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE)",
    "IDirect3DDevice8::DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, QuadVerts2, 40)",
    "IDirect3DDevice8::SetTexture(0, null)",
    "IDirect3DDevice8::SetTexture(1, null)",
    "IDirect3DDevice8::SetVertexShader(0x000001C4)",
    "IDirect3DDevice8::DrawPrimitiveUP(D3DPT_POINTLIST, 1, LightMarker, 32)",
    "IDirect3DDevice8::EndScene()",
    "IDirect3DDevice8::Present(null, null, null, null)",
};

// Here the normal map is bound after the stage states rather than before them, and the quad comes
// from QuadVerts with the 32-byte vertex. Stage 1 gets no texture and no state, but it is still
// unbound at the end as in the two-stage frame.
const std::vector<std::string> OneStageFrame = {
    "IDirect3DDevice8::Clear(0, null, 0x00000001, 0x00000000, 1, 0)",
    "IDirect3DDevice8::BeginScene()",
    "IDirect3DDevice8::SetVertexShader(0x000001C4)",
    "IDirect3DDevice8::SetVertexShader(0x000001C4)",
    "IDirect3DDevice8::SetRenderState(D3DRS_TEXTUREFACTOR, 0x0080CFE3)",
    "IDirect3DDevice8::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE)",
    "IDirect3DDevice8::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3)",
    "IDirect3DDevice8::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR)",
    "IDirect3DDevice8::SetTexture(0, NormalMap)",
    "IDirect3DDevice8::DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, QuadVerts, 32)",
    "IDirect3DDevice8::SetTexture(0, null)",
    "IDirect3DDevice8::SetTexture(1, null)",
    "IDirect3DDevice8::SetVertexShader(0x000001C4)",
    "IDirect3DDevice8::DrawPrimitiveUP(D3DPT_POINTLIST, 1, LightMarker, 32)",
    "IDirect3DDevice8::EndScene()",
    "IDirect3DDevice8::Present(null, null, null, null)",
};

TEST(Render, TwoStageFrameIsExactlyItsTwentyCalls) {
    FrameForm frame(true);
    frame.form.Render();
    EXPECT_EQ(frame.FrameCalls(), TwoStageFrame);
}

TEST(Render, OneStageFrameIsExactlyItsSixteenCallsAndNeverSetsStageOne) {
    FrameForm frame(false);
    frame.form.Render();
    EXPECT_EQ(frame.FrameCalls(), OneStageFrame);
    // The device's map is keyed by stage and state and is not cut at mark, so this also covers the
    // set-up before the frame.
    EXPECT_EQ(frame.device->stageStates.count({1, D3DTSS_COLOROP}), 0u);
}

TEST(Render, EveryFrameUnbindsBothStagesAndLeavesTheScreenVertexFormat) {
    for (const bool twoStage : {true, false}) {
        SCOPED_TRACE(twoStage);
        FrameForm frame(twoStage);
        frame.form.Render();
        // The second frame starts from the state the first one left behind, not from a fresh
        // device.
        frame.form.Render();
        EXPECT_EQ(frame.device->textures[0], nullptr);
        EXPECT_EQ(frame.device->textures[1], nullptr);
        EXPECT_EQ(frame.device->vertexShader, FVF_SCREENVERTEX);
        // Three format changes a frame in either set-up, times two frames.
        EXPECT_EQ(frame.platform.state.log.CountOf("IDirect3DDevice8::SetVertexShader"), 6u);
    }
}

TEST(Render, DrawsHandTheDeviceTheMemberArraysAsTheyStand) {
    FrameForm frame(true);
    frame.form.Render();
    // These point into the log's own records, so no further device call should be made while they
    // are in use.
    std::vector<const RecordedCall*> draws;
    for (const RecordedCall& call : frame.platform.state.log.Calls()) {
        if (call.name == "IDirect3DDevice8::DrawPrimitiveUP") draws.push_back(&call);
    }
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->pointers.at(0), static_cast<const void*>(Access::QuadVerts2(frame.form)));
    // A strip of two triangles takes four vertices: 4 * 40 = 160 bytes.
    EXPECT_EQ(draws[0]->bytes.size(), sizeof(ScreenVertex2) * 4);
    EXPECT_EQ(draws[1]->pointers.at(0), static_cast<const void*>(&Access::LightMarker(frame.form)));
    const auto marker = draws[1]->BytesAs<ScreenVertex>();
    EXPECT_EQ(marker.x, Access::LightMarker(frame.form).x);
    EXPECT_EQ(marker.diffuse, 0xFFFFFFFFu);
}

TEST(Render, TextureFactorAlphaIsZeroInEveryFrame) {
    FrameForm frame(false);
    // Carries on from the angle at which the constructor's single step left the light.
    float angle = 0.05f;
    for (int call = 0; call < 400; ++call) {
        Access::AdvanceLight(frame.form, angle);
        frame.form.Render();
        // An assertion rather than an expectation, so a fault stops at its first frame, with the
        // angle printed, instead of repeating up to 400 times.
        ASSERT_EQ(frame.device->renderStates.at(D3DRS_TEXTUREFACTOR) >> 24, 0u) << angle;
        ASSERT_EQ(frame.device->renderStates.at(D3DRS_TEXTUREFACTOR),
                  Access::EncodeVector(Access::LightDir(frame.form), 0.0f));
        // 0.9 degrees a frame in all, so that the light goes round the whole circle.
        angle += 0.85f;
    }
}

struct FailureCase {
    bool twoStage;
    std::size_t failingCall;  // counted from 1 within the frame
};

class FailingCall : public testing::TestWithParam<FailureCase> {};

TEST_P(FailingCall, EndsTheFrameThereWithItsCode) {
    const FailureCase& c = GetParam();
    const std::vector<std::string>& sequence = c.twoStage ? TwoStageFrame : OneStageFrame;
    FrameForm frame(c.twoStage);
    // Each position gets a code of its own, 0x8876F001 for call 1 and 0x8876F014 for call 20, so a
    // matching code shows which call it came from. The high bit makes it a failing HRESULT.
    const HRESULT code = static_cast<HRESULT>(0x8876F000u + c.failingCall);
    // Counting starts only after the form is built; otherwise set-up calls would shift the numbers
    // and the wrong call would fail.
    frame.log().StartCounting();
    frame.log().FailCall(c.failingCall, code);

    try {
        frame.form.Render();
        FAIL() << "the frame went on past its failing call";
    } catch (const ResultError& error) {
        EXPECT_EQ(error.Code(), code);
        // Calls count from 1 and the vector from 0. The operation is the logged text up to its
        // bracket, so call 1 gives IDirect3DDevice8::Clear.
        const std::string& failed = sequence[c.failingCall - 1];
        EXPECT_EQ(error.Operation(), failed.substr(0, failed.find('(')));
    }
    // The failing call is logged too, so the first failingCall entries are expected and nothing
    // after them. With call 3 failing, the frame is Clear, BeginScene and SetVertexShader, with no
    // EndScene or Present to follow.
    const std::vector<std::string> made(sequence.begin(), sequence.begin() + c.failingCall);
    EXPECT_EQ(frame.FrameCalls(), made);
}

// The counts come from the expected lists, 20 + 16 = 36 cases now, so a call added to a list gets
// its failure case as well.
std::vector<FailureCase> EveryCallOfBothFrames() {
    std::vector<FailureCase> cases;
    for (std::size_t call = 1; call <= TwoStageFrame.size(); ++call) cases.push_back({true, call});
    for (std::size_t call = 1; call <= OneStageFrame.size(); ++call) cases.push_back({false, call});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Render, FailingCall, testing::ValuesIn(EveryCallOfBothFrames()),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             // The set-up's name keeps the two runs of numbers apart, as in
                             // TwoStageCall3 and OneStageCall3; test names have to be unique
                             // within the suite.
                             return std::string(info.param.twoStage ? "TwoStage" : "OneStage") + "Call" +
                                    std::to_string(info.param.failingCall);
                         });

}  // namespace
