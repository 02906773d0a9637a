// The factory that hands the program the stand-in platform: the software Direct3D 8 root
// object, whose devices show their frames through the given presenters, and the texture
// tool.
#pragma once

#include "gfx/DirectX8.h"
#include "platform/present/Presenter.h"
#include "platform/softgpu/SoftDirectX.h"

class PlatformDirectXFactory final : public IDirectXFactory {
public:
    // The presenters (the desktop's windows) must outlive the factory and every device
    // made through it. The options are checked when a root object is made.
    explicit PlatformDirectXFactory(IPresenterSource& presenters, SoftDeviceOptions options = {});

    // A new software root object, one reference for the caller; the software device's
    // codes on failure (E_INVALIDARG for out-of-range options).
    HRESULT CreateDirectX8(IDirectX8** ppRoot) override;
    // A new texture tool, one reference for the caller.
    HRESULT CreateD3DX8(ID3DX8** ppTextureTool) override;

private:
    IPresenterSource& presenters_;
    SoftDeviceOptions options_;
};
