// The adapter over Wine's Direct3D 8, on a virtual display of the program's size: what it
// reports, the full-screen device it makes in the desktop's window, the texture tool's
// textures written through it (texel for texel those the tool writes on the software
// device), the frames it reads back for a watcher, the references it counts, and its words
// for each refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/CountedRef.h"
#include "gfx/ResultCodes.h"
#include "platform/desktop/headless/HeadlessDesktop.h"
#include "platform/desktop/win32/Win32Desktop.h"
#include "platform/direct3d8/Direct3D8Adapter.h"
#include "platform/factory/SystemDirectXFactory.h"
#include "platform/imaging/TextureTool.h"
#include "platform/softgpu/SoftDirectX.h"

namespace {

// Drives the adapter from the outside through the Direct3D 8 interfaces and checks result codes,
// reference counts, texels and failure words. The fixture builds a chain in which each step needs
// the one before: window, root object, Direct3D object and, when a test calls MakeDevice, the
// device. Where a second opinion is needed, a software device over a headless desktop is given the
// same calls and its texels are compared. Frames are checked through a watcher handed to a root
// made for that test. The window events play no part in the results, so their handlers here are
// empty.
class NoEvents final : public IWindowEvents {
public:
    void Click() override {}
    void MouseMove(std::int16_t, std::int16_t, float, float) override {}
};

D3DPRESENT_PARAMETERS FullScreen(HWND window) {
    // The braces leave Windowed at 0, which asks for full screen, so the back buffer's size and
    // format have to be spelled out as a display mode. The depth buffer stays off for the same
    // reason.
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
    parameters.hDeviceWindow = window;
    return parameters;
}

// Ask straight after the call in question: a later call that succeeds empties the text, as the
// BeginScene check in the refusal test shows.
std::string CauseOf(IDirect3DDevice8* device) {
    std::string cause;
    EXPECT_EQ(device->GetFailureCause(&cause), D3D_OK);
    return cause;
}

// Every level's texels, rows packed, as LockRect shows them.
std::vector<std::vector<std::uint32_t>> Texels(IDirect3DTexture8* texture) {
    std::vector<std::vector<std::uint32_t>> levels;
    for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC description{};
        EXPECT_EQ(texture->GetLevelDesc(level, &description), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(description.Width) * description.Height);
        for (UINT row = 0; row < description.Height; ++row) {
            // Copies row by row because Pitch, the bytes from one row to the next, may be larger
            // than Width * 4. Without this, padding would end up among the texels and two equal
            // textures could compare unequal. Four bytes a texel holds for the 32-bit formats used
            // here.
            std::memcpy(texels.data() + static_cast<std::size_t>(row) * description.Width,
                        static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(row) * locked.Pitch,
                        description.Width * 4u);
        }
        EXPECT_EQ(texture->UnlockRect(level), D3D_OK);
        levels.push_back(std::move(texels));
    }
    return levels;
}

class Direct3D8AdapterTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use window, root
    // and direct3D without checking them again.
    void SetUp() override {
        ASSERT_EQ(desktop.CreateMainWindow(WindowDescription{"Corvanti", 312, 213, false}, &events, &window), D3D_OK);
        ASSERT_EQ(factory.CreateDirectX8(root.Receive()), D3D_OK);
        ASSERT_EQ(root->Direct3DCreate8(direct3D.Receive()), D3D_OK);
    }

    // Kept out of SetUp because some tests have work to do first: one counts the references on
    // direct3D, another replaces direct3D with one from a watched root. The device comes from
    // whatever direct3D holds at the call.
    void MakeDevice() {
        D3DPRESENT_PARAMETERS parameters = FullScreen(window);
        ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, device.Receive()),
                  D3D_OK);
    }

    // The order matters: factory is built from desktop, and members are destroyed from the bottom
    // up, so the device goes first, then direct3D and root, and the desktop and its events after
    // them.
    NoEvents events;
    Win32Desktop desktop;
    SystemDirectXFactory factory{desktop};
    HWND window = nullptr;
    CountedRef<IDirectX8> root;
    CountedRef<IDirect3D8> direct3D;
    CountedRef<IDirect3DDevice8> device;
};

