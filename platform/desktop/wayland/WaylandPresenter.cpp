// The Wayland presenter: the subsurface with its viewport, its shared-memory buffers, and
// the waits on the compositor, each with a deadline and ended by the end signals.
#include "platform/desktop/wayland/WaylandPresenter.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "gfx/ResultCodes.h"
#include "platform/desktop/wayland/WaylandWait.h"
#include "viewporter-client-protocol.h"

namespace {

// How long a frame callback may take before the compositor is asked whether it runs: a
// compositor holds the callbacks of a window it does not show.
constexpr int FrameCallbackMilliseconds = 1000;
// Two buffers let the program draw one while the compositor shows the other; a third
// is made only when the compositor holds both.
constexpr int MostBuffers = 3;

}  // namespace

struct WaylandPresenter::Globals {
    wl_event_queue* queue = nullptr;
    // The display as a proxy whose requests put their answers on `queue`.
    wl_display* wrapper = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wp_viewporter* viewporter = nullptr;
    wl_shm* shm = nullptr;
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    wp_viewport* viewport = nullptr;
    // The frame callback of the latest frame, until the compositor calls it.
    wl_callback* frameCallback = nullptr;
    bool frameDone = true;
    wl_shm_pool* pool = nullptr;
    void* poolPixels = MAP_FAILED;
    std::size_t poolBytes = 0;
    // The black the window shows below the subsurface.
    wl_buffer* black = nullptr;

    ~Globals() {
        if (black != nullptr) wl_buffer_destroy(black);
        if (frameCallback != nullptr) wl_callback_destroy(frameCallback);
        if (viewport != nullptr) wp_viewport_destroy(viewport);
        if (subsurface != nullptr) wl_subsurface_destroy(subsurface);
        if (surface != nullptr) wl_surface_destroy(surface);
        if (pool != nullptr) wl_shm_pool_destroy(pool);
        if (poolPixels != MAP_FAILED) munmap(poolPixels, poolBytes);
        if (shm != nullptr) wl_shm_destroy(shm);
        if (viewporter != nullptr) wp_viewporter_destroy(viewporter);
        if (subcompositor != nullptr) wl_subcompositor_destroy(subcompositor);
        if (compositor != nullptr) wl_compositor_destroy(compositor);
        if (registry != nullptr) wl_registry_destroy(registry);
        if (wrapper != nullptr) wl_proxy_wrapper_destroy(wrapper);
        if (queue != nullptr) wl_event_queue_destroy(queue);
    }
};

struct WaylandPresenter::Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    // Whether the compositor holds it (attached and not yet released).
    bool held = false;
    // What changed in the frames since this buffer last took one; whole when it never did.
    FrameRegion stale = FrameRegion::Whole();

    ~Buffer() {
        if (buffer != nullptr) wl_buffer_destroy(buffer);
    }
};

namespace {

void AnnounceGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t version) {
    auto* globals = static_cast<WaylandPresenter::Globals*>(data);
    const auto bind = [&](const wl_interface* wanted, std::uint32_t highest) {
        return wl_registry_bind(registry, name, wanted, version < highest ? version : highest);
    };
    // The surface's damage in buffer pixels came with wl_compositor 4.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4 && globals->compositor == nullptr) {
        globals->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && globals->subcompositor == nullptr) {
        globals->subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && globals->viewporter == nullptr) {
        globals->viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && globals->shm == nullptr) {
        globals->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    }
}

void RemoveGlobal(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener RegistryListener{AnnounceGlobal, RemoveGlobal};

void FrameDone(void* data, wl_callback* callback, std::uint32_t) {
    auto* globals = static_cast<WaylandPresenter::Globals*>(data);
    globals->frameDone = true;
    globals->frameCallback = nullptr;
    wl_callback_destroy(callback);
}

const wl_callback_listener FrameListener{FrameDone};

void BufferReleased(void* data, wl_buffer*) {
    static_cast<WaylandPresenter::Buffer*>(data)->held = false;
}

const wl_buffer_listener BufferListener{BufferReleased};

}  // namespace

WaylandPresenter::WaylandPresenter(wl_display* display, wl_surface* window)
    : display_(display), window_(window), globals_(new Globals) {}

WaylandPresenter::~WaylandPresenter() {
    // The buffers go before their pool, and every proxy before the queue.
    buffers_.reset();
    globals_.reset();
}

