// Why a desktop refuses a call of its own accord, one value per refusal, and the words
// that its GetFailureCause gives for each. Failures of the window system itself keep the
// system's own words (FailureCause::Fail).
#pragma once

#include <cstdint>
#include <string>

enum class DesktopRefusal : std::uint8_t {
    // The latest call was not refused.
    None,
    // The window and its handle.
    NoPlaceForWindow,
    NoWindowEvents,
    WindowOfNoSize,
    WindowTooLarge,
    NotALiveWindow,
    // The page has one canvas, and so room for one window.
    SecondWindow,
    CanvasNotShownOrHidden,
    // The page's browser.
    NoAnimationFrame,
    CanvasDidNotDraw,
    // A frame handed to a presenter.
    MalformedFrame,
    // The program's folder.
    NoPlaceForFolder,
    ProgramNotFound,
};

// The last value: the table of words is checked up to it, and a test walks every value
// from None to it.
inline constexpr DesktopRefusal LastDesktopRefusal = DesktopRefusal::ProgramNotFound;

// The words for a refusal; the empty string for None.
std::string DesktopRefusalWords(DesktopRefusal refusal);