TEST_F(Direct3D8AdapterTest, ReportsWhatTheDemonstrationNeeds) {
    EXPECT_EQ(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                          D3DFMT_A8R8G8B8),
              D3D_OK);
    D3DCAPS8 caps{};
    ASSERT_EQ(direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_NE(caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3, 0u);
    EXPECT_GE(caps.MaxTextureBlendStages, 2u);
    EXPECT_GE(caps.MaxTextureWidth, 256u);

    MakeDevice();
    // The device has to report the same abilities as were read before it existed, since a program
    // may choose its path from either.
    D3DCAPS8 deviceCaps{};
    ASSERT_EQ(device->GetDeviceCaps(&deviceCaps), D3D_OK);
    EXPECT_EQ(deviceCaps.MaxTextureBlendStages, caps.MaxTextureBlendStages);
    EXPECT_EQ(deviceCaps.TextureOpCaps, caps.TextureOpCaps);
}

TEST_F(Direct3D8AdapterTest, TheDeviceHoldsItsDirect3DObjectAndATextureItsDevice) {
    // AddRef returns the new count, so taking 1 off gives the count before it; the Release puts it
    // back. If alone is 1, the check after MakeDevice expects 3: the one before, the device's own
    // reference and this probe.
    const ULONG alone = direct3D->AddRef() - 1;
    direct3D->Release();
    MakeDevice();
    EXPECT_EQ(direct3D->AddRef(), alone + 2);
    direct3D->Release();

    CountedRef<IDirect3DTexture8> texture;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);
    // The fixture's reference, the texture's and the probe's make 3. Once the texture is gone, the
    // same probe gives 2.
    EXPECT_EQ(device->AddRef(), 3u);
    device->Release();
    texture.Clear();
    EXPECT_EQ(device->AddRef(), 2u);
    device->Release();
}

