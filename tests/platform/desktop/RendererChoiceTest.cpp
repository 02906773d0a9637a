// Which OpenGL renderer strings name an implementation that runs on the processor, and
// which window systems give a window a surface of their own.
#include <gtest/gtest.h>

#include "platform/desktop/sdl/RendererChoice.h"

namespace {

TEST(OpenGlRendererIsSoftwareTest, NamesTheProcessorsImplementationsWhateverTheirCase) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "Gallium 0.4 on softpipe", "Software Rasterizer",
                             "Mesa X11 swrast", "LLVMPIPE", "Basic Render Driver (software)"}) {
        EXPECT_TRUE(OpenGlRendererIsSoftware(name)) << name;
    }
    // A hardware driver may be built with LLVM too; only the processor's own pipes count.
    for (const char* name : {"Example Graphics 3060/PCIe/SSE2", "Mesa Example(R) Graphics 620 (GT2)",
                             "Example RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", "virgl", ""}) {
        EXPECT_FALSE(OpenGlRendererIsSoftware(name)) << name;
    }
}

TEST(WindowSystemHasNativeSurfaceTest, OnlyX11ShowsAWindowSurfaceWithoutOpenGl) {
    EXPECT_TRUE(WindowSystemHasNativeSurface("x11"));
    for (const char* driver : {"wayland", "kmsdrm", "offscreen", "dummy", "X11", ""}) {
        EXPECT_FALSE(WindowSystemHasNativeSurface(driver)) << driver;
    }
    EXPECT_FALSE(WindowSystemHasNativeSurface(nullptr));
}

}  // namespace
