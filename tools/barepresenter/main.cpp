// The bare presenter: goes full screen at once, makes SDL's software renderer over a
// window surface that does not go through OpenGL where the window system has one of its
// own (SDL's emulated surface elsewhere, as on Wayland), and shows a 640 x 480 frame with a
// moving grey square, scaled with linear filtering, once per 1/60 s, sleeping between
// frames, until it is asked to end. It is the baseline the benchmarks hold the
// demonstration's presentation and start-up against.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/desktop/FrameFit.h"
#include "platform/desktop/sdl/RendererChoice.h"

namespace {

constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;
constexpr int FramesPerSecond = 60;

// The demonstration's square, 256 pixels a side in the middle of the frame, filled with
// a grey that changes every frame so that each frame is a new picture.
void DrawFrame(std::vector<std::uint32_t>& pixels, unsigned frame) {
    const std::uint32_t grey = 64 + frame % 128;
    const std::uint32_t colour = grey << 16 | grey << 8 | grey;
    for (int y = 112; y < 368; ++y) {
        for (int x = 192; x < 448; ++x) pixels[static_cast<std::size_t>(y) * FrameWidth + x] = colour;
    }
}

int Fail(const char* what) {
    std::fprintf(stderr, "quillmere-bare-presenter: %s: %s\n", what, SDL_GetError());
    SDL_Quit();
    return 1;
}

}  // namespace

int main(int, char**) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("cannot reach the display");
    if (WindowSystemHasNativeSurface(SDL_GetCurrentVideoDriver())) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_Window* window = SDL_CreateWindow("bare presenter", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          FrameWidth, FrameHeight, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (window == nullptr) return Fail("no window");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return Fail("no renderer");
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, FrameWidth, FrameHeight);
    if (texture == nullptr || SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear) != 0) return Fail("no texture");

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(FrameWidth) * FrameHeight, 0);
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / FramesPerSecond;
    Clock::time_point next = Clock::now();
    for (unsigned frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                SDL_Quit();
                return 0;
            }
        }
        DrawFrame(pixels, frame);
        int outputWidth = 0;
        int outputHeight = 0;
        if (SDL_UpdateTexture(texture, nullptr, pixels.data(), FrameWidth * 4) != 0 ||
            SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0 ||
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE) != 0 || SDL_RenderClear(renderer) != 0) {
            return Fail("a frame failed");
        }
        const FitRectangle fit = FitFrame(FrameWidth, FrameHeight, outputWidth, outputHeight);
        const SDL_Rect destination{fit.x, fit.y, fit.width, fit.height};
        if (fit.width > 0 && SDL_RenderCopy(renderer, texture, nullptr, &destination) != 0) {
            return Fail("a frame failed");
        }
        SDL_RenderPresent(renderer);
        next += period;
        std::this_thread::sleep_until(next);
    }
}
