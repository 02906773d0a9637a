// The pointer's shape, from the X server's own record of it.
#include "tests/platform/desktop/PointerShape.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

bool PointerShows(bool* pShows) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    int eventBase = 0;
    int errorBase = 0;
    int major = 4;
    int minor = 0;
    XFixesCursorImage* image = nullptr;
    if (XFixesQueryExtension(display, &eventBase, &errorBase) && XFixesQueryVersion(display, &major, &minor)) {
        image = XFixesGetCursorImage(display);
    }
    if (image != nullptr) {
        *pShows = false;
        for (int pixel = 0; pixel < image->width * image->height; ++pixel) {
            // Each pixel is 0xAARRGGBB in the low 32 bits of a long.
            if ((image->pixels[pixel] >> 24 & 0xFF) != 0) *pShows = true;
        }
        XFree(image);
    }
    XCloseDisplay(display);
    return image != nullptr;
}