TEST_F(Direct3D8AdapterTest, DrawsAndPresentsAFrame) {
    MakeDevice();
    // In Direct3D 8 a vertex format code serves as the shader handle. XYZRHW means that positions
    // are already in screen pixels, so no transforms need setting.
    ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    DWORD shader = 0;
    ASSERT_EQ(device->GetVertexShader(&shader), D3D_OK);
    EXPECT_EQ(shader, D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, 0), D3D_OK);
    // Starts at the opposite of the expected value, so a getter that returns success without
    // writing is caught.
    DWORD lighting = 1;
    ASSERT_EQ(device->GetRenderState(D3DRS_LIGHTING, &lighting), D3D_OK);
    EXPECT_EQ(lighting, 0u);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    const D3DRECT corner{0, 0, 8, 8};
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The layout must follow the format code: four floats of position, then the diffuse colour, 20
    // bytes in all, which is also the stride given to DrawPrimitiveUP.
    struct Vertex {
        float x, y, z, rhw;
        DWORD colour;
    };
    const Vertex triangle[] = {{10, 10, 0, 1, 0xFFFF0000}, {100, 10, 0, 1, 0xFF00FF00}, {10, 100, 0, 1, 0xFF0000FF}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// The desktop's windows, as the factory finds them.
class DesktopWindows final : public ISystemWindows {
public:
    // Keeps a reference, so the desktop has to outlive this object.
    explicit DesktopWindows(Win32Desktop& desktop) : desktop_(desktop) {}
    void* SystemWindowOf(HWND window) override { return desktop_.SystemWindowOf(window); }

private:
    Win32Desktop& desktop_;
};

// Wants the presents its list names (counted from 1) and keeps each one's size and
// first pixel.
class FrameWatcher final : public IPresentedFrames {
public:
    explicit FrameWatcher(std::vector<unsigned> wanted) : wanted_(std::move(wanted)) {}

    // Counts by being asked, so the numbers are right as long as the adapter asks once for each
    // present. With {1, 3} the answers are yes, no, yes.
    bool WantsNextFrame() override {
        ++presents_;
        return std::find(wanted_.begin(), wanted_.end(), presents_) != wanted_.end();
    }
    void FramePresented(const FrameView& frame) override {
        // presents_ still holds the number from the question just answered. The fixed index reads
        // the last pixel of a 640 by 480 frame, stepping by the pitch and not the width, and the
        // mask drops the unused top byte of each pixel. Values are copied, so no pointer into the
        // frame is kept.
        seen.push_back(Seen{presents_, frame.width, frame.height, frame.pixels[0] & 0xFFFFFFu,
                            frame.pixels[static_cast<std::size_t>(479) * frame.pitchInPixels + 639] & 0xFFFFFFu});
    }

    struct Seen {
        unsigned present;
        UINT width;
        UINT height;
        std::uint32_t topLeft;
        std::uint32_t bottomRight;
    };
    std::vector<Seen> seen;

private:
    std::vector<unsigned> wanted_;
    unsigned presents_ = 0;
};

TEST_F(Direct3D8AdapterTest, TheFramesAWatcherWantsAreReadFromTheBackBufferBeforeTheirPresents) {
    DesktopWindows windows(desktop);
    FrameWatcher watcher({1, 3});
    CountedRef<IDirectX8> watchedRoot;
    ASSERT_EQ(CreateDirect3D8Root(windows, watcher, watchedRoot.Receive()), D3D_OK);
    ASSERT_EQ(watchedRoot->Direct3DCreate8(direct3D.Receive()), D3D_OK);
    MakeDevice();
    // A different colour for each present shows which frame was read: taking a buffer after its
    // flip, or one present late, would give another colour.
    const D3DCOLOR colours[] = {0xFF102030, 0xFF405060, 0xFF708090};
    for (const D3DCOLOR colour : colours) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
        // Right and bottom are exclusive, so this is the single pixel at 639, 479. A wrong pitch
        // or a picture upside down would miss it.
        const D3DRECT corner{639, 479, 640, 480};
        ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    ASSERT_EQ(watcher.seen.size(), 2u);
    for (std::size_t index = 0; index < watcher.seen.size(); ++index) {
        const FrameWatcher::Seen& seen = watcher.seen[index];
        SCOPED_TRACE(seen.present);
        EXPECT_EQ(seen.present, index == 0 ? 1u : 3u);
        EXPECT_EQ(seen.width, 640u);
        EXPECT_EQ(seen.height, 480u);
        // Presents count from 1 and the array from 0: present 3 is checked against colours[2],
        // 0x708090 once masked.
        EXPECT_EQ(seen.topLeft, colours[seen.present - 1] & 0xFFFFFFu);
        EXPECT_EQ(seen.bottomRight, 0xFFFFFFu);
    }
}

TEST_F(Direct3D8AdapterTest, TheTextureToolWritesTheSystemsTexturesAsTheSoftwareDevicesTexelForTexel) {
    MakeDevice();
    std::string folder;
    ASSERT_EQ(desktop.GetProgramFolder(&folder), D3D_OK);
    const std::string picture = folder + "/../bin/texturemap.bmp";

    HeadlessDesktop headless;
    CountedRef<IDirectX8> softRoot;
    CountedRef<IDirect3D8> softDirect3D;
    CountedRef<IDirect3DDevice8> softDevice;
    ASSERT_EQ(CreateSoftDirectX8(&headless, SoftDeviceOptions{}, softRoot.Receive()), D3D_OK);
    ASSERT_EQ(softRoot->Direct3DCreate8(softDirect3D.Receive()), D3D_OK);
    HWND softWindow = nullptr;
    NoEvents softEvents;
    ASSERT_EQ(headless.CreateMainWindow(WindowDescription{"Corvanti", 312, 213, false}, &softEvents, &softWindow),
              D3D_OK);
    D3DPRESENT_PARAMETERS parameters = FullScreen(softWindow);
    ASSERT_EQ(softDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, softWindow,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, softDevice.Receive()),
              D3D_OK);

    CountedRef<ID3DX8> tool;
    ASSERT_EQ(CreateTextureTool(tool.Receive()), D3D_OK);
    CountedRef<IDirect3DTexture8> system;
    CountedRef<IDirect3DTexture8> soft;
    // One tool and one set of arguments serve both devices, so a difference in texels comes from
    // how the textures are written or read back.
    for (IDirect3DDevice8* target : {device.Get(), softDevice.Get()}) {
        CountedRef<IDirect3DTexture8>& made = target == device.Get() ? system : soft;
        ASSERT_EQ(tool->CreateTextureFromFileEx(target, picture.c_str(), 128, 128, 0, 0, D3DFMT_A8R8G8B8,
                                                D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr,
                                                nullptr, made.Receive()),
                  D3D_OK)
            << picture;
    }
    // Asking for 0 levels gives the full chain: 128, 64, 32, 16, 8, 4, 2 and 1 make 8.
    EXPECT_EQ(system->GetLevelCount(), 8u);
    const auto systemTexels = Texels(system.Get());
    const auto softTexels = Texels(soft.Get());
    // Has to be an ASSERT, because the loop indexes both lists by the length of the first.
    ASSERT_EQ(systemTexels.size(), softTexels.size());
    for (std::size_t level = 0; level < systemTexels.size(); ++level) {
        EXPECT_EQ(systemTexels[level], softTexels[level]) << "level " << level;
    }
}

