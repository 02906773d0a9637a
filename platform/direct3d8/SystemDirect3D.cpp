// The system's Direct3D 8 behind the adapter's narrow interface: the only file that
// includes d3d8.h. Each call passes its numbers on and gives back the system's code; each
// object holds one reference to the system's object and releases it when destroyed.
#include "platform/direct3d8/SystemDirect3D.h"

#include <windows.h>

#include <d3d8.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "platform/desktop/win32/SystemErrorWords.h"

namespace {

// CopyCaps moves this record as raw bytes, so its size and the offsets used to pick fields out of
// the words must match the real structure. A header with another layout stops the build here
// instead of shifting fields silently.
static_assert(sizeof(D3DCAPS8) == SystemCapsWords * 4, "the capability record is 53 four-byte fields");
static_assert(offsetof(D3DCAPS8, TextureOpCaps) == SystemCapsTextureOpCapsOffset);
static_assert(offsetof(D3DCAPS8, MaxTextureBlendStages) == SystemCapsMaxTextureBlendStagesOffset);
static_assert(offsetof(D3DCAPS8, MaxPixelShaderValue) == SystemCapsMaxPixelShaderValueOffset);

// A code of the system's for a request the adapter cannot pass on.
constexpr SystemResult InvalidCall = D3DERR_INVALIDCALL;
constexpr SystemResult OutOfMemory = E_OUTOFMEMORY;

// Copies sizeof caps bytes, which the size check above ties to SystemCapsWords four-byte words.
// Both callers call it only after the system's query succeeded, so a failed query leaves the
// caller's record as it was.
void CopyCaps(const D3DCAPS8& caps, SystemCaps* pCaps) {
    std::memcpy(pCaps->words.data(), &caps, sizeof caps);
}

RECT ToRect(const SystemRect& rect) {
    return RECT{rect.left, rect.top, rect.right, rect.bottom};
}

// Takes over the reference its creator received and adds none of its own. The pointer is never
// null, because CreateTexture checks it first, so the destructor releases it unconditionally.
// Copying is deleted since two wrappers would release the same reference twice.
class Texture final : public SystemTexture {
public:
    explicit Texture(IDirect3DTexture8* texture) : texture_(texture) {}
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() override { texture_->Release(); }

    // Lends the system's pointer without adding a reference; it is good only while this wrapper
    // lives, unless the borrower takes its own. Device::SetTexture uses it.
    IDirect3DTexture8* Get() const { return texture_; }

    std::uint32_t LevelCount() override { return texture_->GetLevelCount(); }

    // The result is filled by position, so the order of the values must follow the order of the
    // fields in SystemSurfaceDescription. On failure the caller's description is not touched.
    SystemResult LevelDescription(std::uint32_t level, SystemSurfaceDescription* pDescription) override {
        D3DSURFACE_DESC description{};
        const HRESULT result = texture_->GetLevelDesc(level, &description);
        if (FAILED(result)) return result;
        *pDescription = SystemSurfaceDescription{
            static_cast<std::uint32_t>(description.Format), static_cast<std::uint32_t>(description.Type),
            description.Usage, static_cast<std::uint32_t>(description.Pool), description.Size,
            static_cast<std::uint32_t>(description.MultiSampleType), description.Width, description.Height};
        return result;
    }

    // A null rect locks the whole level; otherwise a converted local copy of the rectangle is
    // passed. The pitch and pointer are written only on success, and the pointer may be used only
    // until Unlock is called for the same level.
    SystemResult Lock(std::uint32_t level, SystemLockedRect* pLocked, const SystemRect* rect,
                      std::uint32_t flags) override {
        D3DLOCKED_RECT locked{};
        RECT area{};
        if (rect != nullptr) area = ToRect(*rect);
        const HRESULT result = texture_->LockRect(level, &locked, rect != nullptr ? &area : nullptr, flags);
        if (FAILED(result)) return result;
        pLocked->pitch = locked.Pitch;
        pLocked->bits = locked.pBits;
        return result;
    }

