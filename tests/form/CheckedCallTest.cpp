// The one check of a platform call: the operation named from the call as written, the
// object's words for its refusal as the cause where it keeps them, and a success let
// through, whichever platform object the call is made on.
#include <gtest/gtest.h>

#include <string>

#include "form/CheckedCall.h"
#include "gfx/ResultCodes.h"
#include "tests/support/TestPlatform.h"

namespace {

// The error a call raised, or a code of 0 and an empty operation when it raised none.
template <typename Call>
ResultError RaisedBy(Call&& call) {
    try {
        call();
    } catch (const ResultError& error) {
        return error;
    }
    return ResultError(D3D_OK, std::string());
}

// The program holds the desktop and the factory as their interfaces.
IDesktop& Desktop(TestPlatform& platform) {
    return platform.desktop;
}
IDirectXFactory& DirectX(TestPlatform& platform) {
    return platform.directX;
}

// The root object and the Direct3D object it gives, made through checked calls.
struct Direct3DObjects {
    explicit Direct3DObjects(TestPlatform& platform) {
        CHECKED_CALL(DirectX(platform), CreateDirectX8(root.Receive()));
        CHECKED_CALL(root, Direct3DCreate8(direct3D.Receive()));
    }

    CountedRef<IDirectX8> root;
    CountedRef<IDirect3D8> direct3D;
};

TEST(CheckedCall, ASuccessPassesWhateverItsCode) {
    TestPlatform platform;
    for (const HRESULT success : {HRESULT{0}, HRESULT{1}}) {
        platform.log().FailOperation("IDesktop::ShowWindow", success);
        EXPECT_NO_THROW(CHECKED_CALL(Desktop(platform), ShowWindow(nullptr)));
    }
}

TEST(CheckedCall, AFailureNamesTheMethodAndGivesTheObjectsWords) {
    TestPlatform platform;
    const Direct3DObjects objects(platform);
    const CountedRef<IDirect3D8>& direct3D = objects.direct3D;
    TextureDouble* made = new TextureDouble(platform.state, "texture", 4, 4, 1);
    CountedRef<IDirect3DTexture8> texture;
    *texture.Receive() = made;
    platform.state.direct3DFailureCause = "an adapter beyond the one there is";
    platform.state.textureFailureCause = "the level is locked already";
    platform.desktop.failureCause = "a window this desktop did not make, or destroyed";
    platform.state.rootFailureCause = "the system has no Direct3D 8";

    platform.log().FailOperation("IDirect3D8::GetDeviceCaps", D3DERR_INVALIDCALL);
    D3DCAPS8 caps{};
    const ResultError direct3DError =
        RaisedBy([&] { CHECKED_CALL(direct3D, GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps)); });
    EXPECT_EQ(direct3DError.Code(), D3DERR_INVALIDCALL);
    EXPECT_EQ(direct3DError.Operation(), "IDirect3D8::GetDeviceCaps");
    EXPECT_EQ(direct3DError.Cause(), "an adapter beyond the one there is");

    platform.log().FailOperation("IDirectX8::Direct3DCreate8", D3DERR_NOTAVAILABLE);
    CountedRef<IDirect3D8> another;
    const ResultError rootError =
        RaisedBy([&] { CHECKED_CALL(objects.root, Direct3DCreate8(another.Receive())); });
    EXPECT_EQ(rootError.Operation(), "IDirectX8::Direct3DCreate8");
    EXPECT_EQ(rootError.Cause(), "the system has no Direct3D 8");

    platform.log().FailOperation("IDirect3DTexture8::LockRect", D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    const ResultError textureError = RaisedBy([&] { CHECKED_CALL(texture, LockRect(0, &locked, nullptr, 0)); });
    EXPECT_EQ(textureError.Operation(), "IDirect3DTexture8::LockRect");
    EXPECT_EQ(textureError.Cause(), "the level is locked already");

    platform.log().FailOperation("IDesktop::ShowWindow", E_INVALIDARG);
    const ResultError desktopError = RaisedBy([&] { CHECKED_CALL(Desktop(platform), ShowWindow(nullptr)); });
    EXPECT_EQ(desktopError.Code(), E_INVALIDARG);
    EXPECT_EQ(desktopError.Operation(), "IDesktop::ShowWindow");
    EXPECT_EQ(desktopError.Cause(), "a window this desktop did not make, or destroyed");
}

// The factory keeps no words: its failures give the code alone.
TEST(CheckedCall, AnObjectWithoutWordsGivesTheCodeAlone) {
    TestPlatform platform;
    platform.log().FailOperation("IDirectXFactory::CreateD3DX8", E_OUTOFMEMORY);
    CountedRef<ID3DX8> tool;
    const ResultError error = RaisedBy([&] { CHECKED_CALL(DirectX(platform), CreateD3DX8(tool.Receive())); });
    EXPECT_EQ(error.Code(), E_OUTOFMEMORY);
    EXPECT_EQ(error.Operation(), "IDirectXFactory::CreateD3DX8");
    EXPECT_EQ(error.Cause(), "");
}

// A load names the file it read, with the tool's words for why it failed.
TEST(CheckedCall, AFileCallNamesTheFile) {
    TestPlatform platform;
    const Direct3DObjects objects(platform);
    const CountedRef<IDirect3D8>& direct3D = objects.direct3D;
    D3DPRESENT_PARAMETERS parameters{};
    CountedRef<IDirect3DDevice8> device;
    CHECKED_CALL(direct3D, CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, platform.desktop.Window(),
                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, device.Receive()));
    CountedRef<ID3DX8> tool;
    CHECKED_CALL(DirectX(platform), CreateD3DX8(tool.Receive()));

    // The double holds no images: every file is missing.
    const std::string path = "/opt/quillmere/heightmap.bmp";
    CountedRef<IDirect3DTexture8> texture;
    const ResultError error = RaisedBy([&] {
        CHECKED_FILE_CALL(
            tool, path,
            CreateTextureFromFileEx(device.Get(), path.c_str(), 256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                    D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, texture.Receive()));
    });
    EXPECT_EQ(error.Code(), D3DXERR_INVALIDDATA);
    EXPECT_EQ(error.Operation(), path);
    EXPECT_EQ(error.Cause(), "no such file");
}

}  // namespace