TEST_F(Direct3D8AdapterTest, ABoundTextureIsHandedBackAndHeldUntilUnbound) {
    MakeDevice();
    CountedRef<IDirect3DTexture8> texture;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);
    ASSERT_EQ(device->SetTexture(1, texture.Get()), D3D_OK);
    CountedRef<IDirect3DBaseTexture8> bound;
    ASSERT_EQ(device->GetTexture(1, bound.Receive()), D3D_OK);
    // The caller must get back the very object it bound, not another one standing for the same
    // system texture.
    EXPECT_EQ(bound.Get(), static_cast<IDirect3DBaseTexture8*>(texture.Get()));
    // GetTexture hands out a reference of its own, so it is dropped before counting. That leaves
    // the test's, the binding's and the probe's, 3 in all; unbinding takes it to 2.
    bound.Clear();
    EXPECT_EQ(texture->AddRef(), 3u);
    texture->Release();
    ASSERT_EQ(device->SetTexture(1, nullptr), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 2u);
    texture->Release();
    ASSERT_EQ(device->GetTexture(1, bound.Receive()), D3D_OK);
    EXPECT_EQ(bound.Get(), nullptr);
}

TEST_F(Direct3D8AdapterTest, EachRefusalHasItsWords) {
    MakeDevice();
    HeadlessDesktop headless;
    CountedRef<IDirectX8> softRoot;
    CountedRef<IDirect3D8> softDirect3D;
    ASSERT_EQ(CreateSoftDirectX8(&headless, SoftDeviceOptions{}, softRoot.Receive()), D3D_OK);
    ASSERT_EQ(softRoot->Direct3DCreate8(softDirect3D.Receive()), D3D_OK);
    CountedRef<IDirect3DTexture8> texture;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);

    // Stages run from 0 to 7, so 8 is the first one out of range. Many refusals here share
    // D3DERR_INVALIDCALL, and it is the words that tell them apart.
    EXPECT_EQ(device->SetTexture(8, texture.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(CauseOf(device.Get()), "a stage beyond the 8 there are");
    // Covers the whole back buffer and is still refused: passing a rectangle at all is enough.
    const RECT whole{0, 0, 640, 480};
    EXPECT_EQ(device->Present(&whole, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_NE(CauseOf(device.Get()).find("rectangles"), std::string::npos);
    // No scene has been begun, so the refusal comes from the system and its code is turned into
    // words.
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(CauseOf(device.Get()), "the system's Direct3D refused a value, or a call at that point");
    // A call that succeeds empties the cause left by the one before.
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(CauseOf(device.Get()), "");
    EXPECT_EQ(device->EndScene(), D3D_OK);

    // A window another desktop made is none of this desktop's.
    HWND foreign = nullptr;
    NoEvents foreignEvents;
    ASSERT_EQ(headless.CreateMainWindow(WindowDescription{"Corvanti", 312, 213, false}, &foreignEvents, &foreign),
              D3D_OK);
    D3DPRESENT_PARAMETERS parameters = FullScreen(foreign);
    CountedRef<IDirect3DDevice8> refused;
    EXPECT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, foreign, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &parameters, refused.Receive()),
              D3DERR_INVALIDCALL);
    EXPECT_FALSE(refused);
    std::string cause;
    // The refusal is asked of direct3D, the object that was called, as no device was made to ask.
    ASSERT_EQ(direct3D->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "a window the desktop did not make, or one destroyed");
    EXPECT_EQ(direct3D->GetFailureCause(nullptr), E_INVALIDARG);
    EXPECT_EQ(device->GetFailureCause(nullptr), E_INVALIDARG);

    EXPECT_EQ(texture->LockRect(0, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "no place for the locked rectangle");
    D3DSURFACE_DESC description{};
    // The texture was made with one level, so level 1 is the first that does not exist; level 0
    // then succeeds and empties the cause.
    EXPECT_EQ(texture->GetLevelDesc(1, &description), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "the system's Direct3D refused a value, or a call at that point");
    EXPECT_EQ(texture->GetLevelDesc(0, &description), D3D_OK);
    ASSERT_EQ(texture->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "");

    EXPECT_EQ(root->Direct3DCreate8(nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(root->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "no place for the Direct3D object");
    EXPECT_EQ(root->GetFailureCause(nullptr), E_INVALIDARG);
}

}  // namespace
