// SDL2's own BMP reader, as a reference for the texture tool's decoder: the tests and the
// fuzzer check that both give the same texels for every file the decoder accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct ReferenceImage {
    int width = 0;
    int height = 0;
    // A8R8G8B8, rows from the top.
    std::vector<std::uint32_t> texels;
};

// The file decoded by SDL_LoadBMP_RW and converted to A8R8G8B8 as SDL converts pixels;
// texels get alpha 0xFF unless the file holds an alpha mask. Nothing when SDL refuses
// the file or runs out of memory.
std::optional<ReferenceImage> DecodeWithSdl(const void* bytes, std::size_t size);
