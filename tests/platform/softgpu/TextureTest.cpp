// Texture creation, level layout, the lock protocol, and the references that stages hold.
#include <string>

#include "tests/platform/softgpu/SoftDeviceFixture.h"

namespace {

class TextureTest : public SoftDeviceTest {};

TEST_F(TextureTest, FullChainAndLevelLayout) {
    CountedRef<IDirect3DTexture8> texture;
    ASSERT_EQ(device_->CreateTexture(256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(8, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Size, 262144u);
    EXPECT_EQ(texture->GetLevelDesc(9, &desc), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->GetLevelDesc(0, nullptr), D3DERR_INVALIDCALL);

    for (UINT level : {0u, 3u, 8u}) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, static_cast<INT>(4 * (256 >> level)));
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    }
    // A rectangle's lock starts at its top-left texel, rows a level's pitch apart.
    D3DLOCKED_RECT whole{};
    ASSERT_EQ(texture->LockRect(1, &whole, nullptr, 0), D3D_OK);
    ASSERT_EQ(texture->UnlockRect(1), D3D_OK);
    const RECT part{3, 2, 10, 5};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(1, &locked, &part, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<std::uint8_t*>(locked.pBits), static_cast<std::uint8_t*>(whole.pBits) + 2 * 512 + 12);
    ASSERT_EQ(texture->UnlockRect(1), D3D_OK);
}

TEST_F(TextureTest, RefusesWhatItCannotMakeAndSaysWhy) {
    struct Case {
        UINT width, height, levels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
        const char* words;
    };
    const Case refused[] = {
        {0, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, "a texture of no size"},
        {256, 4097, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, "a texture wider or taller than 4096 texels"},
        {256, 256, 10, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, "more levels than the texture's full chain"},
        {256, 256, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, "a texture format other than A8R8G8B8 and X8R8G8B8"},
        {256, 256, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, "a texture format other than A8R8G8B8 and X8R8G8B8"},
        {256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
         "a texture usage, which the device takes none of"},
        {256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, "a memory pool the device does not keep textures in"},
    };
    std::string cause;
    for (const Case& c : refused) {
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        EXPECT_EQ(device_->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &texture),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(texture, nullptr);
        ASSERT_EQ(device_->GetFailureCause(&cause), D3D_OK);
        EXPECT_EQ(cause, c.words);
    }
    EXPECT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "no place for the texture");
    CountedRef<IDirect3DTexture8> odd;
    ASSERT_EQ(device_->CreateTexture(3, 17, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, odd.Receive()), D3D_OK);
    EXPECT_EQ(odd->GetLevelCount(), 5u);
}

TEST_F(TextureTest, RefusesLockMisuse) {
    CountedRef<IDirect3DTexture8> texture;
    ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(4, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(0, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0x40000000), D3DERR_INVALIDCALL);
    const RECT outside{4, 4, 9, 5};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    const RECT empty{4, 4, 4, 5};
    EXPECT_EQ(texture->LockRect(0, &locked, &empty, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    // Other levels lock on their own.
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(1), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    // Unlocking a level that is not locked changes nothing.
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(4), D3DERR_INVALIDCALL);
}

// One code covers every refused lock and level call; the texture's words say which
// refusal it was, and the next call that is not refused leaves none.
TEST_F(TextureTest, EachRefusedLevelCallSaysWhichRefusalItWas) {
    CountedRef<IDirect3DTexture8> texture;
    ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);
    const auto causeOf = [&](HRESULT result) {
        EXPECT_EQ(result, D3DERR_INVALIDCALL);
        std::string cause;
        EXPECT_EQ(texture->GetFailureCause(&cause), D3D_OK);
        return cause;
    };
    D3DLOCKED_RECT locked{};
    const RECT outside{4, 4, 9, 5};
    EXPECT_EQ(causeOf(texture->LockRect(0, nullptr, nullptr, 0)), "no place for the locked level");
    EXPECT_EQ(causeOf(texture->LockRect(4, &locked, nullptr, 0)), "a level beyond the texture's last");
    EXPECT_EQ(causeOf(texture->LockRect(0, &locked, nullptr, 0x40000000)),
              "lock flags other than read-only and no system lock");
    EXPECT_EQ(causeOf(texture->LockRect(0, &locked, &outside, 0)), "a rectangle not inside the level");
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(causeOf(texture->LockRect(0, &locked, nullptr, 0)), "the level is locked already");
    EXPECT_EQ(causeOf(texture->UnlockRect(4)), "a level beyond the texture's last");
    D3DSURFACE_DESC description{};
    EXPECT_EQ(causeOf(texture->GetLevelDesc(0, nullptr)), "no place for the level's description");
    EXPECT_EQ(causeOf(texture->GetLevelDesc(4, &description)), "a level beyond the texture's last");

    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    std::string cause = "stale";
    EXPECT_EQ(texture->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "");
    EXPECT_EQ(texture->GetFailureCause(nullptr), E_INVALIDARG);
}

