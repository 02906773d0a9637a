// A member that holds one counted reference to a platform object. Clearing it releases
// the reference; clearing an empty one does nothing.
#pragma once

#include <utility>

template <typename Interface>
class CountedRef {
public:
    CountedRef() = default;
    CountedRef(const CountedRef&) = delete;
    CountedRef& operator=(const CountedRef&) = delete;
    CountedRef(CountedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    CountedRef& operator=(CountedRef&& other) noexcept {
        if (this != &other) {
            Clear();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ~CountedRef() { Clear(); }

    // Releases the held reference, if any, and leaves the member empty. The member is
    // emptied before Release runs, so a Release that throws still leaves it empty.
    void Clear() {
        if (Interface* held = std::exchange(object_, nullptr)) held->Release();
    }

    // The out-parameter for a call that creates the object: whatever was held is
    // released first, and the created object's reference is adopted.
    Interface** Receive() {
        Clear();
        return &object_;
    }

    Interface* Get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    Interface* object_ = nullptr;
};
