// The form itself: the window it is made with and the Click handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/frmMain.h"
#include "gfx/ResultCodes.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/frmMainTestAccess.h"

namespace {

using Texts = std::vector<std::string>;

TEST(Form, TheWindowIsMadeHiddenWithItsFixedProperties) {
    TestPlatform platform;
    frmMain form(platform.desktop, platform.directX);
    // The whole log is compared, so any further logged call made by the constructor would fail
    // here too.
    EXPECT_EQ(platform.log().Texts(), Texts{"IDesktop::CreateMainWindow(\"Corvanti\", 312, 213, false)"});
    EXPECT_EQ(frmMainTestAccess::Window(form), platform.desktop.Window());
    // The cast gives the address of the form's IWindowEvents part, which need not be the address
    // of the form itself.
    EXPECT_EQ(platform.desktop.Events(), static_cast<IWindowEvents*>(&form));
}

TEST(Form, AWindowThatCannotBeMadeRaisesWithItsCode) {
    TestPlatform platform;
    // The failure is set up before the form exists because the constructor itself makes the
    // window.
    platform.log().FailOperation("IDesktop::CreateMainWindow", E_OUTOFMEMORY);
    try {
        frmMain form(platform.desktop, platform.directX);
        ADD_FAILURE() << "the form was made";
    } catch (const ResultError& error) {
        EXPECT_EQ(error.Code(), E_OUTOFMEMORY);
        EXPECT_EQ(error.Operation(), "IDesktop::CreateMainWindow");
    }
}

TEST(Form, ClickOnlyClearsRunning) {
    TestPlatform platform;
    frmMain form(platform.desktop, platform.directX);
    // Set by hand, so that finding it false after the click proves a change.
    frmMainTestAccess::Running(form) = BooleanTrue;
    // Taken after construction, whose own calls are in the log already; an unchanged size then
    // shows that Click logged nothing.
    const std::size_t mark = platform.log().Size();
    form.Click();
    EXPECT_EQ(frmMainTestAccess::Running(form), BooleanFalse);
    EXPECT_EQ(platform.log().Size(), mark);
}

}  // namespace
