// What a desktop on a window system gives the program: the window services and the
// presenters of its windows, in one object.
#pragma once

#include "gfx/Desktop.h"
#include "platform/present/Presenter.h"

class DesktopServices : public IDesktop, public IPresenterSource {
public:
    virtual ~DesktopServices() = default;
};
