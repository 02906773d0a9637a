// The factory that hands the program the system's own platform on Windows: the root
// object over d3d8.dll, whose devices draw into the Windows desktop's windows, and the
// texture tool, which writes the system's textures through LockRect.
#pragma once

#include "gfx/DirectX8.h"
#include "platform/desktop/win32/Win32Desktop.h"
#include "platform/direct3d8/Direct3D8Adapter.h"

class SystemDirectXFactory final : public IDirectXFactory, private ISystemWindows {
public:
    // The desktop must outlive the factory and every object made through it.
    explicit SystemDirectXFactory(Win32Desktop& desktop);

    // A new root object over the system's Direct3D 8, one reference for the caller.
    HRESULT CreateDirectX8(IDirectX8** ppRoot) override;
    // A new texture tool, one reference for the caller.
    HRESULT CreateD3DX8(ID3DX8** ppTextureTool) override;

private:
    void* SystemWindowOf(HWND window) override;

    Win32Desktop& desktop_;
};
