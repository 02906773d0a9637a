// The program's Direct3D 8 interfaces over the system's own (d3d8.dll): a root object whose
// Direct3DCreate8 loads the system's Direct3D, and the Direct3D object, device and
// textures that pass every call on to the system's objects. The texture tool of
// platform/imaging writes their texels through LockRect like any device's.
#pragma once

#include "gfx/DirectX8.h"
#include "platform/present/Presenter.h"

// Where the adapter finds the system's handle of a window the desktop made, which the
// system's Direct3D takes as its focus and device window.
class ISystemWindows {
public:
    // The system's handle of a live window the desktop made; null for any other handle.
    virtual void* SystemWindowOf(HWND window) = 0;

protected:
    ~ISystemWindows() = default;
};

// Where the devices hand the frames they present, each read from the back buffer just
// before its present, for a tool that keeps the frames of the system's Direct3D 8.
class IPresentedFrames {
public:
    // Asked before each present: true when the frame about to be presented is wanted.
    virtual bool WantsNextFrame() = 0;
    // The wanted frame, whole; valid during the call only.
    virtual void FramePresented(const FrameView& frame) = 0;

protected:
    ~IPresentedFrames() = default;
};

// A new root object, one reference for the caller. The windows must outlive it and every
// object made through it. Its Direct3DCreate8 gives D3DERR_NOTAVAILABLE where d3d8.dll is
// missing or makes no Direct3D object, E_OUTOFMEMORY without memory. Every object keeps
// words for its latest refusal (GetFailureCause, from AdapterRefusal.h): the system's
// code read as what it refused ("the display offers no full-screen mode of that size and
// format"), or the adapter's own ("the system has no Direct3D 8 (d3d8.dll is missing)").
HRESULT CreateDirect3D8Root(ISystemWindows& windows, IDirectX8** ppRoot);
// The same, whose devices hand the frames they present to `frames` (which must outlive
// them too); a back buffer that cannot be read fails the present with the system's code.
HRESULT CreateDirect3D8Root(ISystemWindows& windows, IPresentedFrames& frames, IDirectX8** ppRoot);
