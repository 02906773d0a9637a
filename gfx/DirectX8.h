// The DirectX 8 root object, which yields the Direct3D object, and the factory through
// which the program obtains the root object and the texture tool.
#pragma once

#include "gfx/D3D8.h"
#include "gfx/D3DX8.h"

class IDirectX8 : public IUnknown {
public:
    virtual HRESULT Direct3DCreate8(IDirect3D8** ppDirect3D) = 0;
    // Words for why the latest Direct3DCreate8 was refused ("the system has no Direct3D
    // 8"); the empty string where it was not, or its code says all there is.
    virtual HRESULT GetFailureCause(std::string* pCause) = 0;

protected:
    ~IDirectX8() = default;
};

// Given to the program when it starts: the real platform, or a test's double.
class IDirectXFactory {
public:
    virtual HRESULT CreateDirectX8(IDirectX8** ppRoot) = 0;
    virtual HRESULT CreateD3DX8(ID3DX8** ppTextureTool) = 0;

protected:
    ~IDirectXFactory() = default;
};
