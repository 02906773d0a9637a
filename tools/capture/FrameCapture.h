// Runs the demonstration headless, through the program's own start-up, frame loop and
// the software device (or the system's own Direct3D 8, where the build has it), and hands
// over the frames presented by a run of loop iterations and the normal map as it stands
// at the first of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/present/Presenter.h"
#include "tools/capture/CaptureOptions.h"

// Called with each frame of the run in order, numbered by its loop iteration; the
// pixels are valid during the call only. An empty string goes on; a reason ends the
// run after this frame.
using FrameVisitor = std::function<std::string(const FrameView& frame, int frameNumber)>;

struct CaptureRun {
    // Empty, with the reason in `error`, when the run did not reach its last frame.
    std::string error;
    // True when the program itself ended with a failure status; it has then already
    // said why on standard error.
    bool programReported = false;
    int normalMapWidth = 0;
    int normalMapHeight = 0;
    // Red, green, blue, alpha bytes a texel of level 0, top row first; filled only when
    // the options name a normal map file.
    std::vector<std::uint8_t> normalMapRgba;
};

// The frame's pixels as red, green, blue bytes, top row first, into rgb.
void FrameRgb(const FrameView& frame, std::vector<std::uint8_t>& rgb);

// Runs the program once, for the options' count of frames from their frame on. A
// frame number, count or stage count outside the command line's bounds is refused
// before anything runs. The program's own exit status ends the run; any status but 0,
// a run that ends before its last frame, or a visitor's reason is a failure described
// in `error`.
CaptureRun RunCapture(const CaptureOptions& options, const FrameVisitor& visitor);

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

// The options' first frame alone, copied out, as RunCapture runs it.
CapturedPictures CapturePictures(const CaptureOptions& options);
