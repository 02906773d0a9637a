// The texture tool: decodes a BMP, resizing it as its rows are read, builds its mip
// chain and writes every level into a texture that the given device creates, through
// the device's own interface (CreateTexture, then LockRect and UnlockRect on each level).
#include "platform/imaging/TextureTool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gfx/CountedObject.h"
#include "gfx/ResultCodes.h"
#include "platform/imaging/BitmapDecoder.h"
#include "platform/imaging/Resample.h"

namespace {

// The size a blank texture gets when the caller leaves it to the tool.
constexpr UINT DefaultBlankSide = 256;

bool IsDefaultSize(UINT size) {
    return size == 0 || size == D3DX_DEFAULT;
}

// Turns the texels of exactly one colour into transparent black on their way to the
// resizer; a key of 0 turns none.
class ColourKeyedRows final : public ImageRowSink {
public:
    ColourKeyedRows(D3DCOLOR key, RowResizer& resizer) : key_(key), resizer_(resizer) {}

    void BeginRows(UINT width, UINT height) override {
        if (key_ != 0) keyed_.resize(width);
        resizer_.BeginRows(width, height);
    }
    void TakeRow(UINT y, const std::uint32_t* texels) override {
        if (key_ == 0) {
            resizer_.TakeRow(y, texels);
            return;
        }
        std::replace_copy(texels, texels + keyed_.size(), keyed_.begin(), key_, D3DCOLOR{0});
        resizer_.TakeRow(y, keyed_.data());
    }

private:
    D3DCOLOR key_;
    RowResizer& resizer_;
    std::vector<std::uint32_t> keyed_;
};

// What a step of writing the texture met: D3D_OK, or the failure's code and the words
// for it (null where the code says all there is).
struct StepResult {
    HRESULT code = D3D_OK;
    const char* words = nullptr;
};

StepResult Failed(HRESULT code, const char* words) {
    return StepResult{code, words};
}

// Copies an image into a locked level, row by row at the level's pitch.
StepResult WriteLevel(IDirect3DTexture8* texture, UINT level, const Image& image) {
    D3DSURFACE_DESC description{};
    HRESULT result = texture->GetLevelDesc(level, &description);
    if (FAILED(result)) return Failed(result, "the device's texture did not describe a level");
    if (description.Width != image.width || description.Height != image.height) {
        return Failed(E_FAIL, "the device made a level of another size");
    }

    D3DLOCKED_RECT locked{};
    result = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(result)) return Failed(result, "the device's texture did not lock a level");
    const std::size_t rowBytes = std::size_t{image.width} * 4;
    if (locked.pBits == nullptr || locked.Pitch < 0 || static_cast<std::size_t>(locked.Pitch) < rowBytes) {
        texture->UnlockRect(level);
        return Failed(E_FAIL, "the device locked a level without room for its rows");
    }
    auto* destination = static_cast<BYTE*>(locked.pBits);
    for (UINT y = 0; y < image.height; ++y) {
        std::memcpy(destination + std::size_t{y} * static_cast<std::size_t>(locked.Pitch),
                    image.texels.data() + std::size_t{y} * image.width, rowBytes);
    }
    result = texture->UnlockRect(level);
    if (FAILED(result)) return Failed(result, "the device's texture did not unlock a level");
    return StepResult{};
}

// Writes the top level and each level below it, every one made from the one above.
StepResult WriteChain(IDirect3DTexture8* texture, UINT levels, Image level, DWORD mipFilter) {
    if (texture->GetLevelCount() != levels) return Failed(E_FAIL, "the device made another number of levels");
    for (UINT index = 0; index < levels; ++index) {
        if (index > 0) {
            Image below;
            const HRESULT reduced = NextMipLevel(level, mipFilter, below);
            if (FAILED(reduced)) return Failed(reduced, nullptr);
            level = std::move(below);
        }
        const StepResult written = WriteLevel(texture, index, level);
        if (FAILED(written.code)) return written;
    }
    return StepResult{};
}

