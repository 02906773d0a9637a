// frmMain::Render: one frame. Clears, draws the square lit per pixel by the dot product
// of the normal map with the light colour (times the colour map where the device has
// two stages), draws the light's point and presents. Any failing call ends the frame.
#include "form/frmMain.h"

namespace {

// Stage 0 of both set-ups: the normal-map texel dotted with the light direction, which
// the texture factor carries as a colour.
void SetDotProductStage(IDirect3DDevice8& device, ColourWord textureFactor) {
    CheckResult(device.SetRenderState(D3DRS_TEXTUREFACTOR, textureFactor), "IDirect3DDevice8::SetRenderState");
    CheckResult(device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                "IDirect3DDevice8::SetTextureStageState");
    CheckResult(device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3),
                "IDirect3DDevice8::SetTextureStageState");
    CheckResult(device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR),
                "IDirect3DDevice8::SetTextureStageState");
}

}  // namespace

void frmMain::Render() {
    CheckResult(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0), "IDirect3DDevice8::Clear");
    CheckResult(Device->BeginScene(), "IDirect3DDevice8::BeginScene");
    CheckResult(Device->SetVertexShader(FVF_SCREENVERTEX), "IDirect3DDevice8::SetVertexShader");

    // The light direction as a colour, the second argument of stage 0's dot product.
    const ColourWord textureFactor = EncodeVector(LightDir, 0.0f);

    if (TwoStage != BooleanFalse) {
        CheckResult(Device->SetVertexShader(FVF_SCREENVERTEX2), "IDirect3DDevice8::SetVertexShader");
        CheckResult(Device->SetTexture(0, NormalMap.Get()), "IDirect3DDevice8::SetTexture");
        CheckResult(Device->SetTexture(1, ColourMap.Get()), "IDirect3DDevice8::SetTexture");
        SetDotProductStage(*Device.Get(), textureFactor);
        // Stage 1 multiplies the lit relief with the colour picture.
        CheckResult(Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE),
                    "IDirect3DDevice8::SetTextureStageState");
        CheckResult(Device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT),
                    "IDirect3DDevice8::SetTextureStageState");
        CheckResult(Device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE),
                    "IDirect3DDevice8::SetTextureStageState");
        CheckResult(Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, QuadVerts2, sizeof(ScreenVertex2)),
                    "IDirect3DDevice8::DrawPrimitiveUP");
    } else {
        // One stage only: the relief without colour; stage 1 stays at its default.
        CheckResult(Device->SetVertexShader(FVF_SCREENVERTEX), "IDirect3DDevice8::SetVertexShader");
        SetDotProductStage(*Device.Get(), textureFactor);
        CheckResult(Device->SetTexture(0, NormalMap.Get()), "IDirect3DDevice8::SetTexture");
        CheckResult(Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, QuadVerts, sizeof(ScreenVertex)),
                    "IDirect3DDevice8::DrawPrimitiveUP");
    }

    // Both stages are unbound whichever set-up ran, before the light's point is drawn.
    CheckResult(Device->SetTexture(0, nullptr), "IDirect3DDevice8::SetTexture");
    CheckResult(Device->SetTexture(1, nullptr), "IDirect3DDevice8::SetTexture");
    CheckResult(Device->SetVertexShader(FVF_SCREENVERTEX), "IDirect3DDevice8::SetVertexShader");
    CheckResult(Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &LightMarker, sizeof(ScreenVertex)),
                "IDirect3DDevice8::DrawPrimitiveUP");
    CheckResult(Device->EndScene(), "IDirect3DDevice8::EndScene");
    CheckResult(Device->Present(nullptr, nullptr, nullptr, nullptr), "IDirect3DDevice8::Present");
}
