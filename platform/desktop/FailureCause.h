// The words a desktop keeps for its latest failure: each call starts with none, a
// failure of the window system leaves the system's own account of it, and a call the
// desktop refuses itself the words of its refusal.
#pragma once

#include <string>

#include "gfx/D3D8Types.h"
#include "platform/desktop/DesktopRefusal.h"

class FailureCause {
public:
    // A call begins: the words of an earlier one no longer apply.
    void Clear() noexcept { words_.clear(); }
    // Keeps the words (SDL_GetError's, Xlib's) and passes the code on. Without memory
    // for them the code stands alone.
    HRESULT Fail(HRESULT code, const char* words) noexcept;
    // Keeps the words of the desktop's own refusal and passes the code on; without
    // memory for them the code stands alone.
    HRESULT Refuse(HRESULT code, DesktopRefusal refusal) noexcept;
    // The words of the latest failure, as IDesktop::GetFailureCause gives them.
    HRESULT Get(std::string* pCause) const;

private:
    std::string words_;
};
