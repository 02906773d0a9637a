// The words a desktop keeps for its latest failure.
#include "platform/desktop/FailureCause.h"

#include <new>

#include "gfx/ResultCodes.h"

HRESULT FailureCause::Fail(HRESULT code, const char* words) noexcept {
    try {
        // Assigning a null pointer to a std::string is undefined, so null counts as no words.
        words_ = words != nullptr ? words : "";
    } catch (const std::bad_alloc&) {
        // Clearing needs no memory, and it keeps an earlier failure's words from standing beside
        // this code.
        words_.clear();
    }
    return code;
}

HRESULT FailureCause::Refuse(HRESULT code, DesktopRefusal refusal) noexcept {
    try {
        words_ = DesktopRefusalWords(refusal);
    } catch (const std::bad_alloc&) {
        words_.clear();
    }
    return code;
}

HRESULT FailureCause::Get(std::string* pCause) const {
    if (pCause == nullptr) return E_INVALIDARG;
    try {
        *pCause = words_;
    } catch (const std::bad_alloc&) {
        // The kept words are untouched, so the caller can ask again.
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
