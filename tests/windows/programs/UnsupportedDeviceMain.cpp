// The demonstration on the Windows desktop with a Direct3D object that lacks the
// dot-product blend: the program's refusal of the device (a message box, then status 2)
// as a user sees it.
#include "app/ProcessEntry.h"
#include "platform/desktop/win32/Win32Desktop.h"
#include "tests/support/Direct3DDoubles.h"

int main() {
    Win32Desktop desktop;
    DoubleState state;
    state.caps.textureOpCaps &= ~DWORD{D3DTEXOPCAPS_DOTPRODUCT3};
    DirectXFactoryDouble factory(state);
    RunProgram(desktop, factory);
}
