// The DirectX 8 doubles: each call is recorded, then answered from the shared state.
#include "tests/support/Direct3DDoubles.h"

#include <algorithm>
#include <cstring>

#include "gfx/ResultCodes.h"
#include "tests/support/EnumNames.h"

namespace {

// Answers the DirectX 8 calls from memory, with no graphics hardware behind them. The factory
// hands out the root object and the texture tool; the root creates the Direct3D object, that
// creates the device, and textures come from the device or the tool. The usual order within a call
// is to record it, return an injected failure, check the arguments, and only then change state, so
// a refused call is still logged but has no effect. The doubles share one DoubleState by
// reference, which must outlive them all.
constexpr UINT BytesPerTexel = 4;

// The number of vertices a primitive count covers, for the copy of the vertex data.
std::size_t VerticesOf(D3DPRIMITIVETYPE type, UINT primitives) {
    // Two primitives cover 4 vertices in a list of lines, 3 in a line strip, 6 in a triangle list
    // and 4 in a triangle strip or fan. Strips and fans need the test for zero, or an empty draw
    // would count the 1 or 2 leading vertices and read memory the caller never supplied.
    switch (type) {
        case D3DPT_POINTLIST:
            return primitives;
        case D3DPT_LINELIST:
            return std::size_t{primitives} * 2;
        case D3DPT_LINESTRIP:
            return primitives > 0 ? std::size_t{primitives} + 1 : 0;
        case D3DPT_TRIANGLELIST:
            return std::size_t{primitives} * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return primitives > 0 ? std::size_t{primitives} + 2 : 0;
    }
    // A type outside the list covers no vertices, so the draw is logged without vertex bytes.
    return 0;
}

D3DCAPS8 CapsOf(const DeviceCapabilities& caps) {
    // The braces zero the whole record, so every capability not set below reads as 0. Both
    // GetDeviceCaps methods fill their answer here, which keeps the Direct3D object and the device
    // in agreement.
    D3DCAPS8 filled{};
    filled.DeviceType = D3DDEVTYPE_HAL;
    filled.TextureOpCaps = caps.textureOpCaps;
    filled.MaxTextureBlendStages = caps.maxTextureBlendStages;
    filled.MaxSimultaneousTextures = caps.maxSimultaneousTextures;
    return filled;
}

template <typename T>
std::vector<std::uint8_t> CopyOf(const T* record) {
    // Takes the record's plain bytes, so a test can still inspect it after the caller's own copy
    // is gone. A pointer inside the record is copied as a pointer, not followed.
    std::vector<std::uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), record, sizeof(T));
    return bytes;
}

TextureDouble* AsTextureDouble(IDirect3DBaseTexture8* texture) {
    // Goes down in two steps along the interface chain to reach the double. This holds only for
    // textures made by these doubles; a pointer to another implementation must not come here.
    return static_cast<TextureDouble*>(static_cast<IDirect3DTexture8*>(texture));
}

