// Built into every test executable: each case of a parameterised test is named, so that
// its name says what it tries and stays the same from one run to the next. Without a
// name generator GoogleTest numbers the cases, and CTest would show their raw bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

TEST(CaseNames, EveryParameterisedCaseHasANameRatherThanANumber) {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite) {
        const testing::TestSuite& tests = *unit.GetTestSuite(suite);
        for (int test = 0; test < tests.total_test_count(); ++test) {
            const testing::TestInfo& info = *tests.GetTestInfo(test);
            if (info.value_param() == nullptr) continue;
            const std::string name = info.name();
            const std::string caseName = name.substr(name.rfind('/') + 1);
            EXPECT_FALSE(
                std::all_of(caseName.begin(), caseName.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
                << tests.name() << "." << name << " needs a name generator";
        }
    }
}

}  // namespace
