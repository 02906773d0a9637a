// A counted-reference member releases on clear, and clearing twice is harmless.
#include <gtest/gtest.h>

#include "gfx/CountedRef.h"
#include "gfx/Unknown.h"

namespace {

// Lives on the test's stack, so Release only counts and never deletes. That lets the tests read
// count_ after it has reached zero.
class CountingObject final : public IUnknown {
public:
    explicit CountingObject(int* releases) : releases_(releases) {}
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        ++*releases_;
        return --count_;
    }
    // Starts at one: the reference that passes to the CountedRef when the pointer is stored
    // through Receive, without an AddRef.
    ULONG count_ = 1;

private:
    int* releases_;
};

TEST(CountedRef, ClearReleasesOnceAndAgainIsANoOp) {
    int releases = 0;
    CountingObject object(&releases);
    CountedRef<CountingObject> member;
    EXPECT_FALSE(member);
    member.Clear();  // empty: nothing happens
    EXPECT_EQ(releases, 0);

    *member.Receive() = &object;
    EXPECT_TRUE(member);
    EXPECT_EQ(member.Get(), &object);
    member.Clear();
    member.Clear();
    EXPECT_EQ(releases, 1);
    // A second release would have wrapped this unsigned count round to its largest value.
    EXPECT_EQ(object.count_, 0u);
    EXPECT_FALSE(member);
}

TEST(CountedRef, ReceiveReleasesWhatWasHeldAndDestructionReleases) {
    int releases = 0;
    CountingObject first(&releases);
    CountingObject second(&releases);
    {
        // The inner scope ends the member's life before the last checks, so its destructor's
        // release is counted.
        CountedRef<CountingObject> member;
        *member.Receive() = &first;
        *member.Receive() = &second;
        EXPECT_EQ(first.count_, 0u);
        EXPECT_EQ(second.count_, 1u);
    }
    EXPECT_EQ(second.count_, 0u);
    EXPECT_EQ(releases, 2);
}

}  // namespace