// The file name after the last separator: the label of a loaded texture.
std::string FileNameOf(const std::string& path) {
    const auto separator = path.find_last_of('/');
    // "maps/heightmap.bmp" gives "heightmap.bmp", and a path without a slash is returned whole.
    // Only the forward slash separates.
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

// The last initialiser reads the member interfaceName_, since the parameter has been moved from by
// then. That relies on interfaceName_ being declared before labelFirst_.
CountedDouble::CountedDouble(DoubleState& state, std::string interfaceName, std::string label)
    : state_(state),
      interfaceName_(std::move(interfaceName)),
      label_(std::move(label)),
      labelFirst_(interfaceName_ == "IDirect3DTexture8") {}

void CountedDouble::DropReference() {
    if (--references_ == 0) {
        // The name must go before the memory does, or a later object at the same address would be
        // logged under this one's label.
        if (namedAddress_ != nullptr) state_.log.Unname(namedAddress_);
        // Objects of this family must come from new, and after the last reference is dropped no
        // member may be touched.
        delete this;
    }
}

ULONG CountedDouble::LoggedAddRef() {
    Record("AddRef");
    // AddRef returns a count and has no room for an error code, so a failure injected here is
    // ignored and the reference is taken anyway.
    return ++references_;
}

ULONG CountedDouble::LoggedRelease() {
    // The entry is written while the object still exists, because Record reads its name and label.
    const HRESULT injected = Record("Release");
    const std::string operation = interfaceName_ + "::Release";
    // The operation text and the remaining count are both worked out before the drop, which may
    // delete this object. From there on only local variables are used.
    const ULONG left = references_ - 1;
    DropReference();
    // Thrown after the reference is gone, so the count is right even when the caller sees a
    // failure. With two references and an injected code, one remains and the exception still
    // leaves.
    if (FAILED(injected)) throw ResultError(injected, operation);
    return left;
}

HRESULT CountedDouble::Record(const char* operation, std::vector<std::string> args, std::vector<const void*> pointers,
                              std::vector<std::uint8_t> bytes) {
    // Several textures can be alive at once under one interface name, so the label tells them
    // apart: locking level 0 of a blank texture logs "blank" ahead of the level.
    if (labelFirst_) args.insert(args.begin(), label_);
    return state_.log.Record(
        {interfaceName_ + "::" + operation, std::move(args), std::move(pointers), std::move(bytes)});
}

void CountedDouble::NameAddress(const void* address) {
    // One address is remembered for each object, and DropReference removes just that one from the
    // log.
    namedAddress_ = address;
    state_.log.Name(address, label_);
}

TextureDouble::TextureDouble(DoubleState& state, std::string label, UINT width, UINT height, UINT levels)
    : CountedDouble(state, "IDirect3DTexture8", std::move(label)), width_(width), height_(height) {
    UINT fullChain = 1;
    // Counts the halvings of the longer side down to 1. For 256 x 64 the sides 256, 128 and so on
    // to 2 give 8 steps, so the full chain has 9 levels.
    for (UINT side = std::max(width, height); side > 1; side /= 2) ++fullChain;
    // A request for more levels than the chain holds is cut down to it: 20 levels of a 256 x 256
    // texture become 9.
    const UINT count = levels == 0 ? fullChain : std::min(levels, fullChain);
    for (UINT level = 0; level < count; ++level) {
        // Each level starts as zero bytes with its rows packed. Level 0 of a 256 x 256 texture
        // takes 262144 bytes, and level 8 takes 4.
        levels_.emplace_back(std::size_t{Width(level)} * Height(level) * BytesPerTexel);
    }
    locked_.assign(count, false);
    // With two base classes the object has more than one address. The one named must be the
    // interface pointer that SetTexture receives, or the log would not recognise it.
    NameAddress(static_cast<IDirect3DBaseTexture8*>(this));
}

UINT TextureDouble::Width(UINT level) const {
    // The shorter side reaches 1 first and stays there: a 256 x 64 texture is 2 x 1 at level 7,
    // where the shift alone would give a height of 0.
    return std::max<UINT>(1, width_ >> level);
}
UINT TextureDouble::Height(UINT level) const {
    return std::max<UINT>(1, height_ >> level);
}

DWORD TextureDouble::GetLevelCount() {
    Record("GetLevelCount");
    return static_cast<DWORD>(levels_.size());
}

HRESULT TextureDouble::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
    if (const HRESULT injected = Record("GetLevelDesc", {Dec(Level)}); FAILED(injected)) return injected;
    if (pDesc == nullptr || Level >= levels_.size()) return D3DERR_INVALIDCALL;
    *pDesc = {};
    pDesc->Format = D3DFMT_A8R8G8B8;
    pDesc->Type = D3DRTYPE_SURFACE;
    pDesc->Pool = D3DPOOL_MANAGED;
    pDesc->Size = static_cast<UINT>(levels_[Level].size());
    pDesc->Width = Width(Level);
    pDesc->Height = Height(Level);
    return D3D_OK;
}

