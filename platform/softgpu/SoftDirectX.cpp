// The software platform's root object and Direct3D object: format and capability
// queries, and the checks that come before a device is made.
#include "platform/softgpu/SoftDirectX.h"

#include <new>
#include <string>

#include "gfx/CountedObject.h"
#include "gfx/ResultCodes.h"
#include "platform/softgpu/Refusal.h"
#include "platform/softgpu/SoftDevice.h"

namespace {

// Builds the chain of objects that leads to a software device: a root makes Direct3D objects, and
// these answer format and capability queries and make devices. The presenter source and the
// options travel down the chain unchanged. CreateSoftDirectX8 checks the options once at the
// start, and CreateDevice relies on that when it looks up the kernel set. Each object keeps the
// reason for its own latest refusal, and a refused device creation leaves its reason with the
// Direct3D object, as there is no device to ask.
constexpr UINT MaxBlendStages = 8;
// Serves both as part of the accepted creation flags and as the mask that picks out the vertex
// processing choice.
constexpr DWORD VertexProcessingFlags =
    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;

// The adapter and device type checks shared by the queries: D3D_OK for the one
// adapter's HAL device.
HRESULT CheckAdapter(UINT adapter, D3DDEVTYPE deviceType, DeviceRefusal* pRefusal) {
    if (adapter != D3DADAPTER_DEFAULT) {
        return Refuse(pRefusal, D3DERR_INVALIDCALL, DeviceRefusal::AdapterBeyondTheOne);
    }
    if (deviceType == D3DDEVTYPE_HAL) return D3D_OK;
    // Types that Direct3D defines but this adapter lacks are unavailable; any other value is an
    // invalid call.
    if (deviceType == D3DDEVTYPE_REF || deviceType == D3DDEVTYPE_SW) {
        return Refuse(pRefusal, D3DERR_NOTAVAILABLE, DeviceRefusal::ReferenceOrSoftwareDevice);
    }
    return Refuse(pRefusal, D3DERR_INVALIDCALL, DeviceRefusal::UnknownDeviceType);
}

// Answers for the single adapter and makes its devices. The presenter source is a plain pointer
// with no count taken, so it must outlive this object; the options are a copy.
class SoftDirect3D final : public CountedObject<IDirect3D8> {
public:
    SoftDirect3D(IPresenterSource* presenters, const SoftDeviceOptions& options)
        : presenters_(presenters), options_(options) {}

    // Arguments that make no sense are refused first with D3DERR_INVALIDCALL, then sensible ones
    // that are not offered with D3DERR_NOTAVAILABLE. A caller probing for formats can thus tell a
    // mistake from a plain no.
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override {
        refusal_ = DeviceRefusal::None;
        const HRESULT adapter = CheckAdapter(Adapter, DeviceType, &refusal_);
        if (FAILED(adapter)) return adapter;
        if ((Usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, DeviceRefusal::UnknownUsage);
        }
        if (AdapterFormat == D3DFMT_UNKNOWN) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, DeviceRefusal::NoAdapterFormat);
        }
        // The resource types are consecutive values, so a range test covers them.
        if (RType < D3DRTYPE_SURFACE || RType > D3DRTYPE_INDEXBUFFER) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, DeviceRefusal::UnknownResourceType);
        }
        // Plain textures of the two 32-bit formats, in the one display mode.
        if (AdapterFormat != D3DFMT_X8R8G8B8) {
            return Refuse(&refusal_, D3DERR_NOTAVAILABLE, DeviceRefusal::DisplayModeNotOffered);
        }
        if (Usage != 0 || RType != D3DRTYPE_TEXTURE) {
            return Refuse(&refusal_, D3DERR_NOTAVAILABLE, DeviceRefusal::ResourceNotPlainTexture);
        }
        if (CheckFormat != D3DFMT_A8R8G8B8 && CheckFormat != D3DFMT_X8R8G8B8) {
            return Refuse(&refusal_, D3DERR_NOTAVAILABLE, DeviceRefusal::TextureFormatNotOffered);
        }
        return D3D_OK;
    }

    // Uses the same stage count that CreateDevice passes on, so what is promised here is what a
    // device made later reports.
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) override {
        refusal_ = DeviceRefusal::None;
        const HRESULT adapter = CheckAdapter(Adapter, DeviceType, &refusal_);
        if (FAILED(adapter)) return adapter;
        if (pCaps == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, DeviceRefusal::NoCapsRecord);
        *pCaps = SoftDeviceCaps(options_.maxTextureBlendStages);
        return D3D_OK;
    }

    // The caller's pointer is set to null before the other checks, so a refusal after that point
    // leaves no stale device in it. The flags are checked for sense first, then for what is
    // offered, and the windows are looked up last.
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice8** ppReturnedDeviceInterface) override {
        refusal_ = DeviceRefusal::None;
        if (ppReturnedDeviceInterface == nullptr) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, DeviceRefusal::NoPlaceForDevice);
        }
        *ppReturnedDeviceInterface = nullptr;
        const HRESULT adapter = CheckAdapter(Adapter, DeviceType, &refusal_);
        if (FAILED(adapter)) return adapter;
        if (pPresentationParameters == nullptr) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, DeviceRefusal::NoPresentationParameters);
        }
        if (hFocusWindow == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, DeviceRefusal::NoFocusWindow);
        if ((BehaviorFlags &
             ~(VertexProcessingFlags | D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED | D3DCREATE_PUREDEVICE)) != 0) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, DeviceRefusal::UnknownBehaviourFlag);
        }
        // Exactly one of the three bits must be set. None gives 0, and software together with
        // hardware gives a sum equal to none of the three, so both are refused.
        const DWORD processing = BehaviorFlags & VertexProcessingFlags;
        if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
            processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, DeviceRefusal::NotOneVertexProcessing);
        }
        // Vertices are processed in software only, and the device is not made for
        // calls from several threads. It leaves the floating-point settings alone, so
        // preserving them is granted.
        if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
            return Refuse(&refusal_, D3DERR_NOTAVAILABLE, DeviceRefusal::VertexProcessingNotInSoftware);
        }
        if ((BehaviorFlags & D3DCREATE_PUREDEVICE) != 0) {
            return Refuse(&refusal_, D3DERR_NOTAVAILABLE, DeviceRefusal::PureDevice);
        }
        if ((BehaviorFlags & D3DCREATE_MULTITHREADED) != 0) {
            return Refuse(&refusal_, D3DERR_NOTAVAILABLE, DeviceRefusal::DeviceForSeveralThreads);
        }
        // The focus window needs a presenter even when a separate device window is named, though
        // the device then draws to the device window's presenter.
        IPresenter* focusPresenter = presenters_->PresenterForWindow(hFocusWindow);
        HWND deviceWindow = pPresentationParameters->hDeviceWindow;
        IPresenter* presenter =
            deviceWindow == nullptr ? focusPresenter : presenters_->PresenterForWindow(deviceWindow);
        if (focusPresenter == nullptr || presenter == nullptr) {
            return Refuse(&refusal_, D3DERR_INVALIDCALL, DeviceRefusal::WindowWithoutPresenter);
        }
        SoftDevice* device = nullptr;
        // Passing this object as the creator makes the device hold a reference to it, so it stays
        // alive while the device does. The kernel set is dereferenced without a test because
        // CreateSoftDirectX8 has already turned away options whose set cannot be found.
        const HRESULT created = SoftDevice::Create(this, presenter, *pPresentationParameters,
                                                   options_.maxTextureBlendStages, *FindKernelSet(options_.kernels),
                                                   options_.firstDrawnPresent, options_.fastPaths, &device, &refusal_);
        if (FAILED(created)) return created;
        *ppReturnedDeviceInterface = device;
        return D3D_OK;
    }

    HRESULT GetFailureCause(std::string* pCause) override { return GiveRefusal(refusal_, pCause); }

