// The Direct3D 8 style interfaces: the Direct3D object, the device and its textures.
// Every operation returns a result code (negative = failure) and hands out created
// objects through out-parameters, each carrying one reference for the caller.
#pragma once

#include <string>

#include "gfx/D3D8Types.h"
#include "gfx/Unknown.h"

class IDirect3DDevice8;

// What every texture kind shares.
class IDirect3DBaseTexture8 : public IUnknown {
public:
    virtual DWORD GetLevelCount() = 0;

protected:
    ~IDirect3DBaseTexture8() = default;
};

// A two-dimensional texture with a chain of mip levels, level 0 the largest.
class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
public:
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    // Locks a level for the caller to read and write. With pRect null the whole level
    // is locked; pLockedRect->pBits then addresses its first texel (row 0, column 0)
    // and Pitch is the distance in bytes between rows. A locked level is locked until
    // UnlockRect; locking it again is refused, unlocking an unlocked level does nothing.
    virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(UINT Level) = 0;
    // This platform's addition, as the device's: why the texture's latest call failed,
    // in a few words beside its code ("a level beyond the texture's last", "the level is
    // locked already"), or the empty string when it succeeded. E_INVALIDARG for a null
    // pCause, E_OUTOFMEMORY when there is no memory for the words.
    virtual HRESULT GetFailureCause(std::string* pCause) = 0;

protected:
    ~IDirect3DTexture8() = default;
};

class IDirect3DDevice8 : public IUnknown {
public:
    virtual HRESULT GetDeviceCaps(D3DCAPS8* pCaps) = 0;
    virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DTexture8** ppTexture) = 0;

    // Selects the flexible vertex format that later draws read.
    virtual HRESULT SetVertexShader(DWORD Handle) = 0;
    virtual HRESULT GetVertexShader(DWORD* pHandle) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
    virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
    // Binds a texture to a stage; null unbinds. The stage takes a reference on the new
    // texture and drops the one it held on the old: unbind a texture that is no longer
    // needed.
    virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) = 0;
    // Hands out the bound texture with a reference for the caller, or null.
    virtual HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) = 0;

    // Clears the whole target (pRects null, whatever Count) or the Count rectangles listed.
    virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Draws from the caller's memory; nothing of it is kept after the call.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;
    // Shows the finished back buffer. The devices here take no rectangles, no window
    // override (null) and no dirty region.
    virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const RGNDATA* pDirtyRegion) = 0;
    // This platform's addition: why the device's latest call failed, in a few words
    // beside its code, where one code covers several refusals ("not inside a scene",
    // "a stride smaller than the vertex format"): *pCause gets them, or the empty string
    // when that call succeeded or its code says all there is. E_INVALIDARG for a null
    // pCause, E_OUTOFMEMORY when there is no memory for the words.
    virtual HRESULT GetFailureCause(std::string* pCause) = 0;

protected:
    ~IDirect3DDevice8() = default;
};

class IDirect3D8 : public IUnknown {
public:
    // D3D_OK when a resource of CheckFormat can be used on that adapter mode; any
    // other value when not.
    virtual HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                      D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) = 0;
    virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice8** ppReturnedDeviceInterface) = 0;
    // This platform's addition, as the device's: why the latest call failed or answered
    // no, in a few words beside its code ("an adapter beyond the one there is", "a
    // windowed device, which is not offered"), or the empty string when it succeeded.
    // E_INVALIDARG for a null pCause, E_OUTOFMEMORY when there is no memory for the words.
    virtual HRESULT GetFailureCause(std::string* pCause) = 0;

protected:
    ~IDirect3D8() = default;
};
