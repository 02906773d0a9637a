// The adapter's objects: each implements one of the program's interfaces by passing its
// calls to the system's object behind SystemDirect3D.h, and keeps words for the latest
// refusal. Records cross as their fields; the capability record as its 53 words, laid
// out alike on both sides.
#include "platform/direct3d8/Direct3D8Adapter.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <stdexcept>
#include <utility>
#include <vector>

#include "gfx/CountedObject.h"
#include "gfx/CountedRef.h"
#include "gfx/ResultCodes.h"
#include "platform/direct3d8/AdapterRefusal.h"
#include "platform/direct3d8/SystemDirect3D.h"

namespace {

// Wraps the system's Direct3D 8 in a chain of counted objects: the root loads the library and
// makes the Direct3D object, which makes devices, which make textures. A texture holds its device
// and a device its Direct3D object, so a maker outlives what it made. A forwarded call that
// returns a result code clears the object's kept refusal, has its arguments checked where the
// adapter needs that, and hands back the system's code. When it fails, the refusal kept is what
// GetFailureCause puts into words until the next such call.
static_assert(sizeof(D3DCAPS8) == SystemCapsWords * 4, "the capability record is 53 four-byte fields");
// Equal sizes would not show fields in a different order, so three named fields are also held to
// the offsets the system side uses for them.
static_assert(offsetof(D3DCAPS8, TextureOpCaps) == SystemCapsTextureOpCapsOffset);
static_assert(offsetof(D3DCAPS8, MaxTextureBlendStages) == SystemCapsMaxTextureBlendStagesOffset);
static_assert(offsetof(D3DCAPS8, MaxPixelShaderValue) == SystemCapsMaxPixelShaderValueOffset);

// Direct3D 8 has eight texture stages.
constexpr DWORD StageCount = 8;

// Copies 53 x 4 = 212 bytes over the whole record. Callers use it only after the system's call
// succeeded, so a failed query leaves the program's record as it was.
void CopyCaps(const SystemCaps& caps, D3DCAPS8* pCaps) {
    std::memcpy(pCaps, caps.words.data(), sizeof *pCaps);
}

// Keeps the refusal a call met and passes its code on.
HRESULT Refuse(AdapterRefusal* pKept, HRESULT code, AdapterRefusal refusal) noexcept {
    *pKept = refusal;
    return code;
}

// A result of the system's: a failure keeps the refusal its code stands for.
HRESULT PassSystemResult(AdapterRefusal* pKept, HRESULT code) noexcept {
    // Success leaves *pKept untouched, so the caller must have set it to None beforehand, or a
    // refusal from an earlier call would survive a call that succeeded.
    if (FAILED(code)) *pKept = SystemRefusal(code);
    return code;
}

// GetFailureCause over the refusal kept: *pCause gets its words, or the empty string
// when the latest call was not refused.
HRESULT GiveRefusal(AdapterRefusal refusal, std::string* pCause) {
    // Neither this failure nor a successful answer changes the refusal kept, so the cause can be
    // asked for again.
    if (pCause == nullptr) return E_INVALIDARG;
    try {
        *pCause = AdapterRefusalWords(refusal);
    } catch (const std::bad_alloc&) {
        // Building the words allocates. The exception becomes a code here, and *pCause keeps its
        // former text.
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

class AdapterDevice;

// A texture counts as a user of its device: a program may release the device first, and the device
// stays until its last texture is gone.
class AdapterTexture final : public CountedObject<IDirect3DTexture8> {
public:
    AdapterTexture(std::unique_ptr<SystemTexture>&& system, IDirect3DDevice8* device) : system_(std::move(system)) {
        // The reference is counted by hand because the slot Receive gives takes the bare pointer
        // as one already counted.
        device->AddRef();
        *device_.Receive() = device;
    }

    SystemTexture& System() const { return *system_; }
    // Lent without a count of its own; SetTexture compares it with itself to tell this device's
    // textures from another's.
    const IDirect3DDevice8* Device() const { return device_.Get(); }

    // Gives no result code, so it leaves the refusal of the call before it in place.
    DWORD GetLevelCount() override { return system_->LevelCount(); }

    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override {
        refusal_ = AdapterRefusal::None;
        if (pDesc == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoPlaceForLevelDescription);
        // The system fills a local record first, so *pDesc changes only when the call succeeds.
        SystemSurfaceDescription description;
        const HRESULT result = system_->LevelDescription(Level, &description);
        if (FAILED(result)) return PassSystemResult(&refusal_, result);
        *pDesc = D3DSURFACE_DESC{static_cast<D3DFORMAT>(description.format),
                                 static_cast<D3DRESOURCETYPE>(description.type),
                                 description.usage,
                                 static_cast<D3DPOOL>(description.pool),
                                 description.size,
                                 static_cast<D3DMULTISAMPLE_TYPE>(description.multiSampleType),
                                 description.width,
                                 description.height};
        return result;
    }

    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override {
        refusal_ = AdapterRefusal::None;
        if (pLockedRect == nullptr) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoPlaceForLockedRectangle);
        }
        // Filled only when a rectangle was given. A null pRect has to reach the system as null,
        // which means the whole level, and not as an empty rectangle.
        SystemRect area;
        if (pRect != nullptr) area = SystemRect{pRect->left, pRect->top, pRect->right, pRect->bottom};
        SystemLockedRect locked;
        const HRESULT result = system_->Lock(Level, &locked, pRect != nullptr ? &area : nullptr, Flags);
        if (FAILED(result)) return PassSystemResult(&refusal_, result);
        // The pitch is the system's and may exceed the width times the size of a pixel, so whoever
        // walks the rows must step by it.
        pLockedRect->Pitch = locked.pitch;
        pLockedRect->pBits = locked.bits;
        return result;
    }

    HRESULT UnlockRect(UINT Level) override {
        refusal_ = AdapterRefusal::None;
        return PassSystemResult(&refusal_, system_->Unlock(Level));
    }

    HRESULT GetFailureCause(std::string* pCause) override { return GiveRefusal(refusal_, pCause); }

private:
    // The system's texture goes before the device that made it.
    CountedRef<IDirect3DDevice8> device_;
    // Members are destroyed in the reverse of their order here, so this one must stay below
    // device_.
    std::unique_ptr<SystemTexture> system_;
    AdapterRefusal refusal_ = AdapterRefusal::None;
};

// Holds its Direct3D object and the textures bound to its stages. A bound texture holds the device
// in turn, so the device goes only once its stages have been emptied with SetTexture(stage,
// nullptr) and its other users have let go.
class AdapterDevice final : public CountedObject<IDirect3DDevice8> {
public:
    // `frames` may be null, when nobody wants the frames. It is not counted, so it must outlive
    // the device.
    AdapterDevice(std::unique_ptr<SystemDevice>&& system, IDirect3D8* direct3D, IPresentedFrames* frames)
        : system_(std::move(system)), frames_(frames) {
        direct3D->AddRef();
        *direct3D_.Receive() = direct3D;
    }

