// The words of the adapter's refusals: every refusal has its own, and each failure code of
// the system's that the adapter reads stands for the refusal whose words say it.
#include <gtest/gtest.h>

#include "gfx/ResultCodes.h"
#include "platform/direct3d8/AdapterRefusal.h"
#include "tests/support/RefusalWordsCheck.h"

namespace {

TEST(AdapterRefusalTest, EveryRefusalHasWordsOfItsOwn) {
    ExpectEveryRefusalHasWordsOfItsOwn(AdapterRefusalWords, AdapterRefusal::None, LastAdapterRefusal);
}

TEST(AdapterRefusalTest, TheSystemsCodesStandForTheirRefusals) {
    const struct {
        HRESULT code;
        AdapterRefusal refusal;
    } cases[] = {
        {D3DERR_INVALIDCALL, AdapterRefusal::SystemRefusedValue},
        {D3DERR_NOTAVAILABLE, AdapterRefusal::SystemDoesNotOffer},
        {D3DERR_OUTOFVIDEOMEMORY, AdapterRefusal::OutOfVideoMemory},
        {D3DERR_DEVICELOST, AdapterRefusal::DeviceLost},
        {D3DERR_WRONGTEXTUREFORMAT, AdapterRefusal::WrongTextureFormat},
        // A code that says all there is by itself.
        {E_OUTOFMEMORY, AdapterRefusal::None},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(SystemRefusal(each.code), each.refusal) << std::hex << static_cast<unsigned long>(each.code);
    }
}

}  // namespace
