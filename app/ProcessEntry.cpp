// The process entry and the report of an unhandled error.
#include "app/ProcessEntry.h"

#include <optional>

#include "form/FailureReport.h"
#include "form/frmMain.h"

namespace {

[[noreturn]] void EndWithUnhandledError(IDesktop& desktop, HWND owner, const ResultError& error) {
    const std::string text = UnhandledErrorText(WithDesktopCause(error, desktop));
    WriteReportLine(text);
    // The process ends with the same status whether or not the box could be shown: the
    // line on standard error already carries the report.
    (void)desktop.MessageBox(owner, text, ApplicationTitle);
    EndProcess(desktop, ExitUnhandledError);
}

}  // namespace

void RunProgram(IDesktop& desktop, IDirectXFactory& directX) {
    // The form lives outside the trap, so that an error leaving Load does not release
    // its objects on the way to the report: the process ends holding them.
    std::optional<frmMain> form;
    HWND owner = nullptr;
    try {
        form.emplace(desktop, directX);
        owner = form->MainWindow();
        form->Load();
    } catch (const ResultError& error) {
        EndWithUnhandledError(desktop, owner, error);
    } catch (const std::exception& failure) {
        EndWithUnhandledError(desktop, owner, AsResultError(failure));
    }
}