std::unique_ptr<WaylandPresenter> WaylandPresenter::Create(wl_display* display, wl_surface* window,
                                                           std::string* pWhy) {
    std::unique_ptr<WaylandPresenter> made(new (std::nothrow) WaylandPresenter(display, window));
    if (!made || display == nullptr || window == nullptr) {
        *pWhy = "no Wayland surface to present on";
        return nullptr;
    }
    Globals& globals = *made->globals_;
    globals.queue = wl_display_create_queue(display);
    globals.wrapper = globals.queue != nullptr ? static_cast<wl_display*>(wl_proxy_create_wrapper(display)) : nullptr;
    if (globals.wrapper == nullptr) {
        *pWhy = "cannot make a Wayland event queue";
        return nullptr;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(globals.wrapper), globals.queue);
    globals.registry = wl_display_get_registry(globals.wrapper);
    if (globals.registry == nullptr || wl_registry_add_listener(globals.registry, &RegistryListener, &globals) != 0) {
        *pWhy = "cannot ask the compositor what it offers";
        return nullptr;
    }
    // Everything announced comes before the answer to a round trip.
    if (made->RoundTrip() != WaylandWaited::Done) {
        *pWhy = "the compositor did not say what it offers";
        return nullptr;
    }
    if (globals.compositor == nullptr || globals.subcompositor == nullptr || globals.viewporter == nullptr ||
        globals.shm == nullptr) {
        *pWhy = "the compositor offers no viewporter, subcompositor or shared memory";
        return nullptr;
    }
    globals.surface = wl_compositor_create_surface(globals.compositor);
    globals.subsurface =
        globals.surface != nullptr ? wl_subcompositor_get_subsurface(globals.subcompositor, globals.surface, window)
                                   : nullptr;
    globals.viewport = globals.surface != nullptr ? wp_viewporter_get_viewport(globals.viewporter, globals.surface)
                                                  : nullptr;
    wl_region* noInput = wl_compositor_create_region(globals.compositor);
    if (globals.subsurface == nullptr || globals.viewport == nullptr || noInput == nullptr) {
        if (noInput != nullptr) wl_region_destroy(noInput);
        *pWhy = "cannot make the frame's subsurface";
        return nullptr;
    }
    // Clicks pass through the frame to the window below, whose events are SDL's; the
    // frame's commits show at once, without waiting for the window's.
    wl_surface_set_input_region(globals.surface, noInput);
    wl_region_destroy(noInput);
    wl_subsurface_set_desync(globals.subsurface);
    return made;
}

bool WaylandPresenter::Place(const FitRectangle& fit) {
    if (fit.width <= 0 || fit.height <= 0) return false;
    if (fit == placed_) return true;
    // The compositor paints nothing below an opaque region: neither the window's black
    // nor the desktop under it is redrawn where the frame changes.
    wl_region* opaque = wl_compositor_create_region(globals_->compositor);
    if (opaque == nullptr) return false;
    wl_region_add(opaque, 0, 0, fit.width, fit.height);
    wl_surface_set_opaque_region(globals_->surface, opaque);
    wl_region_destroy(opaque);
    wl_subsurface_set_position(globals_->subsurface, fit.x, fit.y);
    wp_viewport_set_destination(globals_->viewport, fit.width, fit.height);
    placed_ = fit;
    shownWhole_ = false;
    return true;
}

HRESULT WaylandPresenter::ShowBlackWindow(int width, int height, std::string* pWhy) {
    if (lost_ || wl_display_get_error(display_) != 0) return LostDevice();
    if (width <= 0 || height <= 0) return D3DERR_INVALIDCALL;
    Globals& globals = *globals_;
    wl_buffer* previous = nullptr;
    if (globals.black == nullptr || width != blackWidth_ || height != blackHeight_) {
        const std::size_t bytes = std::size_t(width) * std::size_t(height) * sizeof(std::uint32_t);
        if (bytes > std::size_t(INT32_MAX)) {
            *pWhy = "the window is too large for a buffer of its black";
            return E_OUTOFMEMORY;
        }
        // Shared memory that is never written reads as zeros, black in XRGB8888: the
        // program writes and maps none of it, so none of it is the program's memory.
        const int fd = memfd_create("quillmere-bars", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            *pWhy = std::string("cannot make shared memory for the window's black: ") + std::strerror(errno);
            if (fd >= 0) close(fd);
            return E_OUTOFMEMORY;
        }
        wl_shm_pool* pool = wl_shm_create_pool(globals.shm, fd, static_cast<std::int32_t>(bytes));
        close(fd);
        wl_buffer* black = pool != nullptr ? wl_shm_pool_create_buffer(pool, 0, width, height,
                                                                       static_cast<std::int32_t>(width * sizeof(std::uint32_t)),
                                                                       WL_SHM_FORMAT_XRGB8888)
                                           : nullptr;
        // A buffer keeps its pool's memory after the pool goes.
        if (pool != nullptr) wl_shm_pool_destroy(pool);
        if (black == nullptr) {
            *pWhy = "cannot make a buffer for the window's black";
            return E_OUTOFMEMORY;
        }
        previous = globals.black;
        globals.black = black;
        blackWidth_ = width;
        blackHeight_ = height;
    }
    wl_surface_attach(window_, globals.black, 0, 0);
    wl_surface_damage(window_, 0, 0, width, height);
    wl_surface_commit(window_);
    // The black of the size before is shown until this commit.
    if (previous != nullptr) wl_buffer_destroy(previous);
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) return LostDevice();
    return D3D_OK;
}

