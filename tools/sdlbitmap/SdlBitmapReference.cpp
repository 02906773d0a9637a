// SDL2's BMP reader and pixel conversion, kept as the reference the decoder is checked
// against.
#include "tools/sdlbitmap/SdlBitmapReference.h"

#include <SDL.h>

#include <memory>

namespace {

constexpr std::uint32_t CompressionBitFields = 3;
// A 14-byte file header plus the 12-byte core header, which ends before the compression field at
// offset 30.
constexpr std::size_t CoreInfoHeaderEnd = 14 + 12;

struct SurfaceRelease {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceRelease>;

// Only bit fields carry an alpha mask; the reserved byte of plain 32-bit pixels is
// not alpha, whatever SDL makes of it.
bool FileHasBitFields(const std::uint8_t* file, std::size_t size) {
    // The last byte read below is file[33], so 34 bytes are needed; a shorter file counts as
    // having no bit fields.
    if (size < 14 + 20) return false;
    // Little-endian; the top byte is widened to unsigned first so that its shift can't reach an
    // int's sign bit.
    const std::uint32_t headerBytes = file[14] | file[15] << 8 | file[16] << 16 | std::uint32_t{file[17]} << 24;
    // With a 12-byte header, offset 30 is already palette or pixel data, not compression.
    if (14 + headerBytes <= CoreInfoHeaderEnd) return false;
    const std::uint32_t compression = file[30] | file[31] << 8 | file[32] << 16 | std::uint32_t{file[33]} << 24;
    return compression == CompressionBitFields;
}

}  // namespace

std::optional<ReferenceImage> DecodeWithSdl(const void* bytes, std::size_t size) {
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (stream == nullptr) return std::nullopt;
    // The 1 makes SDL close the stream, on failure too, so it must not be closed here.
    const SurfaceHandle loaded(SDL_LoadBMP_RW(stream, 1));
    if (!loaded) return std::nullopt;

    ReferenceImage image;
    image.width = loaded->w;
    image.height = loaded->h;
    image.texels.resize(static_cast<std::size_t>(image.width) * image.height);
    if (loaded->format->BytesPerPixel == 2) {
        // SDL's per-pixel read spreads each channel over the whole byte range.
        for (int y = 0; y < image.height; ++y) {
            // The pitch counts bytes and may include row padding, so the row offset is applied
            // before the cast to 16-bit pixels.
            const auto* row = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(loaded->pixels) +
                                                              static_cast<std::size_t>(y) * loaded->pitch);
            for (int x = 0; x < image.width; ++x) {
                Uint8 red = 0, green = 0, blue = 0, alpha = 0;
                SDL_GetRGBA(row[x], loaded->format, &red, &green, &blue, &alpha);
                image.texels[static_cast<std::size_t>(y) * image.width + x] =
                    std::uint32_t{alpha} << 24 | std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
            }
        }
    } else {
        // The target borrows the texel buffer, so the blit writes straight into the image; the
        // vector must not be resized while the target lives.
        const SurfaceHandle target(SDL_CreateRGBSurfaceWithFormatFrom(
            image.texels.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888));
        if (!target) return std::nullopt;
        // With blending on, a source with alpha would be mixed into the zeroed texels instead of
        // copied.
        if (SDL_SetSurfaceBlendMode(loaded.get(), SDL_BLENDMODE_NONE) != 0) return std::nullopt;
        if (SDL_BlitSurface(loaded.get(), nullptr, target.get(), nullptr) != 0) return std::nullopt;
    }
    if (loaded->format->Amask == 0 || !FileHasBitFields(static_cast<const std::uint8_t*>(bytes), size)) {
        // Only alpha changes: 0x00123456 becomes 0xFF123456.
        for (std::uint32_t& texel : image.texels) texel |= 0xFF000000u;
    }
    return image;
}
