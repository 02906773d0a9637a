// Where a frame goes on an output of another size: scaled to fit with its aspect kept
// and centred, the rest left as black bars. Also the checks a presenter makes of the
// frame it is handed and of its changed region, and the copy of that region into a
// frame kept from present to present.
#pragma once

#include <cstdint>

#include "gfx/D3D8Types.h"
#include "platform/present/Presenter.h"

// Frames wider or taller than this are refused rather than copied.
inline constexpr UINT LargestFrameSide = 16384;

// True when the frame has pixels, an area, rows no longer than its pitch and sides no
// larger than LargestFrameSide.
bool FrameIsWellFormed(const FrameView& frame);

// The part of the rectangle that lies inside the frame.
FrameRectangle ClippedToFrame(const FrameRectangle& rectangle, const FrameView& frame);

// Copies the frame into `kept` (width x height pixels, rows packed), which held the frame
// before it: only the changed region, each rectangle cut to the frame, or all of it when
// `whole`.
void KeepChangedRegion(const FrameView& frame, bool whole, std::uint32_t* kept);

struct FitRectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const FitRectangle&) const = default;
};

// The largest rectangle with the frame's aspect that fits the output, centred, with its
// sides rounded to whole pixels. Empty when the frame or the output has no area.
FitRectangle FitFrame(UINT frameWidth, UINT frameHeight, int outputWidth, int outputHeight);