    ~AdapterDevice() override {
        // The bound textures hold this device, so none is bound by now; the stages are
        // emptied before the system's device goes all the same.
        for (CountedRef<IDirect3DBaseTexture8>& bound : bound_) bound.Clear();
    }

    HRESULT GetDeviceCaps(D3DCAPS8* pCaps) override {
        refusal_ = AdapterRefusal::None;
        if (pCaps == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoCapsRecord);
        SystemCaps caps;
        const HRESULT result = system_->Caps(&caps);
        if (SUCCEEDED(result)) CopyCaps(caps, pCaps);
        return PassSystemResult(&refusal_, result);
    }

    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture8** ppTexture) override {
        refusal_ = AdapterRefusal::None;
        if (ppTexture == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoPlaceForTexture);
        *ppTexture = nullptr;
        // Owns the system's texture until the adapter's object takes it over.
        std::unique_ptr<SystemTexture> system;
        const HRESULT result = system_->CreateTexture(Width, Height, Levels, Usage, Format, Pool, &system);
        if (FAILED(result)) return PassSystemResult(&refusal_, result);
        // When memory runs out the constructor does not run, so `system` still owns the system's
        // texture and frees it on return.
        AdapterTexture* texture = new (std::nothrow) AdapterTexture(std::move(system), this);
        // No refusal is kept here: the code says it all, and *ppTexture is already null.
        if (texture == nullptr) return E_OUTOFMEMORY;
        *ppTexture = texture;
        // The system's own code goes back instead of D3D_OK, so a success code other than zero is
        // not lost.
        return result;
    }

