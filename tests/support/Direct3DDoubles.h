// Recording doubles of the DirectX 8 family: the factory, the root object, the
// Direct3D object, the device, the texture tool and textures. Every call the program
// makes on them goes into the shared CallLog (see CallLog.h for the text of a call) and
// returns the failure a test injected there, if any. Reference counts are real: each
// object starts with the one reference its creator hands out and deletes itself on its
// last Release. A Release given an injected failure still drops its reference, then
// throws a ResultError, so that a test can see the caller go on past it; releases from
// destructors get none (CallLog::EndFailures, FormOnDoubles).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/D3D8.h"
#include "gfx/D3DX8.h"
#include "gfx/DirectX8.h"
#include "tests/support/CallLog.h"

// What the Direct3D object and the device report.
struct DeviceCapabilities {
    // The result of IDirect3D8::CheckDeviceFormat: D3D_OK when A8R8G8B8 textures work.
    HRESULT textureFormatCheck = D3D_OK;
    DWORD textureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                          D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_DOTPRODUCT3;
    DWORD maxTextureBlendStages = 8;
    DWORD maxSimultaneousTextures = 8;
};

// A texel image the texture tool's loader finds under its path: the bytes of a 256 x 256
// A8R8G8B8 level 0, row 0 first. Paths not listed are missing.
inline constexpr UINT ImageSide = 256;
inline constexpr std::size_t ImageBytes = std::size_t{ImageSide} * ImageSide * 4;

// The state every double of one test shares.
struct DoubleState {
    CallLog log;
    DeviceCapabilities caps;
    std::map<std::string, std::vector<std::uint8_t>> images;
    // The device's, the Direct3D object's and the textures' words for a failure, which a
    // test sets beside an injected one.
    std::string deviceFailureCause;
    std::string direct3DFailureCause;
    std::string rootFailureCause;
    std::string textureFailureCause;
};

// The counting and the logged AddRef/Release that every double shares. Release of the
// last reference deletes the object through Destroy.
class CountedDouble {
public:
    CountedDouble(DoubleState& state, std::string interfaceName, std::string label);
    CountedDouble(const CountedDouble&) = delete;
    CountedDouble& operator=(const CountedDouble&) = delete;

    const std::string& Label() const { return label_; }
    ULONG References() const { return references_; }
    // A reference the doubles take among themselves, outside the log.
    void TakeReference() { ++references_; }
    void DropReference();

protected:
    virtual ~CountedDouble() = default;
    ULONG LoggedAddRef();
    ULONG LoggedRelease();
    // Records `interfaceName::operation(args)`; a texture's label comes first.
    HRESULT Record(const char* operation, std::vector<std::string> args = {}, std::vector<const void*> pointers = {},
                   std::vector<std::uint8_t> bytes = {});
    // Makes the log show this object's pointer by its label.
    void NameAddress(const void* address);

    DoubleState& state_;

private:
    std::string interfaceName_;
    std::string label_;
    bool labelFirst_;
    ULONG references_ = 1;
    const void* namedAddress_ = nullptr;
};

class TextureDouble final : public IDirect3DTexture8, public CountedDouble {
public:
    // Levels 0 means the full chain down to 1 x 1. Texels are A8R8G8B8, rows packed.
    TextureDouble(DoubleState& state, std::string label, UINT width, UINT height, UINT levels);

    ULONG AddRef() override { return LoggedAddRef(); }
    ULONG Release() override { return LoggedRelease(); }
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    // Whole levels only (pRect null); Pitch is the width times 4.
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;
    // Gives the state's textureFailureCause, whatever the latest call was; the call is
    // not logged.
    HRESULT GetFailureCause(std::string* pCause) override;

    UINT Width(UINT level = 0) const;
    UINT Height(UINT level = 0) const;
    std::vector<std::uint8_t>& Texels(UINT level = 0) { return levels_.at(level); }
    bool Locked(UINT level = 0) const { return locked_.at(level); }

private:
    UINT width_;
    UINT height_;
    std::vector<std::vector<std::uint8_t>> levels_;
    std::vector<bool> locked_;
};

class DeviceDouble final : public IDirect3DDevice8, public CountedDouble {
public:
    explicit DeviceDouble(DoubleState& state);

    ULONG AddRef() override { return LoggedAddRef(); }
    ULONG Release() override { return LoggedRelease(); }
    HRESULT GetDeviceCaps(D3DCAPS8* pCaps) override;
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture8** ppTexture) override;
    HRESULT SetVertexShader(DWORD Handle) override;
    HRESULT GetVertexShader(DWORD* pHandle) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    // Keeps a copy of the vertices the primitive count and stride cover.
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override;
    // Gives the state's deviceFailureCause, whatever the latest call was; the call is
    // not logged.
    HRESULT GetFailureCause(std::string* pCause) override;

    // What was set, 0 where nothing was (the device's defaults are not modelled).
    std::map<D3DRENDERSTATETYPE, DWORD> renderStates;
    std::map<std::pair<DWORD, D3DTEXTURESTAGESTATETYPE>, DWORD> stageStates;
    DWORD vertexShader = 0;
    static constexpr DWORD StageCount = 8;
    // The bound textures; the device holds a reference to each, as the real one does.
    IDirect3DBaseTexture8* textures[StageCount] = {};

private:
    ~DeviceDouble() override;
};

class Direct3DDouble final : public IDirect3D8, public CountedDouble {
public:
    explicit Direct3DDouble(DoubleState& state);

    ULONG AddRef() override { return LoggedAddRef(); }
    ULONG Release() override { return LoggedRelease(); }
    // Returns caps.textureFormatCheck, or an injected code.
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) override;
    // Keeps a copy of the presentation parameters in the call's bytes.
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice8** ppReturnedDeviceInterface) override;
    // Gives the state's direct3DFailureCause, whatever the latest call was; the call is
    // not logged.
    HRESULT GetFailureCause(std::string* pCause) override;
};

class DirectX8Double final : public IDirectX8, public CountedDouble {
public:
    explicit DirectX8Double(DoubleState& state);

    ULONG AddRef() override { return LoggedAddRef(); }
    ULONG Release() override { return LoggedRelease(); }
    HRESULT Direct3DCreate8(IDirect3D8** ppDirect3D) override;
    // Gives the state's rootFailureCause, whatever the latest call was; the call is not
    // logged.
    HRESULT GetFailureCause(std::string* pCause) override;
};

// The loader finds images in DoubleState::images; a missing path gives
// D3DXERR_INVALIDDATA. Loaded textures are labelled with the file's name
// ("heightmap.bmp"), blank ones "blank".
class TextureToolDouble final : public ID3DX8, public CountedDouble {
public:
    explicit TextureToolDouble(DoubleState& state);

    ULONG AddRef() override { return LoggedAddRef(); }
    ULONG Release() override { return LoggedRelease(); }
    HRESULT CreateTextureFromFileEx(IDirect3DDevice8* pDevice, const char* pSrcFile, UINT Width, UINT Height,
                                    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                    DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                    PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture) override;
    HRESULT CreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                          D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture) override;
    // "no such file" after a load of an image the state does not hold; empty otherwise.
    HRESULT GetFailureCause(std::string* pCause) override;

private:
    std::string failureCause_;
};

class DirectXFactoryDouble final : public IDirectXFactory {
public:
    explicit DirectXFactoryDouble(DoubleState& state) : state_(state) {}

    HRESULT CreateDirectX8(IDirectX8** ppRoot) override;
    HRESULT CreateD3DX8(ID3DX8** ppTextureTool) override;

private:
    DoubleState& state_;
};
