// What decides the presentation path: an accelerated renderer pays only where a
// graphics device does the work, or where the window system offers no window surface of
// its own; elsewhere an OpenGL that draws on the processor (Mesa's llvmpipe or softpipe)
// costs several times what SDL's software renderer needs for the same frame.
#pragma once

#include <string>

// True when the OpenGL renderer string (GL_RENDERER) names an implementation that runs
// on the processor: llvmpipe, softpipe, swrast or any "software" one. Case is ignored.
bool OpenGlRendererIsSoftware(const std::string& glRenderer);

// True when the machine has a graphics device node (/dev/dri or /dev/nvidia0). Without
// one no OpenGL can be backed by hardware, and asking OpenGL (which loads its driver)
// is not worth its time.
bool GraphicsDevicePresent();

// True when SDL's video driver of that name (SDL_GetCurrentVideoDriver) gives a window a
// surface of the window system's own, which it shows as it is: X11's shared images. On
// the others (Wayland among them) a window's surface is emulated through an OpenGL
// texture, so every path to the screen goes through OpenGL. False for a null name.
bool WindowSystemHasNativeSurface(const char* videoDriver);
