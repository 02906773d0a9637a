// The process entry and the report of an error that nothing trapped: a message box and
// one line on standard error with the code, then ExitUnhandledError without teardown.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "app/ProcessEntry.h"
#include "gfx/ResultCodes.h"
#include "tests/support/TestPlatform.h"

namespace {

using Texts = std::vector<std::string>;

class ProcessEntryTest : public testing::Test {
protected:
    ProcessEntryTest() { platform.ProvideImages(); }

    // Runs the program to the end of the process, capturing standard error.
    int Run() {
        testing::internal::CaptureStderr();
        const auto status = EndStatusOf([this] { RunProgram(platform.desktop, platform.directX); });
        standardError = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(status.has_value());
        return status.value_or(-1);
    }
    CallLog& log() { return platform.log(); }
    // The calls after the last Present up to the end of the process. What a test's
    // desktop records after ExitProcess (the form's members released as the test
    // unwinds) would never happen in a real process.
    Texts Ending() {
        Texts ending;
        for (const RecordedCall& call : log().Calls()) {
            if (call.name == "IDirect3DDevice8::Present")
                ending.clear();
            else
                ending.push_back(call.Text());
            if (call.name == "IDesktop::ExitProcess") break;
        }
        return ending;
    }

    TestPlatform platform;
    std::string standardError;
};

TEST_F(ProcessEntryTest, ANormalRunShowsTheWindowAndEndsWithZero) {
    platform.desktop.QueueClick(1);
    EXPECT_EQ(Run(), ExitNormal);
    EXPECT_EQ(standardError, "");
    const Texts start = log().Texts(0, "IDesktop::");
    ASSERT_GE(start.size(), 2u);
    EXPECT_EQ(start[0], "IDesktop::CreateMainWindow(\"Corvanti\", 312, 213, false)");
    EXPECT_EQ(start[1], "IDesktop::ShowWindow(window)");
    EXPECT_EQ(log().CountOf("IDesktop::MessageBox"), 0u);
}

TEST_F(ProcessEntryTest, AFailingPresentEndsThroughTheUnhandledErrorReport) {
    log().FailOperation("IDirect3DDevice8::Present", D3DERR_DEVICELOST, 3);
    EXPECT_EQ(Run(), ExitUnhandledError);

    EXPECT_EQ(log().CountOf("IDirect3DDevice8::Present"), 3u);
    EXPECT_EQ(standardError, "quillmere: IDirect3DDevice8::Present failed: 0x88760868 (D3DERR_DEVICELOST)\n");
    // No teardown: nothing released, the window not destroyed, before the end.
    EXPECT_EQ(Ending(), (Texts{
                            "IDesktop::MessageBox(window, \"IDirect3DDevice8::Present failed: 0x88760868 "
                            "(D3DERR_DEVICELOST)\", \"Quillmere\")",
                            "IDesktop::ExitProcess(3)",
                        }));
}

TEST_F(ProcessEntryTest, AFailureFromNowOnInTheFrameStopsTheFrameAtThatCall) {
    // From the second pump on every clear fails: the third frame stops at its first call.
    platform.desktop.AtPump(2, [this] { log().FailOperationFromNowOn("IDirect3DDevice8::Clear", E_FAIL); });
    EXPECT_EQ(Run(), ExitUnhandledError);
    EXPECT_EQ(log().CountOf("IDirect3DDevice8::Present"), 2u);
    EXPECT_EQ(log().CountOf("IDirect3DDevice8::BeginScene"), 2u);
    EXPECT_EQ(standardError, "quillmere: IDirect3DDevice8::Clear failed: 0x80004005 (E_FAIL)\n");
}

struct UnhandledCase {
    const char* name;
    const char* failingOperation;
    HRESULT code;
    const char* report;
    const char* owner;  // of the message box
};

class UnhandledErrorTest : public ProcessEntryTest, public testing::WithParamInterface<UnhandledCase> {};

INSTANTIATE_TEST_SUITE_P(
    ProcessEntry, UnhandledErrorTest,
    testing::Values(UnhandledCase{"WindowNotMade", "IDesktop::CreateMainWindow", E_OUTOFMEMORY,
                                  "IDesktop::CreateMainWindow failed: 0x8007000E (E_OUTOFMEMORY)", "null"},
                    UnhandledCase{"WindowNotShown", "IDesktop::ShowWindow", E_FAIL,
                                  "IDesktop::ShowWindow failed: 0x80004005 (E_FAIL)", "window"},
                    UnhandledCase{"PumpFails", "IDesktop::PumpMessages", D3DERR_INVALIDCALL,
                                  "IDesktop::PumpMessages failed: 0x8876086C (D3DERR_INVALIDCALL)", "window"},
                    UnhandledCase{"CodeWithoutAName", "IDirect3DDevice8::EndScene", static_cast<HRESULT>(0x80001234u),
                                  "IDirect3DDevice8::EndScene failed: 0x80001234", "window"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(UnhandledErrorTest, TheReportGivesTheOperationAndTheCode) {
    log().FailOperation(GetParam().failingOperation, GetParam().code);
    EXPECT_EQ(Run(), ExitUnhandledError);
    EXPECT_EQ(standardError, std::string("quillmere: ") + GetParam().report + "\n");
    const Texts ending = Ending();
    ASSERT_GE(ending.size(), 2u);
    EXPECT_EQ(Texts(ending.end() - 2, ending.end()), (Texts{"IDesktop::MessageBox(" + std::string(GetParam().owner) +
                                                                ", " + Str(GetParam().report) + ", \"Quillmere\")",
                                                            "IDesktop::ExitProcess(3)"}));
    for (const std::string& call : ending) {
        EXPECT_EQ(call.find("::Release"), std::string::npos) << call;
        EXPECT_FALSE(call.starts_with("IDesktop::DestroyWindow")) << call;
    }
}

// A failure in the window system (here a present whose texture copy SDL refused) says
// why after the code, in the words the desktop kept, in the line and in the box alike.
TEST_F(ProcessEntryTest, TheDesktopsWordsForItsFailureFollowTheCode) {
    log().FailOperation("IDirect3DDevice8::Present", E_FAIL, 2);
    platform.desktop.failureCause = "Texture dimensions are limited to 0x0";
    EXPECT_EQ(Run(), ExitUnhandledError);
    const std::string report =
        "IDirect3DDevice8::Present failed: 0x80004005 (E_FAIL): Texture dimensions are limited to 0x0";
    EXPECT_EQ(standardError, "quillmere: " + report + "\n");
    EXPECT_EQ(Ending(),
              (Texts{"IDesktop::MessageBox(window, " + Str(report) + ", \"Quillmere\")", "IDesktop::ExitProcess(3)"}));
}

// A device call refused for one of the reasons its code covers says which after the
// code; the desktop's words, which belong to another call, do not take its place.
TEST_F(ProcessEntryTest, TheDevicesWordsForARefusedCallFollowTheCode) {
    log().FailOperation("IDirect3DDevice8::DrawPrimitiveUP", D3DERR_INVALIDCALL);
    platform.state.deviceFailureCause = "a stride smaller than the vertex format";
    platform.desktop.failureCause = "the desktop's words";
    EXPECT_EQ(Run(), ExitUnhandledError);
    const std::string report =
        "IDirect3DDevice8::DrawPrimitiveUP failed: 0x8876086C (D3DERR_INVALIDCALL): a stride "
        "smaller than the vertex format";
    EXPECT_EQ(standardError, "quillmere: " + report + "\n");
    const Texts ending = Ending();
    ASSERT_GE(ending.size(), 2u);
    EXPECT_EQ(Texts(ending.end() - 2, ending.end()),
              (Texts{"IDesktop::MessageBox(window, " + Str(report) + ", \"Quillmere\")", "IDesktop::ExitProcess(3)"}));
}

TEST_F(ProcessEntryTest, OutOfMemoryInTheLoopIsReportedWithItsCode) {
    platform.desktop.AtPump(1, [] { throw std::bad_alloc(); });
    EXPECT_EQ(Run(), ExitUnhandledError);
    EXPECT_EQ(standardError, "quillmere: std::bad_alloc failed: 0x8007000E (E_OUTOFMEMORY)\n");
    const Texts ending = Ending();
    EXPECT_EQ(ending.back(), "IDesktop::ExitProcess(3)");
    for (const std::string& call : ending) EXPECT_EQ(call.find("::Release"), std::string::npos) << call;
}

TEST_F(ProcessEntryTest, AFailingMessageBoxStillEndsWithTheUnhandledStatus) {
    log().FailOperation("IDirect3DDevice8::Present", D3DERR_DEVICELOST);
    log().FailOperation("IDesktop::MessageBox", E_FAIL);
    EXPECT_EQ(Run(), ExitUnhandledError);
    EXPECT_NE(standardError.find("D3DERR_DEVICELOST"), std::string::npos);
}

}  // namespace
