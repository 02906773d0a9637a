// The words of the desktops' own refusals, in one table; those that state a limit take
// it from the constant the check compares with.
#include "platform/desktop/DesktopRefusal.h"

#include "common/RefusalTable.h"
#include "platform/desktop/FrameFit.h"

namespace {

constexpr RefusalWords<DesktopRefusal> RefusalTable[] = {
    {DesktopRefusal::NoPlaceForWindow, "no place for the window's handle"},
    {DesktopRefusal::NoWindowEvents, "no handlers for the window's events"},
    {DesktopRefusal::WindowOfNoSize, "a window of no size"},
    {DesktopRefusal::WindowTooLarge, "a window wider or taller than {} pixels", LargestFrameSide},
    {DesktopRefusal::NotALiveWindow, "a window this desktop did not make, or destroyed"},
    {DesktopRefusal::SecondWindow, "a second window, where the page has one canvas"},
    {DesktopRefusal::CanvasNotShownOrHidden, "the page's canvas could not be shown or hidden"},
    {DesktopRefusal::NoAnimationFrame, "the browser gave no animation frame"},
    {DesktopRefusal::CanvasDidNotDraw, "the page's canvas did not take the frame"},
    {DesktopRefusal::MalformedFrame,
     "a frame without pixels or area, with rows longer than its pitch, or wider or taller than {} pixels",
     LargestFrameSide},
    {DesktopRefusal::NoPlaceForFolder, "no place for the folder"},
    {DesktopRefusal::ProgramNotFound, "the system does not say where the program lies"},
};

// Every refusal after None has its words.
static_assert(TableCoversAfter(RefusalTable, DesktopRefusal::None, LastDesktopRefusal),
              "a refusal without words in RefusalTable");

}  // namespace

std::string DesktopRefusalWords(DesktopRefusal refusal) {
    return WordsFromTable(RefusalTable, refusal);
}
