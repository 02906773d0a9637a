// Which refusal a call of the software platform met, and how it is handed out: each
// object keeps the refusal of its latest call, and GetFailureCause gives its words (see
// IDirect3DDevice8::GetFailureCause).
#pragma once

#include <new>
#include <string>

#include "gfx/D3D8Types.h"
#include "gfx/ResultCodes.h"
#include "platform/softgpu/DeviceRefusal.h"

// Refuses a call with code, the refusal it was left in *pRefusal.
inline HRESULT Refuse(DeviceRefusal* pRefusal, HRESULT code, DeviceRefusal refusal) {
    *pRefusal = refusal;
    return code;
}

// The same with the one code Direct3D 8 gives for a call it will not make.
inline HRESULT RefuseCall(DeviceRefusal* pRefusal, DeviceRefusal refusal) {
    return Refuse(pRefusal, D3DERR_INVALIDCALL, refusal);
}

// GetFailureCause over the refusal kept: *pCause gets its words, or the empty string
// when the latest call was not refused (None).
inline HRESULT GiveRefusal(DeviceRefusal refusal, std::string* pCause) {
    if (pCause == nullptr) return E_INVALIDARG;
    try {
        *pCause = DeviceRefusalWords(refusal);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
