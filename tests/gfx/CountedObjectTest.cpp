// The shared reference count of platform objects: made with one reference, each call
// answers the new count, and the last Release destroys the object.
#include <gtest/gtest.h>

#include "gfx/CountedObject.h"

namespace {

class Probe final : public CountedObject<IUnknown> {
public:
    explicit Probe(bool* destroyed) : destroyed_(destroyed) {}

private:
    ~Probe() override { *destroyed_ = true; }

    bool* destroyed_;
};

TEST(CountedObject, TheLastReleaseDestroysTheObjectAndNoEarlierOne) {
    bool destroyed = false;
    IUnknown* object = new Probe(&destroyed);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->AddRef(), 3u);
    EXPECT_EQ(object->Release(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

}  // namespace