    // Setters with no pointer to check go through Pass, which leaves the judging of their values
    // to the system.
    HRESULT SetVertexShader(DWORD Handle) override { return Pass(system_->SetVertexShader(Handle)); }
    HRESULT GetVertexShader(DWORD* pHandle) override {
        refusal_ = AdapterRefusal::None;
        if (pHandle == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoPlaceForVertexFormat);
        return PassSystemResult(&refusal_, system_->GetVertexShader(pHandle));
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override {
        return Pass(system_->SetRenderState(State, Value));
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override {
        refusal_ = AdapterRefusal::None;
        if (pValue == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoPlaceForValue);
        return PassSystemResult(&refusal_, system_->GetRenderState(State, pValue));
    }
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override {
        return Pass(system_->SetTextureStageState(Stage, Type, Value));
    }
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override {
        refusal_ = AdapterRefusal::None;
        if (pValue == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoPlaceForValue);
        return PassSystemResult(&refusal_, system_->GetTextureStageState(Stage, Type, pValue));
    }

    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override {
        refusal_ = AdapterRefusal::None;
        // Stage indexes bound_, so it is checked before use: 0 to 7 pass, 8 is refused. The
        // stage-state calls index nothing here and leave that check to the system.
        if (Stage >= StageCount) return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::StageBeyondTheLast);
        AdapterTexture* texture = nullptr;
        if (pTexture != nullptr) {
            // Two cases are refused: an object of another class, for which the cast gives null,
            // and an AdapterTexture made by a different device. System() may be called only after
            // both checks.
            texture = dynamic_cast<AdapterTexture*>(pTexture);
            if (texture == nullptr || texture->Device() != this) {
                return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::TextureOfAnotherDevice);
            }
        }
        // The system is asked before bound_ changes, so after a failure the stage still lists the
        // texture that the system has there.
        const HRESULT result = system_->SetTexture(Stage, texture != nullptr ? &texture->System() : nullptr);
        if (FAILED(result)) return PassSystemResult(&refusal_, result);
        // The new texture is counted before the old one is let go, which matters when both are the
        // same. With one reference of the program's and one of the stage's, the count goes from 2
        // to 3 and back to 2; the other order could take a texture held by the stage alone to 0
        // and destroy it.
        if (pTexture != nullptr) pTexture->AddRef();
        // The old reference moves to a local and is dropped as the method returns, when the stage
        // already holds its new texture.
        CountedRef<IDirect3DBaseTexture8> previous = std::move(bound_[Stage]);
        *bound_[Stage].Receive() = pTexture;
        return result;
    }

    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override {
        refusal_ = AdapterRefusal::None;
        if (ppTexture == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoPlaceForTexture);
        if (Stage >= StageCount) return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::StageBeyondTheLast);
        *ppTexture = bound_[Stage].Get();
        // The answer comes from bound_, because the system knows only its own texture and not the
        // adapter's object over it. The caller gets a reference it must release; an empty stage
        // gives null with D3D_OK.
        if (*ppTexture != nullptr) (*ppTexture)->AddRef();
        return D3D_OK;
    }

    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override {
        refusal_ = AdapterRefusal::None;
        // Without rectangles there is nothing to convert, and Count goes on as given for the
        // system to judge.
        if (pRects == nullptr) return PassSystemResult(&refusal_, system_->Clear(Count, nullptr, Flags, Color, Z, Stencil));
        std::vector<SystemRect> rects;
        try {
            // Reserving throws length_error when Count is beyond what a vector can ever hold, and
            // bad_alloc when the memory is not there. It is also the only allocation, so the loop
            // below, outside the try, cannot throw.
            rects.reserve(Count);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (const std::length_error&) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::MoreRectanglesThanMemory);
        }
        for (DWORD index = 0; index < Count; ++index) {
            rects.push_back(SystemRect{pRects[index].x1, pRects[index].y1, pRects[index].x2, pRects[index].y2});
        }
        return PassSystemResult(&refusal_, system_->Clear(Count, rects.data(), Flags, Color, Z, Stencil));
    }

    HRESULT BeginScene() override { return Pass(system_->BeginScene()); }
    HRESULT EndScene() override { return Pass(system_->EndScene()); }

    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override {
        refusal_ = AdapterRefusal::None;
        // Only the pointer can be checked. The caller answers for the memory's length: 2 triangles
        // of a list at a stride of 24 are read as 6 x 24 = 144 bytes.
        if (pVertexStreamZeroData == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoVertices);
        return PassSystemResult(&refusal_, 
            system_->DrawPrimitiveUP(PrimitiveType, PrimitiveCount, pVertexStreamZeroData, VertexStreamZeroStride));
    }

    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override {
        refusal_ = AdapterRefusal::None;
        // Checked before the frame is read, so a present refused for its arguments hands no frame
        // to frames_.
        if (pSourceRect != nullptr || pDestRect != nullptr || hDestWindowOverride != nullptr ||
            pDirtyRegion != nullptr) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::PresentRegions);
        }
        // The frame is read before the present, while the back buffer still holds it.
        if (frames_ != nullptr && frames_->WantsNextFrame()) {
            UINT width = 0;
            UINT height = 0;
            const HRESULT read = system_->ReadBackBuffer(&frame_, &width, &height);
            // A failed read ends the call before the system presents, so this frame is not shown.
            // The read's own code goes back, so a lost device is still seen as D3DERR_DEVICELOST,
            // though the words speak of the back buffer.
            if (FAILED(read)) return Refuse(&refusal_, read, AdapterRefusal::BackBufferNotRead);
            // The view points into frame_, which the next frame read overwrites, so its pixels
            // hold only until then.
            frames_->FramePresented(FrameView{frame_.data(), width, height, width, FrameRegion::Whole()});
        }
        // FramePresented has already run by now, so its receiver may hold a frame whose present
        // then fails.
        return PassSystemResult(&refusal_, system_->Present());
    }

    HRESULT GetFailureCause(std::string* pCause) override { return GiveRefusal(refusal_, pCause); }

