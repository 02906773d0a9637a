// Desktop services in a web page, over Emscripten's JavaScript interop. The page's side
// lives in one object, Module.browserDesktop: the canvas, its 2D context and the queue of
// mouse events the canvas's listeners fill.
// Every JavaScript function here catches its own exceptions and answers 0 for a
// failure, so that nothing the page does can throw into the program.
#include "platform/desktop/browser/BrowserDesktop.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "gfx/ResultCodes.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/FrameFit.h"
#include "platform/desktop/WindowRequest.h"
#include "platform/process/StandardStreams.h"

namespace {

// The page's program, whose name heads its lines on standard error: the page has no
// executable to take it from.
constexpr const char* ProgramName = "quillmere";

// The kinds of event the page queues, as NextEvent reports them.
constexpr int ClickEvent = 1;
constexpr int MoveEvent = 2;

}  // namespace

// Takes the canvas and starts listening to it. A click is the browser's own click or
// auxiliary click (any button pressed and released on the canvas); consecutive moves
// are merged into the latest, and the queue is bounded, so that a program that does not
// pump cannot make the page run out of memory. The context menu is kept off the canvas,
// where a right-button click ends the program.
EM_JS(int, AttachCanvas, (const char* canvasId), {
    try {
        var canvas = document.getElementById(UTF8ToString(canvasId));
        if (!(canvas instanceof HTMLCanvasElement)) return 0;
        var context = canvas.getContext('2d');
        if (!context) return 0;
        var desktop = {canvas: canvas, context: context, events: [], presented: 0,
                       resumedAt: performance.now(), listeners: []};
        var mostEvents = 256;
        var queue = function(event) {
            var last = desktop.events[desktop.events.length - 1];
            if (event.kind === 2 && last && last.kind === 2) {
                desktop.events[desktop.events.length - 1] = event;
            } else if (desktop.events.length < mostEvents) {
                desktop.events.push(event);
            }
        };
        var click = function() { queue({kind: 1}); };
        var move = function(e) {
            var shift = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
            queue({kind: 2, buttons: e.buttons & 7, shift: shift, x: e.offsetX, y: e.offsetY});
        };
        var noMenu = function(e) { e.preventDefault(); };
        desktop.listeners = [['click', click], ['auxclick', click], ['mousemove', move], ['contextmenu', noMenu]];
        desktop.listeners.forEach(function(entry) { canvas.addEventListener(entry[0], entry[1]); });
        Module.browserDesktop = desktop;
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, DetachCanvas, (), {
    try {
        var desktop = Module.browserDesktop;
        if (!desktop) return;
        desktop.listeners.forEach(function(entry) { desktop.canvas.removeEventListener(entry[0], entry[1]); });
        Module.browserDesktop = null;
    } catch (e) {
    }
});

EM_JS(int, ShowCanvas, (int shown), {
    try {
        var desktop = Module.browserDesktop;
        if (!desktop) return 0;
        desktop.canvas.hidden = !shown;
        return 1;
    } catch (e) {
        return 0;
    }
});

// Draws width x height RGBA bytes at rgba on the canvas, made that size first: the whole
// picture when partCount is negative or the canvas had another size, else the partCount
// rectangles at parts (x, y, width, height each). Then tells the page's listeners which
// frame it was and how long the program worked on it since the browser last gave it
// control. The image is a view of the program's memory, made anew each time since a
// growing memory leaves older views empty.
EM_JS(int, DrawOnCanvas, (const std::uint8_t* rgba, int width, int height, const int* parts, int partCount), {
    try {
        var desktop = Module.browserDesktop;
        if (!desktop) return 0;
        var canvas = desktop.canvas;
        var whole = partCount < 0;
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
            whole = true;
        }
        var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
        var image = new ImageData(bytes, width, height);
        if (whole) {
            desktop.context.putImageData(image, 0, 0);
        } else {
            for (var i = 0; i < partCount; ++i) {
                var at = (parts >> 2) + 4 * i;
                desktop.context.putImageData(image, 0, 0, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
            }
        }
        desktop.presented += 1;
        var detail = {frame: desktop.presented, workMilliseconds: performance.now() - desktop.resumedAt};
        canvas.dispatchEvent(new CustomEvent('quillmere-frame', {detail: detail}));
        return 1;
    } catch (e) {
        return 0;
    }
});

// Gives control back to the browser until its next animation frame.
EM_ASYNC_JS(int, WaitForAnimationFrame, (), {
    try {
        await new Promise(function(resolve) { requestAnimationFrame(resolve); });
        if (Module.browserDesktop) Module.browserDesktop.resumedAt = performance.now();
        return 1;
    } catch (e) {
        return 0;
    }
});

// Takes the oldest queued event: 0 when there is none, else its kind, with a move's
// buttons, shift keys and position written through the pointers.
EM_JS(int, NextEvent, (int* pButtons, int* pShift, float* pX, float* pY), {
    try {
        var desktop = Module.browserDesktop;
        if (!desktop || desktop.events.length === 0) return 0;
        var event = desktop.events.shift();
        if (event.kind === 2) {
            HEAP32[pButtons >> 2] = event.buttons;
            HEAP32[pShift >> 2] = event.shift;
            HEAPF32[pX >> 2] = event.x;
            HEAPF32[pY >> 2] = event.y;
        }
        return event.kind;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, ShowAlert, (const char* title, const char* text), {
    try {
        alert(UTF8ToString(title) + '\n\n' + UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});

// The page learns the status through Module.onProgramEnded, where it has one.
EM_JS(int, TellPageProgramEnded, (int status), {
    try {
        if (typeof Module.onProgramEnded === 'function') Module.onProgramEnded(status);
        return 1;
    } catch (e) {
        return 0;
    }
});

// Never resumes: the program's stack stays put and nothing of it runs again.
EM_ASYNC_JS(void, StopForGood, (), {
    await new Promise(function() {});
});

class BrowserDesktop::Presenter final : public IPresenter {
public:
    explicit Presenter(FailureCause& cause) : cause_(cause) {}

    HRESULT PresentFrame(const FrameView& frame, UINT) override {
        cause_.Clear();
        if (!FrameIsWellFormed(frame)) return cause_.Refuse(D3DERR_INVALIDCALL, DesktopRefusal::MalformedFrame);
        // Only what changed is converted and drawn, unless the canvas did not take the
        // frame before whole or the frame has another size.
        const bool whole = frame.changed.IsWhole() || !shownWhole_ || frame.width != width_ || frame.height != height_;
        shownWhole_ = false;
        try {
            rgba_.resize(std::size_t{frame.width} * frame.height);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        width_ = frame.width;
        height_ = frame.height;
        int parts[4 * FrameRegion::MostRectangles];
        int partCount = 0;
        if (whole) {
            Convert(frame, FrameRectangle{0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height)});
        } else {
            for (const FrameRectangle& changed : frame.changed) {
                const FrameRectangle part = ClippedToFrame(changed, frame);
                if (part.Empty()) continue;
                Convert(frame, part);
                const int corners[4] = {part.x, part.y, part.width, part.height};
                std::copy(corners, corners + 4, parts + 4 * partCount++);
            }
        }
        // A present does not wait here: the pump that follows waits for the display.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(rgba_.data());
        if (DrawOnCanvas(bytes, static_cast<int>(frame.width), static_cast<int>(frame.height), parts,
                         whole ? -1 : partCount) == 0) {
            return cause_.Refuse(E_FAIL, DesktopRefusal::CanvasDidNotDraw);
        }
        shownWhole_ = true;
        return D3D_OK;
    }

private:
    // The canvas takes bytes red, green, blue, alpha; the frame's words hold blue,
    // green, red and an unused byte, lowest first.
    void Convert(const FrameView& frame, const FrameRectangle& part) {
        for (int y = part.y; y < part.y + part.height; ++y) {
            const std::uint32_t* source = frame.pixels + std::size_t(y) * frame.pitchInPixels;
            std::uint32_t* target = rgba_.data() + std::size_t(y) * frame.width;
            for (int x = part.x; x < part.x + part.width; ++x) {
                const std::uint32_t word = source[x];
                target[x] = 0xFF000000u | (word & 0xFFu) << 16 | (word & 0xFF00u) | (word >> 16 & 0xFFu);
            }
        }
    }

    // Where its refusals leave their words: the desktop's.
    FailureCause& cause_;
    // The last frame in the canvas's byte order, kept from frame to frame, and whether
    // the canvas shows it whole.
    std::vector<std::uint32_t> rgba_;
    UINT width_ = 0;
    UINT height_ = 0;
    bool shownWhole_ = false;
};

class BrowserDesktop::Window final : public DesktopWindow {
public:
    explicit Window(IWindowEvents* events) : events(events) {}
    // The canvas is the page's: the desktop hides it itself, where it can.
    void Close() noexcept {}

    IWindowEvents* const events;
};

BrowserDesktop::BrowserDesktop(std::string programFolder)
    : programFolder_(std::move(programFolder)), windows_(cause_) {}

BrowserDesktop::~BrowserDesktop() {
    windows_.CloseAll();
    DetachCanvas();
}

HRESULT BrowserDesktop::Create(const std::string& canvasId, const std::string& programFolder,
                               std::unique_ptr<BrowserDesktop>* pDesktop, std::string* pWhy) {
    if (pDesktop == nullptr) return E_INVALIDARG;
    try {
        std::unique_ptr<BrowserDesktop> made(new BrowserDesktop(programFolder));
        if (AttachCanvas(canvasId.c_str()) == 0) {
            if (pWhy != nullptr) *pWhy = "the page has no canvas '" + canvasId + "' that can draw";
            return E_FAIL;
        }
        *pDesktop = std::move(made);
        return D3D_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT BrowserDesktop::CreateMainWindow(const WindowDescription& description, IWindowEvents* events,
                                         HWND* pWindow) {
    const HRESULT request = CheckWindowRequest(cause_, description, events, pWindow, WindowSideLimit::AnySize);
    if (FAILED(request)) return request;
    if (windows_.FirstLive() != nullptr) return cause_.Refuse(E_FAIL, DesktopRefusal::SecondWindow);
    if (FAILED(windows_.Reserve())) return E_OUTOFMEMORY;
    std::unique_ptr<Window> made(new (std::nothrow) Window(events));
    std::unique_ptr<Presenter> presenter(new (std::nothrow) Presenter(cause_));
    if (!made || !presenter) return E_OUTOFMEMORY;
    if (ShowCanvas(0) == 0) return cause_.Refuse(E_FAIL, DesktopRefusal::CanvasNotShownOrHidden);
    *pWindow = windows_.Add(std::move(made), std::move(presenter));
    return D3D_OK;
}

HRESULT BrowserDesktop::ShowWindow(HWND window) {
    cause_.Clear();
    if (windows_.FindLive(window) == nullptr) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
    return ShowCanvas(1) != 0 ? D3D_OK : cause_.Refuse(E_FAIL, DesktopRefusal::CanvasNotShownOrHidden);
}

HRESULT BrowserDesktop::DestroyWindow(HWND window) {
    cause_.Clear();
    if (!windows_.Destroy(window)) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
    return ShowCanvas(0) != 0 ? D3D_OK : cause_.Refuse(E_FAIL, DesktopRefusal::CanvasNotShownOrHidden);
}

HRESULT BrowserDesktop::PumpMessages() {
    cause_.Clear();
    if (WaitForAnimationFrame() == 0) return cause_.Refuse(E_FAIL, DesktopRefusal::NoAnimationFrame);
    int buttons = 0;
    int shift = 0;
    float x = 0.0f;
    float y = 0.0f;
    // The window is looked up for every event: a handler may destroy it.
    for (int kind = NextEvent(&buttons, &shift, &x, &y); kind != 0; kind = NextEvent(&buttons, &shift, &x, &y)) {
        const Window* window = windows_.FirstLive();
        if (window == nullptr) continue;
        if (kind == ClickEvent) {
            window->events->Click();
        } else if (kind == MoveEvent) {
            window->events->MouseMove(static_cast<std::int16_t>(buttons), static_cast<std::int16_t>(shift), x, y);
        }
    }
    return D3D_OK;
}

HRESULT BrowserDesktop::MessageBox(HWND owner, const std::string& text, const std::string& title) {
    cause_.Clear();
    if (owner != nullptr && windows_.FindLive(owner) == nullptr) {
        return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
    }
    if (ShowAlert(title.c_str(), text.c_str()) == 0) return WriteMessageToStandardError(ProgramName, text);
    return D3D_OK;
}

HRESULT BrowserDesktop::GetProgramFolder(std::string* pFolder) {
    cause_.Clear();
    if (pFolder == nullptr) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NoPlaceForFolder);
    try {
        *pFolder = programFolder_;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT BrowserDesktop::GetFailureCause(std::string* pCause) {
    return cause_.Get(pCause);
}

void BrowserDesktop::ExitProcess(int status) {
    FlushStandardStreams();
    if (TellPageProgramEnded(status) == 0) {
        std::fprintf(stderr, "%s: the page could not be told that the program ended\n", ProgramName);
    }
    StopForGood();
    // StopForGood never returns; should the browser ever resume it, nothing goes on.
    std::abort();
}

IPresenter* BrowserDesktop::PresenterForWindow(HWND window) {
    return windows_.PresenterFor(window);
}
