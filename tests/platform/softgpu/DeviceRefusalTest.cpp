// The words of the software device family's refusals: every refusal has its own, and
// those that state a limit state the one the checks use.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/softgpu/DeviceRefusal.h"
#include "platform/softgpu/SoftDevice.h"
#include "platform/softgpu/SoftTexture.h"

namespace {

TEST(DeviceRefusalTest, EveryRefusalHasWordsOfItsOwn) {
    EXPECT_EQ(DeviceRefusalWords(DeviceRefusal::None), "");
    std::set<std::string> seen;
    for (int value = static_cast<int>(DeviceRefusal::None) + 1; value <= static_cast<int>(LastDeviceRefusal); ++value) {
        const std::string words = DeviceRefusalWords(static_cast<DeviceRefusal>(value));
        EXPECT_FALSE(words.empty()) << "refusal " << value;
        EXPECT_EQ(words.find("{}"), std::string::npos) << words;
        EXPECT_TRUE(seen.insert(words).second) << "refusal " << value << " shares its words: " << words;
    }
}

TEST(DeviceRefusalTest, LimitsAreTheOnesTheChecksUse) {
    EXPECT_EQ(DeviceRefusalWords(DeviceRefusal::BackBufferTooLarge),
              "a back buffer wider or taller than " + std::to_string(SoftDevice::MaxBackBufferSide) + " pixels");
    EXPECT_EQ(DeviceRefusalWords(DeviceRefusal::TextureTooLarge),
              "a texture wider or taller than " + std::to_string(SoftTexture::MaxSide) + " texels");
}

}  // namespace