HRESULT TextureDouble::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    const HRESULT injected = Record("LockRect", {Dec(Level), state_.log.Describe(pRect), Hex(Flags)}, {pRect});
    if (FAILED(injected)) return injected;
    // A level that is already locked is refused, so each successful lock needs its UnlockRect
    // before the next.
    if (pLockedRect == nullptr || pRect != nullptr || Level >= levels_.size() || locked_[Level]) {
        return D3DERR_INVALIDCALL;
    }
    locked_[Level] = true;
    // Rows follow each other without padding, so the pitch is 1024 bytes for a width of 256 and
    // 512 on the next level.
    pLockedRect->Pitch = static_cast<INT>(Width(Level) * BytesPerTexel);
    // The caller writes straight into the level's storage, which is why UnlockRect has nothing to
    // copy back.
    pLockedRect->pBits = levels_[Level].data();
    return D3D_OK;
}

HRESULT TextureDouble::UnlockRect(UINT Level) {
    if (const HRESULT injected = Record("UnlockRect", {Dec(Level)}); FAILED(injected)) return injected;
    // An unlock without a matching lock fails, so a test notices unbalanced pairs.
    if (Level >= levels_.size() || !locked_[Level]) return D3DERR_INVALIDCALL;
    locked_[Level] = false;
    return D3D_OK;
}

HRESULT TextureDouble::GetFailureCause(std::string* pCause) {
    if (pCause == nullptr) return E_INVALIDARG;
    *pCause = state_.textureFailureCause;
    return D3D_OK;
}

DeviceDouble::DeviceDouble(DoubleState& state) : CountedDouble(state, "IDirect3DDevice8", "device") {
    NameAddress(static_cast<IDirect3DDevice8*>(this));
}

DeviceDouble::~DeviceDouble() {
    // Gives back the references SetTexture took. They are dropped outside the log, since the
    // program made no Release call for them.
    for (IDirect3DBaseTexture8* bound : textures) {
        if (bound != nullptr) AsTextureDouble(bound)->DropReference();
    }
}

HRESULT DeviceDouble::GetDeviceCaps(D3DCAPS8* pCaps) {
    if (const HRESULT injected = Record("GetDeviceCaps"); FAILED(injected)) return injected;
    if (pCaps == nullptr) return D3DERR_INVALIDCALL;
    *pCaps = CapsOf(state_.caps);
    return D3D_OK;
}

HRESULT DeviceDouble::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                    IDirect3DTexture8** ppTexture) {
    const HRESULT injected = Record("CreateTexture", {Dec(Width), Dec(Height), Dec(Levels), Hex(Usage),
                                                      Named(ValueKind::Format, Format), Named(ValueKind::Pool, Pool)});
    if (FAILED(injected)) return injected;
    if (ppTexture == nullptr || Width == 0 || Height == 0 || Format != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
    *ppTexture = new TextureDouble(state_, "created", Width, Height, Levels);
    return D3D_OK;
}

HRESULT DeviceDouble::SetVertexShader(DWORD Handle) {
    if (const HRESULT injected = Record("SetVertexShader", {Hex(Handle)}); FAILED(injected)) return injected;
    vertexShader = Handle;
    return D3D_OK;
}

HRESULT DeviceDouble::GetVertexShader(DWORD* pHandle) {
    if (const HRESULT injected = Record("GetVertexShader"); FAILED(injected)) return injected;
    if (pHandle == nullptr) return D3DERR_INVALIDCALL;
    *pHandle = vertexShader;
    return D3D_OK;
}

HRESULT DeviceDouble::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    if (const HRESULT injected = Record(
            "SetRenderState", {Named(ValueKind::RenderState, State), StateValue(ValueKind::RenderState, State, Value)});
        FAILED(injected)) {
        return injected;
    }
    // Reached only when no failure was injected, so renderStates holds just the values the device
    // accepted.
    renderStates[State] = Value;
    return D3D_OK;
}

