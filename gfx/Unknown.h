// The base of every counted platform object: AddRef takes a reference, Release drops
// one and destroys the object when the last is gone. Both return the new count.
#pragma once

#include "gfx/D3D8Types.h"

class IUnknown {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects are destroyed by their last Release, never through this base.
    ~IUnknown() = default;
};
