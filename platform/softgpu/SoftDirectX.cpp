// The software platform's root object and Direct3D object: format and capability
// queries, and the checks that come before a device is made.
#include "platform/softgpu/SoftDirectX.h"

#include <new>

#include "gfx/CountedObject.h"
#include "gfx/ResultCodes.h"
#include "platform/softgpu/SoftDevice.h"

namespace {

constexpr UINT MaxBlendStages = 8;
constexpr DWORD VertexProcessingFlags =
    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;

// The adapter and device type checks shared by the queries: D3D_OK for the one
// adapter's HAL device.
HRESULT CheckAdapter(UINT adapter, D3DDEVTYPE deviceType) {
    if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    if (deviceType == D3DDEVTYPE_HAL) return D3D_OK;
    if (deviceType == D3DDEVTYPE_REF || deviceType == D3DDEVTYPE_SW) return D3DERR_NOTAVAILABLE;
    return D3DERR_INVALIDCALL;
}

class SoftDirect3D final : public CountedObject<IDirect3D8> {
public:
    SoftDirect3D(IPresenterSource* presenters, const SoftDeviceOptions& options)
        : presenters_(presenters), options_(options) {}

    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override {
        const HRESULT adapter = CheckAdapter(Adapter, DeviceType);
        if (FAILED(adapter)) return adapter;
        if ((Usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0) return D3DERR_INVALIDCALL;
        if (AdapterFormat == D3DFMT_UNKNOWN) return D3DERR_INVALIDCALL;
        if (RType < D3DRTYPE_SURFACE || RType > D3DRTYPE_INDEXBUFFER) return D3DERR_INVALIDCALL;
        // Plain textures of the two 32-bit formats, in the one display mode.
        const bool available = AdapterFormat == D3DFMT_X8R8G8B8 && Usage == 0 && RType == D3DRTYPE_TEXTURE &&
                               (CheckFormat == D3DFMT_A8R8G8B8 || CheckFormat == D3DFMT_X8R8G8B8);
        return available ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) override {
        const HRESULT adapter = CheckAdapter(Adapter, DeviceType);
        if (FAILED(adapter)) return adapter;
        if (pCaps == nullptr) return D3DERR_INVALIDCALL;
        *pCaps = SoftDeviceCaps(options_.maxTextureBlendStages);
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice8** ppReturnedDeviceInterface) override {
        if (ppReturnedDeviceInterface == nullptr) return D3DERR_INVALIDCALL;
        *ppReturnedDeviceInterface = nullptr;
        const HRESULT adapter = CheckAdapter(Adapter, DeviceType);
        if (FAILED(adapter)) return adapter;
        if (pPresentationParameters == nullptr || hFocusWindow == nullptr) return D3DERR_INVALIDCALL;
        if ((BehaviorFlags &
             ~(VertexProcessingFlags | D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED | D3DCREATE_PUREDEVICE)) != 0) {
            return D3DERR_INVALIDCALL;
        }
        const DWORD processing = BehaviorFlags & VertexProcessingFlags;
        if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
            processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
            return D3DERR_INVALIDCALL;
        }
        // Vertices are processed in software only, and the device is not made for
        // calls from several threads. It leaves the floating-point settings alone, so
        // preserving them is granted.
        if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING || (BehaviorFlags & D3DCREATE_PUREDEVICE) != 0 ||
            (BehaviorFlags & D3DCREATE_MULTITHREADED) != 0) {
            return D3DERR_NOTAVAILABLE;
        }
        IPresenter* focusPresenter = presenters_->PresenterForWindow(hFocusWindow);
        HWND deviceWindow = pPresentationParameters->hDeviceWindow;
        IPresenter* presenter =
            deviceWindow == nullptr ? focusPresenter : presenters_->PresenterForWindow(deviceWindow);
        if (focusPresenter == nullptr || presenter == nullptr) return D3DERR_INVALIDCALL;
        SoftDevice* device = nullptr;
        const HRESULT created = SoftDevice::Create(this, presenter, *pPresentationParameters,
                                                   options_.maxTextureBlendStages, *FindKernelSet(options_.kernels),
                                                   options_.firstDrawnPresent, options_.fastPaths, &device);
        if (FAILED(created)) return created;
        *ppReturnedDeviceInterface = device;
        return D3D_OK;
    }

private:
    IPresenterSource* presenters_;
    SoftDeviceOptions options_;
};

class SoftRoot final : public CountedObject<IDirectX8> {
public:
    SoftRoot(IPresenterSource* presenters, const SoftDeviceOptions& options)
        : presenters_(presenters), options_(options) {}

    HRESULT Direct3DCreate8(IDirect3D8** ppDirect3D) override {
        if (ppDirect3D == nullptr) return D3DERR_INVALIDCALL;
        *ppDirect3D = new (std::nothrow) SoftDirect3D(presenters_, options_);
        return *ppDirect3D == nullptr ? E_OUTOFMEMORY : D3D_OK;
    }

private:
    IPresenterSource* presenters_;
    SoftDeviceOptions options_;
};

}  // namespace

HRESULT CreateSoftDirectX8(IPresenterSource* presenters, const SoftDeviceOptions& options, IDirectX8** ppRoot) {
    if (ppRoot == nullptr) return D3DERR_INVALIDCALL;
    *ppRoot = nullptr;
    if (presenters == nullptr) return D3DERR_INVALIDCALL;
    if (options.maxTextureBlendStages < 1 || options.maxTextureBlendStages > MaxBlendStages) return E_INVALIDARG;
    if (FindKernelSet(options.kernels) == nullptr) return E_INVALIDARG;
    *ppRoot = new (std::nothrow) SoftRoot(presenters, options);
    return *ppRoot == nullptr ? E_OUTOFMEMORY : D3D_OK;
}
