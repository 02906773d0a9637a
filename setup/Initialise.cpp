// frmMain::Initialise: the DirectX objects, the two capability checks, the full-screen
// device with its fixed state, the textures, the normal map, the number of blend stages
// and the geometry. A missing capability ends the process after a message box; any other
// failure ends set-up with one line on standard error.
#include <cstdint>
#include <exception>

#include "form/CheckedCall.h"
#include "form/ExitStatus.h"
#include "form/FailureReport.h"
#include "form/SceneConstants.h"
#include "form/frmMain.h"

namespace {

constexpr const char* NoTextureFormatMessage =
    "Your primary hardware device does not support 32 bit 8888 textures, exiting.";
constexpr const char* NoDotProductMessage =
    "Your Primary Hardware device does not support Dot Product 3 bump-mapping, exiting.";

}  // namespace

bool frmMain::Initialise() {
    try {
        CHECKED_CALL(DirectX, CreateDirectX8(DxRoot.Receive()));
        CHECKED_CALL(DxRoot, Direct3DCreate8(Direct3D.Receive()));
        CHECKED_CALL(DirectX, CreateD3DX8(TextureTool.Receive()));

        // Full screen at the fixed mode the scene is laid out for, one flipped back
        // buffer, no depth buffer; every field not set here stays zero.
        D3DPRESENT_PARAMETERS PresentParams{};
        PresentParams.BackBufferWidth = static_cast<UINT>(DisplayWidth);
        PresentParams.BackBufferHeight = static_cast<UINT>(DisplayHeight);
        PresentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
        PresentParams.BackBufferCount = 1;
        PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
        PresentParams.SwapEffect = D3DSWAPEFFECT_FLIP;
        PresentParams.hDeviceWindow = Window;
        PresentParams.Windowed = 0;
        PresentParams.EnableAutoDepthStencil = 0;
        PresentParams.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
        PresentParams.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

        // The format check answers with a plain value, not a failure code: anything but
        // D3D_OK means the textures cannot be used.
        if (Direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                        D3DFMT_A8R8G8B8) != D3D_OK) {
            EndForUnsupportedHardware(NoTextureFormatMessage);
        }
        D3DCAPS8 adapterCaps{};
        CHECKED_CALL(Direct3D, GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &adapterCaps));
        if ((adapterCaps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3) != D3DTEXOPCAPS_DOTPRODUCT3) {
            EndForUnsupportedHardware(NoDotProductMessage);
        }

        CHECKED_CALL(Direct3D, CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, Window,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &PresentParams, Device.Receive()));

        // The state that holds for the whole run. The blend factors are set although
        // blending stays off; mip filtering stays at its default, so only the top level
        // of a texture is sampled.
        CHECKED_CALL(Device, SetVertexShader(FVF_SCREENVERTEX));
        CHECKED_CALL(Device, SetRenderState(D3DRS_LIGHTING, 0));
        CHECKED_CALL(Device, SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR));
        CHECKED_CALL(Device, SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR));
        CHECKED_CALL(Device, SetRenderState(D3DRS_ALPHABLENDENABLE, 0));
        CHECKED_CALL(Device, SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR));
        CHECKED_CALL(Device, SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR));

        MakeTextures();
        // Absorbs its own failures: set-up goes on whatever happens inside.
        CreateNormalMap();

        D3DCAPS8 deviceCaps{};
        CHECKED_CALL(Device, GetDeviceCaps(&deviceCaps));
        TwoStage = ToBoolean(static_cast<std::int32_t>(deviceCaps.MaxTextureBlendStages) >= 2);

        return InitialiseGeometry();
    } catch (const ResultError& error) {
        WriteReportLine("set-up failed: " + SetUpFailureText(WithDesktopCause(error, Desktop)));
    } catch (const std::exception& failure) {
        WriteReportLine("set-up failed: " + SetUpFailureText(AsResultError(failure)));
    }
    // What was made before the failure stays in the members; the teardown copes with it.
    return false;
}

void frmMain::EndForUnsupportedHardware(const char* message) {
    // The process ends here whatever the box or the window answer: there is nothing
    // left to do, and the status says why it ended. Nothing is released first.
    (void)Desktop.MessageBox(Window, message, ApplicationTitle);
    (void)Desktop.DestroyWindow(Window);
    EndProcess(Desktop, ExitUnsupportedHardware);
}
