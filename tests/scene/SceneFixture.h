// A frmMain on the recording doubles, for the scene's suites: the form and the platform
// it was made on, whose call log the suites read.
#pragma once

#include "form/frmMain.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/frmMainTestAccess.h"

struct SceneForm {
    TestPlatform platform;
    frmMain form{platform.desktop, platform.directX};

    using Access = frmMainTestAccess;

    CallLog& log() { return platform.log(); }
};
