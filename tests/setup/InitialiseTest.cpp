// Initialise: its calls in order with their arguments, the two capability messages, the
// number of blend stages, the textures, and the bail-out line of each failing step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/ExitStatus.h"
#include "form/frmMain.h"
#include "gfx/ResultCodes.h"
#include "tests/support/FormOnDoubles.h"
#include "tests/support/frmMainTestAccess.h"

namespace {

using Texts = std::vector<std::string>;

// Both texts are compared character for character with the message box call in the log, so
// rewording either message in the form fails the capability cases below.
const char* const NoTextureFormatMessage =
    "Your primary hardware device does not support 32 bit 8888 textures, exiting.";
const char* const NoDotProductMessage =
    "Your Primary Hardware device does not support Dot Product 3 bump-mapping, exiting.";

// Each test gets a fresh form on its own platform double, so recorded calls and requested failures
// never leak from one test into the next. A test first adjusts the platform's state or asks the
// log for a failure, then runs one of the two Initialise helpers, and last reads the log from the
// mark, the captured standard error and the form's members. The order matters, because set-up
// reads the state while it runs.
class InitialiseTest : public testing::Test, public FormOnDoubles {
protected:
    // Pictures are looked up by full path, so the ones provided here lie under the default program
    // folder, /opt/quillmere. A test that moves the folder and still wants set-up to succeed has
    // to provide them again.
    InitialiseTest() { platform.ProvideImages(); }

    // Initialise on a fresh form, with standard error captured.
    bool Initialise() {
        // gtest allows one capture of standard error at a time, so each start must be matched by
        // its Get before the next one. A test that drives a second form starts its own capture
        // only after this helper has returned.
        testing::internal::CaptureStderr();
        const bool result = form.Initialise();
        standardError = testing::internal::GetCapturedStderr();
        return result;
    }
    // Initialise where it must end the process; the status.
    int InitialiseToTheEnd() {
        // The status is empty when Initialise returned instead of ending the process. The
        // expectation then fails, and the -1 gives the caller a value that matches no expected
        // status, without reading an empty optional.
        const auto status = EndStatusOf([this] { form.Initialise(); });
        EXPECT_TRUE(status.has_value());
        return status.value_or(-1);
    }
    CallLog& log() { return platform.log(); }
    // The pointer is followed unchecked, so this may be called only once set-up has made the
    // device; its users assert that Initialise succeeded first. The cast holds because the device
    // comes from the platform double.
    DeviceDouble& Device() { return *static_cast<DeviceDouble*>(frmMainTestAccess::Device(form).Get()); }