    SystemResult Unlock(std::uint32_t level) override { return texture_->UnlockRect(level); }

private:
    IDirect3DTexture8* const texture_;
};

// Owns the system's device and, once a frame has been read, a second surface that ReadBackBuffer
// reuses. Direct3D::CreateDevice makes it with a device already checked for null.
class Device final : public SystemDevice {
public:
    explicit Device(IDirect3DDevice8* device) : device_(device) {}
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device() override {
        // The copy is there only if a frame was read. It goes first, while the device that made it
        // is still held.
        if (backBufferCopy_ != nullptr) backBufferCopy_->Release();
        device_->Release();
    }

    SystemResult Caps(SystemCaps* pCaps) override {
        D3DCAPS8 caps{};
        const HRESULT result = device_->GetDeviceCaps(&caps);
        if (SUCCEEDED(result)) CopyCaps(caps, pCaps);
        return result;
    }

    SystemResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                               std::uint32_t format, std::uint32_t pool,
                               std::unique_ptr<SystemTexture>* pTexture) override {
        IDirect3DTexture8* texture = nullptr;
        const HRESULT result = device_->CreateTexture(width, height, levels, usage, static_cast<D3DFORMAT>(format),
                                                      static_cast<D3DPOOL>(pool), &texture);
        if (FAILED(result)) return result;
        // A success code with no object is turned into a failure, so a Texture never wraps null.
        if (texture == nullptr) return InvalidCall;
        pTexture->reset(new (std::nothrow) Texture(texture));
        // With no wrapper made, nothing else owns the new texture, so its reference must be given
        // back here or it would leak. *pTexture is then empty, whereas the earlier failures leave
        // it as it was.
        if (!*pTexture) {
            texture->Release();
            return OutOfMemory;
        }
        return result;
    }

    SystemResult SetVertexShader(std::uint32_t handle) override { return device_->SetVertexShader(handle); }
    // DWORD is unsigned long on Windows, a different type from std::uint32_t, so the system writes
    // to a local first. Unlike Caps, this writes the caller's value even on failure, as 0 if the
    // system stored nothing; the code alone tells whether it counts.
    SystemResult GetVertexShader(std::uint32_t* pHandle) override {
        DWORD handle = 0;
        const HRESULT result = device_->GetVertexShader(&handle);
        *pHandle = handle;
        return result;
    }
    SystemResult SetRenderState(std::uint32_t state, std::uint32_t value) override {
        return device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
    }
    // As with GetVertexShader, the value is written whatever the result, so check the code before
    // using it.
    SystemResult GetRenderState(std::uint32_t state, std::uint32_t* pValue) override {
        DWORD value = 0;
        const HRESULT result = device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value);
        *pValue = value;
        return result;
    }
    SystemResult SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) override {
        return device_->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
    }
    SystemResult GetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t* pValue) override {
        DWORD value = 0;
        const HRESULT result =
            device_->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &value);
        *pValue = value;
        return result;
    }
    // A null texture is passed on as null, which leaves the stage with no texture. The cast to
    // Texture is unchecked, so another implementation of SystemTexture must not be passed in.
    SystemResult SetTexture(std::uint32_t stage, SystemTexture* texture) override {
        // Every texture handed here is one this file made.
        IDirect3DTexture8* system = texture != nullptr ? static_cast<Texture*>(texture)->Get() : nullptr;
        return device_->SetTexture(stage, system);
    }
    SystemResult Clear(std::uint32_t count, const SystemRect* rects, std::uint32_t flags, std::uint32_t colour, float z,
                       std::uint32_t stencil) override {
        // Without rectangles there is nothing to convert, and the count goes on unchanged for the
        // system to judge.
        if (rects == nullptr) return device_->Clear(count, nullptr, flags, colour, z, stencil);
        std::vector<D3DRECT> systemRects;
        try {
            // Reserving everything first means the loop below never allocates, so this is the one
            // place that has to catch a lack of memory and turn it into a code.
            systemRects.reserve(count);
        } catch (const std::bad_alloc&) {
            return OutOfMemory;
        }
        for (std::uint32_t index = 0; index < count; ++index) {
            // D3DRECT names its fields x1, y1, x2, y2, which is the same order as left, top,
            // right, bottom.
            systemRects.push_back(D3DRECT{rects[index].left, rects[index].top, rects[index].right, rects[index].bottom});
        }
        return device_->Clear(count, systemRects.data(), flags, colour, z, stencil);
    }
    SystemResult BeginScene() override { return device_->BeginScene(); }
    SystemResult EndScene() override { return device_->EndScene(); }
    // The count is of primitives, not vertices: a triangle list of 2 primitives reads 6 vertices,
    // that is 6 times stride bytes from the caller's memory.
    SystemResult DrawPrimitiveUP(std::uint32_t primitiveType, std::uint32_t primitiveCount, const void* vertices,
                                 std::uint32_t stride) override {
        return device_->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(primitiveType), primitiveCount, vertices, stride);
    }
    // The four nulls present the whole back buffer to the whole of the device's own window.
    SystemResult Present() override { return device_->Present(nullptr, nullptr, nullptr, nullptr); }

    // GetBackBuffer adds a reference that must be returned on every path. Keeping the copying,
    // with its many early returns, in CopyBackBuffer leaves a single Release here that covers them
    // all.
    SystemResult ReadBackBuffer(std::vector<std::uint32_t>* pPixels, std::uint32_t* pWidth,
                                std::uint32_t* pHeight) override {
        IDirect3DSurface8* backBuffer = nullptr;
        HRESULT result = device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
        if (FAILED(result)) return result;
        if (backBuffer == nullptr) return InvalidCall;
        result = CopyBackBuffer(backBuffer, pPixels, pWidth, pHeight);
        backBuffer->Release();
        return result;
    }

