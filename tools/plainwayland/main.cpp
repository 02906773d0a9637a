// The plain Wayland client: a full-screen toplevel whose 640 x 480 shared-memory buffer the
// compositor scales to the output through a viewport (aspect kept, the compositor's
// black around it), with a square of 256 x 256 pixels in the middle that changes its grey
// every frame and is the only part damaged, the frames paced by the compositor's frame
// callbacks, until it is asked to end. It is the least the compositor needs, and the
// benchmarks hold the demonstration's presentation on Wayland against it.
// With --subsurface the frame goes, as the demonstration's does, on a subsurface of the
// toplevel (its own viewport, opaque, taking no input), the toplevel black under it as
// the bars: a compositor may draw a subsurface otherwise than a toplevel (Weston's pixman
// renderer filters it bilinearly and repaints its damage's bounding box).
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/desktop/FrameFit.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;
constexpr int BufferCount = 2;
constexpr FrameRectangle Square{192, 112, 256, 256};

struct Client {
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    wp_viewporter* viewporter = nullptr;
    xdg_wm_base* shell = nullptr;
    // The size the compositor asks for, and whether its latest configure is acknowledged.
    int outputWidth = 0;
    int outputHeight = 0;
    bool configured = false;
    bool frameDone = true;
    bool closed = false;
    bool held[BufferCount] = {};
};

void AnnounceGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* client = static_cast<Client*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        client->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
        client->subcompositor =
            static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        client->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        client->viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        client->shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    }
}
void RemoveGlobal(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener RegistryListener{AnnounceGlobal, RemoveGlobal};

void Ping(void*, xdg_wm_base* shell, std::uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener ShellListener{Ping};

void ConfigureSurface(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<Client*>(data)->configured = true;
}
const xdg_surface_listener SurfaceListener{ConfigureSurface};

void ConfigureToplevel(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
    auto* client = static_cast<Client*>(data);
    if (width > 0 && height > 0) {
        client->outputWidth = width;
        client->outputHeight = height;
    }
}
void CloseToplevel(void* data, xdg_toplevel*) {
    static_cast<Client*>(data)->closed = true;
}
// The shell is bound at version 1, which sends neither bounds nor capabilities.
const xdg_toplevel_listener ToplevelListener{ConfigureToplevel, CloseToplevel, nullptr, nullptr};

void FrameDone(void* data, wl_callback* callback, std::uint32_t) {
    static_cast<Client*>(data)->frameDone = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener FrameListener{FrameDone};

void Released(void* data, wl_buffer*) {
    *static_cast<bool*>(data) = false;
}
const wl_buffer_listener BufferListener{Released};

constexpr const char* Usage = "usage: quillmere-plain-wayland-client [--subsurface]";

int Fail(const char* what) {
    std::fprintf(stderr, "quillmere-plain-wayland-client: %s\n", what);
    return 1;
}

// A black buffer of the output's size for the toplevel under the frame's subsurface; null
// where no shared memory can be had.
wl_buffer* MakeBlackBuffer(wl_shm* shm, int width, int height) {
    const std::size_t bytes = std::size_t(width) * height * 4;
    const int fd = memfd_create("plain-client-bars", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    // A file grown by ftruncate reads as zeros: black in XRGB8888.
    wl_shm_pool* pool = ftruncate(fd, static_cast<off_t>(bytes)) == 0
                            ? wl_shm_create_pool(shm, fd, static_cast<int>(bytes))
                            : nullptr;
    close(fd);
    if (pool == nullptr) return nullptr;
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s\n"
                    "Shows a 640 x 480 frame full screen on the Wayland compositor named by WAYLAND_DISPLAY, scaled\n"
                    "by the compositor through a viewport, a grey square in its middle changing every frame and\n"
                    "alone damaged, paced by the compositor's frame callbacks, until the compositor closes it:\n"
                    "the least the compositor needs, which the benchmarks hold the demonstration against.\n"
                    "  --subsurface  put the frame on a subsurface of the window, as the demonstration does\n"
                    "  --help        print this and end\n"
                    "Exit status: 0 closed, 1 the compositor could not be reached or lacks what is needed,\n"
                    "2 a usage error.\n",
                    Usage);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const bool onSubsurface = argc == 2 && std::strcmp(argv[1], "--subsurface") == 0;
    if (argc > 2 || (argc == 2 && !onSubsurface)) {
        const std::string reason = argc > 2 ? "one argument at most" : std::string("unknown argument ") + argv[1];
        std::fprintf(stderr, "quillmere-plain-wayland-client: %s\nquillmere-plain-wayland-client: %s\n", reason.c_str(),
                     Usage);
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return Fail("cannot reach the compositor");
    Client client;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &client);
    if (wl_display_roundtrip(display) < 0) return Fail("the compositor did not answer");
    if (client.compositor == nullptr || client.shm == nullptr || client.viewporter == nullptr ||
        client.shell == nullptr) {
        return Fail("the compositor offers no compositor, shared memory, viewporter or shell");
    }
    if (onSubsurface && client.subcompositor == nullptr) return Fail("the compositor offers no subsurfaces");
    xdg_wm_base_add_listener(client.shell, &ShellListener, &client);

    constexpr std::size_t BufferBytes = std::size_t(FrameWidth) * FrameHeight * 4;
    const int fd = memfd_create("plain-client-frames", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, BufferBytes * BufferCount) != 0) return Fail("no shared memory");
    void* memory = mmap(nullptr, BufferBytes * BufferCount, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) return Fail("no shared memory");
    wl_shm_pool* pool = wl_shm_create_pool(client.shm, fd, static_cast<int>(BufferBytes * BufferCount));
    close(fd);
    wl_buffer* buffers[BufferCount];
    std::uint32_t* pixels[BufferCount];
    for (int index = 0; index < BufferCount; ++index) {
        buffers[index] = wl_shm_pool_create_buffer(pool, static_cast<int>(BufferBytes) * index, FrameWidth,
                                                   FrameHeight, FrameWidth * 4, WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(buffers[index], &BufferListener, &client.held[index]);
        pixels[index] = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(memory) + BufferBytes * index);
        std::memset(pixels[index], 0, BufferBytes);
    }

    wl_surface* window = wl_compositor_create_surface(client.compositor);
    // The surface the frames go on: the window itself, or its subsurface.
    wl_surface* surface = window;
    wl_subsurface* subsurface = nullptr;
    if (onSubsurface) {
        surface = wl_compositor_create_surface(client.compositor);
        subsurface = wl_subcompositor_get_subsurface(client.subcompositor, surface, window);
        wl_subsurface_set_desync(subsurface);
        wl_region* noInput = wl_compositor_create_region(client.compositor);
        wl_surface_set_input_region(surface, noInput);
        wl_region_destroy(noInput);
    }
    wp_viewport* viewport = wp_viewporter_get_viewport(client.viewporter, surface);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(client.shell, window);
    xdg_surface_add_listener(shellSurface, &SurfaceListener, &client);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &ToplevelListener, &client);
    xdg_toplevel_set_title(toplevel, "plain Wayland client");
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
    wl_surface_commit(window);
    while (!client.configured) {
        if (wl_display_dispatch(display) < 0) return Fail("the compositor went away");
    }

    wl_buffer* bars = nullptr;
    int placedWidth = 0;
    int placedHeight = 0;
    bool first = true;
    for (unsigned frame = 0; !client.closed; ++frame) {
        while (!client.frameDone) {
            if (wl_display_dispatch(display) < 0) return 0;
        }
        int index = 0;
        while (client.held[index]) {
            if (++index < BufferCount) continue;
            if (wl_display_dispatch(display) < 0) return 0;
            index = 0;
        }
        const std::uint32_t grey = 64 + frame % 128;
        const std::uint32_t colour = grey << 16 | grey << 8 | grey;
        for (int y = Square.y; y < Square.y + Square.height; ++y) {
            std::uint32_t* row = pixels[index] + static_cast<std::size_t>(y) * FrameWidth;
            for (int x = Square.x; x < Square.x + Square.width; ++x) row[x] = colour;
        }
        if (client.outputWidth != placedWidth || client.outputHeight != placedHeight) {
            placedWidth = client.outputWidth;
            placedHeight = client.outputHeight;
            const FitRectangle fit = FitFrame(FrameWidth, FrameHeight, placedWidth, placedHeight);
            if (fit.width > 0) wp_viewport_set_destination(viewport, fit.width, fit.height);
            if (onSubsurface && fit.width > 0) {
                // The compositor reads the buffer whenever it repaints: it lives until the next.
                if (bars != nullptr) wl_buffer_destroy(bars);
                bars = MakeBlackBuffer(client.shm, placedWidth, placedHeight);
                if (bars == nullptr) return Fail("no shared memory");
                wl_region* opaque = wl_compositor_create_region(client.compositor);
                wl_region_add(opaque, 0, 0, fit.width, fit.height);
                wl_surface_set_opaque_region(surface, opaque);
                wl_region_destroy(opaque);
                // The subsurface's place takes effect with the window's commit.
                wl_subsurface_set_position(subsurface, fit.x, fit.y);
                wl_surface_attach(window, bars, 0, 0);
                wl_surface_damage_buffer(window, 0, 0, placedWidth, placedHeight);
                wl_surface_commit(window);
            }
            first = true;
        }
        wl_surface_attach(surface, buffers[index], 0, 0);
        if (first) {
            wl_surface_damage_buffer(surface, 0, 0, FrameWidth, FrameHeight);
        } else {
            wl_surface_damage_buffer(surface, Square.x, Square.y, Square.width, Square.height);
        }
        first = false;
        client.frameDone = false;
        wl_callback_add_listener(wl_surface_frame(surface), &FrameListener, &client);
        wl_surface_commit(surface);
        client.held[index] = true;
        if (wl_display_flush(display) < 0) return 0;
    }
    wl_display_disconnect(display);
    return 0;
}
