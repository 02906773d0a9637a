// The words of the software device family's refusals: every refusal has its own, and
// those that state a limit state the one the checks use.
#include <gtest/gtest.h>

#include <string>

#include "platform/softgpu/DeviceRefusal.h"
#include "platform/softgpu/SoftDevice.h"
#include "platform/softgpu/SoftTexture.h"
#include "tests/support/RefusalWordsCheck.h"

namespace {

TEST(DeviceRefusalTest, EveryRefusalHasWordsOfItsOwn) {
    ExpectEveryRefusalHasWordsOfItsOwn(DeviceRefusalWords, DeviceRefusal::None, LastDeviceRefusal);
}

TEST(DeviceRefusalTest, LimitsAreTheOnesTheChecksUse) {
    EXPECT_EQ(DeviceRefusalWords(DeviceRefusal::BackBufferTooLarge),
              "a back buffer wider or taller than " + std::to_string(SoftDevice::MaxBackBufferSide) + " pixels");
    EXPECT_EQ(DeviceRefusalWords(DeviceRefusal::TextureTooLarge),
              "a texture wider or taller than " + std::to_string(SoftTexture::MaxSide) + " texels");
}

}  // namespace