private:
    // Copies the back buffer to the kept surface, locks that, and packs its rows into pPixels
    // without padding. The width and height are written last, so they change only when the whole
    // read succeeded, though pPixels may already have been resized or filled by then.
    SystemResult CopyBackBuffer(IDirect3DSurface8* backBuffer, std::vector<std::uint32_t>* pPixels,
                                std::uint32_t* pWidth, std::uint32_t* pHeight) {
        D3DSURFACE_DESC description{};
        HRESULT result = backBuffer->GetDesc(&description);
        if (FAILED(result)) return result;
        // Both accepted formats use 32 bits a pixel, which the word and byte counts below depend
        // on. The top byte is copied as found, also for X8R8G8B8, where it carries no alpha.
        if (description.Format != D3DFMT_X8R8G8B8 && description.Format != D3DFMT_A8R8G8B8) return InvalidCall;
        // The back buffer itself cannot be locked; the copy in system memory, made once
        // and kept for the frames after, can.
        if (backBufferCopy_ == nullptr || copyWidth_ != description.Width || copyHeight_ != description.Height ||
            copyFormat_ != description.Format) {
            if (backBufferCopy_ != nullptr) backBufferCopy_->Release();
            // Cleared before the new surface is requested: if that fails, the destructor does not
            // release the old one again, and the next read tries afresh.
            backBufferCopy_ = nullptr;
            result = device_->CreateImageSurface(description.Width, description.Height, description.Format,
                                                 &backBufferCopy_);
            if (FAILED(result)) return result;
            if (backBufferCopy_ == nullptr) return InvalidCall;
            // Recorded only once the surface exists, so these always describe the copy being held.
            copyWidth_ = description.Width;
            copyHeight_ = description.Height;
            copyFormat_ = description.Format;
        }
        // No rectangles and no points means the whole surface, to the same position. CopyRects
        // does not convert formats, which is why a change of format also remakes the copy.
        result = device_->CopyRects(backBuffer, nullptr, 0, backBufferCopy_, nullptr);
        if (FAILED(result)) return result;
        D3DLOCKED_RECT locked{};
        result = backBufferCopy_->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        if (FAILED(result)) return result;
        const std::size_t rowWords = description.Width;
        // A row needs four bytes a pixel, so 640 pixels need a pitch of at least 2560. The
        // comparison is signed, so a negative pitch is refused too.
        if (locked.pBits == nullptr || locked.Pitch < static_cast<INT>(rowWords * 4)) {
            // The surface is kept for later frames, so each return after the lock has to unlock
            // it, or the next read could not lock it.
            backBufferCopy_->UnlockRect();
            return InvalidCall;
        }
        try {
            pPixels->resize(rowWords * description.Height);
        } catch (const std::bad_alloc&) {
            backBufferCopy_->UnlockRect();
            return OutOfMemory;
        }
        const auto* rows = static_cast<const std::uint8_t*>(locked.pBits);
        for (UINT row = 0; row < description.Height; ++row) {
            // The pitch may be wider than the row. With a width of 3 and a pitch of 16, row 2 is
            // read from byte 32 and stored from word 6; 12 bytes are copied and the 4 of padding
            // skipped.
            std::memcpy(pPixels->data() + row * rowWords, rows + static_cast<std::size_t>(row) * locked.Pitch,
                        rowWords * 4);
        }
        result = backBufferCopy_->UnlockRect();
        if (FAILED(result)) return result;
        *pWidth = description.Width;
        *pHeight = description.Height;
        return D3D_OK;
    }

    IDirect3DDevice8* const device_;
    // The lockable copy of the back buffer, made at the first read.
    IDirect3DSurface8* backBufferCopy_ = nullptr;
    // The size and format of backBufferCopy_, compared with the back buffer at each read; they
    // mean nothing while that pointer is null.
    UINT copyWidth_ = 0;
    UINT copyHeight_ = 0;
    D3DFORMAT copyFormat_ = D3DFMT_UNKNOWN;
};

