// Texture creation checks, level layout and the lock protocol of the software device.
#include "platform/softgpu/SoftTexture.h"

#include <new>
#include <utility>

#include "gfx/ResultCodes.h"
#include "platform/softgpu/Refusal.h"

namespace {

// Checks a texture request, lays the levels end to end in one zeroed block of texels, and hands
// out pointers into that block through locks. LockRect marks a level in a bit mask; UnlockRect
// clears the mark and gives the contents a new version number. Two counts decide the lifetime, the
// callers' references and the stages' bindings: the object is destroyed once both are zero,
// whichever falls last. A refused level call records its cause in the texture, while Create,
// having no texture yet, reports it through its argument.
constexpr DWORD AcceptedLockFlags = D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK;

// Halves the side once per level but never goes below 1: at level 7 a 256 x 64 texture is 2 x 1,
// as 64 >> 7 gives 0 and is raised to 1.
UINT LevelSide(UINT side, UINT level) {
    const UINT reduced = side >> level;
    return reduced == 0 ? 1 : reduced;
}

// The process's texture contents are numbered in one sequence, so that a texture made
// where another was freed never shows that one's version.
std::uint64_t NextContentsVersion() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

UINT SoftTexture::FullChainLength(UINT width, UINT height) {
    UINT longest = width > height ? width : height;
    UINT levels = 1;
    // One level for each halving of the longer side, plus the first: 256 x 64 gives 9. A side of
    // 4096 gives 13, which is MaxLevels.
    while (longest > 1) {
        longest >>= 1;
        ++levels;
    }
    return levels;
}

HRESULT SoftTexture::Create(IUnknown* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                            D3DPOOL pool, SoftTexture** texture, DeviceRefusal* pRefusal) {
    if (texture == nullptr || pRefusal == nullptr) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (width == 0 || height == 0) return RefuseCall(pRefusal, DeviceRefusal::TextureOfNoSize);
    // Must come before the chain is used: bounded sides keep the level count within the MaxLevels
    // entries of the offset arrays.
    if (width > MaxSide || height > MaxSide) return RefuseCall(pRefusal, DeviceRefusal::TextureTooLarge);
    const UINT fullChain = FullChainLength(width, height);
    if (levels == 0) levels = fullChain;
    if (levels > fullChain) return RefuseCall(pRefusal, DeviceRefusal::MoreLevelsThanChain);
    // Render-target and depth textures are not offered: the device draws only to its back buffer.
    if (usage != 0) return RefuseCall(pRefusal, DeviceRefusal::TextureUsage);
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) {
        return RefuseCall(pRefusal, DeviceRefusal::TextureFormatNotOffered);
    }
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM) {
        return RefuseCall(pRefusal, DeviceRefusal::PoolNotKept);
    }

    std::size_t offsets[MaxLevels] = {};
    std::size_t total = 0;
    for (UINT level = 0; level < levels; ++level) {
        // Offsets count texels, not bytes. A 4 x 2 texture of three levels gets offsets 0, 8 and
        // 10, and a total of 11.
        offsets[level] = total;
        total += std::size_t{LevelSide(width, level)} * LevelSide(height, level);
    }
    // The trailing parentheses zero the texels. The unique_ptr frees them if making the object
    // fails below.
    std::unique_ptr<std::uint32_t[]> texels(new (std::nothrow) std::uint32_t[total]());
    if (!texels) return E_OUTOFMEMORY;
    SoftTexture* made = new (std::nothrow) SoftTexture;
    if (made == nullptr) return E_OUTOFMEMORY;
    for (UINT level = 0; level < levels; ++level) made->levelOffsets_[level] = offsets[level];
    made->texels_ = std::move(texels);
    made->format_ = format;
    made->pool_ = pool;
    made->width_ = width;
    made->height_ = height;
    made->levelCount_ = levels;
    made->contentsVersion_ = NextContentsVersion();
    made->device_ = device;
    // Pairs with the caller's first reference, which references_ starts with. Taken after the last
    // failure return, so no error path has to give it back.
    device->AddRef();
    *texture = made;
    return D3D_OK;
}

ULONG SoftTexture::AddRef() {
    // A caller is taking up a texture that only stages held, so the device reference dropped by
    // Release is taken again.
    if (references_ == 0) device_->AddRef();
    return ++references_;
}

