// Scaling a frame into a window's surface one changed region at a time: the pixels a
// region's scale writes are exactly those a scale of the whole frame writes there, so a
// presenter may scale and send only what changed since the frame before.
#pragma once

#include <cstdint>

#include "platform/desktop/FrameFit.h"
#include "platform/present/Presenter.h"

// The part of the scaled frame (in output pixels, inside `fit`) whose pixels depend on
// the frame's pixels in `changed`: every output pixel whose bilinear footprint reaches
// into it, with a pixel to spare. Empty when `changed` or `fit` is.
FitRectangle ScaledFootprint(const FrameRectangle& changed, UINT frameWidth, UINT frameHeight,
                             const FitRectangle& fit);

// Writes the output pixels of `footprint` (inside `fit`) as a bilinear scale of the
// whole frame into `fit` writes them. `surface` is the output's top-left pixel, its rows
// surfacePitchInPixels apart; its pixels have the frame's layout (X8R8G8B8). False when
// the footprint does not lie inside the fit or the scaler refuses.
bool ScaleFrameRegion(const FrameView& frame, const FitRectangle& fit, const FitRectangle& footprint,
                      std::uint32_t* surface, int surfacePitchInPixels);
