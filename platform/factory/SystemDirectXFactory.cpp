// The Windows factory: the adapter finds the system's windows through the desktop.
#include "platform/factory/SystemDirectXFactory.h"

#include "platform/imaging/TextureTool.h"

SystemDirectXFactory::SystemDirectXFactory(Win32Desktop& desktop) : desktop_(desktop) {}

HRESULT SystemDirectXFactory::CreateDirectX8(IDirectX8** ppRoot) {
    return CreateDirect3D8Root(*this, ppRoot);
}

HRESULT SystemDirectXFactory::CreateD3DX8(ID3DX8** ppTextureTool) {
    return CreateTextureTool(ppTextureTool);
}

void* SystemDirectXFactory::SystemWindowOf(HWND window) {
    return desktop_.SystemWindowOf(window);
}