HRESULT DeviceDouble::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    if (const HRESULT injected = Record("GetRenderState", {Named(ValueKind::RenderState, State)}); FAILED(injected))
        return injected;
    if (pValue == nullptr) return D3DERR_INVALIDCALL;
    // Looks up with find, since indexing the map would add an entry and make a state that was only
    // queried look as if it had been set.
    auto set = renderStates.find(State);
    *pValue = set != renderStates.end() ? set->second : 0;
    return D3D_OK;
}

HRESULT DeviceDouble::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    const HRESULT injected = Record("SetTextureStageState", {Dec(Stage), Named(ValueKind::StageState, Type),
                                                             StateValue(ValueKind::StageState, Type, Value)});
    if (FAILED(injected)) return injected;
    // Valid stages are 0 to 7. A call for stage 8 is refused but already stands in the log.
    if (Stage >= StageCount) return D3DERR_INVALIDCALL;
    stageStates[{Stage, Type}] = Value;
    return D3D_OK;
}

HRESULT DeviceDouble::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
    const HRESULT injected = Record("GetTextureStageState", {Dec(Stage), Named(ValueKind::StageState, Type)});
    if (FAILED(injected)) return injected;
    if (pValue == nullptr || Stage >= StageCount) return D3DERR_INVALIDCALL;
    auto set = stageStates.find({Stage, Type});
    *pValue = set != stageStates.end() ? set->second : 0;
    return D3D_OK;
}

HRESULT DeviceDouble::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) {
    const HRESULT injected = Record("SetTexture", {Dec(Stage), state_.log.Describe(pTexture)}, {pTexture});
    if (FAILED(injected)) return injected;
    if (Stage >= StageCount) return D3DERR_INVALIDCALL;
    // The new texture gains its reference before the old one loses its own. When the same texture
    // is bound again and the device holds the last reference, the count goes 1, 2, 1; the other
    // order would delete it in between.
    if (pTexture != nullptr) AsTextureDouble(pTexture)->TakeReference();
    if (textures[Stage] != nullptr) AsTextureDouble(textures[Stage])->DropReference();
    textures[Stage] = pTexture;
    return D3D_OK;
}

HRESULT DeviceDouble::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) {
    if (const HRESULT injected = Record("GetTexture", {Dec(Stage)}); FAILED(injected)) return injected;
    if (ppTexture == nullptr || Stage >= StageCount) return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and must release it. An empty stage succeeds too
    // and gives null.
    if (textures[Stage] != nullptr) AsTextureDouble(textures[Stage])->TakeReference();
    *ppTexture = textures[Stage];
    return D3D_OK;
}

HRESULT DeviceDouble::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) {
    return Record("Clear", {Dec(Count), state_.log.Describe(pRects), Hex(Flags), Hex(Color), Flt(Z), Dec(Stencil)},
                  {pRects});
}

HRESULT DeviceDouble::BeginScene() {
    return Record("BeginScene");
}

HRESULT DeviceDouble::EndScene() {
    return Record("EndScene");
}

HRESULT DeviceDouble::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                      const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    std::vector<std::uint8_t> vertices;
    if (pVertexStreamZeroData != nullptr) {
        const auto* first = static_cast<const std::uint8_t*>(pVertexStreamZeroData);
        // The copy is made at the time of the call because the vertices belong to the caller, who
        // may reuse the memory straight after. A strip of 2 triangles with a stride of 28 keeps 4
        // x 28 = 112 bytes.
        vertices.assign(first, first + VerticesOf(PrimitiveType, PrimitiveCount) * VertexStreamZeroStride);
    }
    return Record("DrawPrimitiveUP",
                  {Named(ValueKind::PrimitiveType, PrimitiveType), Dec(PrimitiveCount),
                   state_.log.Describe(pVertexStreamZeroData), Dec(VertexStreamZeroStride)},
                  {pVertexStreamZeroData}, std::move(vertices));
}

HRESULT DeviceDouble::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                              const RGNDATA* pDirtyRegion) {
    return Record("Present",
                  {state_.log.Describe(pSourceRect), state_.log.Describe(pDestRect),
                   state_.log.Describe(hDestWindowOverride), state_.log.Describe(pDirtyRegion)},
                  {pSourceRect, pDestRect, hDestWindowOverride, pDirtyRegion});
}

