// The windows a desktop made and their presenters, kept by one set of rules for every
// desktop: which windows are live, which window a handle names, and what destroying a
// window takes with it.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "gfx/ResultCodes.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/FailureCause.h"
#include "platform/present/Presenter.h"

// A window's handle is the window itself. A destroyed window lets go at once of what
// the window system holds for it, but its object stays, dead, for the registry's life,
// so that no later window gets its handle. Its presenter stays valid too, since a device
// keeps its presenter for its whole life; presents through it then fail with
// D3DERR_DEVICELOST and never reach the desktop's presenter.
//
// Window derives from DesktopWindow and has `void Close() noexcept`, which lets go of
// what the window system holds for it; the registry calls it once, when the window is
// destroyed or, for a live window, when the registry ends. Presenter is an IPresenter.
template <typename Window, typename Presenter>
class WindowRegistry {
public:
    // A present through a destroyed window's presenter clears `cause`, as every present
    // of the desktop's own presenters does: the code then says all there is.
    explicit WindowRegistry(FailureCause& cause) : cause_(cause) {}
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;
    ~WindowRegistry() { CloseAll(); }

    // Room for one more window, so that once the window system made it nothing can
    // fail: Add then takes it. E_OUTOFMEMORY when memory runs out; room made and not yet
    // taken is not made again.
    HRESULT Reserve() noexcept {
        if (!spare_) spare_.reset(new (std::nothrow) Entry(cause_));
        if (!spare_) return E_OUTOFMEMORY;
        try {
            entries_.reserve(entries_.size() + 1);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return D3D_OK;
    }

    // Takes a window and its presenter into the room Reserve made and gives the window's
    // handle. Without that room, or given a null one of the two, it takes neither and
    // gives null.
    HWND Add(std::unique_ptr<Window>&& window, std::unique_ptr<Presenter>&& presenter) noexcept {
        // Checked here, where both types are complete: a desktop may declare its
        // registry before it defines them.
        static_assert(std::is_base_of_v<DesktopWindow, Window>, "a window handle points at a DesktopWindow");
        static_assert(std::is_base_of_v<IPresenter, Presenter>, "a window's presenter is an IPresenter");
        if (!spare_ || entries_.size() == entries_.capacity() || !window || !presenter) return nullptr;
        spare_->window = std::move(window);
        spare_->presenter = std::move(presenter);
        spare_->live = true;
        // Within the reserved capacity: moving the pointer in neither allocates nor throws.
        entries_.push_back(std::move(spare_));
        return entries_.back()->window.get();
    }

    // The live window the handle names; null for null, a destroyed window, or a handle
    // this registry did not give.
    Window* FindLive(HWND handle) const noexcept {
        const Entry* entry = EntryOf(handle);
        return entry != nullptr && entry->live ? entry->window.get() : nullptr;
    }

    // The window the handle names, destroyed or live; null for null or a handle this
    // registry did not give.
    Window* Find(HWND handle) const noexcept {
        const Entry* entry = EntryOf(handle);
        return entry != nullptr ? entry->window.get() : nullptr;
    }

    // The first live window in the order they were made that satisfies `accepts`; null
    // where none does.
    template <typename Predicate>
    Window* FirstLive(Predicate accepts) const {
        for (const auto& entry : entries_) {
            if (entry->live && accepts(static_cast<const Window&>(*entry->window))) return entry->window.get();
        }
        return nullptr;
    }
    Window* FirstLive() const noexcept {
        return FirstLive([](const Window&) { return true; });
    }

    // Visits every live window, in the order they were made.
    template <typename Visit>
    void ForEachLive(Visit visit) const {
        for (const auto& entry : entries_) {
            if (entry->live) visit(*entry->window);
        }
    }

    // The presenter a device is given for a live window; null for any other handle.
    IPresenter* PresenterFor(HWND handle) const noexcept {
        Entry* entry = EntryOf(handle);
        return entry != nullptr && entry->live ? entry : nullptr;
    }

    // Visits the desktop's presenter of every window, destroyed ones included: their
    // presenters live on.
    template <typename Visit>
    void ForEachPresenter(Visit visit) const {
        for (const auto& entry : entries_) visit(*entry->presenter);
    }

    // Destroys a live window: its presents fail from now on, then it closes. False for
    // any other handle, with nothing changed.
    bool Destroy(HWND handle) noexcept {
        Entry* entry = EntryOf(handle);
        if (entry == nullptr || !entry->live) return false;
        entry->live = false;
        entry->window->Close();
        return true;
    }

    // Destroys every live window, in the order they were made.
    void CloseAll() noexcept {
        for (const auto& entry : entries_) Destroy(entry->window.get());
    }

private:
    // A window with its presenter. The entry is the presenter a device is given: it
    // passes presents on to the desktop's presenter while the window lives.
    class Entry final : public IPresenter {
    public:
        explicit Entry(FailureCause& cause) : cause_(cause) {}

        HRESULT PresentFrame(const FrameView& frame, UINT presentationInterval) override {
            if (!live) return WindowGone();
            return presenter->PresentFrame(frame, presentationInterval);
        }

        std::unique_ptr<Window> window;
        std::unique_ptr<Presenter> presenter;
        bool live = false;

    private:
        HRESULT WindowGone() noexcept {
            cause_.Clear();
            return D3DERR_DEVICELOST;
        }

        FailureCause& cause_;
    };

    Entry* EntryOf(HWND handle) const noexcept {
        if (handle == nullptr) return nullptr;
        for (const auto& entry : entries_) {
            if (entry->window.get() == handle) return entry.get();
        }
        return nullptr;
    }

    FailureCause& cause_;
    // Made by Reserve, taken by Add.
    std::unique_ptr<Entry> spare_;
    std::vector<std::unique_ptr<Entry>> entries_;
};
