// A device double for the texture tool's tests: CreateTexture makes textures of real
// memory whose rows lie a padded pitch apart; everything else is E_NOTIMPL. It counts
// the textures still alive, records the last creation request, and can be told to
// refuse a creation (with its words) or the lock of one level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/CountedObject.h"
#include "gfx/D3D8.h"
#include "gfx/ResultCodes.h"

// Extra bytes at the end of every row, so that a writer ignoring the pitch is caught.
inline constexpr UINT RowPaddingBytes = 12;

class MemoryTexture final : public CountedObject<IDirect3DTexture8> {
public:
    struct Level {
        UINT width = 0;
        UINT height = 0;
        INT pitch = 0;
        bool locked = false;
        std::vector<std::uint8_t> bytes;

        // Rows are found by the pitch, not by width * 4. In a level 2 texels wide the pitch is 2 *
        // 4 + 12 = 20, so Texel(1, 1) starts at byte 24. The four bytes are joined lowest first,
        // which gives 0xAARRGGBB for the two formats CreateTexture accepts. Coordinates are not
        // checked.
        std::uint32_t Texel(UINT x, UINT y) const {
            const std::uint8_t* at = bytes.data() + std::size_t{y} * pitch + std::size_t{x} * 4;
            return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
                   std::uint32_t{at[3]} << 24;
        }
    };

    MemoryTexture(UINT width, UINT height, UINT levels, std::shared_ptr<int> alive, UINT failingLockLevel)
        : alive_(std::move(alive)), failingLockLevel_(failingLockLevel) {
        // The counter is shared with the device and the other textures, and stays valid for a
        // texture that outlives its device.
        ++*alive_;
        for (UINT i = 0; i < levels; ++i) {
            Level level;
            level.width = width;
            level.height = height;
            // A 4 x 2 chain gets pitches of 28, 20 and 16 bytes.
            level.pitch = static_cast<INT>(width * 4 + RowPaddingBytes);
            // Zero-filled, so a texel or padding byte that nobody wrote reads as 0.
            level.bytes.assign(std::size_t{height} * level.pitch, 0);
            levels_.push_back(std::move(level));
            // Halving rounds down and stops at 1, so 5 x 3 is followed by 2 x 1 and then 1 x 1.
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
        }
    }

    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* description) override {
        if (level >= levels_.size() || description == nullptr) return D3DERR_INVALIDCALL;
        *description = D3DSURFACE_DESC{};
        description->Width = levels_[level].width;
        description->Height = levels_[level].height;
        return D3D_OK;
    }
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) override {
        if (level >= levels_.size() || locked == nullptr || rect != nullptr || levels_[level].locked) {
            return D3DERR_INVALIDCALL;
        }
        if (level == failingLockLevel_) return D3DERR_INVALIDCALL;
        levels_[level].locked = true;
        locked->pBits = levels_[level].bytes.data();
        locked->Pitch = levels_[level].pitch;
        return D3D_OK;
    }
    HRESULT UnlockRect(UINT level) override {
        if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
        levels_[level].locked = false;
        return D3D_OK;
    }
    // Its refusals keep no words.
    HRESULT GetFailureCause(std::string* pCause) override {
        if (pCause == nullptr) return E_INVALIDARG;
        pCause->clear();
        return D3D_OK;
    }

    // An index past the chain throws. The reference lasts only as long as the texture.
    const Level& LevelAt(UINT level) const { return levels_.at(level); }

private:
    // Private, so a test can neither put a texture on the stack nor delete it directly.
    ~MemoryTexture() { --*alive_; }

    std::shared_ptr<int> alive_;
    UINT failingLockLevel_;
    std::vector<Level> levels_;
};

class MemoryDevice final : public IDirect3DDevice8 {
public:
    struct Request {
        UINT width = 0;
        UINT height = 0;
        UINT levels = 0;
        DWORD usage = 0;
        D3DFORMAT format = D3DFMT_UNKNOWN;
        D3DPOOL pool = D3DPOOL_DEFAULT;
    };

    // Textures of this device still alive.
    int AliveTextures() const { return *alive_; }
    const Request& LastRequest() const { return lastRequest_; }
    // Creations fail with code from now on, the device's words for it given by
    // GetFailureCause.
    void RefuseCreation(HRESULT code, std::string words = std::string()) {
        creationResult_ = code;
        creationWords_ = std::move(words);
    }
    void RefuseLockOfLevel(UINT level) { failingLockLevel_ = level; }

    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDeviceCaps(D3DCAPS8*) override { return E_NOTIMPL; }
    // Level count 0 makes the full chain, as a device does.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override {
        lastRequest_ = Request{width, height, levels, usage, format, pool};
        if (texture == nullptr || width == 0 || height == 0) return D3DERR_INVALIDCALL;
        if (FAILED(creationResult_)) return creationResult_;
        if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
        UINT fullChain = 1;
        for (UINT w = width, h = height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++fullChain;
        if (levels > fullChain) return D3DERR_INVALIDCALL;
        *texture = new MemoryTexture(width, height, levels == 0 ? fullChain : levels, alive_, failingLockLevel_);
        return D3D_OK;
    }
    HRESULT SetVertexShader(DWORD) override { return E_NOTIMPL; }
    HRESULT GetVertexShader(DWORD*) override { return E_NOTIMPL; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return E_NOTIMPL; }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return E_NOTIMPL; }
    HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return E_NOTIMPL; }
    HRESULT GetTexture(DWORD, IDirect3DBaseTexture8**) override { return E_NOTIMPL; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return E_NOTIMPL; }
    HRESULT BeginScene() override { return E_NOTIMPL; }
    HRESULT EndScene() override { return E_NOTIMPL; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return E_NOTIMPL; }
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return E_NOTIMPL; }
    // The words given with RefusedCreation, whatever the latest call was; the other
    // refusals keep none.
    HRESULT GetFailureCause(std::string* pCause) override {
        if (pCause == nullptr) return E_INVALIDARG;
        *pCause = creationWords_;
        return D3D_OK;
    }

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    Request lastRequest_;
    HRESULT creationResult_ = D3D_OK;
    std::string creationWords_;
    UINT failingLockLevel_ = ~0u;
};
