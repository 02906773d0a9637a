// The span slots: a stage reads what a writer left this span, and checking builds stop
// a stage that reads a slot nothing wrote or touches one the table does not give it.
#include <gtest/gtest.h>

#include "platform/softgpu/SpanBuffers.h"

namespace {

constexpr int SpanLength = 4;

class SpanBuffersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(spans_.Allocate(SpanLength));
        spans_.BeginSpan();
    }

    SpanBuffers spans_;
    const SlotAccess<ShadingStage::Preparation> preparation_{spans_};
    const SlotAccess<ShadingStage::Interpolation> interpolation_{spans_};
    const SlotAccess<ShadingStage::Sampling> sampling_{spans_};
    const SlotAccess<ShadingStage::Cascade> cascade_{spans_};
    const SlotAccess<ShadingStage::OutputMerge> merge_{spans_};
};

TEST_F(SpanBuffersTest, ReadersFindTheWritersSpan) {
    std::uint32_t* diffuse = interpolation_.Write<DiffuseSlot>();
    diffuse[0] = 0x11223344u;
    EXPECT_EQ(cascade_.Read<DiffuseSlot>(), diffuse);
    EXPECT_EQ(merge_.Read(DiffuseSlot)[0], 0x11223344u);
}

// A texture's span may lie in the texture itself; writing the slot again brings it back
// to its own buffer.
TEST_F(SpanBuffersTest, APlacedSpanIsReadWhereItLies) {
    const std::uint32_t row[SpanLength] = {1, 2, 3, 4};
    const int slot = FirstTextureSlot + 3;
    std::uint32_t* own = sampling_.Write(slot);
    sampling_.Place(slot, row);
    EXPECT_EQ(cascade_.Read(slot), row);
    spans_.BeginSpan();
    EXPECT_EQ(sampling_.Write(slot), own);
    EXPECT_EQ(cascade_.Read(slot), own);
}

// The table gives every slot one writer, and the slots of the preparation hold from span
// to span.
TEST_F(SpanBuffersTest, PreparedSlotsHoldForEverySpan) {
    preparation_.Write<FactorSlot>()[0] = 0xFFu;
    spans_.BeginSpan();
    spans_.BeginSpan();
    EXPECT_EQ(cascade_.Read<FactorSlot>()[0], 0xFFu);
    for (int slot = 0; slot < SlotCount; ++slot) {
        int writers = 0;
        for (ShadingStage stage : {ShadingStage::Preparation, ShadingStage::Interpolation, ShadingStage::Sampling,
                                   ShadingStage::Cascade, ShadingStage::OutputMerge}) {
            writers += Writes(stage, slot) ? 1 : 0;
        }
        EXPECT_EQ(writers, 1) << "slot " << slot;
    }
}

struct FaultCase {
    const char* name;
    void (*touch)(SpanBuffers& spans);
    const char* words;
};

void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

class SlotFaultDeathTest : public ::testing::TestWithParam<FaultCase> {};

// Which slot the cascade reads is chosen as state is resolved, so that these faults are
// found as the spans run, in checking builds.
TEST_P(SlotFaultDeathTest, StopsWithTheSlot) {
    if constexpr (!SlotChecks) GTEST_SKIP() << "this build does not check the slots";
    SpanBuffers spans;
    ASSERT_TRUE(spans.Allocate(SpanLength));
    spans.BeginSpan();
    EXPECT_DEATH(GetParam().touch(spans), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SlotFaultDeathTest,
    ::testing::Values(FaultCase{"NeverWritten",
                                [](SpanBuffers& spans) { SlotAccess<ShadingStage::Cascade>(spans).Read(DiffuseSlot); },
                                "the cascade reads a slot that nothing wrote: slot 0"},
                      FaultCase{"WrittenInTheSpanBefore",
                                [](SpanBuffers& spans) {
                                    SlotAccess<ShadingStage::Cascade>(spans).Write(FirstResultSlot);
                                    spans.BeginSpan();
                                    SlotAccess<ShadingStage::OutputMerge>(spans).Read(FirstResultSlot);
                                },
                                "the output merge reads a slot that nothing wrote"},
                      FaultCase{"ReadByAStageTheTableDoesNotName",
                                [](SpanBuffers& spans) {
                                    SlotAccess<ShadingStage::Sampling>(spans).Write(LevelWeightSlot);
                                    SlotAccess<ShadingStage::Cascade>(spans).Read(LevelWeightSlot);
                                },
                                "the cascade reads a slot the table does not let it read"},
                      FaultCase{
                          "WrittenByAnotherStage",
                          [](SpanBuffers& spans) { SlotAccess<ShadingStage::Cascade>(spans).Write(FirstTextureSlot); },
                          "the cascade writes a slot the table gives another stage"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