TEST_F(TextureTest, LockedTextureCannotBeDrawnWith) {
    auto texture = MakeTexture(1, 1, {0xFF00FF00});
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DrawPoint(10, 10, 0.5f, 0.5f);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<std::uint32_t*>(locked.pBits)[0] = 0xFF0000FF;
    const ScreenVertex point{11, 10, 0, 1, 0xFFFFFFFF, 0, 0.5f, 0.5f};
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // Unlocked, the written texel is what is drawn.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(PresentedPixel(10, 10), 0x00FF00u);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x0000FFu);
}

// A stage keeps the texture it binds alive without raising the count AddRef and Release
// report: the texture stays drawable after the caller's last Release, which gives 0, and
// goes when its last stage lets it go.
TEST_F(TextureTest, StagesKeepTheirTexturesWithoutRaisingTheirCount) {
    auto texture = MakeTexture(1, 1, {0xFF00FF00});
    IDirect3DTexture8* raw = texture.Get();
    ASSERT_EQ(device_->SetTexture(0, raw), D3D_OK);
    ASSERT_EQ(device_->SetTexture(7, raw), D3D_OK);
    EXPECT_EQ(raw->AddRef(), 2u);
    EXPECT_EQ(raw->Release(), 1u);
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device_->GetTexture(7, &bound), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture8*>(raw));
    EXPECT_EQ(bound->Release(), 1u);
    ASSERT_EQ(device_->SetTexture(7, nullptr), D3D_OK);
    EXPECT_EQ(device_->SetTexture(8, nullptr), D3DERR_INVALIDCALL);
    // Binding the same texture again changes nothing.
    ASSERT_EQ(device_->SetTexture(0, raw), D3D_OK);
    EXPECT_EQ(raw->AddRef(), 2u);
    EXPECT_EQ(raw->Release(), 1u);
    texture.Clear();
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DrawPoint(10, 10, 0.5f, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), 0x00FF00u);
    // GetTexture hands out a reference of the caller's again.
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound->Release(), 0u);
    // A Release beyond the caller's references leaves the stage's hold alone.
    EXPECT_EQ(bound->Release(), 0u);
    DrawPoint(10, 10, 0.5f, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), 0x00FF00u);
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
}

// A program that releases the device and then a texture bound to it sees the texture's
// last Release give 0, and the device go with it.
TEST_F(TextureTest, ReleasingTheDeviceThenABoundTextureEndsBoth) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    IDirect3DDevice8* device = device_.Get();
    device->AddRef();
    device_.Clear();
    // The texture's reference holds the device.
    EXPECT_EQ(device->Release(), 1u);
    EXPECT_EQ(direct3D_->AddRef(), 3u);
    EXPECT_EQ(direct3D_->Release(), 2u);
    EXPECT_EQ(texture->Release(), 0u);
    // The device went, and its reference on the Direct3D object with it.
    EXPECT_EQ(direct3D_->AddRef(), 2u);
    EXPECT_EQ(direct3D_->Release(), 1u);
}

