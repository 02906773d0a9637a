// A frmMain on a platform of doubles, for the suites that drive its methods themselves.
// The form's members release their objects from destructors, where a failure a double
// throws would end the whole test program; so before the form goes, the log stops
// failing calls, and a case whose injected failure never came fails on its own checks.
#pragma once

#include "form/frmMain.h"
#include "tests/support/TestPlatform.h"

struct FormOnDoubles {
    FormOnDoubles() = default;
    FormOnDoubles(const FormOnDoubles&) = delete;
    FormOnDoubles& operator=(const FormOnDoubles&) = delete;
    ~FormOnDoubles() { platform.log().EndFailures(); }

    TestPlatform platform;
    frmMain form{platform.desktop, platform.directX};
};
