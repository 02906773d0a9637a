// The platform's result codes and their names for reports.
#pragma once

#include "common/ResultError.h"
#include "gfx/D3DX8.h"

inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = static_cast<HRESULT>(0x88760818u);
inline constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
inline constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// The system's "file name too long" as a result code: a path longer than the system
// takes.
inline constexpr HRESULT HRESULT_ERROR_FILENAME_EXCED_RANGE = static_cast<HRESULT>(0x800700CEu);

// The code's name, for example "D3DERR_DEVICELOST"; null when the code is not known.
const char* ResultCodeName(HRESULT code);