// A texture belongs to the device that made it: another device refuses to bind it, and
// its count stays as it was.
TEST_F(TextureTest, AnotherDevicesTextureIsRefused) {
    D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
    CountedRef<IDirect3DDevice8> other;
    ASSERT_EQ(direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, TestWindow(),
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, other.Receive()),
              D3D_OK);
    CountedRef<IDirect3DTexture8> texture;
    ASSERT_EQ(other->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);
    EXPECT_EQ(device_->SetTexture(0, texture.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
}

// A texture holds its device, and the device the Direct3D object: each count shows the
// references of the objects made from it. A texture that only stages hold does not hold
// the device, so the two never keep each other alive.
TEST_F(TextureTest, TexturesHoldTheirDeviceAndDevicesTheirDirect3DObject) {
    EXPECT_EQ(direct3D_->AddRef(), 3u);
    EXPECT_EQ(direct3D_->Release(), 2u);
    EXPECT_EQ(device_->AddRef(), 2u);
    EXPECT_EQ(device_->Release(), 1u);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(device_->AddRef(), 3u);
    EXPECT_EQ(device_->Release(), 2u);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(device_->AddRef(), 2u);
    EXPECT_EQ(device_->Release(), 1u);
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(device_->AddRef(), 3u);
    EXPECT_EQ(device_->Release(), 2u);
    EXPECT_EQ(bound->Release(), 0u);
    EXPECT_EQ(device_->AddRef(), 2u);
    EXPECT_EQ(device_->Release(), 1u);
}

enum Held { TextureObject, DeviceObject, Direct3DObject, RootObject };

struct ReleaseOrder {
    const char* name;
    bool bound;
    Held order[4];
    // What each Release returns, in that order; a bound texture does not count its stage.
    ULONG remaining[4];
};

class ReleaseOrderTest : public TextureTest, public ::testing::WithParamInterface<ReleaseOrder> {};

// Whatever the order, every object is freed exactly once (the sanitizers see a leak or
// a second free), and each count shows what the objects made from it still hold.
TEST_P(ReleaseOrderTest, FreesEverythingOnce) {
    const ReleaseOrder& c = GetParam();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    if (c.bound) {
        ASSERT_EQ(device_->SetTexture(3, texture), D3D_OK);
    }
    IUnknown* objects[4] = {texture, device_.Get(), direct3D_.Get(), root_.Get()};
    // Taken over from the fixture, which would release them again.
    device_->AddRef();
    direct3D_->AddRef();
    root_->AddRef();
    device_.Clear();
    direct3D_.Clear();
    root_.Clear();
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(objects[c.order[step]]->Release(), c.remaining[step]) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ReleaseOrderTest,
    ::testing::Values(
        ReleaseOrder{"MadeLastFirst", false, {TextureObject, DeviceObject, Direct3DObject, RootObject}, {0, 0, 0, 0}},
        ReleaseOrder{"MadeFirstFirst", false, {RootObject, Direct3DObject, DeviceObject, TextureObject}, {0, 1, 1, 0}},
        ReleaseOrder{
            "BoundMadeLastFirst", true, {TextureObject, DeviceObject, Direct3DObject, RootObject}, {0, 0, 0, 0}},
        ReleaseOrder{"BoundDeviceFirst", true, {DeviceObject, TextureObject, Direct3DObject, RootObject}, {1, 0, 0, 0}},
        ReleaseOrder{
            "BoundDirect3DFirst", true, {Direct3DObject, DeviceObject, RootObject, TextureObject}, {1, 1, 0, 0}},
        ReleaseOrder{
            "BoundTextureThenDirect3D", true, {TextureObject, Direct3DObject, DeviceObject, RootObject}, {0, 1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

class OneStageTest : public SoftDeviceTest {
protected:
    OneStageTest() : SoftDeviceTest(1) {}
};

TEST_F(OneStageTest, AcceptsEveryStageSlotButRunsOnlyItsStage) {
    auto texture = MakeTexture(1, 1, {0xFF00FF00});
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, nullptr), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    DrawPoint(10, 10, 0.5f, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), 0x00FF00u);
}

}  // namespace