private:
    // The system's call is this method's argument and has finished before the body runs. Clearing
    // the refusal here, after the call, therefore still comes before its result is kept.
    HRESULT Pass(HRESULT result) noexcept {
        refusal_ = AdapterRefusal::None;
        return PassSystemResult(&refusal_, result);
    }

    // The system's device goes before the Direct3D object that made it.
    CountedRef<IDirect3D8> direct3D_;
    // Stands below direct3D_ because members are destroyed from the last to the first.
    std::unique_ptr<SystemDevice> system_;
    // One counted reference for each stage, null where nothing is bound. SetTexture changes an
    // entry only after the system accepted the change, which lets GetTexture answer from here.
    std::array<CountedRef<IDirect3DBaseTexture8>, StageCount> bound_;
    IPresentedFrames* const frames_;
    // The latest frame read for frames_.
    std::vector<std::uint32_t> frame_;
    AdapterRefusal refusal_ = AdapterRefusal::None;
};

// Makes devices and answers questions about the adapter. The windows and the frames' receiver are
// borrowed without a count and must outlive this object and, for the receiver, its devices too.
class AdapterDirect3D final : public CountedObject<IDirect3D8> {
public:
    AdapterDirect3D(std::unique_ptr<SystemDirect3D>&& system, ISystemWindows& windows, IPresentedFrames* frames)
        : system_(std::move(system)), windows_(windows), frames_(frames) {}

    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override {
        refusal_ = AdapterRefusal::None;
        const HRESULT result = system_->CheckDeviceFormat(Adapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat);
        // In this call the code can be put more precisely than SystemRefusal puts it, since what
        // was asked about is a format.
        if (result == D3DERR_NOTAVAILABLE) return Refuse(&refusal_, result, AdapterRefusal::FormatNotOffered);
        return PassSystemResult(&refusal_, result);
    }

    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) override {
        refusal_ = AdapterRefusal::None;
        if (pCaps == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoCapsRecord);
        SystemCaps caps;
        const HRESULT result = system_->DeviceCaps(Adapter, DeviceType, &caps);
        if (SUCCEEDED(result)) CopyCaps(caps, pCaps);
        return PassSystemResult(&refusal_, result);
    }

    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice8** ppReturnedDeviceInterface) override {
        refusal_ = AdapterRefusal::None;
        // Refused before anything is written, so a device pointer passed along with null
        // parameters keeps its old value.
        if (ppReturnedDeviceInterface == nullptr || pPresentationParameters == nullptr) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoParametersOrPlaceForDevice);
        }
        *ppReturnedDeviceInterface = nullptr;
        // A reference and not a copy, because the back buffer count is written back to the
        // program's record at the end.
        D3DPRESENT_PARAMETERS& given = *pPresentationParameters;
        void* focusWindow = windows_.SystemWindowOf(hFocusWindow);
        void* deviceWindow = windows_.SystemWindowOf(given.hDeviceWindow);
        // A null handle is allowed for either window and goes on as null. Only a handle that was
        // given and for which the desktop has no system window is refused.
        if ((hFocusWindow != nullptr && focusWindow == nullptr) ||
            (given.hDeviceWindow != nullptr && deviceWindow == nullptr)) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::WindowNotTheDesktops);
        }
        // The record is converted field by field, with the device window replaced by the system's
        // own.
        SystemPresentParameters parameters;
        parameters.backBufferWidth = given.BackBufferWidth;
        parameters.backBufferHeight = given.BackBufferHeight;
        parameters.backBufferFormat = given.BackBufferFormat;
        parameters.backBufferCount = given.BackBufferCount;
        parameters.multiSampleType = given.MultiSampleType;
        parameters.swapEffect = given.SwapEffect;
        parameters.deviceWindow = deviceWindow;
        parameters.windowed = given.Windowed;
        parameters.enableAutoDepthStencil = given.EnableAutoDepthStencil;
        parameters.autoDepthStencilFormat = given.AutoDepthStencilFormat;
        parameters.flags = given.Flags;
        parameters.refreshRateInHz = given.FullScreen_RefreshRateInHz;
        parameters.presentationInterval = given.FullScreen_PresentationInterval;

        std::unique_ptr<SystemDevice> system;
        const HRESULT result =
            system_->CreateDevice(Adapter, DeviceType, focusWindow, BehaviorFlags, &parameters, &system);
        // Full screen, the same code means the display mode is missing. For a windowed device it
        // falls through to the general words of SystemDoesNotOffer.
        if (result == D3DERR_NOTAVAILABLE && given.Windowed == 0) {
            return Refuse(&refusal_, result, AdapterRefusal::FullScreenModeNotOffered);
        }
        if (FAILED(result)) return PassSystemResult(&refusal_, result);
        // The device takes a reference to this object, so the program may release the Direct3D
        // object and keep the device.
        AdapterDevice* device = new (std::nothrow) AdapterDevice(std::move(system), this, frames_);
        // The system's device is still owned by `system` here and goes with it on return.
        if (device == nullptr) return E_OUTOFMEMORY;
        // The count as the system's call left it goes back to the program, only once the device
        // exists. No other field is written back.
        given.BackBufferCount = parameters.backBufferCount;
        *ppReturnedDeviceInterface = device;
        return result;
    }

    HRESULT GetFailureCause(std::string* pCause) override { return GiveRefusal(refusal_, pCause); }

