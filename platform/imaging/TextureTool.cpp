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

// Copies an image into a locked level, row by row at the level's pitch.
HRESULT WriteLevel(IDirect3DTexture8* texture, UINT level, const Image& image) {
    D3DSURFACE_DESC description{};
    HRESULT result = texture->GetLevelDesc(level, &description);
    if (FAILED(result)) return result;
    if (description.Width != image.width || description.Height != image.height) return E_FAIL;

    D3DLOCKED_RECT locked{};
    result = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(result)) return result;
    const std::size_t rowBytes = std::size_t{image.width} * 4;
    if (locked.pBits == nullptr || locked.Pitch < 0 || static_cast<std::size_t>(locked.Pitch) < rowBytes) {
        texture->UnlockRect(level);
        return E_FAIL;
    }
    auto* destination = static_cast<BYTE*>(locked.pBits);
    for (UINT y = 0; y < image.height; ++y) {
        std::memcpy(destination + std::size_t{y} * static_cast<std::size_t>(locked.Pitch),
                    image.texels.data() + std::size_t{y} * image.width, rowBytes);
    }
    return texture->UnlockRect(level);
}

// Writes the top level and each level below it, every one made from the one above.
HRESULT WriteChain(IDirect3DTexture8* texture, UINT levels, Image level, DWORD mipFilter) {
    if (texture->GetLevelCount() != levels) return E_FAIL;
    for (UINT index = 0; index < levels; ++index) {
        if (index > 0) {
            Image below;
            const HRESULT reduced = NextMipLevel(level, mipFilter, below);
            if (FAILED(reduced)) return reduced;
            level = std::move(below);
        }
        const HRESULT written = WriteLevel(texture, index, level);
        if (FAILED(written)) return written;
    }
    return D3D_OK;
}

class TextureTool final : public CountedObject<ID3DX8> {
public:
    HRESULT CreateTextureFromFileEx(IDirect3DDevice8* pDevice, const char* pSrcFile, UINT Width, UINT Height,
                                    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                    DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                    PALETTEENTRY* /*pPalette: the decoded image is never palettised*/,
                                    IDirect3DTexture8** ppTexture) override {
        failureCause_.clear();
        if (ppTexture == nullptr) return D3DERR_INVALIDCALL;
        *ppTexture = nullptr;
        if (pDevice == nullptr || pSrcFile == nullptr) return D3DERR_INVALIDCALL;
        // The decoded texels are A8R8G8B8; "unknown" lets the tool keep that format.
        if (Format == D3DFMT_UNKNOWN) Format = D3DFMT_A8R8G8B8;
        if (Format != D3DFMT_A8R8G8B8 && Format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
        if (!ResizeFilterSupported(Filter)) return D3DERR_INVALIDCALL;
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
            if (FAILED(result)) return result;
            const UINT width = top.width;
            const UINT height = top.height;

            const UINT fullChain = FullMipChainLength(width, height);
            const UINT levels = IsDefaultSize(MipLevels) ? fullChain : std::min(MipLevels, fullChain);
            if (levels > 1 && !MipFilterSupported(MipFilter)) return D3DERR_INVALIDCALL;
            IDirect3DTexture8* texture = nullptr;
            result = pDevice->CreateTexture(width, height, levels, Usage, Format, Pool, &texture);
            if (FAILED(result)) return result;
            if (texture == nullptr) return E_FAIL;
            result = WriteChain(texture, levels, std::move(top), MipFilter);
            if (FAILED(result)) {
                texture->Release();
                return result;
            }
            *ppTexture = texture;
            return D3D_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT CreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                          D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture) override {
        failureCause_.clear();
        if (ppTexture == nullptr) return D3DERR_INVALIDCALL;
        *ppTexture = nullptr;
        if (pDevice == nullptr) return D3DERR_INVALIDCALL;
        const UINT width = IsDefaultSize(Width) ? DefaultBlankSide : Width;
        const UINT height = IsDefaultSize(Height) ? DefaultBlankSide : Height;
        // Level count 0 asks the device for the full chain.
        const UINT levels = MipLevels == D3DX_DEFAULT ? 0 : MipLevels;
        IDirect3DTexture8* texture = nullptr;
        const HRESULT result = pDevice->CreateTexture(width, height, levels, Usage, Format, Pool, &texture);
        if (FAILED(result)) return result;
        if (texture == nullptr) return E_FAIL;
        *ppTexture = texture;
        return D3D_OK;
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
    // Set by the decoder when the latest load fails on the file; empty otherwise.
    std::string failureCause_;
};

}  // namespace

HRESULT CreateTextureTool(ID3DX8** ppTool) {
    if (ppTool == nullptr) return D3DERR_INVALIDCALL;
    *ppTool = new (std::nothrow) TextureTool;
    return *ppTool != nullptr ? D3D_OK : E_OUTOFMEMORY;
}