class TextureTool final : public CountedObject<ID3DX8> {
public:
    HRESULT CreateTextureFromFileEx(IDirect3DDevice8* pDevice, const char* pSrcFile, UINT Width, UINT Height,
                                    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                    DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                    PALETTEENTRY* /*pPalette: the decoded image is never palettised*/,
                                    IDirect3DTexture8** ppTexture) override {
        failureCause_.clear();
        if (ppTexture == nullptr) return Refuse(D3DERR_INVALIDCALL, "no place for the texture");
        *ppTexture = nullptr;
        if (pDevice == nullptr) return Refuse(D3DERR_INVALIDCALL, "no device");
        if (pSrcFile == nullptr) return Refuse(D3DERR_INVALIDCALL, "no file name");
        // The decoded texels are A8R8G8B8; "unknown" lets the tool keep that format.
        if (Format == D3DFMT_UNKNOWN) Format = D3DFMT_A8R8G8B8;
        if (Format != D3DFMT_A8R8G8B8 && Format != D3DFMT_X8R8G8B8) {
            return Refuse(D3DERR_INVALIDCALL, "a texture format other than A8R8G8B8 and X8R8G8B8");
        }
        if (!ResizeFilterSupported(Filter))
            return Refuse(D3DERR_INVALIDCALL, "a resize filter the tool does not offer");
        try {
            // The picture goes to the level's size as it is read, so that no more of
            // it is held than the rows the filter reads, whatever size it declares.
            RowResizer resizer(IsDefaultSize(Width) ? 0 : Width, IsDefaultSize(Height) ? 0 : Height, Filter);
            ColourKeyedRows keyedRows(ColorKey, resizer);
            BitmapFacts facts;
            HRESULT result = DecodeBitmapFile(pSrcFile, keyedRows, facts, &failureCause_);
            if (FAILED(result)) return result;
            if (pSrcInfo != nullptr) *pSrcInfo = D3DXIMAGE_INFO{facts.width, facts.height, 1, 1, facts.format};
            // The resizer refuses a size outside the image limits.
            Image top;
            result = resizer.Finish(top);
            if (FAILED(result)) return Refuse(result, "a texture larger than the image limits");
            const UINT width = top.width;
            const UINT height = top.height;

            const UINT fullChain = FullMipChainLength(width, height);
            const UINT levels = IsDefaultSize(MipLevels) ? fullChain : std::min(MipLevels, fullChain);
            if (levels > 1 && !MipFilterSupported(MipFilter)) {
                return Refuse(D3DERR_INVALIDCALL, "a mip filter the tool does not offer");
            }
            IDirect3DTexture8* texture = nullptr;
            result = CreateOnDevice(pDevice, width, height, levels, Usage, Format, Pool, &texture);
            if (FAILED(result)) return result;
            const StepResult written = WriteChain(texture, levels, std::move(top), MipFilter);
            if (FAILED(written.code)) {
                texture->Release();
                return written.words != nullptr ? Refuse(written.code, written.words) : written.code;
            }
            *ppTexture = texture;
            return D3D_OK;
        } catch (const std::bad_alloc&) {
            failureCause_.clear();
            return E_OUTOFMEMORY;
        }
    }

    HRESULT CreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                          D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture) override {
        failureCause_.clear();
        if (ppTexture == nullptr) return Refuse(D3DERR_INVALIDCALL, "no place for the texture");
        *ppTexture = nullptr;
        if (pDevice == nullptr) return Refuse(D3DERR_INVALIDCALL, "no device");
        const UINT width = IsDefaultSize(Width) ? DefaultBlankSide : Width;
        const UINT height = IsDefaultSize(Height) ? DefaultBlankSide : Height;
        // Level count 0 asks the device for the full chain.
        const UINT levels = MipLevels == D3DX_DEFAULT ? 0 : MipLevels;
        return CreateOnDevice(pDevice, width, height, levels, Usage, Format, Pool, ppTexture);
    }

    HRESULT GetFailureCause(std::string* pCause) override {
        if (pCause == nullptr) return E_INVALIDARG;
        try {
            *pCause = failureCause_;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return D3D_OK;
    }

private:
    // Fails the call with code, the words for it kept for GetFailureCause. Without the
    // memory for them the code still goes out.
    HRESULT Refuse(HRESULT code, const char* words) noexcept {
        try {
            failureCause_ = words;
        } catch (const std::bad_alloc&) {
            failureCause_.clear();
        }
        return code;
    }

    // The device's CreateTexture, its words for a refusal kept as the tool's own.
    HRESULT CreateOnDevice(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                           D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** ppTexture) {
        IDirect3DTexture8* texture = nullptr;
        const HRESULT result = device->CreateTexture(width, height, levels, usage, format, pool, &texture);
        if (FAILED(result)) {
            if (FAILED(device->GetFailureCause(&failureCause_))) failureCause_.clear();
            return result;
        }
        if (texture == nullptr) return Refuse(E_FAIL, "the device gave no texture");
        *ppTexture = texture;
        return D3D_OK;
    }

    // Why the latest call failed, where the tool or the device says; empty otherwise.
    std::string failureCause_;
};

}  // namespace

HRESULT CreateTextureTool(ID3DX8** ppTool) {
    if (ppTool == nullptr) return D3DERR_INVALIDCALL;
    *ppTool = new (std::nothrow) TextureTool;
    return *ppTool != nullptr ? D3D_OK : E_OUTOFMEMORY;
}