private:
    std::unique_ptr<SystemDirect3D> system_;
    ISystemWindows& windows_;
    IPresentedFrames* const frames_;
    AdapterRefusal refusal_ = AdapterRefusal::None;
};

// Where the program gets its Direct3D object. That object does not hold the root, so the root may
// be released first.
class AdapterRoot final : public CountedObject<IDirectX8> {
public:
    AdapterRoot(ISystemWindows& windows, IPresentedFrames* frames) : windows_(windows), frames_(frames) {}

    HRESULT Direct3DCreate8(IDirect3D8** ppDirect3D) override {
        refusal_ = AdapterRefusal::None;
        if (ppDirect3D == nullptr) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, AdapterRefusal::NoPlaceForDirect3D);
        }
        *ppDirect3D = nullptr;
        std::unique_ptr<SystemDirect3D> system;
        // The system's own account of the failed load is not kept: which of the two
        // went wrong is what the program's one line can use.
        std::string why;
        // Loaded alone goes on past the switch; the other outcomes return with *ppDirect3D null.
        switch (LoadSystemDirect3D(&system, &why)) {
            case SystemDirect3DLoad::Loaded:
                break;
            case SystemDirect3DLoad::NoMemory:
                return E_OUTOFMEMORY;
            case SystemDirect3DLoad::NoLibrary:
                // A missing library and a library that makes no object share one code, so only the
                // refusal kept tells them apart.
                return Refuse(&refusal_, D3DERR_NOTAVAILABLE, AdapterRefusal::NoDirect3DLibrary);
            case SystemDirect3DLoad::NoDirect3D:
                return Refuse(&refusal_, D3DERR_NOTAVAILABLE, AdapterRefusal::NoDirect3DObject);
        }
        AdapterDirect3D* direct3D = new (std::nothrow) AdapterDirect3D(std::move(system), windows_, frames_);
        if (direct3D == nullptr) return E_OUTOFMEMORY;
        *ppDirect3D = direct3D;
        return D3D_OK;
    }

    HRESULT GetFailureCause(std::string* pCause) override { return GiveRefusal(refusal_, pCause); }

private:
    ISystemWindows& windows_;
    IPresentedFrames* const frames_;
    AdapterRefusal refusal_ = AdapterRefusal::None;
};

// Both public forms end here. `frames` is null when the program does not ask for its frames, and
// the devices then never read the back buffer.
HRESULT CreateRoot(ISystemWindows& windows, IPresentedFrames* frames, IDirectX8** ppRoot) {
    if (ppRoot == nullptr) return E_INVALIDARG;
    *ppRoot = new (std::nothrow) AdapterRoot(windows, frames);
    // The allocation that does not throw leaves *ppRoot null on failure, so the caller never sees
    // an old pointer.
    return *ppRoot != nullptr ? D3D_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT CreateDirect3D8Root(ISystemWindows& windows, IDirectX8** ppRoot) {
    return CreateRoot(windows, nullptr, ppRoot);
}

// The receiver is passed down as a bare pointer from root to Direct3D object to device, so it must
// outlive them all, and not only the root.
HRESULT CreateDirect3D8Root(ISystemWindows& windows, IPresentedFrames& frames, IDirectX8** ppRoot) {
    return CreateRoot(windows, &frames, ppRoot);
}