HRESULT DeviceDouble::GetFailureCause(std::string* pCause) {
    if (pCause == nullptr) return E_INVALIDARG;
    *pCause = state_.deviceFailureCause;
    return D3D_OK;
}

Direct3DDouble::Direct3DDouble(DoubleState& state) : CountedDouble(state, "IDirect3D8", "direct3d") {
    NameAddress(static_cast<IDirect3D8*>(this));
}

HRESULT Direct3DDouble::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                          D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) {
    const HRESULT injected =
        Record("CheckDeviceFormat",
               {Dec(Adapter), Named(ValueKind::DeviceType, DeviceType), Named(ValueKind::Format, AdapterFormat),
                Hex(Usage), Named(ValueKind::ResourceType, RType), Named(ValueKind::Format, CheckFormat)});
    // Compares with 0 instead of using FAILED, so an injected success code other than 0 also
    // replaces the configured answer.
    return injected != 0 ? injected : state_.caps.textureFormatCheck;
}

HRESULT Direct3DDouble::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) {
    if (const HRESULT injected = Record("GetDeviceCaps", {Dec(Adapter), Named(ValueKind::DeviceType, DeviceType)});
        FAILED(injected)) {
        return injected;
    }
    if (pCaps == nullptr) return D3DERR_INVALIDCALL;
    *pCaps = CapsOf(state_.caps);
    return D3D_OK;
}

HRESULT Direct3DDouble::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                     D3DPRESENT_PARAMETERS* pPresentationParameters,
                                     IDirect3DDevice8** ppReturnedDeviceInterface) {
    const HRESULT injected =
        Record("CreateDevice",
               {Dec(Adapter), Named(ValueKind::DeviceType, DeviceType), state_.log.Describe(hFocusWindow),
                Hex(BehaviorFlags), state_.log.Describe(pPresentationParameters)},
               {hFocusWindow, pPresentationParameters},
               pPresentationParameters != nullptr ? CopyOf(pPresentationParameters) : std::vector<std::uint8_t>{});
    if (FAILED(injected)) return injected;
    if (pPresentationParameters == nullptr || ppReturnedDeviceInterface == nullptr) return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = new DeviceDouble(state_);
    return D3D_OK;
}

HRESULT Direct3DDouble::GetFailureCause(std::string* pCause) {
    if (pCause == nullptr) return E_INVALIDARG;
    *pCause = state_.direct3DFailureCause;
    return D3D_OK;
}

DirectX8Double::DirectX8Double(DoubleState& state) : CountedDouble(state, "IDirectX8", "dxroot") {
    NameAddress(static_cast<IDirectX8*>(this));
}

HRESULT DirectX8Double::Direct3DCreate8(IDirect3D8** ppDirect3D) {
    if (const HRESULT injected = Record("Direct3DCreate8"); FAILED(injected)) return injected;
    if (ppDirect3D == nullptr) return D3DERR_INVALIDCALL;
    *ppDirect3D = new Direct3DDouble(state_);
    return D3D_OK;
}

HRESULT DirectX8Double::GetFailureCause(std::string* pCause) {
    if (pCause == nullptr) return E_INVALIDARG;
    *pCause = state_.rootFailureCause;
    return D3D_OK;
}

TextureToolDouble::TextureToolDouble(DoubleState& state) : CountedDouble(state, "ID3DX8", "tool") {
    NameAddress(static_cast<ID3DX8*>(this));
}

