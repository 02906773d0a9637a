// A frmMain on the recording doubles, for the scene's suites: the form and the platform
// it was made on, whose call log the suites read.
#pragma once

#include "tests/support/FormOnDoubles.h"
#include "tests/support/frmMainTestAccess.h"

struct SceneForm : FormOnDoubles {
    using Access = frmMainTestAccess;

    CallLog& log() { return platform.log(); }
};
