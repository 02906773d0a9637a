// The words the software platform keeps for which refusal a call met, and how they are
// handed out: each object keeps one fixed string for its latest call, and
// GetFailureCause gives it (see IDirect3DDevice8::GetFailureCause).
#pragma once

#include <new>
#include <string>

#include "gfx/D3D8Types.h"
#include "gfx/ResultCodes.h"

// Refuses a call with code, the words for which refusal it was left in *pRefusal. The
// words are fixed strings, so that keeping them costs nothing.
inline HRESULT Refuse(const char** pRefusal, HRESULT code, const char* words) {
    *pRefusal = words;
    return code;
}

// The same with the one code Direct3D 8 gives for a call it will not make.
inline HRESULT RefuseCall(const char** pRefusal, const char* words) {
    return Refuse(pRefusal, D3DERR_INVALIDCALL, words);
}

// GetFailureCause over the words kept: *pCause gets them, or the empty string when the
// latest call was not refused (refusal null).
inline HRESULT GiveRefusal(const char* refusal, std::string* pCause) {
    if (pCause == nullptr) return E_INVALIDARG;
    try {
        pCause->assign(refusal != nullptr ? refusal : "");
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
