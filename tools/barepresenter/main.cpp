// The bare presenter: goes full screen at once, makes SDL's software renderer over a
// window surface that does not go through OpenGL where the window system has one of its
// own (SDL's emulated surface elsewhere, as on Wayland), and shows a 640 x 480 frame with a
// moving grey square, scaled with linear filtering, once per 1/60 s, sleeping between
// frames, until it is asked to end or its time is up. It is the baseline the benchmarks
// hold the demonstration's presentation and start-up against. As the demonstration, it
// takes only a window system that answers, and ends with status 1 and one line when none
// does.
#include <SDL.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/desktop/FrameFit.h"
#include "platform/desktop/sdl/RendererChoice.h"
#include "platform/desktop/sdl/WindowSystems.h"

namespace {

constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;
constexpr int FramesPerSecond = 60;
// A presenter left behind by a run that did not end it ends by itself; a benchmark's run
// of it lasts seconds.
constexpr int DefaultSeconds = 60;
constexpr int LargestSeconds = 86400;

constexpr const char* ToolName = "quillmere-bare-presenter";
constexpr const char* Usage = "usage: quillmere-bare-presenter [--seconds N]";

constexpr int ExitSucceeded = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

std::string Help() {
    return "Shows a 640 x 480 frame with a grey square full screen through SDL's software renderer,\n"
           "60 times a second, until the window is closed, SIGINT or SIGTERM comes, or its time is up:\n"
           "the baseline the benchmarks hold the demonstration against.\n"
           "  --seconds N  end after N seconds, 1 to " +
           std::to_string(LargestSeconds) + " (default " + std::to_string(DefaultSeconds) +
           ")\n"
           "  --help       print this and end\n"
           "Exit status: 0 ended, 1 no display could be reached or SDL failed, 2 a usage error.\n";
}

// How long to run, from the command line; false, with the reason, on a usage error.
bool ReadArguments(const std::vector<std::string>& arguments, int* pSeconds, bool* pHelp, std::string* pWhy) {
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        if (arguments[at] == "--help") {
            *pHelp = true;
        } else if (arguments[at] == "--seconds") {
            if (at + 1 == arguments.size()) {
                *pWhy = "--seconds needs a value";
                return false;
            }
            const std::string& text = arguments[++at];
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, *pSeconds);
            if (text.empty() || error != std::errc() || stop != end || *pSeconds < 1 || *pSeconds > LargestSeconds) {
                *pWhy = "--seconds takes a whole number from 1 to " + std::to_string(LargestSeconds) + ", not '" +
                        text + "'";
                return false;
            }
        } else {
            *pWhy = "unknown argument " + arguments[at];
            return false;
        }
    }
    return true;
}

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
    std::fprintf(stderr, "%s: %s: %s\n", ToolName, what, SDL_GetError());
    SDL_Quit();
    return ExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = DefaultSeconds;
    bool helpWanted = false;
    std::string why;
    if (!ReadArguments(std::vector<std::string>(argv + 1, argv + argc), &seconds, &helpWanted, &why)) {
        std::fprintf(stderr, "%s: %s\n%s: %s\n", ToolName, why.c_str(), ToolName, Usage);
        return ExitUsage;
    }
    if (helpWanted) {
        if (std::printf("%s\n%s", Usage, Help().c_str()) < 0 || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "%s: the help could not be written to standard output\n", ToolName);
            return ExitFailed;
        }
        return ExitSucceeded;
    }
    // Without this SDL falls back, where no window system answers, to a driver that
    // shows nothing and would run it unseen. A driver the user names is used as named.
    const char* namedDriver = SDL_getenv("SDL_VIDEODRIVER");
    if (namedDriver == nullptr || namedDriver[0] == '\0') {
        const std::string drivers = ReachableVideoDrivers(TriedVideoDrivers, &why);
        if (drivers.empty()) {
            std::fprintf(stderr, "%s: %s\n", ToolName,
                         why.empty() ? "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
                                     : ("cannot reach the display: " + why).c_str());
            return ExitFailed;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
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
    const Clock::time_point end = next + std::chrono::seconds(seconds);
    for (unsigned frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                SDL_Quit();
                return ExitSucceeded;
            }
        }
        if (Clock::now() >= end) {
            SDL_Quit();
            return ExitSucceeded;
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
