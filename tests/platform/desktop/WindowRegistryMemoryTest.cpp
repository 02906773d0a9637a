// The window registry when memory runs out: making room fails with E_OUTOFMEMORY and
// nothing else, and a window taken into room made before needs no memory at all.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/ResultCodes.h"
#include "platform/desktop/WindowRegistry.h"
#include "tests/support/ReplacedAllocator.h"

namespace {

struct PlainWindow final : DesktopWindow {
    void Close() noexcept {}
};

struct PlainPresenter final : IPresenter {
    HRESULT PresentFrame(const FrameView&, UINT) override { return D3D_OK; }
};

TEST(WindowRegistryMemoryTest, RoomIsMadeBeforeTheWindowSoThatTakingItNeedsNoMemory) {
    FailureCause cause;
    WindowRegistry<PlainWindow, PlainPresenter> registry(cause);
    HRESULT refused = D3D_OK;
    {
        const AllocationRefusal refusal(1);
        refused = registry.Reserve();
    }
    EXPECT_EQ(refused, E_OUTOFMEMORY);
    EXPECT_EQ(registry.FirstLive(), nullptr);

    ASSERT_EQ(registry.Reserve(), D3D_OK);
    auto window = std::make_unique<PlainWindow>();
    auto presenter = std::make_unique<PlainPresenter>();
    const long before = AllocationCount();
    HWND handle = nullptr;
    {
        const AllocationRefusal refusal(1);
        handle = registry.Add(std::move(window), std::move(presenter));
    }
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(AllocationCount(), before);
    EXPECT_NE(registry.PresenterFor(handle), nullptr);
}

}  // namespace