HRESULT TextureToolDouble::CreateTextureFromFileEx(IDirect3DDevice8* pDevice, const char* pSrcFile, UINT Width,
                                                   UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                   D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                   D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                                   IDirect3DTexture8** ppTexture) {
    // Cleared before anything can return, so the words of an earlier load never accompany a later
    // failure, an injected one included.
    failureCause_.clear();
    // A std::string must not be built from a null pointer. The log still tells the cases apart,
    // showing null for no path and the quoted text otherwise.
    const std::string path = pSrcFile != nullptr ? pSrcFile : "";
    const HRESULT injected =
        Record("CreateTextureFromFileEx",
               {state_.log.Describe(pDevice), pSrcFile != nullptr ? Str(path) : "null", Dec(Width), Dec(Height),
                Dec(MipLevels), Hex(Usage), Named(ValueKind::Format, Format), Named(ValueKind::Pool, Pool),
                Named(ValueKind::LoadFilter, Filter), Named(ValueKind::LoadFilter, MipFilter), Hex(ColorKey),
                state_.log.Describe(pSrcInfo), state_.log.Describe(pPalette)},
               {pDevice, pSrcInfo, pPalette});
    if (FAILED(injected)) return injected;
    if (pDevice == nullptr || ppTexture == nullptr || Format != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
    auto image = state_.images.find(path);
    // The only failure that leaves words behind. An image of the wrong size returns the same code
    // with an empty cause.
    if (image == state_.images.end()) {
        failureCause_ = "no such file";
        return D3DXERR_INVALIDDATA;
    }
    // The image must fill level 0 exactly, 256 x 256 x 4 = 262144 bytes, because its vector
    // replaces that level's storage below.
    if (image->second.size() != ImageBytes) return D3DXERR_INVALIDDATA;
    // The double holds its images at their one size and does not resample.
    if (Width != ImageSide || Height != ImageSide) return E_NOTIMPL;
    auto* texture = new TextureDouble(state_, FileNameOf(path), Width, Height, MipLevels);
    // Only level 0 receives the image; the smaller levels keep their zero bytes, as no mipmaps are
    // computed.
    texture->Texels(0) = image->second;
    *ppTexture = texture;
    return D3D_OK;
}

HRESULT TextureToolDouble::CreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height, UINT MipLevels,
                                         DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture) {
    // Clearing here as well keeps a failed blank texture from reporting the missing file of an
    // earlier load.
    failureCause_.clear();
    const HRESULT injected = Record("CreateTexture",
                                    {state_.log.Describe(pDevice), Dec(Width), Dec(Height), Dec(MipLevels), Hex(Usage),
                                     Named(ValueKind::Format, Format), Named(ValueKind::Pool, Pool)},
                                    {pDevice});
    if (FAILED(injected)) return injected;
    if (pDevice == nullptr || ppTexture == nullptr || Width == 0 || Height == 0 || Format != D3DFMT_A8R8G8B8) {
        return D3DERR_INVALIDCALL;
    }
    *ppTexture = new TextureDouble(state_, "blank", Width, Height, MipLevels);
    return D3D_OK;
}

HRESULT TextureToolDouble::GetFailureCause(std::string* pCause) {
    if (pCause == nullptr) return E_INVALIDARG;
    *pCause = failureCause_;
    return D3D_OK;
}

HRESULT DirectXFactoryDouble::CreateDirectX8(IDirectX8** ppRoot) {
    // The factory is not reference counted and has no Record of its own, so it writes to the
    // shared log directly.
    const HRESULT injected = state_.log.Record({"IDirectXFactory::CreateDirectX8", {}, {}, {}});
    if (FAILED(injected)) return injected;
    if (ppRoot == nullptr) return D3DERR_INVALIDCALL;
    *ppRoot = new DirectX8Double(state_);
    return D3D_OK;
}

HRESULT DirectXFactoryDouble::CreateD3DX8(ID3DX8** ppTextureTool) {
    const HRESULT injected = state_.log.Record({"IDirectXFactory::CreateD3DX8", {}, {}, {}});
    if (FAILED(injected)) return injected;
    if (ppTextureTool == nullptr) return D3DERR_INVALIDCALL;
    *ppTextureTool = new TextureToolDouble(state_);
    // The tool starts with one reference, owned by the caller, and keeps its own failure text
    // apart from the shared state.
    return D3D_OK;
}
