// The program's own frame, AdvanceLight then Render, on the software device with the
// pictures the build drew, allocates nothing once the first frame is shown: counted by
// this executable's allocation functions, for both set-ups.
#include <gtest/gtest.h>

#include "form/frmMain.h"
#include "platform/desktop/headless/HeadlessDesktop.h"
#include "platform/factory/PlatformDirectXFactory.h"
#include "tests/support/ReplacedAllocator.h"
#include "tests/support/frmMainTestAccess.h"

namespace {

TEST(FrameAllocation, FramesAfterTheFirstAllocateNothing) {
    for (const UINT stages : {8u, 1u}) {
        SCOPED_TRACE(testing::Message() << stages << " blend stages");
        HeadlessDesktop desktop;
        desktop.SetExitBehaviour(HeadlessDesktop::ExitBehaviour::Throw);
        desktop.SetProgramFolder(DEMO_IMAGES_FOLDER);
        SoftDeviceOptions options;
        options.maxTextureBlendStages = stages;
        PlatformDirectXFactory factory(desktop, options);
        frmMain form(desktop, factory);
        ASSERT_TRUE(form.Initialise());
        ASSERT_EQ(frmMainTestAccess::TwoStage(form) != BooleanFalse, stages >= 2);

        float angle = 0.0f;
        auto frame = [&] {
            frmMainTestAccess::AdvanceLight(form, angle);
            form.Render();
        };
        frame();
        const long before = AllocationCount();
        frame();
        frame();
        EXPECT_EQ(AllocationCount() - before, 0);
        EXPECT_EQ(desktop.PresentCount(), 3u);
    }
}

}  // namespace
