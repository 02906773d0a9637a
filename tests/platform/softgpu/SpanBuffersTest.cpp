// The spans: a stage reads what a writer left this span, and checking builds stop a stage
// that reads a span nothing wrote or touches one whose role does not name it.
#include <gtest/gtest.h>

#include <set>
#include <string>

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
    const SpanAccess<ShadingStage::Preparation> preparation_{spans_};
    const SpanAccess<ShadingStage::Interpolation> interpolation_{spans_};
    const SpanAccess<ShadingStage::Sampling> sampling_{spans_};
    const SpanAccess<ShadingStage::Cascade> cascade_{spans_};
    const SpanAccess<ShadingStage::OutputMerge> merge_{spans_};
};

TEST_F(SpanBuffersTest, ReadersFindTheWritersSpan) {
    std::uint32_t* diffuse = interpolation_.Write(spans_.diffuse);
    diffuse[0] = 0x11223344u;
    EXPECT_EQ(cascade_.Read(spans_.diffuse), diffuse);
    EXPECT_EQ(merge_.ReadResolved(spans_.diffuse)[0], 0x11223344u);
}

// A texture's span may lie in the texture itself; writing the span again brings it back
// to its own buffer.
TEST_F(SpanBuffersTest, APlacedSpanIsReadWhereItLies) {
    const std::uint32_t row[SpanLength] = {1, 2, 3, 4};
    ColourRegister& texels = spans_.textures[3];
    std::uint32_t* own = sampling_.WriteResolved(texels);
    sampling_.PlaceResolved(texels, row);
    EXPECT_EQ(cascade_.ReadResolved(texels), row);
    spans_.BeginSpan();
    EXPECT_EQ(sampling_.WriteResolved(texels), own);
    EXPECT_EQ(cascade_.ReadResolved(texels), own);
}

// Every span has one writer and a name of its own, which the checks' words give, and the
// spans of the preparation hold from span to span.
TEST_F(SpanBuffersTest, PreparedSlotsHoldForEverySpan) {
    preparation_.Write(spans_.factor)[0] = 0xFFu;
    spans_.BeginSpan();
    spans_.BeginSpan();
    EXPECT_EQ(cascade_.Read(spans_.factor)[0], 0xFFu);
    std::set<std::string> names;
    spans_.ForEachSpan([&](const auto& span, const char* name, int index) {
        std::string named = name;
        if (index >= 0) named.append(" ").append(std::to_string(index));
        int writers = 0;
        for (ShadingStage stage : {ShadingStage::Preparation, ShadingStage::Interpolation, ShadingStage::Sampling,
                                   ShadingStage::Cascade, ShadingStage::OutputMerge}) {
            writers += span.Role().writer == stage ? 1 : 0;
        }
        EXPECT_EQ(writers, 1) << named;
        EXPECT_TRUE(names.insert(named).second) << named << " names two spans";
    });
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

// Which span the cascade reads is chosen as state is resolved, so that these faults are
// found as the spans run, in checking builds.
TEST_P(SlotFaultDeathTest, StopsWithTheSlot) {
    if constexpr (!SlotChecks) GTEST_SKIP() << "this build does not check the spans";
    SpanBuffers spans;
    ASSERT_TRUE(spans.Allocate(SpanLength));
    spans.BeginSpan();
    EXPECT_DEATH(GetParam().touch(spans), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SlotFaultDeathTest,
    ::testing::Values(
        FaultCase{"NeverWritten",
                  [](SpanBuffers& spans) { SpanAccess<ShadingStage::Cascade>(spans).ReadResolved(spans.diffuse); },
                  "the cascade reads a span that nothing wrote: diffuse"},
        FaultCase{"WrittenInTheSpanBefore",
                  [](SpanBuffers& spans) {
                      SpanAccess<ShadingStage::Cascade>(spans).WriteResolved(spans.results[0]);
                      spans.BeginSpan();
                      SpanAccess<ShadingStage::OutputMerge>(spans).ReadResolved(spans.results[0]);
                  },
                  "the output merge reads a span that nothing wrote: result 0"},
        FaultCase{"ReadByAStageTheTableDoesNotName",
                  [](SpanBuffers& spans) {
                      SpanAccess<ShadingStage::Sampling>(spans).Write(spans.firstLevel);
                      SpanAccess<ShadingStage::Cascade>(spans).ReadResolved(spans.firstLevel);
                  },
                  "the cascade reads a span its role does not let it read: first level"},
        FaultCase{"WrittenByAnotherStage",
                  [](SpanBuffers& spans) { SpanAccess<ShadingStage::Cascade>(spans).WriteResolved(spans.textures[0]); },
                  "the cascade writes a span its role gives another stage: texture 0"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
