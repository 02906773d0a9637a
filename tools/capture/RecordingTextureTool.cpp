// The recording texture tool: delegation plus one kept reference.
#include "tools/capture/RecordingTextureTool.h"

// Forwards each texture request to the wrapped tool with its arguments unchanged and hands back
// that tool's result. CreateTexture also acts on the outcome: it keeps the new texture in
// lastBlank_, where LastBlankTexture finds it later. The constructor stores the pointer without an
// AddRef, so the caller must not release the reference it passed in.
RecordingTextureTool::RecordingTextureTool(ID3DX8* inner) {
    *inner_.Receive() = inner;
}

HRESULT RecordingTextureTool::CreateTextureFromFileEx(IDirect3DDevice8* pDevice, const char* pSrcFile, UINT Width,
                                                      UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                      D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                      D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                                      IDirect3DTexture8** ppTexture) {
    return inner_->CreateTextureFromFileEx(pDevice, pSrcFile, Width, Height, MipLevels, Usage, Format, Pool, Filter,
                                           MipFilter, ColorKey, pSrcInfo, pPalette, ppTexture);
}

HRESULT RecordingTextureTool::CreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height, UINT MipLevels,
                                            DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                            IDirect3DTexture8** ppTexture) {
    const HRESULT result = inner_->CreateTexture(pDevice, Width, Height, MipLevels, Usage, Format, Pool, ppTexture);
    // A failed call leaves the earlier lastBlank_ in place. The AddRef gives lastBlank_ a count of
    // its own, beside the one the caller receives.
    if (SUCCEEDED(result) && ppTexture != nullptr && *ppTexture != nullptr) {
        (*ppTexture)->AddRef();
        *lastBlank_.Receive() = *ppTexture;
    }
    return result;
}

HRESULT RecordingTextureTool::GetFailureCause(std::string* pCause) {
    return inner_->GetFailureCause(pCause);
}
