// The reference count of an object that implements a platform interface: it is made
// with one reference, for its creator, and destroys itself when the last is released.
#pragma once

#include "gfx/Unknown.h"

template <typename Interface>
class CountedObject : public Interface {
public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG remaining = --references_;
        if (remaining == 0) delete this;
        return remaining;
    }

protected:
    CountedObject() = default;
    virtual ~CountedObject() = default;

private:
    ULONG references_ = 1;
};
