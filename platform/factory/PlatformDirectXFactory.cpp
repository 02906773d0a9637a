// The stand-in platform's factory: each request goes to the part that makes the object.
#include "platform/factory/PlatformDirectXFactory.h"

#include "platform/imaging/TextureTool.h"

PlatformDirectXFactory::PlatformDirectXFactory(IPresenterSource& presenters, SoftDeviceOptions options)
    : presenters_(presenters), options_(options) {}

HRESULT PlatformDirectXFactory::CreateDirectX8(IDirectX8** ppRoot) {
    return CreateSoftDirectX8(&presenters_, options_, ppRoot);
}

HRESULT PlatformDirectXFactory::CreateD3DX8(ID3DX8** ppTextureTool) {
    return CreateTextureTool(ppTextureTool);
}