private:
    IPresenterSource* presenters_;
    SoftDeviceOptions options_;
    // Which refusal the latest call met, as GetFailureCause gives it; null after a call
    // that was not refused. Every call but GetFailureCause starts by clearing it.
    DeviceRefusal refusal_ = DeviceRefusal::None;
};

// Holds the presenter source and options just to pass them to each Direct3D object it makes; it
// keeps no pointer to those objects.
class SoftRoot final : public CountedObject<IDirectX8> {
public:
    SoftRoot(IPresenterSource* presenters, const SoftDeviceOptions& options)
        : presenters_(presenters), options_(options) {}

    HRESULT Direct3DCreate8(IDirect3D8** ppDirect3D) override {
        refusal_ = DeviceRefusal::None;
        if (ppDirect3D == nullptr) return Refuse(&refusal_, D3DERR_INVALIDCALL, DeviceRefusal::NoPlaceForDirect3D);
        *ppDirect3D = new (std::nothrow) SoftDirect3D(presenters_, options_);
        // Running out of memory is not recorded as a refusal, so refusal_ stays None and the
        // result code alone tells of it.
        return *ppDirect3D == nullptr ? E_OUTOFMEMORY : D3D_OK;
    }

    HRESULT GetFailureCause(std::string* pCause) override { return GiveRefusal(refusal_, pCause); }

private:
    IPresenterSource* presenters_;
    SoftDeviceOptions options_;
    DeviceRefusal refusal_ = DeviceRefusal::None;
};

}  // namespace

// No object exists yet to keep a refusal, so failures here are told by the result code alone. Once
// ppRoot is known to be usable it is set to null, and it stays null on any failure.
HRESULT CreateSoftDirectX8(IPresenterSource* presenters, const SoftDeviceOptions& options, IDirectX8** ppRoot) {
    if (ppRoot == nullptr) return D3DERR_INVALIDCALL;
    *ppRoot = nullptr;
    if (presenters == nullptr) return D3DERR_INVALIDCALL;
    // The upper bound is 8 stages, and at least one is required. This and the kernel test below
    // are not repeated when a device is made.
    if (options.maxTextureBlendStages < 1 || options.maxTextureBlendStages > MaxBlendStages) return E_INVALIDARG;
    if (FindKernelSet(options.kernels) == nullptr) return E_INVALIDARG;
    *ppRoot = new (std::nothrow) SoftRoot(presenters, options);
    return *ppRoot == nullptr ? E_OUTOFMEMORY : D3D_OK;
}
