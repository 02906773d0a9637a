// The software Direct3D 8 platform's entry point: a root object whose Direct3D object
// offers one full-screen software device per window that has a presenter.
#pragma once

#include "gfx/DirectX8.h"
#include "platform/softgpu/KernelSet.h"
#include "platform/present/Presenter.h"

struct SoftDeviceOptions {
    // The texture blend stages the device reports and runs, 1 to 8.
    UINT maxTextureBlendStages = 8;
    // The span kernels its devices run: the fastest the processor runs, or one named.
    KernelSetId kernels = KernelSetId::Fastest;
    // The first present whose frame is drawn: the draws of the frames before it are
    // checked as ever but leave no pixel, so that a late frame is reached at the cost of
    // the calls alone. 1 (or 0) draws every frame.
    UINT firstDrawnPresent = 1;
    // Whether the device takes its fast paths (SoftDevice.h lists them). Without them
    // every pixel goes the general way, which draws the same frames.
    bool fastPaths = true;
};

// Creates the root object with one reference for the caller. presenters must outlive
// every device made through it. E_INVALIDARG when the options are out of range
// or name kernels this build or processor cannot run,
// D3DERR_INVALIDCALL when presenters or ppRoot is null, E_OUTOFMEMORY when memory runs
// out; on failure *ppRoot (when given) is set to null.
HRESULT CreateSoftDirectX8(IPresenterSource* presenters, const SoftDeviceOptions& options, IDirectX8** ppRoot);