class Direct3D final : public SystemDirect3D {
public:
    explicit Direct3D(IDirect3D8* direct3D) : direct3D_(direct3D) {}
    Direct3D(const Direct3D&) = delete;
    Direct3D& operator=(const Direct3D&) = delete;
    ~Direct3D() override { direct3D_->Release(); }

    // The answer is the code itself: success means the format can be used that way, and no other
    // value is returned.
    SystemResult CheckDeviceFormat(std::uint32_t adapter, std::uint32_t deviceType, std::uint32_t adapterFormat,
                                   std::uint32_t usage, std::uint32_t resourceType,
                                   std::uint32_t checkFormat) override {
        return direct3D_->CheckDeviceFormat(adapter, static_cast<D3DDEVTYPE>(deviceType),
                                            static_cast<D3DFORMAT>(adapterFormat), usage,
                                            static_cast<D3DRESOURCETYPE>(resourceType),
                                            static_cast<D3DFORMAT>(checkFormat));
    }

    SystemResult DeviceCaps(std::uint32_t adapter, std::uint32_t deviceType, SystemCaps* pCaps) override {
        D3DCAPS8 caps{};
        const HRESULT result = direct3D_->GetDeviceCaps(adapter, static_cast<D3DDEVTYPE>(deviceType), &caps);
        if (SUCCEEDED(result)) CopyCaps(caps, pCaps);
        return result;
    }

