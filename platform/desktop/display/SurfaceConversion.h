// A window surface whose pixels are not the device's X8R8G8B8 (an X display of 30, 16 or
// 15 bits, or packed 24-bit pixels): the scaled frame is kept in X8R8G8B8 beside the
// surface, and only the changed part is converted into the surface (libyuv).
#pragma once

#include <cstdint>

#include "platform/desktop/FrameFit.h"

// Where a surface's pixels keep red, green and blue: the bytes of a pixel, read as a
// little-endian number, and the bits of each channel in it.
struct SurfacePixelLayout {
    int bytesPerPixel;
    std::uint32_t redMask;
    std::uint32_t greenMask;
    std::uint32_t blueMask;
};

// Converts a rectangle of X8R8G8B8 pixels into a surface's pixel format: its rows from
// `source` (pitch in bytes) to `destination` (pitch in bytes), both at the rectangle's
// top-left pixel. Non-zero on failure.
using PixelConversion = int (*)(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                                int destinationPitch, int width, int height);

// The conversion into the layout, or null where none fits: then the surface cannot show
// the frame.
PixelConversion ConversionInto(const SurfacePixelLayout& layout);

// Converts `area` of `scaled` (the whole surface's size in X8R8G8B8, rows packed) into
// the surface's pixels. False when the conversion fails.
bool ConvertArea(PixelConversion conversion, const std::uint32_t* scaled, int surfaceWidth, const FitRectangle& area,
                 std::uint8_t* surfacePixels, int surfacePitch, int bytesPerPixel);
