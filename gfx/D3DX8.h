// The texture tool: creating a texture from an image file with scaling and format
// conversion, and creating a blank texture, both on a given device; and the cause of
// its latest failure.
#pragma once

#include <string>

#include "gfx/D3D8.h"

inline constexpr DWORD D3DX_DEFAULT = 0xFFFFFFFF;
inline constexpr DWORD D3DX_FILTER_NONE = 1;
inline constexpr DWORD D3DX_FILTER_POINT = 2;
inline constexpr DWORD D3DX_FILTER_LINEAR = 3;
inline constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
inline constexpr DWORD D3DX_FILTER_BOX = 5;

inline constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

// What the image file held, when a caller asks for it.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

class ID3DX8 : public IUnknown {
public:
    // Loads pSrcFile into a new texture of Width x Height texels (the image resampled
    // with Filter), MipLevels levels (0 = the full chain, each level made from the one
    // above with MipFilter), in Format and Pool. A missing or unreadable file fails.
    virtual HRESULT CreateTextureFromFileEx(IDirect3DDevice8* pDevice, const char* pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                            DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                            PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture) = 0;
    virtual HRESULT CreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                  D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture) = 0;
    // Why the tool's latest call failed, in a few words beside its code ("no such file",
    // "permission denied"): *pCause gets them, or the empty string when that call
    // succeeded or its code says all there is. E_INVALIDARG for a null pCause,
    // E_OUTOFMEMORY when there is no memory for the words.
    virtual HRESULT GetFailureCause(std::string* pCause) = 0;

protected:
    ~ID3DX8() = default;
};