ULONG SoftTexture::Release() {
    // Only the stages hold it: a further Release has no reference of the caller's to drop.
    if (references_ == 0) return 0;
    const ULONG remaining = --references_;
    if (references_ == 0) {
        // Copied to a local because the delete below may destroy the member before the device is
        // released.
        IUnknown* device = device_;
        if (bindings_ == 0) delete this;
        // The device may go now, and unbind (and so destroy) this texture on its way.
        device->Release();
    }
    return remaining;
}

void SoftTexture::Bind() {
    ++bindings_;
}

void SoftTexture::Unbind() {
    if (--bindings_ == 0 && references_ == 0) delete this;
}

SoftTexture* SoftTexture::FromBase(IDirect3DBaseTexture8* texture) {
    return dynamic_cast<SoftTexture*>(texture);
}

DWORD SoftTexture::GetLevelCount() {
    return levelCount_;
}

HRESULT SoftTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
    refusal_ = DeviceRefusal::None;
    if (pDesc == nullptr) return RefuseCall(&refusal_, DeviceRefusal::NoPlaceForLevelDescription);
    if (Level >= levelCount_) return RefuseCall(&refusal_, DeviceRefusal::LevelBeyondTheLast);
    const UINT width = LevelSide(width_, Level);
    const UINT height = LevelSide(height_, Level);
    *pDesc =
        D3DSURFACE_DESC{format_, D3DRTYPE_SURFACE, 0, pool_, width * height * 4, D3DMULTISAMPLE_NONE, width, height};
    return D3D_OK;
}

HRESULT SoftTexture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    refusal_ = DeviceRefusal::None;
    if (pLockedRect == nullptr) return RefuseCall(&refusal_, DeviceRefusal::NoPlaceForLockedRectangle);
    if (Level >= levelCount_) return RefuseCall(&refusal_, DeviceRefusal::LevelBeyondTheLast);
    if ((Flags & ~AcceptedLockFlags) != 0) return RefuseCall(&refusal_, DeviceRefusal::LockFlagsNotTaken);
    const std::uint32_t levelBit = std::uint32_t{1} << Level;
    if ((lockedLevels_ & levelBit) != 0) return RefuseCall(&refusal_, DeviceRefusal::LevelAlreadyLocked);
    const UINT width = LevelSide(width_, Level);
    const UINT height = LevelSide(height_, Level);
    LONG left = 0;
    LONG top = 0;
    if (pRect != nullptr) {
        // Right and bottom are exclusive, so an empty or inverted rectangle is refused too.
        const bool inside = pRect->left >= 0 && pRect->top >= 0 && pRect->left < pRect->right &&
                            pRect->top < pRect->bottom && pRect->right <= static_cast<LONG>(width) &&
                            pRect->bottom <= static_cast<LONG>(height);
        if (!inside) return RefuseCall(&refusal_, DeviceRefusal::RectangleOutsideLevel);
        left = pRect->left;
        top = pRect->top;
    }
    // In a level 16 texels wide, left 3 and top 2 start 2 * 16 + 3 = 35 texels into the level. The
    // pitch stays that of the whole level, 64 bytes, even for a part of it.
    std::uint32_t* first = texels_.get() + levelOffsets_[Level] + std::size_t(top) * width + std::size_t(left);
    pLockedRect->Pitch = static_cast<INT>(width * 4);
    pLockedRect->pBits = first;
    lockedLevels_ |= levelBit;
    return D3D_OK;
}

HRESULT SoftTexture::UnlockRect(UINT Level) {
    refusal_ = DeviceRefusal::None;
    // Unlocking a level that is not locked changes nothing and is not an error.
    if (Level >= levelCount_) return RefuseCall(&refusal_, DeviceRefusal::LevelBeyondTheLast);
    const std::uint32_t bit = std::uint32_t{1} << Level;
    // The lock's flags are not kept, so ending a read-only lock changes the version as well.
    if ((lockedLevels_ & bit) != 0) contentsVersion_ = NextContentsVersion();
    lockedLevels_ &= ~bit;
    return D3D_OK;
}

HRESULT SoftTexture::GetFailureCause(std::string* pCause) {
    return GiveRefusal(refusal_, pCause);
}

// Does no range check: level must be below the level count. The view borrows the texels and is
// valid only while the texture lives.
SoftTexture::LevelView SoftTexture::Level(UINT level) const {
    return LevelView{texels_.get() + levelOffsets_[level], LevelSide(width_, level), LevelSide(height_, level)};
}
