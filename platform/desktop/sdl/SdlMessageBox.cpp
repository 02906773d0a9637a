// The message box through SDL, which may be called before SDL's video starts, and
// without it.
#include "platform/desktop/sdl/SdlMessageBox.h"

#include <SDL.h>

#include <cstdlib>

bool ShowSdlMessageBox(SDL_Window* parent, const std::string& title, const std::string& text) {
    const SDL_MessageBoxButtonData okButton{
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
    // No information, warning or error flag: the box has no icon.
    const SDL_MessageBoxData box{0, parent, title.c_str(), text.c_str(), 1, &okButton, nullptr};
    int pressedButton = 0;
    return SDL_ShowMessageBox(&box, &pressedButton) == 0;
}

bool ShowMessageBoxOnCompositor(const std::string& title, const std::string& text) {
    return unsetenv("DISPLAY") == 0 && setenv("GDK_BACKEND", "wayland", 1) == 0 &&
           ShowSdlMessageBox(nullptr, title, text);
}
