// Runs the demonstration headless, through the program's own start-up, frame loop and
// the software device, and keeps the frame presented by one loop iteration and the
// normal map as it stands then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/CaptureOptions.h"

struct CapturedPictures {
    // Empty, with the reason in `error`, when the run did not reach the frame.
    std::string error;
    // True when the program itself ended with a failure status; it has then already
    // said why on standard error.
    bool programReported = false;
    int frameWidth = 0;
    int frameHeight = 0;
    // Red, green, blue bytes a pixel, top row first.
    std::vector<std::uint8_t> frameRgb;
    int normalMapWidth = 0;
    int normalMapHeight = 0;
    // Red, green, blue, alpha bytes a texel of level 0, top row first; filled only when
    // the options name a normal map file.
    std::vector<std::uint8_t> normalMapRgba;
};

// Runs the program once. A frame number or stage count outside the command line's bounds
// is refused before anything runs. The program's own exit status ends the run; any status but 0,
// or a run that ends before the frame, is a failure described in `error`.
CapturedPictures CapturePictures(const CaptureOptions& options);