    // Set after the base class has built the form and before the constructor's body runs, so
    // whatever making the form logged lies before the mark, and set-up's first call has exactly
    // this index.
    std::size_t mark = log().Size();
    std::string standardError;
};

// The whole sequence is compared at once, so an added, dropped or swapped call fails as surely as
// a wrong argument. Capabilities are asked twice: of the adapter before there is a device, and of
// the device itself as the very last call.
TEST_F(InitialiseTest, MakesItsCallsInOrderWithTheirArguments) {
    // The folder has to change before the pictures are provided again; those from the constructor
    // lie under the old folder, and the first load would not find its file.
    platform.desktop.programFolder = "/srv/demo";
    platform.ProvideImages();
    ASSERT_TRUE(Initialise());
    EXPECT_EQ(standardError, "");
    EXPECT_EQ(log().Texts(mark),
              (Texts{
                  "IDirectXFactory::CreateDirectX8()",
                  "IDirectX8::Direct3DCreate8()",
                  "IDirectXFactory::CreateD3DX8()",
                  "IDirect3D8::CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0x00000000, D3DRTYPE_TEXTURE, "
                  "D3DFMT_A8R8G8B8)",
                  "IDirect3D8::GetDeviceCaps(0, D3DDEVTYPE_HAL)",
                  "IDirect3D8::CreateDevice(0, D3DDEVTYPE_HAL, window, 0x00000020, ptr)",
                  "IDirect3DDevice8::SetVertexShader(0x000001C4)",
                  "IDirect3DDevice8::SetRenderState(D3DRS_LIGHTING, FALSE)",
                  "IDirect3DDevice8::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR)",
                  "IDirect3DDevice8::SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR)",
                  "IDirect3DDevice8::SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE)",
                  "IDirect3DDevice8::SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR)",
                  "IDirect3DDevice8::SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR)",
                  "IDesktop::GetProgramFolder()",
                  "ID3DX8::CreateTextureFromFileEx(device, \"/srv/demo/heightmap.bmp\", 256, 256, 0, "
                  "0x00000000, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0x00000000, "
                  "null, null)",
                  "ID3DX8::CreateTextureFromFileEx(device, \"/srv/demo/texturemap.bmp\", 256, 256, 0, "
                  "0x00000000, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0x00000000, "
                  "null, null)",
                  "ID3DX8::CreateTexture(device, 256, 256, 1, 0x00000000, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)",
                  // The normal map: the height image's top level read, then the normal map's one level written.
                  "IDirect3DTexture8::LockRect(heightmap.bmp, 0, null, 0x00000000)",
                  "IDirect3DTexture8::UnlockRect(heightmap.bmp, 0)",
                  "IDirect3DTexture8::LockRect(blank, 0, null, 0x00000000)",
                  "IDirect3DTexture8::UnlockRect(blank, 0)",
                  "IDirect3DDevice8::GetDeviceCaps()",
              }));
}

TEST_F(InitialiseTest, TheDeviceIsFullScreenOnTheMainWindow) {
    ASSERT_TRUE(Initialise());
    // CreateDevice is set-up's sixth call, hence index 5 after the mark; a call added before it
    // moves this number, and the name check on the next line catches that. The log shows the
    // parameters only as "ptr", so the fields are read from the bytes copied when the call was
    // made.
    const auto params = log().Calls()[mark + 5].BytesAs<D3DPRESENT_PARAMETERS>();
    ASSERT_EQ(log().Calls()[mark + 5].name, "IDirect3D8::CreateDevice");
    EXPECT_EQ(params.BackBufferWidth, 640u);
    EXPECT_EQ(params.BackBufferHeight, 480u);
    // The same display format that CheckDeviceFormat was asked about. If the two drifted apart,
    // the texture check would answer for a mode the device does not run in.
    EXPECT_EQ(params.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(params.BackBufferCount, 1u);
    EXPECT_EQ(params.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(params.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(params.hDeviceWindow, platform.desktop.Window());
    // Zero means full screen, which makes the back buffer's size and format above a display mode
    // rather than the measures of a window.
    EXPECT_EQ(params.Windowed, 0);
    EXPECT_EQ(params.EnableAutoDepthStencil, 0);
    EXPECT_EQ(params.AutoDepthStencilFormat, D3DFMT_UNKNOWN);
    EXPECT_EQ(params.Flags, 0u);
    EXPECT_EQ(params.FullScreen_RefreshRateInHz, D3DPRESENT_RATE_DEFAULT);
    EXPECT_EQ(params.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
}

// The maps are compared whole, so a state that set-up sets in addition fails the test just like a
// wrong value. State that belongs to drawing a frame must therefore not move into set-up
// unnoticed.
TEST_F(InitialiseTest, TheDeviceHoldsOnlyTheFixedState) {
    ASSERT_TRUE(Initialise());
    // The order test sees this value as 0x000001C4; here it is tied to the constant the program
    // declares for its vertices.
    EXPECT_EQ(Device().vertexShader, FVF_SCREENVERTEX);
    EXPECT_EQ(Device().renderStates, (std::map<D3DRENDERSTATETYPE, DWORD>{{D3DRS_LIGHTING, 0},
                                                                          {D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR},
                                                                          {D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR},
                                                                          {D3DRS_ALPHABLENDENABLE, 0}}));
    using Stage = std::pair<DWORD, D3DTEXTURESTAGESTATETYPE>;
    // The key pairs the stage with the state, so the same state on two stages would give two
    // entries. Both entries are for stage 0: set-up leaves the other stages alone.
    EXPECT_EQ(Device().stageStates, (std::map<Stage, DWORD>{{{0, D3DTSS_MAGFILTER}, D3DTEXF_LINEAR},
                                                            {{0, D3DTSS_MINFILTER}, D3DTEXF_LINEAR}}));
}

// The loads ask for 0 levels, which means a full chain: 256, 128, 64, 32, 16, 8, 4, 2 and 1 make
// nine. The normal map is created with one level, so only its full size is ever filled.
TEST_F(InitialiseTest, TheLoadedTexturesHaveAFullChainAndTheNormalMapOneLevel) {
    ASSERT_TRUE(Initialise());
    auto label = [](CountedRef<IDirect3DTexture8>& texture) {
        return static_cast<TextureDouble*>(texture.Get())->Label();
    };
    // A loaded texture carries its file's name as label and one made by CreateTexture carries
    // "blank", so the labels show that no two of the form's members were swapped.
    EXPECT_EQ(label(frmMainTestAccess::HeightMap(form)), "heightmap.bmp");
    EXPECT_EQ(label(frmMainTestAccess::ColourMap(form)), "texturemap.bmp");
    EXPECT_EQ(label(frmMainTestAccess::NormalMap(form)), "blank");
    // This local mark hides the fixture's: GetLevelCount is itself a logged call, and the
    // comparison below must see only these three queries, not set-up's own calls.
    const std::size_t mark = log().Size();
    EXPECT_EQ(frmMainTestAccess::HeightMap(form)->GetLevelCount(), 9u);
    EXPECT_EQ(frmMainTestAccess::ColourMap(form)->GetLevelCount(), 9u);
    EXPECT_EQ(frmMainTestAccess::NormalMap(form)->GetLevelCount(), 1u);
    EXPECT_EQ(log().Texts(mark),
              (Texts{"IDirect3DTexture8::GetLevelCount(heightmap.bmp)",
                     "IDirect3DTexture8::GetLevelCount(texturemap.bmp)", "IDirect3DTexture8::GetLevelCount(blank)"}));
}

// One way for the hardware to be refused: the two answers the adapter gives, the message the user
// must see, and the query that must be the last one before that message.
struct CapabilityCase {
    const char* name;
    HRESULT textureFormatCheck;
    DWORD textureOpCaps;
    const char* message;
    const char* lastQuery;
};

// The parameter interface is mixed in because the fixture already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class CapabilityTest : public InitialiseTest, public testing::WithParamInterface<CapabilityCase> {};

// Any answer but D3D_OK fails the format check, positive ones too.
INSTANTIATE_TEST_SUITE_P(
    Initialise, CapabilityTest,
    testing::Values(CapabilityCase{"NoTextureFormat", D3DERR_NOTAVAILABLE, D3DTEXOPCAPS_DOTPRODUCT3,
                                   NoTextureFormatMessage,
                                   "IDirect3D8::CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0x00000000, "
                                   "D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8)"},
                    CapabilityCase{"PositiveFormatAnswer", 1, D3DTEXOPCAPS_DOTPRODUCT3, NoTextureFormatMessage,
                                   "IDirect3D8::CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0x00000000, "
                                   "D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8)"},
                    CapabilityCase{"NoDotProduct", D3D_OK, D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_ADD,
                                   NoDotProductMessage, "IDirect3D8::GetDeviceCaps(0, D3DDEVTYPE_HAL)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Initialise ends the process from within, so control never comes back to the form's own clean-up.
// The references taken so far must still be held when the end is reached.
TEST_P(CapabilityTest, TellsTheUserAndEndsWithoutReleasingAnything) {
    platform.state.caps.textureFormatCheck = GetParam().textureFormatCheck;
    platform.state.caps.textureOpCaps = GetParam().textureOpCaps;
    // The message box is the only report of a refusal; a line on standard error as well would tell
    // the same thing twice.
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitialiseToTheEnd(), ExitUnsupportedHardware);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const Texts calls = log().Texts(mark);
    // Comparing exactly the last four calls shows that nothing comes between the refusing query
    // and the message, and nothing after ExitProcess. There are always enough calls: the earliest
    // refusal comes at the fourth, followed by three more.
    const Texts ending(calls.end() - 4, calls.end());
    EXPECT_EQ(ending, (Texts{GetParam().lastQuery,
                             "IDesktop::MessageBox(window, " + Str(GetParam().message) + ", \"Quillmere\")",
                             "IDesktop::DestroyWindow(window)", "IDesktop::ExitProcess(2)"}));
    // The refusal must come before the device exists, so the message is not shown behind a
    // full-screen mode.
    EXPECT_EQ(log().CountOf("IDirect3D8::CreateDevice"), 0u);
    EXPECT_EQ(log().CountOf("IDesktop::MessageBox"), 1u);
    // The search is for a part of the name, so a Release on any interface is caught, whichever
    // object it belongs to.
    for (const std::string& call : calls) EXPECT_EQ(call.find("::Release"), std::string::npos) << call;
    EXPECT_TRUE(frmMainTestAccess::DxRoot(form));
    EXPECT_TRUE(frmMainTestAccess::Direct3D(form));
    EXPECT_TRUE(frmMainTestAccess::TextureTool(form));
}

// Both capabilities are missing here, yet one message appears: the format check comes first and
// ends the process before the adapter's capabilities are read.
TEST_F(InitialiseTest, WithoutTheFormatTheDotProductIsNeverAsked) {
    platform.state.caps.textureFormatCheck = D3DERR_NOTAVAILABLE;
    platform.state.caps.textureOpCaps = 0;
    EXPECT_EQ(InitialiseToTheEnd(), ExitUnsupportedHardware);
    EXPECT_EQ(log().CountOf("IDirect3D8::GetDeviceCaps"), 0u);
    EXPECT_EQ(log().Texts(0, "IDesktop::MessageBox").size(), 1u);
}

// The texture count is there to be varied against the stage count: one stage with eight textures
// and eight stages with one texture must give opposite answers, both following the stages.
struct StagesCase {
    const char* name;
    DWORD maxTextureBlendStages;
    DWORD maxSimultaneousTextures;
    Boolean twoStage;
};

class BlendStagesTest : public InitialiseTest, public testing::WithParamInterface<StagesCase> {};

// Compared as a signed number: a count with the top bit set reads as negative. Only the
// blend stages count; how many textures one pass can bind plays no part.
INSTANTIATE_TEST_SUITE_P(Initialise, BlendStagesTest,
                         testing::Values(StagesCase{"NoStage", 0, 0, BooleanFalse},
                                         StagesCase{"OneStage", 1, 1, BooleanFalse},
                                         StagesCase{"TwoStages", 2, 2, BooleanTrue},
                                         StagesCase{"EightStages", 8, 8, BooleanTrue},
                                         StagesCase{"TopBitSet", 0x80000000u, 8, BooleanFalse},
                                         StagesCase{"OneStageEightTextures", 1, 8, BooleanFalse},
                                         StagesCase{"EightStagesOneTexture", 8, 1, BooleanTrue}),
                         [](const auto& info) { return std::string(info.param.name); });

// The limit is two: 1 gives BooleanFalse and 2 gives BooleanTrue, while 0x80000000 reads as
// -2147483648 and so falls below it. A low count is no refusal either, since Initialise must
// succeed in each case, even with no stage at all.
TEST_P(BlendStagesTest, TwoStagesOrMoreChooseTheTwoStageSetUp) {
    platform.state.caps.maxTextureBlendStages = GetParam().maxTextureBlendStages;
    platform.state.caps.maxSimultaneousTextures = GetParam().maxSimultaneousTextures;
    ASSERT_TRUE(Initialise());
    EXPECT_EQ(frmMainTestAccess::TwoStage(form), GetParam().twoStage);
}

// The height map is loaded first, so it exists when the colour map is the missing one and not when
// it is missing itself; heightMapMade records that.
struct MissingImageCase {
    const char* name;
    const char* missingFile;
    bool heightMapMade;
};

class MissingImageTest : public InitialiseTest, public testing::WithParamInterface<MissingImageCase> {};

// The lambda turns each case's name into the end of the test's name, as in TheTest/HeightMap.
// gtest wants these names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Initialise, MissingImageTest,
                         testing::Values(MissingImageCase{"HeightMap", "heightmap.bmp", false},
                                         MissingImageCase{"ColourMap", "texturemap.bmp", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder name may hold any byte but the separator; the report must stay one line.
TEST_F(InitialiseTest, ControlCharactersOfThePathAreEscapedInTheLine) {
    // No picture lies under this folder, so the first load fails and brings the path into the
    // report. Newline and tab come out as \n and \t, while 0x1B and 0x7F, having no short form,
    // come out as \x1B and \x7F. In the literal the bracket ends the first hex escape, as it is no
    // hex digit.
    platform.desktop.programFolder = std::string("/opt/two\nlines\tand\x1B[31mred\x7F");
    EXPECT_FALSE(Initialise());
    EXPECT_EQ(standardError,
              "quillmere: set-up failed: /opt/two\\nlines\\tand\\x1B[31mred\\x7F/heightmap.bmp: 0x88760B59 "
              "(D3DXERR_INVALIDDATA): no such file\n");
}

// The device is made before any picture is read, so a failed load leaves a form that holds a
// device and whatever was loaded earlier. The normal map needs the height image and comes after
// both loads, so it is missing in either case.
TEST_P(MissingImageTest, FailsAfterTheDeviceExistsWithTheFileInTheLine) {
    const std::string path = "/opt/quillmere/" + std::string(GetParam().missingFile);
    platform.state.images.erase(path);
    EXPECT_FALSE(Initialise());
    EXPECT_EQ(standardError,
              "quillmere: set-up failed: " + path + ": 0x88760B59 (D3DXERR_INVALIDDATA): no such file\n");
    EXPECT_TRUE(frmMainTestAccess::Device(form));
    EXPECT_EQ(static_cast<bool>(frmMainTestAccess::HeightMap(form)), GetParam().heightMapMade);
    EXPECT_FALSE(frmMainTestAccess::ColourMap(form));
    EXPECT_FALSE(frmMainTestAccess::NormalMap(form));
    EXPECT_EQ(log().CountOf("IDesktop::MessageBox"), 0u);
}

// Only relative names are left among the pictures, so a form that fell back on the bare file name,
// or on one starting with "./", would find one and keep a height map. Set-up must ask under the
// program folder alone.
TEST_F(InitialiseTest, AnImageInTheCurrentDirectoryIsNotFound) {
    platform.state.images.clear();
    platform.state.images["heightmap.bmp"] = std::vector<std::uint8_t>(ImageBytes, 0x80);
    platform.state.images["./heightmap.bmp"] = std::vector<std::uint8_t>(ImageBytes, 0x80);
    EXPECT_FALSE(Initialise());
    EXPECT_FALSE(frmMainTestAccess::HeightMap(form));
}

// The Direct3D object's and the device's words for a refusal follow the code of the call
// that met it.
TEST_F(InitialiseTest, TheWordsForARefusalFollowItsCode) {
    // The cause is only text held ready by the double; the failure itself is asked for on the next
    // line. The report is then the call, the code and these words, in that order.
    platform.state.direct3DFailureCause = "a windowed device, which is not offered";
    log().FailOperation("IDirect3D8::CreateDevice", D3DERR_NOTAVAILABLE);
    EXPECT_FALSE(Initialise());
    EXPECT_EQ(standardError,
              "quillmere: set-up failed: IDirect3D8::CreateDevice: 0x8876086A (D3DERR_NOTAVAILABLE): a windowed "
              "device, which is not offered\n");

    // The fixture's form has already been through a failed set-up, so the device's refusal is
    // tried on a second form with a platform and log of its own.
    FormOnDoubles refusingDevice;
    refusingDevice.platform.ProvideImages();
    refusingDevice.platform.state.deviceFailureCause = "an unknown render state";
    // The second SetRenderState is the one for D3DRS_SRCBLEND. The line names just the operation,
    // so the words after the code are what tells the reader more.
    refusingDevice.platform.log().FailOperation("IDirect3DDevice8::SetRenderState", D3DERR_INVALIDCALL, 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(refusingDevice.form.Initialise());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillmere: set-up failed: IDirect3DDevice8::SetRenderState: 0x8876086C (D3DERR_INVALIDCALL): an "
              "unknown render state\n");
}

// The desktop's words for its latest failure follow the code of an error that has no
// cause of its own; a picture's cause, the texture tool's, is never overruled by them.
TEST_F(InitialiseTest, TheDesktopsWordsFollowTheCodeOfAnErrorWithoutACause) {
    // Failing GetProgramFolder gives an error that brings no cause, which leaves room for the
    // desktop's words at the end of the line.
    platform.desktop.failureCause = "the desktop's words";
    log().FailOperation("IDesktop::GetProgramFolder", E_FAIL);
    EXPECT_FALSE(Initialise());
    EXPECT_EQ(standardError,
              "quillmere: set-up failed: IDesktop::GetProgramFolder: 0x80004005 (E_FAIL): the "
              "desktop's words\n");

    // No pictures are provided for this form, so its height map is missing and the error carries
    // "no such file". The desktop's words are set as well and must not replace it.
    FormOnDoubles missingPicture;
    missingPicture.platform.desktop.failureCause = "the desktop's words";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(missingPicture.form.Initialise());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillmere: set-up failed: /opt/quillmere/heightmap.bmp: 0x88760B59 (D3DXERR_INVALIDDATA): no such "
              "file\n");
}

// The occurrence picks one call among several of the same name: 4 for SetRenderState is the last
// of the four states, and 2 for CreateTextureFromFileEx is the colour map.
struct FailingStepCase {
    const char* name;
    const char* operation;
    std::size_t occurrence;
    HRESULT code;
    const char* reported;  // what the line names, and the code
};

class FailingStepTest : public InitialiseTest, public testing::WithParamInterface<FailingStepCase> {};

// The rows follow the order of set-up. A failed picture is reported by its path, not by the
// operation. CheckDeviceFormat and the texture locks have no row, because a failure there takes
// another way: the first ends the process with a message, the others are absorbed by the normal
// map.
INSTANTIATE_TEST_SUITE_P(
    Initialise, FailingStepTest,
    testing::Values(FailingStepCase{"Root", "IDirectXFactory::CreateDirectX8", 1, E_OUTOFMEMORY,
                                    "IDirectXFactory::CreateDirectX8: 0x8007000E (E_OUTOFMEMORY)"},
                    FailingStepCase{"Direct3D", "IDirectX8::Direct3DCreate8", 1, E_FAIL,
                                    "IDirectX8::Direct3DCreate8: 0x80004005 (E_FAIL)"},
                    FailingStepCase{"TextureTool", "IDirectXFactory::CreateD3DX8", 1, E_FAIL,
                                    "IDirectXFactory::CreateD3DX8: 0x80004005 (E_FAIL)"},
                    FailingStepCase{"AdapterCaps", "IDirect3D8::GetDeviceCaps", 1, D3DERR_INVALIDCALL,
                                    "IDirect3D8::GetDeviceCaps: 0x8876086C (D3DERR_INVALIDCALL)"},
                    FailingStepCase{"Device", "IDirect3D8::CreateDevice", 1, D3DERR_NOTAVAILABLE,
                                    "IDirect3D8::CreateDevice: 0x8876086A (D3DERR_NOTAVAILABLE)"},
                    FailingStepCase{"VertexFormat", "IDirect3DDevice8::SetVertexShader", 1, D3DERR_INVALIDCALL,
                                    "IDirect3DDevice8::SetVertexShader: 0x8876086C (D3DERR_INVALIDCALL)"},
                    FailingStepCase{"LastRenderState", "IDirect3DDevice8::SetRenderState", 4, D3DERR_INVALIDCALL,
                                    "IDirect3DDevice8::SetRenderState: 0x8876086C (D3DERR_INVALIDCALL)"},
                    FailingStepCase{"StageState", "IDirect3DDevice8::SetTextureStageState", 2, D3DERR_INVALIDCALL,
                                    "IDirect3DDevice8::SetTextureStageState: 0x8876086C (D3DERR_INVALIDCALL)"},
                    FailingStepCase{"ProgramFolder", "IDesktop::GetProgramFolder", 1, E_FAIL,
                                    "IDesktop::GetProgramFolder: 0x80004005 (E_FAIL)"},
                    FailingStepCase{"ProgramPathTooLong", "IDesktop::GetProgramFolder", 1,
                                    HRESULT_ERROR_FILENAME_EXCED_RANGE,
                                    "IDesktop::GetProgramFolder: 0x800700CE (ERROR_FILENAME_EXCED_RANGE): path longer "
                                    "than the system allows"},
                    FailingStepCase{"ColourMapRefused", "ID3DX8::CreateTextureFromFileEx", 2, D3DERR_OUTOFVIDEOMEMORY,
                                    "/opt/quillmere/texturemap.bmp: 0x8876017C (D3DERR_OUTOFVIDEOMEMORY)"},
                    FailingStepCase{"NormalMap", "ID3DX8::CreateTexture", 1, E_OUTOFMEMORY,
                                    "ID3DX8::CreateTexture: 0x8007000E (E_OUTOFMEMORY)"},
                    FailingStepCase{"DeviceCaps", "IDirect3DDevice8::GetDeviceCaps", 1, D3DERR_DEVICELOST,
                                    "IDirect3DDevice8::GetDeviceCaps: 0x88760868 (D3DERR_DEVICELOST)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failing call is still recorded, so it must be the last entry in the log; any later entry would
// mean that set-up went on after the failure.
TEST_P(FailingStepTest, ReturnsFalseAtOnceWithOneLineNamingTheStep) {
    log().FailOperation(GetParam().operation, GetParam().code, GetParam().occurrence);
    EXPECT_FALSE(Initialise());
    EXPECT_EQ(standardError, std::string("quillmere: set-up failed: ") + GetParam().reported + "\n");
    // Nothing after the failing call.
    EXPECT_EQ(log().Calls().back().name, GetParam().operation);
    // The message box is kept for hardware that cannot run the program; an ordinary failure is
    // told on standard error alone.
    EXPECT_EQ(log().CountOf("IDesktop::MessageBox"), 0u);
}

// The first LockRect, on the height image, fails. Set-up still returns true, its line speaks of
// the relief instead of a failed set-up, and the device's capabilities are read afterwards, which
// shows that it ran to its end.
TEST_F(InitialiseTest, AFailureInsideTheNormalMapDoesNotStopSetUpButSaysWhy) {
    log().FailOperation("IDirect3DTexture8::LockRect", D3DERR_INVALIDCALL);
    EXPECT_TRUE(Initialise());
    EXPECT_EQ(standardError,
              "quillmere: the relief could not be made: IDirect3DTexture8::LockRect failed: 0x8876086C "
              "(D3DERR_INVALIDCALL)\n");
    EXPECT_EQ(log().Calls().back().name, "IDirect3DDevice8::GetDeviceCaps");
}

// Every call set-up makes, failed in turn: set-up never goes on past it silently, and
// the form is left in a state its teardown copes with.
TEST(InitialiseEveryCall, FailingAnyCallEndsSetUpWithItsReport) {
    // Counted in a clean run rather than written down, so the loop follows set-up when calls are
    // added. With the sequence listed in the order test it comes to 22.
    std::size_t calls = 0;
    {
        FormOnDoubles run;
        TestPlatform& platform = run.platform;
        frmMain& form = run.form;
        platform.ProvideImages();
        // Starts the count at set-up itself, so that call 1 is Initialise's first call whatever
        // making the form has logged.
        platform.log().StartCounting();
        const std::size_t mark = platform.log().Size();
        ASSERT_TRUE(form.Initialise());
        calls = platform.log().Size() - mark;
    }
    for (std::size_t n = 1; n <= calls; ++n) {
        // A new form and log for each n, destroyed at the end of the pass. That destruction is
        // part of the test: it releases a form that stopped after any number of steps.
        FormOnDoubles run;
        TestPlatform& platform = run.platform;
        frmMain& form = run.form;
        platform.ProvideImages();
        platform.log().StartCounting();
        const std::size_t mark = platform.log().Size();
        // The failure is spent when it strikes, so the releases in the destructors at the end of
        // the pass are not failed in turn.
        platform.log().FailCall(n, E_FAIL);

        testing::internal::CaptureStderr();
        bool result = false;
        // If Initialise ends the process, the assignment never happens: result keeps its false and
        // the status holds the exit code. Otherwise the status is empty and result tells the
        // outcome.
        const auto status = EndStatusOf([&] { result = form.Initialise(); });
        const std::string standardError = testing::internal::GetCapturedStderr();

        // Calls are counted from 1 but stored from 0, hence the -1. For n = 4 this is the entry at
        // mark + 3, CheckDeviceFormat.
        const RecordedCall& failed = platform.log().Calls()[mark + n - 1];
        SCOPED_TRACE(failed.Text());
        if (failed.name == "IDirect3D8::CheckDeviceFormat") {
            // A failure answer there is the hardware's refusal.
            EXPECT_EQ(status, ExitUnsupportedHardware);
        } else if (failed.name.starts_with("IDirect3DTexture8::")) {
            // Inside the normal map, which absorbs its own failures.
            EXPECT_FALSE(status.has_value());
            // These are the four lock and unlock calls: the program can run without its relief, so
            // a failure there must not stop set-up.
            EXPECT_TRUE(result);
        } else {
            // All other calls share one rule: no end of the process, false as the result, one
            // report and no further call. The double gives no cause here, so the line ends right
            // after the code; the exact step named is checked by the table of failing steps.
            EXPECT_FALSE(status.has_value());
            EXPECT_FALSE(result);
            EXPECT_TRUE(standardError.starts_with("quillmere: set-up failed: ")) << standardError;
            EXPECT_TRUE(standardError.ends_with(": 0x80004005 (E_FAIL)\n")) << standardError;
            EXPECT_EQ(platform.log().Calls().back().name, failed.name);
        }
    }
}

}  // namespace