    // The parameters go both ways: they are copied to the system's structure, and the back
    // buffer's fields are copied back after success. On failure the caller's parameters stay as
    // they were, even if the system altered its copy.
    SystemResult CreateDevice(std::uint32_t adapter, std::uint32_t deviceType, void* focusWindow,
                              std::uint32_t behaviourFlags, SystemPresentParameters* pParameters,
                              std::unique_ptr<SystemDevice>* pDevice) override {
        // Each field is set by hand below, so a setting added to SystemPresentParameters reaches
        // the system only if a line is added here too.
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = pParameters->backBufferWidth;
        parameters.BackBufferHeight = pParameters->backBufferHeight;
        parameters.BackBufferFormat = static_cast<D3DFORMAT>(pParameters->backBufferFormat);
        parameters.BackBufferCount = pParameters->backBufferCount;
        parameters.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(pParameters->multiSampleType);
        parameters.SwapEffect = static_cast<D3DSWAPEFFECT>(pParameters->swapEffect);
        parameters.hDeviceWindow = static_cast<HWND>(pParameters->deviceWindow);
        parameters.Windowed = pParameters->windowed;
        parameters.EnableAutoDepthStencil = pParameters->enableAutoDepthStencil;
        parameters.AutoDepthStencilFormat = static_cast<D3DFORMAT>(pParameters->autoDepthStencilFormat);
        parameters.Flags = pParameters->flags;
        parameters.FullScreen_RefreshRateInHz = pParameters->refreshRateInHz;
        parameters.FullScreen_PresentationInterval = pParameters->presentationInterval;
        IDirect3DDevice8* device = nullptr;
        const HRESULT result = direct3D_->CreateDevice(adapter, static_cast<D3DDEVTYPE>(deviceType),
                                                       static_cast<HWND>(focusWindow), behaviourFlags, &parameters,
                                                       &device);
        if (FAILED(result)) return result;
        if (device == nullptr) return InvalidCall;
        pDevice->reset(new (std::nothrow) Device(device));
        // The device has no owner yet, so it is released here before the failure is reported.
        if (!*pDevice) {
            device->Release();
            return OutOfMemory;
        }
        // The system fills in what was left for it to choose (the back buffer count).
        pParameters->backBufferWidth = parameters.BackBufferWidth;
        pParameters->backBufferHeight = parameters.BackBufferHeight;
        pParameters->backBufferFormat = static_cast<std::uint32_t>(parameters.BackBufferFormat);
        pParameters->backBufferCount = parameters.BackBufferCount;
        return result;
    }

private:
    IDirect3D8* const direct3D_;
};

// mingw-w64 has no import library for d3d8.dll on x86_64: the entry is found at run time.
using Direct3DCreate8Entry = IDirect3D8*(WINAPI*)(UINT);

}  // namespace

// Finds the library, then its entry, then makes the object; the result names the step that failed.
// pWhy is filled for NoLibrary and NoDirect3D but left alone for NoMemory, and pDirect3D holds an
// object only on Loaded.
SystemDirect3DLoad LoadSystemDirect3D(std::unique_ptr<SystemDirect3D>* pDirect3D, std::string* pWhy) {
    // Objects made by the library may outlive any one owner here, so it is never unloaded.
    HMODULE library = LoadLibraryW(L"d3d8.dll");
    if (library == nullptr) {
        *pWhy = LastSystemErrorWords("LoadLibraryW(\"d3d8.dll\")");
        return SystemDirect3DLoad::NoLibrary;
    }
    // GetProcAddress returns a generic function pointer. Going through void (*)() avoids GCC's
    // warning about casts between unlike function types; the final type must keep WINAPI to match
    // the entry's calling convention.
    const auto create = reinterpret_cast<Direct3DCreate8Entry>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "Direct3DCreate8")));
    if (create == nullptr) {
        *pWhy = LastSystemErrorWords("GetProcAddress(\"Direct3DCreate8\")");
        return SystemDirect3DLoad::NoDirect3D;
    }
    // The entry compares this number with the interface it supports and returns null if they do
    // not fit, so it has to come from the same d3d8.h the calls are compiled against.
    IDirect3D8* direct3D = create(D3D_SDK_VERSION);
    if (direct3D == nullptr) {
        *pWhy = "Direct3DCreate8 made no Direct3D object for this version of the interface";
        return SystemDirect3DLoad::NoDirect3D;
    }
    // From here the wrapper owns the reference the entry returned; if it could not be allocated,
    // that reference is released below.
    pDirect3D->reset(new (std::nothrow) Direct3D(direct3D));
    if (!*pDirect3D) {
        direct3D->Release();
        return SystemDirect3DLoad::NoMemory;
    }
    return SystemDirect3DLoad::Loaded;
}
