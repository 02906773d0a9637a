// The conversions from the device's pixels into the window surface formats of X displays
// that are not 24 bits deep, chosen by the format's masks.
#include "platform/desktop/display/SurfaceConversion.h"

#include <libyuv/convert_from_argb.h>

namespace {

struct Conversion {
    SurfacePixelLayout layout;
    PixelConversion convert;
};

// libyuv names formats by their bytes in memory from the lowest: its AR30 is a 32-bit
// word with blue in the low ten bits and red in bits 20 to 29, its RGB565 a 16-bit word
// with blue in the low five bits, its RGB24 the bytes blue, green, red.
constexpr Conversion Conversions[] = {
    {{4, 0x3FF00000u, 0x000FFC00u, 0x000003FFu}, libyuv::ARGBToAR30},
    {{2, 0xF800u, 0x07E0u, 0x001Fu}, libyuv::ARGBToRGB565},
    {{2, 0x7C00u, 0x03E0u, 0x001Fu}, libyuv::ARGBToARGB1555},
    {{3, 0xFF0000u, 0x00FF00u, 0x0000FFu}, libyuv::ARGBToRGB24},
};

}  // namespace

PixelConversion ConversionInto(const SurfacePixelLayout& layout) {
    for (const Conversion& conversion : Conversions) {
        const SurfacePixelLayout& known = conversion.layout;
        if (layout.bytesPerPixel == known.bytesPerPixel && layout.redMask == known.redMask &&
            layout.greenMask == known.greenMask && layout.blueMask == known.blueMask) {
            return conversion.convert;
        }
    }
    return nullptr;
}

bool ConvertArea(PixelConversion conversion, const std::uint32_t* scaled, int surfaceWidth, const FitRectangle& area,
                 std::uint8_t* surfacePixels, int surfacePitch, int bytesPerPixel) {
    if (area.width <= 0 || area.height <= 0) return true;
    const std::uint32_t* source = scaled + static_cast<std::ptrdiff_t>(area.y) * surfaceWidth + area.x;
    std::uint8_t* destination =
        surfacePixels + static_cast<std::ptrdiff_t>(area.y) * surfacePitch + static_cast<std::ptrdiff_t>(area.x) * bytesPerPixel;
    return conversion(reinterpret_cast<const std::uint8_t*>(source), surfaceWidth * 4, destination, surfacePitch,
                      area.width, area.height) == 0;
}
