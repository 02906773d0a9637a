// A texture tool that passes every request to the real one and keeps a reference to the
// last blank texture it made. The program makes exactly one blank texture, its normal
// map, so the capture tool can read the normal map while the program runs.
#pragma once

#include "gfx/CountedObject.h"
#include "gfx/CountedRef.h"
#include "gfx/D3DX8.h"

class RecordingTextureTool final : public CountedObject<ID3DX8> {
public:
    // Adopts the caller's reference to `inner`; the new object starts with one reference.
    explicit RecordingTextureTool(ID3DX8* inner);
    RecordingTextureTool(const RecordingTextureTool&) = delete;
    RecordingTextureTool& operator=(const RecordingTextureTool&) = delete;

    HRESULT CreateTextureFromFileEx(IDirect3DDevice8* pDevice, const char* pSrcFile, UINT Width, UINT Height,
                                    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                    DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                    PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture) override;
    HRESULT CreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                          D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture) override;
    HRESULT GetFailureCause(std::string* pCause) override;

    // The last blank texture made, or null before the first.
    IDirect3DTexture8* LastBlankTexture() const { return lastBlank_.Get(); }

private:
    ~RecordingTextureTool() override = default;

    CountedRef<ID3DX8> inner_;
    CountedRef<IDirect3DTexture8> lastBlank_;
};
