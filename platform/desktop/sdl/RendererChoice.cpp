// The tests behind the choice of renderer.
#include "platform/desktop/sdl/RendererChoice.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

bool OpenGlRendererIsSoftware(const std::string& glRenderer) {
    std::string lower = glRenderer;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software"}) {
        if (lower.find(name) != std::string::npos) return true;
    }
    return false;
}

bool GraphicsDevicePresent() {
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidia0", error)) return true;
    if (!std::filesystem::exists("/dev/dri", error)) return false;
    std::filesystem::directory_iterator nodes("/dev/dri", error);
    // A folder that cannot be read counts as holding a device: OpenGL then says what it is.
    return error || nodes != std::filesystem::directory_iterator();
}

bool WindowSystemHasNativeSurface(const char* videoDriver) {
    return videoDriver != nullptr && std::strcmp(videoDriver, "x11") == 0;
}
