// Where a capture's frames go: PNG pictures, encoded on as many threads as the machine
// runs at once, each put in place as soon as it is whole, or one YUV4MPEG2 stream (where
// the build has libyuv), put in place when it ends. Every file is an OutputFile, placed
// through the run's PlacedFiles, so that a failed run can take back what it made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/present/Presenter.h"
#include "tools/capture/CaptureOptions.h"
#include "tools/capture/OutputFile.h"

// The stream's frame rate, the demonstration's on a 60 Hz display.
inline constexpr int StreamFramesPerSecond = 60;

class FrameWriter {
public:
    virtual ~FrameWriter() = default;
    // Takes a frame, read before the call returns. Empty, or the reason the run cannot go
    // on (this frame's, or an earlier one's that failed meanwhile).
    virtual std::string Take(const FrameView& frame, int frameNumber) = 0;
    // After the last frame: waits for every frame to be written and put in place.
    // Empty, or the first failure's reason.
    virtual std::string Finish() = 0;
    // After a run that failed or was stopped: waits for the pictures under way and puts
    // nothing more in place. A stream is left unplaced, since it holds only part of the
    // run: its temporary file is removed and the file it was to replace stays.
    virtual void Abandon() = 0;
};

// One PNG a frame, named by NumberedPictureName(pattern, frame), which leaves a name
// without a number field as it is, each made as what its name held at the run's start
// asks; `threads` encoders (at least one), started with the first frame, or as many as
// the system lets the run start: the first frame fails ("cannot start the encoders")
// when not one can be.
std::unique_ptr<FrameWriter> MakePictureWriter(const std::string& pattern, unsigned threads,
                                               const OutputsAtStart& atStart, PlacedFiles& placed);

// Empty where the build writes YUV4MPEG2 streams; otherwise why it writes none (the
// Windows build has no libyuv), and MakeStreamWriter then gives nothing.
std::string StreamsUnavailable();

// A YUV4MPEG2 stream into the file: a header naming the size, the frame rate, 4:2:0
// with chroma sited between the luma samples and limited range; each frame converted
// by libyuv's BT.601 conversion.
std::unique_ptr<FrameWriter> MakeStreamWriter(std::unique_ptr<OutputFile> file, PlacedFiles& placed);