HRESULT WaylandPresenter::LostDevice() {
    lost_ = true;
    return D3DERR_DEVICELOST;
}

WaylandWaited WaylandPresenter::RoundTrip() {
    return RoundTripOnQueue(display_, globals_->queue, globals_->wrapper);
}

WaylandWaited WaylandPresenter::AwaitFrameCallback() {
    const WaylandWaited waited = WaitOnQueue(display_, globals_->queue, globals_->frameDone, FrameCallbackMilliseconds);
    if (waited != WaylandWaited::TimedOut) return waited;
    // No callback: a compositor that still answers holds the frames of a window it does
    // not show, and the next frame goes anyway, a second later.
    return RoundTrip();
}

bool WaylandPresenter::MakeBuffers(UINT width, UINT height, std::string* pWhy) {
    ReleaseBuffers();
    Globals& globals = *globals_;
    const std::size_t bufferBytes = std::size_t(width) * height * sizeof(std::uint32_t);
    const int fd = memfd_create("quillmere-frames", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bufferBytes * MostBuffers)) != 0) {
        *pWhy = std::string("cannot make shared memory for the frames: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    globals.poolBytes = bufferBytes * MostBuffers;
    globals.poolPixels = mmap(nullptr, globals.poolBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    globals.pool = globals.poolPixels != MAP_FAILED ? wl_shm_create_pool(globals.shm, fd, static_cast<int>(globals.poolBytes))
                                                    : nullptr;
    close(fd);
    buffers_.reset(new (std::nothrow) Buffer[MostBuffers]);
    if (globals.pool == nullptr || !buffers_) {
        *pWhy = "cannot share the frames' memory with the compositor";
        ReleaseBuffers();
        return false;
    }
    bufferCount_ = MostBuffers;
    bufferWidth_ = width;
    bufferHeight_ = height;
    return true;
}

void WaylandPresenter::ReleaseBuffers() {
    buffers_.reset();
    bufferCount_ = 0;
    madeBuffers_ = 0;
    bufferWidth_ = 0;
    bufferHeight_ = 0;
    Globals& globals = *globals_;
    if (globals.pool != nullptr) wl_shm_pool_destroy(globals.pool);
    globals.pool = nullptr;
    if (globals.poolPixels != MAP_FAILED) munmap(globals.poolPixels, globals.poolBytes);
    globals.poolPixels = MAP_FAILED;
    globals.poolBytes = 0;
}

WaylandPresenter::Buffer* WaylandPresenter::FreeBuffer(UINT width, UINT height, std::string* pWhy) {
    if ((width != bufferWidth_ || height != bufferHeight_) && !MakeBuffers(width, height, pWhy)) return nullptr;
    if (!DispatchQueueWithoutWaiting(display_, globals_->queue)) return nullptr;
    for (int index = 0; index < madeBuffers_; ++index) {
        if (!buffers_[index].held) return &buffers_[index];
    }
    // The first two are made at the first frame, a third only when the compositor
    // holds both.
    const int wanted = madeBuffers_ == 0 ? 2 : madeBuffers_ + 1;
    if (madeBuffers_ < bufferCount_) {
        for (; madeBuffers_ < wanted; ++madeBuffers_) {
            Buffer& buffer = buffers_[madeBuffers_];
            const std::size_t offset = std::size_t(madeBuffers_) * width * height * sizeof(std::uint32_t);
            // XRGB8888 is the device's X8R8G8B8, which every compositor takes.
            buffer.buffer = wl_shm_pool_create_buffer(globals_->pool, static_cast<std::int32_t>(offset),
                                                      static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                                      static_cast<std::int32_t>(width * sizeof(std::uint32_t)),
                                                      WL_SHM_FORMAT_XRGB8888);
            if (buffer.buffer == nullptr || wl_buffer_add_listener(buffer.buffer, &BufferListener, &buffer) != 0) {
                *pWhy = "cannot make a buffer for the frames";
                return nullptr;
            }
            buffer.pixels = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(globals_->poolPixels) + offset);
        }
        return &buffers_[wanted - 1];
    }
    // All are held: one the compositor lets go within a round trip serves.
    if (RoundTrip() != WaylandWaited::Done) return nullptr;
    for (int index = 0; index < madeBuffers_; ++index) {
        if (!buffers_[index].held) return &buffers_[index];
    }
    *pWhy = "the compositor holds every buffer of the frames";
    return nullptr;
}

HRESULT WaylandPresenter::PresentFrame(const FrameView& frame, bool waitForRefresh, std::string* pWhy) {
    if (lost_ || wl_display_get_error(display_) != 0) return LostDevice();
    if (placed_.width <= 0) return D3DERR_INVALIDCALL;
    if (globals_->frameCallback != nullptr && waitForRefresh) {
        const WaylandWaited waited = AwaitFrameCallback();
        if (waited == WaylandWaited::Lost || waited == WaylandWaited::TimedOut) return LostDevice();
        // The program ends at the pump that follows; the frame is not worth the wait.
        if (waited == WaylandWaited::Interrupted) return D3D_OK;
    }
    Buffer* buffer = FreeBuffer(frame.width, frame.height, pWhy);
    if (buffer == nullptr) return lost_ || wl_display_get_error(display_) != 0 ? LostDevice() : E_OUTOFMEMORY;

    // The buffer is brought up to this frame: what changed since it last took one.
    const bool whole = !shownWhole_ || frame.changed.IsWhole();
    FrameView catchUp = frame;
    catchUp.changed = buffer->stale;
    for (const FrameRectangle& changed : frame.changed) catchUp.changed.Add(changed);
    KeepChangedRegion(catchUp, whole || catchUp.changed.IsWhole(), buffer->pixels);
    buffer->stale = FrameRegion::None();
    for (int index = 0; index < madeBuffers_; ++index) {
        Buffer& other = buffers_[index];
        if (&other == buffer) continue;
        if (whole) other.stale = FrameRegion::Whole();
        for (const FrameRectangle& changed : frame.changed) other.stale.Add(changed);
    }

    wl_surface* surface = globals_->surface;
    wl_surface_attach(surface, buffer->buffer, 0, 0);
    // The compositor repaints only what differs from the frame it shows. The rectangles
    // go apart for a compositor that repaints each as it is; Weston repaints the bounding
    // box of a subsurface's damage (every view with a parent is transformed to it).
    if (whole) {
        wl_surface_damage_buffer(surface, 0, 0, static_cast<std::int32_t>(frame.width),
                                 static_cast<std::int32_t>(frame.height));
    } else {
        for (const FrameRectangle& changed : frame.changed) {
            const FrameRectangle part = ClippedToFrame(changed, frame);
            if (!part.Empty()) wl_surface_damage_buffer(surface, part.x, part.y, part.width, part.height);
        }
    }
    // The frame after this one waits for this one's callback.
    if (globals_->frameCallback != nullptr) wl_callback_destroy(globals_->frameCallback);
    globals_->frameCallback = wl_surface_frame(surface);
    globals_->frameDone = false;
    if (globals_->frameCallback != nullptr &&
        wl_callback_add_listener(globals_->frameCallback, &FrameListener, globals_.get()) != 0) {
        wl_callback_destroy(globals_->frameCallback);
        globals_->frameCallback = nullptr;
    }
    wl_surface_commit(surface);
    buffer->held = true;
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) return LostDevice();
    shownWhole_ = true;
    return D3D_OK;
}

