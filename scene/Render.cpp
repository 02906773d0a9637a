// frmMain::Render: one frame. Clears, draws the square lit per pixel by the dot product
// of the normal map with the light colour (times the colour map where the device has
// two stages), draws the light's point and presents. Any failing call ends the frame.
#include "form/CheckedCall.h"
#include "form/frmMain.h"

namespace {

// Stage 0 of both set-ups: the normal-map texel dotted with the light direction, which
// the texture factor carries as a colour.
void SetDotProductStage(const CountedRef<IDirect3DDevice8>& device, ColourWord textureFactor) {
    CHECKED_CALL(device, SetRenderState(D3DRS_TEXTUREFACTOR, textureFactor));
    CHECKED_CALL(device, SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE));
    CHECKED_CALL(device, SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3));
    CHECKED_CALL(device, SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR));
}

}  // namespace

void frmMain::Render() {
    CHECKED_CALL(Device, Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0));
    CHECKED_CALL(Device, BeginScene());
    CHECKED_CALL(Device, SetVertexShader(FVF_SCREENVERTEX));

    // The light direction as a colour, the second argument of stage 0's dot product.
    const ColourWord textureFactor = EncodeVector(LightDir, 0.0f);

    if (TwoStage != BooleanFalse) {
        CHECKED_CALL(Device, SetVertexShader(FVF_SCREENVERTEX2));
        CHECKED_CALL(Device, SetTexture(0, NormalMap.Get()));
        CHECKED_CALL(Device, SetTexture(1, ColourMap.Get()));
        SetDotProductStage(Device, textureFactor);
        // Stage 1 multiplies the lit relief with the colour picture.
        CHECKED_CALL(Device, SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE));
        CHECKED_CALL(Device, SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT));
        CHECKED_CALL(Device, SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE));
        CHECKED_CALL(Device, DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, QuadVerts2, sizeof(ScreenVertex2)));
    } else {
        // One stage only: the relief without colour; stage 1 stays at its default.
        CHECKED_CALL(Device, SetVertexShader(FVF_SCREENVERTEX));
        SetDotProductStage(Device, textureFactor);
        CHECKED_CALL(Device, SetTexture(0, NormalMap.Get()));
        CHECKED_CALL(Device, DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, QuadVerts, sizeof(ScreenVertex)));
    }

    // Both stages are unbound whichever set-up ran, before the light's point is drawn.
    CHECKED_CALL(Device, SetTexture(0, nullptr));
    CHECKED_CALL(Device, SetTexture(1, nullptr));
    CHECKED_CALL(Device, SetVertexShader(FVF_SCREENVERTEX));
    CHECKED_CALL(Device, DrawPrimitiveUP(D3DPT_POINTLIST, 1, &LightMarker, sizeof(ScreenVertex)));
    CHECKED_CALL(Device, EndScene());
    CHECKED_CALL(Device, Present(nullptr, nullptr, nullptr, nullptr));
}
