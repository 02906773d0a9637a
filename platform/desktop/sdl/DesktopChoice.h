// The choice of the desktop the program runs on: the program's own on a Wayland
// compositor, where one answers and the user names no SDL video driver, and the desktop
// over SDL2 otherwise (an X display, or SDL's own Wayland driver for a compositor that
// lacks what the program's own needs).
#pragma once

#include <memory>
#include <string>

#include "gfx/ResultCodes.h"
#include "platform/desktop/DesktopServices.h"

// Opens the desktop, as SdlDesktop::Create describes for the displays tried, the lines
// given and the codes: E_FAIL with one line in *pWhy when no display serves; D3D_OK with
// one line in *pWhy when a display named did not answer while another serves, and with
// *pWhy empty otherwise.
HRESULT OpenDesktop(std::unique_ptr<DesktopServices>* pDesktop, std::string* pWhy);
