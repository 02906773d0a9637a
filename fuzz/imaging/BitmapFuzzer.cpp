// Feeds arbitrary bytes to the BMP decoder, and any image it accepts through resizes
// with each filter and a mip chain, so that a crash, an out-of-bounds access or
// undefined behaviour anywhere on that path is caught. Every image the decoder accepts
// must also be what SDL2's own BMP reader makes of the same bytes.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "gfx/D3DX8.h"
#include "platform/imaging/BitmapDecoder.h"
#include "platform/imaging/Resample.h"
#include "tools/sdlbitmap/SdlBitmapReference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Image image;
    BitmapFacts facts;
    if (FAILED(DecodeBitmap(data, size, image, facts))) return 0;
    if (facts.width != image.width || facts.height != image.height) __builtin_trap();
    const auto reference = DecodeWithSdl(data, size);
    if (!reference || reference->texels != image.texels || reference->width != static_cast<int>(image.width)) {
        __builtin_trap();
    }

    // A small target keeps every run quick whatever the decoded size.
    const UINT width = image.width % 7 + 1;
    const UINT height = image.height % 5 + 1;
    for (DWORD filter : {D3DX_FILTER_LINEAR, D3DX_FILTER_POINT, D3DX_FILTER_NONE}) {
        Image resized;
        if (FAILED(ResizeImage(image, width, height, filter, resized))) __builtin_trap();
        while (resized.width > 1 || resized.height > 1) {
            Image below;
            if (FAILED(NextMipLevel(resized, D3DX_FILTER_BOX, below))) __builtin_trap();
            resized = std::move(below);
        }
    }
    return 0;
}
