// The root object and the Direct3D object: options, format checks, capabilities and
// the device creations that are refused.
#include <string>

#include "tests/platform/softgpu/SoftDeviceFixture.h"

namespace {

// Builds the root object and, from it, the Direct3D object, then checks what they accept, what
// they report and what they refuse. Most checks come in pairs: a call's result code, then the
// words GetFailureCause gives for it on the same object, which must be read before another call on
// that object replaces them. A successful call leaves the words empty. Format checks and device
// creations run from tables, whose rows start from arguments that would be accepted and spoil one
// thing, so that the words can be tied to one cause. The presenter and its source are members
// because the objects under test are created over them.
class SetupTest : public ::testing::Test {
protected:
    // The order is fixed: the Direct3D object can only be asked of a root that exists. A fatal
    // failure here keeps the test body from running, so tests may use both references without
    // checking them.
    void SetUp() override {
        ASSERT_EQ(CreateSoftDirectX8(&source_, SoftDeviceOptions{}, root_.Receive()), D3D_OK);
        ASSERT_EQ(root_->Direct3DCreate8(direct3D_.Receive()), D3D_OK);
    }

    // Members are built in this order and destroyed in reverse. The presenter must come before the
    // source that is constructed from it, and the two object references come last so that they go
    // before the source does.
    MemoryPresenter presenter_;
    // The source is tied to TestWindow(), the window the device creations name; the
    // WindowWithoutPresenter row passes a different one to be refused.
    MemoryPresenterSource source_{presenter_, TestWindow()};
    CountedRef<IDirectX8> root_;
    CountedRef<IDirect3D8> direct3D_;
};

TEST_F(SetupTest, RootRefusesBadOptionsAndArguments) {
    MemoryPresenter presenter;
    MemoryPresenterSource source(presenter);
    // Neither count is a usable number of stages: 0 is none at all, and 9 is one more than the 8
    // that the capabilities report. A count of 1 is accepted in DeviceReportsTheChosenStageCount.
    for (UINT stages : {0u, 9u}) {
        // A non-null marker that is never dereferenced. It shows that a refused call writes null
        // to the caller's pointer, which a pointer starting as null could not show.
        IDirectX8* root = reinterpret_cast<IDirectX8*>(1);
        EXPECT_EQ(CreateSoftDirectX8(&source, SoftDeviceOptions{stages}, &root), E_INVALIDARG);
        EXPECT_EQ(root, nullptr);
    }
    IDirectX8* root = nullptr;
    // A missing source or a missing place for the result is D3DERR_INVALIDCALL, whereas the bad
    // stage counts above are E_INVALIDARG.
    EXPECT_EQ(CreateSoftDirectX8(nullptr, SoftDeviceOptions{}, &root), D3DERR_INVALIDCALL);
    EXPECT_EQ(CreateSoftDirectX8(&source, SoftDeviceOptions{}, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(root_->Direct3DCreate8(nullptr), D3DERR_INVALIDCALL);
    std::string cause;
    ASSERT_EQ(root_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "no place for the Direct3D object");
    CountedRef<IDirect3D8> another;
    // The same root gives out a second Direct3D object while the fixture still holds the first,
    // and this success clears the words that the refused call left.
    ASSERT_EQ(root_->Direct3DCreate8(another.Receive()), D3D_OK);
    ASSERT_EQ(root_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "");
}

struct FormatCase {
    const char* name;
    UINT adapter;
    D3DDEVTYPE type;
    D3DFORMAT adapterFormat;
    DWORD usage;
    D3DRESOURCETYPE resource;
    D3DFORMAT format;
    // D3DERR_NOTAVAILABLE answers a request that makes sense but is not offered;
    // D3DERR_INVALIDCALL answers one that is wrong in itself, such as an adapter that does not
    // exist.
    HRESULT expected;
    const char* words;  // the Direct3D object's words for its answer
};

class CheckDeviceFormatTest : public SetupTest, public ::testing::WithParamInterface<FormatCase> {};

// The words are checked for accepted formats too, where they must be empty.
TEST_P(CheckDeviceFormatTest, AnswersForTexturesOfTheDisplayMode) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(direct3D_->CheckDeviceFormat(c.adapter, c.type, c.adapterFormat, c.usage, c.resource, c.format),
              c.expected);
    // Starts as something other than the expected text, so a successful check has to overwrite it
    // with an empty string to pass.
    std::string cause = "stale";
    ASSERT_EQ(direct3D_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, c.words);
}

// The Argb row is the accepted pattern, and each other row changes one argument of it. OtherMode,
// for example, keeps the A8R8G8B8 texture and changes only the display mode to R5G6B5, so the
// words must blame the mode and not the texture format.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckDeviceFormatTest,
    ::testing::Values(
        FormatCase{"Argb", 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK, ""},
        FormatCase{"Xrgb", 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, D3D_OK, ""},
        FormatCase{"SixteenBit", 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5,
                   D3DERR_NOTAVAILABLE, "a texture format other than A8R8G8B8 and X8R8G8B8"},
        FormatCase{"Palette", 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE,
                   "a texture format other than A8R8G8B8 and X8R8G8B8"},
        FormatCase{"OtherMode", 0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8,
                   D3DERR_NOTAVAILABLE, "a display mode other than X8R8G8B8"},
        FormatCase{"RenderTarget", 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                   D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE, "a resource other than a plain texture"},
        FormatCase{"CubeTexture", 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8,
                   D3DERR_NOTAVAILABLE, "a resource other than a plain texture"},
        FormatCase{"ReferenceDevice", 0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8,
                   D3DERR_NOTAVAILABLE, "a reference or software device, which is not offered"},
        FormatCase{"UnknownMode", 0, D3DDEVTYPE_HAL, D3DFMT_UNKNOWN, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8,
                   D3DERR_INVALIDCALL, "no adapter format"},
        FormatCase{"SecondAdapter", 1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8,
                   D3DERR_INVALIDCALL, "an adapter beyond the one there is"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fields compared whole fail as soon as a capability is added or lost. Fields that are masked
// first pin down just the named bits and leave the rest free.
TEST_F(SetupTest, CapsReportWhatTheDeviceDoes) {
    D3DCAPS8 caps{};
    ASSERT_EQ(direct3D_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // Every operation but the bump-environment pair, 26 in all.
    EXPECT_EQ(caps.TextureOpCaps, 0x03FFFFFFu & ~(D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE));
    EXPECT_EQ(caps.TextureOpCaps & 0x800000u, 0x800000u);
    EXPECT_EQ(caps.TextureOpCaps & D3DTEXOPCAPS_LERP, D3DTEXOPCAPS_LERP);
    EXPECT_EQ(caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP, D3DPMISCCAPS_TSSARGTEMP);
    // The fixture's root was made with default options, so 8 is the default stage count; a root
    // made with another count reports that instead.
    EXPECT_EQ(caps.MaxTextureBlendStages, 8u);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
    // The mask leaves out the other bits of this field, such as D3DPMISCCAPS_TSSARGTEMP checked
    // above, and all three cull modes must then be present together.
    EXPECT_EQ(caps.PrimitiveMiscCaps & (D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW),
              D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW);
    EXPECT_EQ(caps.TextureFilterCaps, D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                                          D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR);
    EXPECT_EQ(caps.TextureCaps, D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP);
    EXPECT_EQ(caps.RasterCaps, D3DPRASTERCAPS_MIPMAPLODBIAS);
    EXPECT_EQ(caps.TextureAddressCaps, D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                                           D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_MIRRORONCE |
                                           D3DPTADDRESSCAPS_INDEPENDENTUV);
    // D3DBLEND_ values are numbered in sequence and are not bit masks, so BlendCapBit turns a
    // factor into its bit of the caps field. The pair checked is the source colour as source
    // factor and the destination colour as destination factor, which the blending tests also draw
    // with.
    EXPECT_EQ(caps.SrcBlendCaps & BlendCapBit(D3DBLEND_SRCCOLOR), BlendCapBit(D3DBLEND_SRCCOLOR));
    EXPECT_EQ(caps.DestBlendCaps & BlendCapBit(D3DBLEND_DESTCOLOR), BlendCapBit(D3DBLEND_DESTCOLOR));
    EXPECT_EQ(caps.MaxPointSize, 64.0f);
    // No depth comparison is reported, in keeping with the DepthBuffer row below, where a device
    // with a depth buffer is refused.
    EXPECT_EQ(caps.ZCmpCaps, 0u);
    // Eight bits for the eight comparison functions, from D3DCMP_NEVER to D3DCMP_ALWAYS.
    EXPECT_EQ(caps.AlphaCmpCaps, 0xFFu);
}

// Each misuse of the caps query says which it was; the next call that succeeds clears it.
TEST_F(SetupTest, CapsMisuseGivesItsWords) {
    D3DCAPS8 caps{};
    std::string cause;
    EXPECT_EQ(direct3D_->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
    ASSERT_EQ(direct3D_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "an adapter beyond the one there is");
    // 7 is none of the named device types, so the call is invalid. A known type that is not
    // offered, such as D3DDEVTYPE_REF, gets D3DERR_NOTAVAILABLE in the tables instead.
    EXPECT_EQ(direct3D_->GetDeviceCaps(0, static_cast<D3DDEVTYPE>(7), &caps), D3DERR_INVALIDCALL);
    ASSERT_EQ(direct3D_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "an unknown device type");
    EXPECT_EQ(direct3D_->GetDeviceCaps(0, D3DDEVTYPE_HAL, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(direct3D_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "no caps record to fill");
    // The same arguments as the refused call before it, now with a record to fill: the success
    // must also empty the words.
    EXPECT_EQ(direct3D_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    ASSERT_EQ(direct3D_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "");
    // Asking for the words without a string to put them in is E_INVALIDARG, unlike the
    // D3DERR_INVALIDCALL of the misused caps queries.
    EXPECT_EQ(direct3D_->GetFailureCause(nullptr), E_INVALIDARG);
}

// The stage count is chosen when the root is made and has to reach the device through the Direct3D
// object. The fixture's root already has the default count, so this test builds its own chain over
// the same source.
TEST_F(SetupTest, DeviceReportsTheChosenStageCount) {
    CountedRef<IDirectX8> root;
    CountedRef<IDirect3D8> direct3D;
    CountedRef<IDirect3DDevice8> device;
    ASSERT_EQ(CreateSoftDirectX8(&source_, SoftDeviceOptions{1}, root.Receive()), D3D_OK);
    ASSERT_EQ(root->Direct3DCreate8(direct3D.Receive()), D3D_OK);
    D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
    ASSERT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                     device.Receive()),
              D3D_OK);
    // Zeroed first, so the 1 read below can only have come from the call.
    D3DCAPS8 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureBlendStages, 1u);
    // The device keeps failure words of its own, read from the device and not from the Direct3D
    // object that created it.
    EXPECT_EQ(device->GetDeviceCaps(nullptr), D3DERR_INVALIDCALL);
    std::string cause;
    ASSERT_EQ(device->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "no caps record to fill");
}

struct CreateCase {
    const char* name;
    // Spoils the arguments in place through references before the call. It is a plain function
    // pointer, so the lambdas in the table can convert to it only while they capture nothing.
    void (*change)(UINT& adapter, D3DDEVTYPE& type, HWND& window, DWORD& flags, D3DPRESENT_PARAMETERS& p);
    HRESULT expected;
    const char* words;  // the Direct3D object's words for the refusal
};

class CreateDeviceTest : public SetupTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateDeviceTest, RefusesWhatItCannotDo) {
    // Together these make a creation like the one that succeeds in
    // DeviceReportsTheChosenStageCount. What a row's change does to them is therefore the reason
    // for the refusal.
    UINT adapter = 0;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    HWND window = TestWindow();
    DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
    GetParam().change(adapter, type, window, flags, parameters);
    // A non-null marker again, never dereferenced: the refusal must reset it to null.
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
    EXPECT_EQ(direct3D_->CreateDevice(adapter, type, window, flags, &parameters, &device), GetParam().expected);
    EXPECT_EQ(device, nullptr);
    std::string cause;
    ASSERT_EQ(direct3D_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, GetParam().words);
}

// Gives a handle that is not null and differs from TestWindow(). The marker is static so that its
// address stays valid after the return and belongs to no other object.
HWND OtherWindow() {
    static int marker;
    return reinterpret_cast<HWND>(&marker);
}

// Here too the result code separates the two kinds of refusal. Windowed is D3DERR_NOTAVAILABLE, a
// legitimate wish that is not offered, while ZeroWidth is D3DERR_INVALIDCALL. HugeHeight asks for
// 1 << 20 = 1048576 rows, far beyond the limit of 4096 that its words name.
INSTANTIATE_TEST_SUITE_P(
    Table, CreateDeviceTest,
    ::
        testing::
            Values(
                CreateCase{"SecondAdapter", [](UINT& a, D3DDEVTYPE&, HWND&, DWORD&, D3DPRESENT_PARAMETERS&) { a = 1; },
                           D3DERR_INVALIDCALL, "an adapter beyond the one there is"},
                CreateCase{"ReferenceDevice",
                           [](UINT&, D3DDEVTYPE& t, HWND&, DWORD&, D3DPRESENT_PARAMETERS&) { t = D3DDEVTYPE_REF; },
                           D3DERR_NOTAVAILABLE, "a reference or software device, which is not offered"},
                CreateCase{"NoWindow", [](UINT&, D3DDEVTYPE&, HWND& w, DWORD&, D3DPRESENT_PARAMETERS&) { w = nullptr; },
                           D3DERR_INVALIDCALL, "no focus window"},
                CreateCase{"WindowWithoutPresenter",
                           [](UINT&, D3DDEVTYPE&, HWND& w, DWORD&, D3DPRESENT_PARAMETERS& p) {
                               w = OtherWindow();
                               // With no device window named, Direct3D presents to the focus
                               // window, so the unknown handle set above is the window that
                               // counts.
                               p.hDeviceWindow = nullptr;
                           },
                           D3DERR_INVALIDCALL, "a window that nothing presents to"},
                CreateCase{"HardwareVertices",
                           [](UINT&, D3DDEVTYPE&, HWND&, DWORD& f, D3DPRESENT_PARAMETERS&) {
                               // Assigned, not ORed in: with the software flag still set there
                               // would be two kinds of vertex processing, and the request would no
                               // longer be a plain one for hardware.
                               f = D3DCREATE_HARDWARE_VERTEXPROCESSING;
                           },
                           D3DERR_NOTAVAILABLE, "vertex processing other than in software"},
                CreateCase{"NoVertexProcessing",
                           [](UINT&, D3DDEVTYPE&, HWND&, DWORD& f, D3DPRESENT_PARAMETERS&) { f = 0; },
                           D3DERR_INVALIDCALL, "not exactly one kind of vertex processing"},
                CreateCase{
                    "Multithreaded",
                    [](UINT&, D3DDEVTYPE&, HWND&, DWORD& f, D3DPRESENT_PARAMETERS&) { f |= D3DCREATE_MULTITHREADED; },
                    D3DERR_NOTAVAILABLE, "a device for several threads, which is not offered"},
                CreateCase{"Windowed",
                           [](UINT&, D3DDEVTYPE&, HWND&, DWORD&, D3DPRESENT_PARAMETERS& p) { p.Windowed = 1; },
                           D3DERR_NOTAVAILABLE, "a windowed device, which is not offered"},
                CreateCase{"AlphaBackBuffer",
                           [](UINT&, D3DDEVTYPE&, HWND&, DWORD&, D3DPRESENT_PARAMETERS& p) {
                               p.BackBufferFormat = D3DFMT_A8R8G8B8;
                           },
                           D3DERR_NOTAVAILABLE, "a back-buffer format other than X8R8G8B8"},
                CreateCase{"TwoBackBuffers",
                           [](UINT&, D3DDEVTYPE&, HWND&, DWORD&, D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 2; },
                           D3DERR_INVALIDCALL, "more than one back buffer"},
                CreateCase{
                    "DepthBuffer",
                    [](UINT&, D3DDEVTYPE&, HWND&, DWORD&, D3DPRESENT_PARAMETERS& p) {
                        // The switch comes with a real depth format, so the refusal is about the
                        // depth buffer itself and not about a format left unset.
                        p.EnableAutoDepthStencil = 1;
                        p.AutoDepthStencilFormat = D3DFMT_D16;
                    },
                    D3DERR_NOTAVAILABLE, "a depth buffer, which is not offered"},
                CreateCase{"Multisampling",
                           [](UINT&, D3DDEVTYPE&, HWND&, DWORD&,
                              D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(2); },
                           D3DERR_NOTAVAILABLE, "multisampling, which is not offered"},
                CreateCase{"RefreshRate",
                           [](UINT&, D3DDEVTYPE&, HWND&, DWORD&,
                              D3DPRESENT_PARAMETERS& p) { p.FullScreen_RefreshRateInHz = 75; },
                           D3DERR_NOTAVAILABLE, "a refresh rate other than the display's own"},
                CreateCase{"IntervalTwo",
                           [](UINT&, D3DDEVTYPE&, HWND&, DWORD&,
                              D3DPRESENT_PARAMETERS& p) { p.FullScreen_PresentationInterval = 2; },
                           D3DERR_INVALIDCALL, "a presentation interval the device does not keep"},
                CreateCase{"ZeroWidth",
                           [](UINT&, D3DDEVTYPE&, HWND&, DWORD&, D3DPRESENT_PARAMETERS& p) { p.BackBufferWidth = 0; },
                           D3DERR_INVALIDCALL, "a back buffer of no size"},
                CreateCase{
                    "HugeHeight",
                    [](UINT&, D3DDEVTYPE&, HWND&, DWORD&, D3DPRESENT_PARAMETERS& p) { p.BackBufferHeight = 1u << 20; },
                    D3DERR_INVALIDCALL, "a back buffer wider or taller than 4096 pixels"},
                CreateCase{"UnknownSwap",
                           [](UINT&, D3DDEVTYPE&, HWND&, DWORD&,
                              D3DPRESENT_PARAMETERS& p) { p.SwapEffect = static_cast<D3DSWAPEFFECT>(9); },
                           D3DERR_INVALIDCALL, "an unknown swap effect"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupTest, CreateDeviceRefusesNullPointers) {
    D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
    // Starts as null and must still be null after the call without parameters, which shows that no
    // device was handed out.
    IDirect3DDevice8* device = nullptr;
    // Everything but the place for the result is in order here, and the second call below omits
    // just the parameters, so the two sets of words cannot be confused.
    EXPECT_EQ(direct3D_->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                      nullptr),
              D3DERR_INVALIDCALL);
    std::string cause;
    ASSERT_EQ(direct3D_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "no place for the device");
    EXPECT_EQ(
        direct3D_->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, nullptr, &device),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(direct3D_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "no presentation parameters");
}

}  // namespace
