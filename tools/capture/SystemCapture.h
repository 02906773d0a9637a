// The capture run's platform on the system's own Direct3D 8, where the build has one (the
// Windows build): its full-screen device draws into a system window made for each window
// of the headless desktop, and every frame the run wants is read from the back buffer
// just before its present.
#pragma once

#include <memory>
#include <string>

#include "gfx/DirectX8.h"
#include "platform/desktop/headless/HeadlessDesktop.h"

class SystemCapturePlatform {
public:
    virtual ~SystemCapturePlatform() = default;
    // The root object and the texture tool for the program.
    virtual IDirectXFactory& Factory() = 0;
};

// Empty where the build can capture from the system's Direct3D 8; otherwise why not.
std::string SystemDirect3DUnavailable();

// The platform, which hands the frames of presents first to last (counted from 1) to
// onFrame with their numbers; the desktop must outlive it. Nothing where the build has no
// system Direct3D 8.
std::unique_ptr<SystemCapturePlatform> MakeSystemCapturePlatform(HeadlessDesktop& desktop, unsigned first,
                                                                 unsigned last,
                                                                 HeadlessDesktop::PresentCallback onFrame);
