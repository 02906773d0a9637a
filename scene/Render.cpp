// frmMain::Render: one frame. Clears, draws the square lit per pixel by the dot product
// of the normal map with the light colour (times the colour map where the device has
// two stages), draws the light's point and presents. Any failing call ends the frame.
#include "form/FailureReport.h"
#include "form/frmMain.h"

namespace {

// Stage 0 of both set-ups: the normal-map texel dotted with the light direction, which
// the texture factor carries as a colour.
void SetDotProductStage(IDirect3DDevice8& device, ColourWord textureFactor) {
    CheckDeviceResult(device, device.SetRenderState(D3DRS_TEXTUREFACTOR, textureFactor),
                      "IDirect3DDevice8::SetRenderState");
    CheckDeviceResult(device, device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                      "IDirect3DDevice8::SetTextureStageState");
    CheckDeviceResult(device, device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3),
                      "IDirect3DDevice8::SetTextureStageState");
    CheckDeviceResult(device, device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR),
                      "IDirect3DDevice8::SetTextureStageState");
}

}  // namespace

void frmMain::Render() {
    CheckDeviceResult(*Device.Get(), Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0),
                      "IDirect3DDevice8::Clear");
    CheckDeviceResult(*Device.Get(), Device->BeginScene(), "IDirect3DDevice8::BeginScene");
    CheckDeviceResult(*Device.Get(), Device->SetVertexShader(FVF_SCREENVERTEX), "IDirect3DDevice8::SetVertexShader");

    // The light direction as a colour, the second argument of stage 0's dot product.
    const ColourWord textureFactor = EncodeVector(LightDir, 0.0f);

    if (TwoStage != BooleanFalse) {
        CheckDeviceResult(*Device.Get(), Device->SetVertexShader(FVF_SCREENVERTEX2),
                          "IDirect3DDevice8::SetVertexShader");
        CheckDeviceResult(*Device.Get(), Device->SetTexture(0, NormalMap.Get()), "IDirect3DDevice8::SetTexture");
        CheckDeviceResult(*Device.Get(), Device->SetTexture(1, ColourMap.Get()), "IDirect3DDevice8::SetTexture");
        SetDotProductStage(*Device.Get(), textureFactor);
        // Stage 1 multiplies the lit relief with the colour picture.
        CheckDeviceResult(*Device.Get(), Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE),
                          "IDirect3DDevice8::SetTextureStageState");
        CheckDeviceResult(*Device.Get(), Device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT),
                          "IDirect3DDevice8::SetTextureStageState");
        CheckDeviceResult(*Device.Get(), Device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE),
                          "IDirect3DDevice8::SetTextureStageState");
        CheckDeviceResult(*Device.Get(),
                          Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, QuadVerts2, sizeof(ScreenVertex2)),
                          "IDirect3DDevice8::DrawPrimitiveUP");
    } else {
        // One stage only: the relief without colour; stage 1 stays at its default.
        CheckDeviceResult(*Device.Get(), Device->SetVertexShader(FVF_SCREENVERTEX),
                          "IDirect3DDevice8::SetVertexShader");
        SetDotProductStage(*Device.Get(), textureFactor);
        CheckDeviceResult(*Device.Get(), Device->SetTexture(0, NormalMap.Get()), "IDirect3DDevice8::SetTexture");
        CheckDeviceResult(*Device.Get(),
                          Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, QuadVerts, sizeof(ScreenVertex)),
                          "IDirect3DDevice8::DrawPrimitiveUP");
    }

    // Both stages are unbound whichever set-up ran, before the light's point is drawn.
    CheckDeviceResult(*Device.Get(), Device->SetTexture(0, nullptr), "IDirect3DDevice8::SetTexture");
    CheckDeviceResult(*Device.Get(), Device->SetTexture(1, nullptr), "IDirect3DDevice8::SetTexture");
    CheckDeviceResult(*Device.Get(), Device->SetVertexShader(FVF_SCREENVERTEX), "IDirect3DDevice8::SetVertexShader");
    CheckDeviceResult(*Device.Get(), Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &LightMarker, sizeof(ScreenVertex)),
                      "IDirect3DDevice8::DrawPrimitiveUP");
    CheckDeviceResult(*Device.Get(), Device->EndScene(), "IDirect3DDevice8::EndScene");
    CheckDeviceResult(*Device.Get(), Device->Present(nullptr, nullptr, nullptr, nullptr), "IDirect3DDevice8::Present");
}
