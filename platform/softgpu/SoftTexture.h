// The software device's texture: a chain of 32-bit texel levels in one block of memory,
// each level locked and unlocked on its own. While anything but a device's stages holds
// the texture, it holds a reference on the device that made it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/D3D8.h"
#include "platform/softgpu/DeviceRefusal.h"

class SoftTexture final : public IDirect3DTexture8 {
public:
    static constexpr UINT MaxSide = 4096;
    static constexpr UINT MaxLevels = 13;

    // The chain length that Levels 0 asks for: down to a 1 x 1 level.
    static UINT FullChainLength(UINT width, UINT height);

    // Validates the arguments and makes the texture with one reference for the caller;
    // the texture then holds one on device, its maker. A refused argument leaves why in
    // *pRefusal.
    static HRESULT Create(IUnknown* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, SoftTexture** texture, DeviceRefusal* pRefusal);

    // A texture object of this device family behind the interface, or null.
    static SoftTexture* FromBase(IDirect3DBaseTexture8* texture);
    // Whether `device` made this texture: only its maker may bind it, since the texture
    // holds no reference on any other device.
    bool MadeBy(const IUnknown* device) const { return device_ == device; }

    // The count AddRef and Release give is the callers' references alone: binding the
    // texture to a stage keeps it alive without raising it, as Direct3D 8 shows it. The
    // device reference is held only while a caller holds the texture, so a device and the
    // textures bound to it never keep each other alive: a device released by everything
    // else goes, and its bindings with it.
    ULONG AddRef() override;
    ULONG Release() override;
    // A stage's hold on the texture, taken and dropped by the device that binds it.
    void Bind();
    void Unbind();

    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;
    HRESULT GetFailureCause(std::string* pCause) override;

    struct LevelView {
        const std::uint32_t* texels;
        UINT width;
        UINT height;
    };
    LevelView Level(UINT level) const;
    UINT LevelCount() const { return levelCount_; }
    D3DFORMAT Format() const { return format_; }
    bool AnyLevelLocked() const { return lockedLevels_ != 0; }
    // Changes whenever a locked level is unlocked, and differs between any two textures
    // of the process: equal versions mean the same texels.
    std::uint64_t ContentsVersion() const { return contentsVersion_; }

private:
    SoftTexture() = default;
    ~SoftTexture() = default;

    IUnknown* device_ = nullptr;
    ULONG references_ = 1;
    UINT bindings_ = 0;

    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    D3DPOOL pool_ = D3DPOOL_MANAGED;
    UINT width_ = 0;
    UINT height_ = 0;
    UINT levelCount_ = 0;
    // Bit n set while level n is locked.
    std::uint32_t lockedLevels_ = 0;
    std::size_t levelOffsets_[MaxLevels] = {};
    std::unique_ptr<std::uint32_t[]> texels_;
    std::uint64_t contentsVersion_ = 0;
    // Which refusal the latest call met, as GetFailureCause gives it; None after a call
    // that was not refused. Every call with a result code but GetFailureCause starts by
    // clearing it.
    DeviceRefusal refusal_ = DeviceRefusal::None;
};
