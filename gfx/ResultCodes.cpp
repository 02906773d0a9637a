// Names of the result codes the platform and the arithmetic checks produce.
#include "gfx/ResultCodes.h"

namespace {

// Turns a result code into text through one constant table of code and name pairs, searched from
// the top until a code matches.
struct NamedCode {
    HRESULT code;
    const char* name;
};

// A code needs a row here to be named; the arithmetic errors carry plain words instead of their
// constants' names.
constexpr NamedCode KnownCodes[] = {
    {D3D_OK, "D3D_OK"},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
    {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
    {E_FAIL, "E_FAIL"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {HRESULT_ERROR_FILENAME_EXCED_RANGE, "ERROR_FILENAME_EXCED_RANGE"},
    {ERR_CONVERSION_OVERFLOW, "overflow"},
    {ERR_FLOAT_DIVIDE_BY_ZERO, "floating-point division by zero"},
    {ERR_FLOAT_INVALID_OPERATION, "floating-point invalid operation"},
    {ERR_FLOAT_OVERFLOW, "floating-point overflow"},
};

}  // namespace

const char* ResultCodeName(HRESULT code) {
    for (const NamedCode& known : KnownCodes) {
        // The name is a string literal, so the pointer stays valid and the caller must not free
        // it.
        if (known.code == code) return known.name;
    }
    return nullptr;
}