HRESULT WaylandPresenter::PresentOnWindow(const FrameView& frame, int windowWidth, int windowHeight, bool waitForRefresh,
                                          std::string* pWhy) {
    if (!laidOut_ || windowWidth != laidOutWidth_ || windowHeight != laidOutHeight_ || frame.width != laidOutFrameWidth_ ||
        frame.height != laidOutFrameHeight_) {
        const FitRectangle fit = FitFrame(frame.width, frame.height, windowWidth, windowHeight);
        if (fit.width <= 0 || fit.height <= 0) {
            *pWhy = "the window has no area to show the frame in";
            return E_FAIL;
        }
        if (!Place(fit)) {
            *pWhy = "cannot make the frame's opaque region";
            return E_OUTOFMEMORY;
        }
        // The bars, and the window's commit that moves the subsurface.
        const HRESULT shown = ShowBlackWindow(windowWidth, windowHeight, pWhy);
        if (FAILED(shown)) return shown;
        laidOut_ = true;
        laidOutWidth_ = windowWidth;
        laidOutHeight_ = windowHeight;
        laidOutFrameWidth_ = frame.width;
        laidOutFrameHeight_ = frame.height;
    }
    return PresentFrame(frame, waitForRefresh, pWhy);
}

void WaylandPresenter::ForgetLayout() {
    laidOut_ = false;
    shownWhole_ = false;
}
